// The attendance history dialog offscreen: its drawing rules as a table, then
// the dialog over a real file in Beirut (views, sheets, marking from a
// pending session, the switch between a contact and a child), grabbed.
#include "app/data/app_database.h"
#include "app/features/nursery/services/attendance_event_service.h"
#include "app/features/nursery/services/attendance_subject_service.h"
#include "app/features/nursery/widgets/attendance_history_format.h"
#include "app/features/nursery/widgets/student_attendance_dialog.h"
#include "app/l10n/app_localizations.h"
#include "app/pages/busy_spinner.h"
#include "app/l10n/locale_service.h"
#include "app/services/sync/auto_sync_service.h"
#include "app/theme/readable_tone.h"
#include "base/sqlite/connection.h"
#include "tests/features/nursery/local_zone.h"
#include "tests/pages/page_test_theme.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/notification_card.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QPointer>
#include <QDialog>
#include <QTest>
#include <QToolButton>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>

namespace orvo {
namespace {

using Fmt = AttendanceHistoryFormat;

// Checks the attendance history from its small formatting rules up to the full dialog. The rules
// work on records built in memory by rec(), while the dialog tests write rows to a temporary
// database and fix today to 12 March 2031. Loading and marking run in the background, so a test
// changes the controller, calls settle() and only then reads the widgets. Locale, theme, style
// sheet and layout direction belong to the whole process, so tests that change them put them back
// for the next one.
AttendanceRecord rec(QDate day, const char* status, std::optional<QTime> checkIn = {})
{
    AttendanceRecord r;
    r.eventId = 1;
    r.attendanceDate = day.startOfDay();
    r.status = QString::fromLatin1(status);
    if (checkIn) r.checkInTime = QDateTime(day, *checkIn);
    return r;
}

TEST(AttendanceHistoryFormatTest, DrawingRules)
{
    // The first screen gives the full width of 800 and 612, which is 85% of 720. The narrower
    // second one gives 855, 95% of its width, and 720, 90% of its height.
    EXPECT_EQ(Fmt::dialogSize({1280, 720}), QSize(800, 612));
    EXPECT_EQ(Fmt::dialogSize({900, 800}), QSize(855, 720));
    // Weeks start on Monday. February 2021 starts on one and has 28 days, exactly four rows. March
    // 2020 starts on a Sunday, so six blanks and 31 days make 37 cells, which need six rows.
    EXPECT_EQ(Fmt::monthRows(QDate(2021, 2, 10)), 4);
    EXPECT_EQ(Fmt::monthRows(QDate(2020, 3, 10)), 6);
    // A status as its chip names it in each language.
    for (const auto& [stored, english, arabic] : {std::tuple{"present", "PRESENT", "حاضر"}, std::tuple{"Absent", "ABSENT", "غائب"},
                                                  std::tuple{"excused", "EXCUSED", "غياب بعذر"}, std::tuple{"odd", "ODD", "odd"}}) {
        // The case of the stored word does not matter, as "Absent" shows. An unknown status is put
        // in capitals in English and left as stored in Arabic.
        EXPECT_EQ(Fmt::statusName(QLatin1String(stored), true), QLatin1String(english));
        EXPECT_EQ(Fmt::statusName(QLatin1String(stored), false), QString::fromUtf8(arabic));
    }

    struct Chips {
        int records, pending, shownPending, shownRecords, more;
    };
    // A day shows at most three chips. With one record and four pending, two pending and the
    // record are shown and two are left over. Without records the pending ones may take all three
    // places, and without pending ones the records do.
    for (const Chips& c : {Chips{1, 4, 2, 1, 2}, Chips{0, 4, 3, 0, 1}, Chips{5, 0, 0, 3, 2}, Chips{1, 1, 1, 1, 0}}) {
        const auto got = Fmt::dayChips(c.records, c.pending);
        EXPECT_EQ(got.pending, c.shownPending) << c.records << "/" << c.pending;
        EXPECT_EQ(got.records, c.shownRecords) << c.records << "/" << c.pending;
        EXPECT_EQ(got.more, c.more) << c.records << "/" << c.pending;
    }

    const QDate may(2025, 5, 6);
    EXPECT_EQ(Fmt::yearCellText({}, 2025, 5), "-");
    const std::vector<AttendanceRecord> five{rec(may, "present"), rec(may, "Present"), rec(may, "present"),
                                             rec(may, "late"), rec(may, "absent"), rec(QDate(2025, 6, 1), "present")};
    // Three of May's five records are present, in either spelling. The late one counts in the
    // total only, and the June record is left out altogether.
    EXPECT_EQ(Fmt::yearCellText(five, 2025, 5), "3/5");
    // The same month of another year has no records, which reads "-" and not "0/0".
    EXPECT_EQ(Fmt::yearCellText(five, 2024, 5), "-");

    // The rate is rounded to a whole percent with halves going up: 1 of 8 is 12.5 and reads 13%. A
    // total of 0 gives 0% instead of a division by zero.
    const auto rate = [](int present, int total) {
        return Fmt::rateText({{QStringLiteral("present"), present}, {QStringLiteral("total"), total}});
    };
    EXPECT_EQ(rate(2, 3), "67%");
    EXPECT_EQ(rate(1, 8), "13%");
    EXPECT_EQ(rate(0, 0), "0%");
    EXPECT_EQ(Fmt::durationText(45), "45m");
    // 65 minutes are one hour and five minutes. Under an hour the hours are left out, but a full
    // hour keeps its "0m".
    EXPECT_EQ(Fmt::durationText(65), "1h 5m");
    EXPECT_EQ(Fmt::durationText(120), "2h 0m");

    // Fifteen characters still fit and need no tooltip. At sixteen the label keeps the first
    // fifteen plus dots, and the tooltip carries the whole name.
    EXPECT_EQ(Fmt::chipLabel(QStringLiteral("Morning Swim 15")).text, "Morning Swim 15");
    EXPECT_TRUE(Fmt::chipLabel(QStringLiteral("Morning Swim 15")).tooltip.isEmpty());
    EXPECT_EQ(Fmt::chipLabel(QStringLiteral("Morning Swim 016")).text, "Morning Swim 01...");
    EXPECT_EQ(Fmt::chipLabel(QStringLiteral("Morning Swim 016")).tooltip, "Morning Swim 016");
    // The count is of events, and the pages also hold one entry more, index 0. Four events make
    // five entries and fill one page. Nine make ten, so the second page holds 5 to 9.
    EXPECT_EQ(Fmt::chipPages(4), 1);
    EXPECT_EQ(Fmt::chipPages(9), 2);
    EXPECT_EQ(Fmt::chipsOnPage(9, 1), (std::vector<int>{5, 6, 7, 8, 9}));
    EXPECT_EQ(Fmt::chipsOnPage(4, 3).size(), 5U) << "a page past the end shows the whole list";

    EXPECT_EQ(Fmt::statusColor(QStringLiteral("Present")), QColor(0x4C, 0xAF, 0x50));
    // An unknown status gets the neutral grey and a question mark.
    EXPECT_EQ(Fmt::statusColor(QStringLiteral("sick")), QColor(0x9E, 0x9E, 0x9E));
    EXPECT_EQ(Fmt::statusSymbol(QStringLiteral("sick")), "?");

    const std::vector<AttendanceRecord> day{rec(may, "present", QTime(10, 0)), rec(may, "late", QTime(10, 30)),
                                            rec(may, "present", QTime(10, 59)), rec(may, "absent")};
    // Three check-ins lie between 10:00 and 10:59, yet two come back, as many as the last argument
    // asks for. The absent record has no check-in time and belongs to no hour.
    EXPECT_EQ(Fmt::recordsInHour(day, 10, 2).size(), 2U);
    EXPECT_TRUE(Fmt::recordsInHour(day, 11, 2).empty());
}

// The members are destroyed in reverse order, so the database is closed before the temporary
// directory is removed. The time zone is declared first because the dates stored below are made
// from local midnights.
class StudentAttendanceDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = AppDatabase::open(path());
        // The sync service is a single instance for the process, so it is reset on both sides of
        // each test to keep one test's state out of the next.
        AutoSyncService::instance().resetForTesting();
        auto& c = db->connection();
        c.execute("INSERT INTO contacts (id, name) VALUES ('mary', 'Mary Lee')");
        // In the empty table the two children get the ids 1 for Ann and 2 for Tom, in this order.
        // The tests rely on 1 being Ann.
        for (const char* first : {"Ann", "Tom"})
            c.execute("INSERT INTO students (first_name, last_name, date_of_birth, parent_contact_id, parent_name, "
                      "parent_phone, emergency_contact_name, emergency_contact_phone) VALUES (?, 'Lee', 0, 'mary', "
                      "'Mary', '1', 'Mary', '1')",
                      {QString::fromLatin1(first)});
    }
    void TearDown() override { AutoSyncService::instance().resetForTesting(); }

