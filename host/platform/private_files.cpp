/*
 * Narrows access to the owner in two ways: a process-wide umask for what is created later, and
 * explicit permissions for what already exists. The cache folder is built on the same
 * folder-making step, and the remaining functions remove old files and name new ones.
 */
#include "host/platform/private_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <sys/stat.h>

namespace orvo::platform {

void keepNewFilesPrivate()
{
    ::umask(S_IRWXG | S_IRWXO);
}

bool makePrivateFolder(const QString& folder)
{
    if (folder.isEmpty()) return false;
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) return false;
    // Runs for a folder that was already there too, because the umask acts only on creation.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

bool restrictToOwner(const QString& file)
{
    if (!QFileInfo(file).isFile()) return false;
    return QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString privateCacheFolder(const QString& name)
{
    const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (home.isEmpty()) return {};
    const QString program = QDir(home).filePath(QStringLiteral("Orvo"));
    const QString folder = QDir(program).filePath(name);
    // The outer folder is made first and by itself, since mkpath() would leave the mode of an
    // existing parent as it is.
    if (!makePrivateFolder(program) || !makePrivateFolder(folder)) return {};
    return folder;
}

void removeFilesOlderThan(const QString& folder, qint64 seconds)
{
    if (folder.isEmpty()) return;
    // With 3600 seconds at 12:00, a file written at 10:59 goes and one written at exactly 11:00
    // stays.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-seconds);
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
        if (file.lastModified().toUTC() < before) QFile::remove(file.absoluteFilePath());
}

QString unguessableName(const QString& folder, const QString& stem, const QString& extension)
{
    const quint64 random = QRandomGenerator::system()->generate64();
    // Padding keeps the random part at 16 hex digits: 255 gives 00000000000000ff.
    return QDir(folder).filePath(QStringLiteral("%1_%2.%3").arg(stem).arg(random, 16, 16, QLatin1Char('0')).arg(extension));
}

}  // namespace orvo::platform
