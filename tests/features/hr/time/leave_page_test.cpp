// The Leave tab on a real file with a set clock: the month's leave marked on
// the calendar (ranges over month ends, leap days, the last day's
// afternoon), the pending cards and their texts, a card left out for a
// missing employee, the edges of Previous and Next, a decision, and the
// cards of one who may not decide.
#include "app/data/tables/people_time_tables.h"
#include "app/features/hr/pages/leave_management_page.h"
#include "app/features/hr/pages/leave_request_dialog.h"
#include "app/features/hr/pages/pending_leave_list.h"
#include "app/features/hr/widgets/hr_choice_field.h"
#include "app/features/hr/widgets/leave_calendar.h"
#include "app/l10n/app_localizations.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_style_sheet.h"
#include "app/widgets/button_tone_filter.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/theme_change.h"
#include "app/widgets/accessible_names.h"
#include "app/widgets/calendar_days_accessible.h"
#include "base/sqlite/connection.h"
#include "base/workers/worker_pool.h"
#include "tests/features/hr/services/hr_service_fixture.h"
#include "tests/support/accessibility_check.h"
#include "tests/support/screenshot.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/drawn_order.h"

#include <QAccessible>
#include <QApplication>
#include <QDateEdit>
#include <QGuiApplication>
#include <QMenu>
#include <QTimer>
#include <QImage>
#include <QScopeGuard>
#include <QScrollArea>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QAbstractButton>
#include <QToolButton>
#include <QSignalSpy>
#include <QTest>
#include <QTableView>
#include <QThreadPool>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace orvo;

namespace {

using D = sql::DateTime;

class LeavePage : public test::HrServiceFixture {
public:
    void SetUp() override
    {
        HrServiceFixture::SetUp();
        now = D::fromLocal(2026, 3, 15, 12);
        db->connection().execute("INSERT INTO leave_types (id, code, name) VALUES ('t', 'AL', 'Annual Leave')");
        addEmployee(QStringLiteral("e1"), QStringLiteral("Haddad"));
    }
    // A page's read still running on the pool calls this fixture's clock and
    // sign-in: it ends before the fixture does.
    void TearDown() override
    {
        orvo::workerPool()->waitForDone(30000);
        HrServiceFixture::TearDown();
    }
    void addRequest(const QString& id, const D& start, const D& end, const QString& status, double days = 1,
                    const QString& employee = QStringLiteral("e1"), const QString& type = QStringLiteral("t"),
                    const std::optional<QString>& reason = std::nullopt)
    {
        db->connection().execute(
            "INSERT INTO leave_requests (id, employee_id, leave_type_id, start_date, end_date, days_requested, "
            "status, reason) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {id, employee, type, start, end, days, status, reason ? sql::SqlValue(*reason) : sql::SqlValue()});
    }
    std::unique_ptr<LeaveManagementPage> openPage()
    {
        auto c = context();
        c.signedInEmail = [this] { return signedIn; };
        auto page = std::make_unique<LeaveManagementPage>(c);
        page->resize(1000, 560);
        page->show();
        waitLoaded(*page);
        return page;
    }
    std::optional<QString> signedIn;
    static void waitLoaded(LeaveManagementPage& page)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page.isLoading(); }, 30000));
    }
    static std::set<QDate> marked(const LeaveManagementPage& page, int year, int month)
    {
        std::set<QDate> days;
        for (const QDate& d : page.calendar()->leaveDays())
            if (d.year() == year && d.month() == month) days.insert(d);
        return days;
    }
};

TEST_F(LeavePage, TheMonthMarksEveryDayOfApprovedLeave)
{
    addRequest("spring", D::fromLocal(2026, 3, 30), D::fromLocal(2026, 4, 2), "approved");
    addRequest("overnight", D::fromLocal(2026, 3, 5, 20), D::fromLocal(2026, 3, 6, 8), "approved");
    addRequest("lastDay", D::fromLocal(2026, 3, 31, 9), D::fromLocal(2026, 3, 31, 17), "approved");
    addRequest("refused", D::fromLocal(2026, 3, 10), D::fromLocal(2026, 3, 11), "rejected");
    addRequest("today", D::fromLocal(2026, 3, 15, 9), D::fromLocal(2026, 3, 15, 12), "approved");
    addRequest("leap", D::fromLocal(2028, 2, 28), D::fromLocal(2028, 3, 1), "approved");
    addRequest("plain", D::fromLocal(2027, 2, 28), D::fromLocal(2027, 3, 1), "approved");
    auto page = openPage();
    EXPECT_EQ(page->monthTitle(), "March 2026");
    EXPECT_EQ(marked(*page, 2026, 3),
              (std::set<QDate>{QDate(2026, 3, 5), QDate(2026, 3, 6), QDate(2026, 3, 15), QDate(2026, 3, 30),
                               QDate(2026, 3, 31)}));
    page->calendar()->setSelectedDate(QDate(2026, 3, 10));  // today's ring shows when another day is picked
    test::grabToPng(page.get(), QStringLiteral("hr_leave_page_march"));

    page->showNextMonth();
    waitLoaded(*page);
    EXPECT_EQ(page->monthTitle(), "April 2026");
    EXPECT_EQ(marked(*page, 2026, 4), (std::set<QDate>{QDate(2026, 4, 1), QDate(2026, 4, 2)}));

    const std::vector<std::tuple<int, std::set<QDate>>> februaries{
        {2028, {QDate(2028, 2, 28), QDate(2028, 2, 29)}},
        {2027, {QDate(2027, 2, 28)}},
    };
    for (const auto& [year, days] : februaries) {
        now = D::fromLocal(year, 2, 10, 12);
        auto february = openPage();
        EXPECT_EQ(marked(*february, year, 2), days) << year;
        february->showNextMonth();
        waitLoaded(*february);
        EXPECT_EQ(marked(*february, year, 3), std::set<QDate>{QDate(year, 3, 1)}) << year;
    }
}

