// The page's task writes over a real business file (each reloads the page),
// their refusals and failures, and which items count as overdue.
#include "app/features/calendar/services/calendar_page_actions.h"
#include "app/features/calendar/services/calendar_page_data.h"

#include "app/features/calendar/services/calendar_page_controller.h"
#include "app/features/calendar/services/task_service.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/features/nursery/local_zone.h"
#include "tests/support/temp_preferences.h"

#include <QTest>

#include <algorithm>
#include <limits>

namespace orvo {
namespace {

using Tone = CalendarActionOutcome::Tone;

// Starts the page on a fixed moment, noon on 10 March 2025, and adds its tasks at 09:00 that day,
// so results do not depend on the date of the run. Tests act through the page's actions and then
// check the rows in the file, not the page's copy.
class CalendarPageActionsTest : public test::DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        // Needs the open business file, so it is created after the base SetUp.
        controller = std::make_unique<CalendarPageController>(*db, nullptr);
        controller->start(QDateTime(QDate(2025, 3, 10), QTime(12, 0)));
        settle();
    }

    // Stores the task through the service and then reloads the page, so the controller knows the
    // task by the time the id is returned.
    qint64 addTask(const char* title, bool cancelled = false)
    {
        Task t;
        t.title = QString::fromLatin1(title);
        t.description = QStringLiteral("Old note");
        t.dateTime = QDateTime(QDate(2025, 3, 10), QTime(9, 0));
        t.isCancelled = cancelled;
        const qint64 id = TaskService(*db).addTask(t);
        controller->load();
        settle();
        return id;
    }

    // Waits until loading is over. Call it after each action that succeeds, since such an action
    // reloads the page; a timeout is reported but does not stop the test.
    void settle() { EXPECT_TRUE(QTest::qWaitFor([&] { return !controller->isLoading(); }, 10000)); }

    // Reads the row afresh from the file. The result is dereferenced unchecked, so the id must
    // belong to a stored task.
    Task stored(qint64 id) const { return *TaskService(*db).getTask(id); }

    // The actions take the page's item ids, not row ids: task 42 is "TASK_42".
    static QString item(qint64 id) { return QStringLiteral("TASK_%1").arg(id); }

    test::TempPreferences prefs;
    // Declared after prefs and so destroyed before it, while the temporary store still exists.
    std::unique_ptr<CalendarPageController> controller;
};

TEST_F(CalendarPageActionsTest, CompletingRefusesACancelledTaskAndWritesOthersAgain)
{
    const qint64 cancelled = addTask("Dropped", true);
    const qint64 open = addTask("Call");
    CalendarPageActions actions(*db, *controller);

    const CalendarActionOutcome refused = actions.complete(item(cancelled));
    EXPECT_EQ(refused.tone, Tone::warning);
    EXPECT_EQ(refused.text, "Cannot complete a cancelled task");
    // A tag of 0 means that no reload was started; a successful action returns one above 0.
    EXPECT_EQ(refused.reloadTag, 0);
    EXPECT_FALSE(stored(cancelled).isCompleted);

    for (int round = 0; round < 2; ++round) {  // a completed task is written again
        const CalendarActionOutcome done = actions.complete(item(open));
        EXPECT_EQ(done.tone, Tone::success);
        EXPECT_EQ(done.text, "Task \"Call\" marked as completed");
        EXPECT_GT(done.reloadTag, 0);
        settle();
        EXPECT_TRUE(stored(open).isCompleted);
        // Completing sets the flag and leaves the text of the task alone.
        EXPECT_EQ(stored(open).description, "Old note");
    }
}

