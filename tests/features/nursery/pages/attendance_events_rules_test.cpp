// The attendance events page's rules without a database: the week
// calendar's slots, positions, clusters, lanes, overflow rotation, week
// title and current-time line; the settings dialog's interval; the card's
// colours and texts; the event filter.
#include "app/features/nursery/pages/attendance_event_list_model.h"
#include "app/features/nursery/pages/attendance_events_page.h"
#include "app/features/nursery/pages/event_card_delegate.h"
#include "app/features/nursery/widgets/attendance_calendar_view.h"
#include "app/features/nursery/widgets/calendar_settings_dialog.h"
#include "app/features/nursery/widgets/event_colors.h"
#include "app/l10n/locale_service.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"
#include "tests/support/try_wait.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace orvo {
namespace {

// Monday 30 December 2024.
const QDate kCalendarMonday(2024, 12, 30);

// Builds the event that the other tests start from and then alter. A missing start or end stays
// unset in the constraint, yet the constraint itself is present either way, so callers may write
// through timeConstraint and recurrencePattern without checking them.
AttendanceEvent calendarDaily(const QString& name, std::optional<QTime> start, std::optional<QTime> end)
{
    AttendanceEvent e;
    // The id derives from the name, so two events with the same name would share an id. The filter
    // test relies on distinct names giving distinct ids.
    e.id = qHash(name);
    e.name = name;
    e.eventType = EventType::recurring;
    e.recurrencePattern = RecurrencePattern{};
    // The series starts a year before the calendar week under test, so the default pattern puts
    // the event on all seven of its days.
    e.recurrenceStartDate = QDate(2024, 1, 1).startOfDay();
    TimeConstraint c;
    if (start) c.startTime = TimeConstraint::timeOfDay(*start);
    if (end) c.endTime = TimeConstraint::timeOfDay(*end);
    e.timeConstraint = c;
    return e;
}

// The blocks of Monday, left to right, with the names of their events.
std::vector<std::pair<QString, QRectF>> mondayBlocks(const std::vector<AttendanceEvent>& events,
                                                     const QHash<QString, int>& offsets = {})
{
    // Default settings and a 120 pixel column are fixed here, and the expected widths and heights
    // in the callers are worked out from them. The offsets default to none, which means no cluster
    // has been rotated.
    const WeekLayout layout = WeekCalendarLayout::layoutWeek(events, kCalendarMonday, {}, 120, offsets);
    std::vector<std::pair<QString, QRectF>> out;
    // A block refers to its event by index into the list passed in, so the name has to be looked
    // up in that same list. Day 0 is Monday.
    for (const CalendarBlock& b : layout.blocks)
        if (b.day == 0) out.emplace_back(events[std::size_t(b.event)].name, b.rect);
    return out;
}

TEST(WeekCalendarLayoutTest, SlotsAndBlockGeometryFollowTheSettings)
{
    // The defaults run from 07:00 to 18:00 in steps of 30 minutes: 660 / 30 = 22 slots, and at 40
    // pixels a slot the column is 880 high.
    EXPECT_EQ(WeekCalendarLayout::timeSlots({}).size(), 22u);
    EXPECT_EQ(WeekCalendarLayout::slotCount({}) * WeekCalendarLayout::kSlotHeight, 880);
    // A part slot at the end counts as a whole one: 07:10 to 18:00 is 650 minutes, 21.67 slots, so
    // 22.
    EXPECT_EQ(WeekCalendarLayout::slotCount({30, QTime(7, 10), QTime(18, 0)}), 22);
    // An end before the start gives no slots rather than a negative count.
    EXPECT_EQ(WeekCalendarLayout::slotCount({30, QTime(18, 0), QTime(7, 0)}), 0);
    // 660 / 45 = 14.67 rounds up to 15 slots, and the last begins 14 * 45 = 630 minutes after
    // 07:00, at 17:30, although it would run past 18:00.
    EXPECT_EQ(WeekCalendarLayout::timeSlots({45, QTime(7, 0), QTime(18, 0)}).back(), QTime(17, 30));

    struct Case {
        QTime start, end;
        double top, height;
    };
    // A block is inset by 2 pixels at top and bottom. 09:00 is four slots down, so top is 4 * 40 +
    // 2 = 162; one hour is 80 - 4 = 76 and a quarter hour 20 - 4 = 16. Events wholly before or
    // after the visible hours are still drawn, 16 high, pinned to the first or last half slot:
    // 21.5 * 40 + 2 = 862, which ends at 878, 2 short of the column's end.
    for (const Case& c : {Case{QTime(9, 0), QTime(10, 0), 162, 76}, Case{QTime(9, 0), QTime(9, 15), 162, 16},
                          Case{QTime(5, 0), QTime(6, 0), 2, 16}, Case{QTime(20, 0), QTime(21, 0), 21.5 * 40 + 2, 16}}) {
        const auto blocks = mondayBlocks({calendarDaily("A", c.start, c.end)});
        // Stops the test here, because the lines below index the first block.
        ASSERT_EQ(blocks.size(), 1u) << c.start.toString().toStdString();
        EXPECT_DOUBLE_EQ(blocks[0].second.top(), c.top) << c.start.toString().toStdString();
        EXPECT_DOUBLE_EQ(blocks[0].second.height(), c.height) << c.start.toString().toStdString();
    }
    // Open time fills the column.
    AttendanceEvent open = calendarDaily("Open", std::nullopt, std::nullopt);
    // The flag is what marks open time; it is set on top of a constraint that has neither a start
    // nor an end.
    open.timeConstraint->isOpenTime = true;
    EXPECT_DOUBLE_EQ(mondayBlocks({open})[0].second.height(), 880 - 4);
    // The label keeps the event's real times, even where the block is too low to show them.
    EXPECT_EQ(WeekCalendarLayout::eventTime(calendarDaily("A", QTime(9, 0), QTime(9, 15))), "09:00 - 09:15");
}

TEST(WeekCalendarLayoutTest, OverlapsShareTheColumnInLanes)
{
    // Touching events keep the full width.
    auto touching = mondayBlocks({calendarDaily("A", QTime(9, 0), QTime(10, 0)), calendarDaily("B", QTime(10, 0), QTime(11, 0))});
    ASSERT_EQ(touching.size(), 2u);
    // The 6 pixels are the horizontal gap taken from the lane's width, here the whole 120 pixel
    // column.
    for (const auto& [name, rect] : touching) EXPECT_DOUBLE_EQ(rect.width(), 120 - 6) << name.toStdString();

    // A-B and B-C overlap: one cluster, A and C packed in lane 0, drawn A, C, B in thirds.
    auto chain = mondayBlocks({calendarDaily("A", QTime(9, 0), QTime(10, 0)), calendarDaily("B", QTime(9, 30), QTime(10, 30)),
                               calendarDaily("C", QTime(10, 15), QTime(11, 0))});
    ASSERT_EQ(chain.size(), 3u);
    // Sorted by left edge so that the check is about where the blocks are drawn, not about the
    // order in which the layout lists them.
    std::sort(chain.begin(), chain.end(), [](const auto& a, const auto& b) { return a.second.left() < b.second.left(); });
    EXPECT_EQ(chain[0].first, "A");
    EXPECT_EQ(chain[1].first, "C");
    EXPECT_EQ(chain[2].first, "B");
    // All three blocks get a third of the column, 120 / 3 = 40, less the same gap of 6. A and C do
    // not overlap, but they belong to one cluster through B, so neither is widened.
    for (const auto& [name, rect] : chain) EXPECT_DOUBLE_EQ(rect.width(), 40 - 6) << name.toStdString();
}

TEST(WeekCalendarLayoutTest, FiveOverlappingShowThreeAndARotatingBar)
{
    std::vector<AttendanceEvent> five;
    for (const char* n : {"E1", "E2", "E3", "E4", "E5"}) five.push_back(calendarDaily(QString::fromLatin1(n), QTime(9, 0), QTime(10, 0)));
    // No offsets are passed, so the cluster is at its unrotated start.
    const WeekLayout layout = WeekCalendarLayout::layoutWeek(five, kCalendarMonday, {}, 120, {});
    ASSERT_EQ(layout.overflows.size(), 7u);  // one bar per day: a daily series
    // Five events overlap and three are drawn, which leaves two behind the bar. The count is per
    // cluster, not for the week.
    EXPECT_EQ(layout.overflows[0].hidden, 2);
    EXPECT_EQ(layout.overflows[0].key, "0_4");
    EXPECT_EQ(mondayBlocks(five).size(), 3u);

    QDateTime clock(kCalendarMonday, QTime(8, 0));
    AttendanceCalendarView::Options o;
    // The view asks this function for the time instead of the system clock, so the result does not
    // depend on the day the test runs. The captured variable must outlive the view.
    o.clock = [&clock] { return clock; };
    AttendanceCalendarView view(std::move(o));
    // 60 pixels for the time column plus seven day columns of 120.
    view.resize(60 + 7 * 120, 600);
    view.setEvents(five);
    const auto firstShown = [&view] {
        // Takes the first Monday block in layout order, which is the event at the head of the
        // rotation.
        for (const CalendarBlock& b : view.layout().blocks)
            if (b.day == 0) return view.events()[std::size_t(b.event)].name;
        return QString();
    };
    EXPECT_EQ(firstShown(), "E1");
    // Five taps on a cluster of five go full circle back to E1. The layout is read again for every
    // tap, since a tap changes the rotation and with it the layout.
    for (int i = 0; i < 5; ++i) view.tapGrid(view.layout().overflows[0].rightArrow().center());
    EXPECT_EQ(firstShown(), "E1");
    // One step back from the start wraps to the last event instead of stopping at E1, so the
    // offset may not go negative unwrapped.
    view.tapGrid(view.layout().overflows[0].leftArrow().center());
    EXPECT_EQ(firstShown(), "E5");
}

TEST(WeekCalendarLayoutTest, DaysComeFromTheEventEngine)
{
    // Monthly from the 31st: only in months that have one.
    AttendanceEvent monthly = calendarDaily("M", QTime(9, 0), QTime(10, 0));
    // Only the frequency changes; the day of the month comes from the start date set next.
    monthly.recurrencePattern->frequency = RecurrenceFrequency::monthly;
    monthly.recurrenceStartDate = QDate(2024, 10, 31).startOfDay();
    // eventsByDay returns one list per event, holding the day columns it falls on, counted from
    // Monday as 0. Tuesday is therefore 1.
    EXPECT_EQ(WeekCalendarLayout::eventsByDay({monthly}, kCalendarMonday)[0], std::vector<int>{1});  // Tue 31 Dec
    // The week from 25 November contains the 30th, so a rule that moved the 31st to the month's
    // last day would show up here as a Saturday entry.
    EXPECT_TRUE(WeekCalendarLayout::eventsByDay({monthly}, QDate(2024, 11, 25))[0].empty());  // no 31 November

    // A series of three occurrences ends after the third, with no end date set.
    AttendanceEvent three = calendarDaily("T", QTime(9, 0), QTime(10, 0));
    // The start moves to the tested Monday because occurrences are counted from the start date;
    // from the helper's January start all three would be long past.
    three.recurrenceStartDate = kCalendarMonday.startOfDay();
    three.recurrencePattern->occurrences = 3;
    EXPECT_EQ(WeekCalendarLayout::eventsByDay({three}, kCalendarMonday)[0], (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(WeekCalendarLayout::eventsByDay({three}, kCalendarMonday.addDays(7))[0].empty());

    // Weekly on Monday and Wednesday; a custom pattern on its own dates.
    AttendanceEvent weekly = calendarDaily("W", QTime(9, 0), QTime(10, 0));
    weekly.recurrencePattern->frequency = RecurrenceFrequency::weekly;
    // Weekdays in the pattern count from 1 for Monday, while the returned columns count from 0, so
    // {1, 3} comes back as {0, 2}.
    weekly.recurrencePattern->daysOfWeek = std::vector<int>{1, 3};
    EXPECT_EQ(WeekCalendarLayout::eventsByDay({weekly}, kCalendarMonday)[0], (std::vector<int>{0, 2}));
    AttendanceEvent custom = calendarDaily("C", QTime(9, 0), QTime(10, 0));
    custom.recurrenceStartDate = kCalendarMonday.startOfDay();
    custom.recurrencePattern->frequency = RecurrenceFrequency::custom;
    // Every third day from Monday: columns 0, 3 and 6, that is Monday, Thursday and Sunday.
    custom.recurrencePattern->customPattern = QJsonObject{{"interval", 3}, {"unit", "days"}};
    EXPECT_EQ(WeekCalendarLayout::eventsByDay({custom}, kCalendarMonday)[0], (std::vector<int>{0, 3, 6}));
}

TEST(WeekCalendarLayoutTest, TheTitleNamesTheYearTheWeekEndsIn)
{
    // The week crosses the new year, and the year appears once, taken from Sunday 5 January.
    EXPECT_EQ(WeekCalendarLayout::weekTitle(kCalendarMonday), "Dec 30 - Jan 5, 2025");
    // Arabic: day first, the Arabic comma, Western digits (not the Arabic locale's own).
    LocaleService::instance().setLocale(QStringLiteral("ar"), false);
    const QString arabic = WeekCalendarLayout::weekTitle(kCalendarMonday);
    // The locale service is shared by the whole process, so English is put back before the checks;
    // later tests compare English texts.
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
    EXPECT_EQ(arabic, QString::fromUtf8("30 ديسمبر - 5 يناير، 2025"));
    // Sunday is the last day of its week, so it goes back six days, and a Monday stays where it
    // is.
    EXPECT_EQ(WeekCalendarLayout::weekStart(QDate(2025, 1, 5)), kCalendarMonday);  // a Sunday
    EXPECT_EQ(WeekCalendarLayout::weekStart(kCalendarMonday), kCalendarMonday);
}

TEST(WeekCalendarLayoutTest, TodayAndTheTimeLineOnlyInTheCurrentWeek)
{
    // Wednesday 1 January 2025 at 09:00, inside the week that starts on the tested Monday.
    QDateTime clock(kCalendarMonday.addDays(2), QTime(9, 0));
    AttendanceCalendarView::Options o;
    o.clock = [&clock] { return clock; };
    AttendanceCalendarView view(std::move(o));
    EXPECT_FALSE(view.todayButton()->isEnabled());
    ASSERT_TRUE(view.timeLine());
    // 09:00 is four half-hour slots below 07:00, 4 * 40 = 160. The line marks the exact time and
    // has no 2 pixel inset as blocks do.
    EXPECT_DOUBLE_EQ(*view.timeLine(), 160);
    view.nextWeek();
    EXPECT_TRUE(view.todayButton()->isEnabled());
    EXPECT_FALSE(view.timeLine());
    view.goToToday();
    EXPECT_EQ(view.weekStart(), kCalendarMonday);
    // The view reads the clock anew on each call, so changing the variable is enough. One minute
    // before the first slot there is no line, while the closing time itself, 18:00, still counts
    // as inside.
    clock.setTime(QTime(6, 59));
    EXPECT_FALSE(view.timeLine());
    clock.setTime(QTime(18, 0));
    EXPECT_TRUE(view.timeLine());
}

// The Today button, label and icon, is drawn in the primary colour while it
// leads to another week and in the secondary text colour while disabled in
// the current one (its label kept the primary colour there).
TEST(WeekCalendarLayoutTest, ADisabledTodayIsGreyLabelAndIcon)
{
    MaterialIcons::ensureLoaded();
    const ThemeData& theme = AppTheme::current();
    AttendanceCalendarView::Options o;
    o.clock = [] { return QDateTime(kCalendarMonday, QTime(9, 0)); };
    AttendanceCalendarView view(std::move(o));
    view.resize(900, 500);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // How many of the button's pixels are drawn wholly in `tone` (a glyph's
    // inside, a letter's stems).
    const auto inked = [&](const QColor& tone) {
        // Grabbing the button renders the widget alone, so other parts of the view that use the
        // same colours do not enter the count.
        const QImage shot = view.todayButton()->grab().toImage();
        int count = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) count += shot.pixelColor(x, y).rgb() == tone.rgb();
        return count;
    };
    const struct {
        bool currentWeek;
        // The order of the cases matters: the view opens in the current week, and the second case
        // moves the same view on by one.
        QColor tone, other;
    } cases[] = {{true, theme.colors.textSecondary, theme.scheme.primary},
                 {false, theme.scheme.primary, theme.colors.textSecondary}};
    for (const auto& c : cases) {
        if (!c.currentWeek) view.nextWeek();
        QCoreApplication::processEvents();
        ASSERT_EQ(view.todayButton()->isEnabled(), !c.currentWeek);
        EXPECT_GT(inked(c.tone), 20) << (c.currentWeek ? "current week" : "another week");
        // Not a single pixel may have the other colour, so a label and an icon in different tones
        // fail even if one of them is right.
        EXPECT_EQ(inked(c.other), 0) << (c.currentWeek ? "current week" : "another week");
    }
}

// Events that land while the grid is still gliding to the present hour win:
// the glide stops, and the grid rests above the morning's first event.
TEST(WeekCalendarLayoutTest, EventsLandingDuringTheScrollToNowKeepTheMorningInView)
{
    AttendanceCalendarView::Options o;
    o.clock = [] { return QDateTime(kCalendarMonday, QTime(14, 0)); };
    AttendanceCalendarView view(std::move(o));
    // Less height than the 880 pixel grid needs, so that there is something to scroll; the extra
    // 40 of width leave room beside the day columns.
    view.resize(60 + 7 * 120 + 40, 500);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // No events yet: the grid starts towards now.
    ORVO_TRY_VERIFY(!view.findChildren<QPropertyAnimation*>().isEmpty());
    view.setEvents({calendarDaily("Breakfast", QTime(7, 30), QTime(8, 0))});
    // The animation is found as a child object of the view, so its absence shows that the glide
    // has ended.
    ORVO_TRY_VERIFY(view.findChildren<QPropertyAnimation*>().isEmpty());
    QCoreApplication::processEvents();
    // 07:30 is one row down: the grid rests half a row above it.
    EXPECT_EQ(view.verticalScrollBar()->value(), 40 + 2 - 20);
}

TEST(WeekCalendarLayoutTest, TheWeekArrowsPointOutwardsAfterTheDirectionTurns)
{
    // An icon does not tell which glyph it was made from, so the test renders the expected glyph
    // at the same size and colour and compares images.
    const auto arrow = [](char16_t icon) {
        return MaterialIcons::icon(icon, AppTheme::current().scheme.onSurface, 20).pixmap(20, 20).toImage();
    };
    AttendanceCalendarView view({});
    const auto button = [&view](const char* tip) {
        for (QToolButton* b : view.findChildren<QToolButton*>())
            if (b->toolTip() == QLatin1String(tip)) return b->icon().pixmap(20, 20).toImage();
        // An unknown tooltip yields a null image, which differs from a drawn arrow and so fails
        // the comparison instead of crashing.
        return QImage();
    };
    struct Case {
        Qt::LayoutDirection direction;
        char16_t previous, next;
    };
    // The same view goes through both directions, so the icons must be replaced when the direction
    // changes and not merely chosen at construction. The two glyphs swap places between the cases.
    for (const Case& c : {Case{Qt::RightToLeft, 0xe5cc, 0xe5cb}, Case{Qt::LeftToRight, 0xe5cb, 0xe5cc}}) {
        view.setLayoutDirection(c.direction);
        EXPECT_EQ(button("Previous week"), arrow(c.previous)) << int(c.direction);
        EXPECT_EQ(button("Next week"), arrow(c.next)) << int(c.direction);
    }
}

TEST(WeekCalendarLayoutTest, TapsReachSlotsAndBlocksInBothDirections)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        std::vector<std::pair<QDate, QTime>> picked;
        std::vector<QString> tapped;
        AttendanceCalendarView::Options o;
        // 06:00 lies before the first slot, so no current-time line is drawn in the grid.
        o.clock = [] { return QDateTime(kCalendarMonday, QTime(6, 0)); };
        o.onSlotTap = [&picked](const QDateTime& day, QTime slot) { picked.emplace_back(day.date(), slot); };
        o.onEventTap = [&tapped](const AttendanceEvent& e, const QDateTime& day) {
            tapped.push_back(e.name + QLatin1Char('@') + day.date().toString(Qt::ISODate));
        };
        AttendanceCalendarView view(std::move(o));
        view.setLayoutDirection(direction);
        view.resize(60 + 7 * 120 + 40, 900);
        view.show();
        view.setEvents({calendarDaily("Swim", QTime(9, 0), QTime(10, 0))});
        const double width = view.viewport()->width();
        // Wednesday's column: the 10:00 row (row 6) and the Swim block at 09:00 (row 4), on the screen.
        const auto screenX = [&](double gridX) {
            // Right to left mirrors the whole viewport. The terms reduce to width - gridX, so the
            // spare width beyond the last column ends up on the left.
            return direction == Qt::RightToLeft ? 60 + 7 * view.dayWidth() - gridX + (width - (60 + 7 * view.dayWidth())) : gridX;
        };
        ASSERT_GE(width, 60 + 7 * view.dayWidth());
        // The header takes the top 50 pixels. Row 6 starts at 50 + 240 and holds 10:00, the first
        // slot after Swim has ended, so the click meets no block.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(int(screenX(60 + 2 * view.dayWidth() + 10)), 50 + 6 * 40 + 5));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(int(screenX(60 + 2 * view.dayWidth() + 10)), 50 + 4 * 40 + 10));
        // Exactly one slot was picked although there were two clicks: a tap on a block must not
        // also reach the slot beneath it.
        ASSERT_EQ(picked.size(), 1u) << int(direction);
        EXPECT_EQ(picked[0].first, kCalendarMonday.addDays(2));
        EXPECT_EQ(picked[0].second, QTime(10, 0));
        // The tap reports the day of the block that was hit, Wednesday 1 January, and not the
        // start date of the series.
        EXPECT_EQ(tapped, std::vector<QString>{"Swim@2025-01-01"});
    }
}

