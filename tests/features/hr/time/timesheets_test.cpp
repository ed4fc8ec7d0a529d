// Timesheets on a real file with a set clock: weeks from Monday over month,
// year and clock-change edges, the hours a cell takes and how it shows them,
// an edit that keeps a synced note, the oldest of two sheets of one week,
// a failed week read that adds nothing, and the Time and Attendance tab.
#include "app/theme/app_theme.h"
#include "app/widgets/theme_change.h"
#include "app/features/hr/pages/attendance_events_view.h"
#include "app/features/hr/pages/time_attendance_page.h"
#include "app/features/hr/pages/timesheet_grid_delegate.h"
#include "app/features/hr/pages/timesheet_grid_model.h"
#include "app/features/hr/services/employee_attendance_service.h"
#include "app/features/hr/services/timesheet_service.h"
#include "app/l10n/app_localizations.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/notification_card.h"
#include "base/sqlite/connection.h"
#include "tests/features/hr/services/hr_service_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_env.h"
#include "tests/pages/page_test_theme.h"

#include <QScopeGuard>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <ctime>

using namespace orvo;

namespace {

using D = sql::DateTime;

TEST(TimesheetTexts, WeeksAndHours)
{
    // Sunday Dec 21 still belongs to the week begun on Monday Dec 15. The year shown is that of
    // the week's last day, so the week from Dec 29, 2025 reads 2026. Feb 29 checks a leap year's
    // month edge.
    const std::vector<std::pair<QDate, const char*>> weeks{
        {QDate(2025, 12, 17), "Dec 15 - Dec 21, 2025"}, {QDate(2025, 12, 21), "Dec 15 - Dec 21, 2025"},
        {QDate(2026, 1, 1), "Dec 29 - Jan 4, 2026"},    {QDate(2024, 2, 29), "Feb 26 - Mar 3, 2024"},
    };
    for (const auto& [day, text] : weeks)
        EXPECT_EQ(Timesheet::weekRangeText(Timesheet::mondayOf(day)), text) << day.toString().toStdString();

    // Hours come as decimals or as hours and minutes, so 7.5 and 7:30 are the same. Empty text is
    // 0 and not an error, 24 is the highest value taken here, and a colon needs figures on both
    // sides with minutes below 60. The text inf is listed because general number parsers may
    // accept it. Arabic and Persian figures count like Latin ones, but those of the last row's
    // script are refused.
    const std::vector<std::pair<const char*, std::optional<double>>> texts{
        {"7.5", 7.5}, {"7:30", 7.5}, {"07:30", 7.5}, {"8", 8.0}, {"", 0.0}, {" 24 ", 24.0}, {"0:15", 0.25},
        {"abc", std::nullopt}, {"7:", std::nullopt}, {":30", std::nullopt}, {"25", std::nullopt},
        {"-1", std::nullopt}, {"7:90", std::nullopt}, {"7:30:10", std::nullopt}, {"inf", std::nullopt},
        // Typed on an Arabic keyboard: the same figures, never 0.
        {"٧:٣٠", 7.5}, {"٨", 8.0}, {"٧٫٥", 7.5}, {"۸", 8.0},
        {"٢٥", std::nullopt}, {"१:३०", std::nullopt},
    };
    for (const auto& [text, hours] : texts) EXPECT_EQ(TimeEntry::parseHours(text), hours) << text;

    // Hours round to the nearest whole minute before they are split: 7.999 hours are 479.94
    // minutes, so 480 and 8:00, while 7.991 hours are 479.46 minutes, so 479 and 7:59. Rounding
    // the minutes alone could give 7:60.
    const std::vector<std::pair<double, const char*>> shown{
        {7.5, "7:30"}, {8, "8:00"}, {0.25, "0:15"}, {7.999, "8:00"}, {7.991, "7:59"}, {0, "0:00"}};
    for (const auto& [hours, text] : shown) EXPECT_EQ(TimeEntry::formattedHours(hours), text) << hours;
}

// Sets the clock and two employees, and drives the page through its grid model instead of key
// presses. Row 0 is e1 and row 1 is e2; column 0 is the employee and column 1 is Monday.
class Timesheets : public test::HrServiceFixture {
public:
    void SetUp() override
    {
        HrServiceFixture::SetUp();
        // A Wednesday afternoon in the week of Dec 15 to Dec 21. The page opens on the week of
        // this clock, so a test that needs another week sets it before openPage.
        now = D::fromLocal(2025, 12, 17, 15);
        addEmployee(QStringLiteral("e1"), QStringLiteral("Haddad"));
        addEmployee(QStringLiteral("e2"), QStringLiteral("Nassar"));
    }
    // Returns only after the first load, so callers can read cells at once. The caller owns the
    // page.
    std::unique_ptr<TimesheetsPage> openPage()
    {
        auto page = std::make_unique<TimesheetsPage>(context());
        page->resize(1000, 400);
        page->show();
        waitLoaded(*page);
        return page;
    }
    static void waitLoaded(TimesheetsPage& page)
    {
        // Runs the event loop while waiting, which the load needs to finish. A timeout is recorded
        // as a failure but does not stop the test, so later checks may fail along with it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page.isLoading(); }, 30000));
    }
    static QString cell(const TimesheetsPage& page, int row, int column)
    {
        return page.grid()->index(row, column).data().toString();
    }
    // Passes the text to the model as a cell editor does on commit. The result tells whether the
    // model took it; refused text gives false.
    static bool edit(TimesheetsPage& page, int row, int column, const QString& text)
    {
        return page.grid()->setData(page.grid()->index(row, column), text, Qt::EditRole);
    }
    // Counts rows in the table, including those only marked as deleted.
    [[nodiscard]] qint64 entries() { return count("time_entries"); }
};

TEST_F(Timesheets, AWeekIsReadWithoutMakingSheetsAndCellsStoreWhatTheyShow)
{
    auto page = openPage();
    EXPECT_EQ(page->weekTitle(), "Week of Dec 15 - Dec 21, 2025");
    EXPECT_EQ(page->grid()->headerData(1, Qt::Horizontal, Qt::DisplayRole), "Mon 15");
    EXPECT_EQ(count("timesheets"), 0) << "viewing a week makes no sheets";
    ASSERT_EQ(page->grid()->rowCount(), 2);
    EXPECT_EQ(cell(*page, 0, 6), "-");
    // The dash is no day's entry to type over: this cell is read only.
    EXPECT_FALSE(page->grid()->flags(page->grid()->index(0, 6)) & Qt::ItemIsEditable);

    // Three spellings of the same 7.5 hours go into one cell. The second and third must update the
    // row the first one made, hence one sheet and one entry afterwards.
    for (const char* text : {"7.5", "7:30", "07:30"}) {
        EXPECT_TRUE(edit(*page, 0, 1, QString::fromLatin1(text))) << text;
        EXPECT_EQ(cell(*page, 0, 1), "7:30") << text;
    }
    EXPECT_EQ(count("timesheets"), 1);
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(page->grid()->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(0xFE, 0xF9, 0xC3));
    EXPECT_TRUE(edit(*page, 0, 2, QStringLiteral("7.999")));
    EXPECT_EQ(cell(*page, 0, 2), "8:00");
    // Monday's 7:30 and Tuesday's 8:00 together. The total is written in decimal hours, unlike the
    // day cells.
    EXPECT_EQ(cell(*page, 0, TimesheetGridModel::kTotalColumn), "15.5");

    for (const char* text : {"abc", "7:", ":30", "25", "-1", "7:90"})
        EXPECT_FALSE(edit(*page, 0, 3, QString::fromLatin1(text))) << text;
    // Still Monday and Tuesday only: refused text leaves no row behind.
    EXPECT_EQ(entries(), 2);

    EXPECT_TRUE(edit(*page, 1, 1, QStringLiteral("8:00")));
    EXPECT_TRUE(edit(*page, 1, 1, QString()));
    // A cleared cell keeps its entry with 0 hours, so it reads 0:00 and not empty as an untouched
    // day does, but its background is white again.
    EXPECT_EQ(cell(*page, 1, 1), "0:00");
    EXPECT_EQ(page->grid()->index(1, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    test::grabToPng(page.get(), QStringLiteral("hr_timesheets_week"));

    page->showNextWeek();
    // Each step loads its week in the background, so cells may be read only after the wait.
    waitLoaded(*page);
    page->showNextWeek();
    waitLoaded(*page);
    EXPECT_EQ(page->weekTitle(), "Week of Dec 29 - Jan 4, 2026");
    EXPECT_EQ(cell(*page, 0, 1), QString());
    // The second step back comes without waiting for the first one's load. Whichever load ends
    // last, the page must settle on the week asked for last.
    page->showPreviousWeek();
    page->showPreviousWeek();
    waitLoaded(*page);
    EXPECT_EQ(cell(*page, 0, 1), "7:30");
}

// The employee cell: a round badge of the initials at the row's start, in
// either direction, then the name.
TEST_F(Timesheets, TheEmployeeCellShowsItsInitialsInARoundBadge)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
        auto page = openPage();
        // Set on the page after it has loaded, so the badge has to follow the page's own direction
        // and not one fixed when it was built.
        page->setLayoutDirection(direction);
        QTableView* view = page->view();
        const QModelIndex employee = page->grid()->index(0, 0);
        EXPECT_FALSE(employee.data(Qt::UserRole).toString().isEmpty());
        const int size = TimesheetGridDelegate::badgeSizeFor(view->rowHeight(0));
        EXPECT_GE(size, 20) << "a badge big enough for two letters";
        const QRect cell = view->visualRect(employee);
        // On a scaled screen the grab has more pixels than the cell has units. Scaling it back
        // lets the coordinates below address the image directly.
        const QImage image = view->viewport()->grab(cell).toImage().scaled(cell.size());
        const QColor badge = view->palette().color(QPalette::Highlight);
        // The badge's middle is its fill at the start side, 8 pixels in; its edge is round.
        const int middle = 8 + size / 2;
        const int x = direction == Qt::LeftToRight ? middle : cell.width() - 1 - middle;
        const int y = cell.height() / 2;
        int filled = 0, inked = 0;
        // The square reaches a third of the badge's size each way. Its corners are about 0.47 of
        // the size from the middle, inside the circle's 0.5, so a round badge covers it all. For a
        // size of 24 that is 17 by 17, or 289 pixels, of which more than 144 must be plain fill.
        for (int dy = -size / 3; dy <= size / 3; ++dy)
            for (int dx = -size / 3; dx <= size / 3; ++dx) {
                const QColor c = image.pixelColor(x + dx, y + dy);
                filled += c.rgb() == badge.rgb() ? 1 : 0;
                // Counts light pixels, as the initials are expected to be light on the fill.
                inked += qGray(c.rgb()) > 200 ? 1 : 0;
            }
        EXPECT_GT(filled, size * size / 4) << "no badge fill around the start of the cell";
        EXPECT_GT(inked, 5) << "no initials on the badge";
        // One pixel inside the corner of the square around the badge: a square badge would fill
        // it, a round one leaves it free.
        const int corner = direction == Qt::LeftToRight ? 9 : cell.width() - 10;
        EXPECT_NE(image.pixelColor(corner, y - size / 2 + 1).rgb(), badge.rgb())
            << "the badge's corner is not round";
        test::grabToPng(page.get(), QStringLiteral("hr_timesheets_initials_%1").arg(int(direction)));
    }
}

// Days of approved leave read "Leave" before any hours are typed; hours on
// them are kept and warned of, naming the employee and the day; a pending
// request, another employee's leave, a cleared cell and a day outside the
// leave say nothing.
TEST_F(Timesheets, HoursOnAnApprovedLeaveDayWarn)
{
    // e1 has approved leave on Tuesday and Wednesday, e2 has only asked for Tuesday.
    db->connection().execute("INSERT INTO leave_types (id, code, name) VALUES ('t', 'AL', 'Annual Leave')");
    db->connection().execute(
        "INSERT INTO leave_requests (id, employee_id, leave_type_id, start_date, end_date, days_requested, status) "
        "VALUES ('off', 'e1', 't', ?, ?, 2, 'approved'), ('asked', 'e2', 't', ?, ?, 1, 'pending')",
        {D::fromLocal(2025, 12, 16), D::fromLocal(2025, 12, 17), D::fromLocal(2025, 12, 16), D::fromLocal(2025, 12, 16)});
    auto page = openPage();
    const auto tip = [&](int row, int column) { return page->grid()->index(row, column).data(Qt::ToolTipRole).toString(); };
    // Monday to Thursday of e1, then Tuesday of e2. Both days of the leave count, the first and
    // the last.
    EXPECT_EQ((QStringList{cell(*page, 0, 1), cell(*page, 0, 2), cell(*page, 0, 3), cell(*page, 0, 4), cell(*page, 1, 2)}),
              (QStringList{"", "Leave", "Leave", "", ""}));
    EXPECT_EQ(tip(0, 2), "On approved leave");
    EXPECT_EQ(tip(1, 2), "") << "a pending request is no leave yet";
    EXPECT_NE(page->grid()->index(0, 2).data(Qt::BackgroundRole), page->grid()->index(0, 1).data(Qt::BackgroundRole));
    QSignalSpy messages(page.get(), &TimesheetsPage::messageRequested);
    struct Case {
        int row, column;
        const char* hours;
        bool warns;
    };
    // The order matters: the third case clears the hours that the second one typed.
    const std::vector<Case> cases{
        {0, 2, "8", true},    // Tue 16, her leave
        {0, 3, "4:30", true}, // Wed 17, its last day
        {0, 3, "", false},    // cleared
        {0, 4, "8", false},   // Thu 18, back at work
        {1, 2, "8", false},   // his leave only asked for
    };
    for (const auto& c : cases) {
        // Emptied before each edit, so the size below counts this edit's messages alone.
        messages.clear();
        EXPECT_TRUE(edit(*page, c.row, c.column, QString::fromLatin1(c.hours))) << c.column << c.hours;
        EXPECT_EQ(messages.size(), c.warns ? 1 : 0) << c.column << c.hours;
        // The check for an empty list keeps front() from being called on nothing when the expected
        // warning is missing.
        if (c.warns && !messages.isEmpty())
            EXPECT_TRUE(messages.front().front().toString().startsWith("Fe1 Haddad is on approved leave on "))
                << messages.front().front().toString().toStdString();
    }
    // Five edits touch four cells: Wednesday was typed and then cleared, and its row stays with 0
    // hours.
    EXPECT_EQ(entries(), 4) << "every hour typed was kept";
    EXPECT_EQ(cell(*page, 0, 2), "8:00") << "typed hours show in place of the leave";
    EXPECT_EQ(tip(0, 2), "On approved leave");
}

TEST_F(Timesheets, AnEditKeepsTheSyncedNoteAndTheOldestSheetCounts)
{
    auto sheets = TimesheetService(context());
    // Asked for with a Wednesday, but the sheet is stored under the Monday of that week.
    const Timesheet first = sheets.getOrCreateTimesheetForWeek(QStringLiteral("e1"), QDate(2025, 12, 17));
    EXPECT_EQ(first.weekStartDate, D::fromLocal(2025, 12, 15));
    // A second device's sheet of the same week, made later.
    pulled("INSERT INTO timesheets (id, employee_id, week_start_date, created_at, updated_at) VALUES "
           "('later', 'e1', ?, ?, ?)",
           {D::fromLocal(2025, 12, 15), D::fromLocal(2025, 12, 18), D::fromLocal(2025, 12, 18)});
    // Has a remote id and is marked as pushed, like an entry that is already synced. An edit must
    // change this row and not replace it, or the note and the remote id would be lost.
    pulled(
        "INSERT INTO time_entries (id, timesheet_id, date, hours, notes, remote_id, updated_at, is_pushed) VALUES "
        "('synced', ?, ?, 6, 'client visit', 42, ?, 1)",
        {first.id, D::fromLocal(2025, 12, 16), now});
    // A Saturday finds the same week. Both sheets are counted in rows, but the oldest is the one
    // returned.
    const auto lookup = sheets.getTimesheetForWeek(QStringLiteral("e1"), QDate(2025, 12, 20));
    EXPECT_EQ(lookup.state, TimesheetLookup::State::found);
    EXPECT_EQ(lookup.rows, 2);
    EXPECT_EQ(lookup.timesheet->id, first.id);

    auto page = openPage();
    EXPECT_EQ(cell(*page, 0, 2), "6:00");
    // Making the sheet may already have asked for a sync, so the edit is measured against this
    // count and not against zero.
    const int beforeEdit = syncRequests;
    EXPECT_TRUE(edit(*page, 0, 2, QStringLiteral("6:45")));
    const auto row = db->timeEntries().selectOne(QStringLiteral("WHERE id = 'synced'"));
    // 6:45 is stored as decimal hours, 45 minutes being 0.75.
    EXPECT_EQ(row->hours, 6.75);
    EXPECT_EQ(row->notes, QStringLiteral("client visit"));
    EXPECT_EQ(row->remoteId, 42);
    EXPECT_EQ(row->payCode, QStringLiteral("Regular"));
    // The mark is taken back so that the changed hours are sent again.
    EXPECT_FALSE(row->isPushed);
    EXPECT_EQ(count("timesheets"), 2) << "no third sheet";
    EXPECT_GT(syncRequests, beforeEdit) << "the edit asked for the sync";
}

// Each device made its own sheet of one week before they synced: the grid
// shows the entries of both, and the next edit leaves one sheet and one
// entry per day, every change marked for the sync.
TEST_F(Timesheets, TwoSheetsOfOneWeekShowEveryEntryAndTheNextEditJoinsThem)
{
    const auto monday = D::fromLocal(2025, 12, 15);
    // Made at 9 and at 10 o'clock, so here is the oldest. Both sheets start as pushed, so a 0 in
    // that column later on can only come from the edit.
    db->connection().execute(
        "INSERT INTO timesheets (id, employee_id, week_start_date, created_at, updated_at, is_pushed) VALUES "
        "('here', 'e1', ?, ?, ?, 1), ('pulled', 'e1', ?, ?, ?, 1)",
        {monday, D::fromLocal(2025, 12, 15, 9), now, monday, D::fromLocal(2025, 12, 15, 10), now});
    // Monday has an entry on each sheet, 8 hours changed at 18:00 and 4 hours changed at 19:00.
    // Tuesday is only on the pulled sheet.
    db->connection().execute(
        "INSERT INTO time_entries (id, timesheet_id, date, hours, updated_at, is_pushed) VALUES "
        "('mon-here', 'here', ?, 8, ?, 1), ('tue-pulled', 'pulled', ?, 6, ?, 1), ('mon-pulled', 'pulled', ?, 4, ?, 1)",
        {monday, D::fromLocal(2025, 12, 15, 18), D::fromLocal(2025, 12, 16), now, monday,
         D::fromLocal(2025, 12, 15, 19)});
    auto page = openPage();
    EXPECT_EQ(cell(*page, 0, 1), "4:00") << "of two entries of a day the latest change shows";
    EXPECT_EQ(cell(*page, 0, 2), "6:00") << "the other device's day shows";
    // 4 + 6, not 18: the Monday entry that is not shown does not count.
    EXPECT_EQ(cell(*page, 0, TimesheetGridModel::kTotalColumn), "10.0") << "the total is of the days shown";
    // The join is left to the next edit, so merely looking at a week causes no changes to sync.
    EXPECT_EQ(count("timesheets WHERE deleted_at IS NOT NULL"), 0) << "reading writes nothing";

    EXPECT_TRUE(edit(*page, 0, 1, QStringLiteral("7:30")));
    EXPECT_EQ(count("timesheets WHERE deleted_at IS NULL"), 1);
    EXPECT_EQ(db->connection().queryValue("SELECT id FROM timesheets WHERE deleted_at IS NULL")->text(), "here")
        << "the oldest sheet stays, on every device";
    // The other sheet is marked as deleted rather than removed, and as not pushed, so that the
    // deletion itself can be synced.
    EXPECT_EQ(count("timesheets WHERE id = 'pulled' AND is_pushed = 0"), 1);
    // Ordered by date, so the first row is Monday's and the second Tuesday's.
    const auto live = db->connection().query(
        "SELECT id, timesheet_id, hours, is_pushed FROM time_entries WHERE deleted_at IS NULL ORDER BY date");
    ASSERT_EQ(live.size(), 2u);
    EXPECT_EQ(live[0].value("id").text(), "mon-pulled") << "the entry the cell showed is the one written";
    EXPECT_EQ(live[0].value("hours").real(), 7.5);
    // Tuesday was not edited, yet it has to move to the sheet that stays, and that move must be
    // synced too.
    EXPECT_EQ(live[1].value("id").text(), "tue-pulled");
    for (const auto& row : live) {
        EXPECT_EQ(row.value("timesheet_id").text(), "here");
        EXPECT_EQ(row.value("is_pushed").integer(), 0);
    }
    // The Monday entry that lost stays as a row marked deleted, so other devices can learn of it.
    EXPECT_EQ(count("time_entries WHERE id = 'mon-here' AND deleted_at IS NOT NULL AND is_pushed = 0"), 1);
    EXPECT_EQ(cell(*page, 0, 1), "7:30");
    // The new 7.5 on Monday and the 6 moved over from the other sheet.
    EXPECT_EQ(cell(*page, 0, TimesheetGridModel::kTotalColumn), "13.5");

    EXPECT_TRUE(edit(*page, 0, 3, QStringLiteral("5")));
    EXPECT_EQ(count("timesheets WHERE deleted_at IS NULL"), 1) << "no sheet is added later";
}

TEST_F(Timesheets, AFailedWeekReadAddsNothing)
{
    // SQLite stores text even in a number column, so the row exists but cannot be read as a
    // timesheet.
    db->connection().execute(
        "INSERT INTO timesheets (id, employee_id, week_start_date, remote_id, created_at, updated_at) VALUES "
        "('odd', 'e1', ?, 'not a number', ?, ?)",
        {D::fromLocal(2025, 12, 15), now, now});
    // A failed read has its own state. Taken for a week without a sheet, it would make the create
    // call add a second sheet beside the unreadable one; instead that call throws and the count
    // stays at one.
    TimesheetService sheets(context());
    EXPECT_EQ(sheets.getTimesheetForWeek(QStringLiteral("e1"), QDate(2025, 12, 17)).state,
              TimesheetLookup::State::failed);
    EXPECT_ANY_THROW((void)sheets.getOrCreateTimesheetForWeek(QStringLiteral("e1"), QDate(2025, 12, 17)));
    EXPECT_EQ(count("timesheets"), 1);
}

TEST_F(Timesheets, WeeksStepByCalendarDaysOverAClockChange)
{
    {
        // The inner block ends the changed time zone before the last tzset. The C library reads TZ
        // again when tzset is called, so it is needed after the change and after the restore.
        test::ScopedEnv berlin{"TZ", "Europe/Berlin"};
        tzset();
        // Set again inside the block, because local times depend on the zone that has just
        // changed.
        now = D::fromLocal(2026, 3, 25, 12);
        auto page = openPage();
        EXPECT_EQ(page->weekTitle(), "Week of Mar 23 - Mar 29, 2026");
        // Clocks go forward on Sunday Mar 29, so this week has 167 hours. Adding 7 times 24 hours
        // to Monday midnight would give 01:00 on Mar 30; stepping by calendar days gives midnight.
        page->showNextWeek();
        waitLoaded(*page);
        EXPECT_EQ(page->weekTitle(), "Week of Mar 30 - Apr 5, 2026");
        EXPECT_TRUE(edit(*page, 0, 1, QStringLiteral("8")));
        const auto sheet = db->timesheets().selectOne();
        // Sheet and entry must both lie on local midnight, or an hour's shift would keep them from
        // matching their week and day.
        EXPECT_EQ(sheet->weekStartDate.toQDateTime(), QDateTime(QDate(2026, 3, 30), QTime(0, 0)));
        const auto entry = db->timeEntries().selectOne();
        EXPECT_EQ(entry->date.toQDateTime(), QDateTime(QDate(2026, 3, 30), QTime(0, 0)));
    }
    tzset();
}

TEST_F(Timesheets, TheTimeAndAttendanceTab)
{
    // Only e1 gets a schedule; e2 stays without one for the refused press further down.
    db->connection().execute("UPDATE employees SET work_schedule = 'Mon-Fri 9:00-17:00' WHERE id = 'e1'");
    TimeAttendancePage tab(context());
    tab.resize(1000, 420);
    tab.show();
    auto* sheets = qobject_cast<TimesheetsPage*>(tab.currentView());
    ASSERT_TRUE(sheets);
    waitLoaded(*sheets);
    test::grabToPng(&tab, QStringLiteral("hr_time_attendance_timesheets"));
    tab.showInnerTab(1);
    auto* events = qobject_cast<AttendanceEventsView*>(tab.currentView());
    ASSERT_TRUE(events);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !events->isLoading(); }, 30000));
    EXPECT_EQ(events->shownLines(),
              (QStringList{"Fe1 Haddad\nMon-Fri 9:00-17:00", "Fe2 Nassar\nNo schedule defined"}));
    // The entry for all employees and the two employees.
    EXPECT_EQ(events->selector()->count(), 3);
    events->select(QStringLiteral("e2"));
    EXPECT_EQ(events->selector()->currentData().toString(), "e2");
    // With one employee chosen the list shows events instead of employees, and a single message
    // line when there are none.
    EXPECT_EQ(events->shownLines(), QStringList{"No attendance events found"});
    EXPECT_TRUE(events->createButton()->isVisibleTo(events));
    // The button stands right under its message, not at the foot of the tab.
    QApplication::processEvents();
    auto* shownList = events->findChild<QListWidget*>(QStringLiteral("attendanceList"));
    ASSERT_TRUE(shownList);
    // An item's rectangle is relative to the list's viewport. It is moved into the coordinates of
    // the list's parent to be compared with the button's geometry.
    const QRect message = shownList->visualRect(shownList->model()->index(0, 0))
                              .translated(shownList->viewport()->mapTo(shownList->parentWidget(), QPoint(0, 0)));
    EXPECT_LE(events->createButton()->geometry().top() - message.bottom(), 24);
    // Without a schedule the press makes nothing, and says so.
    events->createButton()->click();
    EXPECT_EQ(count("attendance_events"), 0);
    // Stops here when no message is shown, as the next line uses the pointer.
    ASSERT_TRUE(EnhancedSnackBar::current());
    EXPECT_TRUE(EnhancedSnackBar::current()->message().startsWith("No work schedule event was made: "))
        << EnhancedSnackBar::current()->message().toStdString();
    test::grabToPng(&tab, QStringLiteral("hr_time_attendance_events"));
    events->select(QStringLiteral("all"));
    EXPECT_EQ(events->shownLines().size(), 2);
}

