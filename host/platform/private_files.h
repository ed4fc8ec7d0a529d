// Every file and folder the program writes is its user's alone (0600 files,
// 0700 folders), whatever umask it was started with: the process narrows
// its own umask at start, and the writers that keep something lasting (the
// preferences, caches, captures, previews) make their folders private
// explicitly, so a file left by an older run is narrowed too. Any thread.
#pragma once

#include <QByteArray>
#include <QString>

namespace orvo::platform {

// The process's umask becomes 077: what any part of it creates (the
// preferences, databases, logs, exports, libraries' files) starts private.
void keepNewFilesPrivate();

// Makes `folder` (and missing parents) and leaves it at 0700. False when it
// cannot be made.
[[nodiscard]] bool makePrivateFolder(const QString& folder);

// Leaves an existing file at 0600; false when it is not there or cannot be changed.
bool restrictToOwner(const QString& file);

// The program's private cache folder `name` (under the user's cache home,
// "Orvo/<name>"), made at 0700; empty when it cannot be made. Never a
// shared temporary folder.
[[nodiscard]] QString privateCacheFolder(const QString& name);

// Removes the files of `folder` last written more than `seconds` ago: what a
// preview or capture left once its reader is surely done with it.
void removeFilesOlderThan(const QString& folder, qint64 seconds);

// A new file name in `folder` that nobody else can guess, "<stem>_<random>.<extension>".
[[nodiscard]] QString unguessableName(const QString& folder, const QString& stem, const QString& extension);

}  // namespace orvo::platform
