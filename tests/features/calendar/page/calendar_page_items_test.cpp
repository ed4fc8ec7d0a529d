// Tasks and attendance events as calendar items: the attendance range, which
// single dates fall in it, occurrence ids and hours, and the per-day index.
#include "app/features/calendar/services/calendar_page_items.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

// Local time, since no zone is given; leaving out the hour and minute gives midnight.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi));
}

// Leaves the dates, pattern and window at their defaults, so a test sets just what it checks. The
// creation time, 3 January 2025, lies before the ranges used below, so a test that expects an item
// on the creation date has to move it.
AttendanceEvent event(qint64 id, EventType type)
{
    AttendanceEvent e;
    e.id = id;
    e.name = QStringLiteral("Swimming");
    e.eventType = type;
    e.createdAt = at(2025, 1, 3, 8, 15);
    return e;
}

// An open window still gets both times, so the open case further down shows that the flag wins
// over them.
TimeConstraint window(QTime start, QTime end, bool open = false)
{
    TimeConstraint c;
    c.isOpenTime = open;
    c.startTime = TimeConstraint::timeOfDay(start);
    c.endTime = TimeConstraint::timeOfDay(end);
    return c;
}

TEST(CalendarItems, AttendanceRangeSpansSevenMonthsAcrossYearEnds)
{
    struct Case {
        QDateTime focus, start, end;
    };
    // Three whole months on each side of the focus month, whatever its day or hour: 15 January
    // 2025 gives 1 October 2024 to 30 April 2025. The end is midnight at the start of the last
    // day, not its close. From 30 November the end month is February, which has no 30th, and the
    // range still closes on the 28th.
    const Case cases[] = {
        {at(2025, 1, 15, 13), at(2024, 10, 1), at(2025, 4, 30)},
        {at(2025, 5, 15), at(2025, 2, 1), at(2025, 8, 31)},
        {at(2024, 11, 30, 23, 59), at(2024, 8, 1), at(2025, 2, 28)},
    };
    for (const Case& c : cases) {
        const auto range = calendar_items::attendanceRange(c.focus);
        EXPECT_EQ(range.start, c.start) << c.focus.toString().toStdString();
        EXPECT_EQ(range.end, c.end) << c.focus.toString().toStdString();
    }
}

TEST(CalendarItems, SingleDatesCountStrictlyInsideTheRangeWidenedByADay)
{
    const AttendanceRange range{at(2025, 2, 1), at(2025, 8, 31)};
    // No generator is set: the events in this test have no pattern, so their items must come
    // without one.
    const OccurrenceGenerator none;
    struct Case {
        QDateTime date;
        bool shown;
    };
    // Widened by a day, the range runs from 31 January 00:00 to 1 September 00:00, and both of
    // those instants are out. 31 August 23:00 is in, though it is later than the range's own end
    // at midnight.
    for (const Case& c : {Case{at(2025, 1, 31, 10), true}, Case{at(2025, 1, 31), false},
                          Case{at(2025, 8, 31, 23), true}, Case{at(2025, 9, 1), false}}) {
        AttendanceEvent e = event(4, EventType::oneTime);
        e.eventDate = c.date;
        const auto items = calendar_items::attendanceItems(e, range, none);
        ASSERT_EQ(items.size(), c.shown ? 1U : 0U) << c.date.toString().toStdString();
        if (c.shown) {
            EXPECT_EQ(items[0].id, "ATTENDANCE_4");
            EXPECT_EQ(items[0].dateTime, c.date);
        }
    }
    // No date, no item; a schedule without a pattern stands on its start (else creation), hours unchanged.
    EXPECT_TRUE(calendar_items::attendanceItems(event(5, EventType::oneTime), range, none).empty());
    // The item keeps the 07:45 of its creation although the window opens at 09:30; the window
    // gives just the length, 09:30 to 11:00 being 90 minutes.
    AttendanceEvent recurring = event(6, EventType::recurring);
    recurring.timeConstraint = window(QTime(9, 30), QTime(11, 0));
    recurring.createdAt = at(2025, 3, 2, 7, 45);
    auto items = calendar_items::attendanceItems(recurring, range, none);
    ASSERT_EQ(items.size(), 1U);
    EXPECT_EQ(items[0].id, "ATTENDANCE_6");
    EXPECT_EQ(items[0].dateTime, at(2025, 3, 2, 7, 45));
    EXPECT_EQ(items[0].durationMinutes, 90);
    recurring.recurrenceStartDate = at(2025, 4, 1, 6);
    items = calendar_items::attendanceItems(recurring, range, none);
    ASSERT_EQ(items.size(), 1U);
    EXPECT_EQ(items[0].dateTime, at(2025, 4, 1, 6));
}

