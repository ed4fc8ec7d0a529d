#include "app/features/chat/widgets/document_bubble_kind.h"

#include <algorithm>
#include <initializer_list>

namespace orvo {

namespace {

bool containsAny(const QString& s, std::initializer_list<const char*> parts)
{
    return std::any_of(parts.begin(), parts.end(), [&](const char* p) { return s.contains(QLatin1String(p)); });
}

bool endsWithAny(const QString& s, std::initializer_list<const char*> parts)
{
    return std::any_of(parts.begin(), parts.end(), [&](const char* p) { return s.endsWith(QLatin1String(p)); });
}

QString labelOf(const QString& n, const QString& m)
{
    if (m.startsWith(QLatin1String("image/")) || containsAny(n, {".jpg", ".png"})) return QStringLiteral("Image");
    if (m.startsWith(QLatin1String("video/")) || containsAny(n, {".mp4", ".mov"})) return QStringLiteral("Video");
    if (m.startsWith(QLatin1String("audio/")) || containsAny(n, {".mp3", ".m4a"})) return QStringLiteral("Audio");
    if (m == QLatin1String("application/pdf") || n.contains(QLatin1String(".pdf"))) return QStringLiteral("PDF");
    if (m.contains(QLatin1String("word")) || n.contains(QLatin1String(".doc"))) return QStringLiteral("Word Document");
    if (m.contains(QLatin1String("excel")) || n.contains(QLatin1String(".xls"))) return QStringLiteral("Excel Spreadsheet");
    if (m.contains(QLatin1String("powerpoint")) || n.contains(QLatin1String(".ppt"))) return QStringLiteral("PowerPoint");
    if (m.contains(QLatin1String("zip")) || n.contains(QLatin1String(".zip"))) return QStringLiteral("Archive");
    return QStringLiteral("Document");
}

DocumentIcon iconOf(const QString& n, const QString& m)
{
    if (m.startsWith(QLatin1String("image/")) || endsWithAny(n, {".jpg", ".jpeg", ".png", ".gif", ".webp"}))
        return DocumentIcon::image;
    if (m.startsWith(QLatin1String("video/")) || endsWithAny(n, {".mp4", ".mov", ".avi", ".mkv", ".webm"}))
        return DocumentIcon::video;
    if (m.startsWith(QLatin1String("audio/")) || endsWithAny(n, {".mp3", ".wav", ".m4a", ".ogg", ".flac"}))
        return DocumentIcon::audio;
    if (m == QLatin1String("application/pdf") || n.endsWith(QLatin1String(".pdf"))) return DocumentIcon::pdf;
    if (m.contains(QLatin1String("word")) || endsWithAny(n, {".doc", ".docx"})) return DocumentIcon::text;
    if (containsAny(m, {"excel", "spreadsheet"}) || endsWithAny(n, {".xls", ".xlsx"})) return DocumentIcon::table;
    if (containsAny(m, {"powerpoint", "presentation"}) || endsWithAny(n, {".ppt", ".pptx"})) return DocumentIcon::slides;
    if (m == QLatin1String("application/zip") || m.contains(QLatin1String("archive")) ||
        endsWithAny(n, {".zip", ".rar", ".7z", ".tar"}))
        return DocumentIcon::archive;
    if (m.startsWith(QLatin1String("text/")) || endsWithAny(n, {".txt", ".log", ".md"})) return DocumentIcon::plainText;
    return DocumentIcon::file;
}

QColor colorOf(const QString& n, const QString& m)
{
    if (m.startsWith(QLatin1String("image/")) || containsAny(n, {".jpg", ".png", ".gif"})) return QColor(0x9C, 0x27, 0xB0);
    if (m.startsWith(QLatin1String("video/")) || containsAny(n, {".mp4", ".mov", ".avi"})) return QColor(0xF4, 0x43, 0x36);
    if (m.startsWith(QLatin1String("audio/")) || containsAny(n, {".mp3", ".wav", ".m4a"})) return QColor(0xFF, 0x98, 0x00);
    if (m == QLatin1String("application/pdf") || n.contains(QLatin1String(".pdf"))) return QColor(0xD3, 0x2F, 0x2F);
    if (m.contains(QLatin1String("word")) || n.contains(QLatin1String(".doc"))) return QColor(0x19, 0x76, 0xD2);
    if (m.contains(QLatin1String("excel")) || n.contains(QLatin1String(".xls"))) return QColor(0x38, 0x8E, 0x3C);
    if (m.contains(QLatin1String("powerpoint")) || n.contains(QLatin1String(".ppt"))) return QColor(0xF5, 0x7C, 0x00);
    if (containsAny(m, {"zip", "archive"}) || containsAny(n, {".zip", ".rar"})) return QColor(0x75, 0x75, 0x75);
    return {};
}

}  // namespace

DocumentBubbleKind documentBubbleKind(const QString& displayName, const QString& mimeType)
{
    const QString n = displayName.toLower(), m = mimeType.toLower();
    return {labelOf(n, m), iconOf(n, m), colorOf(n, m)};
}

}  // namespace orvo