// Both inner views speak the user's language: tab names, the week's
// header and grid, the selector and the lines of the events view.
TEST_F(Timesheets, TheTabInArabic)
{
    // The locale is global, so it is put back by a destructor, which also runs when an ASSERT
    // leaves the test early. Declared before the tab, it outlives it.
    struct Arabic {
        Arabic() { AppLocalizations::setActiveLocale(QStringLiteral("ar")); }
        ~Arabic() { AppLocalizations::setActiveLocale(QStringLiteral("en")); }
    } arabic;
    TimeAttendancePage tab(context());
    tab.setLayoutDirection(Qt::RightToLeft);
    tab.resize(1000, 420);
    tab.show();
    EXPECT_EQ(tab.tabBar()->tabText(0), QString::fromUtf8("الجداول الزمنية"));
    EXPECT_EQ(tab.tabBar()->tabText(1), QString::fromUtf8("أحداث الحضور"));
    auto* sheets = qobject_cast<TimesheetsPage*>(tab.currentView());
    ASSERT_TRUE(sheets);
    waitLoaded(*sheets);
    EXPECT_EQ(sheets->weekTitle(), QString::fromUtf8("أسبوع 15 ديسمبر - 21 ديسمبر، 2025"));
    const auto* grid = sheets->grid();
    EXPECT_EQ(grid->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QString::fromUtf8("الموظف"));
    EXPECT_EQ(grid->headerData(TimesheetGridModel::kTotalColumn, Qt::Horizontal, Qt::DisplayRole).toString(),
              QString::fromUtf8("الإجمالي"));
    // The day's number stays in Latin figures while its name is translated, so only the number is
    // compared exactly.
    EXPECT_TRUE(grid->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString().endsWith(QStringLiteral(" 15")));
    EXPECT_FALSE(grid->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString().startsWith(QStringLiteral("Mon")));
    test::grabToPng(&tab, QStringLiteral("hr_time_attendance_timesheets_arabic"));

    tab.showInnerTab(1);
    auto* events = qobject_cast<AttendanceEventsView*>(tab.currentView());
    ASSERT_TRUE(events);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !events->isLoading(); }, 30000));
    EXPECT_EQ(events->selector()->itemText(0), QString::fromUtf8("جميع الموظفين"));
    // Only the program's own text is translated; the employee's name shows as stored.
    EXPECT_EQ(events->shownLines().last(), QString::fromUtf8("Fe2 Nassar\nلا يوجد جدول محدد"));
    auto* lines = events->findChild<QListWidget*>(QStringLiteral("attendanceList"));
    ASSERT_TRUE(lines && lines->count() == 2);
    // An event's kind reads in Arabic beside its stored name.
    db->connection().execute("INSERT INTO contacts (id, name, updated_at) VALUES ('c1', 'Haddad', ?)", {now});
    db->connection().execute("UPDATE employees SET contact_id = 'c1', work_schedule = 'Mon-Fri 9:00-17:00' WHERE id = 'e1'");
    // Written through the service while the view is open. Choosing e1 afterwards has to bring the
    // event into the list.
    ASSERT_TRUE(EmployeeAttendanceService(context()).createWorkScheduleEvent(QStringLiteral("e1"), now));
    events->select(QStringLiteral("e1"));
    ASSERT_EQ(events->shownLines().size(), 1);
    EXPECT_TRUE(events->shownLines()[0].contains(QString::fromUtf8("  (متكرر)"))) << events->shownLines()[0].toStdString();
    events->select(QStringLiteral("e2"));
    EXPECT_EQ(events->shownLines(), QStringList{QString::fromUtf8("لم يتم العثور على أحداث حضور")});
    EXPECT_EQ(events->createButton()->text(), QString::fromUtf8("إنشاء حدث جدول العمل"));
    test::grabToPng(&tab, QStringLiteral("hr_time_attendance_events_arabic"));
}

}  // namespace

