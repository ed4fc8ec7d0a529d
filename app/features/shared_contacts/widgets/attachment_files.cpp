/*
 * Puts attachment contents on disk in two ways, both of which report failure by throwing
 * std::runtime_error. For opening, a folder owned by the user is made or checked, a fresh
 * subfolder is created in it, and the file is written there. For saving, the file at the chosen
 * path is replaced as a whole.
 */
#include "app/features/shared_contacts/widgets/attachment_files.h"

#include "app/utils/safe_file_name.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <stdexcept>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvo {

QString AttachmentFiles::safeFileName(const QString& storedName)
{
    return orvo::safeFileName(storedName);
}

std::optional<QString> AttachmentFiles::privateFolder(const QString& tempRoot)
{
    const QString folder = QDir(tempRoot).filePath(QStringLiteral("orvo-attachments-%1").arg(::getuid()));
    const QByteArray path = QFile::encodeName(folder);
    // EEXIST is let through because the folder normally remains from an earlier call; what stands
    // there is then checked below.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return std::nullopt;
    // Someone else's folder, or a link planted under that name, is not used.
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) return std::nullopt;
    // Tests the group and other bits: 0755 & 0077 is 0055, so the mode is cut to 0700, while a
    // folder already at 0700 is left alone.
    if ((info.st_mode & 0077) != 0 && ::chmod(path.constData(), 0700) != 0) return std::nullopt;
    return folder;
}

QString AttachmentFiles::writeForOpening(const QByteArray& contents, const QString& storedName, const QString& tempRoot)
{
    const auto folder = privateFolder(tempRoot);
    if (!folder) throw std::runtime_error("the private attachments folder cannot be made");
    QByteArray pattern = QFile::encodeName(QDir(*folder).filePath(QStringLiteral("open-XXXXXX")));
    // mkdtemp replaces the X's in the buffer itself, so `pattern` names the new folder afterwards.
    // A folder per call lets two attachments of the same name stand side by side.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("no folder for the attachment");
    const QString path = QDir(QFile::decodeName(pattern)).filePath(safeFileName(storedName));
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("the attachment cannot be written");
    qsizetype written = 0;
    while (written < contents.size()) {
        // A write may take only part of the bytes, so each round goes on from what is already
        // written.
        const ssize_t n = ::write(fd, contents.constData() + written, size_t(contents.size() - written));
        if (n <= 0) {
            ::close(fd);
            throw std::runtime_error("the attachment cannot be written");
        }
        written += n;
    }
    if (::close(fd) != 0) throw std::runtime_error("the attachment cannot be written");
    return path;
}

void AttachmentFiles::writeTo(const QString& path, const QByteArray& contents)
{
    // The bytes go to a temporary file until commit, so a failure before that leaves an existing
    // file as it was.
    QSaveFile file(path);
    // Private before anything is in it, whatever the umask or an old file's mode.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(contents) != contents.size() || !file.commit())
        throw std::runtime_error(file.errorString().toStdString());
}

}  // namespace orvo
