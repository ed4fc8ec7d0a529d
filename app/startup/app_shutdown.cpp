/*
 * Runs the shutdown steps in order, logging each one so a stalled exit shows how far it got.
 */
#include "app/startup/app_shutdown.h"

#include "app/core/app_logger.h"
#include "app/services/sync/auto_sync_service.h"

namespace orvo {

void AppShutdown::run(AutoSyncService& sync, const std::function<void()>& closeDatabase)
{
    AppLogger::i(QStringLiteral("Shutting down"));
    sync.stopAllTimers();
    AppLogger::i(QStringLiteral("Sync timers stopped"));
    try {
        if (closeDatabase) closeDatabase();
        AppLogger::i(QStringLiteral("Database closed"));
    } catch (const std::exception& error) {
        // Not rethrown, so the shutdown hook still goes on to release the single-instance guard.
        AppLogger::e(QStringLiteral("Failed to close the database at shutdown"), error);
    }
}

}  // namespace orvo