// A compact block hides its time: the time shows above the block after a
// short hover and goes when the pointer moves on; a taller block shows its
// time itself and gets no tip.
TEST(WeekCalendarLayoutTest, ACompactBlockShowsItsTimeAboveItAfterAShortHover)
{
    AttendanceCalendarView::Options o;
    o.clock = [] { return QDateTime(kCalendarMonday, QTime(6, 0)); };
    AttendanceCalendarView view(std::move(o));
    view.resize(60 + 7 * 120 + 40, 900);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.setEvents({calendarDaily("Swim", QTime(9, 0), QTime(9, 15)), calendarDaily("Art", QTime(11, 0), QTime(12, 0))});
    // The grid moves to its first event once the events land; the pointer
    // positions below are read from the grid's top.
    ORVO_TRY_VERIFY(view.verticalScrollBar()->value() > 0);
    view.verticalScrollBar()->setValue(0);
    // Looks the block up by its event's index, in the order passed to setEvents: 0 is Swim and 1
    // is Art. An event without a Monday block gives an empty rectangle.
    const auto monday = [&view](int event) {
        for (const CalendarBlock& b : view.layout().blocks)
            if (b.day == 0 && b.event == event) return b.rect;
        return QRectF();
    };
    const QRectF swim = monday(0);
    const QRectF art = monday(1);
    // A quarter hour is 16 pixels high. The tip checks below mean something only while this block
    // stays compact.
    ASSERT_LT(swim.height(), 24);
    // Block rectangles use the viewport's x, but their y starts at the grid's top, so the 50 pixel
    // header has to be added. This holds only with the scroll position at 0.
    const auto over = [](const QRectF& r) { return QPoint(int(r.left() + 10), int(50 + r.center().y())); };

    QTest::mouseMove(view.viewport(), over(art));
    EXPECT_FALSE(view.blockTipPending()) << "a tall block shows its time itself";
    QTest::mouseMove(view.viewport(), over(swim));
    EXPECT_TRUE(view.blockTipPending());
    // The tip comes up after a delay, so the test polls for up to five seconds; the text and
    // position checks need it visible.
    ASSERT_TRUE(QTest::qWaitFor([&view] { return view.blockTip()->isVisible(); }, 5000));
    EXPECT_EQ(view.blockTip()->text(), QStringLiteral("09:00 - 09:15"));
    const int blockTop = view.viewport()->mapToGlobal(QPoint(0, int(50 + swim.top()))).y();
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to get its edge. The gap
    // to the block is 4 pixels.
    EXPECT_EQ(view.blockTip()->geometry().bottom() + 1, blockTop - 4) << "above the block";
    // The tolerance absorbs the rounding of both centres to whole pixels.
    EXPECT_NEAR(view.blockTip()->geometry().center().x(), view.viewport()->mapToGlobal(QPoint(int(swim.center().x()), 0)).x(),
                1.5);
    QTest::mouseMove(view.viewport(), over(art));
    // Read straight after the move, without waiting: leaving the block hides the tip at once, and
    // the taller block starts no new one.
    EXPECT_FALSE(view.blockTip()->isVisible());
    EXPECT_FALSE(view.blockTipPending());
}

