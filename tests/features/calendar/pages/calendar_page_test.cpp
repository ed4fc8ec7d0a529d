// The calendar page offscreen on a real business file: the month grid's days
// and pills, its taps, the top bar's widths, the overdue bell, the calendar
// selector, and grabs of each mode in both languages.
#include "app/features/calendar/pages/calendar_page.h"

#include "app/features/calendar/services/calendar_choice.h"
#include "app/features/calendar/services/calendar_management_service.h"
#include "app/features/calendar/services/calendar_page_actions.h"
#include "app/features/pos/services/calendar_service.h"
#include "app/features/calendar/services/task_service.h"
#include "app/features/calendar/widgets/calendar_month_view.h"
#include "app/features/calendar/widgets/calendar_sidebar.h"
#include "app/core/preferences.h"
#include "app/l10n/app_localizations.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/support/screenshot.h"
#include "app/features/core/feature_row_store.h"
#include "app/features/calendar/pages/calendar_entry_card_delegate.h"
#include "app/features/calendar/pages/calendar_task_list_model.h"
#include "app/theme/app_theme.h"
#include "app/models/money_settings.h"
#include "app/services/money/currency_service.h"
#include "app/features/pos/models/cart_item.h"
#include "tests/support/drawn_order.h"
#include "tests/support/readability.h"
#include "tests/support/temp_preferences.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/app_look_guard.h"

#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <climits>
#include <QDateTimeEdit>
#include <QDialog>
#include <QPointer>
#include <QPropertyAnimation>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QListView>
#include <QStyle>
#include <QPushButton>
#include <QScrollBar>
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QHelpEvent>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <set>

namespace orvo {
namespace {

// Whatever weekday the 1st falls on, the grid holds 42 days starting on a Monday. February 2021
// starts on a Monday and has just 28 days, yet still gets six weeks: 1 February plus 41 days is 14
// March. August 2021 starts on a Sunday, so six days of July come first and 26 July plus 41 days
// gives 5 September.
TEST(CalendarMonthLayoutTest, SixWeeksFromMondayAndMonthSteps)
{
    struct Case {
        QDate month;
        QDate first;
        QDate last;
    };
    const Case cases[] = {
        {QDate(2021, 2, 10), QDate(2021, 2, 1), QDate(2021, 3, 14)},
        {QDate(2021, 8, 31), QDate(2021, 7, 26), QDate(2021, 9, 5)},
    };
    for (const Case& c : cases) {
        const std::vector<QDate> days = calendar_month::gridDays(c.month);
        ASSERT_EQ(days.size(), 42U);
        EXPECT_EQ(days.front(), c.first);
        EXPECT_EQ(days.back(), c.last);
    }
    // Both steps land on the first of the neighbouring month whatever day they start from, and
    // both cross the year: 20 January 2026 goes back to 1 December 2025, and 31 December 2025 goes
    // on to 1 January 2026.
    EXPECT_EQ(calendar_month::previousMonth(QDate(2026, 1, 20)), QDate(2025, 12, 1));
    EXPECT_EQ(calendar_month::nextMonth(QDate(2025, 12, 31)), QDate(2026, 1, 1));
}

// In Beirut summer time ends at midnight in late October, so one day lasts 25 hours. A grid that
// stepped by 24 hours from midnight would land at 23:00 of the same date and show it twice;
// putting the days in a set uncovers such a repeat, as it would then hold fewer than 42.
TEST(CalendarMonthLayoutTest, ADayWhoseMidnightMovesShowsOnce)
{
    // The time zone belongs to the whole process, so the old value is kept and put back at the
    // end; otherwise the tests that run afterwards would compute their dates in Beirut time.
    const QByteArray saved = qgetenv("TZ");
    qputenv("TZ", "Asia/Beirut");
    // The C library reads TZ again only when told to, hence this call after the change and another
    // after the restore.
    tzset();
    const std::vector<QDate> days = calendar_month::gridDays(QDate(2025, 10, 1));
    const std::set<QDate> distinct(days.begin(), days.end());
    EXPECT_EQ(distinct.size(), 42U);
    // October 2025 starts on a Wednesday, so the grid runs from Monday 29 September, and 41 days
    // on is 9 November. A repeated day would pull this end back to the 8th.
    EXPECT_EQ(days.back(), QDate(2025, 11, 9));
    // A null array means the variable was not set at all, which differs from set but empty; the
    // first has to be removed again rather than written as an empty value.
    if (saved.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", saved);
    tzset();
}

// Pills share the area evenly within limits of 18 and 28. The expected numbers fit a gap of 2
// between pills: four in 100 get (100 - 3 * 2) / 4 = 23.5, five get 92 / 5 = 18.4. Ten would get
// 8.2, so they stay at 18 and the cell scrolls. The factor is where the height lies between the
// limits: (23.5 - 18) / 10 = 0.55.
TEST(CalendarMonthLayoutTest, PillsShrinkThenScroll)
{
    struct Case {
        double area;
        int count;
        double height;
        double factor;
        bool scrolls;
    };
    const Case cases[] = {
        {100, 1, 28, 1, false}, {100, 4, 23.5, 0.55, false}, {100, 5, 18.4, 0.04, false}, {100, 10, 18, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const calendar_month::PillLayout layout = calendar_month::pillLayout(c.area, c.count);
        EXPECT_DOUBLE_EQ(layout.height, c.height);
        // The factor comes from a subtraction of close numbers, such as 18.4 - 18, which loses the
        // last digits of a double; hence a tolerance here, while the height is compared as a
        // double directly.
        EXPECT_NEAR(layout.factor, c.factor, 1e-9);
        EXPECT_EQ(layout.scrolls, c.scrolls);
    }
}

// Builds the smallest entry the month view needs. The title repeats the id, so a pill can be
// traced to its entry by either.
OrderEvent entry(const QString& id, const QDateTime& when)
{
    OrderEvent e;
    e.id = id;
    e.title = id;
    e.dateTime = when;
    return e;
}

// Follows two neighbouring cells through layout and clicks: one with a single entry, where the
// pill has its full size, and one with twelve, where the pills are at their smallest and scroll.
// The clicks then show that a pill and the free part of a cell raise different signals.
TEST(CalendarMonthViewTest, PillsFitTheirCellAndTapsSayWhatWasHit)
{
    CalendarMonthView view;
    view.resize(980, 760);
    view.setMonth(QDate(2021, 8, 10));
    const QDateTime lone(QDate(2021, 8, 3), QTime(10, 0));
    // An attendance occurrence has an id made of a prefix, a number and its day's midnight in
    // milliseconds. Using one here proves that the view hands such an id back unchanged when its
    // pill is tapped.
    const QString attendanceId = QStringLiteral("ATTENDANCE_12_%1").arg(QDateTime(lone.date(), QTime(0, 0)).toMSecsSinceEpoch());
    // The view gets a function from a day to its entries instead of a list, so it can ask for
    // whichever days its grid shows. The function refers to this test's locals and is good only
    // while they live.
    view.setEntries([&](const QDate& day) {
        std::vector<OrderEvent> entries;
        if (day == lone.date()) entries.push_back(entry(attendanceId, lone));
        // Twelve pills at the smallest height need at least 12 * 18 = 216 pixels, while six rows
        // in a view 760 high leave under 127 for a cell, so this day must scroll.
        if (day == QDate(2021, 8, 4))
            for (int i = 0; i < 12; ++i) entries.push_back(entry(QStringLiteral("o%1").arg(i), lone.addDays(1)));
        return entries;
    });
    view.show();
    QApplication::processEvents();

    const int loneCell = 8;  // Tuesday 3 August in the grid from 26 July
    // Ties the fixed index to its date before anything relies on it: 26 July plus 8 days is 3
    // August. If the grid began elsewhere, the checks on pills below would look at the wrong cell.
    ASSERT_EQ(view.days()[loneCell], lone.date());
    const auto pills = view.pillsOf(loneCell);
    ASSERT_EQ(pills.size(), 1U);
    EXPECT_DOUBLE_EQ(pills[0].rect.height(), 28);
    EXPECT_DOUBLE_EQ(pills[0].factor, 1);  // a 13 pt title
    const auto crowded = view.pillsOf(loneCell + 1);
    ASSERT_EQ(crowded.size(), 12U);
    EXPECT_DOUBLE_EQ(crowded[0].rect.height(), 18);
    EXPECT_DOUBLE_EQ(crowded[0].factor, 0);  // a 10 pt title
    EXPECT_TRUE(view.pillLayoutOf(loneCell + 1).scrolls);

    // Both signals are watched from before the first click, so the test can also tell that a tap
    // on a pill does not ask for a new task as well.
    QSignalSpy opened(&view, &CalendarMonthView::entryActivated);
    QSignalSpy added(&view, &CalendarMonthView::addTaskRequested);
    QTest::mouseClick(&view, Qt::LeftButton, {}, pills[0].rect.center().toPoint());
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened[0][0].value<OrderEvent>().id, attendanceId);
    EXPECT_EQ(added.count(), 0);
    // Cell 0 has no entries, so its centre is free ground and the tap asks for a new task on that
    // cell's own date.
    QTest::mouseClick(&view, Qt::LeftButton, {}, view.cellRect(0).center().toPoint());
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added[0][0].toDate(), QDate(2021, 7, 26));  // a day of the previous month
    // Tapping a day of July leaves the shown month as it was; the request carries the date and the
    // grid does not turn.
    EXPECT_EQ(view.title(), "August 2021");
}

// The month grid by keys: arrows move a day cursor (mirrored right to left)
// and turn the month at its edge, Page Up and Down step a month, Up and Down
// also go through the day's pills and Enter acts as a tap on what the keys
// reached; Tab leaves the grid.
// Before, Enter "pressed" the grid as one button: whatever lay in its middle.
TEST(CalendarMonthViewTest, KeysMoveADayCursorAndEnterActsOnWhatTheyReached)
{
    CalendarMonthView view;
    view.resize(980, 760);
    // A month in the past makes the starting day predictable: the day cursor begins on the 1st, as
    // today cannot lie in this month.
    view.setMonth(QDate(2021, 8, 10));
    const QDateTime busy(QDate(2021, 8, 3), QTime(10, 0));
    view.setEntries([&](const QDate& day) {
        std::vector<OrderEvent> entries;
        if (day == busy.date()) entries = {entry("first", busy), entry("second", busy.addSecs(3600))};
        return entries;
    });
    view.show();
    // Focus is given only to a window that is really up, and the last check of this test is about
    // focus leaving, so the view has to own it first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(view.hasFocus());
    QSignalSpy opened(&view, &CalendarMonthView::entryActivated);
    QSignalSpy added(&view, &CalendarMonthView::addTaskRequested);
    QSignalSpy turned(&view, &CalendarMonthView::monthChanged);
    EXPECT_EQ(view.keyDay(), QDate(2021, 8, 1)) << "a month other than today's starts on its first day";

    // The steps are one continuous walk; each starts where the one before ended. From 1 August:
    // the 2nd, a week down to the 9th, back up to the 2nd, the 1st, then over the edge to 31 July.
    // Page Down keeps the day number where the month has it, so 31 July goes to 31 August, and
    // Page Up from 1 September goes to 1 August.
    const struct {
        Qt::Key key;
        QDate day;
    } steps[] = {{Qt::Key_Right, {2021, 8, 2}}, {Qt::Key_Down, {2021, 8, 9}}, {Qt::Key_Up, {2021, 8, 2}},
                 {Qt::Key_Left, {2021, 8, 1}},  {Qt::Key_Left, {2021, 7, 31}}, {Qt::Key_PageDown, {2021, 8, 31}},
                 {Qt::Key_Right, {2021, 9, 1}}, {Qt::Key_PageUp, {2021, 8, 1}}};
    for (const auto& step : steps) {
        QTest::keyClick(&view, step.key);
        EXPECT_EQ(view.keyDay(), step.day) << QTest::toString(step.key);
        // The shown month has to follow the cursor at once, even for days such as 31 July that
        // were already visible as a neighbour's day in the August grid.
        EXPECT_EQ(view.month(), QDate(step.day.year(), step.day.month(), 1));
    }
    // Four of the eight steps change the month: to July, to August, to September and back to
    // August. Moves inside a month must not raise the signal.
    EXPECT_EQ(turned.count(), 4);
    view.setLayoutDirection(Qt::RightToLeft);
    QTest::keyClick(&view, Qt::Key_Left);
    EXPECT_EQ(view.keyDay(), QDate(2021, 8, 2)) << "left is forward right to left";
    // The steps below count on Right being forward, so the direction goes back before them. The
    // cursor stays on 2 August.
    view.setLayoutDirection(Qt::LeftToRight);

    // 2 August has no entries, so Enter on the day itself acts as a tap on the free cell and asks
    // for a task on that date.
    QTest::keyClick(&view, Qt::Key_Return);
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added[0][0].toDate(), QDate(2021, 8, 2));
    QTest::keyClick(&view, Qt::Key_Right);
    // Right has moved to 3 August, which has two entries. Down therefore enters its first pill
    // instead of jumping a week; on a day without pills, as on the 2nd in the walk above, it goes
    // straight to the next week.
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.keyPill(), 0);
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.keyPill(), 1);
    // Space acts as Enter does. With the cursor on the second pill it opens that entry, not the
    // first one and not the day.
    QTest::keyClick(&view, Qt::Key_Space);
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened[0][0].value<OrderEvent>().id, "second");
    QTest::keyClick(&view, Qt::Key_Up);
    EXPECT_EQ(view.keyPill(), 0);
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_EQ(view.keyPill(), -1) << "Escape goes back from the pills to their day";
    // This is the keypad's Enter, a different key code from Return above. After Escape the cursor
    // is on the day, so the key asks for a new task although the day has entries.
    QTest::keyClick(&view, Qt::Key_Enter);
    ASSERT_EQ(added.count(), 2);
    EXPECT_EQ(added[1][0].toDate(), QDate(2021, 8, 3));
    EXPECT_EQ(opened.count(), 1);
    // From the day itself the three presses go to pill 0, to pill 1 and then on to the same
    // weekday a week later, 10 August.
    for (int i = 0; i < 3; ++i) QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.keyDay(), QDate(2021, 8, 10)) << "past the last pill Down goes on a week";
    // Going up mirrors going down: from a day without pills Up reaches the last pill of the day
    // above, so repeated presses pass through the same stops in reverse.
    QTest::keyClick(&view, Qt::Key_Up);
    EXPECT_EQ(view.keyDay(), QDate(2021, 8, 3));
    EXPECT_EQ(view.keyPill(), 1) << "Up comes back into the day's last pill";
    QTest::keyClick(&view, Qt::Key_Tab);
    EXPECT_FALSE(view.hasFocus()) << "Tab leaves the grid";
}