// The page shows what it last loaded; an edit stored since then (pulled from
// another device, made in another window) is not written over by the
// page's own action on the same task.
TEST_F(CalendarPageActionsTest, AnActionKeepsWhatWasStoredSinceThePageLoaded)
{
    const qint64 completing = addTask("Call");
    const qint64 cancelling = addTask("Visit");
    db->connection().execute("INSERT INTO contacts (id, name) VALUES ('c1', 'Rana')");
    // These edits go through the service without a reload, so the page still holds the old titles,
    // "Call" and "Visit", and the old note.
    for (const qint64 id : {completing, cancelling}) {
        Task edited = stored(id);
        edited.title += QStringLiteral(" Rana");
        edited.description = QStringLiteral("New note");
        Contact rana;
        rana.id = QStringLiteral("c1");
        edited.assignedContacts = {rana};
        TaskService(*db).updateTask(edited);
    }
    CalendarPageActions actions(*db, *controller);
    EXPECT_EQ(actions.complete(item(completing)).tone, Tone::success);
    settle();
    // The notice names "Visit Rana", the stored title, which shows that the action read the task
    // again before writing it.
    EXPECT_EQ(actions.cancel(item(cancelling), QDateTime(QDate(2025, 3, 5), QTime(14, 30))).text,
              "Task \"Visit Rana\" cancelled");
    settle();
    // Completing keeps the description as stored, while cancelling puts its dated line in front of
    // the new note.
    const struct {
        qint64 id;
        const char* title;
        const char* description;
    } expected[] = {{completing, "Call Rana", "New note"},
                    {cancelling, "Visit Rana", "[Mar 5, 2:30 PM] Cancelled\nNew note"}};
    for (const auto& e : expected) {
        const Task task = stored(e.id);
        EXPECT_EQ(task.title, QString::fromLatin1(e.title));
        EXPECT_EQ(task.description, QString::fromLatin1(e.description));
        // Stops the test here if the list is empty, because front() is read next.
        ASSERT_EQ(task.assignedContacts.size(), 1u) << e.title;
        EXPECT_EQ(task.assignedContacts.front().id, QStringLiteral("c1"));
    }
    EXPECT_TRUE(stored(completing).isCompleted);
    EXPECT_TRUE(stored(cancelling).isCancelled);
}

// Cancelling puts a new line above the description each time, and a second cancellation is
// accepted like the first. The completed flag stays set, so a task can be both completed and
// cancelled, although a cancelled one cannot be completed afterwards.
TEST_F(CalendarPageActionsTest, CancellationsStackNewestFirstAndKeepCompletion)
{
    const qint64 id = addTask("Call");
    CalendarPageActions actions(*db, *controller);
    actions.complete(item(id));
    settle();
    // The time is passed in so that the note can be compared exactly: 14:30 on 5 March becomes
    // "[Mar 5, 2:30 PM]".
    EXPECT_EQ(actions.cancel(item(id), QDateTime(QDate(2025, 3, 5), QTime(14, 30))).text, "Task \"Call\" cancelled");
    settle();
    actions.cancel(item(id), QDateTime(QDate(2025, 3, 6), QTime(8, 5)));
    settle();
    const Task task = stored(id);
    EXPECT_TRUE(task.isCancelled);
    EXPECT_TRUE(task.isCompleted);
    EXPECT_EQ(task.description, "[Mar 6, 8:05 AM] Cancelled\n[Mar 5, 2:30 PM] Cancelled\nOld note");
}

TEST_F(CalendarPageActionsTest, PostponingMovesTheOneTaskAndSaysWhere)
{
    const qint64 id = addTask("Call");
    CalendarPageActions actions(*db, *controller);
    // The 30 seconds are there to be dropped: the task is stored at 15:45:00.
    const QDateTime laterToday(QDate(2025, 3, 10), QTime(15, 45, 30));
    const CalendarActionOutcome sameDay = actions.postpone(item(id), laterToday);
    // The time part depends on the default locale, so the expected text is built with the same
    // function instead of being written out.
    EXPECT_EQ(sameDay.text, QStringLiteral("Task \"Call\" postponed to 10/03/2025 at %1")
                                .arg(CalendarPageActions::timeText(laterToday)))
        << sameDay.text.toStdString();
    settle();
    EXPECT_EQ(stored(id).dateTime, QDateTime(QDate(2025, 3, 10), QTime(15, 45)));

    (void)actions.postpone(item(id), QDateTime(QDate(2025, 3, 11), QTime(9, 0)));
    settle();
    EXPECT_EQ(stored(id).dateTime, QDateTime(QDate(2025, 3, 11), QTime(9, 0)));
    EXPECT_TRUE(stored(id).isPostponed);
    // One live row means that the task itself was moved and no copy was left at the old time.
    EXPECT_EQ(db->connection().queryValue("SELECT COUNT(*) FROM tasks WHERE deleted_at IS NULL")->integer(), 1);

    // The last argument switches to the Arabic texts. The comparison stops after the date because
    // the time behind it follows the locale.
    CalendarPageActions arabic(*db, *controller, true);
    EXPECT_TRUE(arabic.postpone(item(id), QDateTime(QDate(2025, 3, 11), QTime(10, 0)))
                    .text.startsWith(QStringLiteral("تم تأجيل المهمة \"Call\" إلى 11/03/2025")));
    settle();
}