    [[nodiscard]] QString path() const { return dir.filePath(QStringLiteral("app_test.db")); }
    // Ann's own subject on two weekly events of 2031 and a few records.
    void annAttends()
    {
        // Makes the data most dialog tests share. The two events are created in a fresh file, so
        // they get the ids 1 (swimming) and 2 (piano) that the rows further down use as plain
        // numbers.
        AttendanceEventService events(*db);
        AttendanceSubjectService subjects(*db);
        const qint64 own = subjects.createIndividualSubject(QStringLiteral("mary"), 1);
        for (const auto& [name, from] : {std::pair{"Swimming Lessons Advanced", QDate(2031, 1, 6)},
                                         std::pair{"Piano", QDate(2031, 1, 8)}}) {
            AttendanceEventValues v;
            v.name = QString::fromLatin1(name);
            v.eventType = EventType::recurring;
            RecurrencePattern pattern;
            pattern.frequency = RecurrenceFrequency::weekly;
            // The rule takes its weekday from the start date: 6 January 2031 is a Monday and the
            // 8th a Wednesday. March therefore holds swimming on the 3rd, 10th, 17th and so on,
            // and piano on the 5th, 12th, 19th.
            pattern.daysOfWeek = std::vector<int>{from.dayOfWeek()};
            v.recurrencePattern = pattern;
            v.recurrenceStartDate = from.startOfDay();
            TimeConstraint hours;
            hours.startTime = TimeConstraint::timeOfDay(QTime(10, 0));
            hours.endTime = TimeConstraint::timeOfDay(QTime(11, 30));
            v.timeConstraint = hours;
            const qint64 id = events.createEvent(v);
            subjects.linkSubjectToEvent(id, own, from.startOfDay());
        }
        // Rows are written straight to the table, with times as seconds since the epoch. A missing
        // time is stored as NULL, not as 0, which would be a real moment in 1970.
        const auto add = [&](qint64 event, QDate day, const char* status, std::optional<QTime> in,
                             std::optional<QTime> out) {
            db->connection().execute(
                "INSERT INTO attendance_records (event_id, subject_id, attendance_date, status, check_in_time, "
                "check_out_time) VALUES (?, ?, ?, ?, ?, ?)",
                {event, own, day.startOfDay().toSecsSinceEpoch(), QString::fromLatin1(status),
                 in ? sql::SqlValue(QDateTime(day, *in).toSecsSinceEpoch()) : sql::SqlValue(),
                 out ? sql::SqlValue(QDateTime(day, *out).toSecsSinceEpoch()) : sql::SqlValue()});
        };
        // One present, one late, one absent and one sick: the month's figures of 1 present and 25%
        // come from these four rows, with late not counted as present.
        add(1, QDate(2031, 3, 3), "present", QTime(10, 5), QTime(11, 10));
        add(2, QDate(2031, 3, 5), "late", QTime(10, 20), std::nullopt);
        add(1, QDate(2031, 3, 10), "absent", std::nullopt, std::nullopt);
        add(2, QDate(2031, 3, 12), "sick", std::nullopt, std::nullopt);
    }
    // Opens the dialog the way the tests need it: fixed size, fixed today, first load finished. A
    // contact is opened with the student id 0 and its options.
    std::unique_ptr<StudentAttendanceDialog> open(qint64 studentId, const QString& name,
                                                  StudentAttendanceOptions options = {})
    {
        // The dialog also gets a function that opens its own connection to the same file. The
        // lambda holds a copy of the path, so it does not reach back into the fixture.
        auto d = std::make_unique<StudentAttendanceDialog>(*db, studentId, name, std::move(options), today,
                                                           [p = path()] { return AppDatabase::open(p); });
        d->resize(800, 612);
        d->setVisible(true);  // the static show() opens a modal history
        settle(*d);
        return d;
    }
    // Waits for both loading and marking to end and then runs the events still queued, so the
    // widgets match the controller. Reading them without this after a change may show the view
    // before it.
    static void settle(StudentAttendanceDialog& d)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !d.controller().loading() && !d.controller().busy(); }, 20000));
        QApplication::processEvents();
    }
    // The label must exist, since the result of the lookup is used without a check.
    static QString text(QWidget& w, const char* name) { return w.findChild<QLabel*>(QString::fromLatin1(name))->text(); }

    test::LocalZone zone{"Asia/Beirut"};
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
    // A Wednesday in the middle of the month, so there are recorded days before it and pending
    // sessions after it.
    const QDate today{2031, 3, 12};
};

