// The employee screens offscreen on a real file: the list's search and
// reload, the dashboard's cards, and grabs in English and Arabic.
#include "app/features/hr/pages/employee_list_delegate.h"
#include "app/features/hr/pages/employee_list_model.h"
#include "app/features/hr/pages/employees_page.h"
#include "app/features/hr/pages/hr_dashboard_page.h"
#include "app/features/hr/widgets/stat_card_widget.h"
#include "app/features/hr/widgets/status_badge_widget.h"
#include "app/l10n/app_localizations.h"
#include "app/theme/app_theme.h"
#include "app/widgets/theme_change.h"
#include "base/workers/worker_pool.h"
#include "tests/features/hr/employees/employees_fixture.h"
#include "tests/support/drawn_order.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"
#include "tests/pages/page_test_theme.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QScopeGuard>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <map>

using namespace orvo;

namespace {

// Each test writes rows straight into the fixture's database, builds a page on context(), and then
// lets the event loop run until the page's read has landed. Nothing may be checked on the rows
// before that wait, since a page is loading when it first shows.
class EmployeeListPages : public test::EmployeesFixture {
public:
    // The active locale belongs to the whole program. A failed ASSERT leaves a test at once,
    // perhaps while Arabic is set, so English is put back here and not only at the end of each
    // test.
    void TearDown() override
    {
        AppLocalizations::setActiveLocale(QStringLiteral("en"));
        EmployeesFixture::TearDown();
    }
    // addEmployee makes the row from the id, last name, status and date; the UPDATE then fills the
    // columns it was not given. Everybody gets the same date, 2 June 2026, which is why three
    // added people show as "+3 this month" on the dashboard.
    void addPerson(const QString& id, const QString& first, const QString& last, std::optional<QString> email,
                   std::optional<QString> phone, const QString& status = QStringLiteral("active"))
    {
        addEmployee(id, last, status, sql::DateTime::fromLocal(2026, 6, 2));
        db->connection().execute("UPDATE employees SET first_name = ?, email = ?, phone = ?, employment_type = ? "
                                 "WHERE id = ?",
                                 {first, sql::SqlValue(email), sql::SqlValue(phone), QStringLiteral("full_time"), id});
    }
    // Three people with three statuses, each there for an edge. Rami has no phone but an address
    // starting "ALI", Alia has a phone but no address, and Nour is terminated yet still listed.
    // Several tests count on these exact names, ids and their order, so a change here moves
    // expected values in the searches, the dashboard figures and the row numbers.
    void addStaffRows()
    {
        addUnit("u1", "Kitchen");
        addContact("c1", "Rami", true, true);
        addStudent("c1");
        addPerson("e1", "Rami", "Aziz", QStringLiteral("ALI.works@example.com"), std::nullopt);
        addPerson("e2", "Alia", "Haddad", std::nullopt, QStringLiteral("+961 555 010"), QStringLiteral("on_leave"));
        addPerson("e3", "Nour", "Saleh", QStringLiteral("nour@example.com"), QStringLiteral("71 222"),
                  QStringLiteral("terminated"));
        // Rami is tied to a contact that is also a student, and to a real unit.
        db->connection().execute("UPDATE employees SET contact_id = 'c1', department_id = 'u1' WHERE id = 'e1'");
        // No unit called "gone" is added, so Alia's department leads nowhere. She must still
        // appear in the list, which a strict join on departments would prevent.
        db->connection().execute("UPDATE employees SET department_id = 'gone' WHERE id = 'e2'");
    }
    // The names come out in row order, so comparing the result with a list checks the order as
    // well as who is there.
    static QStringList names(const EmployeeListModel* model)
    {
        QStringList out;
        for (int i = 0; i < model->rowCount(); ++i) out << model->employeeAt(i).fullName();
        return out;
    }
    // Takes two pictures, English and then Arabic from right to left, and puts both language and
    // direction back so that the caller can go on checking English words. The page stays shown at
    // 1000 by 560. Events are processed before each picture, or it could be taken before the new
    // layout and texts are in place.
    static void grab(QWidget* page, const QString& name)
    {
        page->resize(1000, 560);
        page->show();
        QCoreApplication::processEvents();
        test::grabToPng(page, name);
        AppLocalizations::setActiveLocale(QStringLiteral("ar"));
        page->setLayoutDirection(Qt::RightToLeft);
        QCoreApplication::processEvents();
        test::grabToPng(page, name + QStringLiteral("_ar"));
        page->setLayoutDirection(Qt::LeftToRight);
        AppLocalizations::setActiveLocale(QStringLiteral("en"));
    }
};

TEST_F(EmployeeListPages, SearchNarrowsARefreshKeyReloads)
{
    addStaffRows();
    EmployeesPage page(context());
    // The last value is the refresh key. Giving the first values with key 0 adds no read of its
    // own: the count settles at 1.
    page.setValues({QString(), std::nullopt, false, 0});
    EXPECT_TRUE(QTest::qWaitFor([&] { return page.loadCount() == 1 && !page.isLoading(); }));
    EXPECT_EQ(names(page.model()), (QStringList{"Rami Aziz", "Alia Haddad", "Nour Saleh"}));
    grab(&page, QStringLiteral("employees_list"));

    // "ali" finds Alia by name and Rami by his address, whatever the case of the letters. "555" is
    // found inside a phone number. "ali " finds nobody, because the space at the end is part of
    // the search, and the empty search brings everyone back.
    const std::vector<std::pair<QString, QStringList>> searches{
        {"ali", {"Rami Aziz", "Alia Haddad"}}, {"555", {"Alia Haddad"}}, {"ali ", {}}, {"", {"Rami Aziz", "Alia Haddad", "Nour Saleh"}}};
    for (const auto& [query, expected] : searches) {
        // The names are compared straight after this call with no wait, so a search has to narrow
        // the rows already read before setValues returns.
        page.setValues({query, std::nullopt, false, 0});
        EXPECT_EQ(names(page.model()), expected) << query.toStdString();
    }
    EXPECT_EQ(page.loadCount(), 1) << "a search alone reads nothing";
    page.setValues({QStringLiteral("zzz"), std::nullopt, false, 0});
    EXPECT_EQ(page.emptyText(), "No employees found");

    // The new person is only in the database so far. Moving the key from 0 to 1 makes the page
    // read again, and as the search is still "zzz", the fresh rows must pass through it: one of
    // four remains.
    addPerson("e4", "Zaid", "Zzz", std::nullopt, std::nullopt);
    page.setValues({QStringLiteral("zzz"), std::nullopt, false, 1});
    // No event has run since setValues, so the count and the loading state must change within that
    // call and not when the read ends.
    EXPECT_EQ(page.loadCount(), 2);
    EXPECT_TRUE(page.isLoading());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page.isLoading(); }));
    EXPECT_EQ(names(page.model()), QStringList{"Zaid Zzz"});
}

