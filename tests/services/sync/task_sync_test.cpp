// Tasks between two devices of one account on the test cluster: references
// fetched first (chains that name each other end), unusable references
// dropped, open-ended series kept open, unsent deletions, newer-wins, a lost
// acknowledgement and two devices editing one task.
#include "app/services/sync/postgres_task_sync_service.h"
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_service_registry.h"
#include "app/services/sync/table_sync_steps.h"
#include "tests/services/sync/catalogue_test_support.h"

namespace orvo::test {
namespace {

class TaskSyncTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { account_ = new CatalogueAccount(); }
    static void TearDownTestSuite()
    {
        delete account_;
        account_ = nullptr;
    }
    void SetUp() override { remoteExec("TRUNCATE public.tasks, public.calendars CASCADE"); }

    static QString remote(const std::string& sql)
    {
        auto c = account_->connect();
        return queryText(*c, sql);
    }
    static void remoteExec(const std::string& sql)
    {
        auto c = account_->connect();
        execute(*c, sql);
    }
    static void sync(const Device& d)
    {
        SyncServiceRegistry registry;
        addTableSyncSteps(registry);
        d.run([&](AppDatabase& db) {
            const SyncRun run(&db, {});
            ASSERT_NE(registry.service(QStringLiteral("tasks")), nullptr);
            registry.service(QStringLiteral("tasks"))->pullThenPush({}, {});
        });
    }
    static void addTask(const Device& d, const QString& title, qint64 updatedAt = nowSecs())
    {
        localExec(d, "INSERT INTO tasks (title, description, task_date_time, color, updated_at, is_pushed) "
                     "VALUES (?, 'd', ?, 1, ?, 0)",
                  {title, sql::SqlValue(nowSecs() + 3600), sql::SqlValue(updatedAt)});
    }
    static std::string insertRemote(const std::string& title, const std::string& extraColumns = {},
                                    const std::string& extraValues = {})
    {
        return remote("INSERT INTO public.tasks (title, description, task_date_time" + extraColumns + ") VALUES ('" + title +
                      "', 'd', now()" + extraValues + ") RETURNING id")
            .toStdString();
    }

    static CatalogueAccount* account_;
};

CatalogueAccount* TaskSyncTest::account_ = nullptr;

// A referenced task missing here is fetched first; tasks naming each other end; 0 and "abc" are no reference.
TEST_F(TaskSyncTest, PulledReferences)
{
    const std::string original = insertRemote("Original");
    const std::string a = insertRemote("Loop A");
    const std::string b = insertRemote("Loop B", ", original_task_id", ", '" + a + "'");
    remoteExec("UPDATE public.tasks SET original_task_id = '" + b + "' WHERE id = " + a);
    insertRemote("Postponed", ", postponed_from_task_id", ", '" + original + "'");
    insertRemote("Odd", ", calendar_id, recurring_parent_id", ", NULL, 'abc'");
    // The postponed task sorts before its original, so the pull must fetch it.
    remoteExec("UPDATE public.tasks SET description = 'later' WHERE id = " + original);
    const Device d = account_->newDevice();
    sync(d);
    EXPECT_EQ(localText(d, "SELECT postponed_from_task_id FROM tasks WHERE title = 'Postponed'"),
              localText(d, "SELECT id FROM tasks WHERE title = 'Original'"));
    EXPECT_EQ(localText(d, "SELECT count(*) FROM tasks"), QStringLiteral("5"));
    EXPECT_EQ(localText(d, "SELECT original_task_id FROM tasks WHERE title = 'Loop A'"),
              localText(d, "SELECT id FROM tasks WHERE title = 'Loop B'"));
    EXPECT_EQ(localText(d, "SELECT original_task_id FROM tasks WHERE title = 'Loop B'"),
              localText(d, "SELECT id FROM tasks WHERE title = 'Loop A'"));
    EXPECT_EQ(localText(d, "SELECT recurring_parent_id FROM tasks WHERE title = 'Odd'"), QStringLiteral("<null>"));
    EXPECT_EQ(localText(d, "SELECT calendar_id FROM tasks WHERE title = 'Odd'"), QStringLiteral("<null>"));
}

// An open-ended series pulled as an update keeps no end date and no count.
TEST_F(TaskSyncTest, OpenEndedSeriesStaysOpen)
{
    const std::string id = insertRemote("Weekly", ", is_recurring, recurring_days", ", true, 'mon'");
    const Device d = account_->newDevice();
    sync(d);
    remoteExec("UPDATE public.tasks SET title = 'Weekly!' WHERE id = " + id);
    sync(d);
    EXPECT_EQ(localText(d, "SELECT recurring_end_date FROM tasks WHERE remote_id = " + id), QStringLiteral("<null>"));
    EXPECT_EQ(localText(d, "SELECT recurring_occurrences FROM tasks WHERE remote_id = " + id), QStringLiteral("<null>"));
    EXPECT_EQ(localText(d, "SELECT title FROM tasks WHERE remote_id = " + id), QStringLiteral("Weekly!"));
}

// Made and deleted before any push: never sent. A lost mark after the insert: still one remote task.
TEST_F(TaskSyncTest, UnsentDeletionAndLostAcknowledgement)
{
    const Device d = account_->newDevice();
    addTask(d, QStringLiteral("Scratch"));
    localExec(d, "UPDATE tasks SET deleted_at = updated_at WHERE title = 'Scratch'");
    addTask(d, QStringLiteral("Once"));
    sync(d);
    EXPECT_EQ(remote("SELECT count(*) FROM public.tasks WHERE title = 'Scratch'"), QStringLiteral("0"));
    localExec(d, "UPDATE tasks SET is_pushed = 0, color = 5, updated_at = ? WHERE title = 'Once'",
              {sql::SqlValue(nowSecs() + 300)});
    sync(d);
    EXPECT_EQ(remote("SELECT count(*) FROM public.tasks"), QStringLiteral("1"));
    EXPECT_EQ(remote("SELECT color FROM public.tasks"), QStringLiteral("5"));
}

// A edits and syncs, B edits later; each syncs twice: B's task everywhere, and a third run moves nothing.
TEST_F(TaskSyncTest, LaterEditOnTheOtherDeviceWins)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    addTask(a, QStringLiteral("Plan"));
    sync(a);
    sync(b);
    localExec(a, "UPDATE tasks SET description = 'from A', updated_at = ?, is_pushed = 0", {sql::SqlValue(nowSecs())});
    sync(a);
    localExec(b, "UPDATE tasks SET description = 'from B', updated_at = ?, is_pushed = 0",
              {sql::SqlValue(nowSecs() + 2)});
    for (int i = 0; i < 2; ++i) {
        sync(b);
        sync(a);
    }
    EXPECT_EQ(remote("SELECT description FROM public.tasks"), QStringLiteral("from B"));
    EXPECT_EQ(localText(a, "SELECT description FROM tasks"), QStringLiteral("from B"));
    EXPECT_EQ(localText(b, "SELECT description FROM tasks"), QStringLiteral("from B"));
    const QString stamp = remote("SELECT updated_at::text FROM public.tasks");
    sync(a);
    sync(b);
    EXPECT_EQ(remote("SELECT updated_at::text FROM public.tasks"), stamp);
    EXPECT_EQ(remote("SELECT count(*) FROM public.tasks"), QStringLiteral("1"));
}

}  // namespace
}  // namespace orvo::test