TEST_F(StudentAttendanceDialogTest, ViewsAndSheetsOfAStudent)
{
    annAttends();
    const auto d = open(1, QStringLiteral("Ann Lee"));
    auto& c = d->controller();
    EXPECT_EQ(text(*d, "periodLabel"), "March 2031");
    EXPECT_EQ(text(*d, "figurePresent"), "1");
    // One present out of four records.
    EXPECT_EQ(text(*d, "figureRate"), "25%");
    QStringList chips;
    for (auto* chip : d->findChildren<QPushButton*>(QStringLiteral("eventChip"))) chips << chip->text();
    // Chips come in the order "All", then the events as created. The first name has more than
    // fifteen characters and is cut after "Lesson".
    EXPECT_EQ(chips, (QStringList{"All", "Swimming Lesson...", "Piano"}));
    // A calendar symbol before the title; the period in a light chip on the band.
    auto* calendarIcon = d->findChild<QLabel*>(QStringLiteral("historyCalendarIcon"));
    ASSERT_TRUE(calendarIcon);
    EXPECT_FALSE(calendarIcon->pixmap().isNull());
    {
        auto* period = d->findChild<QLabel*>(QStringLiteral("periodLabel"));
        auto* band = d->findChild<QWidget*>(QStringLiteral("historyHeader"));
        const QImage shot = band->grab().toImage();
        // One point lies 3 pixels inside the label's left edge and the other 6 pixels outside it.
        // If the label had no ground of its own, both would show the band's colour.
        const QPoint inside = period->mapTo(band, QPoint(3, period->height() / 2));
        EXPECT_NE(shot.pixelColor(inside), shot.pixelColor(period->mapTo(band, QPoint(-6, period->height() / 2))))
            << "the period stands in a chip of its own";
    }
    // The view menu marks the current view with a check, in bold.
    {
        auto* view = d->findChild<QToolButton*>(QStringLiteral("viewMenu"));
        ASSERT_TRUE(view && view->menu());
        EXPECT_EQ(view->text(), QStringLiteral("Month"));
        for (QAction* a : view->menu()->actions()) {
            EXPECT_EQ(a->isChecked(), a->text() == QLatin1String("Month")) << a->text().toStdString();
            EXPECT_EQ(a->font().bold(), a->text() == QLatin1String("Month")) << a->text().toStdString();
        }
        // Action 1 is the week, and action 2 below brings the month back for the checks that
        // follow.
        view->menu()->actions().at(1)->trigger();
        EXPECT_EQ(view->text(), QStringLiteral("Week"));
        EXPECT_TRUE(view->menu()->actions().at(1)->isChecked());
        view->menu()->actions().at(2)->trigger();
    }
    // Monday 17 and Wednesday 19 onwards are pending; the 10th is absent, not pending.
    EXPECT_EQ(c.pendingSessions().front().date, QDate(2031, 3, 17));
    test::grabToPng(d.get(), QStringLiteral("attendance_history_month"));
    // The month arrows are white on the blue band, not the platform's dark arrows.
    QStringList arrows;
    // Collected only for the failure message, to show which buttons were there when one is
    // missing.
    for (auto* button : d->findChildren<QToolButton*>()) arrows << button->objectName() + QLatin1Char('=') + button->toolTip();
    for (const char* arrow : {"headerPrevious", "headerNext", "headerClose"}) {
        auto* button = d->findChild<QToolButton*>(QLatin1String(arrow));
        ASSERT_TRUE(button) << arrow << " among " << arrows.join(QLatin1Char(' ')).toStdString();
        // A style sheet reaches the palette when the widget is polished, which may not have
        // happened yet for a button nobody has painted.
        button->ensurePolished();
        EXPECT_EQ(button->palette().color(QPalette::ButtonText), QColor(Qt::white)) << arrow;
    }

    c.setView(CalendarView::year);
    settle(*d);
    QStringList cells;
    for (auto* cell : d->findChildren<QLabel*>(QStringLiteral("yearValue"))) cells << cell->text();
    // One cell for each month. March, at index 2, has one present of four, and the other eleven
    // have no records.
    EXPECT_EQ(cells.size(), 12);
    EXPECT_EQ(cells.value(2), "1/4");
    EXPECT_EQ(cells.count("-"), 11);
    test::grabToPng(d.get(), QStringLiteral("attendance_history_year"));

    c.setView(CalendarView::week);
    c.setSelectedDate(QDate(2031, 3, 3));
    settle(*d);
    // Each day's header marks the days that hold records (pending sessions get a violet dot beside).
    QStringList dots;
    for (auto* header : d->findChildren<QWidget*>(QStringLiteral("weekDayHeader"))) dots << header->property("dots").toString();
    // The week of the 3rd starts on Monday: records on Monday and Wednesday, nothing on the other
    // five days.
    EXPECT_EQ(dots, (QStringList{"records", "", "records", "", "", "", ""}));
    test::grabToPng(d.get(), QStringLiteral("attendance_history_week"));
    c.setSelectedDate(QDate(2031, 3, 17));
    settle(*d);
    const auto headers = d->findChildren<QWidget*>(QStringLiteral("weekDayHeader"));
    ASSERT_EQ(headers.size(), 7);
    // Monday the 17th is the first column of its week and has a swimming session nobody has marked
    // yet.
    EXPECT_TRUE(headers.front()->property("dots").toString().contains(QStringLiteral("pending")));
    test::grabToPng(d.get(), QStringLiteral("attendance_history_week_pending"));
    c.setSelectedDate(QDate(2031, 3, 10));  // the week of today, Wednesday the 12th
    settle(*d);
    QStringList todays;
    for (auto* header : d->findChildren<QWidget*>(QStringLiteral("weekDayHeader")))
        todays << (header->property("today").toBool() ? QStringLiteral("today") : QString());
    EXPECT_EQ(todays, (QStringList{"", "", "today", "", "", "", ""}));
    test::grabToPng(d.get(), QStringLiteral("attendance_history_week_today"));
    c.setSelectedDate(QDate(2031, 3, 3));
    settle(*d);
    // Ten weeks back from 3 March is the week of 23 December 2030, two weeks before the first
    // event starts. It has neither records nor sessions, so the empty notice shows. One wait after
    // the last step is enough.
    for (int i = 0; i < 10; ++i) c.navigatePrevious();  // a week before the events began
    settle(*d);
    EXPECT_EQ(text(*d, "historyEmpty"), QStringLiteral("No attendance sessions for this period"));

    c.openDay(QDate(2031, 3, 5));
    settle(*d);
    EXPECT_EQ(text(*d, "recordBadge"), "1 record");
    // On an Arabic program the count reads in Arabic, as the pending one does.
    LocaleService::instance().setLocale(QStringLiteral("ar"), false);
    // The day is opened again because the badge's text is made when the view is built, and it
    // would otherwise keep the earlier language.
    c.openDay(QDate(2031, 3, 5));
    settle(*d);
    EXPECT_EQ(text(*d, "recordBadge"), QStringLiteral("1 سجل"));
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
    c.openDay(QDate(2031, 3, 5));
    settle(*d);
    test::grabToPng(d.get(), QStringLiteral("attendance_history_day"));

    c.setView(CalendarView::month);
    settle(*d);
    // The sheets are opened from the month, whose records and pending sessions the controller
    // holds at this point.
    QDialog* day = d->showDayDetails(QDate(2031, 3, 3));
    test::grabToPng(day, QStringLiteral("attendance_history_day_sheet"));
    day->close();
    QDialog* record = d->showRecordDetails(c.records().back());
    test::grabToPng(record, QStringLiteral("attendance_history_record_sheet"));
    record->close();

    // A copy, as marking the session changes the controller's list and the old date is compared at
    // the end.
    const PendingSession pending = c.pendingSessions().front();
    QDialog* sheet = d->showPendingSessionDetails(pending);
    test::grabToPng(sheet, QStringLiteral("attendance_history_pending_sheet"));
    // The pointer turns null when the sheet is deleted, so the wait below covers the closing and
    // the deletion, not just the hiding.
    QPointer<QDialog> guard(sheet);
    sheet->findChild<QPushButton*>(QStringLiteral("presentButton"))->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 5000));
    settle(*d);
    // The marked session became a record: present goes from 1 to 2, and the session is gone from
    // the head of the pending list.
    EXPECT_EQ(text(*d, "figurePresent"), "2");
    EXPECT_NE(c.pendingSessions().front().date, pending.date);
}