// The wheel over the grid turns one month a notch, the title and the leave
// marks with it; a half notch waits for the other half. Over Request Leave's
// date, the wheel changes nothing until the date is clicked into.
TEST_F(LeavePage, TheWheelTurnsTheMonthWithItsTitleAndNoDateNobodyChose)
{
    addRequest("april", D::fromLocal(2026, 4, 7), D::fromLocal(2026, 4, 7), "approved");
    auto page = openPage();
    QWidget* grid = page->calendar()->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"))->viewport();
    const auto turn = [&](int angle) {
        QWheelEvent wheel(QPointF(grid->width() / 2, grid->height() / 2), grid->mapToGlobal(grid->rect().center()),
                          QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid, &wheel);
        waitLoaded(*page);
    };
    struct Step {
        int angle;
        const char* title;
    };
    for (const Step& step : {Step{-120, "April 2026"}, Step{-60, "April 2026"}, Step{-60, "May 2026"},
                             Step{240, "March 2026"}, Step{120, "February 2026"}}) {
        turn(step.angle);
        EXPECT_EQ(page->monthTitle(), step.title) << step.angle;
        EXPECT_EQ(QDate(page->calendar()->yearShown(), page->calendar()->monthShown(), 1).toString("MMMM yyyy"),
                  QString::fromLatin1(step.title))
            << "the grid shows the titled month";
    }
    turn(-120);
    turn(-120);
    EXPECT_EQ(marked(*page, 2026, 4), std::set<QDate>{QDate(2026, 4, 7)});

    LeaveRequestDialog dialog(context(), QStringLiteral("e1"));
    dialog.show();
    QDateEdit* start = dialog.startField();
    const QDate before = start->date();
    start->setFocus();  // as a form gives its field the focus: nobody chose it
    QWheelEvent away(QPointF(5, 5), start->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(start, &away);
    EXPECT_EQ(start->date(), before);
    QTest::mouseClick(start->findChild<QLineEdit*>(), Qt::LeftButton, {}, QPoint(5, start->height() / 2));
    QWheelEvent chosen(QPointF(5, 5), start->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(start, &chosen);
    EXPECT_NE(start->date(), before) << "clicked into, the wheel is the user's";
}

// The grid shows the weeks that hold days of its month and no blank week
// before the 1st, whatever weekday the month starts on.
TEST_F(LeavePage, TheGridShowsOnlyTheWeeksOfItsMonth)
{
    LeaveCalendar calendar;
    calendar.resize(700, 420);
    calendar.show();
    const struct {
        int year, month;
        std::vector<QDate> weeks;  // by their Sundays
    } cases[] = {
        {2026, 3, {{2026, 3, 1}, {2026, 3, 8}, {2026, 3, 15}, {2026, 3, 22}, {2026, 3, 29}}},
        {2026, 2, {{2026, 2, 1}, {2026, 2, 8}, {2026, 2, 15}, {2026, 2, 22}}},
        {2026, 8, {{2026, 7, 26}, {2026, 8, 2}, {2026, 8, 9}, {2026, 8, 16}, {2026, 8, 23}, {2026, 8, 30}}},
    };
    for (const auto& c : cases) {
        calendar.setCurrentPage(c.year, c.month);
        EXPECT_EQ(calendar.shownWeeks(), c.weeks) << c.year << "-" << c.month;
    }
}

// Assistive tools read the grid by its month and each day by its date in
// the program's language, the day names in full over their columns, and none of the blank
// squares of the months beside it; the day the keys stand on is the one they
// are told of.
TEST_F(LeavePage, ItsDaysAreReadByTheirDatesAndItsBlankSquaresNotAtAll)
{
    AccessibleNames::install(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    const struct {
        const char* locale;
        const char* sunday;
        const char* first;
        const char* second;
        const char* last;
        const char* month;
    } cases[] = {
        {"en", "Sunday", "Friday 1 January 2027", "Saturday 2 January 2027", "Sunday 31 January 2027", "January 2027"},
        {"ar", "الأحد", "الجمعة 1 يناير 2027", "السبت 2 يناير 2027", "الأحد 31 يناير 2027", "يناير 2027"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        AppLocalizations::setActiveLocale(QString::fromLatin1(c.locale));
        LeaveCalendar calendar;
        calendar.resize(700, 420);
        calendar.setSelectedDate(QDate(2027, 1, 2));
        calendar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&calendar));
        auto* view = calendar.findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(view);
        ASSERT_TRUE(table);
        EXPECT_EQ(table->text(QAccessible::Name), QString::fromUtf8(c.month));
        QStringList headers, days;
        for (int i = 0; i < table->childCount(); ++i) {
            QAccessibleInterface* cell = table->child(i);
            ASSERT_TRUE(cell);
            EXPECT_EQ(table->indexOfChild(cell), i);
            (cell->role() == QAccessible::ColumnHeader ? headers : days) << cell->text(QAccessible::Name);
        }
        ASSERT_EQ(headers.size(), 7);
        EXPECT_EQ(headers.first(), QString::fromUtf8(c.sunday));
        ASSERT_EQ(days.size(), 31) << days.join('|').toStdString();
        EXPECT_EQ(days.first(), QString::fromUtf8(c.first));
        EXPECT_EQ(days.at(1), QString::fromUtf8(c.second));
        EXPECT_EQ(days.last(), QString::fromUtf8(c.last));
        EXPECT_TRUE(test::calendarCells(&calendar).isEmpty()) << test::calendarCells(&calendar).join('\n').toStdString();

        // Qt's table names the day the keys move to by its place in the whole
        // grid, blank squares and hidden weeks counted; the tools hear it here.
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Right);
        ASSERT_EQ(calendar.selectedDate(), QDate(2027, 1, 3));
        const QModelIndex current = view->currentIndex();
        QAccessibleEvent moved(view, QAccessible::Focus);
        moved.setChild(current.row() * view->model()->columnCount() + current.column());
        CalendarDaysAccessible::translateEvent(&moved);
        QAccessibleInterface* told = table->child(moved.child());
        ASSERT_TRUE(told);
        EXPECT_EQ(told->text(QAccessible::Name), days.at(2));
        EXPECT_TRUE(told->state().selected);
        EXPECT_EQ(told->state().focused, view->hasFocus());
    }
    AppLocalizations::setActiveLocale(QStringLiteral("en"));
}

TEST_F(LeavePage, PendingCardsAndADecision)
{
    addRequest("mine", D::fromLocal(2026, 3, 20, 9), D::fromLocal(2026, 3, 21, 13), "pending", 1.5,
               QStringLiteral("e1"), QStringLiteral("t"), QStringLiteral("family visit"));
    // The sync can bring a request whose employee or leave type row is not here.
    db->connection().execute("PRAGMA foreign_keys = OFF");
    addRequest("odd", D::fromLocal(2026, 3, 25), D::fromLocal(2026, 3, 27), "pending", 3, QStringLiteral("e1"),
               QStringLiteral("gone"));
    addRequest("ghost", D::fromLocal(2026, 3, 22), D::fromLocal(2026, 3, 22), "pending", 1, QStringLiteral("nobody"));
    db->connection().execute("PRAGMA foreign_keys = ON");
    auto page = openPage();
    const auto cards = page->cardTexts();
    ASSERT_EQ(cards.size(), 2u) << "no card for a request whose employee is missing";
    EXPECT_TRUE(cards[0].contains("Fe1 Haddad"));
    EXPECT_TRUE(cards[0].contains("Annual Leave • Mar 20, 2026 - Mar 21, 2026 (1.5 days)"));
    EXPECT_TRUE(cards[0].contains("family visit"));
    EXPECT_TRUE(cards[0].contains("Pending"));
    EXPECT_TRUE(cards[1].contains("Leave • Mar 25, 2026 - Mar 27, 2026 (3.0 days)")) << "unknown type reads Leave";
    EXPECT_FALSE(page->showsNoPendingText());
    test::grabToPng(page.get(), QStringLiteral("hr_leave_page_pending"));

    QSignalSpy messages(page.get(), &HrTabPage::messageRequested);
    ASSERT_TRUE(page->approve(0));
    EXPECT_EQ(messages.value(0).value(0).toString(), "Leave request approved");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isLoading() && page->cardTexts().size() == 1; }, 30000));
    const auto row = db->leaveRequests().selectOne(QStringLiteral("WHERE id = 'mine'"));
    EXPECT_EQ(row->status, "approved");
    EXPECT_EQ(row->approvedAt, now);
    EXPECT_FALSE(row->approverId) << "the user is no employee";
    EXPECT_EQ(syncRequests, 1);
    EXPECT_TRUE(page->calendar()->leaveDays().count(QDate(2026, 3, 21)));
    page->showNextMonth();
    waitLoaded(*page);
    EXPECT_EQ(page->cardTexts().size(), 1u) << "a month step keeps the pending cards";
    page->showPreviousMonth();
    waitLoaded(*page);

    // The painted card's own Reject button.
    auto* list = page->pendingList();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->buttonRect(0, false).center());
    EXPECT_EQ(messages.value(1).value(0).toString(), "Leave request rejected");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isLoading() && page->cardTexts().empty(); }, 30000));
    EXPECT_FALSE(page->showsNoPendingText()) << "the missing employee's request still waits";
    EXPECT_EQ(db->leaveRequests().selectOne(QStringLiteral("WHERE id = 'odd'"))->status, "rejected");
}

