// Starts the kitchen display as a second process of this program, in a
// window of its own on the same user's local database: the running
// executable again with "0", "kitchen_display" and the open database's user
// name. The process is this one's child and never outlives it: the kernel
// ends it when this process dies (however it dies), and a normal end of the
// program closes it. One kitchen display per user: while one runs, another
// press starts nothing. UI thread.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace orvo {

class KitchenDisplayLauncher {
public:
    // "0", "kitchen_display", then the user of the open local database if any.
    [[nodiscard]] static QStringList arguments();

    // Whether a kitchen display for the open user runs now: started here, or
    // already running from an earlier call. `program` defaults to the running
    // executable. Failures are logged, never thrown.
    [[nodiscard]] static bool tryCreateKitchenDisplayWindow(const QString& program = {});

    // Starts the process; when that fails and `context` (the calling screen)
    // still exists, `openInWindow` shows the kitchen display in this window.
    static void openKitchenDisplayOnSeparateScreen(QObject* context, const std::function<void()>& openInWindow,
                                                   const QString& program = {});

    // The process id of the running kitchen display of `user` (empty: nobody signed in).
    [[nodiscard]] static std::optional<qint64> runningProcessId(const QString& user);
    // Ends every kitchen display started here and waits briefly for each;
    // also runs by itself when the application is about to quit.
    static void closeAll();
};

}  // namespace orvo
