// The page state over a real business file: what each calendar choice loads,
// only the newest load landing, a failed load keeping what was shown, the
// filters and search over loaded tasks, paging and the highlight.
#include "app/features/calendar/services/calendar_page_controller.h"

#include "app/features/pos/services/calendar_service.h"
#include "app/features/calendar/services/task_service.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/support/print_test_tools.h"
#include "tests/support/temp_preferences.h"

#include <QSignalSpy>
#include <QTest>

namespace orvo {
namespace {

// Drives a CalendarPageController over a fixture database and a fake attendance source, then
// checks the rows, counts and signals it exposes. SetUp writes the same rows before each test;
// started() builds a controller, starts it at noon on 10 March 2025 and applies a selection,
// waiting after both steps. A test that triggers another load goes through waitLoaded() before
// reading rows, because that call runs the event loop until loading ends. Dates and insert order
// are part of the expectations: ids such as TASK_1 and the overdue counts follow from them.
QDateTime march(int day, int hour = 9)
{
    return QDateTime(QDate(2025, 3, day), QTime(hour, 0));
}

// Stands in for the attendance tables, so a test can choose the events or make reading them fail
// without touching the database.
class FakeAttendance : public CalendarAttendanceSource {
public:
    std::vector<AttendanceEvent> events;
    // Read on each allEvents() call, so it has to be set before the load that should fail.
    bool fail = false;
    std::vector<AttendanceEvent> allEvents() override
    {
        if (fail) throw std::runtime_error("school tables missing");
        return events;
    }
    OccurrenceGenerator occurrences() const override
    {
        // Ignores the pattern and the range and yields one occurrence, midnight on 12 March. A
        // recurring event therefore gives exactly one row with a predictable id, whatever window
        // the controller asks for.
        return [](const RecurrencePattern&, const QDateTime&, const QDateTime&, const QDateTime&) {
            return std::vector<QDateTime>{QDateTime(QDate(2025, 3, 12), QTime(0, 0))};
        };
    }
};

class CalendarPageControllerTest : public test::DataServiceFixture {
protected:
    // The base SetUp has to run first because it provides db. The rows are chosen in contrasting
    // pairs: a task with and without a calendar, "high" against "High", a pending and a completed
    // order, and attendance that is single, recurring or deleted.
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        db->connection().execute(
            "INSERT INTO calendars (name, color, is_default, created_at, updated_at) VALUES ('Work', 1, 0, 0, 0)", {});
        // Has to be read before the next insert, which would replace the connection's last row id.
        workCalendar = db->connection().lastInsertRowId();
        db->connection().execute("INSERT INTO contacts (id, name) VALUES ('c1', 'Ann')", {});
        addTask("Buy milk", march(3), std::nullopt, "high");
        // The capital H is deliberate data: the priority filter compares exactly, so filtering by
        // "high" leaves this task out.
        addTask("Report", march(4), workCalendar, "High");
        OrderEvent order;
        order.title = QStringLiteral("Sales Order #1");
        order.dateTime = march(5);
        CalendarService orders(*db);
        pendingOrder = QString::number(orders.addOrderEvent(order).id);
        // This second order is completed at once and its id is not kept. The expected lists name
        // only pendingOrder, so a completed order showing up would fail them.
        orders.markOrderAsCompleted(orders.addOrderEvent(order).id);
        attendance = std::make_shared<FakeAttendance>();
        AttendanceEvent once;
        once.id = 1;
        once.name = QStringLiteral("Open day");
        once.eventDate = march(6);
        AttendanceEvent weekly = once;
        weekly.id = 2;
        weekly.eventType = EventType::recurring;
        weekly.recurrencePattern = RecurrencePattern{};
        // A copy of the single event that differs in id and deletion time, so its absence from the
        // results can only come from deletedAt.
        AttendanceEvent gone = once;
        gone.id = 3;
        gone.deletedAt = march(1);
        attendance->events = {once, weekly, gone};
    }

    void addTask(const char* title, const QDateTime& when, std::optional<qint64> calendar, const char* priority)
    {
        Task t;
        t.title = QString::fromLatin1(title);
        t.dateTime = when;
        t.calendarId = calendar;
        t.priority = QString::fromLatin1(priority);
        TaskService(*db).addTask(t);
    }

