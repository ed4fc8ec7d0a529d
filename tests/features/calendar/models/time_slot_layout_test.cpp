/*
 * Checks how a day's tasks and orders end up on a calendar grid. Orders are turned into tasks and
 * gathered with the day's own, overlapping items are spread over lanes, and placeItems turns lanes
 * and times into rectangles. Further tests cover what builds on the same slots: scroll targets,
 * counts of items out of view, the highlight, the current slot, weeks and history lines. The
 * helpers fix the day and a grid from 6:00 to 22:00, so positions can be worked out by hand, and
 * the current time is passed in where it matters.
 */
#include "app/features/calendar/models/time_slot_layout.h"

#include "tests/features/nursery/local_zone.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

const QDate kDay(2025, 3, 5);  // a Wednesday

QDateTime on(const QDate& day, int h, int m, int s = 0)
{
    return QDateTime(day, QTime(h, m, s));
}

Task item(qint64 id, int h, int m, int minutes = 30, const QDate& day = kDay)
{
    Task t;
    t.id = id;
    t.title = QStringLiteral("Task %1").arg(id);
    t.dateTime = on(day, h, m);
    t.durationMinutes = minutes;
    return t;
}

OrderEvent order(const QString& id, int h, int m, const QDate& day = kDay)
{
    OrderEvent o;
    o.id = id;
    o.title = QStringLiteral("Order #%1").arg(id);
    o.dateTime = on(day, h, m);
    return o;
}

// The default grid has (22 - 6) * 60 / 30 = 32 slots, numbered 0 to 31.
SlotRange range(int start = 6, int end = 22, int length = 30)
{
    return SlotRange{length, start, end, (end - start) * 60 / length};
}

// Gives the lanes in the order of the ids asked for. An id that was not placed adds nothing, so
// the result comes out shorter and the comparison fails.
std::vector<int> lanesOf(const std::vector<PositionedTask>& placed, const std::vector<qint64>& ids)
{
    std::vector<int> lanes;
    for (qint64 id : ids)
        for (const auto& p : placed)
            if (p.task.id == id) lanes.push_back(p.lane);
    return lanes;
}

