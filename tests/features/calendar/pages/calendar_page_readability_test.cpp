// The calendar page under the program's own theme, light and dark, in English
// and Arabic: every mode, the calendar selector, the filter menu and the
// overdue list read whole (contrast, nothing cut).
#include "app/features/calendar/pages/calendar_page.h"

#include "app/features/calendar/pages/calendar_entry_card_delegate.h"
#include "app/features/calendar/pages/calendar_task_list_model.h"
#include "app/features/pos/services/calendar_service.h"
#include "app/features/calendar/services/task_service.h"
#include "app/features/calendar/widgets/calendar_month_view.h"
#include "app/features/calendar/widgets/calendar_sidebar.h"
#include "app/l10n/app_localizations.h"
#include "app/theme/app_theme.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/app_look_guard.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_preferences.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <optional>

namespace orvo {
namespace {

class CalendarPageReadability : public test::DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        look_.emplace();
        const QDate today = QDate::currentDate();
        // Overdue: each pass completes one from the overdue list.
        for (int i = 0; i < 4; ++i) addTask("Pay rent", QDateTime(today.addDays(-1), QTime(11, i)));
        addTask("Order flour", QDateTime(today, QTime(8, 0)));
        addTask("Dentist", QDateTime(today.addDays(1), QTime(17, 0)));
        OrderEvent order;
        order.title = QStringLiteral("Sales Order #12 - Ann");
        order.dateTime = QDateTime(today, QTime(13, 0));
        Contact ann;
        ann.name = QStringLiteral("Ann Haddad");
        ann.id = ds().contacts().addContact(ann);
        order.customer = ann;
        CalendarService(*db).addOrderEvent(order);
    }
    void TearDown() override
    {
        AppLocalizations::setActiveLocale(QStringLiteral("en"));
        QApplication::setLayoutDirection(Qt::LeftToRight);
        look_.reset();
        DataServiceFixture::TearDown();
    }
    void addTask(const char* title, const QDateTime& when)
    {
        Task t;
        t.title = QString::fromUtf8(title);
        t.dateTime = when;
        t.color = 0xFF4CAF50;
        TaskService(*db).addTask(t);
    }
    // Findings of one window, named after the grab they come with.
    static QStringList check(QWidget* window, const QString& shot)
    {
        QStringList found;
        if (!window) return {shot + QStringLiteral(": not shown")};
        QApplication::processEvents();
        test::grabToPng(window, shot);
        for (const QString& finding : test::unreadableTexts(window))
            if (!finding.endsWith(QLatin1String("turns under the wheel"))) found << shot + QStringLiteral(": ") + finding;
        return found;
    }
    // The page at 1280 x 800 with its first load done; null when it did not come up.
    std::unique_ptr<CalendarPage> shownPage()
    {
        auto page = std::make_unique<CalendarPage>(*db, nullptr);
        page->resize(1280, 800);
        page->show();
        const bool up = QTest::qWaitForWindowExposed(page.get()) &&
                        QTest::qWaitFor([&] { return !page->controller().isLoading(); }, 20000);
        return up ? std::move(page) : nullptr;
    }
    test::TempPreferences prefs;
    std::optional<test::AppLookGuard> look_;
};