    // Waits twice because start() and setSelection() can each set off a load. Without the first
    // wait, the selection would be applied while the initial load was still running, which is a
    // case other tests set up on purpose.
    std::unique_ptr<CalendarPageController> started(const CalendarSelection& selection = {})
    {
        auto controller = std::make_unique<CalendarPageController>(*db, attendance);
        controller->start(march(10, 12));
        waitLoaded(*controller);
        controller->setSelection(selection);
        waitLoaded(*controller);
        return controller;
    }

    static void waitLoaded(const CalendarPageController& c)
    {
        // Polls for up to 10 seconds while events are processed. A timeout is recorded as a
        // failure but does not stop the test, so later expectations may then fail as well.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !c.isLoading(); }, 10000));
    }

    static QStringList ids(const std::vector<OrderEvent>& events)
    {
        QStringList list;
        for (const auto& e : events) list << e.id;
        return list;
    }
    static QStringList titles(const std::vector<Task>& tasks)
    {
        QStringList list;
        for (const auto& t : tasks) list << t.title;
        return list;
    }

    test::TempPreferences prefs;
    qint64 workCalendar = 0;
    QString pendingOrder;
    // Shared with the controller, so a test can still change events or fail after handing it over.
    std::shared_ptr<FakeAttendance> attendance;
};

// Runs each selection on a fresh controller and compares ids in order. A calendar choice drops
// orders and attendance as well as other tasks, and ordersOnly wins when a calendar id is set
// beside it.
TEST_F(CalendarPageControllerTest, EachCalendarChoiceLoadsItsRows)
{
    // An occurrence id is the event's id plus its start in milliseconds. It is computed here from
    // local midnight on 12 March, so the expectation holds in whichever time zone the test runs.
    const QString weeklyId = "ATTENDANCE_2_" + QString::number(QDateTime(QDate(2025, 3, 12), QTime(0, 0)).toMSecsSinceEpoch());
    struct Case {
        const char* name;
        CalendarSelection selection;
        QStringList tasks;
        QStringList events;
    };
    const Case cases[] = {
        {"all", {}, {"Buy milk", "Report"}, {pendingOrder, "ATTENDANCE_1", weeklyId}},
        {"one calendar", {.calendarId = workCalendar}, {"Report"}, {}},
        {"attendance", {.attendanceOnly = true}, {}, {"ATTENDANCE_1", weeklyId}},
        {"orders only", {.ordersOnly = true}, {}, {pendingOrder}},
        {"calendar beside orders only", {.calendarId = workCalendar, .ordersOnly = true}, {}, {pendingOrder}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto controller = started(c.selection);
        EXPECT_EQ(titles(controller->allTasks()), c.tasks);
        EXPECT_EQ(ids(controller->orderEvents()), c.events);
    }
    const auto controller = started();
    // Two of the three fake events remain, as the deleted one is left out.
    EXPECT_EQ(controller->attendanceEvents().size(), 2U);
    ASSERT_EQ(controller->contacts().size(), 1U);
    EXPECT_EQ(controller->contacts()[0].name, "Ann");
    // Tasks appear among a day's events under a TASK_ prefix and their row id; "Buy milk" was
    // inserted first, hence TASK_1.
    EXPECT_EQ(ids(controller->eventsForDay(QDate(2025, 3, 3))), QStringList{"TASK_1"});
    EXPECT_EQ(ids(controller->eventsForDay(QDate(2025, 3, 12))), QStringList{weeklyId});
}

TEST_F(CalendarPageControllerTest, OnlyTheNewestStartedLoadLands)
{
    const auto controller = started();
    QSignalSpy spy(controller.get(), &CalendarPageController::loaded);
    // The returned number identifies the load, and loaded carries the number of the load that
    // landed. No wait follows, so this load is still pending when the selection changes.
    const int older = controller->load();
    controller->setSelection({.ordersOnly = true});  // starts a newer load
    waitLoaded(*controller);
    // ASSERT rather than EXPECT, since the next line indexes the first recorded signal.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_GT(spy[0][0].toInt(), older);
    EXPECT_TRUE(controller->allTasks().empty());
    EXPECT_EQ(ids(controller->orderEvents()), QStringList{pendingOrder});
    // Whatever finishes later, the older one never lands.
    EXPECT_FALSE(QTest::qWaitFor([&] { return spy.count() > 1; }, 300));
}

// Covers two separate failures. A throwing attendance source leaves attendance empty while tasks
// still load; a missing order table makes the later load fail, and the rows of the earlier one
// stay.
TEST_F(CalendarPageControllerTest, AFailedLoadKeepsWhatWasShownAndLogs)
{
    // Created before the controller so that it also captures messages from the first load.
    test::LogCapture log;
    attendance->fail = true;
    const auto controller = started();
    EXPECT_TRUE(controller->attendanceEvents().empty());
    EXPECT_TRUE(log.text().contains("Error loading attendance events"));
    ASSERT_EQ(controller->allTasks().size(), 2U);
    // Breaks only the next load: the tasks and the pending order checked below were read before
    // the table went away.
    db->connection().execute("DROP TABLE order_events", {});
    controller->load();
    waitLoaded(*controller);
    EXPECT_TRUE(log.text().contains("Error loading events")) << log.text().toStdString();
    EXPECT_TRUE(log.text().contains("order_events")) << log.text().toStdString();
    EXPECT_EQ(controller->allTasks().size(), 2U);
    EXPECT_EQ(ids(controller->orderEvents()), QStringList{pendingOrder});
}

TEST_F(CalendarPageControllerTest, FiltersSurviveLoadsAndSearchLooksPastThem)
{
    const auto controller = started();
    controller->applyFilters({.priority = QStringLiteral("high")});
    EXPECT_EQ(titles(controller->visibleTasks()), QStringList{"Buy milk"});
    EXPECT_TRUE(controller->eventsForDay(QDate(2025, 3, 4)).empty());

    // The surrounding spaces and lower case show that the text is trimmed and matched regardless
    // of case. "Report" is found although the "high" filter hides it, and clearing the text brings
    // the filtered list back.
    controller->setSearchText(QStringLiteral(" report "));
    EXPECT_TRUE(controller->isSearchActive());
    EXPECT_EQ(titles(controller->visibleTasks()), QStringList{"Report"});
    EXPECT_EQ(ids(controller->eventsForDay(QDate(2025, 3, 4))), QStringList{"TASK_2"});
    controller->setSearchText(QString());
    EXPECT_FALSE(controller->isSearchActive());
    EXPECT_EQ(titles(controller->visibleTasks()), QStringList{"Buy milk"});

    // Added behind the controller's back, so it appears only after the next load, and then passes
    // the filter that is still set.
    addTask("Milk run", march(8), std::nullopt, "high");
    controller->load();
    waitLoaded(*controller);
    EXPECT_EQ(titles(controller->visibleTasks()), (QStringList{"Buy milk", "Milk run"}));
    controller->clearFilters();
    EXPECT_EQ(controller->visibleTasks().size(), 3U);
}

TEST_F(CalendarPageControllerTest, FiltersAndSearchSetWhileALoadRunsApplyToItsRows)
{
    const auto controller = started();
    EXPECT_EQ(controller->overdueCount(march(10, 12)), 4U);  // two tasks, the order, the open day
    // Strictly earlier counts as overdue: "Buy milk" is due at 09:00 on 3 March, exactly this
    // moment, and is not counted. At noon on 10 March the weekly occurrence of 12 March still lies
    // ahead, which leaves four.
    EXPECT_EQ(controller->overdueCount(march(3)), 0U);
    controller->load();
    // Set between load() and the wait, so the filter is in place before the new rows arrive and
    // must be applied to them as well.
    controller->applyFilters({.priority = QStringLiteral("high")});
    waitLoaded(*controller);
    EXPECT_EQ(titles(controller->visibleTasks()), QStringList{"Buy milk"});
    EXPECT_EQ(titles(controller->filteredTasks()), QStringList{"Buy milk"});
    EXPECT_TRUE(controller->eventsForDay(QDate(2025, 3, 4)).empty());
    EXPECT_EQ(controller->countForDay(QDate(2025, 3, 3)), 1);
    EXPECT_EQ(controller->overdueCount(march(10, 12)), 4U);  // filters narrow the views, not the bell

    controller->load();
    controller->setSearchText(QStringLiteral("report"));
    waitLoaded(*controller);
    EXPECT_EQ(titles(controller->visibleTasks()), QStringList{"Report"});
    EXPECT_EQ(ids(controller->eventsForDay(QDate(2025, 3, 4))), QStringList{"TASK_2"});
    // "Buy milk" is the one entry on 3 March and does not match the search, so the day's count
    // drops from 1 to 0.
    EXPECT_EQ(controller->countForDay(QDate(2025, 3, 3)), 0);
}

TEST_F(CalendarPageControllerTest, StoredChoicesAreReadAtStartAndWrittenOnChange)
{
    {
        // The inner scope destroys this controller, so the second one can know the choices only
        // through the stored preferences.
        const auto controller = started();
        EXPECT_EQ(controller->viewMode(), CalendarViewMode::month);
        controller->setViewMode(CalendarViewMode::allTasks);
        controller->setSortOrder(TaskSortOrder::descending);
        controller->setGroupingType(TaskGroupingType::date);
    }
    const auto controller = started();
    EXPECT_EQ(controller->viewMode(), CalendarViewMode::allTasks);
    EXPECT_EQ(controller->sortOrder(), TaskSortOrder::descending);
    EXPECT_EQ(controller->groupingType(), TaskGroupingType::date);
    // The selected day comes from the time passed to start(), not from storage.
    EXPECT_EQ(controller->selectedDay(), QDate(2025, 3, 10));
}

TEST_F(CalendarPageControllerTest, MoreRowsArriveOnceForAskingTwice)
{
    const auto controller = started();
    // A limit rather than a number of rows: it is 40 although the fixture holds two tasks.
    EXPECT_EQ(controller->displayedTaskCount(), 40);
    controller->loadMoreTasks();
    controller->loadMoreTasks();
    EXPECT_TRUE(QTest::qWaitFor([&] { return controller->displayedTaskCount() != 40; }, 5000));
    // Together with the wait above, this proves one step of 20. Had both requests counted, the
    // limit would reach 80 and this wait would see it.
    EXPECT_FALSE(QTest::qWaitFor([&] { return controller->displayedTaskCount() != 60; }, 200));
    // A new search starts paging over from the first 40.
    controller->setSearchText(QStringLiteral("x"));
    EXPECT_EQ(controller->displayedTaskCount(), 40);
}

TEST_F(CalendarPageControllerTest, HighlightNeedsADateIsTakenOnceAndEndsOnce)
{
    // Built without started(), because the highlight has to be set before start() runs.
    CalendarPageController controller(*db, attendance);
    QSignalSpy handled(&controller, &CalendarPageController::highlightHandled);
    controller.clearHighlight();
    EXPECT_EQ(handled.count(), 0);
    // Without a date the whole request is dropped, including its orders-only flag.
    controller.setHighlight(QStringLiteral("7"), std::nullopt, true);
    EXPECT_FALSE(controller.highlightOrderId().has_value());
    EXPECT_FALSE(controller.selection().ordersOnly);

    controller.setHighlight(QStringLiteral("7"), march(20, 15), true);
    EXPECT_EQ(controller.focusedDay(), march(20, 15));
    EXPECT_EQ(controller.selectedDay(), QDate(2025, 3, 20));
    EXPECT_TRUE(controller.selection().ordersOnly);
    // Moves the focus away so that a second acceptance of the same highlight would show: it would
    // put the focus back on 20 March.
    controller.setFocusedDay(march(1));
    controller.setHighlight(QStringLiteral("7"), march(20, 15), true);  // the same id again
    EXPECT_EQ(controller.focusedDay(), march(1));

    controller.start(march(10, 12));  // the highlight's day stays focused
    // start() would otherwise select 10 March, the day it was given.
    EXPECT_EQ(controller.selectedDay(), QDate(2025, 3, 20));
    waitLoaded(controller);
    EXPECT_TRUE(controller.allTasks().empty());
    controller.clearHighlight();
    controller.clearHighlight();
    // The second clear finds nothing to end, so the signal is sent once.
    EXPECT_EQ(handled.count(), 1);
    EXPECT_FALSE(controller.highlightDate().has_value());
}

}  // namespace
}  // namespace orvo
