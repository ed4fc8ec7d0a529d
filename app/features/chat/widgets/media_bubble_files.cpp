/*
 * Turns a name chosen by a sender into one plain file name, copies media files under names not yet
 * taken, and judges whether opening a file could run something. A save passes its name through
 * safeFileName, then nextFreeName, then QFile::copy, and starts again at nextFreeName when the
 * target was taken in between. Opening is a separate path: openWithDesktop does not consult
 * runsWhenOpened, so the caller has to ask first. No state is kept between calls.
 */
#include "app/features/chat/widgets/media_bubble_files.h"

#include "app/utils/safe_file_name.h"
#include "chat/utils/logger.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <initializer_list>

namespace orvo {

namespace {

// Bytes, not characters: a file system takes 255 bytes of a name, an Arabic
// character is two of them, and a free name adds "_12".
constexpr qsizetype kMaxNameBytes = 200;
constexpr qsizetype kMaxSuffixChars = 20;


// Stem and suffix at the last dot; a leading dot belongs to the stem.
std::pair<QString, QString> splitName(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "archive.tar.gz" gives "archive.tar" and ".gz"; ".profile" has its dot at 0 and stays whole,
    // with no suffix.
    if (dot <= 0) return {name, QString()};
    return {name.left(dot), name.mid(dot)};
}

}  // namespace

QString MediaBubbleFiles::safeFileName(const QString& senderName)
{
    QString name = senderName;
    // Both separators count on every platform: "a/b\c.txt" becomes "c.txt", and "docs/" becomes
    // empty and ends as "Document".
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0) name = name.mid(cut + 1);
    for (QChar& c : name) {
        // Format characters include the right-to-left override, which can make a name display with
        // another ending than it has. This runs before trimming, so a leading tab becomes "_"
        // instead of vanishing.
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format || c == QLatin1Char(':'))
            c = QLatin1Char('_');
    }
    name = name.trimmed();
    if (name.toUtf8().size() > kMaxNameBytes) {
        const auto [stem, whole] = splitName(name);
        // The dot counts towards the 20. A longer ending is treated as part of the name and cut
        // with it.
        const QString suffix = whole.size() <= kMaxSuffixChars ? whole : QString();
        // The suffix survives the cut: 300 letters plus ".pdf" leave 200 - 4 = 196 bytes for the
        // stem. Twenty characters take at most 60 bytes, so the stem's limit stays at 140 or more.
        name = leadingUtf8Within(suffix.isEmpty() ? name : stem, kMaxNameBytes - suffix.toUtf8().size()).trimmed() + suffix;
    }
    // Tested last, because the steps above can themselves leave an empty name.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return QStringLiteral("Document");
    return name;
}

QString MediaBubbleFiles::nextFreeName(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    QString current = name;
    // The answer holds only for this moment; saveCopy copes with a name taken afterwards.
    for (int counter = 1; QFileInfo::exists(dir.filePath(current)); ++counter) {
        const auto [stem, suffix] = splitName(current);
        current = QStringLiteral("%1_%2%3").arg(stem).arg(counter).arg(suffix);
    }
    return current;
}

QString MediaBubbleFiles::savedImageName(const QDateTime& sentAt)
{
    // Pictures sent within the same second get the same name here; nextFreeName tells them apart
    // when saving.
    return QStringLiteral("orvo_image_%1.jpg").arg(sentAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")));
}

QString MediaBubbleFiles::savedVideoName(const QString& source, qint64 msSinceEpoch, const QString& messageId)
{
    const QString suffix = QFileInfo(source).suffix();
    // An empty id is handled first, since safeFileName would turn it into "Document".
    const QString id = messageId.isEmpty() ? QString() : safeFileName(messageId) + QLatin1Char('_');
    return QStringLiteral("orvo_video_%1%2%3").arg(id).arg(msSinceEpoch).arg(suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

QString MediaBubbleFiles::downloadsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

MediaSaveResult MediaBubbleFiles::saveCopy(const QString& source, const QString& folder, const QString& name,
                                           const std::optional<QDateTime>& modified)
{
    if (source.isEmpty() || !QFileInfo(source).isFile()) return {{}, QStringLiteral("Source file not found")};
    // An empty folder is refused because QDir reads it as the current directory. mkpath also
    // succeeds when the folder already exists.
    if (folder.isEmpty() || !QDir().mkpath(folder)) return {{}, QStringLiteral("Could not access downloads directory")};
    const QString safe = safeFileName(name);
    // QFile::copy refuses an existing target, so a file made meanwhile is
    // never replaced: take the next name then.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const QString target = QDir(folder).filePath(nextFreeName(folder, safe));
        if (!QFile::copy(source, target)) {
            // A target that exists now was taken after nextFreeName looked, so the next attempt
            // picks another. Without one the copy failed for another reason, and trying again
            // would not help.
            if (QFileInfo::exists(target)) continue;
            return {{}, QStringLiteral("Copy failed")};
        }
        QFile copy(target);
        // A decrypted message's file stays the user's own, in Downloads too.
        copy.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (modified && modified->isValid()) {
            // The file must be open for setFileTime. ReadWrite keeps the copied bytes, where
            // WriteOnly alone would truncate them. The permissions are set earlier because a copy
            // of a read-only source could not be opened for writing.
            if (!copy.open(QIODevice::ReadWrite | QIODevice::ExistingOnly) ||
                !copy.setFileTime(*modified, QFileDevice::FileModificationTime))
                chat::Logger::info(QStringLiteral("Could not set the modification time of %1").arg(target));
        }
        return {target, {}};
    }
    return {{}, QStringLiteral("Copy failed")};
}

bool MediaBubbleFiles::runsWhenOpened(const QString& path)
{
    static const std::initializer_list<const char*> suffixes = {
        "desktop", "sh", "bash", "zsh", "csh", "ksh", "fish", "run", "bin", "appimage", "exe", "msi", "com", "bat", "cmd",
        "ps1", "vbs", "js", "jse", "wsf", "scr", "pif", "lnk", "py", "pyc", "pl", "rb", "php", "jar", "deb", "rpm",
        "apk", "flatpakref", "command", "elf", "out", "so", "ko", "reg", "hta", "cpl", "msc", "xpi", "crx"};
    const QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
    if (std::any_of(suffixes.begin(), suffixes.end(), [&](const char* s) { return suffix == QLatin1String(s); }))
        return true;
    // Limited to files, since folders normally carry the execute bit too.
    if (info.isFile() && info.isExecutable()) return true;
    // Looks at the bytes and ignores the name, so a script named like a picture is still
    // recognised.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchContent);
    for (const char* kind : {"application/x-executable", "application/x-sharedlib", "application/x-shellscript",
                             "application/x-desktop", "application/x-ms-dos-executable", "application/x-msdownload",
                             "text/x-python", "application/x-perl", "application/java-archive"}) {
        if (type.inherits(QLatin1String(kind))) return true;
    }
    return false;
}

bool MediaBubbleFiles::openWithDesktop(const QString& path)
{
    // fromLocalFile keeps characters such as "#" as part of the path instead of reading them as
    // URL syntax.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace orvo