TEST_F(CalendarPageReadability, EveryModeAndMenuReadsInBothThemesAndLanguages)
{
    const auto& looks = orvo::test::kLightAndDark;
    QStringList all;
    for (const auto& look : looks) {
        test::applyTheme(look.theme());
        for (const bool arabic : {false, true}) {
            AppLocalizations::setActiveLocale(arabic ? QStringLiteral("ar") : QStringLiteral("en"));
            QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
            const QString base = QStringLiteral("calendar_read_%1_%2").arg(QLatin1String(look.name), arabic ? "ar" : "en");
            auto page = std::make_unique<CalendarPage>(*db, nullptr);
            page->resize(1280, 800);
            page->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !page->controller().isLoading(); }, 20000));
            const std::pair<CalendarViewMode, const char*> modes[] = {{CalendarViewMode::month, "month"},
                                                                      {CalendarViewMode::week, "week"},
                                                                      {CalendarViewMode::day, "day"},
                                                                      {CalendarViewMode::allTasks, "list"}};
            for (const auto& [mode, name] : modes) {
                page->sidebar()->modeButton(mode)->click();
                EXPECT_TRUE(QTest::qWaitFor([&, mode = mode] { return page->sidebar()->segmentFill(mode) == 1.0; }, 10000));
                all << check(page.get(), base + QLatin1Char('_') + QLatin1String(name));
                if (mode != CalendarViewMode::month) continue;
                // The painted pills: each title in its entry's hue reads on its tint.
                CalendarMonthView* month = page->monthView();
                const QImage grid = month->grab().toImage().convertToFormat(QImage::Format_RGB32);
                for (int cell = 0; cell < 42; ++cell)
                    for (const auto& pill : month->pillsOf(cell)) {
                        const double contrast = test::textContrast(grid, pill.rect.toRect().adjusted(6, 3, -6, -3));
                        if (contrast < 4.5)
                            all << base + QStringLiteral("_month pill '%1': contrast %2").arg(pill.entry.title).arg(contrast, 0, 'f', 2);
                    }
            }
            // A day with nothing from it on: the list's empty state.
            emit page->sidebar()->daySelected(QDate::currentDate().addYears(1));
            EXPECT_TRUE(QTest::qWaitFor([&] { return page->allTasksEmptyState()->isVisible(); }, 10000));
            all << check(page.get(), base + QStringLiteral("_empty"));
            const std::pair<QWidget* (CalendarPage::*)(), const char*> menus[] = {
                {&CalendarPage::showCalendarDropdown, "dropdown"},
                {&CalendarPage::showFilterMenu, "filter"},
                {&CalendarPage::showOverdueItems, "overdue"}};
            for (const auto& [show, name] : menus) {
                QWidget* window = (page.get()->*show)();
                all << check(window, base + QLatin1Char('_') + QLatin1String(name));
                if (window) window->close();
                QApplication::processEvents();
            }
            // The overdue list's task buttons: the postpone and cancel questions, then a completion's notice.
            const struct {
                int button;
                const char* dialog;
            } asks[] = {{1, "postponeDialog"}, {2, "cancelTaskDialog"}};
            for (const auto& ask : asks) {
                QWidget* list = page->showOverdueItems();
                ASSERT_NE(list, nullptr) << ask.dialog;
                list->findChildren<QPushButton*>(QString()).at(ask.button)->click();
                QWidget* dialog = page->findChild<QWidget*>(QString::fromLatin1(ask.dialog));
                all << check(dialog, base + QLatin1Char('_') + QLatin1String(ask.dialog));
                if (dialog) dialog->close();
                QApplication::processEvents();
            }
            QWidget* list = page->showOverdueItems();
            ASSERT_NE(list, nullptr);
            list->findChildren<QPushButton*>(QString()).at(0)->click();
            EXPECT_TRUE(QTest::qWaitFor([&] { return page->findChild<QLabel*>(QStringLiteral("calendarSnackbar")); }, 10000));
            all << check(page.get(), base + QStringLiteral("_notice"));
            page.reset();
        }
    }
    EXPECT_TRUE(all.isEmpty()) << all.join(QLatin1Char('\n')).toStdString();
}

