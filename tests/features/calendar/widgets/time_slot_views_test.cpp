// The day and week views offscreen on a real business file: what they draw
// for the stored items, their headers and steps, the scrolls, the bands and
// the highlight; grabs in English and Arabic.
#include "tests/features/calendar/widgets/time_slot_view_fixture.h"

#include "app/core/preferences.h"
#include "app/features/calendar/services/time_slot_settings_service.h"
#include "app/features/calendar/widgets/interactive_task_chip.h"
#include "app/features/calendar/widgets/time_slot_canvas.h"
#include "tests/features/nursery/local_zone.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"
#include "app/widgets/focus_ring.h"
#include "app/widgets/theme_change.h"
#include "app/theme/app_theme.h"
#include "tests/pages/page_test_theme.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QScrollArea>
#include <QToolButton>

using namespace orvo;
using orvo::test::at;

namespace {

// A Wednesday well ahead, so nothing on it has passed.
QDate aheadWednesday()
{
    QDate d = QDate::currentDate().addDays(14);
    return d.addDays(3 - d.dayOfWeek());
}

QString labelText(const QWidget& w, const char* name)
{
    const auto* l = w.findChild<QLabel*>(QString::fromLatin1(name));
    return l && l->isVisible() ? l->text() : QString();
}

// A filled label drawn as a pill: its middle in its fill, its corners not.
// A style sheet radius over half the label's height was dropped, leaving it square.
void expectRoundedPill(QWidget& view, const char* name)
{
    auto* label = view.findChild<QLabel*>(QString::fromLatin1(name));
    ASSERT_NE(label, nullptr) << name;
    ASSERT_TRUE(label->isVisible()) << name;
    // Grabbed through the view, so the corners show what lies behind the label.
    const QImage image =
        view.grab(QRect(label->mapTo(&view, QPoint()), label->size())).toImage().convertToFormat(QImage::Format_RGB32);
    const qreal dpr = image.devicePixelRatio();
    const QColor middle = image.pixelColor(int(3 * dpr), image.height() / 2);
    for (const QPoint corner : {QPoint(0, 0), QPoint(label->width() - 1, 0), QPoint(0, label->height() - 1),
                                QPoint(label->width() - 1, label->height() - 1)})
        EXPECT_NE(image.pixelColor(int(corner.x() * dpr), int(corner.y() * dpr)), middle)
            << name << " corner " << corner.x() << "," << corner.y() << " of " << label->width() << "x" << label->height();
}

// A band's words with no typed arrow before them, and the arrow drawn in the
// words' colour in the 14 pixels before them.
void expectDrawnArrow(QWidget& view, const char* name, const QString& words)
{
    auto* band = view.findChild<QLabel*>(QString::fromLatin1(name));
    ASSERT_NE(band, nullptr) << name;
    EXPECT_EQ(band->text(), words) << name;
    auto* arrow = band->findChild<QLabel*>(QStringLiteral("itemsBandArrow"));
    ASSERT_NE(arrow, nullptr) << name << ": no drawn arrow";
    EXPECT_EQ(arrow->size(), QSize(14, 14)) << name;
    const QImage image = band->grab(arrow->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    const QColor ink = AppTheme::current().scheme.onPrimary;
    const QColor fill = image.pixelColor(0, 0);
    const auto distance = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    // A thin glyph: the pixels nearer the words' colour than the pill's.
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (distance(image.pixelColor(x, y), ink) < distance(image.pixelColor(x, y), fill)) ++inked;
    EXPECT_GE(inked, 10) << name << ": the arrow is not drawn in the words' colour";
    // The words start after the arrow and its 4-pixel gap.
    EXPECT_GE(band->contentsRect().left(), arrow->geometry().right() + 1 + 4) << name;
}

}  // namespace

class TimeSlotViewsTest : public test::TimeSlotViewFixture {};

TEST_F(TimeSlotViewsTest, DayViewDrawsTheDefaultSlotsAndLanes)
{
    const QDate day = aheadWednesday();
    const qint64 a = addTask(at(day, 9), 60), b = addTask(at(day, 9, 30), 60), c = addTask(at(day, 10), 60);
    const qint64 late = addTask(at(day, 15));
    addTask(at(day.addDays(1), 9));
    auto& v = open<DayTimeSlotView>(at(day, 12), at(day, 7));
    EXPECT_EQ(v.timeSlots().size(), 48u);
    EXPECT_EQ(v.canvas()->height(), 3840);
    EXPECT_EQ(labelText(v, "slotCount"), "48 time slots");
    EXPECT_EQ(v.chips().size(), 4u);
    const int columnWidth = v.cellRect(0, 0).width();
    for (qint64 id : {a, c, late}) EXPECT_EQ(v.chipOf("task", id)->x(), v.cellRect(0, 0).left() + 4) << id;
    EXPECT_GT(v.chipOf("task", b)->x(), v.chipOf("task", a)->x());
    EXPECT_EQ(v.chipOf("task", late)->width(), columnWidth / 2 - 8);
    EXPECT_EQ(v.chipOf("task", a)->y(), 9 * 2 * 80);
    // The fixed present moment is on that day.
    EXPECT_EQ(labelText(v, "todayBadge"), "Today");
    expectRoundedPill(v, "todayBadge");

    // The view opened on the first open item's slot (09:00).
    EXPECT_TRUE(scrolledTo(18 * 80));
}

TEST_F(TimeSlotViewsTest, OverflowDrawsFourLanesAndTheArrowsStepThem)
{
    const QDate day = aheadWednesday();
    for (int i = 0; i < 5; ++i) addTask(at(day, 9, i * 5), 60, QStringLiteral("Item %1").arg(i + 1));
    auto& v = open<DayTimeSlotView>(at(day, 9), at(day, 7));
    EXPECT_EQ(v.chips().size(), 4u);
    EXPECT_EQ(labelText(v, "overflowCount"), "+1");
    for (auto* chip : v.chips()) EXPECT_EQ(chip->width(), v.cellRect(0, 0).width() / 4 - 8);
    std::vector<int> offsets;
    for (int i = 0; i < 5; ++i) {
        v.canvas()->findChild<QToolButton*>(QStringLiteral("overflowForward"))->click();
        offsets.push_back(v.laneOffset(0));
    }
    EXPECT_EQ(offsets, (std::vector<int>{1, 2, 3, 4, 0}));

    // A reload down to two lanes: no pill, half widths.
    for (const Task& t : TaskService(*db).getAllTasks())
        if (t.title != "Item 1" && t.title != "Item 2") TaskService(*db).deleteTask(t.id);
    v.setInputs(inputs(at(day, 9)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return labelText(v, "overflowCount").isEmpty(); }));
    for (auto* chip : v.chips()) EXPECT_EQ(chip->width(), v.cellRect(0, 0).width() / 2 - 8);
}