// While the first load runs the content area spins; the loaded month replaces it.
TEST_F(StudentAttendanceDialogTest, TheFirstLoadSpinsInTheContentArea)
{
    annAttends();
    // Built by hand because open() would wait for the load, and this test needs the moment before
    // it ends.
    auto d = std::make_unique<StudentAttendanceDialog>(*db, 1, QStringLiteral("Ann Lee"), StudentAttendanceOptions{}, today,
                                                       [p = path()] { return AppDatabase::open(p); });
    d->resize(800, 612);
    d->setVisible(true);
    // No event has been processed since the dialog was shown, so the load cannot have been
    // delivered yet. If this fails, the checks below would say nothing.
    ASSERT_TRUE(d->controller().loading());
    auto* busy = d->findChild<QWidget*>(QStringLiteral("historyLoading"));
    ASSERT_TRUE(busy);
    EXPECT_NE(busy->findChild<BusySpinner*>(), nullptr);
    // The period comes from the date alone and is there before the records are.
    EXPECT_EQ(text(*d, "periodLabel"), "March 2031");
    settle(*d);
    // The spinner's area has to leave the dialog, not just be hidden under the month.
    EXPECT_EQ(d->findChild<QWidget*>(QStringLiteral("historyLoading")), nullptr);
}

// The notice of a marking lies over the month that the marking redraws: no
// cell border runs across it.
TEST_F(StudentAttendanceDialogTest, TheMarkedNoticeStaysAboveTheRedrawnMonth)
{
    annAttends();
    const auto d = open(1, QStringLiteral("Ann Lee"));
    auto& c = d->controller();
    ASSERT_FALSE(c.pendingSessions().empty());
    // Marks the first pending session through its sheet, which brings up the notice and makes the
    // month redraw beneath it.
    QDialog* sheet = d->showPendingSessionDetails(c.pendingSessions().front());
    QPointer<QDialog> guard(sheet);
    sheet->findChild<QPushButton*>(QStringLiteral("presentButton"))->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 5000));
    settle(*d);
    NotificationCard* card = EnhancedSnackBar::current();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->message(), QStringLiteral("Marked as Present"));
    // The card may still be growing into place, so its place and size are read only once it is
    // shown and wide enough.
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->isVisible() && card->width() > 100; }, 2000));
    QApplication::processEvents();
    const QImage shot = d->grab().toImage();
    // The card is placed in the dialog's coordinates to match the grabbed picture. mapTo needs the
    // card to sit somewhere inside the dialog.
    const QRect at(card->mapTo(d.get(), QPoint(0, 0)), card->size());
    const int y = at.top() + 6;
    // The card's own colour is taken at its left end, and the row 6 pixels below its top is walked
    // across. The 14 pixels left out at each end keep the card's corners out of the count.
    const QColor ground = shot.pixelColor(at.left() + 14, y);
    int foreign = 0;
    for (int x = at.left() + 14; x < at.right() - 14; ++x)
        if (shot.pixelColor(x, y) != ground) ++foreign;
    EXPECT_EQ(foreign, 0) << "pixels across the notice's top that are not its own colour";
    // The notice is taken down so that it does not linger into another test.
    card->dismiss();
}

// In the month a day's record reads when the child came and went; a press
// on it opens one popup, whose Close leaves none behind (the cell under it
// opened its own day popup on the same press).
TEST_F(StudentAttendanceDialogTest, ARecordInTheMonthShowsItsTimesAndOpensOnePopup)
{
    annAttends();
    const auto d = open(1, QStringLiteral("Ann Lee"));
    QWidget* third = nullptr;
    QStringList texts;
    for (auto* chip : d->findChildren<QWidget*>(QStringLiteral("historyChip"))) {
        // The tooltip carries the full text, while the visible label may be shortened to fit the
        // narrow column.
        const QString text = chip->findChild<QLabel*>()->toolTip();  // the whole text
        texts << text;
        if (text.contains(QStringLiteral("10:05"))) third = chip;
    }
    ASSERT_TRUE(third) << texts.join('|').toStdString();
    // The expected text is the check mark, the arrival, the departure and then the event's name.
    // The name comes last, so it is what gets cut.
    EXPECT_TRUE(third->findChild<QLabel*>()->toolTip().startsWith(QStringLiteral("\u2714 10:05\u201311:10 Swimming")))
        << third->findChild<QLabel*>()->toolTip().toStdString();
    EXPECT_TRUE(third->findChild<QLabel*>()->text().contains(QStringLiteral("10:05"))) << "the times show, the name gives way";
    // The late record has an arrival but no departure, so the text must manage with one time.
    EXPECT_TRUE(texts.filter(QStringLiteral("10:20")).size() == 1) << "checked in, not yet out";
    // Seven equal columns whatever names the chips hold (Sunday's was squeezed to 30 px).
    std::map<int, int> widths;  // by the column's left edge
    for (QWidget* cell : d->findChildren<QWidget*>(QStringLiteral("monthCell")))
        if (cell->isVisible()) widths[cell->x()] = cell->width();
    ASSERT_EQ(widths.size(), 7u);
    const auto [narrow, wide] = std::minmax_element(widths.begin(), widths.end(),
                                                    [](const auto& a, const auto& b) { return a.second < b.second; });
    // The width rarely divides evenly by seven, so a difference of up to 2 pixels is allowed.
    EXPECT_LE(wide->second - narrow->second, 2) << narrow->second << " to " << wide->second;
    // Counts only the sheets that can be seen, as a closed one may remain a child of the dialog
    // for a while.
    const auto sheets = [&] {
        QList<QDialog*> shown;
        for (auto* sheet : d->findChildren<QDialog*>(QStringLiteral("historySheet")))
            if (sheet->isVisible()) shown << sheet;
        return shown;
    };
    // The press lands on the chip near its left edge. Qt passes a press that a widget leaves
    // unaccepted to its parent, here the day's cell, and that would open a second popup.
    QTest::mouseClick(third, Qt::LeftButton, {}, QPoint(4, third->height() / 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheets().isEmpty(); }, 5000));
    // Gives a second popup the chance to appear before the sheets are counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(sheets().size(), 1) << "one press, one popup";
    QPointer<QDialog> shown = sheets().front();
    EXPECT_TRUE(shown->findChild<QLabel*>(QStringLiteral("sheetTitle"))->text().contains(QStringLiteral("Swimming")));
    // The button has no name to look up, so it is found by its text, which is English here.
    for (auto* button : shown->findChildren<QPushButton*>())
        if (button->text() == QLatin1String("Close")) button->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheets().isEmpty(); }, 5000)) << "a popup stayed after Close";
}