// The list's status badges and a task's chips keep the palette's hue on its
// own 10 % tint; the warning amber of "MEDIUM" and "Later" read 1.6:1 there.
TEST_F(CalendarPageReadability, TheListsBadgesAndChipsReadOnTheirTints)
{
    const QDate today = QDate::currentDate();
    const struct {
        const char* title;
        const char* priority;
        bool postponed;
        bool completed;
    } tasks[] = {{"Medium, later", "medium", true, false}, {"Low, done", "low", false, true}, {"High", "high", false, false}};
    for (const auto& row : tasks) {
        Task t;
        t.title = QString::fromUtf8(row.title);
        t.dateTime = QDateTime(today.addDays(2), QTime(10, 0));
        t.color = 0xFFFF9800;
        t.priority = QString::fromLatin1(row.priority);
        t.category = QStringLiteral("work");
        t.durationMinutes = 45;
        t.isPostponed = row.postponed;
        t.isCompleted = row.completed;
        TaskService(*db).addTask(t);
    }
    const std::pair<ThemeData (*)(), const char*> looks[] = {{&AppTheme::oceanBlueTheme, "light"}, {&AppTheme::darkTheme, "dark"}};
    QStringList all;
    for (const auto& [theme, name] : looks) {
        test::applyTheme(theme());
        auto page = std::make_unique<CalendarPage>(*db, nullptr);
        page->resize(1280, 1400);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page->controller().isLoading(); }, 20000));
        page->sidebar()->modeButton(CalendarViewMode::allTasks)->click();
        QApplication::processEvents();
        QListView* list = page->taskList();
        CalendarEntryCardDelegate* cards = page->taskCards();
        for (int r = 0; r < list->model()->rowCount(); ++r) {
            const OrderEvent* entry = static_cast<CalendarTaskListModel*>(list->model())->entryAt(r);
            if (entry && entry->id.startsWith(QLatin1String("TASK_"))) cards->toggle(entry->id);
        }
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (int r = 0; r < list->model()->rowCount(); ++r) {
                    const OrderEvent* entry = static_cast<CalendarTaskListModel*>(list->model())->entryAt(r);
                    if (entry && entry->id.startsWith(QLatin1String("TASK_")) && cards->expansion(entry->id) < 1.0) return false;
                }
                return true;
            },
            5000));
        QApplication::processEvents();
        const QImage shown = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int read = 0;
        for (int r = 0; r < list->model()->rowCount(); ++r) {
            const QModelIndex index = list->model()->index(r, 0);
            const OrderEvent* entry = static_cast<CalendarTaskListModel*>(list->model())->entryAt(r);
            if (!entry || list->visualRect(index).bottom() > list->viewport()->rect().bottom()) continue;
            QStyleOptionViewItem option;
            option.rect = list->visualRect(index);
            option.direction = list->layoutDirection();
            option.font = list->font();
            for (const QRect& label : cards->labelRects(option, index)) {
                ++read;
                const double contrast = test::textContrast(shown, label.adjusted(2, 2, -2, -2));
                if (contrast < 4.5)
                    all << QStringLiteral("%1 '%2' label at %3,%4: contrast %5")
                               .arg(QLatin1String(name), entry->title)
                               .arg(label.x())
                               .arg(label.y())
                               .arg(contrast, 0, 'f', 2);
            }
        }
        EXPECT_GE(read, 12) << name;  // each task's badge and its chips were on screen
        test::grabToPng(list->viewport(), QStringLiteral("calendar_list_labels_%1").arg(QLatin1String(name)));
        page.reset();
    }
    EXPECT_TRUE(all.isEmpty()) << all.join(QLatin1Char('\n')).toStdString();
}

// The day's count stands inside the day's circle, below its number: on the
// selected day it was drawn half over the filled circle in grey.
// The top bar's Add Task is a pill: its corners show the bar behind, its
// middle the primary fill (its 18 radius was over half its height and the
// style sheet drew it square). On the Arabic page a cut Latin pill title
// ends in its ellipsis, so it starts with a letter at the pill's left; it
// began "…Sales Ord".
TEST_F(CalendarPageReadability, AddTaskIsAPillAndACutLatinTitleEndsInItsEllipsis)
{
    test::applyTheme(AppTheme::oceanBlueTheme());
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    QApplication::setLayoutDirection(Qt::RightToLeft);
    auto page = std::make_unique<CalendarPage>(*db, nullptr);
    page->resize(1280, 800);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->controller().isLoading(); }, 20000));
    QApplication::processEvents();

    QPushButton* add = page->addTaskButton();
    const QImage bar = page->grab(QRect(add->mapTo(page.get(), QPoint()), add->size())).toImage().convertToFormat(QImage::Format_RGB32);
    const qreal dpr = bar.devicePixelRatio();
    const QColor fill = AppTheme::current().scheme.primary;
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 24;
    };
    EXPECT_TRUE(near(bar.pixelColor(int(add->width() / 2 * dpr), int(3 * dpr)), fill));
    for (const QPoint corner : {QPoint(1, 1), QPoint(add->width() - 2, 1), QPoint(1, add->height() - 2),
                                QPoint(add->width() - 2, add->height() - 2)})
        EXPECT_FALSE(near(bar.pixelColor(int(corner.x() * dpr), int(corner.y() * dpr)), fill))
            << "corner " << corner.x() << "," << corner.y();

    CalendarMonthView* month = page->monthView();
    const QImage grid = month->grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::optional<QRect> cut;
    for (int cell = 0; cell < 42 && !cut; ++cell)
        for (const auto& pill : month->pillsOf(cell))
            if (pill.entry.title.startsWith(QLatin1String("Sales Order #12"))) cut = pill.rect.toRect();
    ASSERT_TRUE(cut.has_value()) << "today's order has its pill";
    ASSERT_LT(cut->width(), 150) << "narrow enough to cut the title";
    // The first inked column of the title and how tall its ink is there: a letter, not a dot.
    const QRgb ground = grid.pixel(int((cut->left() + 2) * dpr), int(cut->center().y() * dpr));
    int first = -1, tallest = 0;
    for (int x = int((cut->left() + 3) * dpr); x < int(cut->right() * dpr) && first < 0; ++x) {
        int inked = 0;
        for (int y = int((cut->top() + 2) * dpr); y < int((cut->bottom() - 1) * dpr); ++y)
            if (std::abs(qGray(grid.pixel(x, y)) - qGray(ground)) > 60) ++inked;
        if (inked) first = x;
    }
    ASSERT_GE(first, 0) << "the title is drawn";
    for (int x = first; x < first + int(3 * dpr); ++x) {
        int inked = 0;
        for (int y = int((cut->top() + 2) * dpr); y < int((cut->bottom() - 1) * dpr); ++y)
            if (std::abs(qGray(grid.pixel(x, y)) - qGray(ground)) > 60) ++inked;
        tallest = std::max(tallest, inked);
    }
    EXPECT_GE(tallest, int(6 * dpr)) << "the title's first ink is " << tallest << " px tall";
}