// Gives each page test a store with the same five tasks and one order, and leaves opening the page
// to the test, which may first add rows, choose a language or set a theme. The counts used by the
// tests, such as three overdue and five tasks, come from the rows written in SetUp.
class CalendarPageTest : public test::DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        // Dates are relative to today, so three tasks are always past and two always ahead
        // whenever the suite runs. Changing an offset changes the bell's count, yesterday's two
        // entries and the number of list rows that tests expect.
        const QDate today = QDate::currentDate();
        addTask("Call the bakery", QDateTime(today.addDays(-2), QTime(9, 0)));
        addTask("Pay rent", QDateTime(today.addDays(-1), QTime(11, 0)));
        addTask("Team meeting", QDateTime(today.addDays(-1), QTime(15, 30)));
        addTask("Order flour", QDateTime(today.addDays(2), QTime(8, 0)));
        addTask("Dentist", QDateTime(today.addDays(3), QTime(17, 0)));
        // The order lies ahead and is no task: it appears among the calendar's entries but not in
        // allTasks(), and it adds nothing to the overdue count.
        OrderEvent order;
        order.title = QStringLiteral("Sales Order #12 - Ann");
        order.dateTime = QDateTime(today.addDays(1), QTime(13, 0));
        CalendarService(*db).addOrderEvent(order);
    }
    // The page holds a reference to the database, so it has to go before the base class tears its
    // data down. The active locale is global to the process, and a test that ended in Arabic would
    // otherwise pass that on to the next.
    void TearDown() override
    {
        page.reset();
        AppLocalizations::setActiveLocale(QStringLiteral("en"));
        DataServiceFixture::TearDown();
    }
    // Writes through the task service straight into the store, not through the page. Tests rely on
    // this to play a change that comes from elsewhere while the page is open.
    void addTask(const char* title, const QDateTime& when)
    {
        Task t;
        t.title = QString::fromUtf8(title);
        t.dateTime = when;
        t.color = 0xFF4CAF50;
        TaskService(*db).addTask(t);
    }
    // The postpone question of the overdue list's first card, by its button's words.
    void askToPostponeFirstOverdue(const QString& words, QDialog*& asked)
    {
        QWidget* overdue = page->showOverdueItems();
        // A failed ASSERT returns from this helper alone and not from the test. That is why the
        // dialog comes back through a reference and why callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_NE(overdue, nullptr);
        QPushButton* postpone = nullptr;
        // The overdue list has such a button on several cards; keeping only the first match picks
        // the first card, which for the seeded rows is the oldest task, "Call the bakery".
        for (QPushButton* button : overdue->findChildren<QPushButton*>())
            if (!postpone && button->text() == words) postpone = button;
        ASSERT_NE(postpone, nullptr);
        postpone->click();
        // The question is a window of its own, so it is looked for among the application's
        // top-level widgets by object name. Requiring it to be visible skips one that was closed
        // but not yet deleted, and the polling allows for it opening after the click has returned.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == "postponeDialog" && w->isVisible()) asked = static_cast<QDialog*>(w);
            return asked != nullptr;
        }, 5000));
        ASSERT_NE(asked, nullptr);
    }
    // The default width is well above the 700 pixels where the top bar turns compact. Assigning to
    // page builds the new page first and destroys an earlier one after that, so tests that want
    // the old one gone beforehand call page.reset() themselves.
    void open(int width = 1280)
    {
        page = std::make_unique<CalendarPage>(*db, nullptr);
        page->resize(width, 800);
        page->show();
        settle();
    }
    // Loading finishes asynchronously, so nothing about the rows can be checked until the
    // controller says it is done. The events run afterwards let the widgets take in what was
    // loaded. A timeout is recorded as a failure but does not stop the test.
    void settle()
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page->controller().isLoading(); }, 20000));
        QApplication::processEvents();
    }
    // Pending layout and paint events run first; without them the picture could show the widget as
    // it was before the last change.
    void grab(QWidget* widget, const QString& name)
    {
        QApplication::processEvents();
        test::grabToPng(widget, name);
    }

    // Declared before the page, so by the order of destruction the preferences outlive it. The
    // calendar choice that a test makes is written to preferences, which the selector test reads
    // back.
    test::TempPreferences prefs;
    std::unique_ptr<CalendarPage> page;
};

// Checks both sides of the width limit, 699 and 700, so a change from "below" to "up to" would
// show. The bell then goes from three overdue items to none by moving the clock instead of the
// rows.
TEST_F(CalendarPageTest, TopBarIsCompactBelow700AndTheBellCountsOverdueItems)
{
    open(699);
    EXPECT_TRUE(page->isCompact()) << page->width();
    EXPECT_EQ(page->searchField()->width(), 150);
    EXPECT_EQ(page->searchField()->placeholderText(), "Search...");
    EXPECT_TRUE(page->addTaskButton()->text().isEmpty());
    // The same page is resized rather than reopened, which proves that the bar changes over while
    // in use and not only when it is built.
    page->resize(700, 800);
    QApplication::processEvents();
    EXPECT_FALSE(page->isCompact());
    EXPECT_EQ(page->searchField()->width(), 250);
    EXPECT_EQ(page->searchField()->placeholderText(), "Search tasks...");
    EXPECT_EQ(page->addTaskButton()->text(), "Add Task");

    EXPECT_TRUE(page->bell()->isEnabled());
    EXPECT_EQ(page->bellBadge()->text(), "3");
    // Seen from the year 2000 none of the seeded tasks is past. Changing the clock does not by
    // itself recount in this test; the load that follows does.
    page->setClock([] { return QDateTime(QDate(2000, 1, 1), QTime(0, 0)); });
    page->controller().load();
    settle();
    EXPECT_FALSE(page->bell()->isEnabled());
    EXPECT_FALSE(page->bellBadge()->isVisible());
    // With nothing overdue there is no list to show, and the call returns null. Tests that do
    // expect the list therefore check the pointer before using it.
    EXPECT_EQ(page->showOverdueItems(), nullptr);
}

// A task a sync writes while the page is open (another device's) shows
// without leaving the view.
TEST_F(CalendarPageTest, ATaskASyncBringsShowsOnTheOpenPage)
{
    open();
    EXPECT_EQ(page->bellBadge()->text(), "3");
    // The row goes into the database behind the page's back and nothing reloads by hand. The count
    // can only reach 4 if the page notices the write itself.
    addTask("Fix the oven", QDateTime(QDate::currentDate().addDays(-3), QTime(10, 0)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->bellBadge()->text() == QLatin1String("4"); }, 5000))
        << page->bellBadge()->text().toStdString();
}

// A task whose hour comes while the page stays open joins the bell's count
// without anything else happening on the page.
TEST_F(CalendarPageTest, TheBellCountsATaskWhoseHourComesWhileThePageIsOpen)
{
    // Three seconds ahead leaves time to open the page and still see the old count of 3. The time
    // is cut to whole seconds because it is stored that way; with milliseconds the stored hour
    // could lie slightly before the one compared at the end.
    const QDateTime soon = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() + 3);  // stored whole
    addTask("Call back", soon);
    open();
    EXPECT_EQ(page->bellBadge()->text(), "3");
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->bellBadge()->text() == QLatin1String("4"); }, 15000))
        << page->bellBadge()->text().toStdString();
    // The count must not run ahead either: when it reads 4, the task's hour has really come.
    EXPECT_GE(QDateTime::currentDateTime(), soon);
}

