// Tasks and their links between two devices of one account on the test
// cluster: references to tasks settled in the run that pulls them (chains
// that name each other end), unusable references dropped, open-ended series
// kept open, unsent deletions, a lost acknowledgement, two devices editing
// one task, links adopted, refused or waiting for their contact.
#include "app/data/queries/planning_queries.h"
#include "app/services/sync/task_sync_services.h"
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
    void SetUp() override { remoteExec("TRUNCATE public.tasks, public.calendars, public.contacts CASCADE"); }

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
    // A series key naming no task is the key itself.
    EXPECT_EQ(localText(d, "SELECT recurring_parent_id FROM tasks WHERE title = 'Odd'"), QStringLiteral("abc"));
    EXPECT_EQ(localText(d, "SELECT calendar_id FROM tasks WHERE title = 'Odd'"), QStringLiteral("<null>"));
}

// A series keyed by its creation's stamp (no task's id) keeps its key through
// a push and the pulls on both devices, so it is still one series everywhere.
TEST_F(TaskSyncTest, SeriesKeyTravelsAsItIs)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    for (const char* title : {"Standup 1", "Standup 2"})
        localExec(a, "INSERT INTO tasks (title, description, task_date_time, color, updated_at, is_pushed, is_recurring, "
                     "recurring_parent_id) VALUES (?, 'd', ?, 1, ?, 0, 1, '1767539640123456')",
                  {QString::fromLatin1(title), sql::SqlValue(nowSecs() + 3600), sql::SqlValue(nowSecs())});
    sync(a);
    EXPECT_EQ(remote("SELECT count(*) FROM public.tasks WHERE recurring_parent_id = '1767539640123456'"),
              QStringLiteral("2"));
    sync(b);
    sync(a);
    for (const Device* d : {&a, &b})
        EXPECT_EQ(localText(*d, "SELECT count(*) FROM tasks WHERE recurring_parent_id = '1767539640123456'"),
                  QStringLiteral("2"));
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

// A new device's first run pulls the account's tasks and sends none of them back.
TEST_F(TaskSyncTest, ANewDevicesFirstRunSendsNoPulledTaskBack)
{
    const Device a = account_->newDevice();
    addTask(a, QStringLiteral("Plan"));
    addTask(a, QStringLiteral("Order stock"));
    sync(a);
    const QString versions = remote("SELECT string_agg(xmin::text, ',' ORDER BY id) FROM public.tasks");
    const Device b = account_->newDevice();
    sync(b);
    EXPECT_EQ(localText(b, "SELECT count(*) FROM tasks WHERE is_pushed = 1"), QStringLiteral("2"));
    EXPECT_EQ(remote("SELECT string_agg(xmin::text, ',' ORDER BY id) FROM public.tasks"), versions);
    addTask(b, QStringLiteral("Call the vendor"));
    sync(b);
    EXPECT_EQ(remote("SELECT count(*) FROM public.tasks"), QStringLiteral("3"));
}

// A local deletion not yet pushed against a remote edit of another field, either one the later: both
// stand, here and on the server (the deletion is no edit of the description, nor the reverse).
TEST_F(TaskSyncTest, LocalDeletionAgainstRemoteEdit)
{
    for (const qint64 offset : {-300, 300}) {
        SCOPED_TRACE(offset > 0 ? "deletion later" : "remote edit later");
        remoteExec("TRUNCATE public.tasks CASCADE");
        const Device d = account_->newDevice();
        const std::string id = insertRemote("Meeting");
        sync(d);
        const qint64 at = nowSecs() + offset;
        localExec(d, "UPDATE tasks SET deleted_at = ?, updated_at = ?, is_pushed = 0", {sql::SqlValue(at), sql::SqlValue(at)});
        remoteExec("UPDATE public.tasks SET description = 'moved' WHERE id = " + id);
        sync(d);
        EXPECT_EQ(localText(d, "SELECT deleted_at IS NOT NULL FROM tasks"), QStringLiteral("1"));
        EXPECT_EQ(localText(d, "SELECT description FROM tasks"), QStringLiteral("moved"));
        EXPECT_EQ(remote("SELECT (deleted_at IS NOT NULL)::text || ',' || description FROM public.tasks"),
                  QStringLiteral("true,moved"));
    }
}