// Opening the search leaves the top bar as high as it was, so the view under
// it stays put, and a typed word reads whole in the field; the program's full
// field was taller than the bar and pushed everything down by 15 px.
TEST_F(CalendarPageReadability, OpeningTheSearchKeepsTheTopBarsHeight)
{
    for (const auto& look : orvo::test::kLightAndDark) {
        SCOPED_TRACE(look.name);
        test::applyTheme(look.theme());
        const auto page = shownPage();
        ASSERT_TRUE(page);
        QApplication::processEvents();
        QWidget* bar = page->searchField()->parentWidget();
        const int closed = bar->height();
        const int viewTop = page->sidebar()->mapTo(page.get(), QPoint()).y();
        page->toggleSearch();
        QTest::keyClicks(page->searchField(), QStringLiteral("Pay rent"));
        QApplication::processEvents();
        ASSERT_TRUE(page->searchField()->isVisible());
        EXPECT_EQ(bar->height(), closed);
        EXPECT_EQ(page->sidebar()->mapTo(page.get(), QPoint()).y(), viewTop);
        const QStringList cut = test::unreadableTexts(page->searchField());
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
    }
}

// The month bar's previous and next are chevrons in the primary colour, as
// the sidebar's, each pointing outwards, in either direction and after the
// page's direction changes; they were the toolkit's small triangles.
TEST(CalendarMonthBar, ItsChevronsPointOutwardsInThePrimaryColour)
{
    test::applyTheme(AppTheme::oceanBlueTheme());
    QWidget host;
    auto* month = new CalendarMonthView(&host);
    host.resize(900, 600);
    month->resize(900, 600);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    const QColor primary = AppTheme::current().scheme.primary;
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft, Qt::LeftToRight}) {
        host.setLayoutDirection(direction);
        QApplication::processEvents();
        for (const char* name : {"previousMonth", "nextMonth"}) {
            SCOPED_TRACE(std::string(name) + (direction == Qt::RightToLeft ? " rtl" : " ltr"));
            auto* button = month->findChild<QToolButton*>(QString::fromLatin1(name));
            ASSERT_TRUE(button);
            ASSERT_FALSE(button->icon().isNull()) << "a drawn chevron";
            // Outwards: a button in the bar's left half points left, its tip the leftmost ink at mid height.
            const bool atLeft = button->mapTo(&host, QPoint(button->width() / 2, 0)).x() < host.width() / 2;
            const auto tip = test::chevronTip(button->icon(), atLeft);
            ASSERT_TRUE(tip);
            EXPECT_NEAR(tip->at.y(), 11, 3) << "mid height of 22 px: the tip at " << tip->at.x() << "," << tip->at.y();
            EXPECT_LT(std::abs(tip->ink.red() - primary.red()) + std::abs(tip->ink.green() - primary.green()) +
                          std::abs(tip->ink.blue() - primary.blue()),
                      30);
        }
    }
}