// A tall block's name wraps onto two lines at most, the second cut with an
// ellipsis; a low one keeps one line.
TEST(WeekCalendarLayoutTest, ABlockNameTakesAtMostItsLines)
{
    QFont f = QApplication::font();
    f.setPixelSize(11);
    f.setWeight(QFont::DemiBold);
    const QString longName = QStringLiteral("Swimming lessons for the youngest group of the morning class");
    struct Case {
        QString name;
        int maxLines;
        int lines;
        bool elided;
    };
    for (const Case& c : {Case{longName, 2, 2, true}, Case{longName, 1, 1, true},
                          Case{QStringLiteral("Swim"), 2, 1, false}}) {
        SCOPED_TRACE(c.name.toStdString() + " / " + std::to_string(c.maxLines));
        // 114 is the inner width of a full lane, 120 - 6. The same font is used for the
        // measurement below, as the line breaks depend on it.
        const QStringList lines = AttendanceCalendarView::nameLines(c.name, f, 114, c.maxLines);
        ASSERT_EQ(lines.size(), c.lines);
        EXPECT_EQ(lines.back().endsWith(QChar(0x2026)), c.elided);
        // The limit includes the ellipsis, so it has to be counted when the text is cut, not
        // appended to a line that is already full.
        for (const QString& line : lines) EXPECT_LE(QFontMetricsF(f).horizontalAdvance(line), 114.0);
        if (c.lines == 2) EXPECT_TRUE(c.name.startsWith(lines[0])) << "the first line is the name's start";
    }
}