// Seen by the requester and by a colleague, a card offers no decision: no
// buttons, a line saying who decides, and a click where Approve sits writes
// nothing; her reason reads to her, not to the colleague. Her manager's view
// of the same card decides, and reads the reason.
TEST_F(LeavePage, OnlyOneWhoMayDecideSeesApproveAndReject)
{
    addEmployee(QStringLiteral("boss"), QStringLiteral("Saleh"));
    addEmployee(QStringLiteral("mate"), QStringLiteral("Nour"));
    db->connection().execute("UPDATE employees SET email = id || '@school.test'");
    db->connection().execute("INSERT INTO employee_managers (id, employee_id, manager_id, effective_date) "
                             "VALUES ('line', 'e1', 'boss', ?)", {D::fromLocal(2026, 1, 1)});
    addRequest("mine", D::fromLocal(2026, 3, 20), D::fromLocal(2026, 3, 21), "pending", 2, QStringLiteral("e1"),
               QStringLiteral("t"), QStringLiteral("clinic visit"));
    mainUser = false;
    for (const char* who : {"e1", "mate"}) {
        signedIn = QString::fromLatin1(who) + QStringLiteral("@school.test");
        auto page = openPage();
        ASSERT_EQ(page->cardTexts().size(), 1u) << who;
        EXPECT_TRUE(page->cardTexts()[0].contains("Decided by Fboss Saleh (manager)")) << who;
        EXPECT_EQ(page->cardTexts()[0].contains("clinic visit"), QLatin1String(who) == QLatin1String("e1")) << who;
        EXPECT_FALSE(page->cardTexts()[0].contains("Approve")) << who;
        auto* list = page->pendingList();
        EXPECT_TRUE(list->buttonRect(0, true).isNull()) << who;
        const QRect card = list->visualRect(list->model()->index(0, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(card.right() - 30, card.bottom() - 20));
        EXPECT_FALSE(page->approve(0)) << who;
        EXPECT_EQ(db->leaveRequests().selectOne(QStringLiteral("WHERE id = 'mine'"))->status, "pending") << who;
    }
    EXPECT_EQ(syncRequests, 0);
    signedIn = QStringLiteral("boss@school.test");
    auto page = openPage();
    ASSERT_FALSE(page->pendingList()->buttonRect(0, true).isNull());
    EXPECT_TRUE(page->cardTexts()[0].contains("clinic visit"));
    ASSERT_TRUE(page->approve(0));
    const auto row = db->leaveRequests().selectOne(QStringLiteral("WHERE id = 'mine'"));
    EXPECT_EQ(row->status, "approved");
    EXPECT_EQ(row->approverId, QStringLiteral("boss"));

    // The director's own request, with nobody above her: a colleague is told
    // who decides it, and the director holding the people-management rights
    // decides it herself.
    addRequest("director", D::fromLocal(2026, 3, 24), D::fromLocal(2026, 3, 24), "pending", 1, QStringLiteral("boss"));
    signedIn = QStringLiteral("mate@school.test");
    page = openPage();
    ASSERT_EQ(page->cardTexts().size(), 1u);
    EXPECT_TRUE(page->cardTexts()[0].contains("Decided by the main user (people-management rights)"));
    signedIn = QStringLiteral("boss@school.test");
    mainUser = true;
    page = openPage();
    ASSERT_EQ(page->cardTexts().size(), 1u);
    ASSERT_TRUE(page->approve(0));
    EXPECT_EQ(db->leaveRequests().selectOne(QStringLiteral("WHERE id = 'director'"))->status, "approved");
}

// By keyboard: the list is a Tab stop that lands on the first card, read
// whole on the bus, and Enter offers Approve and Reject in a menu only to
// one who may decide; the requester's Enter opens nothing and writes nothing.
TEST_F(LeavePage, ByKeyboardEnterOffersTheDecisionOnlyToOneWhoMayDecide)
{
    addEmployee(QStringLiteral("boss"), QStringLiteral("Saleh"));
    db->connection().execute("UPDATE employees SET email = id || '@school.test'");
    db->connection().execute("INSERT INTO employee_managers (id, employee_id, manager_id, effective_date) "
                             "VALUES ('line', 'e1', 'boss', ?)", {D::fromLocal(2026, 1, 1)});
    addRequest("mine", D::fromLocal(2026, 3, 20), D::fromLocal(2026, 3, 21), "pending", 2);
    mainUser = false;
    struct Case {
        const char* who;
        bool offered;
        const char* status;  // after Enter and Return on the first entry
    };
    for (const Case& c : {Case{"e1", false, "pending"}, Case{"boss", true, "approved"}}) {
        SCOPED_TRACE(c.who);
        signedIn = QString::fromLatin1(c.who) + QStringLiteral("@school.test");
        auto page = openPage();
        auto* list = page->pendingList();
        EXPECT_EQ(list->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
        EXPECT_FALSE(list->accessibleName().isEmpty());
        page->activateWindow();
        list->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }, 5000));
        EXPECT_EQ(list->currentIndex().row(), 0);
        const QString read = list->model()->index(0, 0).data(Qt::AccessibleTextRole).toString();
        EXPECT_TRUE(read.contains(QLatin1String("Fe1 Haddad")) && read.contains(QLatin1String("Pending"))) << read.toStdString();
        EXPECT_EQ(read.contains(QLatin1String("Decided by Fboss Saleh (manager)")), !c.offered) << read.toStdString();
        QStringList offered;
        QTimer::singleShot(0, page.get(), [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            for (QAction* a : menu->actions()) offered << a->text();
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QTest::keyClick(list, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(offered, c.offered ? QStringList({"Approve", "Reject"}) : QStringList());
        EXPECT_EQ(db->leaveRequests().selectOne(QStringLiteral("WHERE id = 'mine'"))->status, c.status);
        // A decision reads the cards again: the card goes.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isLoading() && page->cardTexts().size() == (c.offered ? 0u : 1u); }, 30000));
        // The write's table notice reads them once more: that read ends before the page goes.
        QCoreApplication::processEvents();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }, 30000));
    }
}