TEST_F(EmployeeListPages, OnlyTheNewestReadIsShown)
{
    addStaffRows();
    EmployeesPage page(context());
    page.resize(900, 400);
    page.show();
    EXPECT_TRUE(page.isLoading()) << "the frame shows before the rows";
    int landed = 0;
    QObject::connect(&page, &EmployeesPage::loaded, [&landed] { ++landed; });
    // This read starts while the page's first one is still on its way, and the row is deleted
    // before the next. Only the last read is sure to miss Nour, so if an older result were shown,
    // her name could come back.
    page.loadEmployees();
    // Setting deleted_at leaves the row in the table; the list has to pass over it.
    db->connection().execute("UPDATE employees SET deleted_at = 1 WHERE id = 'e3'");
    page.loadEmployees();
    EXPECT_TRUE(QTest::qWaitFor([&] { return landed == 1; }));
    EXPECT_FALSE(page.isLoading());
    EXPECT_EQ(names(page.model()), (QStringList{"Rami Aziz", "Alia Haddad"}));
    // The earlier reads finish too, but nothing more lands.
    orvo::workerPool()->waitForDone();
    // Waiting for the pool ends the work on the other threads, but what it hands to this thread
    // comes only when events are processed. Without both steps the count below could be read too
    // early to catch a late result.
    QCoreApplication::processEvents();
    EXPECT_EQ(landed, 1);
    EXPECT_EQ(names(page.model()), (QStringList{"Rami Aziz", "Alia Haddad"}));
}