// Follows one choice through everything it touches: the button's label, the controller's rows and
// the stored preference from which the choice can be read again.
TEST_F(CalendarPageTest, TheSelectorChoosesStoresAndLabelsTheChoice)
{
    open();
    EXPECT_EQ(page->selectorButton()->text(), "All Calendars");
    QWidget* dropdown = page->showCalendarDropdown();
    ASSERT_NE(dropdown, nullptr);
    EXPECT_EQ(dropdown->width(), 250);
    // The offscreen platform may add its two-pixel window frame to the popup.
    EXPECT_NEAR(dropdown->x(), page->selectorButton()->mapToGlobal(QPoint(0, 0)).x(), 2);
    // An entry of the drop-down is a button whose words sit in a label inside it, so the button's
    // own text is no help and the search goes through the child labels.
    QPushButton* ordersOnly = nullptr;
    for (QPushButton* button : dropdown->findChildren<QPushButton*>())
        for (QLabel* label : button->findChildren<QLabel*>())
            if (label->text() == "Orders Only") ordersOnly = button;
    ASSERT_NE(ordersOnly, nullptr);
    ordersOnly->click();
    settle();
    EXPECT_EQ(page->selectorButton()->text(), "Orders Only");
    // Orders only means that the five seeded tasks are not loaded at all, as opposed to being
    // hidden by a filter.
    EXPECT_TRUE(page->controller().allTasks().empty());
    EXPECT_EQ(Preferences::getBool(calendar_choice::kOrdersOnlyKey), true);
}

// The filter button and the calendar selector are shaded while their menu is
// open and plain again once it closes; held down, they looked as at rest.
TEST_F(CalendarPageTest, TheFilterAndSelectorButtonsAreShadedWhileTheirMenuIsOpen)
{
    const test::AppLookGuard look;
    test::applyTheme(AppTheme::oceanBlueTheme());  // the program's style sheet with it
    open();
    // Each row pairs a button's object name with the page method that opens its menu. Both methods
    // share one signature, so one loop can call either through a member pointer.
    const std::pair<const char*, QWidget* (CalendarPage::*)()> menus[] = {
        {"filterButton", &CalendarPage::showFilterMenu}, {"calendarSelector", &CalendarPage::showCalendarDropdown}};
    for (const auto& [name, show] : menus) {
        SCOPED_TRACE(name);
        auto* button = page->findChild<QToolButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr);
        // The button is grabbed through the page, so the page's own background counts too. The
        // point 3 pixels in from the corner lies beside the icon and text and shows the shading
        // alone; it is scaled because the image is in device pixels.
        const auto edge = [&, button = button] {
            const QImage image = page->grab(QRect(button->mapTo(page.get(), QPoint()), button->size())).toImage();
            return image.pixelColor(int(3 * image.devicePixelRatio()), int(3 * image.devicePixelRatio()));
        };
        const QColor rest = edge();
        QPointer<QWidget> menu = (page.get()->*show)();
        ASSERT_NE(menu, nullptr);
        QApplication::processEvents();
        EXPECT_NE(edge(), rest);
        menu->close();
        // The menu deletes itself some time after closing, and the guarded pointer turns null when
        // it does. Only then is the button compared with its colour at rest.
        EXPECT_TRUE(QTest::qWaitFor([&] { return menu.isNull(); }, 5000));
        QApplication::processEvents();
        EXPECT_EQ(edge(), rest);
    }
}

TEST_F(CalendarPageTest, FilterDialogAppliesOnlyOnApplyAndSearchClosesClean)
{
    open();
    // An ASSERT inside this lambda leaves the lambda only. Picking by index keeps the helper
    // independent of the language of the entries.
    const auto pickStatus = [](QWidget* dialog, int index) {
        const auto boxes = dialog->findChildren<QComboBox*>();
        ASSERT_FALSE(boxes.isEmpty());
        boxes.back()->setCurrentIndex(index);  // the status choice comes last
    };
    // What the month grid shows follows the filters and the search, not the rows it last read.
    const QDate yesterday = QDate::currentDate().addDays(-1);
    // Counts the pills the grid really draws for a day, which is the end of the chain from filter
    // to screen. A day outside the grid counts as zero, the same as a day without pills.
    const auto shownOn = [this](const QDate& day) {
        const auto& days = page->monthView()->days();
        const auto at = std::find(days.begin(), days.end(), day);
        return at == days.end() ? std::size_t(0) : page->monthView()->pillsOf(int(at - days.begin())).size();
    };
    // Remembered so that the end of the test can show that clearing the filters brings back the
    // same number.
    const std::size_t unfiltered = shownOn(yesterday);
    EXPECT_GT(unfiltered, 0U);
    QWidget* cancelled = page->showFilterDialog();
    pickStatus(cancelled, 2);  // "Completed Only"
    // The dialog deletes itself after it is closed, so a guarded pointer is needed to see when it
    // has gone; a plain one would be left dangling.
    QPointer<QWidget> gone = cancelled;
    static_cast<QDialog*>(cancelled)->reject();
    EXPECT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }, 5000));
    // A choice made in the dialog lives in its boxes until Apply. After rejecting, the controller
    // has no filter and all five tasks are still visible.
    EXPECT_FALSE(page->controller().filters().any());
    EXPECT_EQ(page->controller().visibleTasks().size(), 5U);

    QWidget* applied = page->showFilterDialog();
    grab(applied, "calendar_filter_dialog_en");
    pickStatus(applied, 2);
    applied->findChild<QPushButton*>("applyFilters")->click();
    EXPECT_EQ(page->controller().filters().completed, true);
    // None of the seeded tasks is completed, so this filter empties the task list, the day's
    // events and the drawn pills alike; the three checks take those layers in turn.
    EXPECT_TRUE(page->controller().visibleTasks().empty());
    EXPECT_TRUE(page->controller().eventsForDay(yesterday).empty());
    EXPECT_EQ(shownOn(yesterday), 0U);

    page->toggleSearch();
    EXPECT_TRUE(page->searchField()->isVisible());
    // The spaces around the word must be dropped, or nothing would match. One task, "Pay rent",
    // contains it, and it is found although the completed filter is still on.
    page->searchField()->setText(" rent ");
    EXPECT_EQ(page->controller().visibleTasks().size(), 1U);  // the search ignores the filters
    // Closing the search clears its text as well, so no hidden search goes on narrowing the list.
    // The filter was never touched and rules again: no visible task.
    page->toggleSearch();
    EXPECT_FALSE(page->searchField()->isVisible());
    EXPECT_TRUE(page->searchField()->text().isEmpty());
    EXPECT_FALSE(page->controller().isSearchActive());
    EXPECT_TRUE(page->controller().visibleTasks().empty());  // the filtered list again
    page->controller().clearFilters();
    EXPECT_EQ(shownOn(yesterday), unfiltered);
}

TEST_F(CalendarPageTest, CreateDialogOffersGroupsOnceTheCheckAnswersAndTiesTheCalendar)
{
    ASSERT_TRUE(FeatureRowStore::write(*db, QStringLiteral("nursery"), {.value = true}));
    // The group goes in by plain SQL, active and led by 'u1'. Its id is read back at once, because
    // lastInsertRowId() speaks of the latest insert on this connection.
    db->connection().execute("INSERT INTO student_groups (name, coach_user_id, is_active, created_at, updated_at) "
                             "VALUES ('Bees', 'u1', 1, 0, 0)",
                             {});
    const qint64 bees = db->connection().lastInsertRowId();
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("ar")}) {
        AppLocalizations::setActiveLocale(language);
        open();
        // Replaces the question of who is signed in by a fixed yes, so the groups offered do not
        // depend on a user in the test store.
        page->controller().setMainUserCheck([] { return true; });
        // The spy has to exist before the dialog is made. The offer may come while the dialog is
        // being built or only later, so the check below takes a signal already counted or waits
        // for one.
        QSignalSpy offered(page.get(), &CalendarPage::groupOfferShown);
        QWidget* dialog = page->showCreateCalendarDialog();
        auto* group = dialog->findChild<QComboBox*>(QStringLiteral("calendarGroup"));
        ASSERT_NE(group, nullptr);
        EXPECT_TRUE(offered.count() > 0 || offered.wait(10000));
        // Asks whether the box would show once the dialog does, so it holds regardless of the
        // dialog's own state on the offscreen platform.
        EXPECT_TRUE(group->isVisibleTo(dialog));
        ASSERT_EQ(group->count(), 2);
        EXPECT_EQ(group->currentIndex(), -1);  // nothing chosen at first
        EXPECT_EQ(group->itemText(1), "Bees");
        grab(dialog, "calendar_create_groups_" + language);
        // Arabic is there for the offer and its picture; the creation below runs once, in English.
        // The page left open by this break is destroyed in TearDown.
        if (language == QLatin1String("ar")) break;
        group->setCurrentIndex(1);
        // The name is typed with spaces around it and looked up without them, so the stored name
        // must have been trimmed for the query to find its single row.
        dialog->findChild<QLineEdit*>(QStringLiteral("calendarName"))->setText(QStringLiteral(" Bees days "));
        dialog->findChild<QPushButton*>(QStringLiteral("createCalendar"))->click();
        const auto rows = db->connection().query("SELECT group_id FROM calendars WHERE name = 'Bees days'");
        ASSERT_EQ(rows.size(), 1U);
        EXPECT_EQ(rows[0].value(QStringLiteral("group_id")).integer(), bees);
        page.reset();
    }
}

// With no group in the store, the reason given depends on the user: a main user is told to create
// a group, another user that only a group's admin can do this. Both texts are checked in both
// languages, which makes four cases.
TEST_F(CalendarPageTest, WithoutAGroupToOfferTheCreateDialogSaysWhyInTheProgramsLanguage)
{
    ASSERT_TRUE(FeatureRowStore::write(*db, QStringLiteral("nursery"), {.value = true}));
    const struct {
        bool mainUser;
        const char* language;
        const char* note;
    } cases[] = {
        {true, "en", "No active groups found. Create a group first to create group-specific calendars."},
        {true, "ar", "لم يتم العثور على مجموعات نشطة. أنشئ مجموعة أولاً لإنشاء تقويمات خاصة بالمجموعة."},
        {false, "en", "You are not an admin of any groups. Only group admins can create group-specific calendars."},
        {false, "ar", "أنت لست مديراً لأي مجموعة. فقط مدراء المجموعات يمكنهم إنشاء تقويمات خاصة بالمجموعة."},
    };
    for (const auto& c : cases) {
        AppLocalizations::setActiveLocale(QString::fromLatin1(c.language));
        open();
        // The value is copied into the check, so the check does not depend on the loop variable
        // that it came from.
        page->controller().setMainUserCheck([main = c.mainUser] { return main; });
        QSignalSpy offered(page.get(), &CalendarPage::groupOfferShown);
        QWidget* dialog = page->showCreateCalendarDialog();
        EXPECT_TRUE(offered.count() > 0 || offered.wait(10000));
        auto* note = dialog->findChild<QLabel*>(QStringLiteral("calendarGroupNote"));
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(note->isVisibleTo(dialog)) << c.language;
        EXPECT_EQ(note->text(), QString::fromUtf8(c.note)) << c.language << " main user " << c.mainUser;
        page.reset();
    }
}

