// Closing the window with an edit not sent yet (one "Save and Exit" just
// kept), over the signed-in user's file, the program's sync worker and the
// test cluster. Before, the close only stopped the timers: the edit went up
// at the next start. Now it goes up before the window closes; a server that
// does not take it in the bounded wait leaves it unsent and the user is told
// it goes at the next start.
#include "app/core/user_session.h"
#include "app/data/app_database.h"
#include "app/l10n/app_localizations.h"
#include "app/pages/sign_out_sync_dialog.h"
#include "app/services/sync/sync_backlog.h"
#include "app/services/sync/sync_progress_service.h"
#include "app/services/sync/sync_status_service.h"
#include "app/startup/app_shutdown.h"
#include "tests/startup/expenses_worker.h"
#include "tests/support/temp_env.h"
#include "tests/support/temp_preferences.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

namespace orvo::test {
namespace {

class CloseSyncTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(account.env().ready());
        account.reset();
        AppDatabase::reinitializeForUser(QStringLiteral("rana"));
        auto& c = AppDatabase::getInstance().connection();
        for (const QString& table : SyncBacklog::tablesFor([](const QString&) { return true; }))
            (void)c.execute("UPDATE \"" + table.toStdString() + "\" SET is_pushed = 1");
        useWorker(AutoSyncService::instance(), expensesWorker(device.path()));
        window.show();
    }
    void TearDown() override
    {
        AutoSyncService::instance().resetForTesting();
        QCoreApplication::processEvents();
        AppDatabase::closeDatabase();
        UserSession::end();
    }
    SignOutSyncDialog* close(int boundMs)
    {
        return SignOutSyncDialog::runBeforeClose(
            &window, {AutoSyncService::instance(), SyncStatusService::instance(), SyncProgressService::instance()},
            [this] { ++closed; }, boundMs);
    }
    [[nodiscard]] QString onServer(const QString& id) const
    {
        auto c = account.connect();
        return queryText(*c, "SELECT title FROM public.expenses WHERE id = '" + id.toStdString() + "'");
    }

    TempPreferences preferences;
    QTemporaryDir dir;
    ScopedEnv localData{"LOCALAPPDATA", dir.path().toUtf8()};
    SyncAccount account;
    Device device{AppDatabase::pathFor(QStringLiteral("rana"))};
    QWidget window;
    int closed = 0;
    QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
};

TEST_F(CloseSyncTest, AnEditNotSentYetGoesUpBeforeTheWindowCloses)
{
    device.putExpense(id, QStringLiteral("kept at close"), 1700000000);
    ASSERT_EQ(device.count(QStringLiteral("is_pushed = 0")), 1);
    SignOutSyncDialog* d = close(60000);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->message()->text(), QStringLiteral("1 row not sent to the server yet. Sending them before the program closes…"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return closed == 1; }, 60000));
    EXPECT_EQ(onServer(id), QStringLiteral("kept at close"));
    EXPECT_EQ(device.count(QStringLiteral("is_pushed = 0")), 0);
}

TEST_F(CloseSyncTest, AServerThatDoesNotTakeItInTheWaitLeavesItQueuedAndSaysSo)
{
    device.putExpense(id, QStringLiteral("first"), 1700000000);
    device.sync();
    device.putExpense(id, QStringLiteral("edited"), 1700000100);
    // Another connection holds the row: the push cannot finish in the wait.
    auto holder = account.connect();
    auto lock = std::make_unique<pqxx::work>(*holder);
    lock->exec_params("SELECT id FROM public.expenses WHERE id = $1::uuid FOR UPDATE", id.toStdString());

    SignOutSyncDialog* d = close(300);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([d] { return d->stage() == SignOutSyncDialog::Stage::leftUnsent; }, 30000));
    EXPECT_EQ(d->message()->text(), QStringLiteral("1 row could not be sent now. They stay on this device and go up "
                                                   "with its next sync, when the program starts again."));
    EXPECT_EQ(d->signOutButton()->text(), QStringLiteral("Close anyway"));
    EXPECT_EQ(d->stayButton()->text(), QStringLiteral("Keep open"));
    EXPECT_EQ(closed, 0) << "the window stays until the user answers";
    d->signOutButton()->click();
    EXPECT_EQ(closed, 1);
    // The window closed: the program's shut-down follows, and the push the
    // wait gave up on ends without sending the edit.
    AppShutdown::run(AutoSyncService::instance(), [] {});
    ASSERT_TRUE(QTest::qWaitFor([] { return !AutoSyncService::instance().isProcessingQueue(); }, 30000));
    EXPECT_EQ(device.count(QStringLiteral("is_pushed = 0")), 1) << "the edit stays queued";
    lock->abort();
    EXPECT_EQ(onServer(id), QStringLiteral("first"));
}

}  // namespace
}  // namespace orvo::test
