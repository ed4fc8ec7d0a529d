/*
 * Turns stored media paths into absolute ones and back, so that rows stay valid when the data
 * folder moves. Two process-wide folder strings behind one mutex hold the roots; an initialize
 * call has to set them before a local path is resolved, and reset() empties them. resolve() places
 * relative and "cache:" paths below these roots and re-roots stale absolute ones by a known folder
 * name, while toRelative() goes the other way. The ownership checks build on resolve() and then
 * compare the file's real location with the chat's own folders.
 */
#include "chat/services/media_path_resolver.h"

#include "chat/utils/logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

#include <stdexcept>

namespace orvo::chat {

namespace {

// Guards both folder strings. QMutex is not recursive, so code holding it must not call
// documentsPath() or cachePath().
QMutex folderLock;
QString documentsFolder;
QString cacheFolder;

// Tried in this order: the first entry found anywhere in a path wins, not the one standing
// earliest in it. The closing slash keeps a folder like "cached_images_old" from matching.
const char* const kMarkers[] = {"cached_voices/", "cached_images/", "cached_videos/", "cached_documents/",
                                "video_thumbnails/", "voice_messages/", "image_messages/", "temp_downloads/",
                                "temp_uploads/"};
// Folders whose files the chat wrote itself.
const char* const kOwnFolders[] = {"cached_images", "cached_voices", "cached_videos", "cached_documents",
                                   "cached_stickers", "video_thumbnails", "image_messages", "voice_messages",
                                   "video_messages", "temp_downloads", "temp_uploads"};

// An empty string means not initialized. Callers hold folderLock, so the copy is made before
// another thread can change the value.
QString folder(const QString& value)
{
    if (value.isEmpty()) {
        throw std::logic_error("MediaPathResolver not initialized. Call MediaPathResolver.initialize() first.");
    }
    return value;
}

QString join(const QString& base, const QString& rest)
{
    return QDir(base).filePath(rest);
}

// `rest` below `base`, or empty when it climbs out ("../x", "a/../../x").
QString joinBelow(const QString& base, const QString& rest)
{
    const QString clean = QDir::cleanPath(rest);
    // An absolute rest is refused because QDir::filePath() would return it as it is and ignore the
    // base. A harmless detour passes: "a/../b.jpg" is "b.jpg" by now.
    if (clean.isEmpty() || clean == QLatin1String("..") || clean.startsWith(QLatin1String("../")) || QDir::isAbsolutePath(clean)) {
        Logger::warning(QStringLiteral("MediaPathResolver: refusing a path outside its folder: ") + rest);
        return {};
    }
    return join(base, clean);
}

}  // namespace

QString MediaPathResolver::privateFolder(const QString& path)
{
    QDir().mkpath(path);
    // Set on every call, so a folder that already existed is narrowed too. The owner needs the
    // execute bit to enter it.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

namespace {

QString withoutLeadingSeparator(QString text)
{
    if (text.startsWith(u'/') || text.startsWith(u'\\')) text.remove(0, 1);
    return text;
}

// Whether `path` starts with the folder `dir` itself, not a sibling sharing
// its name's start ("/a/cache" is no prefix of "/a/cached_images").
bool startsWithFolder(const QString& path, const QString& dir)
{
    // The equal-size test has to come before at(): a path as long as `dir` has no character at
    // that index.
    return !dir.isEmpty() && path.startsWith(dir) &&
           (path.size() == dir.size() || dir.endsWith(u'/') || path.at(dir.size()) == u'/' || path.at(dir.size()) == u'\\');
}

bool isUnder(const QString& path, const QString& dir)
{
    const QString clean = QDir::cleanPath(path);
    const QString base = QDir::cleanPath(dir);
    // The added slash leaves out siblings sharing the name's start and also the folder itself.
    // Only text is compared; links must be followed beforehand.
    return clean.startsWith(base + u'/');
}

}  // namespace

void MediaPathResolver::initialize()
{
    const QString local = qEnvironmentVariable("LOCALAPPDATA");
    const QString root = QDir(local.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) : local)
                             .filePath(QStringLiteral("Orvo/chat_media"));
    // The two arguments may be evaluated in either order: making "cache" first also makes the
    // root, which its own call then narrows.
    initialize(privateFolder(root), privateFolder(QDir(root).filePath(QStringLiteral("cache"))));
}

void MediaPathResolver::initializeForDatabase(const QString& databaseFolder)
{
    initialize(privateFolder(databaseFolder), privateFolder(QDir(databaseFolder).filePath(QStringLiteral("cache"))));
}

void MediaPathResolver::initialize(const QString& documentsPath, const QString& cachePath)
{
    {
        // Both change under one lock, so toRelative() cannot pair a new folder with an old one.
        const QMutexLocker lock(&folderLock);
        documentsFolder = documentsPath;
        cacheFolder = cachePath;
    }
    Logger::info(QStringLiteral("MediaPathResolver initialized: documents=%1, cache=%2").arg(documentsPath, cachePath));
}

void MediaPathResolver::reset()
{
    const QMutexLocker lock(&folderLock);
    documentsFolder.clear();
    cacheFolder.clear();
}

QString MediaPathResolver::documentsPath()
{
    const QMutexLocker lock(&folderLock);
    return folder(documentsFolder);
}

QString MediaPathResolver::cachePath()
{
    const QMutexLocker lock(&folderLock);
    return folder(cacheFolder);
}

QString MediaPathResolver::resolve(const QString& stored)
{
    if (stored.isEmpty() || stored.startsWith(QLatin1String("http"))) return stored;
    // The prefix is 6 characters long: "cache:a.jpg" becomes "a.jpg" below the cache folder.
    if (stored.startsWith(QLatin1String("cache:"))) return joinBelow(cachePath(), stored.mid(6));
    const QString documents = documentsPath();
    if (QDir::isRelativePath(stored)) return joinBelow(documents, stored);
    if (startsWithFolder(stored, documents)) return stored;
    {
        // Read directly, since cachePath() would throw on an empty folder, which here simply does
        // not match. The block frees the lock before cachePath() takes it again below.
        const QMutexLocker lock(&folderLock);
        if (startsWithFolder(stored, cacheFolder)) return stored;
    }
    for (const char* marker : kMarkers) {
        // "/old/docs/cached_images/a.jpg" is cut to "cached_images/a.jpg" and put below today's
        // documents folder.
        const qsizetype at = stored.indexOf(QLatin1String(marker));
        if (at >= 0) return joinBelow(documents, stored.mid(at));
    }
    const qsizetype cache = stored.indexOf(QLatin1String("/cache/"));
    if (cache >= 0) return joinBelow(cachePath(), stored.mid(cache + 7));
    Logger::warning(QStringLiteral("MediaPathResolver: Could not resolve stale absolute path: ") + stored);
    return stored;
}

QString MediaPathResolver::toRelative(const QString& path)
{
    if (path.startsWith(QLatin1String("http")) || QDir::isRelativePath(path)) return path;
    QString documents;
    QString cache;
    {
        // Copies are taken without the empty check, so this works before initialize too: an empty
        // folder matches nothing and the markers decide.
        const QMutexLocker lock(&folderLock);
        documents = documentsFolder;
        cache = cacheFolder;
    }
    // Tested before the documents folder, which usually contains the cache: with "/d" and
    // "/d/cache", "/d/cache/a.jpg" must become "cache:a.jpg", not "cache/a.jpg".
    if (startsWithFolder(path, cache)) {
        return QStringLiteral("cache:") + withoutLeadingSeparator(path.mid(cache.size()));
    }
    if (startsWithFolder(path, documents)) return withoutLeadingSeparator(path.mid(documents.size()));
    for (const char* marker : kMarkers) {
        const qsizetype at = path.indexOf(QLatin1String(marker));
        if (at >= 0) return path.mid(at);
    }
    const qsizetype at = path.indexOf(QLatin1String("/cache/"));
    if (at >= 0) return QStringLiteral("cache:") + path.mid(at + 7);
    Logger::warning(QStringLiteral("MediaPathResolver: Could not make path relative: ") + path);
    return path;
}

QString MediaPathResolver::resolveOwn(const QString& stored)
{
    return isInsideMediaFolders(stored) ? resolve(stored) : QString();
}

QStringList MediaPathResolver::ownFolders()
{
    const QString documents = documentsPath();
    QStringList folders;
    for (const char* own : kOwnFolders) {
        const QString dir = join(documents, QLatin1String(own));
        // Empty for a folder that does not exist yet; its cleaned path stands in.
        const QString path = QFileInfo(dir).canonicalFilePath();
        folders << (path.isEmpty() ? QDir::cleanPath(dir) : path);
    }
    // The temporary folder is left out: a picked file may lie there too.
    return folders;
}

bool MediaPathResolver::isInsideMediaFolders(const QString& stored) { return isInsideFolders(stored, ownFolders()); }

bool MediaPathResolver::isInsideFolders(const QString& stored, const QStringList& folders)
{
    if (stored.isEmpty() || stored.startsWith(QLatin1String("http"))) return false;
    const QString resolved = resolve(stored);
    if (resolved.isEmpty()) return false;
    // Links are followed, so a link inside a media folder cannot reach a user's file.
    const QFileInfo info(resolved);
    // canonicalFilePath() is empty for a missing file, so such a path is judged by its cleaned
    // text alone.
    const QString real = info.exists() ? info.canonicalFilePath() : QDir::cleanPath(resolved);
    for (const QString& folder : folders) {
        if (isUnder(real, folder)) return true;
    }
    return false;
}

}  // namespace orvo::chat