// A reload under the user's keys (a sync's pull, another page's change)
// keeps the employee she stands on, where the rows moved and a new one came.
TEST_F(EmployeeListPages, AReloadKeepsTheCurrentEmployee)
{
    addStaffRows();
    EmployeesPage page(context());
    page.resize(900, 400);
    page.show();
    int landed = 0;
    QObject::connect(&page, &EmployeesPage::loaded, [&landed] { ++landed; });
    // More than one read may land at the start, so the test waits until the page is at rest before
    // it picks a row. A late first read could otherwise be taken for the reload.
    ASSERT_TRUE(QTest::qWaitFor([&] { return landed >= 1 && !page.isLoading(); }));
    auto* list = page.findChild<QListView*>(QStringLiteral("employeesList"));
    ASSERT_TRUE(list);
    const int alia = page.model()->rowOf(QStringLiteral("e2"));
    ASSERT_GE(alia, 0);
    list->setCurrentIndex(page.model()->index(alia));
    // Aaron Abbas comes before the others by id as well as by last name. In either order Alia
    // moves from row 1 to row 2, so a page that only remembered the row number would now stand on
    // Rami.
    addPerson("e0", "Aaron", "Abbas", std::nullopt, std::nullopt);
    const int before = landed;
    page.loadEmployees();
    ASSERT_TRUE(QTest::qWaitFor([&] { return landed > before; }));
    ASSERT_TRUE(list->currentIndex().isValid()) << "the reload left no current row";
    // The id is compared, not the row, because the row is expected to change.
    EXPECT_EQ(page.model()->employeeAt(list->currentIndex().row()).id, QStringLiteral("e2"));
}

TEST_F(EmployeeListPages, APageClosedBeforeItsRowsLandIsLeftAlone)
{
    addStaffRows();
    // The page is held by pointer so that it can be destroyed in the middle of the test, while its
    // read may still be running.
    auto page = std::make_unique<EmployeesPage>(context());
    page->loadEmployees();
    page.reset();
    // The read is allowed to finish and its result to be delivered after the page is gone. There
    // is nothing to compare: the test passes if a late result does not touch the destroyed page.
    orvo::workerPool()->waitForDone();
    QCoreApplication::processEvents();
}

// A tap, or Return or Enter on the current row, asks the shell to open that
// employee, once: a keyboard user reaches the details page too.
TEST_F(EmployeeListPages, ATapOrEnterAsksTheShellToOpenTheEmployeeOnce)
{
    addStaffRows();
    EmployeesPage page(context());
    page.resize(900, 400);
    page.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return page.loadCount() == 1 && !page.isLoading(); }));
    QStringList opened;
    QObject::connect(&page, &HrTabPage::viewEmployeeRequested, [&opened](const Employee& e) { opened << e.id; });
    QListView* list = page.list();
    const QModelIndex second = page.model()->index(1);
    // The click goes to the viewport, since that is the widget which takes the mouse in an item
    // view and visualRect is given in its coordinates. The keys go to the list itself and act on
    // its current row.
    const struct {
        const char* what;
        std::function<void()> act;
    } cases[] = {
        {"tap", [&] { QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(second).center()); }},
        {"Return", [&] { QTest::keyClick(list, Qt::Key_Return); }},
        {"keypad Enter", [&] { QTest::keyClick(list, Qt::Key_Enter, Qt::KeypadModifier); }},
    };
    for (const auto& c : cases) {
        // The row is set again and the record emptied for every case, so none leans on the one
        // before. The whole record is compared: a tap that asked twice would give "e2", "e2" and
        // fail.
        list->setCurrentIndex(second);
        opened.clear();
        c.act();
        EXPECT_EQ(opened, QStringList{QStringLiteral("e2")}) << c.what;
    }
}