// The week's arrows point outwards in both directions: "‹" and "›" as text
// were mirrored by the program's direction rather than the page's. They are
// drawn in the filled button's label colour, in the dark theme too (they
// were white on its light grey button).
TEST_F(Timesheets, TheWeekArrowsPointOutwardsInBothDirections)
{
    const test::KeptTheme kept;
    // The same two glyphs swap places between the directions. The third case repeats right to left
    // in the dark theme to check the colour.
    struct Case {
        Qt::LayoutDirection direction;
        char16_t previous, next;
        bool dark;
    };
    for (const Case& c : {Case{Qt::LeftToRight, 0xe5cb, 0xe5cc, false}, Case{Qt::RightToLeft, 0xe5cc, 0xe5cb, false},
                          Case{Qt::RightToLeft, 0xe5cc, 0xe5cb, true}}) {
        qApp->setLayoutDirection(c.direction);
        const auto page = openPage();
        // Applied while the page is already open, so its buttons have to take on the new colour
        // without being rebuilt. The ink is read afterwards and is therefore the dark theme's.
        if (c.dark) ThemeChange::apply(AppTheme::darkTheme());
        const QColor ink = AppTheme::current().scheme.onPrimary;
        // The expected picture is drawn by the same icon code at the same size, so equality covers
        // both the glyph and its colour.
        const auto glyph = [&](char16_t icon) { return MaterialIcons::icon(icon, ink, 20).pixmap(20, 20).toImage(); };
        const auto shown = [&](const char* name) {
            auto* b = page->findChild<QPushButton*>(QLatin1String(name));
            // A missing button gives an empty image, which fails the comparison instead of
            // crashing.
            return b ? b->icon().pixmap(20, 20).toImage() : QImage();
        };
        EXPECT_EQ(shown("previousWeek"), glyph(c.previous)) << int(c.direction);
        EXPECT_EQ(shown("nextWeek"), glyph(c.next)) << int(c.direction);
    }
    // The direction belongs to the application and would carry over into later tests.
    qApp->setLayoutDirection(Qt::LeftToRight);
}

