/*
 * Carries attachments from disk into Base64 text and back, and gives each a type and an icon.
 * Reading checks all sizes before it loads any contents; saving decodes the whole text before it
 * touches the disk, then claims a name by creating the file. The type comes from the extension,
 * not from the contents, and the icon follows from the type.
 */
#include "app/features/calendar/services/task_attachments.h"

#include "app/core/app_logger.h"
#include "app/models/business_rule_error.h"
#include "app/utils/safe_file_name.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <stdexcept>

namespace orvo {

QString TaskAttachments::mimeType(const QString& extension)
{
    static const QHash<QString, QString> types = {
        {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("png"), QStringLiteral("image/png")},
        {QStringLiteral("gif"), QStringLiteral("image/gif")},
        {QStringLiteral("pdf"), QStringLiteral("application/pdf")},
        {QStringLiteral("txt"), QStringLiteral("text/plain")},
        {QStringLiteral("doc"), QStringLiteral("application/msword")},
        {QStringLiteral("docx"), QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document")},
        {QStringLiteral("xls"), QStringLiteral("application/vnd.ms-excel")},
        {QStringLiteral("xlsx"), QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")},
    };
    // The keys are lower case and have no dot: "PDF" is found once lowered, ".pdf" is not.
    return types.value(extension.toLower(), QStringLiteral("application/octet-stream"));
}

TaskAttachments::Icon TaskAttachments::iconFor(const QString& mime)
{
    if (mime.startsWith(QLatin1String("image/"))) return Icon::picture;
    if (mime == QLatin1String("application/pdf")) return Icon::pdf;
    if (mime.startsWith(QLatin1String("text/")) || mime.contains(QLatin1String("word")) ||
        mime.contains(QLatin1String("document")))
        return Icon::text;
    if (mime.contains(QLatin1String("excel")) || mime.contains(QLatin1String("spreadsheet"))) return Icon::table;
    return Icon::paperClip;
}

char16_t TaskAttachments::glyphFor(const QString& mime)
{
    // Goes through iconFor() so that glyph and icon cannot disagree about a type.
    switch (iconFor(mime)) {
    case Icon::picture: return 0xe3f4;
    case Icon::pdf: return 0xe415;
    case Icon::text: return 0xe873;
    case Icon::table: return 0xe265;
    case Icon::paperClip: break;
    }
    return 0xe226;
}

std::vector<AttachmentData> TaskAttachments::readFiles(const QStringList& paths)
{
    // Checking sizes in a pass of its own refuses an oversized pick before any file is loaded. A
    // missing file has size 0, passes here and is skipped when it fails to open.
    for (const QString& path : paths) {
        const QFileInfo info(path);
        // A file of exactly 10 * 1024 * 1024 = 10485760 bytes is still accepted.
        if (info.size() > kMaxFileBytes)
            throw BusinessRuleError(
                QStringLiteral("File \"%1\" is too large. Maximum size is 10MB.").arg(info.fileName()));
    }
    std::vector<AttachmentData> result;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        const QString name = info.fileName();
        // Takes what follows the last dot: "a.tar.gz" gives "gz". A name without a dot stands for
        // its own extension, and one ending in a dot gives an empty text, which is not logged
        // below.
        const QString extension = name.contains(QLatin1Char('.')) ? name.section(QLatin1Char('.'), -1) : name;
        const QString type = mimeType(extension);
        if (type == QLatin1String("application/octet-stream") && !extension.isEmpty())
            AppLogger::d(QStringLiteral("Warning: File type \"%1\" may not be supported").arg(extension));
        QFile file(path);
        // Skipping makes the result shorter than `paths`, so the two cannot be matched by
        // position.
        if (!file.open(QIODevice::ReadOnly)) continue;
        // One byte above the limit is enough to recognise a file that is too large, and it bounds
        // the read however far the file has grown.
        const QByteArray bytes = file.read(kMaxFileBytes + 1);
        // Grown past the limit since it was checked: refused as the check would have.
        if (bytes.size() > kMaxFileBytes)
            throw BusinessRuleError(QStringLiteral("File \"%1\" is too large. Maximum size is 10MB.").arg(name));
        // The size is that of the raw bytes; the Base64 text is about a third longer, as 3 bytes
        // become 4 characters.
        result.push_back({name, QString::fromLatin1(bytes.toBase64()), type, bytes.size()});
    }
    return result;
}

QString TaskAttachments::saveInto(const QString& folder, const QString& name, const QString& base64)
{
    // With this flag an invalid character fails the decoding instead of being dropped, so damaged
    // contents stop here, before a folder or file is made.
    const auto bytes = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes) throw std::runtime_error("the attachment's contents are damaged");
    if (!QDir().mkpath(folder)) throw std::runtime_error("the folder cannot be made");
    const QString plain = safeFileName(name);
    const QFileInfo parts(plain);
    // Only the last suffix is split off: "a.tar.gz" is numbered as "a.tar (1).gz". A name like
    // ".env" has an empty base, so it is kept whole and becomes ".env (1)".
    const QString base = parts.completeBaseName().isEmpty() ? plain : parts.completeBaseName();
    const QString suffix = parts.completeBaseName().isEmpty() || parts.suffix().isEmpty()
                               ? QString()
                               : QStringLiteral(".") + parts.suffix();
    for (int n = 0; n < 10000; ++n) {
        const QString candidate = n == 0 ? plain : QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
        QFile file(QDir(folder).filePath(candidate));
        // NewOnly: a name taken meanwhile is never overwritten.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // An existing file means the name is taken, so the next number is tried. Other
            // failures, such as a folder without write access, would not be cured by another name.
            if (file.exists()) continue;
            throw std::runtime_error("the attachment cannot be written");
        }
        // Private before anything is in it, whatever the umask.
        if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
            file.write(bytes.decoded) != bytes.decoded.size() || !file.flush()) {
            // flush() is part of the test because write() may only fill a buffer, and a full disk
            // can show up later. Removing the file keeps a cut-off attachment from staying behind.
            file.remove();
            throw std::runtime_error("the attachment cannot be written");
        }
        // QFile::fileName() is the path the file was opened with, folder included.
        return file.fileName();
    }
    // Reached only when the plain name and the numbers 1 to 9999 are all taken.
    throw std::runtime_error("no free file name");
}

QString TaskAttachments::documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

}  // namespace orvo
