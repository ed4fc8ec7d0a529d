// Chat media paths: stored relative to the documents folder ("cache:" for the
// temporary folder), turned back into absolute paths when used; absolute paths
// of an older install are re-rooted by their media folder.
#pragma once

#include <QString>
#include <QStringList>

namespace orvo::chat {

class MediaPathResolver {
public:
    // Folders in the program's local data folder ("Orvo" under LOCALAPPDATA,
    // else the XDG data home): "chat_media" and its private "cache".
    static void initialize();
    // Makes `path` (and missing parents) and leaves it at 0700; answers `path`.
    static QString privateFolder(const QString& path);
    // The chat's media folders beside its database: `databaseFolder` and its
    // private "cache" (made, owner only).
    static void initializeForDatabase(const QString& databaseFolder);
    static void initialize(const QString& documentsPath, const QString& cachePath);
    static void reset();
    // Throw std::logic_error before initialize.
    [[nodiscard]] static QString documentsPath();
    [[nodiscard]] static QString cachePath();

    // Empty (missing) for a relative or "cache:" path that climbs out of its folder.
    [[nodiscard]] static QString resolve(const QString& storedPath);
    // For paths that came from outside (a received row): the resolved file
    // only when it lies inside the chat's own media folders, else empty.
    [[nodiscard]] static QString resolveOwn(const QString& storedPath);
    [[nodiscard]] static QString toRelative(const QString& absolutePath);
    // Whether the stored path resolves to a file inside one of the chat's own
    // media folders, the only files the chat may delete.
    [[nodiscard]] static bool isInsideMediaFolders(const QString& storedPath);
    // The same against the folders of ownFolders(), resolved once for a long run of checks.
    [[nodiscard]] static QStringList ownFolders();
    [[nodiscard]] static bool isInsideFolders(const QString& storedPath, const QStringList& folders);
};

}  // namespace orvo::chat