TEST(TimeSlotLayout, OrdersBecomeTaskItems)
{
    struct Case {
        QString id;
        std::optional<qint64> taskId;
        QString category;
    };
    // The number is read from the id: a bare one or one after TASK_ makes an order, one after
    // ATTENDANCE_ makes an attendance, and a further part such as _1741160000000 is left out. An
    // id like 12_POSTPONED_99 gives no task.
    const Case cases[] = {{"42", 42, "order"},
                          {"ATTENDANCE_7", 7, "attendance"},
                          {"ATTENDANCE_7_1741160000000", 7, "attendance"},
                          {"TASK_9", 9, "order"},
                          {"12_POSTPONED_99", std::nullopt, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        OrderEvent o = order(c.id, 9, 0);
        o.isPostponed = true;
        o.originalOrderId = QStringLiteral("3");
        const auto converted = TimeSlotLayout::convertOrderEventToTask(o);
        ASSERT_EQ(converted.has_value(), c.taskId.has_value());
        if (!converted) continue;
        EXPECT_EQ(converted->id, *c.taskId);
        EXPECT_EQ(converted->category, c.category);
        // The order in this loop sets no length of its own and gets 30 minutes; the attendance
        // below brings 90 and keeps them.
        EXPECT_EQ(converted->durationMinutes, 30);
        EXPECT_EQ(converted->priority, QStringLiteral("medium"));
        EXPECT_TRUE(converted->isPostponed);
        EXPECT_EQ(converted->originalTaskId, QStringLiteral("3"));
    }
    OrderEvent attendance = order("ATTENDANCE_5", 8, 0);
    attendance.durationMinutes = 90;
    EXPECT_EQ(TimeSlotLayout::convertOrderEventToTask(attendance)->durationMinutes, 90);
}

TEST(TimeSlotLayout, GatheringTakesTheDaysTasksThenItsOrders)
{
    const std::vector<Task> tasks{item(1, 9, 0), item(2, 9, 0, 30, kDay.addDays(1)), item(3, 7, 0)};
    std::vector<OrderEvent> orders{order("10", 8, 0), order("11", 8, 0, kDay.addDays(-1)), order("bad", 8, 0)};
    // A cancelled order is still gathered, which is why 10 is in the expected list. Order 11 lies
    // on the day before and "bad" holds no number, so both drop out.
    orders[0].isCancelled = true;
    const auto items = TimeSlotLayout::itemsForDay(kDay, tasks, orders);
    std::vector<qint64> ids;
    for (const Task& t : items) ids.push_back(t.id);
    // Items keep the order they were given in: task 1 at 9:00 stays ahead of task 3 at 7:00, and
    // orders follow the tasks.
    EXPECT_EQ(ids, (std::vector<qint64>{1, 3, 10}));
}

TEST(TimeSlotLayout, LanesAndOverlaps)
{
    // Touching is not overlapping.
    EXPECT_FALSE(TimeSlotLayout::tasksOverlap(item(1, 9, 0, 60), item(2, 10, 0)));
    auto placed = TimeSlotLayout::resolveOverlaps({item(1, 9, 0, 60), item(2, 10, 0)});
    // The second item starts the minute the first one ends and so takes over lane 0.
    EXPECT_EQ(lanesOf(placed, {1, 2}), (std::vector<int>{0, 0}));
    EXPECT_EQ(placed.front().laneCount, 1);

    // C overlaps B but not A; the 15:00 item overlaps nothing yet shares the day's two lanes.
    placed = TimeSlotLayout::resolveOverlaps({item(3, 10, 0, 60), item(1, 9, 0, 60), item(2, 9, 30, 60), item(4, 15, 0)});
    // The input is out of order on purpose. By start time item 1 takes lane 0, item 2 at 9:30
    // needs lane 1, and item 3 at 10:00 finds lane 0 free again because item 1 has just ended.
    EXPECT_EQ(lanesOf(placed, {1, 2, 3, 4}), (std::vector<int>{0, 1, 0, 0}));
    for (const auto& p : placed) EXPECT_EQ(p.laneCount, 2);
    // Lane by lane, within a lane in joining order.
    std::vector<qint64> order;
    for (const auto& p : placed) order.push_back(p.task.id);
    EXPECT_EQ(order, (std::vector<qint64>{1, 3, 4, 2}));

    const auto layout = TimeSlotLayout::placeItems(kDay, {item(3, 10, 0, 60), item(1, 9, 0, 60), item(2, 9, 30, 60),
                                                          item(4, 15, 0)},
                                                   400, range(), TimeSlotGeometry::day, {});
    for (const auto& p : layout.placements)
        if (p.task.id == 4) {
            // Item 4 has its time to itself, yet it gets half of the 400 px, less a gap of 8,
            // because the width follows the lane count of the whole day.
            EXPECT_DOUBLE_EQ(p.rect.width(), 200 - 8);
        }
    EXPECT_TRUE(TimeSlotLayout::resolveOverlaps({}).empty());
}

TEST(TimeSlotLayout, OverflowShowsFourLanesFromTheOffset)
{
    std::vector<Task> five;
    // The starts are five minutes apart and each item lasts an hour, so all five overlap and item
    // n stands in lane n - 1.
    for (int i = 0; i < 5; ++i) five.push_back(item(i + 1, 9, i * 5, 60));
    const auto layout = TimeSlotLayout::placeItems(kDay, five, 400, range(), TimeSlotGeometry::day, {});
    EXPECT_TRUE(layout.overflow);
    EXPECT_EQ(layout.laneCount, 5);
    EXPECT_EQ(layout.hiddenLanes, 1);
    ASSERT_EQ(layout.placements.size(), 4u);
    // Four lanes share the 400 px: 100 each, less the gap of 8.
    for (const auto& p : layout.placements) EXPECT_DOUBLE_EQ(p.rect.width(), 100 - 8);
    for (const auto& p : layout.placements) EXPECT_NE(p.task.id, 5);

    int offset = 0;
    std::vector<int> steps;
    for (int i = 0; i < 5; ++i) steps.push_back(offset = TimeSlotLayout::stepLaneOffset(offset, 5, true));
    // The offset wraps around: after lane 4 it returns to 0, and a step back from 0 leads to 4.
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 0}));
    EXPECT_EQ(TimeSlotLayout::stepLaneOffset(0, 5, false), 4);

    // One step right: lanes 1..4 are drawn, lane 4 (item 5) in the last column.
    const auto shifted = TimeSlotLayout::placeItems(kDay, five, 400, range(), TimeSlotGeometry::day, {}, 1);
    ASSERT_EQ(shifted.placements.size(), 4u);
    for (const auto& p : shifted.placements) {
        EXPECT_NE(p.task.id, 1);
        if (p.task.id == 5) {
            // The last of the four columns starts at 3 * 100, and 4 px, half of the gap, stand
            // before the item.
            EXPECT_DOUBLE_EQ(p.rect.left(), 3 * 100 + 4);
        }
    }

    // The week: overflow from four lanes, thirds of the column; three show no pill.
    std::vector<Task> four(five.begin(), five.begin() + 4);
    const auto week = TimeSlotLayout::placeItems(kDay, four, 150, range(), TimeSlotGeometry::week, {});
    EXPECT_TRUE(week.overflow);
    EXPECT_EQ(week.hiddenLanes, 1);
    EXPECT_EQ(week.placements.size(), 3u);
    // A week column of 150 px gives three lanes of 50 each, and the gap is 4 where the day has 8.
    for (const auto& p : week.placements) EXPECT_DOUBLE_EQ(p.rect.width(), 50 - 4);
    std::vector<Task> three(five.begin(), five.begin() + 3);
    EXPECT_FALSE(TimeSlotLayout::placeItems(kDay, three, 150, range(), TimeSlotGeometry::week, {}).overflow);
}