TEST_F(TimeSlotViewsTest, BandsCountWhatLiesAboveAndBelow)
{
    Preferences::setInt(TimeSlotSettingsService::kStartHourKey, 6);
    Preferences::setInt(TimeSlotSettingsService::kEndHourKey, 22);
    const QDate day = aheadWednesday();
    addTask(at(day, 5, 30));
    addTask(at(day, 5, 50));
    addTask(at(day, 21));
    auto& v = open<DayTimeSlotView>(at(day, 9), at(day, 4));
    // 05:30 is not drawn; 05:50 sits 26.67 px above the grid.
    ASSERT_EQ(v.chips().size(), 2u);
    for (const ItemPlacement& p : v.layoutOfColumn(0).placements)
        if (p.task.dateTime.time() == QTime(5, 50)) {
            EXPECT_DOUBLE_EQ(p.rect.top(), -80.0 * 10 / 30);
            EXPECT_FALSE(p.startsInRange);
        }
    EXPECT_TRUE(QTest::qWaitFor([&] { return v.showsItemsAbove() && v.showsItemsBelow(); }));
    EXPECT_EQ(v.bandCounts().above, 1);
    EXPECT_EQ(v.bandCounts().below, 1);
    expectRoundedPill(v, "itemsAboveBand");
    expectRoundedPill(v, "itemsBelowBand");
    expectDrawnArrow(v, "itemsAboveBand", QStringLiteral("1 above"));
    expectDrawnArrow(v, "itemsBelowBand", QStringLiteral("1 below"));
    test::grabToPng(&v, QStringLiteral("day_view_bands_top_en"));
    // At the bottom the 05:50 item counts above too and the "below" band goes.
    QScrollBar* bar = v.scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum());
    EXPECT_TRUE(QTest::qWaitFor([&] { return v.bandCounts().above == 2 && !v.showsItemsBelow(); }));
    test::grabToPng(&v, QStringLiteral("day_view_bands_en"));
}