// Six records checked in within one hour all show in the day view, on two
// lines, none cut off at the side (the view does not scroll sideways).
TEST_F(StudentAttendanceDialogTest, ADayViewHourWrapsItsBlocks)
{
    AttendanceEventService events(*db);
    AttendanceSubjectService subjects(*db);
    const qint64 own = subjects.createIndividualSubject(QStringLiteral("mary"), 1);
    const QDate day(2031, 3, 20);
    // Six one-time events on the same day, with check-ins five minutes apart from 10:00 to 10:25,
    // so all of them fall into the hour of 10.
    for (int i = 0; i < 6; ++i) {
        AttendanceEventValues v;
        v.name = QStringLiteral("Class %1").arg(i + 1);
        v.eventType = EventType::oneTime;
        v.eventDate = day.startOfDay();
        const qint64 id = events.createEvent(v);
        // Each event is linked to Ann's subject as well as given a record, so it truly belongs to
        // her history.
        subjects.linkSubjectToEvent(id, own, day.startOfDay());
        db->connection().execute("INSERT INTO attendance_records (event_id, subject_id, attendance_date, status, check_in_time) "
                                 "VALUES (?, ?, ?, 'present', ?)",
                                 {id, own, day.startOfDay().toSecsSinceEpoch(), QDateTime(day, QTime(10, i * 5)).toSecsSinceEpoch()});
    }
    const auto d = open(1, QStringLiteral("Ann Lee"));
    // The 20th is not today, so the view has to be sent to it before its blocks exist.
    d->controller().openDay(day);
    settle(*d);
    QList<QWidget*> blocks;
    for (auto* chip : d->findChildren<QWidget*>(QStringLiteral("historyChip")))
        if (chip->isVisible()) blocks << chip;
    ASSERT_EQ(blocks.size(), 6);
    // The set of top edges gives the number of lines: blocks side by side share one.
    QSet<int> lines;
    for (QWidget* block : blocks) {
        const QRect at(block->mapTo(d.get(), QPoint(0, 0)), block->size());
        // The view cannot be scrolled sideways, so a block that reaches past the dialog's right
        // edge could not be read.
        EXPECT_LE(at.right(), d->width()) << block->findChild<QLabel*>()->toolTip().toStdString();
        // Each block reads its event's name.
        EXPECT_TRUE(block->findChild<QLabel*>()->text().contains(QStringLiteral("Class"))) << at.width();
        lines.insert(at.top());
    }
    EXPECT_EQ(lines.size(), 2);
    test::grabToPng(d.get(), QStringLiteral("attendance_history_day_wrapped"));
}

// A child's name holding "&" reads as typed in the switcher's menu, and the
// switch names the child as stored.
TEST_F(StudentAttendanceDialogTest, AChildsNameWithAnAmpersandReadsAsTypedInTheMenu)
{
    StudentAttendanceOptions contact;
    contact.contactId = QStringLiteral("mary");
    contact.contactName = QStringLiteral("Mary Lee");
    contact.isContact = true;
    // The child is given directly and needs no row in the database, since the test only reads the
    // menu and the request made from it.
    contact.linkedStudents = std::vector<LinkedStudentInfo>{{7, QStringLiteral("Tom & Tia Lee")}};
    const auto d = open(0, QStringLiteral("Mary Lee"), contact);
    auto* switcher = d->findChild<QToolButton*>(QStringLiteral("linkedStudents"));
    ASSERT_TRUE(switcher && switcher->menu());
    ASSERT_EQ(switcher->menu()->actions().size(), 1);
    QAction* action = switcher->menu()->actions().at(0);
    EXPECT_FALSE(test::hasStrayMnemonic(action->text())) << "a lone '&' marks a shortcut: " << action->text().toStdString();
    // Qt shows "&&" as a single "&". Folding the pairs back gives the name a reader sees, which
    // must equal the name as typed.
    EXPECT_EQ(QString(action->text()).replace(QStringLiteral("&&"), QStringLiteral("&")), QStringLiteral("Tom & Tia Lee"));
    action->trigger();
    ASSERT_TRUE(d->requestedSwitch());
    // The escaping belongs to the menu text alone. The request must carry a single "&", or the
    // next dialog would show a doubled one.
    EXPECT_EQ(d->requestedSwitch()->name, QStringLiteral("Tom & Tia Lee"));
}

TEST_F(StudentAttendanceDialogTest, AContactSwitchesToAChildAndBack)
{
    StudentAttendanceOptions contact;
    contact.contactId = QStringLiteral("mary");
    contact.contactName = QStringLiteral("Mary Lee");
    contact.isContact = true;
    // The list comes from the students whose parent_contact_id is this contact, here Ann and Tom.
    contact.linkedStudents = StudentAttendanceDialog::linkedStudentsOf(*db, QStringLiteral("mary"));
    ASSERT_TRUE(contact.linkedStudents);
    ASSERT_EQ(contact.linkedStudents->size(), 2U);
    // A contact without children yields no list at all, not an empty one.
    EXPECT_FALSE(StudentAttendanceDialog::linkedStudentsOf(*db, QStringLiteral("nobody")));

    const auto d = open(0, QStringLiteral("Mary Lee"), contact);
    auto* switcher = d->findChild<QToolButton*>(QStringLiteral("linkedStudents"));
    ASSERT_TRUE(switcher);
    // The count in a small badge of its own.
    auto* badge = switcher->findChild<QLabel*>(QStringLiteral("linkedStudentsBadge"));
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->text(), QStringLiteral("2"));
    // The badge lies within the button's own area and the button's text does not repeat the
    // number, so the count shows once and is not cut off.
    EXPECT_TRUE(switcher->rect().contains(badge->geometry()));
    EXPECT_FALSE(switcher->text().contains(QLatin1Char('2')));
    test::grabToPng(d.get(), QStringLiteral("attendance_history_contact"));
    // The second entry is Tom. Triggering it does not change this dialog into his history: it
    // records a request that whoever opened the dialog has to carry out.
    switcher->menu()->actions().at(1)->trigger();
    ASSERT_TRUE(d->requestedSwitch());
    EXPECT_EQ(d->requestedSwitch()->name, "Tom Lee");
    EXPECT_FALSE(d->requestedSwitch()->options.isContact);

    // Does what the caller would do: the id, the name and the options of the request are all the
    // next dialog needs.
    const auto child = open(d->requestedSwitch()->studentId, d->requestedSwitch()->name, d->requestedSwitch()->options);
    auto* back = child->findChild<QToolButton*>(QStringLiteral("backToContact"));
    ASSERT_TRUE(back);
    test::grabToPng(child.get(), QStringLiteral("attendance_history_child"));
    back->click();
    ASSERT_TRUE(child->requestedSwitch());
    // The way back is a request of the same kind, now with the contact's options, so the round
    // trip needs nothing kept outside the dialogs.
    EXPECT_TRUE(child->requestedSwitch()->options.isContact);
    EXPECT_EQ(child->requestedSwitch()->name, "Mary Lee");

    // The dialog is English whatever the application's language.
    LocaleService::instance().setLocale(QStringLiteral("ar"), false);
    const auto arabic = open(0, QStringLiteral("Mary Lee"), contact);
    // Only the locale was changed, not the application's layout direction, so the dialog stays
    // left to right.
    EXPECT_EQ(arabic->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(text(*arabic, "periodLabel"), "March 2031");
    test::grabToPng(arabic.get(), QStringLiteral("attendance_history_contact_ar"));
    // The locale is shared by the process and would follow the tests that run after this one.
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
}

// The period over the views reads in the program's language in its own
// order: Arabic as the program's cards write a day, not the English pattern
// with Arabic names ("ديسمبر 28 - يناير 3, 2027").
TEST(StudentAttendancePeriod, ThePeriodReadsInTheLanguagesOwnOrder)
{
    // This Sunday closes the week that began on Monday 28 December 2026. It tests a week across
    // two years, where only the later year is written, once, at the end.
    const QDate sunday(2027, 1, 3);
    const struct {
        const char* locale;
        CalendarView view;
        const char* text;
    } cases[] = {{"en", CalendarView::day, "Sunday, January 3, 2027"},
                 {"en", CalendarView::week, "Dec 28 - Jan 3, 2027"},
                 {"en", CalendarView::month, "January 2027"},
                 {"ar", CalendarView::day, "الأحد، 3 يناير، 2027"},
                 {"ar", CalendarView::week, "28 ديسمبر - 3 يناير، 2027"},
                 {"ar", CalendarView::month, "يناير 2027"},
                 {"ar", CalendarView::year, "2027"}};
    for (const auto& c : cases) {
        // Names the locale and the expected text in a failure, as the loop runs through seven
        // cases on the same line.
        SCOPED_TRACE(std::string(c.locale) + " " + c.text);
        AppLocalizations::setActiveLocale(QString::fromLatin1(c.locale));
        EXPECT_EQ(StudentAttendanceDialog::periodText(c.view, sunday), QString::fromUtf8(c.text));
    }
    // The active locale is global, so English is set again for the tests that follow.
    AppLocalizations::setActiveLocale(QStringLiteral("en"));
}

