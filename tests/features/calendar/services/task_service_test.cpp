// Task writes on a real business file: series stored whole, moves with their
// history line and links, updates that keep links and unread contents, and
// the sync marks every write leaves.
#include "app/features/calendar/services/task_actions.h"
#include "app/features/calendar/services/task_schedule.h"
#include "app/features/calendar/services/task_service.h"
#include "app/models/business_rule_error.h"
#include "tests/data/data_service/data_service_fixture.h"

#include "app/data/queries/planning_queries.h"

#include <algorithm>

using namespace orvo;

// Runs the task service against a real database and reads the outcome back three ways: through the
// service, through PlanningQueries, and in plain SQL where a rule concerns columns such as
// deleted_at or is_pushed. Every test starts from the same three contacts and builds its tasks
// with the small helpers here. The service is made anew for each call, so the database is what
// carries state from one step to the next. Details actions are run on the same file, with task
// copies that may be older than the stored row.
class TaskServiceTest : public test::DataServiceFixture {
protected:
    void SetUp() override
    {
        // The base set-up goes first, since the inserts below need an open db.
        DataServiceFixture::SetUp();
        // The names matter as well as the ids: a stored task must read back "Name c1" although the
        // test hands over a bare id.
        for (const char* id : {"c1", "c2", "c3"})
            db->connection().execute("INSERT INTO contacts (id, name) VALUES (?, ?)",
                                     {QString::fromLatin1(id), QStringLiteral("Name ") + QLatin1String(id)});
    }
    // Carries an id and no name, so a name on a task read back can have come from the contacts
    // table alone.
    static Contact contact(const char* id)
    {
        Contact c;
        c.id = QString::fromLatin1(id);
        return c;
    }
    // Each call takes a fresh id, which createRecurringTasks turns into the series key. Tasks
    // stored by addTask are followed by the id that call returns. The title and description are
    // quoted word for word in later expectations.
    static Task task(const QDateTime& when)
    {
        Task t;
        t.id = TaskService::generateTaskId();
        t.title = QStringLiteral("Visit");
        t.description = QStringLiteral("Bring the forms");
        t.dateTime = when;
        return t;
    }
    // Answers the living links, in the query's order and not the order of assignment: a link with
    // deleted_at set does not show here, so removed links have to be counted in SQL.
    [[nodiscard]] QStringList linked(qint64 id) const
    {
        QStringList ids;
        for (const auto& l : PlanningQueries(*db).getTaskContacts(id)) ids << l.contactId;
        return ids;
    }
    TaskService tasks() { return TaskService(*db); }
};