// To assistive tools each card is a list item named by whose request it is,
// its type, dates and days and who decides it; one the user may decide holds
// Reject and Approve as buttons that decide it, the requester's holds none.
TEST_F(LeavePage, AssistiveToolsReadEachCardWholeAndPressItsChoices)
{
    AccessibleNames::install(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    addEmployee(QStringLiteral("boss"), QStringLiteral("Saleh"));
    db->connection().execute("UPDATE employees SET email = id || '@school.test'");
    db->connection().execute("INSERT INTO employee_managers (id, employee_id, manager_id, effective_date) "
                             "VALUES ('line', 'e1', 'boss', ?)", {D::fromLocal(2026, 1, 1)});
    addRequest("mine", D::fromLocal(2026, 3, 20), D::fromLocal(2026, 3, 21), "pending", 2);
    mainUser = false;
    const QString card = QStringLiteral("Leave request from Fe1 Haddad: Annual Leave \u2022 Mar 20, 2026 - Mar 21, 2026 (2.0 days), Pending, ");
    struct Case {
        const char* who;
        const char* decides;
        QStringList buttons;
        const char* status;  // after the tools press the last button
    };
    for (const Case& c : {Case{"e1", "Decided by Fboss Saleh (manager)", {}, "pending"},
                          Case{"boss", "For you to decide", {"Reject", "Approve"}, "approved"}}) {
        SCOPED_TRACE(c.who);
        signedIn = QString::fromLatin1(c.who) + QStringLiteral("@school.test");
        auto page = openPage();
        auto* list = page->pendingList();
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(list);
        ASSERT_TRUE(face);
        EXPECT_EQ(face->role(), QAccessible::List);
        EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Pending requests"));
        ASSERT_EQ(face->childCount(), 1);
        QAccessibleInterface* row = face->child(0);
        ASSERT_TRUE(row && row->isValid());
        EXPECT_EQ(row->role(), QAccessible::ListItem);
        EXPECT_EQ(row->text(QAccessible::Name), card + QLatin1String(c.decides));
        EXPECT_EQ(face->indexOfChild(row), 0);
        page->activateWindow();
        list->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }, 5000));
        EXPECT_TRUE(row->state().focused) << "the card the keyboard is on";
        QStringList buttons;
        for (int i = 0; i < row->childCount(); ++i) {
            QAccessibleInterface* button = row->child(i);
            ASSERT_TRUE(button);
            EXPECT_EQ(button->role(), QAccessible::Button);
            EXPECT_EQ(button->parent(), row);
            EXPECT_EQ(row->indexOfChild(button), i);
            EXPECT_TRUE(row->rect().contains(button->rect())) << button->text(QAccessible::Name).toStdString();
            buttons << button->text(QAccessible::Name);
        }
        EXPECT_EQ(buttons, c.buttons);
        if (!buttons.isEmpty()) {
            ASSERT_TRUE(row->child(1)->actionInterface());
            row->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        }
        EXPECT_EQ(db->leaveRequests().selectOne(QStringLiteral("WHERE id = 'mine'"))->status, c.status);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isLoading() && page->cardTexts().size() == (buttons.isEmpty() ? 1u : 0u); }, 30000));
        QCoreApplication::processEvents();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }, 30000));
        EXPECT_EQ(face->childCount(), buttons.isEmpty() ? 1 : 0) << "a decided card leaves the tools' list too";
    }
}