TEST(CalendarSidebarDayCell, TheCountSitsInsideTheCircleUnderTheNumber)
{
    for (const QSize size : {QSize(45, 45), QSize(40, 48), QSize(48, 40), QSize(46, 52)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        const QRect cell(QPoint(10, 20), size);
        const CalendarSidebar::DayCell day = CalendarSidebar::dayCell(cell);
        EXPECT_TRUE(QRectF(cell).contains(day.circle));
        EXPECT_TRUE(cell.contains(day.count));
        // Under the number's line (the circle's middle) and above the circle's foot.
        EXPECT_GT(day.count.top(), day.circle.center().y() + 4);
        EXPECT_LT(day.count.bottom(), day.circle.bottom() - 1);
    }
}


// The sidebar's month reads as one centred title in the program's language,
// following the chevrons; the toolkit drew month and year as two buttons
// with a wide gap between them.
TEST(CalendarSidebarDayCell, TheMonthAndYearAreOneCentredTitle)
{
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        AppLocalizations::setActiveLocale(QString::fromLatin1(language));
        CalendarSidebar sidebar;
        sidebar.setState(QDate(2026, 12, 28), QDate(2026, 12, 28), CalendarViewMode::week);
        sidebar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sidebar));
        QCalendarWidget* calendar = sidebar.calendar();
        auto* title = calendar->findChild<QLabel*>(QStringLiteral("sidebarMonthTitle"));
        ASSERT_TRUE(title);
        EXPECT_TRUE(title->isVisible());
        for (const char* name : {"qt_calendar_monthbutton", "qt_calendar_yearbutton"})
            EXPECT_FALSE(calendar->findChild<QToolButton*>(QString::fromLatin1(name))->isVisible()) << name;
        EXPECT_EQ(title->text(), calendar->locale().toString(QDate(2026, 12, 1), QStringLiteral("MMMM yyyy")));
        auto* bar = calendar->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"));
        EXPECT_NEAR(title->geometry().center().x(), bar->width() / 2, 4);
        EXPECT_GE(title->width(), title->sizeHint().width()) << "the title is not cut";
        calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth"))->click();
        EXPECT_EQ(title->text(), calendar->locale().toString(QDate(2027, 1, 1), QStringLiteral("MMMM yyyy")));
    }
    AppLocalizations::setActiveLocale(QStringLiteral("en"));
}

// A day under the pointer answers it: a plain day takes a primary tint, the
// selected day's circle lightens, and leaving the calendar puts both back.
TEST(CalendarSidebarDayCell, TheDayUnderThePointerIsTintedAndLeavingRestoresIt)
{
    const ThemeData& theme = AppTheme::current();
    CalendarSidebar sidebar;
    // A month away from today, its first day selected: the middle of the grid holds plain days only.
    const QDate first = QDate::currentDate().addMonths(5).addDays(1 - QDate::currentDate().addMonths(5).day());
    sidebar.setState(first, first, CalendarViewMode::month);
    sidebar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sidebar));
    auto* table = sidebar.calendar()->findChild<QTableView*>();
    ASSERT_TRUE(table);
    QWidget* viewport = table->viewport();
    const auto move = [&](const QPoint& at) {
        QMouseEvent event(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    const auto leave = [&] {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(viewport, &event);
    };
    // A point inside the circle, clear of the number at its middle.
    const auto sample = [&](const QRect& cell) {
        const QRectF circle = CalendarSidebar::dayCell(cell).circle;
        const QPoint at(int(circle.left() + circle.width() * 0.22), int(circle.center().y()));
        return viewport->grab().toImage().pixelColor(at * viewport->devicePixelRatioF());
    };
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= 9;
    };
    const auto over = [&](const QColor& ink, double alpha) {
        const auto mix = [&](int i, int b) { return int(std::lround(i * alpha + b * (1 - alpha))); };
        return QColor(mix(ink.red(), theme.cardColor.red()), mix(ink.green(), theme.cardColor.green()),
                      mix(ink.blue(), theme.cardColor.blue()));
    };

    const QRect plain = table->visualRect(table->model()->index(4, 3));
    EXPECT_TRUE(near(sample(plain), theme.cardColor)) << sample(plain).name().toStdString();
    move(plain.center());
    EXPECT_TRUE(near(sample(plain), over(theme.scheme.primary, 0.12))) << sample(plain).name().toStdString();
    EXPECT_EQ(viewport->cursor().shape(), Qt::PointingHandCursor);

    // The selected first day: wherever the grid puts it, the one cell drawn in the full primary.
    QRect selected;
    for (int row = 1; row < table->model()->rowCount() && selected.isNull(); ++row)
        for (int column = 0; column < 7; ++column) {
            const QRect cell = table->visualRect(table->model()->index(row, column));
            if (near(sample(cell), theme.scheme.primary)) selected = cell;
        }
    ASSERT_FALSE(selected.isNull());
    move(selected.center());
    EXPECT_TRUE(near(sample(selected), CalendarSidebar::hoveredSelectedFill(theme.scheme.primary)))
        << sample(selected).name().toStdString();
    EXPECT_TRUE(near(sample(plain), theme.cardColor)) << "the day left goes back";
    leave();
    EXPECT_TRUE(near(sample(selected), theme.scheme.primary));
    EXPECT_EQ(viewport->cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
}  // namespace orvo