// A highlight can arrive at two moments: before the page exists, when it must shape the very first
// load, and while the page shows, when it must cause a new one. The test goes through both with
// one shared request object.
TEST_F(CalendarPageTest, TheTillsHighlightGovernsTheFirstLoadAndLaterOnesReload)
{
    CalendarHighlightRequest requests;
    const QDateTime when(QDate::currentDate().addDays(1), QTime(13, 0));
    // Handed over before the page is built. The page then starts on orders only, on the order's
    // day and with its id marked, and never needs a second load to get there.
    requests.request(QStringLiteral("12"), when, true);
    page = std::make_unique<CalendarPage>(*db, nullptr, &requests);
    page->show();
    settle();
    EXPECT_TRUE(page->controller().selection().ordersOnly);
    EXPECT_EQ(page->controller().highlightOrderId(), QStringLiteral("12"));
    EXPECT_EQ(page->controller().selectedDay(), when.date());
    EXPECT_TRUE(page->controller().allTasks().empty());
    EXPECT_EQ(page->selectorButton()->text(), "Orders Only");

    page->controller().clearHighlight();  // what the week or day view does once shown
    // Clearing goes through to the shared request and not just the controller's copy; otherwise
    // the next page built with it would jump to the same order again.
    EXPECT_FALSE(requests.current().orderId.has_value());
    EXPECT_FALSE(requests.current().ordersOnly);

    // An empty selection stands for all calendars, so the five tasks return. That gives the second
    // request something to change, as the page would otherwise already be on orders only.
    page->controller().chooseSelection({});
    settle();
    EXPECT_EQ(page->controller().allTasks().size(), 5U);
    requests.request(QStringLiteral("13"), when, true);  // handed while the page shows
    settle();
    EXPECT_EQ(page->controller().highlightOrderId(), QStringLiteral("13"));
    EXPECT_TRUE(page->controller().allTasks().empty());
    EXPECT_EQ(page->selectorButton()->text(), "Orders Only");
}

TEST(CalendarEntryCardTest, BadgeButtonsAndPriorityColours)
{
    // A fixed moment is passed in as the present, so whether an entry is past depends on the cases
    // alone and not on when the test runs.
    const QDateTime now(QDate(2025, 3, 10), QTime(12, 0));
    auto task = [&](int hours, bool postponed, bool completed, bool cancelled) {
        OrderEvent e;
        e.id = QStringLiteral("TASK_1");
        e.dateTime = now.addSecs(hours * 3600);
        e.isPostponed = postponed;
        e.isCompleted = completed;
        e.isCancelled = cancelled;
        return e;
    };
    // Same moment as a past task but with an id that lacks the task prefix, which is what makes
    // the card treat it as an order.
    OrderEvent order = task(-1, false, false, false);
    order.id = QStringLiteral("17");
    struct Case {
        const char* name;
        OrderEvent entry;
        const char* badge;
        bool actions;
        bool overdue;
    };
    // The cases fix which state wins. Completed or cancelled beats past, so those are not overdue
    // and have no buttons. Postponed only changes the badge while the hour is ahead; once past,
    // the card says OVERDUE like any open task. A past order counts as overdue but has neither
    // badge nor buttons.
    const Case cases[] = {
        {"open, later today", task(2, false, false, false), "TODO", true, false},
        {"open, past", task(-2, false, false, false), "OVERDUE", true, true},
        {"postponed copy, past", task(-2, true, false, false), "OVERDUE", true, true},
        {"postponed copy, ahead", task(2, true, false, false), "Later", true, false},
        {"completed, past", task(-2, false, true, false), "DONE", false, false},
        {"cancelled, past", task(-2, false, false, true), "CANCELLED", false, false},
        {"scheduled order, past", order, "", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto state = CalendarEntryCardDelegate::stateOf(c.entry, now);
        EXPECT_EQ(state.badge, QLatin1String(c.badge));
        EXPECT_EQ(state.actions, c.actions);
        EXPECT_EQ(state.overdue, c.overdue);
    }
    const AppColors& colors = AppTheme::current().colors;
    // The priority is compared without regard to case, and a word that is none of the three known
    // ones falls back to the secondary text colour instead of failing.
    EXPECT_EQ(CalendarEntryCardDelegate::priorityColor(QStringLiteral("high")), colors.error);
    EXPECT_EQ(CalendarEntryCardDelegate::priorityColor(QStringLiteral("MEDIUM")), colors.warning);
    EXPECT_EQ(CalendarEntryCardDelegate::priorityColor(QStringLiteral("Low")), colors.success);
    EXPECT_EQ(CalendarEntryCardDelegate::priorityColor(QStringLiteral("urgent")), colors.textSecondary);
}

// An order's card ends with the total its page and details dialog show: the
// stored total (after line discounts, before the order discount and the tax)
// read $9.00 on the list for a $9.80 order.
TEST(CalendarEntryCardTest, AnOrdersCardShowsItsGrandTotal)
{
    Product latte;
    latte.name = QStringLiteral("Latte");
    latte.price = 10.0;
    const MoneySettings money = MoneySettings::current();
    // The expected totals are worked out by hand for a 10 % tax added on top of the price. If the
    // defaults were to change, the test stops here rather than report wrong sums further down.
    ASSERT_DOUBLE_EQ(money.taxPercentage, 10.0);
    ASSERT_FALSE(money.taxIncluded);
    // First case traced: 10.00 less 10 % is 9.00, less 1 % is 8.91, plus 10 % tax is 9.801, shown
    // as 9.80. Second: three lattes are 30.00, plus 3.00 tax is 33.00. The stored value differs
    // from the shown one in both, so a card that merely printed it would fail.
    const struct {
        const char* name;
        std::optional<double> lineDiscount;
        double orderDiscount;
        int quantity;
        double stored;
        double shown;
    } cases[] = {
        {"10 % off the line, 1 % off the order", 10.0, 1.0, 1, 9.0, 9.80},  // 9.00 - 0.09, then 10 % tax
        {"no discount", std::nullopt, 0.0, 3, 30.0, 33.0},
        {"no lines", std::nullopt, 0.0, 0, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OrderEvent order;
        order.id = QStringLiteral("1");
        order.total = c.stored;
        order.orderDiscountPercent = c.orderDiscount;
        if (c.quantity > 0) {
            // make() gives the line its product and quantity; the line discount is set afterwards.
            // It is optional, and no value means no discount.
            CartLine line = CartItem::make(latte, c.quantity);
            line->discountPercent = c.lineDiscount;
            order.items = {line};
        }
        EXPECT_EQ(CalendarEntryCardDelegate::amountOf(order), CurrencyService::formatMainCurrency(c.shown));
    }
    // An attendance occurrence has no lines: its zero total, as stored.
    OrderEvent attendance;
    attendance.id = QStringLiteral("ATTENDANCE_4_1700000000000");
    EXPECT_EQ(CalendarEntryCardDelegate::amountOf(attendance), CurrencyService::formatMainCurrency(0.0));
}

// A task's history lines are English (their stamps are the store's); on an
// Arabic card each keeps its stamp in front, and an Arabic note reads from the right.
TEST(CalendarEntryCardTest, AHistoryLineKeepsItsStampInFrontOnAnArabicCard)
{
    const QString history = QStringLiteral("[Jan 3, 3:11 AM] Cancelled");
    const QString note = QString::fromUtf8("اتصل أولاً");
    // Two lines go in together, an English one and an Arabic one, because the direction has to be
    // settled line by line: one rule for the whole text would put one of them the wrong way round.
    const QString shown =
        CalendarEntryCardDelegate::descriptionShown(history + QLatin1Char('\n') + note, Qt::RightToLeft);
    const QStringList lines = shown.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    // Where a part's first character is drawn on a right-to-left line.
    const auto xOf = [](const QString& line, const QString& part) {
        return test::leftEdgesRightToLeft(line, QApplication::font())[size_t(line.indexOf(part))];
    };
    EXPECT_LT(xOf(lines[0], QStringLiteral("[")), xOf(lines[0], QStringLiteral("Cancelled")))
        << "the stamp stands before the words, as written";
    // The counter-check: the raw line drawn right to left does put the stamp to the right of the
    // words. Without it the check above could pass even if descriptionShown() did nothing.
    EXPECT_LT(xOf(history, QStringLiteral("Cancelled")), xOf(history, QStringLiteral("[")))
        << "as drawn before: the stamp went behind the words";
    EXPECT_GT(xOf(lines[1], note.left(1)), xOf(lines[1], note.right(1))) << "an Arabic line still reads from the right";
    // On a left-to-right card the text comes back exactly as it went in, with no direction marks
    // added.
    EXPECT_EQ(CalendarEntryCardDelegate::descriptionShown(history, Qt::LeftToRight), history);
}

// On an Arabic card a cut Latin title ends in its ellipsis, so its first ink
// at the left is a letter; the row's direction put the ellipsis first
// ("…A very long").
TEST_F(CalendarPageTest, ACutLatinCardTitleEndsInItsEllipsisOnAnArabicPage)
{
    // Long enough to be cut on the card, and in Latin letters, so that the text's direction and
    // the page's differ.
    addTask("Restock the front shelves with the new autumn catalogue, then count what is left in the back room",
            QDateTime(QDate::currentDate().addDays(4), QTime(10, 0)));
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    // The layout direction is set by hand beside the locale, and it is application-wide, so it has
    // to be set back at the end of the test.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    open();
    page->sidebar()->modeButton(CalendarViewMode::allTasks)->click();
    QApplication::processEvents();
    QListView* list = page->taskList();
    auto* model = static_cast<CalendarTaskListModel*>(list->model());
    QString id;
    // Rows are found by entry id and not by title: a task's id in the list is "TASK_" followed by
    // its number in the store.
    for (const Task& t : page->controller().allTasks())
        if (t.title.startsWith(QLatin1String("Restock"))) id = "TASK_" + QString::number(t.id);
    const QModelIndex row = model->indexOf(id);
    ASSERT_TRUE(row.isValid());
    // The picture below covers only what the viewport shows, so the card has to be scrolled into
    // it first; its rectangle is read after that.
    list->scrollTo(row);
    QApplication::processEvents();
    // The delegate works out its parts from a style option. One built by hand with the row's
    // rectangle, direction and font gives the same title rectangle as the painted card.
    QStyleOptionViewItem option;
    option.rect = list->visualRect(row);
    option.direction = list->layoutDirection();
    option.font = list->font();
    const QRect title = page->taskCards()->titleRect(option, row);
    ASSERT_FALSE(title.isEmpty());
    const QImage shot = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal dpr = shot.devicePixelRatio();
    // A pixel just inside the title's top left corner serves as the background. Being taken from
    // the card itself, it works for any card colour.
    const QRgb ground = shot.pixel(int((title.left() + 1) * dpr), int((title.top() + 1) * dpr));
    // Counts the pixels of one column that stand out from the background by more than 60 grey
    // levels. Faint edges from smoothed glyphs stay under that and do not count as ink.
    const auto inkAt = [&](int x) {
        int inked = 0;
        for (int y = int(title.top() * dpr); y < int(title.bottom() * dpr); ++y)
            if (std::abs(qGray(shot.pixel(x, y)) - qGray(ground)) > 60) ++inked;
        return inked;
    };
    int first = -1;
    for (int x = int(title.left() * dpr); x < int(title.right() * dpr) && first < 0; ++x)
        if (inkAt(x)) first = x;
    ASSERT_GE(first, 0) << "the title is drawn";
    // Height tells a letter from dots. Over the first 3 pixels of ink the tallest column must
    // reach 8, which a letter does and the low dots of an ellipsis do not. Both numbers are scaled
    // to device pixels.
    int tallest = 0;
    for (int x = first; x < first + int(3 * dpr); ++x) tallest = std::max(tallest, inkAt(x));
    EXPECT_GE(tallest, int(8 * dpr)) << "the title's first ink is " << tallest << " px tall, an ellipsis";
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST_F(CalendarPageTest, TaskCardsExpandOnATapAndTheirButtonsAct)
{
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("ar")}) {
        AppLocalizations::setActiveLocale(language);
        open();
        page->sidebar()->modeButton(CalendarViewMode::allTasks)->click();
        QApplication::processEvents();
        QListView* list = page->taskList();
        CalendarEntryCardDelegate* cards = page->taskCards();
        // Looks the number up by title on each call, since the numbers are given out by the store.
        // An unknown title gives an empty id, which the isValid() check then catches.
        auto idOf = [&](const char* title) {
            for (const Task& t : page->controller().allTasks())
                if (t.title == QLatin1String(title)) return "TASK_" + QString::number(t.id);
            return QString();
        };
        auto* model = static_cast<CalendarTaskListModel*>(list->model());
        const QString flour = idOf("Order flour");
        const QModelIndex row = model->indexOf(flour);
        ASSERT_TRUE(row.isValid());
        const int collapsed = list->visualRect(row).height();
        QSignalSpy steps(cards, &QAbstractItemDelegate::sizeHintChanged);
        // The point is given as for left to right, 100 in and 20 down, and mirrored for Arabic. In
        // a viewport 800 wide x = 100 becomes 799 - 100 = 699, so the click lands on the same part
        // of the card in both languages.
        const QPoint onTitle = QStyle::visualPos(list->layoutDirection(), list->viewport()->rect(),
                                                 list->visualRect(row).topLeft() + QPoint(100, 20));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, onTitle);
        EXPECT_TRUE(cards->isExpanded(flour));
        // The expanded flag is set at the tap, while the height grows with an animation. Waiting
        // for 1.0 keeps the picture and the second tap from coming halfway through.
        EXPECT_TRUE(QTest::qWaitFor([&] { return cards->expansion(flour) == 1.0; }, 5000));
        EXPECT_GT(steps.count(), 2);  // grew in steps, not at once
        EXPECT_TRUE(QTest::qWaitFor([&] { return list->visualRect(model->indexOf(flour)).height() > collapsed; }, 5000));
        grab(page.get(), "calendar_list_expanded_" + language);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, onTitle);
        EXPECT_TRUE(QTest::qWaitFor([&] { return list->visualRect(model->indexOf(flour)).height() == collapsed; }, 5000));
        EXPECT_FALSE(cards->isExpanded(flour));

        // The order opens rather than expands; the dentist's Complete completes it.
        const QString dentist = idOf("Dentist");
        QStyleOptionViewItem option;
        option.rect = list->visualRect(model->indexOf(dentist));
        option.direction = list->layoutDirection();
        option.font = list->font();
        // Asks the delegate itself where the button is, so the click and the hovers follow the
        // layout in either direction. The buttons are painted, not widgets, and cannot be found as
        // children.
        const QRect complete =
            cards->actionRect(option, model->indexOf(dentist), CalendarEntryCardDelegate::Action::complete);
        ASSERT_FALSE(complete.isNull());
        // Hovering a button names it in the page's language; the card elsewhere names nothing.
        const bool ar = language == QLatin1String("ar");
        const std::pair<CalendarEntryCardDelegate::Action, const char*> tips[] = {
            {CalendarEntryCardDelegate::Action::complete, ar ? "إتمام" : "Complete"},
            {CalendarEntryCardDelegate::Action::postpone, ar ? "تأجيل" : "Postpone"},
            {CalendarEntryCardDelegate::Action::cancel, ar ? "إلغاء" : "Cancel"},
        };
        // Sends the tooltip event straight to the viewport instead of waiting for a real pointer
        // to rest there. The result is the tip on screen, or an empty string when there is none.
        auto hover = [&](QPoint at) {
            QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
            QApplication::sendEvent(list->viewport(), &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        for (const auto& [action, tip] : tips) {
            SCOPED_TRACE(tip);
            EXPECT_EQ(hover(cards->actionRect(option, model->indexOf(dentist), action).center()), QString::fromUtf8(tip));
        }
        hover(QStyle::visualPos(list->layoutDirection(), list->viewport()->rect(), option.rect.topLeft() + QPoint(100, 20)));
        // A tooltip fades out after a short delay when there is nothing to name, so its absence
        // has to be waited for.
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, complete.center());
        // A click on a button is used up by the button; the card must not expand as well, though
        // the click lies inside it.
        EXPECT_FALSE(cards->isExpanded(dentist));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // The row is looked up afresh on each try, because completing the task changes the
                // list while this waits. The null check covers the moments when the row is not
                // there.
                const OrderEvent* entry = model->entryAt(model->indexOf(dentist).row());
                return entry && entry->isCompleted;
            },
            10000));
        page.reset();
        // The second language needs the dentist open again. This runs after the page has gone, so
        // the write does not reach a page still on screen.
        db->connection().execute("UPDATE tasks SET is_completed = 0", {});
    }
}