TEST_F(TimeSlotViewsTest, HeaderStepsByCalendarDays)
{
    const test::LocalZone zone("Asia/Beirut");
    auto& v = open<DayTimeSlotView>(QDateTime(QDate(2025, 10, 25), QTime(0, 0)), at(QDate(2025, 10, 1), 9));
    v.findChild<QToolButton*>(QStringLiteral("nextDay"))->click();
    ASSERT_EQ(requestedDates.size(), 1u);
    EXPECT_EQ(requestedDates.back().date(), QDate(2025, 10, 26));
    v.setInputs(inputs(requestedDates.back()));
    v.findChild<QToolButton*>(QStringLiteral("nextDay"))->click();
    EXPECT_EQ(requestedDates.back().date(), QDate(2025, 10, 27));
    v.findChild<QToolButton*>(QStringLiteral("previousDay"))->click();
    EXPECT_EQ(requestedDates.back().date(), QDate(2025, 10, 25));
    EXPECT_EQ(labelText(v, "dayTitle"), "Sunday, October 26, 2025");
}

// The day's and the week's previous and next are chevrons in the theme's
// primary colour pointing outwards, in either direction and after a theme
// switch; they were the toolkit's small triangles.
TEST_F(TimeSlotViewsTest, TheDayAndWeekBarsChevronsPointOutwardsInThePrimaryColour)
{
    const QDate day = aheadWednesday();
    const struct {
        ThemeData (*theme)();
        Qt::LayoutDirection direction;
    } looks[] = {{&AppTheme::oceanBlueTheme, Qt::LeftToRight}, {&AppTheme::darkTheme, Qt::RightToLeft}, {&AppTheme::oceanBlueTheme, Qt::RightToLeft}};
    const test::KeptTheme restore;
    for (const auto& look : looks) {
        for (const bool week : {false, true}) {
            direction = look.direction;
            QWidget* view = week ? static_cast<QWidget*>(&open<WeeklyTimeSlotView>(at(day, 9), at(day, 10)))
                                 : &open<DayTimeSlotView>(at(day, 9), at(day, 10));
            // Switched on the open view.
            ThemeChange::apply(look.theme());
            QApplication::processEvents();
            const QColor primary = AppTheme::current().scheme.primary;
            for (const char* name : {"previousDay", "nextDay", "previousWeek", "nextWeek"}) {
                auto* button = view->findChild<QToolButton*>(QString::fromLatin1(name));
                if (!button) continue;
                SCOPED_TRACE(std::string(name) + (look.direction == Qt::RightToLeft ? " rtl" : " ltr") +
                             (AppTheme::current().isDark() ? " dark" : " light"));
                EXPECT_EQ(button->arrowType(), Qt::NoArrow);
                ASSERT_FALSE(button->icon().isNull()) << "a drawn chevron";
                // Outwards: a button in the bar's left half points left, its tip the leftmost ink at mid height.
                const bool atLeft = button->mapTo(view, QPoint(button->width() / 2, 0)).x() < view->width() / 2;
                const auto tip = test::chevronTip(button->icon(), atLeft);
                ASSERT_TRUE(tip);
                EXPECT_NEAR(tip->at.y(), 11, 3) << "mid height of 22 px: the tip at " << tip->at.x() << "," << tip->at.y();
                EXPECT_LT(std::abs(tip->ink.red() - primary.red()) + std::abs(tip->ink.green() - primary.green()) +
                              std::abs(tip->ink.blue() - primary.blue()),
                          30);
            }
        }
    }
}

