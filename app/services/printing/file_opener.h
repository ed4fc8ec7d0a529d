// Opens a saved document with the desktop's viewer and shows it in the file
// manager ("Open Folder"), through the platform layer. Tests put a recorder in
// place so nothing is started on the machine. UI thread.
#pragma once

#include <QString>

#include <functional>

namespace orvo {

class FileOpener {
public:
    enum class Action { open, showInFolder };
    // Receives each request; returns whether it succeeded.
    using Handler = std::function<bool(Action action, const QString& path)>;

    static bool open(const QString& path);
    static bool showInFolder(const QString& path);
    // Replaces the platform calls; an empty handler restores them.
    static void setHandlerForTesting(Handler handler);
};

}  // namespace orvo