// Headers count as rows: three groups of 20 entries make 63 rows, built 40,
// then 60, each time with a progress row after them, then all 63 without.
TEST(CalendarTaskListModelTest, PagesCountHeaderRowsAndEndWithAProgressRow)
{
    std::vector<CalendarEntryGroup> groups(3);
    for (int g = 0; g < 3; ++g) {
        groups[std::size_t(g)].name = QStringLiteral("Group %1").arg(g);
        for (int e = 0; e < 20; ++e)
            groups[std::size_t(g)].entries.push_back(entry(QStringLiteral("o%1_%2").arg(g).arg(e), QDateTime::currentDateTime()));
    }
    struct Case {
        int shown;
        int built;
        bool more;
    };
    CalendarTaskListModel model;
    // Rows are built up to the number asked for: 80 is capped at the 63 that exist and leaves no
    // progress row, while 0 builds nothing and leaves the progress row alone, so the count is 1
    // and not 0.
    for (const Case& c : {Case{40, 40, true}, Case{60, 60, true}, Case{80, 63, false}, Case{0, 0, true}}) {
        SCOPED_TRACE(c.shown);
        model.setGroups(groups, c.shown);
        EXPECT_EQ(model.totalRows(), 63);
        EXPECT_EQ(model.hasMore(), c.more);
        ASSERT_EQ(model.rowCount(), c.built + (c.more ? 1 : 0));
        const QModelIndex last = model.index(model.rowCount() - 1);
        EXPECT_EQ(last.data(CalendarTaskListModel::IsProgressRole).toBool(), c.more);
        // The progress row has no entry behind it. Once all rows are built the last one is the
        // final entry of the third group, so the two cases are exact opposites.
        EXPECT_EQ(model.entryAt(last.row()) == nullptr, c.more);
        if (c.built > 0) EXPECT_TRUE(model.index(0).data(CalendarTaskListModel::IsHeaderRole).toBool());
    }
    // 40 rows: the first header, 20 entries, the second header and 18 of its entries.
    model.setGroups(groups, 40);
    // Of the 40 rows two are headers, which leaves 38 entries. Row 0 is the first header and rows
    // 1 to 20 its entries, so the second header is row 21.
    EXPECT_EQ(model.entryCount(), 38);
    EXPECT_TRUE(model.index(21).data(CalendarTaskListModel::IsHeaderRole).toBool());
}

// With nothing from the selected day on the list gives way to its empty
// state; scrolled to its end a long list shows the progress row, then grows.
TEST_F(CalendarPageTest, AllTasksShowsItsEmptyStateAndPagesWithAProgressRow)
{
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("ar")}) {
        SCOPED_TRACE(language.toStdString());
        AppLocalizations::setActiveLocale(language);
        open();
        page->sidebar()->modeButton(CalendarViewMode::allTasks)->click();
        QApplication::processEvents();
        EXPECT_EQ(page->currentView(), page->taskList());
        // The list runs from the selected day onwards and the last seeded task is three days away,
        // so a day a month ahead leaves nothing to list.
        page->controller().setSelectedDay(QDate::currentDate().addDays(30));
        QApplication::processEvents();
        EXPECT_EQ(page->currentView(), page->allTasksEmptyState());
        const auto* title = page->allTasksEmptyState()->findChild<QLabel*>(QStringLiteral("allTasksEmptyTitle"));
        ASSERT_TRUE(title);
        EXPECT_TRUE(title->isVisible());
        EXPECT_EQ(title->text(), language == QLatin1String("en") ? QStringLiteral("No scheduled events for this day")
                                                                 : QStringLiteral("لا توجد أحداث مجدولة لهذا اليوم"));
        grab(page.get(), "calendar_list_empty_" + language);
        // Going back to today must bring the list back in place of the empty state, so the switch
        // works in both directions on the same page.
        page->controller().setSelectedDay(QDate::currentDate());
        QApplication::processEvents();
        EXPECT_EQ(page->currentView(), page->taskList());
        page.reset();
    }
    AppLocalizations::setActiveLocale(QStringLiteral("en"));
    // Fifty tasks over the next five days, at hours from 8 to 17, are enough to exceed the 40 rows
    // built at first.
    for (int i = 0; i < 50; ++i)
        addTask("Stock check", QDateTime(QDate::currentDate().addDays(1 + i % 5), QTime(8 + i % 10, 0)));
    open();
    page->sidebar()->modeButton(CalendarViewMode::allTasks)->click();
    QApplication::processEvents();
    auto* model = static_cast<CalendarTaskListModel*>(page->taskList()->model());
    ASSERT_TRUE(model->hasMore());
    // Forty rows plus the progress row. The total is not reached yet, which is what hasMore() says
    // just above.
    EXPECT_EQ(model->rowCount(), 41);
    const QModelIndex progress = model->index(model->rowCount() - 1);
    EXPECT_TRUE(progress.data(CalendarTaskListModel::IsProgressRole).toBool());
    EXPECT_EQ(page->taskList()->visualRect(progress).height(), 56);
    page->taskList()->scrollTo(progress);
    grab(page.get(), "calendar_list_paging");
    // A header and 53 entries from today on: the next step builds them all.
    QScrollBar* bar = page->taskList()->verticalScrollBar();
    // Reaching the end of the scroll range is what asks for more rows. The fifty new tasks, two
    // seeded ones ahead and the order make 53 entries; with one header that is 54, under the next
    // step of 60, so no progress row remains.
    bar->setValue(bar->maximum());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model->hasMore(); }, 10000));
    EXPECT_EQ(model->rowCount(), 54);
    EXPECT_EQ(model->totalRows(), 54);
}