// The actions are created with Arabic texts on, yet the errors for completing and cancelling are
// in English; the one for postponing is translated.
TEST_F(CalendarPageActionsTest, AnUnknownItemFailsWithTheErrorText)
{
    addTask("Call");
    CalendarPageActions actions(*db, *controller, true);
    struct Case {
        const char* name;
        CalendarActionOutcome outcome;
        const char* text;
    };
    // An id without a readable number counts as task 0: both "TASK_abc" and "TASK_" end there.
    // "TASK_999" is well formed but has no row. The three actions run while this table is built,
    // before the loop looks at their outcomes.
    const Case cases[] = {
        {"complete", actions.complete("TASK_abc"), "Error completing task: Task not found: 0"},
        {"cancel", actions.cancel("TASK_999"), "Error cancelling task: Task not found: 999"},
        {"postpone", actions.postpone("TASK_", QDateTime::currentDateTime()),
         "خطأ في تأجيل المهمة: Task not found: 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.outcome.tone, Tone::error);
        EXPECT_EQ(c.outcome.text, QString::fromUtf8(c.text));
        EXPECT_EQ(c.outcome.reloadTag, 0);
    }
    EXPECT_EQ(CalendarPageActions::taskIdOf("TASK_42"), 42);
}

TEST(CalendarOverdueTest, CountsTheTimeOfDayAndKeepsPostponedTasks)
{
    const QDateTime nine(QDate(2025, 3, 10), QTime(9, 0));
    // One minute after nine on the same day, so an item at nine is overdue by its time, not by its
    // date.
    const QDateTime now = nine.addSecs(60);
    auto order = [&](const char* id, const QDateTime& when) {
        OrderEvent o;
        o.id = QString::fromLatin1(id);
        o.dateTime = when;
        return o;
    };
    OrderEvent postponedOrder = order("postponed", nine);
    postponedOrder.isPostponed = true;
    OrderEvent doneOrder = order("done", nine);
    doneOrder.isCompleted = true;
    // Expected from these five: "late" and the attendance item. "later" is still ahead, and
    // postponed or completed orders are left out.
    const std::vector<OrderEvent> orders = {order("late", nine), order("ATTENDANCE_3", nine), order("later", now.addSecs(60)),
                                            postponedOrder, doneOrder};
    auto task = [&](qint64 id, const QDateTime& when) {
        Task t;
        t.id = id;
        t.dateTime = when;
        return t;
    };
    Task postponedTask = task(2, nine);
    postponedTask.isPostponed = true;
    Task cancelledTask = task(3, nine);
    cancelledTask.isCancelled = true;
    // Unlike an order, a postponed task still counts. The cancelled one does not, and task 4 is
    // due exactly now, which is not yet overdue.
    const std::vector<Task> tasks = {task(1, nine), postponedTask, cancelledTask, task(4, now)};

    QStringList ids;
    // Overdue tasks come back as order events whose ids carry the TASK_ prefix, in one list with
    // the orders.
    for (const OrderEvent& item : CalendarPageActions::overdueItems(orders, tasks, now)) ids << item.id;
    EXPECT_EQ(ids, (QStringList{"late", "ATTENDANCE_3", "TASK_1", "TASK_2"}));
    EXPECT_EQ(CalendarPageActions::overdueCount(orders, tasks, now), 4U);
    // The due times a load lands with count the same items.
    CalendarPageData landed{.orderEvents = orders, .allTasks = tasks};
    // The data is filled by hand here, so the due times have to be derived before anything is
    // counted.
    landed.deriveDueTimes();
    EXPECT_EQ(landed.overdueCount(now), 4U);
    // At nine itself nothing is overdue: an item counts once its time has passed, not when it is
    // reached.
    EXPECT_EQ(landed.overdueCount(nine), 0U);
    EXPECT_EQ(landed.overdueCount(now.addSecs(61)), 6U);  // "later" and task 4 too
    EXPECT_TRUE(CalendarPageActions::overdueItems({}, {}, now).empty());
    EXPECT_TRUE(CalendarPageActions::overdueItems(orders, tasks, nine).empty());
}

// The bell's due times are computed a day at a time: days with a clock
// change, skipped midnights and the repeated hour must give the same instants.
TEST(CalendarOverdueTest, DueTimesHoldAcrossClockChanges)
{
    for (const char* zone : test::kCheckedZones) {
        // The tasks are built anew for each zone, because the same local date and time is a
        // different instant in each.
        const test::LocalZone local(zone);
        std::vector<Task> tasks;
        // Days on and around clock changes. Steps of 37 minutes give 39 times a day, from 00:00 to
        // 23:26, at shifting minutes, so they do not just fall on full hours.
        for (const QDate& day : {QDate(2025, 3, 8), QDate(2025, 3, 9), QDate(2025, 3, 30), QDate(2025, 10, 25),
                                 QDate(2025, 10, 26), QDate(2025, 11, 2)})
            for (int minutes = 0; minutes < 24 * 60; minutes += 37) {
                Task t;
                t.id = qint64(tasks.size()) + 1;
                t.dateTime = QDateTime(day, QTime(0, 0).addSecs(minutes * 60));
                tasks.push_back(t);
            }
        Task utc;
        // A time given in UTC among local ones: it must keep its own instant and not be read as
        // 01:30 local time.
        utc.dateTime = QDateTime(QDate(2025, 10, 26), QTime(1, 30), Qt::UTC);
        tasks.push_back(utc);
        tasks.push_back(Task{});  // no time: sorts first
        // The reference is worked out the plain way, one conversion per task, to compare with the
        // faster derivation.
        std::vector<qint64> expected;
        for (const Task& t : tasks)
            expected.push_back(t.dateTime.isValid() ? t.dateTime.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min());
        // The due times are expected in ascending order with repeats kept, since the two lists are
        // compared element by element.
        std::sort(expected.begin(), expected.end());
        CalendarPageData landed{.allTasks = tasks};
        landed.deriveDueTimes();
        EXPECT_EQ(landed.openDueTimes, expected) << zone;
        // Where clocks go back from 03:00 to 02:00 that night, 02:30 happens twice, which makes it
        // a hard moment to count up to.
        const QDateTime now = QDateTime(QDate(2025, 10, 26), QTime(2, 30));
        // An invalid QDateTime compares as earlier than a valid one, so the task without a time is
        // counted here, in line with its minimum due time.
        const auto before = std::count_if(tasks.begin(), tasks.end(), [&](const Task& t) { return t.dateTime < now; });
        EXPECT_EQ(landed.overdueCount(now), std::size_t(before)) << zone;
    }
}

}  // namespace
}  // namespace orvo