// The "+n" pill's arrows were left no room by the style sheet's tool button padding: an empty pill around the count.
TEST_F(TimeSlotViewsTest, TheOverflowPillsArrowsShowAndPointOutwards)
{
    const QDate day = aheadWednesday();
    for (int i = 0; i < 5; ++i) addTask(at(day, 9, i * 5), 60, QStringLiteral("Item %1").arg(i + 1));
    const test::KeptTheme restore;
    for (const test::NamedLook& look : test::kLightAndDark)
    for (const Qt::LayoutDirection way : {Qt::LeftToRight, Qt::RightToLeft})
        for (const bool week : {false, true}) {
            // Under the program's style sheet, whose tool button padding is what hid the arrows.
            test::applyTheme(look.theme());
            direction = way;
            QWidget* view = week ? static_cast<QWidget*>(&open<WeeklyTimeSlotView>(at(day, 9), at(day, 7)))
                                 : &open<DayTimeSlotView>(at(day, 9), at(day, 7));
            auto* pill = view->findChild<QFrame*>(QStringLiteral("overflowPill"));
            ASSERT_NE(pill, nullptr);
            const QSize size = week ? QSize(50, 18) : QSize(70, 24);
            EXPECT_EQ(pill->size(), size);
            const QImage shown = pill->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QColor fill = shown.pixelColor(int(shown.width() / 2), 2 * int(shown.devicePixelRatio()));
            for (const char* name : {"overflowBack", "overflowForward"}) {
                SCOPED_TRACE(std::string(name) + (week ? " week " : " day ") + look.name +
                             (way == Qt::RightToLeft ? " rtl" : " ltr"));
                auto* button = pill->findChild<QToolButton*>(QString::fromLatin1(name));
                ASSERT_NE(button, nullptr);
                ASSERT_FALSE(button->icon().isNull()) << "a drawn chevron";
                EXPECT_EQ(button->iconSize(), QSize(12, 12));
                // Inked on the pill: some pixel of the button reads 3:1 on the pill's fill.
                const QImage b = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
                double best = 1;
                for (int y = 0; y < b.height(); ++y)
                    for (int x = 0; x < b.width(); ++x) best = std::max(best, test::contrastRatio(b.pixel(x, y), fill.rgb()));
                EXPECT_GE(best, 3.0);
                // Outwards: the button nearer the pill's left edge points left.
                const bool atLeft = button->mapTo(pill, QPoint(button->width() / 2, 0)).x() < pill->width() / 2;
                const auto tip = test::chevronTip(button->icon(), atLeft, 12);
                ASSERT_TRUE(tip);
                EXPECT_NEAR(tip->at.y(), 6, 2) << "the tip at mid height: " << tip->at.x() << "," << tip->at.y();
            }
        }
}

TEST_F(TimeSlotViewsTest, WeekViewShowsMondayToSundayAndScrollsToTheEarliestOpenItem)
{
    const QDate wednesday = aheadWednesday();
    const QDate tuesday = wednesday.addDays(-1), sunday = wednesday.addDays(4);
    addTask(at(wednesday, 8));
    addTask(at(tuesday, 15));
    addTask(at(sunday.addDays(1), 6));  // next week: neither drawn nor counted
    auto& v = open<WeeklyTimeSlotView>(at(sunday, 18), at(wednesday.addDays(-30), 9));
    EXPECT_EQ(v.days().front(), sunday.addDays(-6));
    EXPECT_EQ(v.days().back(), sunday);
    EXPECT_EQ(v.canvas()->height(), 1920);
    EXPECT_EQ(v.chips().size(), 2u);
    EXPECT_TRUE(scrolledTo(30 * 40));
    EXPECT_FALSE(v.showsThisWeekBadge());

    v.findChild<QToolButton*>(QStringLiteral("nextWeek"))->click();
    EXPECT_EQ(requestedDates.back(), at(sunday.addDays(7), 18));
    v.findChild<QToolButton*>(QStringLiteral("previousWeek"))->click();
    EXPECT_EQ(requestedDates.back(), at(sunday.addDays(-7), 18));
    test::grabToPng(&v, QStringLiteral("week_view_en"));
}