TEST_F(EmployeeListPages, AnEmptyDashboard)
{
    HrDashboardPage page(context());
    EXPECT_TRUE(QTest::qWaitFor([&] { return page.loadCount() == 1 && !page.isLoading(); }));
    const auto cards = page.cards();
    ASSERT_EQ(cards.size(), 4);
    for (auto* card : cards) EXPECT_EQ(card->value(), "0");
    // With no employees there is still a badge on the first card, while the fourth has none until
    // a request waits.
    EXPECT_EQ(cards[0]->badgeText(), "No change this month");
    EXPECT_EQ(cards[0]->badgeTone(), "level") << "no change is neither up nor down";
    EXPECT_EQ(cards[3]->badgeText(), "");
    // The page has not been shown yet, so isVisible would be false for every child. isVisibleTo
    // asks whether the label would show if the page did.
    EXPECT_TRUE(page.findChild<QLabel*>("noEmployees")->isVisibleTo(&page));
    grab(&page, QStringLiteral("dashboard_empty"));
}

// The employee cards stand on the page, each with its border, in every theme:
// the program's sheet filled the list with the cards' own colour (white on
// white, #2D2D2D around dark cards), so the borders hardly showed.
TEST_F(EmployeeListPages, TheListsShowTheirCardsOnThePageInEveryTheme)
{
    addStaffRows();
    const test::KeptTheme kept;
    for (const bool dark : {false, true}) {
        // The theme is applied before the page is made, so this covers pages built in a theme, not
        // ones switched while open.
        ThemeChange::apply(dark ? AppTheme::darkTheme() : AppTheme::oceanBlueTheme());
        for (const bool dashboard : {false, true}) {
            SCOPED_TRACE(std::string(dashboard ? "dashboard" : "employees") + (dark ? ", dark" : ", light"));
            std::unique_ptr<QWidget> page;
            if (dashboard) {
                // The typed pointer is kept for the page's own calls, such as loadCount, which
                // QWidget lacks; the unique_ptr owns the page from reset on.
                auto* p = new HrDashboardPage(context());
                p->setValues({QString(), std::nullopt, false, 0});
                page.reset(p);
                EXPECT_TRUE(QTest::qWaitFor([&] { return p->loadCount() == 1 && !p->isLoading(); }));
            } else {
                auto* p = new EmployeesPage(context());
                p->setValues({QString(), std::nullopt, false, 0});
                page.reset(p);
                EXPECT_TRUE(QTest::qWaitFor([&] { return p->loadCount() == 1 && !p->isLoading(); }));
            }
            page->resize(1000, 560);
            page->show();
            QCoreApplication::processEvents();
            auto* list = page->findChild<QListView*>();
            ASSERT_TRUE(list && list->model()->rowCount() > 0);
            // RGB32 has no transparency, so the pixels compare directly with the theme's colours.
            const QImage shot = page->grab().toImage().convertToFormat(QImage::Format_RGB32);
            // The picture is of the whole page but visualRect counts from the list's viewport, so
            // the row is moved by the viewport's place on the page.
            const QPoint origin = list->viewport()->mapTo(page.get(), QPoint(0, 0));
            const QRect row = list->visualRect(list->model()->index(0, 0)).translated(origin);
            // Three points are read down the middle of the first row: 1 pixel below its top is the
            // gap, 4 is the border and 20 is inside the card. They follow the delegate's margins,
            // so a change to those must move these offsets too.
            const int x = row.center().x();
            const QString ground = page->palette().color(QPalette::Window).name();
            EXPECT_EQ(QColor(shot.pixel(x, row.top() + 1)).name().toStdString(), ground.toStdString()) << "above the first card lies the page";
            EXPECT_EQ(QColor(shot.pixel(x, row.top() + 20)).name().toStdString(), AppTheme::current().cardColor.name().toStdString())
                << "the card wears the theme's card colour";
            // This asks only that the border differs from the card, not which colour it has.
            EXPECT_NE(QColor(shot.pixel(x, row.top() + 4)).name().toStdString(), AppTheme::current().cardColor.name().toStdString())
                << "its border";
        }
    }
}

