// The few operating-system services the program needs, behind small free
// functions. Linux is the implementation built here; Qt covers most of it.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace orvo::platform {

// LOCALAPPDATA when set, else the XDG data home; empty when neither resolves.
[[nodiscard]] QString localAppDataDir();

// The program's folder "Orvo" under localAppDataDir(); empty when that is empty.
[[nodiscard]] QString orvoDataDir();

// The folder of the running executable.
[[nodiscard]] QString executableDir();

// Starts a process that outlives this one. False when it could not start.
[[nodiscard]] bool startDetached(const QString& program, const QStringList& arguments);

// The title-bar theme of a top-level window. Window managers on Linux draw
// their own frames, so this records the wish on the window and changes nothing else.
void setDarkTitleBar(QWidget* window, bool dark);
[[nodiscard]] bool isDarkTitleBar(const QWidget* window);

// Whether the system asks for dark title bars; nullopt when it does not say.
[[nodiscard]] std::optional<bool> systemPrefersDarkTitleBar();

// Opens the folder holding `path` in the file manager.
bool showInFileManager(const QString& path);

// Opens a file with the desktop's application for its type. False when nothing opened it.
bool openFile(const QString& path);

// Shows a file selected in the file manager (the FileManager1 D-Bus ShowItems
// call), else opens the folder holding it. False when neither worked.
bool showItemInFolder(const QString& path);

// A local-socket name unique to this user for a base name.
[[nodiscard]] QString perUserSocketName(const QString& baseName);

}  // namespace orvo::platform