// The slots by keys: the arrows move a cell cursor (days mirrored right to
// left), Home and End go to the day's first and last slot and scroll it into
// sight, and Enter adds a task at the cell as a tap does. Before, Enter
// "pressed" the canvas as one button, adding a task at whatever slot lay in
// its middle.
TEST_F(TimeSlotViewsTest, KeysMoveACellCursorAndEnterAddsATaskThere)
{
    const QDate wednesday = aheadWednesday();
    const qint64 visit = addTask(at(wednesday, 10), 30, QStringLiteral("Visit"));
    auto& v = open<WeeklyTimeSlotView>(at(wednesday, 10), at(wednesday.addDays(-30), 9));
    auto* canvas = static_cast<TimeSlotCanvas*>(v.canvas());
    auto* area = v.findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    FocusRing::install(*qApp);
    ASSERT_TRUE(scrolledTo(20 * 40));
    canvas->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(canvas->hasFocus());
    EXPECT_EQ(area->verticalScrollBar()->value(), 20 * 40) << "taking the keys leaves the slots where they were, not at midnight";
    ASSERT_TRUE(canvas->keyedCell());
    const int first = canvas->keyedCell()->second;
    EXPECT_EQ(canvas->keyedCell()->first, 0) << "another week than today's starts on its Monday";
    EXPECT_GE(first * 40, area->verticalScrollBar()->value()) << "the keys start on a slot in sight";

    QTest::keyClick(canvas, Qt::Key_Down);
    QTest::keyClick(canvas, Qt::Key_Right);
    QTest::keyClick(canvas, Qt::Key_Right);
    EXPECT_EQ(canvas->keyedCell(), std::make_pair(2, first + 1));
    QTest::keyClick(canvas, Qt::Key_Left);
    EXPECT_EQ(canvas->keyedCell(), std::make_pair(1, first + 1));
    canvas->setLayoutDirection(Qt::RightToLeft);
    QTest::keyClick(canvas, Qt::Key_Left);
    EXPECT_EQ(canvas->keyedCell(), std::make_pair(2, first + 1)) << "left is the next day right to left";
    canvas->setLayoutDirection(Qt::LeftToRight);
    QTest::keyClick(canvas, Qt::Key_End);
    EXPECT_EQ(canvas->keyedCell(), std::make_pair(2, 47));
    EXPECT_EQ(area->verticalScrollBar()->value(), area->verticalScrollBar()->maximum());
    QTest::keyClick(canvas, Qt::Key_Home);
    EXPECT_EQ(area->verticalScrollBar()->value(), 0);
    for (int i = 0; i < 9; ++i) QTest::keyClick(canvas, Qt::Key_Right);
    EXPECT_EQ(canvas->keyedCell(), std::make_pair(6, 0)) << "held inside the week";

    QTest::keyClick(canvas, Qt::Key_Down);
    QTest::keyClick(canvas, Qt::Key_Return);
    ASSERT_EQ(createdAt.size(), 1u);
    EXPECT_EQ(createdAt.back(), at(v.days()[6], 0, 30));

    // Tab goes on from the slots to the items on them, a chip a reload made too (it stood at the end of the
    // window's order, here after a field made before it); Enter opens one.
    auto* later = new QLineEdit(&v);
    later->show();
    addTask(at(wednesday, 11), 30, QStringLiteral("Call"));
    v.setInputs(inputs(v.inputs().selectedDate));
    canvas->setFocus(Qt::TabFocusReason);
    QTest::keyClick(canvas, Qt::Key_Tab);
    auto* chip = qobject_cast<InteractiveTaskChip*>(QApplication::focusWidget());
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->accessibleName(), "Visit");
    QTest::keyClick(chip, Qt::Key_Return);
    ASSERT_EQ(openedTasks.size(), 1u);
    EXPECT_EQ(openedTasks.back(), visit);
    QTest::keyClick(chip, Qt::Key_Tab);
    auto* next = qobject_cast<InteractiveTaskChip*>(QApplication::focusWidget());
    ASSERT_NE(next, nullptr) << "Tab went to " << QApplication::focusWidget()->metaObject()->className();
    EXPECT_EQ(next->accessibleName(), "Call");
}

TEST_F(TimeSlotViewsTest, WeekViewAcrossAClockChange)
{
    const test::LocalZone zone("Asia/Beirut");
    auto& v = open<WeeklyTimeSlotView>(QDateTime(QDate(2025, 10, 20), QTime(0, 0)), at(QDate(2025, 10, 22), 9));
    for (int i = 0; i < 7; ++i) EXPECT_EQ(v.days()[std::size_t(i)], QDate(2025, 10, 20 + i));
    EXPECT_TRUE(v.showsThisWeekBadge());
    EXPECT_EQ(v.rangeText(), "Oct 20 - Oct 26, 2025");
    v.findChild<QToolButton*>(QStringLiteral("nextWeek"))->click();
    EXPECT_EQ(requestedDates.back(), QDateTime(QDate(2025, 10, 27), QTime(0, 0)));
}