// The names on the employee cards are in the theme's title colour, in both
// themes: the list's own text colour is the muted one of data rows, which
// left them grey beside the black department.
TEST_F(EmployeeListPages, NamesReadInTheTitleColourInBothThemes)
{
    addStaffRows();
    const test::KeptTheme kept;
    // The loop holds the theme functions themselves, and each call gives the theme to apply or to
    // ask whether it is dark.
    for (const auto theme : {&AppTheme::lightTheme, &AppTheme::darkTheme}) {
        ThemeChange::apply(theme());
        for (const bool dashboard : {false, true}) {
            SCOPED_TRACE(std::string(dashboard ? "dashboard" : "employees") + (theme().isDark() ? ", dark" : ", light"));
            std::unique_ptr<QWidget> page;
            if (dashboard) {
                auto* p = new HrDashboardPage(context());
                p->setValues({QString(), std::nullopt, false, 0});
                page.reset(p);
                EXPECT_TRUE(QTest::qWaitFor([&] { return p->loadCount() == 1 && !p->isLoading(); }));
            } else {
                auto* p = new EmployeesPage(context());
                p->setValues({QString(), std::nullopt, false, 0});
                page.reset(p);
                EXPECT_TRUE(QTest::qWaitFor([&] { return p->loadCount() == 1 && !p->isLoading(); }));
            }
            page->resize(1000, 560);
            page->show();
            QCoreApplication::processEvents();
            auto* list = page->findChild<QListView*>();
            ASSERT_TRUE(list && list->model()->rowCount() > 0);
            const QImage shot = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QRect row = list->visualRect(list->model()->index(0, 0));
            // The name's first letters: past the card's edge, its padding, the avatar and the gap.
            const int start = row.left() + 2 + 12 + EmployeeListDelegate::avatarSize + 12;
            // A strip 40 wide and 18 high that begins 20 above the middle of the row and so ends
            // just over it. It holds the upper line of text alone; reaching lower could take in
            // text of another colour.
            const QRect name(start, row.center().y() - 20, 40, 18);
            const double title = test::contrastRatio(AppTheme::current().text.titleMedium.color.rgb(),
                                                     AppTheme::current().cardColor.rgb());
            // Smoothed letters seldom reach their full colour, so 0.7 of the ideal contrast is
            // enough: if the title colour stood at 15:1 on the card, the drawn name would need
            // 10.5:1. Measuring against the theme's own pair lets one rule serve light and dark.
            EXPECT_GE(test::textContrast(shot, name), 0.7 * title);
        }
    }
}

TEST_F(EmployeeListPages, DashboardFiguresAndRecentEmployees)
{
    addStaffRows();
    addLeaveType();
    // The request names the leave type "t", so addLeaveType has to come first. It gives no status,
    // and is expected to count as waiting, which puts "Action" on the fourth card.
    db->connection().execute("INSERT INTO leave_requests (id, employee_id, leave_type_id, start_date, end_date, "
                             "days_requested) VALUES ('r1', 'e1', 't', 0, 0, 1)");
    HrDashboardPage page(context());
    page.setValues({QString(), std::nullopt, false, 0});
    EXPECT_TRUE(QTest::qWaitFor([&] { return page.loadCount() == 1 && !page.isLoading(); }));
    const auto cards = page.cards();
    ASSERT_EQ(cards.size(), 4);
    // The total takes in all three, the terminated one too. One is active and one is on leave, and
    // the recent list holds just Rami, the only active person.
    EXPECT_EQ(cards[0]->value(), "3");
    EXPECT_EQ(cards[0]->badgeText(), "+3 this month");
    EXPECT_EQ(cards[0]->badgeTone(), "up");
    EXPECT_EQ(cards[1]->value(), "1");
    EXPECT_EQ(cards[2]->value(), "1");
    EXPECT_EQ(cards[3]->badgeText(), "Action");
    EXPECT_EQ(names(page.recentModel()), QStringList{"Rami Aziz"});
    grab(&page, QStringLiteral("dashboard"));
    addPerson("e5", "Huda", "Kassem", std::nullopt, std::nullopt);
    // The same values with the same key read nothing, though a person has been added. Key 1 then
    // brings the fourth.
    page.setValues({QString(), std::nullopt, false, 0});
    EXPECT_EQ(page.loadCount(), 1);
    page.setValues({QString(), std::nullopt, false, 1});
    EXPECT_EQ(page.loadCount(), 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page.isLoading(); }));
    EXPECT_EQ(page.cards()[0]->value(), "4");
    // F5 on the page is its pull to refresh: it shows the progress, then fresh figures.
    addPerson("e6", "Sami", "Nassar", std::nullopt, std::nullopt);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // The key is sent only once the page is exposed, active and focused, as it would be for a user
    // at the keyboard. F5 must then start the third read at once, without a new refresh key.
    page.activateWindow();
    page.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    QTest::keyClick(&page, Qt::Key_F5);
    EXPECT_EQ(page.loadCount(), 3);
    EXPECT_TRUE(page.isLoading());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page.isLoading(); }));
    EXPECT_EQ(page.cards()[0]->value(), "5");
}