// Contacts both sides know, as ids.
std::vector<QString> sharedContacts(const Device& d, int n, const std::function<void(const std::string&)>& remoteExec)
{
    std::vector<QString> ids;
    for (int i = 0; i < n; ++i) {
        ids.push_back(newUuid());
        localExec(d, "INSERT INTO contacts (id, name) VALUES (?, ?)", {ids.back(), QStringLiteral("C%1").arg(i)});
        remoteExec("INSERT INTO public.contacts (id, name) VALUES ('" + ids.back().toStdString() + "', 'C" +
                   std::to_string(i) + "')");
    }
    return ids;
}

// A link the file refuses to store waits, parked, and keeps none of the others from arriving.
TEST_F(TaskSyncTest, ARefusedLinkWaitsAndTheOthersArrive)
{
    for (const bool oneFails : {false, true}) {
        SCOPED_TRACE(oneFails ? "one failing" : "none failing");
        remoteExec("TRUNCATE public.tasks, public.contacts CASCADE");
        const Device d = account_->newDevice();
        const auto contacts = sharedContacts(d, 25, &remoteExec);
        const std::string task = insertRemote("Linked");
        for (const QString& id : contacts)
            remoteExec("INSERT INTO public.task_contacts (task_id, contact_id) VALUES (" + task + ", '" +
                       id.toStdString() + "')");
        if (oneFails)
            localExec(d, "CREATE TRIGGER refuse_link BEFORE INSERT ON task_contacts WHEN NEW.contact_id = '" +
                             contacts[3].toStdString() + "' BEGIN SELECT RAISE(ABORT, 'refused'); END");
        sync(d);
        EXPECT_EQ(localText(d, "SELECT count(*) FROM task_contacts"), oneFails ? QStringLiteral("24") : QStringLiteral("25"));
        EXPECT_EQ(localText(d, "SELECT count(*) FROM sync_parked_rows WHERE entity = 'task_contacts'"),
                  oneFails ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

// B saves a task whose two links the server has (as new local rows): both adopted; A removes one: gone on B.
TEST_F(TaskSyncTest, LinksAdoptedAndRemovalsTravel)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    const auto contacts = sharedContacts(a, 2, &remoteExec);
    for (const QString& id : contacts) localExec(b, "INSERT INTO contacts (id, name) VALUES (?, 'x')", {id});
    addTask(a, QStringLiteral("Visit"));
    const QString task = localText(a, "SELECT id FROM tasks");
    for (const QString& id : contacts)
        localExec(a, "INSERT INTO task_contacts (task_id, contact_id, is_pushed) VALUES (?, ?, 0)",
                  {sql::SqlValue(task.toLongLong()), id});
    sync(a);
    sync(b);
    ASSERT_EQ(localText(b, "SELECT count(*) FROM task_contacts WHERE deleted_at IS NULL"), QStringLiteral("2"));
    const QString ids = remote("SELECT string_agg(id::text, ',' ORDER BY id) FROM public.task_contacts");
    const QString taskB = localText(b, "SELECT id FROM tasks");
    localExec(b, "DELETE FROM task_contacts");
    for (const QString& id : contacts)
        localExec(b, "INSERT INTO task_contacts (task_id, contact_id, updated_at, is_pushed) VALUES (?, ?, ?, 0)",
                  {sql::SqlValue(taskB.toLongLong()), id, sql::SqlValue(nowSecs() + 5)});
    sync(b);
    EXPECT_EQ(remote("SELECT string_agg(id::text, ',' ORDER BY id) FROM public.task_contacts"), ids);
    EXPECT_EQ(remote("SELECT count(*) FROM public.task_contacts WHERE deleted_at IS NULL"), QStringLiteral("2"));

    a.run([&](AppDatabase& db) { PlanningQueries(db).deleteTaskContact(task.toLongLong(), contacts[0]); });
    sync(a);
    sync(b);
    EXPECT_EQ(localText(b, "SELECT deleted_at IS NOT NULL FROM task_contacts WHERE contact_id = ?", {contacts[0]}),
              QStringLiteral("1"));
    EXPECT_EQ(localText(b, "SELECT deleted_at IS NULL FROM task_contacts WHERE contact_id = ?", {contacts[1]}),
              QStringLiteral("1"));
}

// A link whose contact B could not store yet is not lost when the cursor moves past it: it arrives once the contact has.
TEST_F(TaskSyncTest, ALinkWaitingForItsContactArrivesLater)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    const auto contacts = sharedContacts(a, 2, &remoteExec);
    localExec(b, "CREATE TRIGGER refuse_contact BEFORE INSERT ON contacts WHEN NEW.id = '" + contacts[1].toStdString() +
                     "' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    addTask(a, QStringLiteral("Visit"));
    const QString task = localText(a, "SELECT id FROM tasks");
    for (const QString& id : contacts)
        localExec(a, "INSERT INTO task_contacts (task_id, contact_id, is_pushed) VALUES (?, ?, 0)",
                  {sql::SqlValue(task.toLongLong()), id});
    sync(a);
    sync(b);
    EXPECT_EQ(localText(b, "SELECT group_concat(contact_id) FROM task_contacts"), contacts[0]);
    EXPECT_EQ(localText(b, "SELECT count(*) FROM sync_parked_rows WHERE entity = 'task_contacts'"), QStringLiteral("1"));
    localExec(b, "DROP TRIGGER refuse_contact");
    localExec(b, "UPDATE sync_parked_rows SET next_retry_at = 0");  // the minute has passed
    sync(b);
    EXPECT_EQ(localText(b, "SELECT count(*) FROM task_contacts WHERE deleted_at IS NULL AND remote_id IS NOT NULL"),
              QStringLiteral("2"));
    EXPECT_EQ(localText(b, "SELECT count(*) FROM sync_parked_rows"), QStringLiteral("0"));
    EXPECT_EQ(remote("SELECT count(*) FROM public.task_contacts"), QStringLiteral("2"));
}

// A task whose calendar could not be stored here is not kept without it (it would go back to the server
// without its calendar at the next local edit): it waits, parked, and arrives whole once the calendar can.
TEST_F(TaskSyncTest, ATaskWhoseCalendarCouldNotBeFetchedWaitsAndArrivesWithIt)
{
    const std::string calendar = remote("INSERT INTO public.calendars (name, color) VALUES ('Shifts', 5) RETURNING id").toStdString();
    const std::string rota = insertRemote("Rota", ", calendar_id", ", " + calendar);
    insertRemote("Loose");
    const Device d = account_->newDevice();
    localExec(d, "CREATE TRIGGER refuse_calendars BEFORE INSERT ON calendars BEGIN SELECT RAISE(ABORT, 'refused'); END");
    sync(d);
    EXPECT_EQ(localText(d, "SELECT group_concat(title) FROM tasks"), QStringLiteral("Loose"));
    EXPECT_EQ(localText(d, "SELECT count(*) FROM sync_parked_rows WHERE entity = 'tasks'"), QStringLiteral("1"));
    EXPECT_EQ(remote("SELECT calendar_id FROM public.tasks WHERE title = 'Rota'"), QString::fromStdString(calendar));

    // A retry that fails waits longer before the next. (The pull may read the
    // row again too, while other transactions on the cluster hold its cursor
    // back: that refusal counts as another attempt.)
    localExec(d, "DROP TRIGGER refuse_calendars");
    localExec(d, "CREATE TRIGGER refuse_tasks BEFORE INSERT ON tasks BEGIN SELECT RAISE(ABORT, 'refused'); END");
    sync(d);
    EXPECT_EQ(localText(d, "SELECT attempts >= 1 AND next_retry_at >= ? FROM sync_parked_rows WHERE entity = 'tasks' "
                           "AND row_id = ?",
                        {sql::SqlValue(nowSecs() + 50), QString::fromStdString(rota)}),
              QStringLiteral("1"));

    localExec(d, "DROP TRIGGER refuse_tasks");
    localExec(d, "UPDATE sync_parked_rows SET next_retry_at = 0");  // the minute has passed
    sync(d);
    EXPECT_EQ(localText(d, "SELECT c.remote_id FROM tasks t JOIN calendars c ON c.id = t.calendar_id WHERE t.title = 'Rota'"),
              QString::fromStdString(calendar));
    EXPECT_EQ(localText(d, "SELECT count(*) FROM sync_parked_rows"), QStringLiteral("0"));
}

}  // namespace
}  // namespace orvo::test
