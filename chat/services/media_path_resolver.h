// Chat media paths: stored relative to the documents folder ("cache:" for the
// temporary folder), turned back into absolute paths when used; absolute paths
// of an older install are re-rooted by their media folder.
#pragma once

#include <QString>

namespace orvo::chat {

class MediaPathResolver {
public:
    // The platform's documents and temporary folders.
    static void initialize();
    static void initialize(const QString& documentsPath, const QString& cachePath);
    static void reset();
    // Throw std::logic_error before initialize.
    [[nodiscard]] static QString documentsPath();
    [[nodiscard]] static QString cachePath();

    [[nodiscard]] static QString resolve(const QString& storedPath);
    [[nodiscard]] static QString toRelative(const QString& absolutePath);
    // Whether the stored path resolves to a file inside one of the chat's own
    // media folders, the only files the chat may delete.
    [[nodiscard]] static bool isInsideMediaFolders(const QString& storedPath);
};

}  // namespace orvo::chat