// A list made wide and then narrowed (a split pane, a smaller window) lays
// its cards out again to the new width: nothing goes past the side, no
// sideways bar.
TEST_F(EmployeeListPages, CardsFollowTheListNarrowedAfterItShowed)
{
    addStaffRows();
    EmployeesPage list(context());
    HrDashboardPage dashboard(context());
    // Both pages are driven through their common base, so one loop serves the two.
    const std::pair<const char*, HrTabPage*> pages[] = {{"employees", &list}, {"dashboard", &dashboard}};
    for (const auto& [name, page] : pages) {
        page->setValues({QString(), std::nullopt, false, 0});
        page->resize(1100, 560);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page)) << name;
        QListView* view = nullptr;
        for (auto* candidate : page->findChildren<QListView*>())
            if (candidate->model() && candidate->model()->rowCount() > 0) view = candidate;
        // The rows land some time after the page shows, so the search for a list is repeated until
        // one has rows. A list that is visible replaces one found earlier, and the last match
        // wins.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            for (auto* candidate : page->findChildren<QListView*>())
                if (candidate->isVisible() && candidate->model() && candidate->model()->rowCount() > 0) view = candidate;
            return view != nullptr;
        })) << name;
        // From 1100 down to 560: a card still laid out for the old width would be far wider than
        // the viewport.
        page->resize(560, 560);
        QCoreApplication::processEvents();
        // The cards may be laid out again a little later, hence the wait. A maximum of 0 on the
        // sideways bar means there is nothing to scroll to.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return view->visualRect(view->model()->index(0, 0)).width() <= view->viewport()->width() &&
                   view->horizontalScrollBar()->maximum() == 0;
        }, 5000)) << name << ": a card " << view->visualRect(view->model()->index(0, 0)).width() << " wide in "
                  << view->viewport()->width();
        page->hide();
    }
}