TEST(CalendarSettingsDialogTest, TheCustomIntervalIsKeptInRange)
{
    CalendarSettingsDialog custom({45, QTime(7, 0), QTime(18, 0)});
    // 45 is not one of the offered intervals, so the dialog opens in custom mode with the number
    // filled in.
    EXPECT_TRUE(custom.isCustom());
    EXPECT_EQ(custom.customField()->text(), "45");
    EXPECT_EQ(custom.previewText(), "Calendar will display 15 time slots per day");
    struct Case {
        const char* typed;
        int stored;
    };
    // Numbers are clamped to 5 to 120, so 3 and -10 become 5 and 500 becomes 120. Text that is not
    // a number, or none at all, falls back to 30.
    for (const Case& c : {Case{"", 30}, Case{"3", 5}, Case{"500", 120}, Case{"-10", 5}, Case{"ab", 30}}) {
        custom.customField()->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(custom.result().intervalMinutes, c.stored) << c.typed;
    }
    // The field still holds "ab" from the last case, which alone would give 30. Choosing an
    // offered interval takes precedence over it.
    custom.chooseInterval(15);
    EXPECT_EQ(custom.result().intervalMinutes, 15);

    CalendarSettingsDialog plain({});
    EXPECT_FALSE(plain.isCustom());
    EXPECT_TRUE(plain.customField()->text().isEmpty());
    EXPECT_EQ(plain.previewText(), "Calendar will display 22 time slots per day");
}