// On the dark theme the month reads: other months' days and today's number
// stand out from what lies behind them, and the grid lines are the theme's
// quiet divider, not a light grey glaring between the cells.
// With the program's look, in the ocean-blue and the dark theme, the selected
// event chip is told from the others by its fill: "All" filled in the
// primary, an event chip unfilled on the dialog (both were filled blue, the
// program's button look reaching the unselected chip).
TEST_F(StudentAttendanceDialogTest, TheSelectedEventChipStandsApartInEachTheme)
{
    annAttends();
    const ThemeData before = AppTheme::current();
    // The look is made of four process-wide parts: theme, style sheet, palette and font. All four
    // are kept here and put back at the end, as restoring the theme alone would leave the other
    // three behind.
    const QString sheetBefore = qApp->styleSheet();
    const QPalette paletteBefore = QApplication::palette();
    const QFont fontBefore = QApplication::font();
    for (const ThemeData& theme : {AppTheme::oceanBlueTheme(), AppTheme::darkTheme()}) {
        SCOPED_TRACE(appThemeOptionName(theme.option).toStdString());
        // The theme is applied before the dialog is built, so the dialog takes its colours from it
        // from the start.
        test::applyTheme(theme);
        const auto d = open(1, QStringLiteral("Ann Lee"));
        const auto chips = d->findChildren<QPushButton*>(QStringLiteral("eventChip"));
        ASSERT_EQ(chips.size(), 3);
        const QImage shown = d->grab().toImage();
        // Takes a chip's fill at mid-width, 3 pixels below its top edge and above the words. The
        // point is multiplied by the pixel ratio because the grabbed picture is in device pixels.
        const auto fillOf = [&](QPushButton* chip) {
            return shown.pixelColor(chip->mapTo(d.get(), QPoint(chip->width() / 2, 3)) * shown.devicePixelRatio());
        };
        // The same spot mirrored to 3 pixels above the chip, which is the ground it lies on.
        const auto besideOf = [&](QPushButton* chip) {
            return shown.pixelColor(chip->mapTo(d.get(), QPoint(chip->width() / 2, -3)) * shown.devicePixelRatio());
        };
        // "All" is selected at the start, so its fill must differ clearly from the last event's
        // chip.
        EXPECT_GT(toneContrast(fillOf(chips[0]), fillOf(chips[2])), 2.0);
        // An unselected chip should let the ground show through. Equal colours have a contrast of
        // 1, and the limit of 1.2 leaves only a little room above that.
        for (QPushButton* unselected : {chips[1], chips[2]})
            EXPECT_LT(toneContrast(fillOf(unselected), besideOf(unselected)), 1.2) << "an unselected chip is not filled";
    }
    AppTheme::setCurrent(before);
    qApp->setStyleSheet(sheetBefore);
    QApplication::setPalette(paletteBefore);
    QApplication::setFont(fontBefore);
}

// Choosing another event's chip changes both chips' colours over 150 ms,
// not at once: the new choice starts unfilled and ends filled in the
// primary colour, the old one the other way; the dialog opens without it.
TEST_F(StudentAttendanceDialogTest, TheChosenChipsColourChangesOverAHundredAndFiftyMilliseconds)
{
    annAttends();
    const auto d = open(1, QStringLiteral("Ann Lee"));
    // Searches again on each call, so an animation deleted after its run drops out of the answer
    // and an empty list means that the change is over.
    const auto changes = [&] { return d->findChildren<QVariantAnimation*>(QStringLiteral("eventChipChange")); };
    EXPECT_TRUE(changes().isEmpty()) << "the first look is not animated";
    // The alpha is part of the name, because this text is searched for as it stands in the chips'
    // style sheets.
    const QString filled = d->palette().color(QPalette::Highlight).name(QColor::HexArgb);
    // The chosen chip is told by its property and not by its colour, as the colour is the very
    // thing still changing.
    const auto chosen = [&]() -> QPushButton* {
        for (QPushButton* chip : d->findChildren<QPushButton*>(QStringLiteral("eventChip")))
            if (chip->property("selected").toBool()) return chip;
        return nullptr;
    };
    ASSERT_TRUE(chosen());
    EXPECT_TRUE(chosen()->styleSheet().contains(filled)) << "All, chosen at the start, is filled";
    const auto chips = d->findChildren<QPushButton*>(QStringLiteral("eventChip"));
    ASSERT_EQ(chips.size(), 3);
    chips[1]->click();
    // The animations are read straight after the click, before the event loop runs, so neither can
    // have moved on or finished.
    const auto running = changes();
    ASSERT_EQ(running.size(), 2) << "the old choice and the new one";
    for (const QVariantAnimation* change : running) {
        EXPECT_EQ(change->state(), QAbstractAnimation::Running);
        // A duration of 0 would switch at once and still leave an animation object behind, so the
        // lower bound is checked too.
        EXPECT_GT(change->duration(), 0);
        EXPECT_LE(change->duration(), 150);
    }
    ASSERT_TRUE(chosen());
    EXPECT_NE(chosen()->text(), QStringLiteral("All"));
    // The choice itself has already moved to the clicked chip, while its colour still starts from
    // the unfilled state.
    EXPECT_FALSE(chosen()->styleSheet().contains(filled)) << "not filled at once";
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes().isEmpty(); }, 5000));
    EXPECT_TRUE(chosen()->styleSheet().contains(filled));
    // Counts over all chips, which catches an old choice that stopped halfway or kept its fill.
    int filledChips = 0;
    for (QPushButton* chip : d->findChildren<QPushButton*>(QStringLiteral("eventChip")))
        if (chip->styleSheet().contains(filled)) ++filledChips;
    EXPECT_EQ(filledChips, 1) << "the old choice is unfilled again";
}