TEST_F(TaskServiceTest, SeriesAreStoredWholeOrNotAtAll)
{
    const QDateTime wednesday(QDate(2030, 3, 20), QTime(10, 0));
    Task base = task(wednesday);
    base.assignedContacts = {contact("c1")};
    // No end date, two occurrences of each chosen day: 2 x {Monday, Friday} makes four tasks.
    const auto ids = tasks().createRecurringTasks(base, std::nullopt, 2, {1, 5});
    ASSERT_EQ(ids.size(), 4u);
    const auto stored = tasks().getAllTasks();
    std::vector<qint64> offsets;
    for (const Task& t : stored) {
        // Days from the base date make the weekday arithmetic visible without depending on the
        // calendar dates themselves.
        offsets.push_back(wednesday.date().daysTo(t.dateTime.date()));
        EXPECT_EQ(t.recurringParentId, QString::number(base.id));
        EXPECT_EQ(t.recurringDays, (std::vector<int>{1, 5}));
        EXPECT_EQ(t.assignedContactNames(), QStringLiteral("Name c1"));
    }
    // From Wednesday 20 March, Friday is 2 days on and Monday 5; a week later they are 9 and 12.
    // The listing gives them week by week in the order the days were chosen, Monday first, so it
    // is not sorted by date.
    EXPECT_EQ(offsets, (std::vector<qint64>{5, 2, 12, 9}));

    const auto daily = tasks().createSeries(task(wednesday), QStringLiteral("weekly"), 3);
    ASSERT_EQ(daily.size(), 3u);
    // A series made by interval stores no weekdays, which sets its rows apart from the four above.
    // One distinct key over them means all three share a parent.
    EXPECT_EQ(scalar("SELECT count(DISTINCT recurring_parent_id) FROM tasks WHERE recurring_days IS NULL"), 1);
    // One past the limit is refused outright. The count of 7 further down also shows that this
    // call left no rows.
    EXPECT_THROW(tasks().createSeries(task(wednesday), QStringLiteral("daily"), TaskSchedule::kMaxSeriesTasks + 1),
                 BusinessRuleError);

    // The third insert of a series fails: none of it stays.
    db->connection().exec("CREATE TRIGGER third_fails BEFORE INSERT ON tasks WHEN (SELECT count(*) FROM tasks) >= 9 "
                          "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    // With 4 + 3 = 7 rows stored, the first insert sees 7, the second 8, and the third sees 9 and
    // aborts. Two rows are then already written and must be rolled back. The next call meets the
    // same count only if this one left nothing behind.
    EXPECT_ANY_THROW(tasks().createSeries(task(wednesday), QStringLiteral("daily"), 5));
    EXPECT_ANY_THROW(tasks().createRecurringTasks(task(wednesday), std::nullopt, 3, {3}));
    EXPECT_EQ(scalar("SELECT count(*) FROM tasks"), 7);

    // No chosen day before the end: refused, not a series of nothing.
    const QDateTime saturday = wednesday.addDays(3);
    // The end is Saturday 23 March and the first Monday after the base is the 25th, so no date
    // qualifies. The trigger would let a first insert through at 7 rows, and the expected type
    // tells this refusal from a database error.
    EXPECT_THROW(tasks().createRecurringTasks(task(wednesday), saturday, std::nullopt, {1}), BusinessRuleError);
    EXPECT_EQ(scalar("SELECT count(*) FROM tasks"), 7);
}

TEST_F(TaskServiceTest, AMonthlySeriesFromTheMonthsLastDayMeetsEveryMonth)
{
    // From 31 January: February's last day, then the 31st again where there is one.
    tasks().createSeries(task(QDateTime(QDate(2031, 1, 31), QTime(9, 0))), QStringLiteral("monthly"), 4);
    std::vector<QDate> days;
    for (const Task& t : tasks().getAllTasks()) {
        EXPECT_EQ(t.dateTime.time(), QTime(9, 0));
        days.push_back(t.dateTime.date());
    }
    // The listing promises no date order, so the dates are sorted before they are compared.
    std::sort(days.begin(), days.end());
    // Each month is counted from the first date: stepping on from 28 February instead would give
    // 28 March, not the 31st.
    EXPECT_EQ(days, (std::vector<QDate>{QDate(2031, 1, 31), QDate(2031, 2, 28), QDate(2031, 3, 31),
                                        QDate(2031, 4, 30)}));
}

TEST_F(TaskServiceTest, MovesKeepAHistoryLine)
{
    // A fixed clock is handed to the move, so the stamp in the history line can be compared
    // exactly.
    const QDateTime now(QDate(2030, 3, 5), QTime(9, 12));
    Task t = task(QDateTime(QDate(2030, 3, 5), QTime(10, 0)));
    // Starts completed so that the move can be seen to reopen the task.
    t.isCompleted = true;
    t.assignedContacts = {contact("c1"), contact("c2")};
    t.attachmentNames = QStringList{QStringLiteral("a.pdf")};
    t.attachmentData = QStringList{QStringLiteral("JVBERg==")};
    t.attachmentTypes = QStringList{QStringLiteral("application/pdf")};
    const qint64 id = tasks().addTask(t);

    EXPECT_EQ(tasks().postponeTask(id, QDateTime(QDate(2030, 3, 5), QTime(15, 30)), now), QString::number(id));
    auto moved = tasks().getTask(id);
    ASSERT_TRUE(moved);
    // Within one day the line names the two times, and the old description follows after a line
    // break.
    EXPECT_EQ(moved->description,
              QStringLiteral("[Mar 5, 9:12 AM] Rescheduled from 10:00 AM to 3:30 PM\nBring the forms"));
    EXPECT_FALSE(moved->isCompleted);

    // To another day: still the one task, postponed, its links and contents kept.
    EXPECT_EQ(tasks().postponeTask(id, QDateTime(QDate(2030, 3, 7), QTime(15, 30)), now), QString::number(id));
    const auto postponed = tasks().getTask(id);
    ASSERT_TRUE(postponed);
    // On a change of day the line names dates instead, though the time stays 3:30 PM. It is put
    // before the earlier history line, hence a check of the beginning alone.
    EXPECT_TRUE(postponed->description.startsWith(QStringLiteral("[Mar 5, 9:12 AM] Rescheduled from Mar 5 to Mar 7\n")));
    EXPECT_TRUE(postponed->isPostponed);
    EXPECT_EQ(postponed->dateTime, QDateTime(QDate(2030, 3, 7), QTime(15, 30)));
    // An unset original id and the single row counted below show that the row itself was moved,
    // with no copy made to stand for the new date.
    EXPECT_FALSE(postponed->originalTaskId);
    EXPECT_EQ(postponed->attachmentData, t.attachmentData);
    EXPECT_EQ(linked(id), QStringList({QStringLiteral("c1"), QStringLiteral("c2")}));
    // Counts without a deleted_at filter, so a copy left behind as a deleted row would be found
    // too.
    EXPECT_EQ(db->connection().queryValue("SELECT COUNT(*) FROM tasks")->integer(), 1);
    // Marks the row deleted by hand; any value but NULL does. A move must then be refused instead
    // of bringing the task back.
    db->connection().execute("UPDATE tasks SET deleted_at = updated_at WHERE id = ?", {id});

    EXPECT_THROW(tasks().postponeTask(id, now, now), BusinessRuleError);
}

TEST_F(TaskServiceTest, UpdatesKeepLinksAndUnreadContents)
{
    Task t = task(QDateTime(QDate(2030, 1, 1), QTime(9, 0)));
    // "ghost" has no row in contacts. The task is still stored, and that one link is dropped
    // without an error.
    t.assignedContacts = {contact("c1"), contact("c2"), contact("ghost")};
    t.attachmentNames = QStringList{QStringLiteral("a.pdf")};
    t.attachmentData = QStringList{QStringLiteral("JVBERg==")};
    t.attachmentTypes = QStringList{QStringLiteral("application/pdf")};
    const qint64 id = tasks().addTask(t);
    EXPECT_EQ(linked(id), QStringList({QStringLiteral("c1"), QStringLiteral("c2")}));
    // Keeps the link's row id, to prove later that an update leaves the row in place instead of
    // deleting and inserting it again.
    const qint64 c1Link = scalar("SELECT id FROM task_contacts WHERE contact_id = 'c1'");

    // A listed task: names and types, contents unread.
    auto listed = tasks().getAllTasks();
    ASSERT_EQ(listed.size(), 1u);
    Task edited = listed.front();
    // An unset list means "not read", which differs from "no attachments". updateTask has to
    // respect that, or saving a listed task would wipe its files.
    EXPECT_FALSE(edited.attachmentData);
    EXPECT_EQ(edited.attachmentTypes, t.attachmentTypes);
    edited.title = QStringLiteral("Visit again");
    edited.assignedContacts = {contact("c3"), contact("c1"), contact("ghost")};
    // Sets the row as if both pushes were done, with a zero time, so that the checks below can
    // only pass if updateTask itself writes the marks.
    db->connection().exec("UPDATE tasks SET is_pushed = 1, is_pushed_to_supabase = 1, updated_at = 0");
    tasks().updateTask(edited);

    EXPECT_EQ(tasks().attachmentData(id), t.attachmentData);
    EXPECT_EQ(scalar("SELECT id FROM task_contacts WHERE contact_id = 'c1'"), c1Link);
    // Assigned as c3, c1, ghost but read back as c1, c3: the kept link, the new one, and nothing
    // for the unknown contact.
    EXPECT_EQ(linked(id), QStringList({QStringLiteral("c1"), QStringLiteral("c3")}));
    // The dropped contact's link stays as a row with deleted_at set.
    EXPECT_EQ(scalar("SELECT count(*) FROM task_contacts WHERE contact_id = 'c2' AND deleted_at IS NOT NULL"), 1);
    // The sum is zero only when both marks are cleared, so one check covers the two push targets.
    EXPECT_EQ(scalar("SELECT is_pushed + is_pushed_to_supabase FROM tasks"), 0);
    EXPECT_GT(scalar("SELECT updated_at FROM tasks"), 0);
    EXPECT_EQ(tasks().getTask(id)->title, QStringLiteral("Visit again"));

    Task gone = edited;
    // No row has this id. The update must fail loudly, neither inserting a task nor passing over
    // zero changed rows.
    gone.id = id + 100;
    EXPECT_THROW(tasks().updateTask(gone), BusinessRuleError);
}

TEST_F(TaskServiceTest, DeletingASeriesTakesEveryMember)
{
    const QDateTime when(QDate(2030, 5, 6), QTime(8, 0));
    Task base = task(when);
    tasks().createRecurringTasks(base, std::nullopt, 3, {1});
    // Same title and time as the series' first Monday but a separate task, so a delete that
    // matched on anything other than the series key would take it too.
    Task other = task(when);
    other.assignedContacts = {contact("c1")};
    const qint64 kept = tasks().addTask(other);
    // The key is the base task's id as text, the same value createRecurringTasks gave every
    // member.
    tasks().deleteRecurringTaskSeries(QString::number(base.id));
    const auto left = tasks().getAllTasks();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.front().id, kept);

    tasks().deleteTask(kept);
    EXPECT_TRUE(tasks().getAllTasks().empty());
    // The series had no contacts, so the one link counted is that of the task just deleted. Its
    // mark must be unpushed for the deletion to travel.
    EXPECT_EQ(scalar("SELECT count(*) FROM task_contacts WHERE deleted_at IS NOT NULL AND is_pushed = 0"), 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM tasks WHERE deleted_at IS NULL"), 0);
}

// A reload fills the previous load's vector: whatever it still held, the
// listing answers the file's rows alone, for all tasks and for one calendar.
TEST_F(TaskServiceTest, AListingFilledIntoAnEarlierVectorHoldsOnlyTheFilesRows)
{
    const QDateTime when(QDate(2030, 5, 6), QTime(8, 0));
    const qint64 kept = tasks().addTask(task(when));
    Task stale = task(when.addDays(1));
    stale.title = QStringLiteral("Gone");
    const qint64 gone = tasks().addTask(stale);
    std::vector<Task> earlier = tasks().getAllTasks();
    ASSERT_EQ(earlier.size(), 2u);
    tasks().deleteTask(gone);
    for (const bool oneCalendar : {false, true}) {
        SCOPED_TRACE(oneCalendar ? "one calendar" : "all");
        std::vector<Task> storage = earlier;  // rows left in it on purpose
        // Spare capacity lets the listing reuse the buffer, which is where rows of the earlier
        // load could linger.
        storage.reserve(64);
        const std::vector<Task> listed =
            oneCalendar ? tasks().getTasksByCalendar(1, std::move(storage)) : tasks().getAllTasks(std::move(storage));
        // The helper puts no task in a calendar, so calendar 1 has no rows and the two old ones
        // must be gone from the vector.
        if (oneCalendar) {
            EXPECT_TRUE(listed.empty());
        } else {
            ASSERT_EQ(listed.size(), 1u);
            EXPECT_EQ(listed.front().id, kept);
        }
    }
}

// The listing reads its columns straight into tasks and shares a value equal
// to the row before's: each task must still be what converting its whole row
// gives, however the values repeat, change, or go missing from row to row.
TEST_F(TaskServiceTest, AListingReadsEachRowAsItsWholeRowConverts)
{
    const QDateTime nine(QDate(2030, 5, 6), QTime(9, 0));
    // Neighbouring rows differ on purpose. Rows 0 and 1 repeat every value, 2 loses the priority,
    // 3 regains it and loses the category, 4 changes only the letter case of the priority and has
    // a category that is set but blank, and 5 jumps 200 days ahead.
    const struct {
        std::optional<QString> priority;
        std::optional<QString> category;
        QDateTime when;
    } rows[] = {
        {QStringLiteral("high"), QStringLiteral("work"), nine},
        {QStringLiteral("high"), QStringLiteral("work"), nine},
        {std::nullopt, QStringLiteral("work"), nine.addSecs(60)},
        {QStringLiteral("high"), std::nullopt, nine.addSecs(60)},
        {QStringLiteral("High"), QString(), nine},
        {QStringLiteral("low"), QString(), nine.addDays(200)},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        Task t = task(rows[i].when);
        t.title = QStringLiteral("Task %1").arg(i);
        t.priority = rows[i].priority;
        t.category = rows[i].category;
        // Only this row has contacts and series fields, so values carried over into row 2 would
        // show up as a difference.
        if (i == 1) {
            t.assignedContacts = {contact("c2"), contact("c1")};
            t.isRecurring = true;
            t.recurringDays = std::vector<int>{1, 3};
            t.recurringOccurrences = 4;
            t.recurringEndDate = nine.addDays(30);
            t.recurringParentId = QStringLiteral("series-1");
        }
        if (i == 2) {
            t.attachmentNames = QStringList{QStringLiteral("a.pdf")};
            t.attachmentData = QStringList{QStringLiteral("AAAA")};
            t.attachmentTypes = QStringList{QStringLiteral("application/pdf")};
            t.isPostponed = true;
            t.originalTaskId = QStringLiteral("7");
            t.postponedFromTaskId = QStringLiteral("8");
        }
        tasks().addTask(t);
    }
    const std::vector<Task> listed = tasks().getAllTasks();
    const std::vector<db::Task> stored = PlanningQueries(*db).getAllTasks();
    ASSERT_EQ(listed.size(), std::size(rows));
    ASSERT_EQ(stored.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        // The contacts are taken from the listing itself, so this comparison says nothing about
        // them; the size check after the loop does.
        Task expected = TaskService::convertDbTaskToTask(stored[i], listed[i].assignedContacts);
        expected.attachmentData.reset();  // a listing leaves the contents unread
        // A task without attachment names has nothing left to read and counts as loaded. Of these
        // rows, only row 2 does not.
        expected.attachmentsLoaded = !expected.attachmentNames;
        EXPECT_EQ(listed[i], expected);
        EXPECT_EQ(listed[i].priority, rows[i].priority);
        EXPECT_EQ(listed[i].category, rows[i].category);
        EXPECT_EQ(listed[i].dateTime, rows[i].when);
        // QDateTime compares equal for the same instant in different time specs, so the local spec
        // needs a check of its own.
        EXPECT_EQ(listed[i].dateTime.timeSpec(), Qt::LocalTime);
    }
    EXPECT_EQ(listed[1].assignedContacts.size(), 2u);
    EXPECT_FALSE(listed[2].attachmentsLoaded);
}

TEST_F(TaskServiceTest, DetailsActions)
{
    const QDateTime when(QDate(2030, 5, 6), QTime(8, 0));
    Task plain = task(when);
    plain.isCompleted = true;
    EXPECT_EQ(TaskActions::available(plain), QStringList({QStringLiteral("Delete Task"), QStringLiteral("Mark Incomplete")}));
    // Still completed, but cancellation takes precedence: the completion toggle is no longer
    // offered.
    plain.isCancelled = true;
    EXPECT_EQ(TaskActions::available(plain), QStringList({QStringLiteral("Delete Task")}));

    Task open = task(when);
    // With no description, the history line ends in its line break and nothing follows.
    open.description.clear();
    open.id = tasks().addTask(open);
    TaskActions actions(*db);
    EXPECT_EQ(actions.toggleComplete(open), QStringLiteral("Task marked as complete"));
    EXPECT_TRUE(tasks().getTask(open.id)->isCompleted);
    EXPECT_EQ(actions.cancel(open, QDateTime(QDate(2030, 3, 5), QTime(9, 12))),
              QStringLiteral("Task \"Visit\" has been cancelled"));
    const Task cancelled = *tasks().getTask(open.id);
    EXPECT_EQ(cancelled.description, QStringLiteral("[Mar 5, 9:12 AM] Cancelled\n"));
    EXPECT_TRUE(cancelled.isCancelled);

    // A task shown before an edit was stored: the action keeps the edit and,
    // cancelling, the completion it got meanwhile.
    Task shown = task(when);
    shown.id = tasks().addTask(shown);
    Task edited = *tasks().getTask(shown.id);
    edited.title = QStringLiteral("Visit the bakery");
    edited.description = QStringLiteral("New note");
    tasks().updateTask(edited);
    EXPECT_EQ(actions.toggleComplete(shown), QStringLiteral("Task marked as complete"));
    (void)actions.cancel(shown, QDateTime(QDate(2030, 3, 5), QTime(9, 12)));
    const Task after = *tasks().getTask(shown.id);
    EXPECT_EQ(after.title, QStringLiteral("Visit the bakery"));
    EXPECT_EQ(after.description, QStringLiteral("[Mar 5, 9:12 AM] Cancelled\nNew note"));
    EXPECT_TRUE(after.isCompleted);
    EXPECT_TRUE(after.isCancelled);
    // Removed so that the counts below hold: the cancelled task, two series members and the loose
    // one make four.
    tasks().deleteTask(shown.id);

    // Recurring without a series key: deleted alone even when the series is asked for.
    Task base = task(when);
    tasks().createRecurringTasks(base, std::nullopt, 2, {1});
    Task loose = task(when);
    loose.isRecurring = true;
    loose.id = tasks().addTask(loose);
    // The recurring flag alone is not enough; without a parent key there is no series to ask
    // about.
    EXPECT_FALSE(TaskActions::asksForSeries(*tasks().getTask(loose.id)));
    EXPECT_EQ(actions.remove(*tasks().getTask(loose.id), TaskActions::DeleteScope::series),
              QStringLiteral("Task deleted successfully"));
    // Four less the loose task. The series members must survive although the series scope was
    // passed.
    EXPECT_EQ(tasks().getAllTasks().size(), 3u);
    // Relies on the listing's last row being a series member, which the assertion below confirms
    // before the delete.
    const Task member = tasks().getAllTasks().back();
    ASSERT_TRUE(TaskActions::asksForSeries(member));
    EXPECT_EQ(actions.remove(member, TaskActions::DeleteScope::series),
              QStringLiteral("All tasks in series deleted successfully"));
    EXPECT_EQ(tasks().getAllTasks().size(), 1u);
}