TEST(EventCardTest, ColoursRecurrenceTextsAndOrdinals)
{
    AttendanceEvent weekly = calendarDaily("W", QTime(9, 0), std::nullopt);
    weekly.recurrencePattern->frequency = RecurrenceFrequency::weekly;
    // Not a valid colour, so the event gets the fallback colour expected below instead of an
    // invalid QColor.
    weekly.color = QStringLiteral("#ZZZ");
    EXPECT_EQ(EventColors::forEvent(weekly), QColor(0x00, 0x69, 0x5C));
    weekly.color = QStringLiteral("#E53935");
    EXPECT_EQ(EventColors::forEvent(weekly), QColor(0xE5, 0x39, 0x35));

    RecurrencePattern days;
    days.frequency = RecurrenceFrequency::weekly;
    days.daysOfWeek = std::vector<int>{1, 3, 5};
    EXPECT_EQ(EventCardDelegate::recurrenceText(days, std::nullopt), "Mon, Wed, Fri");
    RecurrencePattern monthly;
    monthly.frequency = RecurrenceFrequency::monthly;
    // The day comes from the date passed in, 22 March; with no date the text drops the bracket.
    EXPECT_EQ(EventCardDelegate::recurrenceText(monthly, QDate(2025, 3, 22).startOfDay()), "Monthly (22nd)");
    EXPECT_EQ(EventCardDelegate::recurrenceText(monthly, std::nullopt), "Monthly");
    QStringList ordinals;
    // The endings follow the last digit, except that 11, 12 and 13 take "th"; 21 to 23 and 31 show
    // that the exception stops there.
    for (int n : {1, 2, 3, 4, 11, 12, 13, 21, 22, 23, 31}) ordinals << EventCardDelegate::ordinal(n);
    EXPECT_EQ(ordinals.join(' '), "1st 2nd 3rd 4th 11th 12th 13th 21st 22nd 23rd 31st");
    EXPECT_EQ(EventCardDelegate::typeLabel(EventType::scheduledInterval), "Scheduled Interval");
    // On an Arabic page the badges read as the type filter and the editor name them.
    LocaleService::instance().setLocale(QStringLiteral("ar"), false);
    EXPECT_EQ(EventCardDelegate::typeLabel(EventType::oneTime), QString::fromUtf8("مرة واحدة"));
    EXPECT_EQ(EventCardDelegate::typeLabel(EventType::scheduledInterval), QString::fromUtf8("فاصل زمني"));
    LocaleService::instance().setLocale(QStringLiteral("en"), false);

    // A start without an end shows the start alone; a nameless place reads "Location".
    weekly.location = Location{};
    weekly.requiresCheckout = true;
    // This pattern names no weekdays, so its chip is the plain "Weekly". Capacity is unset and
    // adds no chip.
    EXPECT_EQ(EventCardDelegate::chipTexts(weekly), (QStringList{"Weekly", "09:00", "Location", "Checkout"}));
    // Twenty characters are cut to 12 plus three dots, 15 in all. A label of exactly 15 is left
    // whole.
    EXPECT_EQ(AttendanceEventsPage::pillLabel(QStringLiteral("Abcdefghijklmnopqrst")), "Abcdefghijkl...");
    EXPECT_EQ(AttendanceEventsPage::pillLabel(QStringLiteral("Fifteen chars!!")), "Fifteen chars!!");
}