TEST(CalendarItems, OccurrencesTakeTheWindowStartAndCarryMidnightInTheirIds)
{
    const AttendanceRange range{at(2025, 2, 1), at(2025, 8, 31)};
    QDateTime askedStart, askedFirst, askedLast;
    // Stands in for the recurrence rules: it notes what it is asked and returns two fixed
    // midnights, so the checks cover the arguments passed in and the items made from the answer.
    // It writes to the locals above by reference.
    const OccurrenceGenerator twoDays = [&](const RecurrencePattern&, const QDateTime& start, const QDateTime& first,
                                            const QDateTime& last) {
        askedStart = start;
        askedFirst = first;
        askedLast = last;
        return std::vector<QDateTime>{at(2025, 3, 4), at(2025, 8, 31)};
    };
    AttendanceEvent e = event(12, EventType::scheduledInterval);
    e.recurrencePattern = RecurrencePattern{};
    e.description = QStringLiteral("Pool B");
    e.timeConstraint = window(QTime(9, 30), QTime(11, 0));
    auto items = calendar_items::attendanceItems(e, range, twoDays);
    // With no recurrence start the series begins at creation, even though that is before the
    // range. The range itself is handed over as it is, without the extra day that single dates
    // get.
    EXPECT_EQ(askedStart, e.createdAt);
    EXPECT_EQ(askedFirst, range.start);
    EXPECT_EQ(askedLast, range.end);
    ASSERT_EQ(items.size(), 2U);
    // The id holds the midnight the generator returned, not the 09:30 shown, so the window's hours
    // don't enter it. The number is computed here because it depends on the machine's time zone.
    EXPECT_EQ(items[0].id, "ATTENDANCE_12_" + QString::number(at(2025, 3, 4).toMSecsSinceEpoch()));
    EXPECT_EQ(items[0].dateTime, at(2025, 3, 4, 9, 30));
    EXPECT_EQ(items[0].durationMinutes, 90);
    EXPECT_EQ(items[0].description, "Pool B");
    EXPECT_EQ(items[0].color, OrderEvent::kPendingColor);
    EXPECT_FALSE(items[0].isCompleted || items[0].isCancelled || items[0].isPostponed);
    // Kept although 09:30 on the last day is past the range's end at midnight.
    EXPECT_EQ(items[1].dateTime, at(2025, 8, 31, 9, 30));
    // The event id is read up to the second underscore, so both occurrences lead back to event 12.
    for (const auto& item : items) EXPECT_EQ(calendar_items::attendanceEventId(item.id), 12);

    e.timeConstraint = window(QTime(9, 30), QTime(11, 0), true);  // open time: midnight, no length
    e.description.reset();
    // A recurrence start, once set, replaces the creation time as the start of the series.
    e.recurrenceStartDate = at(2025, 2, 10);
    items = calendar_items::attendanceItems(e, range, twoDays);
    EXPECT_EQ(askedStart, at(2025, 2, 10));
    ASSERT_EQ(items.size(), 2U);
    EXPECT_EQ(items[0].dateTime, at(2025, 3, 4));
    EXPECT_FALSE(items[0].durationMinutes.has_value());
    EXPECT_EQ(items[0].description, "");

    // Other kinds of items lead to no event.
    EXPECT_EQ(calendar_items::attendanceEventId("ATTENDANCE_12"), 12);
    EXPECT_FALSE(calendar_items::attendanceEventId("TASK_12").has_value());
    EXPECT_FALSE(calendar_items::attendanceEventId("ATTENDANCE_x").has_value());
}

TEST(CalendarItems, TaskItemsKeepCompletionOfPostponedCopies)
{
    Task t;
    t.id = 5;
    t.title = QStringLiteral("Call");
    t.dateTime = at(2025, 3, 7, 23, 59);
    t.isCompleted = true;
    t.isPostponed = true;
    t.durationMinutes = 45;
    t.originalTaskId = QStringLiteral("3");
    OrderEvent item = calendar_items::taskItem(t);
    EXPECT_EQ(item.id, "TASK_5");
    EXPECT_TRUE(item.isCompleted);  // the postponed task is the live one
    EXPECT_TRUE(item.isPostponed);
    EXPECT_EQ(item.durationMinutes, 45);
    EXPECT_EQ(item.originalOrderId, "3");
    // Nothing about payment was set on the task; its item still comes out as paid, with a total of
    // zero.
    EXPECT_EQ(item.paymentStatus, "paid");
    EXPECT_EQ(item.total, 0.0);
    // Cancelling wins over completion: the task's own completed flag is still true here. The
    // cancelled task goes on into the index below and is counted there.
    t.isCancelled = true;
    EXPECT_FALSE(calendar_items::taskItem(t).isCompleted);

    // The day index: orders first, then tasks; 23:59 stays on its day.
    OrderEvent order;
    order.id = QStringLiteral("9");
    order.dateTime = at(2025, 3, 7, 12);
    const std::vector<OrderEvent> orders{order};
    const std::vector<Task> tasks{t};
    const CalendarDayIndex index(orders, tasks);
    // The lookup takes the lists again, so pass the same ones the index was built from.
    const auto day = index.eventsFor(QDate(2025, 3, 7), orders, tasks);
    ASSERT_EQ(day.size(), 2U);
    EXPECT_EQ(day[0].id, "9");
    EXPECT_EQ(day[1].id, "TASK_5");
    EXPECT_EQ(index.countFor(QDate(2025, 3, 7)), 2);
    EXPECT_TRUE(index.eventsFor(QDate(2025, 3, 8), orders, tasks).empty());
    EXPECT_EQ(calendar_items::dayKey(at(2025, 3, 7, 23, 59)), "2025-03-07");
}

}  // namespace
}  // namespace orvo
