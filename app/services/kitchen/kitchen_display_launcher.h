// Starts the kitchen display as a second process of this program, in a
// window of its own on the same user's local database: the running
// executable again with "0", "kitchen_display" and the open database's user
// name. The new process is detached; each call starts one more. UI thread.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace orvo {

class KitchenDisplayLauncher {
public:
    // "0", "kitchen_display", then the user of the open local database if any.
    [[nodiscard]] static QStringList arguments();

    // Whether the process was started; `program` defaults to the running
    // executable. Failures are logged, never thrown.
    [[nodiscard]] static bool tryCreateKitchenDisplayWindow(const QString& program = {});

    // Starts the process; when that fails and `context` (the calling screen)
    // still exists, `openInWindow` shows the kitchen display in this window.
    static void openKitchenDisplayOnSeparateScreen(QObject* context, const std::function<void()>& openInWindow,
                                                   const QString& program = {});
};

}  // namespace orvo