TEST_F(TimeSlotViewsTest, HighlightedOrderPulsesAndATapEndsIt)
{
    const QDate day = aheadWednesday();
    const auto stored = addOrder(at(day, 14), QStringLiteral("POS Order - #A1"));
    addTask(at(day, 8));
    auto in = inputs(at(day, 9));
    in.highlightOrderId = QString::number(stored.id);
    in.highlightDate = QDateTime(day, QTime(14, 0, 0));
    auto& v = open<DayTimeSlotView>(at(day, 9), at(day, 7), in);
    EXPECT_TRUE(QTest::qWaitFor([&] { return v.highlightActive(); }));
    auto* chip = v.chipOf("order", stored.id);
    ASSERT_NE(chip, nullptr);
    EXPECT_TRUE(chip->isPulsing());
    test::grabToPng(&v, QStringLiteral("day_view_highlight_en"));

    v.showTaskDetails(chip->config().task);
    EXPECT_FALSE(v.highlightActive());
    EXPECT_EQ(highlightsHandled, 1);
    EXPECT_EQ(openedOrders, std::vector<QString>{QString::number(stored.id)});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !v.chipOf("order", stored.id)->isPulsing(); }));
}

TEST_F(TimeSlotViewsTest, OpeningItemsByKind)
{
    const QDate day = aheadWednesday();
    const qint64 task = addTask(at(day, 9));
    auto in = inputs(at(day, 9));
    OrderEvent visit;
    visit.id = QStringLiteral("ATTENDANCE_17_1741160000000");
    visit.title = QStringLiteral("Visit");
    visit.dateTime = at(day, 11);
    visit.durationMinutes = 60;
    in.orders.push_back(visit);
    auto& v = open<DayTimeSlotView>(at(day, 9), at(day, 7), in);
    v.showTaskDetails(v.chipOf("attendance", 17)->config().task);
    EXPECT_EQ(openedAttendance, std::vector<qint64>{17});
    v.showTaskDetails(v.chipOf("task", task)->config().task);
    EXPECT_EQ(openedTasks, std::vector<qint64>{task});

    Task missing;
    missing.id = 999;
    missing.category = QStringLiteral("order");
    v.showTaskDetails(missing);
    EXPECT_EQ(v.lastMessage(), "Order event not found for task id: 999");
    EXPECT_TRUE(openedOrders.empty());
}

TEST_F(TimeSlotViewsTest, GrabsInBothLanguages)
{
    const QDate today = QDate::currentDate();
    const QDate day = today;
    addTask(at(day, 9), 60, QStringLiteral("Stand-up meeting"));
    addTask(at(day, 9, 30), 90, QStringLiteral("Supplier call"));
    addTask(at(day, 10, 30), 45, QStringLiteral("Inventory count"));
    const auto order = addOrder(at(day, 12), QStringLiteral("POS Order - #0012"));
    (void)order;
    for (const char* language : {"en", "ar"}) {
        AppLocalizations::setActiveLocale(QString::fromLatin1(language));
        direction = QString::fromLatin1(language) == "ar" ? Qt::RightToLeft : Qt::LeftToRight;
        auto& d = open<DayTimeSlotView>(at(day, 9), at(day, 10, 10));
        EXPECT_TRUE(scrolledTo(18 * 80));
        EXPECT_EQ(labelText(d, "todayBadge"), "Today");
        test::grabToPng(&d, QStringLiteral("day_view_%1").arg(QString::fromLatin1(language)));
        auto& w = open<WeeklyTimeSlotView>(at(day, 9), at(day, 10, 10));
        EXPECT_TRUE(w.showsThisWeekBadge());
        EXPECT_EQ(labelText(w, "thisWeekBadge"), QString::fromLatin1(language) == "ar" ? QStringLiteral("هذا الأسبوع")
                                                                                        : QStringLiteral("This Week"));
        EXPECT_TRUE(scrolledTo(18 * 40));
        test::grabToPng(&w, QStringLiteral("week_view_%1").arg(QString::fromLatin1(language)));
    }
}