TEST_F(StudentAttendanceDialogTest, TheMonthReadsOnTheDarkTheme)
{
    annAttends();
    // The program's look for this test only; the others of this process run without it.
    const ThemeData before = AppTheme::current();
    // Kept together with the theme, palette and font, and put back after the dialog is gone.
    const QString sheetBefore = qApp->styleSheet();
    const QPalette paletteBefore = QApplication::palette();
    const QFont fontBefore = QApplication::font();
    test::applyTheme(AppTheme::darkTheme());
    {
        // The dialog lives in an inner block, so it is destroyed before the earlier look is
        // restored.
        const auto d = open(1, QStringLiteral("Ann Lee"));
        test::grabToPng(d.get(), QStringLiteral("attendance_history_month_dark"));
        const QColor window = d->palette().color(QPalette::Window);  // the dialog's own surface
        const QColor primary = d->palette().color(QPalette::Highlight);
        // Reads the seven characters after the key, the "#rrggbb" of a colour, out of a style
        // sheet. A missing key gives an invalid colour.
        const auto colourOf = [](const QString& sheet, const char* key) {
            const qsizetype at = sheet.indexOf(QLatin1String(key));
            return at < 0 ? QColor() : QColor(sheet.mid(at + qsizetype(qstrlen(key)), 7));
        };
        int quiet = 0;
        for (QLabel* number : d->findChildren<QLabel*>(QStringLiteral("dayNumber"))) {
            const QString sheet = number->styleSheet();
            // The two kinds of number are told apart by their style sheets: other months' days
            // start with their text colour, today's has a background. A day with neither is
            // skipped.
            if (sheet.startsWith(QLatin1String("color:"))) {
                ++quiet;
                EXPECT_GE(toneContrast(colourOf(sheet, "color:"), window), 4.5) << number->text().toStdString();
            } else if (sheet.contains(QLatin1String("background:"))) {
                // The leading semicolon finds the text colour that follows the background. Today's
                // number is measured against the primary it stands on, not against the window.
                EXPECT_GE(toneContrast(colourOf(sheet, ";color:"), primary), 3.0) << "today's number";
            }
        }
        // Without this the loop could pass by finding nothing. March 2031 starts on a Saturday, so
        // its first row opens with five days of February.
        EXPECT_GT(quiet, 0) << "other months' days";
        for (QWidget* cell : d->findChildren<QWidget*>(QStringLiteral("monthCell")))
            EXPECT_TRUE(cell->styleSheet().contains(appColors().divider.name())) << cell->styleSheet().toStdString();
    }
    AppTheme::setCurrent(before);
    qApp->setStyleSheet(sheetBefore);
    QApplication::setPalette(paletteBefore);
    QApplication::setFont(fontBefore);
}

}  // namespace
}  // namespace orvo

namespace orvo {

// The dialog reads the program's way: in Arabic the header is mirrored with
// the grid under it (the band stayed left to right over the mirrored page's
// dialog, its title away from its symbol). The calendar symbol leads the
// band with the title and the name beside it, the close button ends it, and
// the period arrows point outwards, in both languages.
TEST_F(StudentAttendanceDialogTest, TheHeaderReadsTheDialogsWayMirroredWithTheGrid)
{
    // The guard runs however the test ends, including the early return of a failed ASSERT, so
    // Arabic and the mirrored layout cannot reach another test.
    const auto restore = qScopeGuard([] {
        LocaleService::instance().setLocale(QStringLiteral("en"), false);
        qApp->setLayoutDirection(Qt::LeftToRight);
    });
    // Draws an icon as a picture in the same colour and size as the buttons' icons, so that the
    // two can be compared pixel by pixel.
    const auto glyph = [](char16_t icon) { return MaterialIcons::icon(icon, Qt::white, 20).pixmap(20, 20).toImage(); };
    struct Case {
        const char* locale;
        Qt::LayoutDirection direction;
    };
    for (const Case& c : {Case{"en", Qt::LeftToRight}, Case{"ar", Qt::RightToLeft}}) {
        SCOPED_TRACE(c.locale);
        const bool rtl = c.direction == Qt::RightToLeft;
        LocaleService::instance().setLocale(QString::fromLatin1(c.locale), false);
        // The locale and the direction are set separately, and both before the dialog is built.
        qApp->setLayoutDirection(c.direction);
        const auto d = open(1, QStringLiteral("Ann Lee"));
        EXPECT_EQ(d->layoutDirection(), c.direction);
        auto* band = d->findChild<QWidget*>(QStringLiteral("historyHeader"));
        auto* icon = d->findChild<QLabel*>(QStringLiteral("historyCalendarIcon"));
        auto* period = d->findChild<QLabel*>(QStringLiteral("periodLabel"));
        auto* previous = d->findChild<QToolButton*>(QStringLiteral("headerPrevious"));
        auto* next = d->findChild<QToolButton*>(QStringLiteral("headerNext"));
        auto* close = d->findChild<QToolButton*>(QStringLiteral("headerClose"));
        ASSERT_TRUE(band && icon && period && previous && next && close);
        // All places are measured from the band's left edge, also in Arabic, so a mirrored order
        // shows as falling numbers.
        const auto x = [&](QWidget* w) { return w->mapTo(band, QPoint(0, 0)).x(); };
        // From the reading start: symbol, titles, previous, period, next, close.
        const std::vector<int> order{x(icon), x(previous), x(period), x(next), x(close)};
        for (size_t i = 1; i < order.size(); ++i)
            EXPECT_TRUE(rtl ? order[i] < order[i - 1] : order[i] > order[i - 1]) << "item " << i << " of the band";
        // The two glyphs change places with the direction: what "previous" shows in English is
        // what "next" shows in Arabic.
        EXPECT_EQ(previous->icon().pixmap(20, 20).toImage(), glyph(rtl ? 0xe5cc : 0xe5cb)) << "previous points outwards";
        EXPECT_EQ(next->icon().pixmap(20, 20).toImage(), glyph(rtl ? 0xe5cb : 0xe5cc)) << "next points outwards";
        EXPECT_EQ(previous->accessibleName(), rtl ? QStringLiteral("السابق") : QStringLiteral("Previous"));
        // The title and the name stand beside the symbol, on its reading-end side.
        const QImage shot = band->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The edge of the symbol that faces the titles is its right one in English and its left
        // one in Arabic.
        const int symbolEdge = rtl ? x(icon) : x(icon) + icon->width();
        for (const char* name : {"historyTitle", "personName"}) {
            auto* label = d->findChild<QLabel*>(QLatin1String(name));
            ASSERT_TRUE(label) << name;
            const QRect area(label->mapTo(band, QPoint(0, 0)), label->size());
            // The ground colour is taken at the end of the label away from the reading start,
            // which the text reaches last.
            const QRgb ground = shot.pixel(rtl ? area.left() : area.right(), area.center().y());
            // Tells whether a column of the label holds any pixel that differs from the ground,
            // which means that a letter is drawn there.
            const auto inked = [&](int px) {
                for (int y = area.top(); y <= area.bottom(); ++y)
                    if (shot.pixel(px, y) != ground) return true;
                return false;
            };
            // Walks from the reading start to the first column with ink. The label itself may be
            // far wider than its words, so its edges would not show where the text stands. The
            // value stays at -1 when nothing is drawn.
            int nearest = -1;
            for (int i = 0; i < area.width() && nearest < 0; ++i)
                if (const int px = rtl ? area.right() - i : area.left() + i; inked(px)) nearest = px;
            ASSERT_GE(nearest, 0) << name << " is drawn";
            EXPECT_LE(std::abs(nearest - symbolEdge), 16) << name << " stands beside the symbol";
        }
        // The month grid under the band reads the same way: Monday's column at the start.
        const auto cells = d->findChildren<QWidget*>(QStringLiteral("monthCell"));
        ASSERT_GE(cells.size(), 7);
        const auto left = [&](QWidget* w) { return w->mapTo(d.get(), QPoint(0, 0)).x(); };
        // The first seven cells are the first week, in the order they were made. The other six
        // days must lie to the right of Monday in English and to its left in Arabic.
        int first = left(cells[0]);
        for (int i = 1; i < 7; ++i) EXPECT_TRUE(rtl ? left(cells[i]) < first : left(cells[i]) > first) << "day " << i;
    }
}

}  // namespace orvo

