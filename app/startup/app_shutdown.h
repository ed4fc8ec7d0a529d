// What runs when the main window closes, before the process quits: the sync
// timers stop first, so nothing queues work against a closing database, then
// the database is closed. UI thread.
#pragma once

#include <functional>

namespace orvo {

class AutoSyncService;

class AppShutdown {
public:
    // The steps, in order; `closeDatabase` is AppDatabase::closeDatabase in the program.
    static void run(AutoSyncService& sync, const std::function<void()>& closeDatabase);
};

}  // namespace orvo