// The dashboard's own words follow the program's language, empty and filled:
// the card titles, the month's change, the badge, the heading and the status
// of a recent employee.
TEST_F(EmployeeListPages, DashboardWordsFollowTheLanguage)
{
    // In the Arabic change text the figure sits between U+2066 and U+2069, which isolate it as
    // left to right. Without them the plus sign could be drawn on the wrong side of the 3. The
    // badge must hold these characters too, as the texts are compared whole.
    const struct {
        const char* locale;
        QStringList titles;
        const char* noChange;
        const char* change;
        const char* action;
        const char* heading;
        const char* empty;
        const char* active;
    } cases[] = {
        {"en", {"Total Employees", "Active Employees", "On Leave", "Pending Requests"}, "No change this month",
         "+3 this month", "Action", "Recent Employees", "No employees yet", "Active"},
        {"ar", {"إجمالي الموظفين", "الموظفون النشطون", "في إجازة", "الطلبات المعلقة"}, "لا تغيير هذا الشهر",
         "\u2066+3\u2069 هذا الشهر", "إجراء", "أحدث الموظفين", "لا يوجد موظفون بعد", "نشط"},
    };
    // The leave type is added once, before the loop, because its table is not among those emptied
    // on each turn.
    addLeaveType();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        // The same ids are added again on every turn, so the last turn's rows must go. Rows that
        // point to others are deleted before those they point to: requests before employees,
        // employees before contacts and units.
        for (const char* table : {"leave_requests", "employees", "students", "contacts", "organizational_units"})
            db->connection().execute(std::string("DELETE FROM ") + table);
        AppLocalizations::setActiveLocale(QString::fromLatin1(c.locale));
        HrDashboardPage page(context());
        page.setValues({QString(), std::nullopt, false, 0});
        ASSERT_TRUE(QTest::qWaitFor([&] { return page.loadCount() == 1 && !page.isLoading(); }));
        QStringList titles;
        for (auto* card : page.cards()) titles << card->findChild<QLabel*>(QStringLiteral("statTitle"))->text();
        EXPECT_EQ(titles, c.titles);
        ASSERT_EQ(page.cards().size(), 4);
        EXPECT_EQ(page.cards()[0]->badgeText(), QString::fromUtf8(c.noChange));
        EXPECT_EQ(page.findChild<QLabel*>("noEmployees")->text(), QString::fromUtf8(c.empty));
        // The heading is looked for among the texts of all the labels, so the test does not depend
        // on its object name.
        QStringList labels;
        for (auto* label : page.findChildren<QLabel*>()) labels << label->text();
        EXPECT_TRUE(labels.contains(QString::fromUtf8(c.heading)));

        addStaffRows();
        db->connection().execute("INSERT INTO leave_requests (id, employee_id, leave_type_id, start_date, end_date, "
                                 "days_requested) VALUES ('r1', 'e1', 't', 0, 0, 1)");
        // The new key makes the open page read again, so the empty words have to give way to the
        // filled ones on the same page.
        page.setValues({QString(), std::nullopt, false, 1});
        ASSERT_TRUE(QTest::qWaitFor([&] { return page.loadCount() == 2 && !page.isLoading(); }));
        ASSERT_EQ(page.cards().size(), 4);
        EXPECT_EQ(page.cards()[0]->badgeText(), QString::fromUtf8(c.change));
        EXPECT_EQ(page.cards()[3]->badgeText(), QString::fromUtf8(c.action));
        ASSERT_EQ(page.recentModel()->rowCount(), 1);
        // The recent list is a model of employees and not a set of labels, so the word is asked of
        // the badge's own text function for that person's status.
        EXPECT_EQ(StatusBadgeWidget::displayText(page.recentModel()->employeeAt(0).employmentStatus),
                  QString::fromUtf8(c.active));
        if (QString::fromLatin1(c.locale) == QLatin1String("ar")) {
            page.setLayoutDirection(Qt::RightToLeft);
            page.resize(1000, 560);
            page.show();
            QCoreApplication::processEvents();
            test::grabToPng(&page, QStringLiteral("dashboard_words_ar"));
        }
    }
}

// A figure card's trend badge stands on a light tint of its tone over the page,
// its words readable on it, in each theme switched while the card is shown
// (fixed pastel pills stood out white on the dark page).
TEST(StatCardLook, TheBadgeStandsOnATintOfItsToneInEveryTheme)
{
    test::KeptTheme kept;
    ThemeChange::apply(AppTheme::oceanBlueTheme());
    const struct {
        StatCardWidget::Trend trend;
        const char* name;
    } trends[] = {{StatCardWidget::Trend::level, "level"}, {StatCardWidget::Trend::up, "up"}, {StatCardWidget::Trend::down, "down"}};
    // Failures are gathered rather than stopping the test, so one run names every trend and theme
    // that falls short.
    QStringList findings;
    for (const auto& t : trends) {
        StatCardWidget card(QStringLiteral("Total Employees"), QStringLiteral("3"), QStringLiteral("No change this month"), t.trend);
        card.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
        // One card per trend lives through all four switches, so its colours must follow the theme
        // after it is shown. Dark stands at both ends, which makes the card return to it from
        // another theme.
        for (const auto theme : {&AppTheme::darkTheme, &AppTheme::lightTheme, &AppTheme::oceanBlueTheme, &AppTheme::darkTheme}) {
            ThemeChange::apply(theme());
            QCoreApplication::processEvents();
            auto* badge = card.findChild<QLabel*>(QStringLiteral("statBadge"));
            ASSERT_NE(badge, nullptr);
            const QImage image = badge->grab().toImage().convertToFormat(QImage::Format_RGB32);
            std::map<QRgb, int> counts;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
            // The fill covers more pixels than the letters do, so the commonest colour in the
            // picture is taken as the badge's ground.
            const QRgb ground = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
            const QString when = QStringLiteral("%1, theme %2").arg(QLatin1String(t.name)).arg(int(AppTheme::current().option));
            const double fromPage = test::contrastRatio(ground, AppTheme::current().pageBackground.rgb());
            // Two equal colours have a ratio of 1, so 1.6 leaves room for a light tint but not for
            // a white pill on a dark page.
            if (fromPage > 1.6)
                findings << when + QStringLiteral(": the badge on %1, %2:1 from the page %3")
                                       .arg(QColor(ground).name()).arg(fromPage, 0, 'f', 2).arg(AppTheme::current().pageBackground.name());
            // The words must reach 4.5:1, the least that WCAG's AA level asks of normal text.
            if (test::textContrast(image, image.rect()) < 4.5)
                findings << when + QStringLiteral(": its words read %1:1").arg(test::textContrast(image, image.rect()), 0, 'f', 2);
        }
    }
    ThemeChange::apply(AppTheme::oceanBlueTheme());
    EXPECT_TRUE(findings.isEmpty()) << findings.join(QLatin1Char('\n')).toStdString();
}