// Every chip of a full card is drawn at any width: a narrow card wraps them
// into more runs and grows to hold them; chips never overlap and stay inside
// the text area.
TEST(EventCardTest, ChipsWrapIntoRunsInsteadOfBeingLeftOut)
{
    AttendanceEvent full = calendarDaily("Swimming club", QTime(9, 0), QTime(10, 30));
    full.recurrencePattern->frequency = RecurrenceFrequency::weekly;
    full.recurrencePattern->daysOfWeek = std::vector<int>{1, 3, 5};
    Location pool;
    pool.name = QStringLiteral("Municipal pool, lane 4");
    full.location = pool;
    full.capacity = 25;
    full.requiresCheckout = true;
    const QFont font = QApplication::font();
    // Calling the lambda with 0 yields a negative number: the room kept at the right for two
    // buttons and 26 pixels of spacing. Adding it to a card's width gives the end of the text
    // area.
    const int textEnd = [](int width) { return width - (2 * EventCardDelegate::kButton + 6 + 20); }(0);
    struct Case {
        int width;
        bool wraps;
    };
    for (const Case c : {Case{1400, false}, Case{700, true}, Case{420, true}}) {
        const auto layout = EventCardDelegate::layoutCard(full, c.width, font);
        // The type badge, the weekdays, the time, the place, the capacity and the checkout mark,
        // at all three widths.
        ASSERT_EQ(layout.chips.size(), 6u) << c.width;
        int runs = 1;
        for (std::size_t i = 0; i < layout.chips.size(); ++i) {
            const QRect& r = layout.chips[i].rect;
            EXPECT_LE(r.right(), c.width + textEnd) << c.width << " " << layout.chips[i].text.toStdString();
            // Chips come in reading order, so a chip lying lower than the one before it begins a
            // new run.
            if (i > 0 && r.top() > layout.chips[i - 1].rect.top()) ++runs;
            for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(r.intersects(layout.chips[j].rect)) << c.width;
            // The card grows to hold its last run.
            EXPECT_LE(r.bottom() + 8, layout.height) << c.width;
        }
        EXPECT_EQ(runs > 1, c.wraps) << c.width;
    }
    EXPECT_EQ(EventCardDelegate::layoutCard(full, 1400, font).chips.front().text, "Recurring");
}