// Where a grabbed month button shows its chevron and which way it points:
// the chevron is the run of ink columns at the button's one end (`atRight`),
// and it points right when its middle row's ink lies right of its top row's.
struct ShownChevron {
    bool found = false;
    bool pointsRight = false;
    int left = 0, right = 0;  // its columns
    int labelLeft = 0, labelRight = 0;  // every other column with ink
};
ShownChevron chevronOf(QAbstractButton* button, bool atRight, const QColor& ink)
{
    const QImage shot = button->grab().toImage();
    const auto inky = [&](int x, int y) {
        const QColor at = shot.pixelColor(x, y);
        return std::abs(at.red() - ink.red()) + std::abs(at.green() - ink.green()) + std::abs(at.blue() - ink.blue()) < 200;
    };
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < shot.width(); ++x) {
        bool any = false;
        for (int y = 0; y < shot.height() && !any; ++y) any = inky(x, y);
        if (!any) continue;
        if (!runs.empty() && runs.back().second >= x - 1) runs.back().second = x;
        else runs.emplace_back(x, x);
    }
    ShownChevron found;
    if (runs.size() < 2) return found;
    const auto chevron = atRight ? runs.back() : runs.front();
    found.found = true;
    found.left = chevron.first;
    found.right = chevron.second;
    found.labelLeft = atRight ? runs.front().first : runs[1].first;
    found.labelRight = atRight ? runs[runs.size() - 2].second : runs.back().second;
    int top = -1, bottom = -1;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = chevron.first; x <= chevron.second; ++x)
            if (inky(x, y)) {
                if (top < 0) top = y;
                bottom = y;
            }
    const auto meanX = [&](int y) {
        double sum = 0;
        int count = 0;
        for (int x = chevron.first; x <= chevron.second; ++x)
            if (inky(x, y)) sum += x, ++count;
        return count ? sum / count : 0.0;
    };
    found.pointsRight = meanX((top + bottom) / 2) > meanX(top);
    return found;
}

// Previous and Next carry drawn chevrons pointing back and on (outwards) in
// the page's direction, Previous's before its label and Next's after it, in
// the filled button's label colour: read from the buttons as drawn, under
// the program's sheet, its button filter and the application's direction as
// the program sets them. A page built in one direction and shown in the
// other follows (chevrons chosen once while building pointed inwards), and
// so does a theme switch.
TEST_F(LeavePage, TheMonthButtonsChevronsPointOutwardsInTheDirectionTheyAreShownIn)
{
    const test::KeptTheme kept;
    const ThemeData before = AppTheme::current();
    ButtonToneFilter::install(*qApp);
    struct Case {
        const char* name;
        Qt::LayoutDirection built, shown;
        bool dark;
    };
    for (const Case& c : {Case{"Arabic", Qt::RightToLeft, Qt::RightToLeft, false},
                          Case{"English", Qt::LeftToRight, Qt::LeftToRight, false},
                          Case{"Arabic, dark", Qt::RightToLeft, Qt::RightToLeft, true},
                          Case{"built left to right, shown in Arabic", Qt::LeftToRight, Qt::RightToLeft, false}}) {
        SCOPED_TRACE(c.name);
        ThemeChange::apply(before);
        QApplication::setLayoutDirection(c.built);
        qApp->setStyleSheet(ThemeStyleSheet::build(AppTheme::current()));
        QWidget window;  // outlives the page placed in it
        window.resize(1000, 560);
        auto page = openPage();
        QApplication::setLayoutDirection(c.shown);
        window.setLayoutDirection(c.shown);
        page->setParent(&window);
        window.show();
        page->show();
        if (c.dark) ThemeChange::apply(AppTheme::darkTheme());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        ASSERT_EQ(page->layoutDirection(), c.shown);
        const bool rtl = c.shown == Qt::RightToLeft;
        const QColor ink = AppTheme::current().scheme.onPrimary;
        // Previous stands at the reading start with its chevron first; Next at the end with its chevron last.
        const ShownChevron previous = chevronOf(page->previousButton(), rtl, ink);
        const ShownChevron next = chevronOf(page->nextButton(), !rtl, ink);
        ASSERT_TRUE(previous.found && next.found);
        EXPECT_EQ(previous.pointsRight, rtl) << "Previous points inwards";
        EXPECT_EQ(next.pointsRight, !rtl) << "Next points inwards";
        EXPECT_LE(previous.right - previous.left, 10) << "the first ink is the chevron alone";
        EXPECT_LE(next.right - next.left, 10) << "the last ink is the chevron alone";
        const bool previousOnTheRight =
            page->previousButton()->mapTo(page.get(), QPoint(0, 0)).x() > page->nextButton()->mapTo(page.get(), QPoint(0, 0)).x();
        EXPECT_EQ(previousOnTheRight, rtl);
        test::grabToPng(page->previousButton()->parentWidget(),
                  QStringLiteral("leave_month_bar_%1").arg(QString::fromLatin1(c.name).replace(' ', '_').remove(',')));
    }
}

