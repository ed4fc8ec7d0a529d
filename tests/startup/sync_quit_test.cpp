// Quitting while a push waits on the server: another connection holds the
// row's lock, so the push's statement cannot finish on its own. The shutdown
// hook must come back promptly, leave the edit unsent, and the next run must
// send it.
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "app/services/sync/auto_sync_service.h"
#include "app/services/sync/base_sync_service.h"
#include "app/services/sync/sync_service_registry.h"
#include "app/services/sync/sync_worker.h"
#include "app/startup/app_shutdown.h"
#include "tests/startup/expenses_worker.h"

#include <QElapsedTimer>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

namespace orvo::test {
namespace {

// One expense edit is followed through a blocked push, a shutdown and a second run. One extra
// connection holds the row's lock in an open transaction, while another polls this count to learn
// whether a statement is stuck. The count covers the whole current database, so it shows that
// something waits on a lock, not which statement.
long long waitingOnLocks(pqxx::connection& observer)
{
    return queryNumber(observer, "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                                 "AND wait_event_type = 'Lock'");
}

TEST(SyncQuitTest, QuittingCancelsAPushWaitingOnARowLockAndTheNextRunSendsIt)
{
    SyncAccount account;
    ASSERT_TRUE(account.env().ready());
    account.reset();
    const Device device = account.newDevice();
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    device.putExpense(id, QStringLiteral("first"), 1700000000);
    // This first sync puts the row on the server; FOR UPDATE on a missing row would lock nothing,
    // and the push would not block.
    device.sync();
    device.putExpense(id, QStringLiteral("edited"), 1700000100);

    auto holder = account.connect();
    auto observer = account.connect();
    // The lock lasts as long as this transaction, so it stays open until the checks on the
    // cancelled push are done.
    auto lock = std::make_unique<pqxx::work>(*holder);
    lock->exec_params("SELECT id FROM public.expenses WHERE id = $1::uuid FOR UPDATE", id.toStdString());

    AutoSyncService& sync = AutoSyncService::instance();
    useWorker(sync, expensesWorker(device.path()));
    sync.requestFollowUp(SyncRequestType::expenseChange);
    // Quitting before the push is blocked would make the timing below prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return waitingOnLocks(*observer) > 0; }, 60000)) << "the push never reached the lock";

    QElapsedTimer quitting;
    quitting.start();
    AppShutdown::run(sync, [] {});
    EXPECT_LT(quitting.elapsed(), 5000) << "quitting waited on the locked statement";
    // The holder still has the lock here, so a count of zero means the statement ended without
    // getting it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return waitingOnLocks(*observer) == 0; }, 30000))
        << "the statement was left running on the server";
    EXPECT_EQ(device.count(QStringLiteral("is_pushed = 0")), 1) << "a cancelled push is not marked sent";

    lock->abort();
    lock.reset();
    useWorker(sync, expensesWorker(device.path()));
    sync.requestFollowUp(SyncRequestType::expenseChange);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return queryText(*observer, "SELECT title FROM public.expenses WHERE id = '" + id.toStdString() + "'") ==
                   QStringLiteral("edited");
        },
        60000))
        << "the next run did not send the edit";
    // The title on the server and the local is_pushed flag live in different databases, so the
    // flag gets its own wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return device.count(QStringLiteral("is_pushed = 0")) == 0; }, 30000));
    sync.resetForTesting();
}

}  // namespace
}  // namespace orvo::test