TEST(AttendanceEventFilterTest, TypeSubjectsAndSearch)
{
    AttendanceEvent pool = calendarDaily("Pool party", QTime(9, 0), QTime(10, 0));
    AttendanceEvent swim = calendarDaily("Swim", QTime(9, 0), QTime(10, 0));
    swim.description = QStringLiteral("In the big pool");
    AttendanceEvent interval = calendarDaily("Term", std::nullopt, std::nullopt);
    // The event keeps its recurrence pattern, so the "recurring" filter below shows that the type
    // decides and not the pattern.
    interval.eventType = EventType::scheduledInterval;
    AttendanceEvent once = calendarDaily("Trip", std::nullopt, std::nullopt);
    once.eventType = EventType::oneTime;
    const std::vector<AttendanceEvent> all{pool, swim, interval, once};
    const auto names = [&all](const AttendanceEventFilter& f) {
        QStringList out;
        for (const AttendanceEvent& e : filterAttendanceEvents(all, f)) out << e.name;
        return out.join(',');
    };
    AttendanceEventFilter f;
    // An untouched filter lets everything through, in the original order.
    EXPECT_EQ(names(f), "Pool party,Swim,Term,Trip");
    f.type = QStringLiteral("recurring");
    EXPECT_EQ(names(f), "Pool party,Swim");
    f.type = QStringLiteral("one_time");
    EXPECT_EQ(names(f), "Trip");
    f.type = QStringLiteral("all");
    f.search = QStringLiteral("POOL");
    // The search ignores case and covers the description too: Swim matches through "In the big
    // pool".
    EXPECT_EQ(names(f), "Pool party,Swim");
    // Cleared so that the next checks test the subject ids alone; the type is still "all".
    f.search.clear();
    f.subjectEventIds = QSet<qint64>{*swim.id};
    EXPECT_EQ(names(f), "Swim");
    // An empty set differs from one never assigned: it means that no event matches, whereas the
    // untouched filter above did not restrict by subject.
    f.subjectEventIds = QSet<qint64>{};
    EXPECT_EQ(names(f), "");
}

}  // namespace
}  // namespace orvo