// A list that narrows (the drawer opening beside the page) lays its cards out
// again to its new width instead of scrolling sideways.
TEST_F(CalendarPageTest, AllTasksCardsFollowTheListsWidth)
{
    open(1280);
    page->sidebar()->modeButton(CalendarViewMode::allTasks)->click();
    QApplication::processEvents();
    QListView* list = page->taskList();
    page->resize(1000, 800);
    QApplication::processEvents();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        // Row 0 is a header, so row 1 is the first card. The new layout may follow the resize
        // later, hence the wait.
        const QRect first = list->visualRect(list->model()->index(1, 0));
        return first.width() <= list->viewport()->width();
    }, 10000));
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
}

// By keys on the sidebar's month: the arrows move to a day and Return picks
// it, as a click on it does.
TEST_F(CalendarPageTest, ReturnOnTheSidebarsMonthPicksTheDayTheArrowsReached)
{
    open();
    QCalendarWidget* month = page->sidebar()->calendar();
    // The days are drawn by an item view inside Qt's calendar widget. Keys have to go to that
    // view, not to the calendar around it.
    auto* days = month->findChild<QAbstractItemView*>();
    ASSERT_NE(days, nullptr);
    QSignalSpy picked(page->sidebar(), &CalendarSidebar::daySelected);
    page->activateWindow();
    // Keyboard focus holds only in an active window, so the test waits for that before it gives
    // the day grid the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    days->setFocus(Qt::TabFocusReason);
    const QDate from = month->selectedDate();
    QTest::keyClick(days, Qt::Key_Right);
    QTest::keyClick(days, Qt::Key_Return);
    // Exactly one: the arrow only moves the selection, and Return alone reports the pick.
    ASSERT_EQ(picked.count(), 1) << "Return on the month picked no day";
    EXPECT_EQ(picked.front().front().toDate(), from.addDays(1));
}

// The month's empty cells (days of the months around it, not drawn) react to
// nothing: a click below the last week chose the hidden next-month day and
// turned the sidebar and the page to that month.
TEST_F(CalendarPageTest, AClickOnTheSidebarsEmptyCellChoosesNothing)
{
    open();
    QCalendarWidget* month = page->sidebar()->calendar();
    auto* days = month->findChild<QAbstractItemView*>();
    ASSERT_NE(days, nullptr);
    QApplication::processEvents();
    QSignalSpy picked(page->sidebar(), &CalendarSidebar::daySelected);
    // Month and selection are noted before the click, because a stray pick could change either one
    // without raising the page's signal.
    const QDate shown(month->yearShown(), month->monthShown(), 1);
    const QDate selected = month->selectedDate();
    // The grid's last cell: after the month's last day whatever weekday it ends on.
    const QModelIndex last = days->model()->index(days->model()->rowCount() - 1, days->model()->columnCount() - 1);
    const QPoint empty = days->visualRect(last).center();
    QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, empty);
    QApplication::processEvents();
    EXPECT_EQ(picked.count(), 0);
    EXPECT_EQ(QDate(month->yearShown(), month->monthShown(), 1), shown);
    EXPECT_EQ(month->selectedDate(), selected);
    // A day of the month still picks it.
    const QModelIndex first = days->indexAt(days->viewport()->rect().center());
    QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, days->visualRect(first).center());
    EXPECT_EQ(picked.count(), 1);
}

// The chosen segment's fill comes in over 150 ms while the one left fades.
TEST_F(CalendarPageTest, TheViewSwitchFillMovesToTheChosenSegment)
{
    open();
    CalendarSidebar* sidebar = page->sidebar();
    EXPECT_EQ(sidebar->segmentFill(CalendarViewMode::month), 1.0);
    EXPECT_EQ(sidebar->segmentFill(CalendarViewMode::week), 0.0);
    sidebar->modeButton(CalendarViewMode::week)->click();
    // Read right after the click, before any time has passed: the fill must still be on its way. A
    // value of 1 here would mean a jump without animation.
    EXPECT_LT(sidebar->segmentFill(CalendarViewMode::week), 1.0);
    // Both ends are awaited together, since the old segment's fading is a change of its own and
    // could be left half done.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return sidebar->segmentFill(CalendarViewMode::week) == 1.0 && sidebar->segmentFill(CalendarViewMode::month) == 0.0;
    }, 10000));
    EXPECT_TRUE(sidebar->modeButton(CalendarViewMode::week)->isChecked());
}

// A walk through the page in both languages that checks a few facts on the way and takes a picture
// at each stop. Language is set before open(), so the page is built in it from the start.
TEST_F(CalendarPageTest, EachModeInBothLanguages)
{
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("ar")}) {
        AppLocalizations::setActiveLocale(language);
        open();
        const QDate today = QDate::currentDate();
        EXPECT_EQ(page->monthView()->month(), QDate(today.year(), today.month(), 1));
        // Yesterday holds "Pay rent" and "Team meeting"; the bakery call is a day earlier and the
        // order lies ahead.
        EXPECT_EQ(page->controller().eventsForDay(today.addDays(-1)).size(), 2U);
        grab(page.get(), "calendar_month_" + language);
        grab(page->showCalendarDropdown(), "calendar_dropdown_" + language);
        grab(page->showOverdueItems(), "calendar_overdue_" + language);
        grab(page->showCreateCalendarDialog(), "calendar_create_" + language);
        // The drop-down, the overdue list and the dialog are separate windows left open by the
        // grabs above. They are closed before the modes are changed by clicks on the page.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != page.get() && w->isVisible()) w->close();
        const std::pair<CalendarViewMode, const char*> modes[] = {
            {CalendarViewMode::week, "week"}, {CalendarViewMode::day, "day"}, {CalendarViewMode::allTasks, "list"}};
        for (const auto& [mode, name] : modes) {
            page->sidebar()->modeButton(mode)->click();
            QApplication::processEvents();
            EXPECT_EQ(page->controller().viewMode(), mode);
            // The picture waits until the switch has finished its animation. The mode is captured
            // by an explicit copy, as a structured binding cannot be captured by name in C++17.
            EXPECT_TRUE(QTest::qWaitFor([&, mode = mode] { return page->sidebar()->segmentFill(mode) == 1.0; }, 10000));
            grab(page.get(), QStringLiteral("calendar_%1_%2").arg(QLatin1String(name), language));
        }
        page->sidebar()->modeButton(CalendarViewMode::month)->click();
        page.reset();
    }
}

// The grouping sheet under the program's own look: every choice with its
// title and explanation in the page's language, the chosen one checked, no row
// filled as a pressed button, and a tap choosing and closing.
TEST_F(CalendarPageTest, GroupingSheetExplainsEachChoiceAndMarksTheChosenOne)
{
    const test::AppLookGuard look;
    test::applyTheme();
    // Titles and subtitles stand in the order of the TaskGroupingType values, because the loop
    // below turns the row number into that type. A new choice has to be added at the same place in
    // both languages.
    const struct {
        const char* language;
        QStringList titles, subtitles;
    } languages[] = {
        {"en",
         {"No Grouping", "By Category", "By Time", "By Contact"},
         {"Display all events in a single list", "Group events by their category", "by time",
          "Group events by assigned contact"}},
        {"ar",
         {"بدون تجميع", "حسب الفئة", "حسب الوقت", "حسب جهة الاتصال"},
         {"عرض جميع الأحداث في قائمة واحدة", "تجميع الأحداث حسب فئتها", "حسب الوقت",
          "تجميع الأحداث حسب جهة الاتصال المعينة"}},
    };
    // One choice per language: the last row in the first pass and the first row in the second, so
    // both ends of the sheet are tapped.
    const TaskGroupingType chosen[] = {TaskGroupingType::contact, TaskGroupingType::none};
    for (std::size_t i = 0; i < std::size(languages); ++i) {
        const auto& l = languages[i];
        SCOPED_TRACE(l.language);
        AppLocalizations::setActiveLocale(QLatin1String(l.language));
        open();
        QPointer<QWidget> sheet = page->showGroupingChoice();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
        QApplication::processEvents();
        grab(sheet, QStringLiteral("calendar_grouping_%1").arg(QLatin1String(l.language)));
        // The page behind is dimmed while the sheet is up (the white sheet on the white page had no edge).
        auto* barrier = page->window()->findChild<QWidget*>(QStringLiteral("groupingBarrier"));
        ASSERT_NE(barrier, nullptr);
        EXPECT_TRUE(barrier->isVisible());
        EXPECT_EQ(barrier->geometry(), page->window()->rect());
        // A single pixel near the window's corner stands for the page behind the sheet. It has to
        // be over 60 levels darker than the theme's surface, which a barrier that is present but
        // not painted would not achieve.
        const QImage behind = page->window()->grab(QRect(4, 4, 1, 1)).toImage();
        EXPECT_LT(behind.pixelColor(0, 0).lightness(), AppTheme::current().scheme.surface.lightness() - 60)
            << behind.pixelColor(0, 0).name().toStdString();
        const auto rows = sheet->findChildren<QPushButton*>("groupingOption");
        ASSERT_EQ(rows.size(), 4);
        const QImage shot = sheet->grab().toImage();
        for (int r = 0; r < rows.size(); ++r) {
            QPushButton* row = rows[r];
            EXPECT_EQ(row->findChild<QLabel*>("groupingTitle")->text(), l.titles[r]);
            EXPECT_EQ(row->findChild<QLabel*>("groupingSubtitle")->text(), l.subtitles[r]);
            const bool current = TaskGroupingType(r) == page->controller().groupingType();
            // The check mark exists only in the chosen row, so its mere presence is compared, not
            // its visibility.
            EXPECT_EQ(row->findChild<QLabel*>("groupingCheck") != nullptr, current) << r;
            // Between the texts and the row's end: the sheet's own colour, not a filled button.
            const QPoint free = row->mapTo(sheet.data(), QPoint(row->width() / 2 + 60, row->height() - 3));
            const QColor seen = shot.pixelColor(free * shot.devicePixelRatio());
            EXPECT_LT(std::abs(seen.lightness() - AppTheme::current().cardColor.lightness()), 30)
                << r << " " << seen.name().toStdString();
        }
        rows[int(chosen[i])]->click();
        EXPECT_EQ(page->controller().groupingType(), chosen[i]);
        EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.isNull() || !sheet->isVisible(); }, 5000));
        // The dimming layer belongs to the window and not to the sheet, so it needs a wait of its
        // own; left behind, it would cover the page.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            auto* left = page->window()->findChild<QWidget*>(QStringLiteral("groupingBarrier"));
            return !left || !left->isVisible();
        }, 5000));
        page.reset();
    }
}