// The events view lists each employee as a card of its own on the page: the
// initials badge at the reading start, the name, and a drawn chevron at the
// end pointing the way the page reads. It was a plain list with a typed "‹"
// after the schedule, in a filled box of the cards' own colour.
TEST_F(Timesheets, TheEventsViewShowsEachEmployeeAsACardOnThePage)
{
    const test::KeptTheme kept;
    // The locale is put back even when an ASSERT returns from the middle of a case.
    const auto restore = qScopeGuard([&] {
        AppLocalizations::setActiveLocale(QStringLiteral("en"));
    });
    struct Case {
        const char* locale;
        Qt::LayoutDirection direction;
        bool dark;
    };
    db->connection().execute("INSERT INTO contacts (id, name, updated_at) VALUES ('c1', 'Haddad', ?)", {now});
    db->connection().execute("UPDATE employees SET contact_id = 'c1', work_schedule = 'Mon-Fri 9:00-17:00' WHERE id = 'e1'");
    // One event for e1 is made ahead of the loop, so every case finds the same two employees and
    // the same single event.
    ASSERT_TRUE(EmployeeAttendanceService(context()).createWorkScheduleEvent(QStringLiteral("e1"), now));
    for (const Case& c : {Case{"en", Qt::LeftToRight, false}, Case{"ar", Qt::RightToLeft, true},
                          Case{"ar", Qt::RightToLeft, false}}) {
        SCOPED_TRACE(std::string(c.locale) + (c.dark ? " dark" : " light"));
        AppLocalizations::setActiveLocale(QString::fromLatin1(c.locale));
        qApp->setLayoutDirection(c.direction);
        // Locale, direction and theme are all set before the page is built, so each case starts
        // from a new page in its own look.
        ThemeChange::apply(c.dark ? AppTheme::darkTheme() : AppTheme::oceanBlueTheme());
        TimeAttendancePage tab(context());
        tab.resize(900, 420);
        tab.show();
        tab.showInnerTab(1);
        auto* events = qobject_cast<AttendanceEventsView*>(tab.currentView());
        ASSERT_TRUE(events);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !events->isLoading(); }, 30000));
        auto* list = events->findChild<QListWidget*>(QStringLiteral("attendanceList"));
        ASSERT_TRUE(list && list->count() == 2);
        QApplication::processEvents();
        const QImage shot = tab.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Item rectangles are relative to the list's viewport, while the picture is of the whole
        // tab. This offset joins the two.
        const QPoint origin = list->viewport()->mapTo(&tab, QPoint(0, 0));
        const QRect row = list->visualRect(list->model()->index(0, 0)).translated(origin);
        // A card is drawn inside its row, 2 pixels in at the sides and 3 at top and bottom. The
        // row's last line therefore falls in the gap below the card.
        const QRect card = row.adjusted(2, 3, -2, -3);
        const bool rtl = c.direction == Qt::RightToLeft;
        const QColor page = tab.palette().color(QPalette::Window);
        // Sampled 6 pixels below the card's top, past the border and above the text, as the colour
        // the checks below compare with.
        const QColor fill(shot.pixel(card.center().x(), card.top() + 6));
        // Between two cards and below the last one lies the page itself.
        EXPECT_EQ(QColor(shot.pixel(card.center().x(), row.bottom())).name().toStdString(), page.name().toStdString()) << "the gap between cards";
        // Relies on two cards leaving room at the end of the list at this window height.
        EXPECT_EQ(QColor(shot.pixel(card.center().x(), origin.y() + list->viewport()->height() - 4)).name().toStdString(), page.name().toStdString())
            << "the list's empty end";
        EXPECT_NE(fill.name().toStdString(), page.name().toStdString()) << "the card stands out from the page";
        EXPECT_NE(QColor(shot.pixel(card.center().x(), card.top())).name().toStdString(), fill.name().toStdString()) << "the card has its border";
        // Ink columns of the card's middle rows, from the reading start.
        const auto inked = [&](int x, int top, int bottom) {
            for (int y = top; y <= bottom; ++y)
                if (QColor(shot.pixel(x, y)).name() != fill.name()) return true;
            return false;
        };
        // The badge's middle is 32 pixels in from the reading start: 12 of margin and 20 to the
        // centre.
        const int avatarCentre = rtl ? card.right() - 12 - 20 : card.left() + 12 + 20;
        EXPECT_TRUE(inked(avatarCentre, card.center().y() - 2, card.center().y() + 2)) << "the initials badge";
        // The chevron: in the last 32 px at the card's end, its point towards the end.
        const int endEdge = rtl ? card.left() + 12 : card.right() - 12;
        int tipX = -1, tailX = -1;
        // Walks inwards from the card's end, so the first ink met in each band of rows is the one
        // nearest the end.
        for (int i = 0; i < 24; ++i) {
            const int x = rtl ? endEdge + i : endEdge - i;
            // The middle rows meet the chevron's point, the rows 5 to 7 pixels higher meet its
            // upper arm. If the point is met after 8 steps and the arm after 12, the point lies
            // nearer the end, as it should.
            if (tipX < 0 && inked(x, card.center().y() - 1, card.center().y() + 1)) tipX = x;
            if (tailX < 0 && inked(x, card.center().y() - 7, card.center().y() - 5)) tailX = x;
        }
        // Both must be found before they are compared: a tip left at -1 would pass the right to
        // left comparison without any chevron.
        ASSERT_GE(tipX, 0) << "a chevron is drawn at the card's end";
        ASSERT_GE(tailX, 0);
        EXPECT_TRUE(rtl ? tipX < tailX : tipX > tailX) << "the chevron points to the reading end: tip " << tipX
                                                       << ", arms " << tailX;
        // Nothing typed stands for the arrow.
        for (const QString& line : events->shownLines()) EXPECT_FALSE(line.contains(QChar(0x203A)) || line.contains(QChar(0x2039)));
        // An event's card: its icon at the start, its kind in small grey at the end.
        events->select(QStringLiteral("e1"));
        ASSERT_EQ(list->count(), 1);
        // The list was filled anew by the selection, so it is laid out again before a second
        // picture is taken.
        QApplication::processEvents();
        const QImage eventShot = tab.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect eventCard = list->visualRect(list->model()->index(0, 0)).translated(origin).adjusted(2, 3, -2, -3);
        const QColor eventFill(eventShot.pixel(eventCard.center().x(), eventCard.top() + 6));
        // The bounds may come in either order, as right to left pages count from a larger x to a
        // smaller one. Thirteen rows around the card's middle are searched.
        const auto inkedIn = [&](int from, int to) {
            for (int x = std::min(from, to); x <= std::max(from, to); ++x)
                for (int y = eventCard.center().y() - 6; y <= eventCard.center().y() + 6; ++y)
                    if (QColor(eventShot.pixel(x, y)).name() != eventFill.name()) return true;
            return false;
        };
        // Start and end swap sides with the direction, each 12 pixels inside the card. The icon is
        // looked for within 39 pixels of the start, the kind within 30 of the end.
        const int startEdge = rtl ? eventCard.right() - 12 : eventCard.left() + 12;
        const int endEdge2 = rtl ? eventCard.left() + 12 : eventCard.right() - 12;
        EXPECT_TRUE(inkedIn(startEdge, rtl ? startEdge - 39 : startEdge + 39)) << "the event's icon";
        EXPECT_TRUE(inkedIn(endEdge2, rtl ? endEdge2 + 30 : endEdge2 - 30)) << "the event's kind";
        // Back to all employees, so the saved picture shows their cards and not the single event.
        events->select(QStringLiteral("all"));
        test::grabToPng(&tab, QStringLiteral("hr_time_attendance_event_cards_%1%2")
                                  .arg(QLatin1String(c.locale), c.dark ? QStringLiteral("_dark") : QString()));
    }
}