// A figure card's English title sits above its figure on either side.
TEST(StatCardLook, TheTitleSitsOnTheReadingSide)
{
    for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        // The direction is the whole program's, so it is put back as soon as the card is built.
        // The title has to keep the side it was given in the constructor.
        QGuiApplication::setLayoutDirection(direction);
        StatCardWidget card(QStringLiteral("On Leave"), QStringLiteral("0"), std::nullopt, true, false);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        const Qt::Alignment a = card.findChild<QLabel*>(QStringLiteral("statTitle"))->alignment();
        // Qt mirrors AlignLeft and AlignRight in a right-to-left widget unless AlignAbsolute is
        // set. With the flag, AlignRight below really means the right edge.
        EXPECT_TRUE(a & Qt::AlignAbsolute);
        EXPECT_TRUE(a & (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    }
}

// On an Arabic card a stored text reads as typed: the name "<b>Omar</b>
// Khalil" was drawn "b>Omar</b> Khalil>", a job "(Lead) Chef" and a department
// "R&D!" had their signs at the far end, and a cut name began with its
// ellipsis. An Arabic text still reads from the right; an English card draws
// every text as it stands.
TEST(EmployeeCardTexts, StoredTextsKeepTheirSignsWhereTheyWereTyped)
{
    const struct {
        const char* text;
        char16_t before, after;  // `before` is drawn to the left of `after`
    } cases[] = {{"<b>Omar</b> Khalil", u'<', u'K'}, {"(Lead) Chef", u'(', u'C'}, {"R&D!", u'D', u'!'},
                 {"<b>Omar</b> Kh\u2026", u'K', u'\u2026'}, {"+961 555 010", u'+', u'0'},
                 {"قسم (IT)", u'I', u'\u0642'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString typed = QString::fromUtf8(c.text);
        // The second argument tells whether the card is Arabic. The result may hold characters
        // that were not typed, so the positions below are looked up in it and not in the typed
        // text.
        const QString shown = EmployeeListDelegate::shownInCard(typed, true);
        const std::vector<qreal> left = test::leftEdgesRightToLeft(shown);
        // The first match is taken for one sign and the last for the other, to span the text: in
        // "+961 555 010" the plus is compared with the final 0, not with the one before it. In the
        // mixed case the Arabic letter is typed first but must be drawn to the right of the Latin
        // one.
        const qsizetype before = shown.indexOf(QChar(c.before)), after = shown.lastIndexOf(QChar(c.after));
        // A sign that is not found gives -1, which would become a huge index once cast to size_t,
        // so the test stops here first.
        ASSERT_GE(before, 0);
        ASSERT_GE(after, 0);
        EXPECT_LT(left[size_t(before)], left[size_t(after)]);
        EXPECT_EQ(EmployeeListDelegate::shownInCard(typed, false), typed);
    }
    // An empty text stays empty, with nothing put around it.
    EXPECT_EQ(EmployeeListDelegate::shownInCard(QString(), true), QString());
}

}  // namespace