// Each drop-down of the filter dialog shows its field's icon at the start edge
// of the reading direction, and each contact entry leads with its initial.
TEST_F(CalendarPageTest, FilterFieldsLeadWithTheirIconInBothDirections)
{
    // One contact makes the contact box hold two entries, "All Contacts" and this one, so an entry
    // with an initial can be compared with one that has none.
    Contact named;
    named.name = QStringLiteral("Rana");
    ds().contacts().addContact(named);
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("ar")}) {
        SCOPED_TRACE(language.toStdString());
        AppLocalizations::setActiveLocale(language);
        QApplication::setLayoutDirection(language == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
        open();
        QPointer<QWidget> dialog = page->showFilterDialog();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        const auto boxes = dialog->findChildren<QComboBox*>();
        ASSERT_EQ(boxes.size(), 4);  // contact, priority, category, status
        for (QComboBox* box : boxes) {
            const QLabel* icon = box->findChild<QLabel*>("fieldIcon");
            ASSERT_NE(icon, nullptr) << box->currentText().toStdString();
            EXPECT_FALSE(icon->pixmap().isNull());
            // The start edge is the left in English and the right in Arabic. Comparing with the
            // middle of the box leaves room for margins and still tells the two sides apart.
            const bool atStart = language == "ar" ? icon->x() > box->width() / 2 : icon->x() < box->width() / 2;
            EXPECT_TRUE(atStart) << box->currentText().toStdString() << " at " << icon->x();
        }
        auto* contacts = dialog->findChild<QComboBox*>("contactFilter");
        ASSERT_EQ(contacts->count(), 2);
        EXPECT_EQ(contacts->itemText(1), "Rana");
        EXPECT_FALSE(contacts->itemIcon(1).isNull());
        EXPECT_TRUE(contacts->itemIcon(0).isNull());  // "All Contacts" has none
        static_cast<QDialog*>(dialog.data())->reject();
        page.reset();
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

// Under the program's look the selector's entries read in the text colour and
// only "Create New Calendar" in the primary colour (the flat buttons would
// otherwise tint every label).
TEST_F(CalendarPageTest, SelectorEntriesReadInTheTextColourButTheCreateEntry)
{
    const test::AppLookGuard look;
    test::applyTheme();
    open();
    QWidget* dropdown = page->showCalendarDropdown();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dropdown));
    const QColor text = QApplication::palette().color(QPalette::WindowText);
    const QColor primary = AppTheme::current().scheme.primary;
    // If the two colours were the same, the comparison below would hold for any label and prove
    // nothing.
    ASSERT_NE(text, primary);
    QStringList seen;
    for (QLabel* label : dropdown->findChildren<QLabel*>("entryLabel")) {
        // Colours from a style sheet reach a widget's palette only when it is polished; reading
        // the palette earlier could give the colour from before the style sheet.
        label->ensurePolished();
        const QColor shown = label->palette().color(label->foregroundRole());
        seen << label->text();
        EXPECT_EQ(shown, label->text() == "Create New Calendar" ? primary : text) << label->text().toStdString();
    }
    // Guards the loop itself: with no label of that name it would run zero times and the test
    // would pass without having checked a colour.
    EXPECT_TRUE(seen.contains("All Calendars") && seen.contains("Create New Calendar")) << seen.join(", ").toStdString();
    dropdown->close();
}

// The main window makes a new page each time; the old one may go while its
// selector is still open.
TEST_F(CalendarPageTest, ThePageGoesWithItsSelectorOpen)
{
    open();
    QPointer<QWidget> dropdown = page->showCalendarDropdown();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dropdown));
    // The selector has to be destroyed together with the page. The guarded pointer shows it at
    // once, with no events run in between.
    page.reset();
    EXPECT_TRUE(dropdown.isNull());
}

// The new-task dialog dims the whole window behind it while it is open and
// rises into its place from one full height below.
TEST_F(CalendarPageTest, NewTaskDialogDimsTheWindowAndRisesIntoPlace)
{
    open();
    QPointer<QWidget> dialog = page->showAddTaskDialog(QDate::currentDate());
    ASSERT_TRUE(dialog);
    // The dimming layer is looked up in the page's window, not in the dialog, since it has to
    // cover the whole window behind it.
    QPointer<QWidget> barrier = page->window()->findChild<QWidget*>("createTaskBarrier");
    ASSERT_TRUE(barrier);
    EXPECT_TRUE(barrier->isVisible());
    EXPECT_EQ(barrier->geometry(), page->window()->rect());
    EXPECT_EQ(barrier->accessibleName(), "Create Task");
    auto* rise = dialog->findChild<QPropertyAnimation*>("createTaskRise");
    ASSERT_NE(rise, nullptr);
    // The resting place is taken from the animation's end value and not measured on screen, where
    // the dialog may still be moving. For a dialog 500 high the start lies 500 pixels below that
    // place.
    const QPoint place = rise->endValue().toPoint();
    EXPECT_EQ(rise->startValue().toPoint(), place + QPoint(0, dialog->height()));
    EXPECT_EQ(rise->duration(), 300);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->pos() == place; }, 5000));
    static_cast<QDialog*>(dialog.data())->reject();
    // Two steps on closing: the dimming stops immediately, and the layer itself is deleted a
    // little later, which the wait below covers.
    EXPECT_TRUE(barrier.isNull() || !barrier->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return barrier.isNull(); }, 5000));
}

// Postponing from the overdue list proposes the task's own time of day (on
// today, the task being past) and says where it goes as the choice changes.
TEST_F(CalendarPageTest, PostponeProposesTheTasksTimeAndShowsWhereItGoes)
{
    open();
    QDialog* asked = nullptr;
    ASSERT_NO_FATAL_FAILURE(askToPostponeFirstOverdue(QStringLiteral("Postpone"), asked));  // Call the bakery
    auto* when = asked->findChild<QDateTimeEdit*>("postponeWhen");
    ASSERT_NE(when, nullptr);
    const QDate today = QDate::currentDate();
    // The task was due two days ago at 9:00, so the proposal is today at 9:00: the day moves up to
    // today and the hour stays, even if it has already passed today.
    EXPECT_EQ(when->dateTime(), QDateTime(today, QTime(9, 0)));
    EXPECT_EQ(asked->findChild<QLabel*>("postponeFrom")->text(),
              QStringLiteral("From: %1 at %2").arg(today.addDays(-2).toString("dd/MM/yyyy"),
                                                    CalendarPageActions::timeText(QDateTime(today, QTime(9, 0)))));
    const QDateTime later(today.addDays(3), QTime(10, 30));
    // Changing the field is all that happens here; the "To" line must follow by itself, before
    // anything is confirmed.
    when->setDateTime(later);
    EXPECT_EQ(asked->findChild<QLabel*>("postponeTo")->text(),
              QStringLiteral("To: %1 at %2").arg(later.date().toString("dd/MM/yyyy"), CalendarPageActions::timeText(later)));
    asked->accept();
    // Accepting stores the new time and the page reloads later, so the moved task is awaited in
    // the controller's list, matched by title and exact time.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const auto& tasks = page->controller().allTasks();
        return std::any_of(tasks.begin(), tasks.end(),
                           [&](const Task& t) { return t.title == "Call the bakery" && t.dateTime == later; });
    }, 10000));
}

// The filter menu's custom filter stands behind a divider, drawn under the
// program's style sheet in both themes (the two list choices ran into it).
TEST_F(CalendarPageTest, TheFilterMenusCustomFilterStandsBehindADivider)
{
    const test::AppLookGuard look;
    for (const test::NamedLook& theme : test::kLightAndDark) {
        SCOPED_TRACE(theme.name);
        test::applyTheme(theme.theme());
        open();
        QPointer<QWidget> shown = page->showFilterMenu();
        auto* menu = qobject_cast<QMenu*>(shown.data());
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        const QList<QAction*> entries = menu->actions();
        // Two list choices, the divider and the custom filter. The indexes below depend on this
        // order.
        ASSERT_EQ(entries.size(), 4);
        EXPECT_TRUE(entries[2]->isSeparator());
        EXPECT_EQ(entries[3]->text(), QStringLiteral("Custom Filter"));
        const QRect sort = menu->actionGeometry(entries[1]), custom = menu->actionGeometry(entries[3]);
        const QImage image = menu->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const qreal dpr = image.devicePixelRatio();
        const int x = int(menu->width() / 2 * dpr);
        // The pixel right under the second choice gives the menu's ground, so the test needs no
        // colour of its own and works in both themes.
        const QColor ground = image.pixelColor(x, int((sort.bottom() + 1) * dpr));
        bool line = false;
        // Walks down the gap between the second choice and the custom filter. One pixel with a
        // contrast above 1.1 to the ground is enough to count as a line; an empty gap stays at 1.
        for (int y = sort.bottom() + 1; y < custom.top(); ++y)
            line = line || test::contrastRatio(image.pixel(x, int(y * dpr)), ground.rgb()) > 1.1;
        EXPECT_TRUE(line) << "a line between " << sort.bottom() << " and " << custom.top();
        menu->close();
        // The loop applies another theme next, so the menu has to be gone first.
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown.isNull(); }));
    }
}