TEST(TimeSlotLayout, PlacementOfSingleItems)
{
    struct Case {
        const char* name;
        Task task;
        const TimeSlotGeometry* geometry;
        bool drawn;
        double top, height;
        bool startsIn, endsIn;
    };
    // A half-hour slot is 80 px high in the day and 40 in the week. 9:10 is 190 minutes past 6:00,
    // so its top is 80 * 190 / 30. Ten minutes would be 26.67 px in the day and 13.33 in the week,
    // and are raised to 30 and 20 so that the item can still be seen. 21:30 is slot 31, and its
    // hour keeps the full 160 px although the grid ends after 80.
    const Case cases[] = {
        {"09:10 from 06:00", item(1, 9, 10), &TimeSlotGeometry::day, true, 80.0 * 190 / 30, 80, true, true},
        {"10 minutes, day", item(1, 9, 0, 10), &TimeSlotGeometry::day, true, 480, 30, true, true},
        {"10 minutes, week", item(1, 9, 0, 10), &TimeSlotGeometry::week, true, 240, 20, true, true},
        {"05:30 not drawn", item(1, 5, 30), &TimeSlotGeometry::day, false, 0, 0, false, true},
        {"05:50 above the grid", item(1, 5, 50), &TimeSlotGeometry::day, true, -80.0 * 10 / 30, 80, false, true},
        {"05:50 in the week", item(1, 5, 50), &TimeSlotGeometry::week, true, -40.0 * 10 / 30, 40, false, true},
        {"runs past 22:00", item(1, 21, 30, 60), &TimeSlotGeometry::day, true, 80 * 31, 160, true, false},
        {"22:00 not drawn", item(1, 22, 0), &TimeSlotGeometry::day, false, 0, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto layout = TimeSlotLayout::placeItems(kDay, {c.task}, 300, range(), *c.geometry, {});
        ASSERT_EQ(layout.placements.size(), c.drawn ? 1u : 0u);
        if (!c.drawn) continue;
        const auto& p = layout.placements.front();
        // Tops such as 506.67 are fractions, so they are compared with a tolerance; the heights
        // come out even and are compared as doubles.
        EXPECT_NEAR(p.rect.top(), c.top, 0.01);
        EXPECT_DOUBLE_EQ(p.rect.height(), c.height);
        EXPECT_EQ(p.startsInRange, c.startsIn);
        EXPECT_EQ(p.endsInRange, c.endsIn);
    }
    EXPECT_NEAR(80.0 * 190 / 30, 506.67, 0.01);

    // The shown length: a live resize or an override, never the stored one then.
    const auto shown = TimeSlotLayout::placeItems(kDay, {item(7, 9, 0, 30)}, 300, range(), TimeSlotGeometry::day,
                                                  [](const Task&) { return 45; });
    // The callback's 45 minutes decide the height, 45 / 30 * 80 = 120; the stored 30 would give
    // 80.
    EXPECT_DOUBLE_EQ(shown.placements.front().rect.height(), 120);
}

TEST(TimeSlotLayout, SlotOfATimeAndBands)
{
    const SlotRange r = range();
    EXPECT_EQ(TimeSlotLayout::slotForTime(on(kDay, 5, 30), r), std::nullopt);
    // 5:50 lies a third of a slot before the grid and is cut towards zero, so it counts as slot 0,
    // while 5:30 is a full slot early and has none.
    EXPECT_EQ(TimeSlotLayout::slotForTime(on(kDay, 5, 50), r), 0);
    EXPECT_EQ(TimeSlotLayout::slotForTime(on(kDay, 21, 59), r), 31);
    EXPECT_EQ(TimeSlotLayout::slotForTime(on(kDay, 22, 0), r), std::nullopt);
    EXPECT_EQ(TimeSlotLayout::pixelPositionForTime(on(kDay, 5, 30), r, 80), -80);
    // The position is the top of the slot that holds the time: 9:10 falls in slot 6, so 480, where
    // placeItems puts the item itself at 506.67.
    EXPECT_EQ(TimeSlotLayout::pixelPositionForTime(on(kDay, 9, 10), r, 80), 480);
    // Unlike slotForTime, scrolling accepts no start before the grid, not even one less than a
    // slot early.
    EXPECT_EQ(TimeSlotLayout::scrollIndexFor(on(kDay, 5, 50), r), std::nullopt);
    EXPECT_EQ(TimeSlotLayout::scrollIndexFor(on(kDay, 15, 0), r), 18);

    // 05:30 counts above at every offset; 05:50 (position 0) only once scrolled.
    const std::vector<QDateTime> starts{on(kDay, 5, 30), on(kDay, 5, 50), on(kDay, 20, 0)};
    struct Case {
        double offset, viewport;
        int above, below;
    };
    // 20:00 is slot 28 and stands at 2240 px. It is below a view that ends at 800 or 810, but
    // inside one that runs from 1000 to 2560.
    for (const Case& c : {Case{0, 800, 1, 1}, Case{10, 800, 2, 1}, Case{1000, 1560, 2, 0}}) {
        SCOPED_TRACE(c.offset);
        const auto counts = TimeSlotLayout::countAboveBelow(starts, r, TimeSlotGeometry::day, c.offset, c.viewport);
        EXPECT_EQ(counts.above, c.above);
        EXPECT_EQ(counts.below, c.below);
    }
    // 9:00 stands at 480 px, inside the view from 400 to 1000; 16:00 stands at 1600 and is out of
    // it.
    EXPECT_TRUE(TimeSlotLayout::highlightInView(on(kDay, 9, 0), r, TimeSlotGeometry::day, 400, 600));
    EXPECT_FALSE(TimeSlotLayout::highlightInView(on(kDay, 16, 0), r, TimeSlotGeometry::day, 400, 600));
}

TEST(TimeSlotLayout, HighlightWithinTheMinuteOfOrdersOnly)
{
    const QDateTime at14 = on(kDay, 14, 0);
    Task o = *TimeSlotLayout::convertOrderEventToTask(order("5", 14, 0));
    // Half a minute later is still the same minute and is highlighted; 14:01 below is not.
    o.dateTime = on(kDay, 14, 0, 30);
    EXPECT_TRUE(TimeSlotLayout::shouldHighlight(o, true, at14));
    EXPECT_FALSE(TimeSlotLayout::shouldHighlight(o, false, at14));
    EXPECT_FALSE(TimeSlotLayout::shouldHighlight(o, true, std::nullopt));
    o.dateTime = on(kDay, 14, 1);
    EXPECT_FALSE(TimeSlotLayout::shouldHighlight(o, true, at14));
    // This task has the id and the time of the order above but is no order, so it stays plain.
    EXPECT_FALSE(TimeSlotLayout::shouldHighlight(item(5, 14, 0), true, at14));
}

TEST(TimeSlotLayout, ScrollTargetIsTheEarliestOpenItem)
{
    // Weeks start on Monday, so index 1 is Tuesday 4 March and index 2 is Wednesday 5 March.
    const auto week = TimeSlotLayout::weekDays(kDay);
    const std::vector<QDate> days(week.begin(), week.end());
    const QDate tuesday = week[1], wednesday = week[2];
    std::vector<Task> tasks{item(1, 8, 0, 30, wednesday), item(2, 15, 0, 30, tuesday), item(3, 6, 0, 30, tuesday)};
    // The completed item is the earliest of all and has to be passed over. Of the rest Tuesday
    // 15:00 wins over Wednesday 8:00, because the day counts before the hour.
    tasks[2].isCompleted = true;
    EXPECT_EQ(TimeSlotLayout::firstOpenItem(days, tasks, {}), on(tuesday, 15, 0));

    std::vector<OrderEvent> orders{order("1", 7, 0, tuesday), order("2", 15, 0, tuesday)};
    orders[0].isCancelled = true;  // never a target
    EXPECT_EQ(TimeSlotLayout::firstOpenItem(days, tasks, orders), on(tuesday, 15, 0));
    // At 15:00 the order only tied with the task; an hour earlier it becomes the target, so tasks
    // and orders compete on equal terms.
    orders[1].dateTime = on(tuesday, 14, 0);
    EXPECT_EQ(TimeSlotLayout::firstOpenItem(days, tasks, orders), on(tuesday, 14, 0));

    // A cancelled task can be a target; items outside the days are not.
    std::vector<Task> cancelled{item(4, 9, 0, 30, kDay.addDays(14)), item(5, 10, 0, 30, wednesday)};
    cancelled[1].isCancelled = true;
    EXPECT_EQ(TimeSlotLayout::firstOpenItem(days, cancelled, {}), on(wednesday, 10, 0));
    EXPECT_EQ(TimeSlotLayout::firstOpenItem({kDay.addDays(30)}, tasks, orders), std::nullopt);
    // The three starts are the cancelled task on Wednesday and both Tuesday orders, the cancelled
    // one included. This list is wider than the choice of a scroll target; only the task two weeks
    // later is left out.
    EXPECT_EQ(TimeSlotLayout::startsOnDays(days, cancelled, orders).size(), 3u);
}

TEST(TimeSlotLayout, WeeksAndDaysByTheCalendar)
{
    // 9 March is a Sunday and closes the week that began on Monday the 3rd; it does not open a new
    // one.
    const auto fromSunday = TimeSlotLayout::weekDays(QDate(2025, 3, 9));
    EXPECT_EQ(fromSunday.front(), QDate(2025, 3, 3));
    EXPECT_EQ(fromSunday.back(), QDate(2025, 3, 9));
    EXPECT_EQ(TimeSlotLayout::weekDays(QDate(2025, 3, 3)).front(), QDate(2025, 3, 3));

    const test::LocalZone zone("Asia/Beirut");
    // Midnight of 26 October comes twice' worth: 25 October lasts 25 hours.
    const QDateTime first = TimeSlotLayout::addDaysKeepingTime(QDateTime(QDate(2025, 10, 25), QTime(0, 0)), 1);
    // Adding 24 hours instead of a calendar day would stop at 23:00 on the 25th, and the column
    // for the 26th would be lost.
    EXPECT_EQ(first.date(), QDate(2025, 10, 26));
    EXPECT_EQ(TimeSlotLayout::addDaysKeepingTime(first, 1).date(), QDate(2025, 10, 27));
    const auto week = TimeSlotLayout::weekDays(QDateTime(QDate(2025, 10, 20), QTime(0, 0)).date());
    for (int i = 0; i < 7; ++i) EXPECT_EQ(week[std::size_t(i)], QDate(2025, 10, 20 + i));
    const QDateTime nextWeek = TimeSlotLayout::addDaysKeepingTime(QDateTime(QDate(2025, 10, 20), QTime(0, 0)), 7);
    // The seven days cross the clock change and still end at midnight, so moving by a week keeps
    // the time of day.
    EXPECT_EQ(nextWeek, QDateTime(QDate(2025, 10, 27), QTime(0, 0)));
}

TEST(TimeSlotLayout, CurrentSlotByTheClock)
{
    // The slots cover the full 24 hours, so the last one runs from 23:30 to midnight. Its end
    // falls on the next date, which must not make 23:45 miss it or let it match the next day's
    // column.
    const auto daySlots = generateTimeSlotsForDay(on(kDay, 0, 0), 30, 0, 24);
    EXPECT_TRUE(TimeSlotLayout::isCurrentSlot(kDay, daySlots.back(), on(kDay, 23, 45)));
    EXPECT_FALSE(TimeSlotLayout::isCurrentSlot(kDay.addDays(1), daySlots.back(), on(kDay, 23, 45)));
    EXPECT_FALSE(TimeSlotLayout::isCurrentSlot(kDay, daySlots.back(), on(kDay, 23, 29)));
    // A list generated on another day serves every column.
    EXPECT_TRUE(TimeSlotLayout::isCurrentSlot(kDay.addDays(3), daySlots[18], on(kDay.addDays(3), 9, 0)));
}

TEST(TimeSlotLayout, HistoryLinesOfMovesAndOverrides)
{
    const QDateTime now = on(kDay, 8, 5);
    const QDate monday(2025, 3, 3), thursday(2025, 3, 6);
    struct Case {
        QDateTime from, to;
        const char* line;
    };
    // A line names only what changed: times for a move within a day, dates for a move to another
    // day at the same hour, and both when both differ. The stamp in brackets is the moment of the
    // change and not a time of the task.
    const Case cases[] = {
        {on(kDay, 9, 10), on(kDay, 9, 0), "[Mar 5, 8:05 AM] Rescheduled from 9:10 AM to 9:00 AM"},
        {on(monday, 9, 0), on(thursday, 9, 0), "[Mar 5, 8:05 AM] Rescheduled from Mar 3 to Mar 6"},
        {on(monday, 9, 0), on(thursday, 14, 0), "[Mar 5, 8:05 AM] Rescheduled from Mar 3, 9:00 AM to Mar 6, 2:00 PM"},
        {on(monday, 9, 0), on(monday, 14, 0), "[Mar 5, 8:05 AM] Rescheduled from 9:00 AM to 2:00 PM"},
    };
    for (const Case& c : cases) EXPECT_EQ(TimeSlotLayout::moveHistoryLine(c.from, c.to, now), c.line);
    EXPECT_EQ(TimeSlotLayout::durationHistoryLine(30, 45, now), "[Mar 5, 8:05 AM] Duration changed from 30m to 45m");

    QHash<qint64, int> overrides{{1, 45}, {2, 60}, {3, 20}};
    // An override goes once the stored length has caught up with it, as with item 1 at 45 minutes.
    // Item 2 is still stored with 30 against 60, and item 3 is not among the tasks, so both
    // overrides stay.
    TimeSlotLayout::pruneOverrides(overrides, {item(1, 9, 0, 45), item(2, 9, 0, 30)});
    EXPECT_EQ(overrides, (QHash<qint64, int>{{2, 60}, {3, 20}}));
}

}  // namespace
}  // namespace orvo