// The Leave tab's words, dates and figures in each language: in Arabic no
// English word is left, dates take Arabic month names and figures read left
// to right.
TEST_F(LeavePage, TheTabInEachLanguage)
{
    const auto restore = qScopeGuard([] { AppLocalizations::setActiveLocale(QStringLiteral("en")); });
    addRequest("mine", D::fromLocal(2026, 3, 20), D::fromLocal(2026, 3, 21), "pending", 1.5);
    db->connection().execute("UPDATE leave_requests SET half_day_end = 1");
    struct Words {
        const char* locale;
        QStringList shown;  // title, previous, next, heading
        QStringList card;   // detail, half day, badge, buttons
        const char* sunday;
        const char* approved;
    };
    const std::vector<Words> cases{
        {"en", {"March 2026", "Previous", "Next", "Pending Requests"},
         {"Annual Leave • Mar 20, 2026 - Mar 21, 2026 (1.5 days)", "Half day on the last day", "Pending", "Reject",
          "Approve"},
         "Sunday",
         "Leave request approved"},
        {"ar", {"مارس \u20662026\u2069", "السابق", "التالي", "الطلبات المعلقة"},
         {"\u200F\u2068Annual Leave\u2069 • 20 مارس، 2026 - 21 مارس، 2026 (\u20661.5\u2069 يوم)",
          "نصف يوم في اليوم الأخير", "معلق", "رفض", "موافقة"},
         "الأحد",
         "تمت الموافقة على طلب الإجازة"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        AppLocalizations::setActiveLocale(QString::fromLatin1(c.locale));
        db->connection().execute("UPDATE leave_requests SET status = 'pending'");
        auto page = openPage();
        QStringList labels;
        for (auto* label : page->findChildren<QLabel*>()) labels << label->text();
        EXPECT_EQ(page->monthTitle(), QString::fromUtf8(c.shown[0].toUtf8()));
        EXPECT_EQ(page->previousButton()->text(), c.shown[1]);
        EXPECT_EQ(page->nextButton()->text(), c.shown[2]);
        EXPECT_TRUE(labels.contains(c.shown[3])) << labels.join('|').toStdString();
        ASSERT_EQ(page->cardTexts().size(), 1u);
        for (const QString& text : c.card)
            EXPECT_TRUE(page->cardTexts()[0].contains(text)) << page->cardTexts()[0].join('|').toStdString();
        if (QLatin1String(c.locale) == QLatin1String("ar")) {
            // Laid out right to left as the card paints it, the type reads first
            // and the first day stays with its month (the type's run took the "20").
            QString detail;
            const auto cards = page->cardTexts();
            for (const QString& shown : cards[0])
                if (shown.contains(QStringLiteral("Annual Leave"))) detail = shown;
            ASSERT_FALSE(detail.isEmpty());
            const qsizetype type = detail.indexOf(u'A'), day = detail.indexOf(QStringLiteral("20"));
            ASSERT_GE(day, 0) << detail.toStdString();
            const std::vector<qreal> left = test::leftEdgesRightToLeft(detail);
            EXPECT_GT(left[size_t(type)], left[size_t(day)]) << "the type reads before the dates";
        }
        EXPECT_EQ(page->calendar()->locale().dayName(7, QLocale::LongFormat), QString::fromUtf8(c.sunday));
        QSignalSpy messages(page.get(), &HrTabPage::messageRequested);
        ASSERT_TRUE(page->approve(0));
        EXPECT_EQ(messages.value(0).value(0).toString(), QString::fromUtf8(c.approved));
    }
}

// Request Leave writes its days and refuses leave over days already taken
// in the form's own language, the dates of the leave it meets included.
// Before the first sync (no people here) the form says why its Employee box is empty.
TEST_F(LeavePage, AnEmptyEmployeeBoxSaysWhy)
{
    for (const bool withPeople : {false, true}) {
        SCOPED_TRACE(withPeople ? "people here" : "no people yet");
        if (withPeople) addEmployee(QStringLiteral("e9"), QStringLiteral("Later"));
        else db->connection().execute("DELETE FROM employees");
        LeaveRequestDialog dialog(context(), std::nullopt);
        auto* note = dialog.findChild<QLabel*>(QStringLiteral("leaveNoEmployee"));
        EXPECT_EQ(note != nullptr, !withPeople);
        if (note) EXPECT_TRUE(note->text().contains("arrive with the first sync")) << note->text().toStdString();
    }
}

// A main user linked to no employee, with one employee to file for: the box
// is shut on its single entry, so that entry is the one chosen.
TEST_F(LeavePage, TheOnlyEmployeeToFileForIsChosen)
{
    LeaveRequestDialog dialog(context(), std::nullopt);
    auto* employee = dialog.findChild<HrChoiceField*>("leaveEmployee");
    EXPECT_FALSE(employee->isEnabled());
    EXPECT_EQ(employee->value(), std::optional<QString>(QStringLiteral("e1")));
    dialog.findChild<HrChoiceField*>("leaveType")->select(QStringLiteral("t"));
    dialog.findChild<QDateEdit*>("leaveStart")->setDate(QDate(2026, 3, 16));
    dialog.findChild<QDateEdit*>("leaveEnd")->setDate(QDate(2026, 3, 17));
    dialog.submit();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(count("leave_requests"), 1);
}

TEST_F(LeavePage, RequestLeaveSaysWhyItRefusesInTheFormsLanguage)
{
    const auto restore = qScopeGuard([] { AppLocalizations::setActiveLocale(QStringLiteral("en")); });
    addRequest("taken", D::fromLocal(2026, 7, 6), D::fromLocal(2026, 7, 8), "approved", 3);
    const struct {
        const char* locale;
        const char* firstDay;
        const char* message;
    } cases[] = {{"en", "Wednesday, July 8, 2026",
                  "Error saving leave request: This employee already has leave on Jul 6, 2026 - Jul 8, 2026"},
                 {"ar", "\u202Bالأربعاء، 8 يوليو، 2026\u202C",
                  "تعذر الحفظ: لدى هذا الموظف إجازة في 6 يوليو، 2026 - 8 يوليو، 2026"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        AppLocalizations::setActiveLocale(QString::fromLatin1(c.locale));
        LeaveRequestDialog dialog(context(), QStringLiteral("e1"));
        QSignalSpy shown(&dialog, &HrFormDialog::messageShown);
        dialog.findChild<HrChoiceField*>("leaveType")->select(QStringLiteral("t"));
        dialog.findChild<QDateEdit*>("leaveStart")->setDate(QDate(2026, 7, 8));
        dialog.findChild<QDateEdit*>("leaveEnd")->setDate(QDate(2026, 7, 9));
        EXPECT_EQ(dialog.findChild<QDateEdit*>("leaveStart")->text(), QString::fromUtf8(c.firstDay));
        dialog.submit();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0][0].toString(), QString::fromUtf8(c.message));
        EXPECT_TRUE(dialog.findChild<QPushButton*>("addLeaveType")->isVisibleTo(&dialog)) << "the main user adds types";
    }
    EXPECT_EQ(count("leave_requests"), 1);
    mainUser = false;
    LeaveRequestDialog employee(context(), std::nullopt);
    EXPECT_FALSE(employee.findChild<QPushButton*>("addLeaveType")->isVisibleTo(&employee)) << "an employee adds none";
}