// The time in the overdue list, the postpone question and its notice sits
// beside a dd/MM/yyyy date: Western digits in every language (the Arabic
// locale wrote "١:٠٠ ص" after "03/01/2027"), on the locale's own clock.
TEST(CalendarTimeTextTest, TheTimeKeepsWesternDigitsBesideTheDateInEveryLanguage)
{
    // A default-constructed QLocale is the current default, kept so that it can be put back at the
    // end.
    const QLocale kept;
    const struct {
        QLocale locale;
        const char* minutes;
    } cases[] = {{QLocale(QLocale::English, QLocale::UnitedStates), ":05"},
                 {QLocale(QLocale::Arabic), ":05"},
                 {QLocale(QLocale::Arabic, QLocale::Egypt), ":05"},
                 {QLocale(QLocale::Persian), ":05"}};
    for (const auto& c : cases) {
        QLocale::setDefault(c.locale);
        // 13:05 reads as 1:05 or 13:05 depending on the locale's clock, so only the minutes,
        // ":05", are the same for all cases.
        const QString text = orvo::CalendarPageActions::timeText(QDateTime(QDate(2027, 1, 3), QTime(13, 5)));
        SCOPED_TRACE(c.locale.name().toStdString() + ": " + text.toStdString());
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.minutes)));
        // isDigit() is true for digits of any script, so Arabic or Persian ones fail here, while
        // letters such as a morning or afternoon mark pass.
        for (const QChar ch : text) EXPECT_FALSE(ch.isDigit() && (ch < u'0' || ch > u'9')) << "a non-Western digit";
    }
    // The default locale belongs to the whole process, so later tests would inherit the last case.
    // The loop uses EXPECT checks, which do not return early and so let this line run after a
    // failure.
    QLocale::setDefault(kept);
}