namespace orvo {

// The detail sheets in both languages: the heading's symbol in its colour
// (typed, it took the text colour), the heading from the reading side (a
// Latin event name sat at the far side of an Arabic sheet), and an Arabic
// day and duration in their own words ("الاثنين, مارس 3, 2031" and "1h 5m" before).
TEST_F(StudentAttendanceDialogTest, TheSheetsHeadingsReadFromTheirSideWithTheirSymbolsInColour)
{
    annAttends();
    const auto restore = qScopeGuard([] {
        LocaleService::instance().setLocale(QStringLiteral("en"), false);
        qApp->setLayoutDirection(Qt::LeftToRight);
    });
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        LocaleService::instance().setLocale(arabic ? QStringLiteral("ar") : QStringLiteral("en"), false);
        // Set along with the locale, since the sheets are read for their side as well as for their
        // words.
        qApp->setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        const auto d = open(1, QStringLiteral("Ann Lee"));
        auto& c = d->controller();
        const auto heading = [](QDialog* sheet) { return sheet->findChild<QLabel*>(QStringLiteral("sheetTitle")); };
        // The heading's ink: its extreme column on the reading side, and whether `colour` is drawn in it.
        const auto read = [arabic](QDialog* sheet, QLabel* title, const QColor& colour) {
            // Wider than its heading, as a sheet with longer rows is.
            sheet->resize(std::max(sheet->width(), 420), sheet->height());
            QCoreApplication::processEvents();
            const QImage shot = sheet->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QRect r(title->mapTo(sheet, QPoint(0, 0)), title->size());
            // The ground is taken from the title's top corner on the far side, where no letter is
            // expected.
            const QRgb ground = shot.pixel(arabic ? r.left() : r.right(), r.top());
            int side = -1;
            bool coloured = false;
            for (int x = r.left(); x <= r.right(); ++x)
                for (int y = r.top(); y <= r.bottom(); ++y) {
                    const QColor p = shot.pixelColor(x, y);
                    if (shot.pixel(x, y) == ground) continue;
                    // Columns are visited from left to right. In Arabic each inked column further
                    // right replaces the last one, so the rightmost remains. In English only the
                    // first is kept, as side is no longer negative afterwards.
                    if (arabic ? x > side : side < 0) side = x;
                    // The three channel differences are summed and may reach almost 60, since
                    // smoothed edges do not hit the exact colour.
                    if (colour.isValid() && std::abs(p.red() - colour.red()) + std::abs(p.green() - colour.green()) +
                                                    std::abs(p.blue() - colour.blue()) < 60)
                        coloured = true;
                }
            return std::pair{arabic ? r.right() - side : side - r.left(), coloured};
        };
        QDialog* day = d->showDayDetails(QDate(2031, 3, 3));
        ASSERT_TRUE(heading(day));
        EXPECT_EQ(heading(day)->text(), arabic ? QStringLiteral("الاثنين، 3 مارس، 2031") : QStringLiteral("Monday, March 3, 2031"));
        day->close();
        // A copy of the record, so that its status stays at hand for the colour check.
        const AttendanceRecord record = c.records().back();
        QDialog* recordSheet = d->showRecordDetails(record);
        const auto [recordGap, recordColoured] = read(recordSheet, heading(recordSheet), AttendanceHistoryFormat::statusColor(record.status));
        EXPECT_LE(recordGap, 16) << "the record's heading stands on the reading side";
        EXPECT_TRUE(recordColoured) << "the record's symbol in its status colour";
        recordSheet->close();
        // A record with both times gives its duration in the sheet's language.
        const auto came = std::find_if(c.records().begin(), c.records().end(),
                                       [](const AttendanceRecord& r) { return r.attendanceDate.date() == QDate(2031, 3, 3); });
        ASSERT_NE(came, c.records().end());
        QDialog* timed = d->showRecordDetails(*came);
        QStringList texts;
        // The duration's label is not looked up by name, so all texts of the sheet are gathered
        // and searched, and printed if none fits.
        for (QLabel* label : timed->findChildren<QLabel*>()) texts << label->text();
        EXPECT_TRUE(texts.contains(arabic ? QStringLiteral("1 س 5 د") : QStringLiteral("1h 5m"))) << texts.join('|').toStdString();
        timed->close();
        QDialog* pending = d->showPendingSessionDetails(c.pendingSessions().front());
        const auto [pendingGap, pendingColoured] = read(pending, heading(pending), AttendanceHistoryFormat::pendingColor());
        EXPECT_LE(pendingGap, 16) << "the session's heading stands on the reading side";
        EXPECT_TRUE(pendingColoured) << "the clock in violet";
        pending->close();
    }
}

// Nothing frames a window here, and a sheet's ground is the history's own:
// each sheet draws its edge, which reads against that ground in both themes.
// The pending session's Present and Absent carry white words on the status
// colours, deep enough for them to read.
TEST_F(StudentAttendanceDialogTest, EverySheetDrawsAnEdgeThatReadsInBothThemes)
{
    annAttends();
    const test::KeptTheme kept;
    // The loop holds the functions themselves, so the theme is made anew with each call.
    for (const auto theme : {&AppTheme::lightTheme, &AppTheme::darkTheme}) {
        SCOPED_TRACE(theme().isDark() ? "dark" : "light");
        test::applyTheme(theme());
        const auto d = open(1, QStringLiteral("Ann Lee"));
        auto& c = d->controller();
        // The sheets are kept as functions and opened one at a time, each after the one before it
        // was closed. Records and sessions are therefore read from the controller when a sheet's
        // turn comes.
        const std::vector<std::pair<const char*, std::function<QDialog*()>>> sheets{
            {"day", [&] { return d->showDayDetails(QDate(2031, 3, 3)); }},
            {"record", [&] { return d->showRecordDetails(c.records().back()); }},
            {"pending", [&] { return d->showPendingSessionDetails(c.pendingSessions().front()); }}};
        for (const auto& [what, show] : sheets) {
            SCOPED_TRACE(what);
            QDialog* sheet = show();
            ASSERT_TRUE(sheet);
            const QImage shot = sheet->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const int w = shot.width(), h = shot.height();
            // Four pixels in from the left at half height lies past the drawn edge and on the
            // sheet's own ground.
            const QRgb ground = shot.pixel(4, h / 2);
            EXPECT_EQ(QColor(ground), d->palette().color(QPalette::Window)) << "the history's own ground";
            // The middle of each side is tested on the outermost line of pixels, away from the
            // corners. A contrast of 2 is enough for a line, while the words further down must
            // reach 4.5.
            for (const QPoint edge : {QPoint(0, h / 2), QPoint(w - 1, h / 2), QPoint(w / 2, 0), QPoint(w / 2, h - 1)})
                EXPECT_GE(test::contrastRatio(shot.pixel(edge), ground), 2.0) << edge.x() << "," << edge.y();
            // The anchored pattern matches exactly the two marking buttons and not another name
            // that merely contains one of them.
            const auto marks = sheet->findChildren<QPushButton*>(QRegularExpression(QStringLiteral("^(present|absent)Button$")));
            // Comparing as a string_view compares the text, where two plain character pointers
            // would compare addresses. The day and record sheets offer no marking, so they must
            // have none of these buttons.
            EXPECT_EQ(marks.size(), std::string_view(what) == "pending" ? 2 : 0);
            for (QPushButton* button : marks) {
                // The button is grabbed on its own, so the contrast is that of its words against
                // its own colour, without the sheet around it.
                const QImage face = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
                EXPECT_GE(test::textContrast(face, face.rect()), 4.5) << button->objectName().toStdString();
            }
            sheet->close();
        }
    }
}

}  // namespace orvo