// The days a year are read as the save reads them: a figure past what a
// whole number holds was taken by the check and stored as 0. A refusal's
// message shows in the small dialog, with the keys on the field.
TEST_F(LeavePage, ANewLeaveTypesDaysAYearAreAWholeNumberAYearHolds)
{
    LeaveRequestDialog dialog(context(), QStringLiteral("e1"));
    const struct {
        const char* days;
        bool refused;
    } cases[] = {{"3000000000", true}, {"367", true}, {"-1", true}, {"2.5", true}, {"366", false},
                   {"٢١", false}};  // typed on an Arabic keyboard
    int stored = 0;
    bool messageInSight = false, keysOnField = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.days);
        QString error;
        QTimer::singleShot(0, &dialog, [&] {
            auto* types = qobject_cast<HrFormDialog*>(QApplication::activeModalWidget());
            if (!types) return;
            types->findChild<QLineEdit*>("leaveTypeName")->setText(QStringLiteral("Study %1").arg(QString::fromUtf8(c.days)));
            types->findChild<QLineEdit*>("leaveTypeCode")->setText(QStringLiteral("ST%1").arg(stored));
            types->findChild<QLineEdit*>("leaveTypeDays")->setText(QString::fromUtf8(c.days));
            types->submit();
            error = types->fieldError(QStringLiteral("leaveTypeDays"));
            if (!error.isEmpty()) {
                // The message is in sight, under the field the keys are on.
                auto* label = types->findChild<QLabel*>("leaveTypeDaysError");
                auto* scroll = types->findChild<QScrollArea*>("hrDialogFields");
                // Where the form lays it out now that it shows (not before).
                types->layout()->activate();
                scroll->widget()->layout()->activate();
                const QRect shownAt(label->mapTo(scroll->viewport(), QPoint(0, 0)), label->size());
                messageInSight = label->isVisible() && scroll->viewport()->rect().contains(shownAt);
                keysOnField = types->focusWidget() == types->findChild<QLineEdit*>("leaveTypeDays");
            }
            if (types->isVisible()) types->reject();
        });
        messageInSight = keysOnField = false;
        dialog.findChild<QPushButton*>("addLeaveType")->click();
        EXPECT_EQ(!error.isEmpty(), c.refused) << error.toStdString();
        EXPECT_EQ(messageInSight, c.refused);
        EXPECT_EQ(keysOnField, c.refused);
        if (!c.refused) ++stored;
    }
    EXPECT_EQ(db->connection().queryValue("SELECT COUNT(*) FROM leave_types WHERE name LIKE 'Study%'")->integer(), stored);
    EXPECT_EQ(db->connection().queryValue("SELECT max_days_per_year FROM leave_types WHERE name = 'Study 366'")->integer(),
              366);
    EXPECT_EQ(db->connection().queryValue("SELECT max_days_per_year FROM leave_types WHERE code = 'ST1'")->integer(), 21);
}

