/*
 * Turns what was picked, typed or recorded in the composer into the values a send needs, with no
 * state beyond constant tables built on first use. Decisions about a file's kind rest on its name:
 * extensionOf reduces it to a lower-case extension, which isVideoName and documentMimeType look
 * up. Contents are not read; pickMedia asks the disk just for existence and size. entryCaption and
 * serviceCaption treat the same caption for two receivers and differ in how they express an empty
 * one.
 */
#include "app/features/chat/models/attachment_rules.h"

#include "app/features/chat/models/chat_texts.h"
#include "app/features/chat/models/message_text.h"

#include <QFileInfo>
#include <QHash>

#include <charconv>
#include <cmath>

namespace orvo {

const QStringList& AttachmentRules::imageExtensions()
{
    static const QStringList list{QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
                                  QStringLiteral("gif"),  QStringLiteral("webp"), QStringLiteral("bmp"),
                                  QStringLiteral("heic")};
    return list;
}

const QStringList& AttachmentRules::videoExtensions()
{
    // Entries must be lower case and without the dot, because extensionOf yields that form and
    // contains() compares exactly.
    static const QStringList list{QStringLiteral("mp4"),  QStringLiteral("mov"), QStringLiteral("avi"),
                                  QStringLiteral("webm"), QStringLiteral("mkv"), QStringLiteral("m4v")};
    return list;
}

const QStringList& AttachmentRules::allExtensions()
{
    // Going through the two getters makes sure both lists are built before they are joined,
    // whoever calls first.
    static const QStringList list = imageExtensions() + videoExtensions();
    return list;
}

QString AttachmentRules::extensionOf(const QString& fileName)
{
    // Dropping the folders first keeps a dot in a folder name out of the search: "my.dir/photo" is
    // searched as "photo".
    const QString name = QFileInfo(fileName).fileName();
    // Without a dot lastIndexOf gives -1, so mid(0) keeps the whole name; "archive.tar.GZ" gives
    // "gz".
    return name.mid(name.lastIndexOf(QLatin1Char('.')) + 1).toLower();
}

bool AttachmentRules::isVideoName(const QString& fileName) { return videoExtensions().contains(extensionOf(fileName)); }

MediaPick AttachmentRules::pickMedia(const QStringList& paths)
{
    MediaPick pick;
    for (const QString& path : paths) {
        const QFileInfo file(path);
        // isFile() is also false for a folder, so folders are dropped along with missing paths.
        if (!file.isFile()) continue;
        const bool video = isVideoName(path);
        // The name alone picks the limit: a 60 MiB "clip.mov" passes, a 60 MiB "scan.png" is
        // dropped, and a name without a video extension is held to the image limit.
        if (file.size() > (video ? videoLimitBytes : imageLimitBytes)) continue;
        pick.items.push_back({file.absoluteFilePath(), video});
    }
    // An empty choice leaves this false, as does a choice of which at least one file was kept.
    pick.allSkipped = !paths.isEmpty() && pick.items.empty();
    return pick;
}

QString AttachmentRules::documentMimeType(const QString& fileName)
{
    static const QHash<QString, QString> types{
        {QStringLiteral("pdf"), QStringLiteral("application/pdf")},
        {QStringLiteral("doc"), QStringLiteral("application/msword")},
        {QStringLiteral("docx"), QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document")},
        {QStringLiteral("xls"), QStringLiteral("application/vnd.ms-excel")},
        {QStringLiteral("xlsx"), QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")},
        {QStringLiteral("ppt"), QStringLiteral("application/vnd.ms-powerpoint")},
        {QStringLiteral("pptx"),
         QStringLiteral("application/vnd.openxmlformats-officedocument.presentationml.presentation")},
        {QStringLiteral("txt"), QStringLiteral("text/plain")},
        {QStringLiteral("zip"), QStringLiteral("application/zip")},
        {QStringLiteral("rar"), QStringLiteral("application/x-rar-compressed")},
        {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("png"), QStringLiteral("image/png")},
        {QStringLiteral("gif"), QStringLiteral("image/gif")},
        {QStringLiteral("mp4"), QStringLiteral("video/mp4")},
        {QStringLiteral("mp3"), QStringLiteral("audio/mpeg")},
        {QStringLiteral("m4a"), QStringLiteral("audio/mp4")},
    };
    return types.value(extensionOf(fileName), QStringLiteral("application/octet-stream"));
}

QString AttachmentRules::documentTooLargeText(qint64 bytes)
{
    // Both languages need the %1. Dividing as double keeps the fraction: 11010048 bytes read as
    // 10.5.
    return chat_text::pick("The selected document (%1 MB) exceeds the maximum size of 10 MB.\n\nPlease select a smaller file.",
                           "حجم المستند المحدد (%1 ميغابايت) يتجاوز الحد الأقصى البالغ 10 ميغابايت.\n\nاختر ملفًا أصغر.")
        .arg(double(bytes) / mebibyte, 0, 'f', 1);
}

QString AttachmentRules::fileSizeText(qint64 bytes)
{
    // The unit is chosen before rounding, so 1048575 bytes is still below the MB step and shows as
    // "1024.0 KB"; 1536 bytes gives "1.5 KB".
    if (bytes < 1024) return QStringLiteral("%1 B").arg(bytes);
    if (bytes < mebibyte) return QStringLiteral("%1 KB").arg(double(bytes) / 1024, 0, 'f', 1);
    if (bytes < 1024 * mebibyte) return QStringLiteral("%1 MB").arg(double(bytes) / mebibyte, 0, 'f', 1);
    return QStringLiteral("%1 GB").arg(double(bytes) / (1024.0 * mebibyte), 0, 'f', 1);
}

QString AttachmentRules::entryCaption(const std::optional<QString>& caption, bool viewOnce)
{
    if (viewOnce) return MessageText::addViewOnce(caption);
    return caption.value_or(QString());
}

std::optional<QString> AttachmentRules::serviceCaption(const std::optional<QString>& caption, bool viewOnce)
{
    // The view-once test comes before the empty test because the marker has to go out even when
    // there is no caption.
    if (viewOnce) return MessageText::addViewOnce(caption);
    if (!caption || caption->isEmpty()) return std::nullopt;
    return caption;
}

std::optional<QString> AttachmentRules::previewCaption(const QString& typed)
{
    const QString trimmed = typed.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

std::optional<qint64> AttachmentRules::voiceDurationMs(const QString& text)
{
    // "m:ss" as the recorder writes it: whole minutes (at most four digits), two digits of seconds.
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    // A missing colon (-1) and a leading one both fail colon < 1. For "1:05" the colon is at 1 and
    // the size is 4 = 1 + 3.
    if (colon < 1 || colon > 4 || text.size() != colon + 3) return std::nullopt;
    bool minutesOk = false;
    bool secondsOk = false;
    const qint64 minutes = text.left(colon).toLongLong(&minutesOk);
    const qint64 seconds = text.mid(colon + 1).toLongLong(&secondsOk);
    // toLongLong accepts a sign, so "1:+5" would parse as 5 seconds; the digit tests on the first
    // character of each part refuse it.
    if (!minutesOk || !secondsOk || minutes < 0 || seconds < 0 || seconds > 59 || !text[0].isDigit()
        || !text[colon + 1].isDigit())
        return std::nullopt;
    // "1:05" gives (1 * 60 + 5) * 1000 = 65000.
    return (minutes * 60 + seconds) * 1000;
}

QString AttachmentRules::waveformText(const QList<double>& levels)
{
    QStringList out;
    out.reserve(qsizetype(levels.size()));
    for (const double level : levels) {
        char buffer[32];
        // to_chars ignores the locale, so the decimal sign is a point and can't clash with the
        // joining comma. It writes no terminating zero, hence the length taken from written.ptr.
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, level);
        QString text = QString::fromLatin1(buffer, written.ptr - buffer);
        // A level of 1 is written as "1" and becomes "1.0". Exponent forms and non-finite values
        // stay as written, since ".0" after them would not be a number.
        if (std::isfinite(level) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
            text += QStringLiteral(".0");
        out << text;
    }
    return out.join(QLatin1Char(','));
}

}  // namespace orvo
