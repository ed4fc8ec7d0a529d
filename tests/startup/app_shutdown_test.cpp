/*
 * Runs the shutdown sequence on the shared sync service with a lambda as the database close,
 * checking what the close sees and that its exception does not escape.
 */
#include "app/services/sync/auto_sync_service.h"
#include "app/startup/app_shutdown.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using orvo::AutoSyncService;
using orvo::SyncRequestType;

TEST(AppShutdown, TimersStopBeforeTheDatabaseCloses)
{
    AutoSyncService& sync = AutoSyncService::instance();
    sync.resetForTesting();
    sync.startPeriodicSyncIfEnabled();
    sync.requestFollowUp(SyncRequestType::contactChange);
    // Starts true, so the check below passes only if the close callback ran and found both timers
    // idle.
    bool timersRunningAtClose = true;
    int closes = 0;
    orvo::AppShutdown::run(sync, [&] {
        timersRunningAtClose = sync.isPeriodicTimerActive() || sync.isDebouncePending();
        ++closes;
    });
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(timersRunningAtClose);
    // The instance outlives this test, so it is reset again for whichever test uses it next.
    sync.resetForTesting();
}

TEST(AppShutdown, AFailedCloseIsLoggedNotThrown)
{
    EXPECT_NO_THROW(orvo::AppShutdown::run(AutoSyncService::instance(),
                                           [] { throw std::runtime_error("database is locked"); }));
}

}  // namespace