TEST_F(LeavePage, NoPendingRequestsAndTheEdgesOfTheCalendar)
{
    now = D::fromLocal(2020, 1, 10, 12);
    auto first = openPage();
    EXPECT_TRUE(first->showsNoPendingText());
    EXPECT_FALSE(first->previousButton()->isEnabled());
    first->showPreviousMonth();
    EXPECT_EQ(first->monthTitle(), "January 2020");

    now = D::fromLocal(2030, 12, 31, 23);
    auto last = openPage();
    EXPECT_EQ(last->monthTitle(), "December 2030");
    EXPECT_FALSE(last->nextButton()->isEnabled());
    last->showPreviousMonth();
    waitLoaded(*last);
    EXPECT_EQ(last->monthTitle(), "November 2030");
    EXPECT_TRUE(last->nextButton()->isEnabled());

    now = D::fromLocal(2026, 12, 5, 12);
    auto december = openPage();
    december->showNextMonth();
    waitLoaded(*december);
    EXPECT_EQ(december->monthTitle(), "January 2027");
}

}  // namespace

namespace {

// Where a card's name is drawn: the mean x of its dark pixels, left to right
// in [0, 1] of the card's width, in the band of the name's line.
double nameInkAt(Qt::LayoutDirection direction)
{
    // The whole program's direction, as a language switch sets it (a painter takes it from there).
    const Qt::LayoutDirection before = QGuiApplication::layoutDirection();
    QGuiApplication::setLayoutDirection(direction);
    const auto restore = qScopeGuard([before] { QGuiApplication::setLayoutDirection(before); });
    PendingLeaveList list;
    list.setLayoutDirection(direction);
    list.resize(420, 200);
    list.setCards({{QStringLiteral("r1"), QStringLiteral("Rana"), QStringLiteral("R"), QStringLiteral("AL"), {}}});
    list.show();
    const QImage image = list.viewport()->grab().toImage();
    const QRect card = list.visualRect(list.model()->index(0, 0));
    const int top = card.top() + 6;
    const int bottom = std::min(card.bottom(), top + list.fontMetrics().height() + 10);
    double sum = 0;
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = card.left(); x <= card.right(); ++x)
            if (qGray(image.pixel(x, y)) < 90) {
                sum += x - card.left();
                ++count;
            }
    return count ? sum / count / card.width() : -1;
}

}  // namespace

// In a right-to-left view the name sits beside the avatar on the right, as
// the left-to-right card mirrored; it was drawn at the left of its space.
TEST(PendingLeaveListDirection, TextFollowsTheAvatarToTheRightInRightToLeft)
{
    const double ltr = nameInkAt(Qt::LeftToRight);
    const double rtl = nameInkAt(Qt::RightToLeft);
    ASSERT_GT(ltr, 0);
    ASSERT_GT(rtl, 0);
    EXPECT_LT(ltr, 0.5);
    EXPECT_GT(rtl, 0.5);
    EXPECT_NEAR(rtl, 1.0 - ltr, 0.1);
}

// A card's half-day line has a row of its own: the buttons move down by it,
// and the card grows by it, so nothing is painted over or cut off.
TEST(PendingLeaveListHalfDays, TheLineTakesItsOwnRowAboveTheButtons)
{
    PendingLeaveList list;
    list.resize(420, 400);
    PendingLeaveCard plain{QStringLiteral("r1"), QStringLiteral("Rana"), QStringLiteral("R"), QStringLiteral("AL"), {}};
    PendingLeaveCard half = plain;
    half.requestId = QStringLiteral("r2");
    half.halfDays = QStringLiteral("Half day on the first day");
    list.setCards({plain, half});
    list.show();
    const QRect plainCard = list.visualRect(list.model()->index(0, 0));
    const QRect halfCard = list.visualRect(list.model()->index(1, 0));
    const int plainButton = list.buttonRect(0, true).top() - plainCard.top();
    const int halfButton = list.buttonRect(1, true).top() - halfCard.top();
    EXPECT_GT(halfButton, plainButton);
    EXPECT_EQ(halfCard.height() - plainCard.height(), halfButton - plainButton);
    EXPECT_TRUE(list.cardTexts()[1].contains(half.halfDays));
    EXPECT_TRUE(list.accessibleCardName(1).contains(half.halfDays));
    EXPECT_FALSE(list.accessibleCardName(0).contains(QStringLiteral("Half day")));
}

// A reload under the keys (a sync's pull) keeps the request they stand on,
// where a new request came before it; Return then still offers its decision.
TEST(PendingLeaveListKeys, AReloadKeepsTheCurrentRequest)
{
    PendingLeaveList list;
    list.resize(420, 300);
    list.setCards({{QStringLiteral("r1"), QStringLiteral("Rana"), QStringLiteral("R"), QStringLiteral("AL"), {}},
                   {QStringLiteral("r2"), QStringLiteral("Dina"), QStringLiteral("D"), QStringLiteral("AL"), {}}});
    list.show();
    list.setCurrentIndex(list.model()->index(1, 0));
    list.setCards({{QStringLiteral("r0"), QStringLiteral("Omar"), QStringLiteral("O"), QStringLiteral("AL"), {}},
                   {QStringLiteral("r1"), QStringLiteral("Rana"), QStringLiteral("R"), QStringLiteral("AL"), {}},
                   {QStringLiteral("r2"), QStringLiteral("Dina"), QStringLiteral("D"), QStringLiteral("AL"), {}}});
    ASSERT_TRUE(list.currentIndex().isValid()) << "the reload left no current row";
    EXPECT_EQ(list.cards()[size_t(list.currentIndex().row())].requestId, QStringLiteral("r2"));
}
