// One task worked on from two devices of one account, on the test cluster
// through the real sync engine: a task moved on both devices stays one task
// at the later move; a task postponed on one device while an assignee is
// added on the other is one task with the new time and every assignee; the
// record of the move that lost reads in the task's own words.
#include "app/data/queries/planning_queries.h"
#include "app/features/calendar/services/task_conflict_words.h"
#include "app/features/calendar/services/task_service.h"
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_service_registry.h"
#include "app/services/sync/table_sync_steps.h"
#include "tests/services/sync/catalogue_test_support.h"

namespace orvo::test {
namespace {

// Plays two devices with local databases of their own against one remote account, and compares
// what both devices and the server hold after syncing. Changes are made locally, by service calls
// or SQL, and travel when sync is called, so the order of those calls decides which device meets
// the other's edit. The account is shared by the whole suite, while the remote tables are emptied
// before each test and devices are made anew.
class TaskTwoDevicesTest : public ::testing::Test {
protected:
    // Made once for the suite and held by a static pointer, because every static helper below
    // reaches the server through it.
    static void SetUpTestSuite() { account_ = new CatalogueAccount(); }
    static void TearDownTestSuite()
    {
        delete account_;
        account_ = nullptr;
    }
    // CASCADE also empties the tables that refer to these, so links left by an earlier test go
    // with them.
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
    // The steps have to be registered before the tasks service is looked up, and the SyncRun stays
    // alive until the call returns. Pulling comes first, so a device merges what the server has
    // before it sends its own rows.
    static void sync(const Device& d)
    {
        SyncServiceRegistry registry;
        addTableSyncSteps(registry);
        d.run([&](AppDatabase& db) {
            const SyncRun run(&db, {});
            registry.service(QStringLiteral("tasks"))->pullThenPush({}, {});
        });
    }
    static void postpone(const Device& d, const QDateTime& when)
    {
        d.run([&](AppDatabase& db) {
            // Looks the id up on the device itself instead of passing one between devices. It
            // expects exactly one living task.
            const qint64 id = db.connection().queryValue("SELECT id FROM tasks WHERE deleted_at IS NULL")->integer();
            (void)TaskService(db).postponeTask(id, when);
        });
    }
    static CatalogueAccount* account_;
};

CatalogueAccount* TaskTwoDevicesTest::account_ = nullptr;

TEST_F(TaskTwoDevicesTest, EditsOfOneTaskOnTwoDevicesMergeIntoOneTask)
{
    const QDate day = QDate::currentDate().addDays(3);
    // The task starts at 5 PM on `day`; A moves it to 10 AM the next day and B to 9 AM the day
    // after. The three times differ in both date and hour, so none can be mistaken for another.
    const QDateTime atA(day.addDays(1), QTime(10, 0)), atB(day.addDays(2), QTime(9, 0));
    enum class OnB { moves, addsAssignee };
    struct Case {
        const char* name;
        OnB onB;
        // Either move may win two moves made within one second; the other stays in a conflict record.
        QList<QDateTime> expectedAt;
        // Living links: Maya alone gives 1, and Omar added on B makes 2.
        int expectedAssignees;
        // Conflict records on the task's time: one when both devices changed it, none when B only
        // added a link.
        int dateConflicts;
    };
    const Case cases[] = {
        {"moved on both devices", OnB::moves, {atA, atB}, 1, 1},
        {"postponed on A, an assignee added on B", OnB::addsAssignee, {atA}, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once per test and not per case, so each case clears the server itself.
        remoteExec("TRUNCATE public.tasks, public.contacts CASCADE");
        // The conflict table may not exist yet; to_regclass answers NULL then, and the DELETE is
        // skipped instead of failing.
        remoteExec("DO $$ BEGIN IF to_regclass('public.sync_conflicts') IS NOT NULL THEN "
                   "DELETE FROM public.sync_conflicts; END IF; END $$");
        const Device a = account_->newDevice();
        const Device b = account_->newDevice();
        QStringList contacts;
        for (const char* name : {"Maya", "Omar"}) {
            const QString id = newUuid();
            contacts << id;
            // Only the tasks service is synced here, so the contacts are written by hand to both
            // devices and the server. Links to them can then resolve everywhere.
            for (const Device* d : {&a, &b})
                localExec(*d, "INSERT INTO contacts (id, name) VALUES (?, ?)", {id, QString::fromLatin1(name)});
            remoteExec("INSERT INTO public.contacts (id, name) VALUES ('" + id.toStdString() + "', '" + name + "')");
        }
        localExec(a, "INSERT INTO tasks (title, description, task_date_time, color, updated_at, is_pushed) "
                     "VALUES ('Parents evening', 'Hall', ?, 1, ?, 0)",
                  {sql::SqlValue(QDateTime(day, QTime(17, 0)).toSecsSinceEpoch()), sql::SqlValue(nowSecs())});
        // Takes the task's id from the device's only task row, so the test need not know it.
        localExec(a, "INSERT INTO task_contacts (task_id, contact_id, is_pushed) SELECT id, ?, 0 FROM tasks",
                  {contacts[0]});
        // A pushes before B pulls, so both devices start from the same task.
        sync(a);
        sync(b);
        // Proves that B has the task's link before the edits begin. Without that the edits would
        // not start from common ground.
        ASSERT_EQ(localText(b, "SELECT count(*) FROM task_contacts WHERE deleted_at IS NULL"), QStringLiteral("1"));

        // No sync runs between A's edit and B's, so each is made without knowledge of the other.
        postpone(a, atA);
        if (c.onB == OnB::moves) {
            postpone(b, atB);
        } else {
            b.run([&](AppDatabase& db) {
                const qint64 id = db.connection().queryValue("SELECT id FROM tasks")->integer();
                TaskService(db).addContactToTask(id, contacts[1]);
            });
        }
        // A sends its edit, B pulls it, merges it with its own and pushes the result, and A's
        // second turn fetches that result. Without the third call A would still show its own
        // version.
        sync(a);
        sync(b);
        sync(a);

        QList<QDateTime> shown;
        for (const Device* d : {&a, &b}) {
            SCOPED_TRACE(d == &a ? "device A" : "device B");
            EXPECT_EQ(localText(*d, "SELECT count(*) FROM tasks WHERE deleted_at IS NULL"), QStringLiteral("1"));
            d->run([&](AppDatabase& db) {
                const auto tasks = TaskService(db).getAllTasks();
                ASSERT_EQ(tasks.size(), 1u);
                // Two moves in the same second may be settled either way, so membership is checked
                // here and agreement between the devices after the loop.
                EXPECT_TRUE(c.expectedAt.contains(tasks[0].dateTime)) << tasks[0].dateTime.toString().toStdString();
                shown << tasks[0].dateTime;
                EXPECT_EQ(int(tasks[0].assignedContacts.size()), c.expectedAssignees);
                EXPECT_TRUE(tasks[0].isPostponed);
                // The record reads as the task's field and times, not as a column and seconds.
                std::vector<SyncConflict> moves;
                // A move also rewrites the description, so records on other columns may be
                // present; only those on the time are kept.
                for (const auto& r : TaskConflictWords::unseenFor(db, tasks[0].id))
                    if (r.column == QLatin1String("task_date_time")) moves.push_back(r);
                const QStringList lines = TaskConflictWords::lines(moves, false);
                for (std::size_t i = 0; i < moves.size(); ++i) {
                    EXPECT_TRUE(lines[int(i)].startsWith(QStringLiteral("Date and time was changed on two devices: ")))
                        << lines[int(i)].toStdString();
                    // The stored value is a raw number of seconds and must not leak into the
                    // sentence.
                    EXPECT_FALSE(lines[int(i)].contains(moves[i].keptValue)) << lines[int(i)].toStdString();
                    // A's time is one of the two in dispute, so the line must name it whichever
                    // move won.
                    EXPECT_TRUE(lines[int(i)].contains(QLocale(QLocale::English).toString(atA, QStringLiteral("MMM d, h:mm AP"))))
                        << lines[int(i)].toStdString();
                }
                // B is the device that pulls the other's move on top of its own, so the exact
                // count is asked of B alone.
                if (d == &b) EXPECT_EQ(int(moves.size()), c.dateConflicts);
            });
        }
        // A failed ASSERT inside the lambda leaves only the lambda, so the size is checked here
        // before both entries are read.
        ASSERT_EQ(shown.size(), 2);
        EXPECT_EQ(shown[0], shown[1]) << "both devices show the one time";
        EXPECT_EQ(remote("SELECT count(*) FROM public.tasks WHERE deleted_at IS NULL"), QStringLiteral("1"));
        EXPECT_EQ(remote("SELECT count(*) FROM public.sync_conflicts WHERE table_name = 'tasks' AND column_name = "
                         "'task_date_time'"),
                  QString::number(c.dateConflicts));
        // A record on deleted_at would mean that a move had been carried out as a delete plus a
        // new task.
        EXPECT_EQ(remote("SELECT count(*) FROM public.sync_conflicts WHERE column_name = 'deleted_at'"), QStringLiteral("0"));
        EXPECT_EQ(remote("SELECT count(*) FROM public.task_contacts WHERE deleted_at IS NULL"),
                  QString::number(c.expectedAssignees));
    }
}

// A task's attachment names, contents and types pair by position: B adds a
// file while A, later, replaces the contents of the one file under its old
// name. Every copy holds A's lists whole, not B's names with A's contents.
TEST_F(TaskTwoDevicesTest, AttachmentListsOfATaskMergeAsOne)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    // The write times are set by hand, 60, 20 and 10 seconds back for the first version, B's edit
    // and A's. That fixes which is later without any waiting.
    localExec(a, "INSERT INTO tasks (title, description, task_date_time, color, attachment_names, attachment_data, attachment_types, "
                 "updated_at, is_pushed) VALUES ('Trip', 'Zoo', ?, 1, '[\"a.pdf\"]', '[\"YQ==\"]', '[\"application/pdf\"]', ?, 0)",
              {sql::SqlValue(nowSecs() + 86400), sql::SqlValue(nowSecs() - 60)});
    sync(a);
    sync(b);
    // Needs no WHERE, as each device holds this one task.
    const std::string edit = "UPDATE tasks SET attachment_names = ?, attachment_data = ?, attachment_types = ?, "
                             "updated_at = ?, is_pushed = 0";
    localExec(b, edit,
              {QStringLiteral("[\"a.pdf\",\"b.pdf\"]"), QStringLiteral("[\"YQ==\",\"Yg==\"]"),
               QStringLiteral("[\"application/pdf\",\"application/pdf\"]"), sql::SqlValue(nowSecs() - 20)});
    // B's two-file lists reach the server first, so A's sync has to merge against them.
    sync(b);
    // A has not pulled B's version and still edits the single file: the name and type stay the
    // same, only the contents change.
    localExec(a, edit,
              {QStringLiteral("[\"a.pdf\"]"), QStringLiteral("[\"QQ==\"]"), QStringLiteral("[\"application/pdf\"]"),
               sql::SqlValue(nowSecs() - 10)});
    sync(a);
    sync(b);
    // Merged column by column, A's unchanged names would yield to B's two while A's contents won,
    // leaving two names for one content. Taking A's later lists together gives one entry in each.
    const std::string later = R"(["a.pdf"] ["QQ=="] ["application/pdf"])";
    EXPECT_EQ(remote("SELECT " + kAttachmentLists + " FROM public.tasks").toStdString(), later);
    for (const Device* d : {&a, &b}) EXPECT_EQ(localText(*d, "SELECT " + kAttachmentLists + " FROM tasks").toStdString(), later);
}

}  // namespace
}  // namespace orvo::test
