/*
 * Maps a file's name and MIME type to a label, an icon and a colour through three separate
 * if-chains. Each method lowers both inputs once and returns at the first row that holds, so the
 * order of rows decides between conflicting hints. The chains keep their own extension lists: a
 * kind added to one is unknown to the others until added there too.
 */
#include "app/features/chat/models/document_kinds.h"
#include "app/features/chat/models/chat_texts.h"

#include <initializer_list>

namespace orvo {

namespace {

using Names = std::initializer_list<const char*>;

// Finds a part anywhere in the name, so ".doc" also covers ".docx". The parts must be lower case,
// because callers pass a lowered name and the comparison is case-sensitive.
bool containsAny(const QString& name, Names parts)
{
    for (const char* part : parts) {
        if (name.contains(QLatin1String(part))) return true;
    }
    return false;
}

// Matches at the end alone, so ".doc" does not cover ".docx" and both have to be listed.
bool endsWithAny(const QString& name, Names endings)
{
    for (const char* ending : endings) {
        if (name.endsWith(QLatin1String(ending))) return true;
    }
    return false;
}

// An empty MIME type fails these three tests for the values used here, which leaves the decision
// to the file name.
bool starts(const QString& mime, const char* prefix) { return mime.startsWith(QLatin1String(prefix)); }
bool has(const QString& mime, const char* part) { return mime.contains(QLatin1String(part)); }
bool is(const QString& mime, const char* value) { return mime == QLatin1String(value); }

}  // namespace

QString DocumentKinds::label(const QString& name, const QString& mimeType, Variant variant)
{
    using chat_text::pick;
    const QString n = name.toLower();
    const QString m = mimeType.toLower();
    const bool preview = variant == Variant::preview;
    // The MIME type and the name weigh the same within a row, and the earlier row wins: "scan.jpg"
    // sent as application/pdf is labelled an image, since this row comes before the PDF one.
    if (starts(m, "image/") || containsAny(n, {".jpg", ".png"})) return pick("Image", "صورة");
    if (starts(m, "video/") || containsAny(n, {".mp4", ".mov"})) return pick("Video", "فيديو");
    if (starts(m, "audio/") || containsAny(n, {".mp3", ".m4a"})) return pick("Audio", "صوت");
    if (is(m, "application/pdf") || n.contains(QLatin1String(".pdf")))
        return preview ? pick("PDF Document", "مستند PDF") : QStringLiteral("PDF");
    // A substring test, because the Word types differ: "application/msword" and the longer
    // "wordprocessingml" type both contain "word".
    if (has(m, "word") || n.contains(QLatin1String(".doc"))) return pick("Word Document", "مستند Word");
    if (has(m, "excel") || n.contains(QLatin1String(".xls"))) return pick("Excel Spreadsheet", "جدول Excel");
    if (has(m, "powerpoint") || n.contains(QLatin1String(".ppt")))
        return preview ? pick("PowerPoint Presentation", "عرض PowerPoint") : QStringLiteral("PowerPoint");
    if (has(m, "zip") || n.contains(QLatin1String(".zip"))) return pick("Archive", "أرشيف");
    return pick("Document", "مستند");
}

char16_t DocumentKinds::icon(const QString& name, const QString& mimeType)
{
    const QString n = name.toLower();
    const QString m = mimeType.toLower();
    // Endings can lead to another row than the label's: "report.pdf.zip" without a MIME type gets
    // the archive icon here, while label() finds ".pdf" inside the name and says PDF.
    if (starts(m, "image/") || endsWithAny(n, {".jpg", ".jpeg", ".png", ".gif", ".webp"})) return iconImage;
    if (starts(m, "video/") || endsWithAny(n, {".mp4", ".mov", ".avi", ".mkv", ".webm"})) return iconVideoFile;
    if (starts(m, "audio/") || endsWithAny(n, {".mp3", ".wav", ".m4a", ".ogg", ".flac"})) return iconAudioFile;
    if (is(m, "application/pdf") || n.endsWith(QLatin1String(".pdf"))) return iconPdf;
    if (has(m, "word") || endsWithAny(n, {".doc", ".docx"})) return iconDescription;
    // The type of .xlsx files contains "spreadsheetml" but not "excel", so the second test
    // recognises it when the name has no extension; "presentation" does the same for .pptx below.
    if (has(m, "excel") || has(m, "spreadsheet") || endsWithAny(n, {".xls", ".xlsx"})) return iconTableChart;
    if (has(m, "powerpoint") || has(m, "presentation") || endsWithAny(n, {".ppt", ".pptx"})) return iconSlideshow;
    if (is(m, "application/zip") || has(m, "archive") || endsWithAny(n, {".zip", ".rar", ".7z", ".tar"}))
        return iconArchive;
    // Text has a row in this chain alone: "notes.txt" gets its own icon but the general label and
    // the fallback colour.
    if (starts(m, "text/") || endsWithAny(n, {".txt", ".log", ".md"})) return iconTextFields;
    return iconInsertDriveFile;
}

std::optional<QColor> DocumentKinds::color(const QString& name, const QString& mimeType, Variant variant)
{
    const QString n = name.toLower();
    const QString m = mimeType.toLower();
    if (starts(m, "image/") || containsAny(n, {".jpg", ".png", ".gif"})) return purple500;
    if (starts(m, "video/") || containsAny(n, {".mp4", ".mov", ".avi"})) return red500;
    if (starts(m, "audio/") || containsAny(n, {".mp3", ".wav", ".m4a"})) return orange500;
    if (is(m, "application/pdf") || n.contains(QLatin1String(".pdf"))) return red700;
    if (has(m, "word") || n.contains(QLatin1String(".doc"))) return blue700;
    if (has(m, "excel") || n.contains(QLatin1String(".xls"))) return green700;
    if (has(m, "powerpoint") || n.contains(QLatin1String(".ppt"))) return orange700;
    if (has(m, "zip") || has(m, "archive") || containsAny(n, {".zip", ".rar"})) return grey600;
    // Reached after all rows have failed, so the variant affects nothing but the fallback colour.
    if (variant == Variant::preview) return blue600;
    return std::nullopt;
}

}  // namespace orvo