// The filter dialog: each bold label 8 pixels above its control, 16 pixels
// between sections (the style's 6 ran them together).
TEST_F(CalendarPageTest, TheFilterDialogsSectionsStand8UnderTheirLabelAnd16Apart)
{
    open();
    QPointer<QWidget> dialog = page->showFilterDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    std::vector<QLabel*> labels;
    for (QLabel* l : dialog->findChildren<QLabel*>())
        if (l->text().startsWith(QLatin1String("Filter by"))) labels.push_back(l);
    ASSERT_EQ(labels.size(), 4u);
    std::vector<QWidget*> controls;
    // Only direct children of the dialog count. Fields that are parts of a larger control would
    // give positions that do not belong to a section.
    for (QWidget* w : dialog->findChildren<QWidget*>())
        if ((qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w)) && w->parentWidget() == dialog) controls.push_back(w);
    const auto top = [&](QWidget* w) { return w->mapTo(dialog.data(), QPoint()).y(); };
    // Children are found in the order of the object tree, which need not be the order on screen;
    // sorting by position makes "first section" mean the topmost.
    std::sort(labels.begin(), labels.end(), [&](QWidget* a, QWidget* b) { return top(a) < top(b); });
    for (std::size_t i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE(labels[i]->text().toStdString());
        const int labelTop = top(labels[i]), labelBottom = labelTop + labels[i]->height();
        // The extremes stand for "none found yet". For each label the loop looks for the nearest
        // control that starts below it and the nearest that ends above it.
        int below = INT_MAX, above = INT_MIN;
        for (QWidget* c : controls) {
            if (top(c) >= labelBottom) below = std::min(below, top(c));
            if (top(c) + c->height() <= labelTop) above = std::max(above, top(c) + c->height());
        }
        EXPECT_EQ(below - labelBottom, 8);
        // The first label has no control above it, so the distance between sections is checked
        // from the second one on.
        if (i > 0) EXPECT_EQ(labelTop - above, 16);
    }
    dialog->close();
}

// The task questions' way back (Keep Task, Cancel) is a text button beside
// the filled answer; both stood as filled grey buttons as tall as it.
TEST_F(CalendarPageTest, TheTaskQuestionsWayBackIsATextButton)
{
    const test::AppLookGuard look;
    test::applyTheme(AppTheme::oceanBlueTheme());
    open();
    // For each question: the overdue card's button that opens it, the dialog's object name, the
    // words that go back and the words that carry it out. "Cancel" starts the first question and
    // is the way back in the second, so buttons are always looked up inside their own window.
    const struct {
        const char* start;
        const char* dialog;
        const char* back;
        const char* answer;
    } questions[] = {{"Cancel", "cancelTaskDialog", "Keep Task", "Cancel Task"},
                     {"Postpone", "postponeDialog", "Cancel", "Postpone"}};
    for (const auto& q : questions) {
        SCOPED_TRACE(q.dialog);
        QWidget* overdue = page->showOverdueItems();
        ASSERT_NE(overdue, nullptr);
        QPushButton* start = nullptr;
        for (QPushButton* button : overdue->findChildren<QPushButton*>())
            if (!start && button->text() == QLatin1String(q.start)) start = button;
        ASSERT_NE(start, nullptr);
        start->click();
        QDialog* asked = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String(q.dialog) && w->isVisible()) asked = static_cast<QDialog*>(w);
            return asked != nullptr;
        }, 5000));
        ASSERT_NE(asked, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(asked));
        QPushButton *back = nullptr, *answer = nullptr;
        for (QPushButton* b : asked->findChildren<QPushButton*>()) {
            if (b->text() == QLatin1String(q.back)) back = b;
            if (b->text() == QLatin1String(q.answer)) answer = b;
        }
        ASSERT_NE(back, nullptr);
        ASSERT_NE(answer, nullptr);
        // A pixel close to the dialog's corner, away from its contents, gives the ground that the
        // text button is compared with.
        const QColor ground = asked->grab(QRect(2, 2, 1, 1)).toImage().pixelColor(0, 0);
        // Grabbed through the dialog, as it shows: the colour most of the button is drawn in (a focus ring or the
        // label aside).
        const auto middle = [asked](QPushButton* b) {
            const QImage image = asked->grab(QRect(b->mapTo(asked, QPoint()), b->size())).toImage();
            QHash<QRgb, int> counts;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y) | 0xFF000000u];
            QRgb most = 0;
            for (auto it = counts.cbegin(); it != counts.cend(); ++it)
                if (!most || it.value() > counts.value(most)) most = it.key();
            return QColor(most);
        };
        EXPECT_EQ(middle(back).rgb(), ground.rgb()) << "the way back on the dialog's own ground";
        EXPECT_NE(middle(answer).rgb(), ground.rgb()) << "the answer filled";
        // Rejected, so the task stays overdue and the list still has a card for the next question.
        asked->reject();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !asked->isVisible(); }));
    }
}

// A calendar name or task title typed with angle brackets reads as typed in the
// drop-down, the overdue list and the questions that quote it: as markup,
// "<b>Rent</b>" showed a bold "Rent".
TEST_F(CalendarPageTest, TypedNamesReadAsTypedNeverAsMarkup)
{
    // The calendar's name and the task's title both contain tags that a label could take for
    // formatting. The task is three days overdue, so it also appears in the overdue list.
    CalendarManagementService(*db).createCalendar(QStringLiteral("<i>Home</i>"), std::nullopt, 0xFF2196F3, std::nullopt);
    addTask("<b>Rent</b>", QDateTime(QDate::currentDate().addDays(-3), QTime(8, 0)));
    open();
    // Comparing the text alone would not be enough: a QLabel returns its source string even when
    // it draws it as rich text. The plain format has to be set, as the default lets Qt guess from
    // the contents.
    const auto expectPlain = [](QWidget* holder, const QString& typed) {
        const QList<QLabel*> labels = holder->findChildren<QLabel*>();
        const auto shown = std::find_if(labels.begin(), labels.end(), [&](QLabel* l) { return l->text().contains(typed); });
        ASSERT_NE(shown, labels.end()) << typed.toStdString();
        EXPECT_EQ((*shown)->textFormat(), Qt::PlainText) << (*shown)->text().toStdString();
    };
    QWidget* dropdown = page->showCalendarDropdown();
    ASSERT_NE(dropdown, nullptr);
    expectPlain(dropdown, QStringLiteral("<i>Home</i>"));
    dropdown->close();
    // Postpone comes first because it is rejected and leaves the task as it was. Cancel is
    // accepted and takes the task off the overdue list, so it has to be last.
    for (const char* question : {"postponeDialog", "cancelTaskDialog"}) {
        SCOPED_TRACE(question);
        QWidget* overdue = page->showOverdueItems();
        ASSERT_NE(overdue, nullptr);
        expectPlain(overdue, QStringLiteral("<b>Rent</b>"));
        QPushButton* start = nullptr;
        const QString words = QLatin1String(question) == QLatin1String("cancelTaskDialog") ? QStringLiteral("Cancel")
                                                                                           : QStringLiteral("Postpone");
        // The seeded tasks have cards with the same buttons, so the card is chosen by its title
        // first and the button is then looked for inside that card only.
        for (QWidget* card : overdue->findChildren<QWidget*>(QStringLiteral("overdueCard"))) {
            const QList<QLabel*> labels = card->findChildren<QLabel*>();
            if (std::none_of(labels.begin(), labels.end(), [](QLabel* l) { return l->text() == "<b>Rent</b>"; })) continue;
            for (QPushButton* button : card->findChildren<QPushButton*>())
                if (!start && button->text() == words) start = button;
        }
        ASSERT_NE(start, nullptr);
        start->click();
        QDialog* asked = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String(question) && w->isVisible()) asked = static_cast<QDialog*>(w);
            return asked != nullptr;
        }, 5000));
        ASSERT_NE(asked, nullptr);
        expectPlain(asked, QStringLiteral("\"<b>Rent</b>\""));
        if (QLatin1String(question) == QLatin1String("postponeDialog")) {
            asked->reject();
            continue;
        }
        asked->accept();  // the notice quotes the title too
        // The notice appears after the task has been cancelled, so it is awaited by name; its
        // wording then quotes the title once more.
        EXPECT_TRUE(QTest::qWaitFor([&] { return page->findChild<QLabel*>(QStringLiteral("calendarSnackbar")) != nullptr; }));
        expectPlain(page.get(), QStringLiteral("Task \"<b>Rent</b>\" cancelled"));
    }
}

// The calendar drop-down in Arabic and the dark theme: a Latin calendar name
// stands beside its dot (it sat across the row), and the dividers are the
// theme's (fixed light grey lines before).
TEST_F(CalendarPageTest, TheCalendarDropDownsNamesStandBesideTheirDotAndItsDividersTakeTheTheme)
{
    const test::AppLookGuard look;
    test::applyTheme(AppTheme::darkTheme());
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    open();
    QPointer<QWidget> popup = page->showCalendarDropdown();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    QLabel* name = nullptr;
    for (QLabel* l : popup->findChildren<QLabel*>(QStringLiteral("entryLabel")))
        if (l->text() == QLatin1String("My Calendar")) name = l;
    ASSERT_NE(name, nullptr);
    const QRect ink = test::inkBounds(popup, name);
    ASSERT_FALSE(ink.isEmpty());
    // The ink must end within 4 pixels of the label's right edge, where the dot is in Arabic, with
    // one device pixel for rounding. For a label 200 wide at scale 1 that means 195 or more; a
    // name set from the left would end far short of it.
    EXPECT_GE(ink.right(), int((name->width() - 4) * popup->devicePixelRatioF()) - 1)
        << "ink " << ink.left() << "-" << ink.right() << " of " << name->width();
    const QList<QFrame*> lines = popup->findChildren<QFrame*>(QStringLiteral("selectorDivider"));
    ASSERT_EQ(lines.size(), 3);
    for (QFrame* line : lines) {
        // Grabbed through the popup so that the colour is the one really seen. The middle of the
        // top pixel row stands for the line.
        const QImage image = popup->grab(QRect(line->mapTo(popup, QPoint()), line->size())).toImage();
        EXPECT_EQ(image.pixelColor(image.width() / 2, 0).rgb(), AppTheme::current().colors.divider.rgb());
    }
    popup->close();
}

// In Arabic the postpone field and its From and To lines write the day and
// time left to right in Western digits (the field read "٢٠٢٧/٠١/٠٣ ٠٠:٠١",
// the lines "03/01/2027 at ١:٠٠ ص").
TEST_F(CalendarPageTest, ThePostponeFieldAndItsLinesKeepWesternDigitsInArabic)
{
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    open();
    QDialog* asked = nullptr;
    ASSERT_NO_FATAL_FAILURE(askToPostponeFirstOverdue(QStringLiteral("تأجيل"), asked));
    auto* when = asked->findChild<QDateTimeEdit*>("postponeWhen");
    ASSERT_NE(when, nullptr);
    // toString() with a pattern writes Western digits whatever the language, which makes it the
    // yardstick for what the field shows.
    EXPECT_EQ(when->text(), when->dateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    EXPECT_EQ(when->layoutDirection(), Qt::LeftToRight);
    for (const char* name : {"postponeFrom", "postponeTo"}) {
        const QString text = asked->findChild<QLabel*>(QString::fromLatin1(name))->text();
        // isDigit() is true for decimal digits of any script, so a digit outside 0 to 9, such as
        // an Arabic-Indic one, fails, while Arabic words in the line are allowed.
        for (const QChar ch : text) EXPECT_FALSE(ch.isDigit() && (ch < u'0' || ch > u'9')) << name << ": " << text.toStdString();
    }
    asked->reject();
}

}  // namespace
}  // namespace orvo
