// A person's attendance history without widgets, in Beirut: periods, labels
// and navigation by calendar dates (also over the spring day without a
// midnight), pending sessions from each link's start, the event filter, and
// marking on a real file: a student's own subject, never the class's.
#include "app/data/app_database.h"
#include "app/features/nursery/services/attendance_event_service.h"
#include "app/features/nursery/services/attendance_history_controller.h"
#include "app/features/nursery/services/attendance_subject_service.h"
#include "app/features/nursery/services/generic_attendance_service.h"
#include "app/services/sync/auto_sync_service.h"
#include "base/sqlite/connection.h"
#include "tests/features/nursery/local_zone.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace orvo {
namespace {

using Controller = AttendanceHistoryController;

// The calls here are static and take plain calendar dates, so neither a database nor a controller
// object is needed.
TEST(AttendanceHistoryPeriodsTest, PeriodsLabelsAndNavigationFollowCalendarDates)
{
    const test::LocalZone zone("Asia/Beirut");
    // 2 January 2025 is a Thursday. Its week runs from Monday 30 December to Sunday 5 January, and
    // the label gives only the closing year although the week begins in 2024.
    EXPECT_EQ(Controller::navigationLabelOf(CalendarView::week, QDate(2025, 1, 2)), "Dec 30 - Jan 5, 2025");
    EXPECT_EQ(Controller::navigationLabelOf(CalendarView::day, QDate(2025, 3, 29)), "Saturday, March 29, 2025");
    EXPECT_EQ(Controller::navigationLabelOf(CalendarView::month, QDate(2025, 3, 29)), "March 2025");
    EXPECT_EQ(Controller::navigationLabelOf(CalendarView::year, QDate(2025, 3, 29)), "2025");

    struct Move {
        CalendarView view;
        QDate from;
        QDate next;
        QDate previous;
    };
    // A day or week move keeps counting dates. A month move lands on the first of the neighbouring
    // month, so 17 January gives 1 February and 31 December gives 1 January 2026. A year move
    // keeps the month but resets the day, so 20 May gives 1 May. The October row matters because
    // 25 October lasts 25 hours in Beirut: adding 24 hours to its midnight would give 23:00 on the
    // same date and the view would not move.
    const Move moves[] = {
        {CalendarView::day, QDate(2025, 3, 29), QDate(2025, 3, 30), QDate(2025, 3, 28)},
        {CalendarView::day, QDate(2025, 3, 30), QDate(2025, 3, 31), QDate(2025, 3, 29)},
        {CalendarView::day, QDate(2025, 10, 25), QDate(2025, 10, 26), QDate(2025, 10, 24)},
        {CalendarView::week, QDate(2025, 3, 26), QDate(2025, 4, 2), QDate(2025, 3, 19)},
        {CalendarView::month, QDate(2025, 1, 17), QDate(2025, 2, 1), QDate(2024, 12, 1)},
        {CalendarView::month, QDate(2025, 12, 31), QDate(2026, 1, 1), QDate(2025, 11, 1)},
        {CalendarView::year, QDate(2025, 5, 20), QDate(2026, 5, 1), QDate(2024, 5, 1)},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.from.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(Controller::nextDate(m.view, m.from), m.next);
        EXPECT_EQ(Controller::previousDate(m.view, m.from), m.previous);
    }

    // A Sunday closes the week that began six days earlier; it does not open a new one. Both ends
    // of a period are dates inside it, so the end is 5 January and not the Monday after.
    const auto week = Controller::periodOf(CalendarView::week, QDate(2025, 1, 5));
    EXPECT_EQ(week.start, QDate(2024, 12, 30));
    EXPECT_EQ(week.end, QDate(2025, 1, 5));
    const auto february = Controller::periodOf(CalendarView::month, QDate(2024, 2, 10));
    EXPECT_EQ(february.end, QDate(2024, 2, 29));
    const auto year = Controller::periodOf(CalendarView::year, QDate(2024, 2, 10));
    EXPECT_EQ(year.start, QDate(2024, 1, 1));
    EXPECT_EQ(year.end, QDate(2024, 12, 31));
}

// Builds the event in memory only, for the static pendingSessionsOf. The date is stored as the
// first moment of the local day, which also exists on a day whose midnight is skipped.
AttendanceEvent oneTime(qint64 id, QDate day)
{
    AttendanceEvent e;
    e.id = id;
    e.eventType = EventType::oneTime;
    e.eventDate = day.startOfDay();
    return e;
}

// The weekday is taken from the start date itself, with Qt counting Monday as 1 and Sunday as 7.
// The start is therefore also the first occurrence: 6 January 2031 gives 1, so the event repeats
// on Mondays.
AttendanceEvent weekly(qint64 id, QDate from)
{
    AttendanceEvent e;
    e.id = id;
    e.eventType = EventType::recurring;
    RecurrencePattern pattern;
    pattern.frequency = RecurrenceFrequency::weekly;
    pattern.daysOfWeek = std::vector<int>{from.dayOfWeek()};
    e.recurrencePattern = pattern;
    e.recurrenceStartDate = from.startOfDay();
    return e;
}

TEST(AttendanceHistoryPeriodsTest, PendingSessionsAreOccurrencesFromTheStartWithoutARecord)
{
    const AttendancePeriod march{QDate(2031, 3, 1), QDate(2031, 3, 31)};
    // The third argument of pendingSessionsOf is asked for an event's start by event id. Returning
    // nothing sets no lower bound, so occurrences count from the beginning of the period.
    const auto none = [](qint64) { return std::optional<QDate>(); };
    // Reduces sessions to their day numbers in the order received, so the comparisons below check
    // the sorting as well as the contents.
    const auto days = [](const std::vector<PendingSession>& sessions) {
        std::vector<int> out;
        for (const auto& s : sessions) out.push_back(s.date.day());
        return out;
    };
    EXPECT_EQ(days(Controller::pendingSessionsOf({oneTime(1, QDate(2031, 3, 9))}, {}, none, march)),
              std::vector<int>{9});
    EXPECT_TRUE(Controller::pendingSessionsOf({oneTime(1, QDate(2031, 4, 9))}, {}, none, march).empty());

    // Mondays of March 2031: 3, 10, 17, 24, 31; one has a record, one is before the start.
    AttendanceRecord recorded;
    recorded.eventId = 2;
    recorded.attendanceDate = QDate(2031, 3, 17).startOfDay();
    // The start day itself counts. Of the five Mondays, the 3rd falls before the start and the
    // 17th has the record, which leaves 10, 24 and 31. The 31st also shows that the period's last
    // day is included.
    const auto fromTenth = [](qint64) { return std::optional<QDate>(QDate(2031, 3, 10)); };
    EXPECT_EQ(days(Controller::pendingSessionsOf({weekly(2, QDate(2031, 1, 6))}, {recorded}, fromTenth, march)),
              (std::vector<int>{10, 24, 31}));

    // The event was deleted on 1 February, before the period begins, so none of its March Mondays
    // is still expected, although the recurrence itself has no end.
    AttendanceEvent archived = weekly(3, QDate(2031, 1, 6));
    archived.deletedAt = QDateTime(QDate(2031, 2, 1), QTime(9, 0));
    EXPECT_TRUE(Controller::pendingSessionsOf({archived}, {}, none, march).empty());

    // The weekly event is passed first, yet the one-time session of the 5th comes out between the
    // Mondays 3 and 10: the result is ordered by date across events, not grouped by event.
    const auto mixed = Controller::pendingSessionsOf({weekly(2, QDate(2031, 1, 6)), oneTime(1, QDate(2031, 3, 5))},
                                                     {}, none, march);
    EXPECT_EQ(days(mixed), (std::vector<int>{3, 5, 10, 17, 24, 31}));
}

class AttendanceHistoryControllerTest : public ::testing::Test {
protected:
    // The sync service is one instance for the whole process, so it is reset before and after a
    // test to keep state from leaking between tests. The contacts go in before the student because
    // the student's row names 'mary' as parent; likewise group 7 must exist before the student is
    // placed in it.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = AppDatabase::open(path());
        AutoSyncService::instance().resetForTesting();
        auto& c = db->connection();
        c.execute("INSERT INTO contacts (id, name) VALUES ('mary', 'Mary'), ('sam', 'Sam')");
        c.execute("INSERT INTO student_groups (id, name) VALUES (7, 'Bees')");
        c.execute("INSERT INTO students (id, first_name, last_name, date_of_birth, parent_contact_id, parent_name, "
                  "parent_phone, emergency_contact_name, emergency_contact_phone, class_group_id) VALUES (1, 'Ann', "
                  "'Lee', 0, 'mary', 'Mary', '1', 'Mary', '1', 7)");
    }
    void TearDown() override { AutoSyncService::instance().resetForTesting(); }

    [[nodiscard]] QString path() const { return dir.filePath(QStringLiteral("app_test.db")); }
    qint64 weeklyEvent(QDate from)
    {
        AttendanceEventValues v;
        v.name = QStringLiteral("Swim");
        v.eventType = EventType::recurring;
        RecurrencePattern pattern;
        pattern.frequency = RecurrenceFrequency::weekly;
        pattern.daysOfWeek = std::vector<int>{from.dayOfWeek()};
        v.recurrencePattern = pattern;
        v.recurrenceStartDate = from.startOfDay();
        return AttendanceEventService(*db).createEvent(v);
    }
    // The controller gets the fixture's database and also a function that opens another connection
    // to the same file, which is why the test needs a real file. The path is captured by value, so
    // the function does not reach back into the fixture. The controller is returned only after its
    // first load has settled, so callers can read its lists at once.
    std::unique_ptr<Controller> open(AttendanceHistoryPerson person, QDate shown)
    {
        auto controller = std::make_unique<Controller>(*db, std::move(person), shown,
                                                       [p = path()] { return AppDatabase::open(p); });
        controller->start();
        settle(*controller);
        return controller;
    }
    // qWaitFor keeps the Qt event loop running while it waits, so results delivered through that
    // loop can arrive. Both flags must be down, since loading and marking are tracked apart. After
    // 20 seconds the expectation fails but the test carries on.
    static void settle(const Controller& c)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !c.loading() && !c.busy(); }, 20000));
    }
    // Writes the row directly instead of through a service, so a test can place a record on
    // whichever subject and day it needs. The day is stored as the epoch seconds of its local
    // start.
    void record(qint64 eventId, qint64 subjectId, QDate day, const char* status)
    {
        db->connection().execute(
            "INSERT INTO attendance_records (event_id, subject_id, attendance_date, status) VALUES (?, ?, ?, ?)",
            {eventId, subjectId, day.startOfDay().toSecsSinceEpoch(), QString::fromLatin1(status)});
    }
    static std::vector<int> pendingDays(const Controller& c)
    {
        std::vector<int> out;
        for (const auto& s : c.pendingSessions()) out.push_back(s.date.day());
        return out;
    }

    // Members are built in this order and destroyed in reverse. The zone is therefore set before
    // the others are built, and the database is closed before the temporary directory that holds
    // its file is removed.
    test::LocalZone zone{"Asia/Beirut"};
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
    const QDate march{2031, 3, 12};
};

TEST_F(AttendanceHistoryControllerTest, AStudentsPendingSessionsRecordsAndFilter)
{
    AttendanceSubjectService subjects(*db);
    const qint64 own = subjects.createIndividualSubject(QStringLiteral("mary"), 1);
    db->connection().execute("INSERT INTO attendance_subjects (student_group_id) VALUES (7)");
    const qint64 classSubject = db->connection().lastInsertRowId();
    const qint64 mondays = weeklyEvent(QDate(2031, 1, 6));  // 3, 10, 17, 24, 31 March
    const qint64 tuesdays = weeklyEvent(QDate(2031, 1, 7));  // 4, 11, 18, 25 March
    // 3 March lies before both starting dates of the Monday event, so it is not pending for either
    // subject.
    subjects.linkSubjectToEvent(mondays, own, QDate(2031, 3, 10).startOfDay());
    subjects.linkSubjectToEvent(mondays, classSubject, QDate(2031, 3, 5).startOfDay());  // the earlier start counts
    subjects.linkSubjectToEvent(tuesdays, own, QDate(2031, 1, 1).startOfDay());
    record(mondays, classSubject, QDate(2031, 3, 17), "present");  // the class's record covers the day
    record(tuesdays, own, QDate(2031, 3, 4), "late");
    record(tuesdays, own, QDate(2031, 4, 1), "present");  // another month

    const auto c = open({1, false, std::nullopt}, march);
    // The Monday event is linked through two subjects but is listed once.
    EXPECT_EQ(c->events().size(), 2U);
    EXPECT_EQ(c->navigationLabel(), "March 2031");
    // Mondays leave 10, 24 and 31, because the 17th is recorded. Tuesdays leave 11, 18 and 25,
    // because the 4th is recorded. The record of 1 April stays out, so two records remain in the
    // month.
    EXPECT_EQ(pendingDays(*c), (std::vector<int>{10, 11, 18, 24, 25, 31}));
    EXPECT_EQ(c->records().size(), 2U);
    EXPECT_EQ(c->stats().value("total"), 2);

    // The filter works on what is already loaded, so the new lists can be read at once without
    // another settle. It narrows the pending sessions and the records; passing no event lifts it
    // again.
    c->selectEvent(mondays);
    EXPECT_EQ(pendingDays(*c), (std::vector<int>{10, 24, 31}));
    ASSERT_EQ(c->records().size(), 1U);
    EXPECT_EQ(c->records().front().eventId, mondays);
    EXPECT_EQ(c->stats().value("total"), 2) << "figures stay those of every event";
    c->selectEvent(std::nullopt);

    // Two moves before either lands: only the newest period is shown.
    c->navigateNext();
    // From 12 March the first move selects 1 April and the second 1 May, without waiting for April
    // to load. Were April's result shown when it lands, the total would be 1 from the record of 1
    // April instead of 0.
    c->navigateNext();
    settle(*c);
    EXPECT_EQ(c->selectedDate(), QDate(2031, 5, 1));
    EXPECT_EQ(c->stats().value("total"), 0);
    EXPECT_EQ(pendingDays(*c), (std::vector<int>{5, 6, 12, 13, 19, 20, 26, 27}));
    c->navigatePrevious();
    settle(*c);
    EXPECT_EQ(c->stats().value("present"), 1);
}

TEST_F(AttendanceHistoryControllerTest, MarkingUsesTheStudentsOwnSubjectNeverTheClasss)
{
    db->connection().execute("INSERT INTO attendance_subjects (student_group_id) VALUES (7)");
    const qint64 classSubject = db->connection().lastInsertRowId();
    const qint64 mondays = weeklyEvent(QDate(2031, 1, 6));
    AttendanceSubjectService(*db).linkSubjectToEvent(mondays, classSubject, QDate(2031, 1, 1).startOfDay());

    const auto c = open({1, false, std::nullopt}, march);
    // The student has no subject of its own yet. The five Mondays come only from the class's link,
    // which starts on 1 January.
    ASSERT_EQ(c->pendingSessions().size(), 5U);
    // A copy is taken because marking changes the controller's list, and a reference into that
    // list might not outlive the reload. Index 1 is 10 March, after the 3rd.
    const PendingSession tenth = c->pendingSessions()[1];
    // The check-in time is stored in whole seconds, so it can be up to a second below the clock
    // reading. Stepping back one second keeps the comparison below from failing on the cut-off
    // fraction.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    // An empty result means that the marking was accepted. The write and reload are finished only
    // once settle returns, so the list and the table are read after that.
    EXPECT_EQ(c->markAttendance(tenth, QStringLiteral("present")), std::nullopt);
    settle(*c);
    EXPECT_EQ(pendingDays(*c), (std::vector<int>{3, 17, 24, 31}));

    const auto rows = db->connection().query(
        "SELECT s.student_id, s.student_group_id, r.attendance_date, r.check_in_time, r.status FROM attendance_records "
        "r JOIN attendance_subjects s ON s.id = r.subject_id");
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].valueAt(0).integer(), 1) << "the student's own subject";
    EXPECT_TRUE(rows[0].valueAt(1).isNull());
    // Two different times are stored: the attendance date is the start of the session's day in
    // 2031, while the check-in time comes from the real clock at the moment of marking.
    EXPECT_EQ(rows[0].valueAt(2).integer(), QDate(2031, 3, 10).startOfDay().toSecsSinceEpoch());
    EXPECT_GE(rows[0].valueAt(3).integer(), before.toSecsSinceEpoch());
    EXPECT_EQ(rows[0].valueAt(4).text(), "present");

    EXPECT_EQ(c->markAttendance(c->pendingSessions().front(), QStringLiteral("absent")), std::nullopt);
    settle(*c);
    EXPECT_EQ(c->stats().value("absent"), 1);
}

// A contact who swims in person and rides through a subscription: marking a
// ride writes the subscription's subject, the one the ride's page lists and
// counts, not the contact's first subject.
TEST_F(AttendanceHistoryControllerTest, MarkingAContactUsesTheSubjectTheEventLists)
{
    auto& c = db->connection();
    c.execute("INSERT INTO attendance_subjects (individual_contact_id) VALUES ('sam')");
    const qint64 plain = c.lastInsertRowId();
    // SQLite would refuse the subscription because no product 'p' exists. The checks are switched
    // back on before the subject is added, so its reference to subscription 5 is still verified.
    c.exec("PRAGMA foreign_keys = OFF");  // the subscription's product is of no matter here
    c.execute("INSERT INTO subscriptions (id, customer_id, product_id, start_date) VALUES (5, 'sam', 'p', 0)");
    c.exec("PRAGMA foreign_keys = ON");
    c.execute("INSERT INTO attendance_subjects (individual_contact_id, subscription_id) VALUES ('sam', 5)");
    const qint64 subscribed = c.lastInsertRowId();
    const qint64 swim = weeklyEvent(QDate(2031, 1, 6));
    const qint64 ride = weeklyEvent(QDate(2031, 1, 7));
    // Each event is linked to one subject only, and the contact's first subject belongs to the
    // swim. Choosing a subject by contact alone would put the ride's record on the wrong one.
    AttendanceSubjectService(*db).linkSubjectToEvent(swim, plain, QDate(2031, 1, 1).startOfDay());
    AttendanceSubjectService(*db).linkSubjectToEvent(ride, subscribed, QDate(2031, 1, 1).startOfDay());

    const auto history = open({0, true, QStringLiteral("sam")}, march);
    std::optional<PendingSession> tuesday;
    // The pending list mixes both events by date, so the session is picked by event id and day
    // rather than by position, and copied out before marking changes the list.
    for (const PendingSession& s : history->pendingSessions())
        if (s.event.id == ride && s.date == QDate(2031, 3, 11)) tuesday = s;
    ASSERT_TRUE(tuesday);
    EXPECT_EQ(history->markAttendance(*tuesday, QStringLiteral("present")), std::nullopt);
    settle(*history);
    const auto rows = c.query("SELECT subject_id, event_id FROM attendance_records");
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].valueAt(0).integer(), subscribed);
    EXPECT_EQ(rows[0].valueAt(1).integer(), ride);
}

TEST_F(AttendanceHistoryControllerTest, AContactWithoutASubjectCannotMark)
{
    const qint64 mondays = weeklyEvent(QDate(2031, 1, 6));
    const auto c = open({0, true, QStringLiteral("sam")}, march);
    EXPECT_TRUE(c->events().empty());
    EXPECT_TRUE(c->pendingSessions().empty());
    // With no subject the controller lists nothing to mark, so the session is built by hand with
    // just the event id. This reaches the refusal inside markAttendance, which returns its message
    // directly; hence no settle before the checks.
    AttendanceEvent event;
    event.id = mondays;
    const auto error = c->markAttendance({event, QDate(2031, 3, 10)}, QStringLiteral("present"));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->startsWith("Error marking attendance: "));
    EXPECT_TRUE(error->endsWith("contact"));
    EXPECT_EQ(db->connection().queryValue("SELECT COUNT(*) FROM attendance_records")->integer(), 0);
}

// Opening a history is a read: the past days without a record stay pending
// and nothing is written (rows and stamps unchanged). The background job then
// marks them absent, bounded to its look-back.
TEST_F(AttendanceHistoryControllerTest, OpeningWritesNothingAndTheBoundedJobMarksThePastDays)
{
    // The service below is given no clock of its own, so the dates are counted from the real today
    // instead of a fixed day in 2031.
    const QDate today = QDate::currentDate();
    AttendanceSubjectService subjects(*db);
    const qint64 own = subjects.createIndividualSubject(QStringLiteral("mary"), 1);
    const qint64 recent = weeklyEvent(today.addDays(-14));  // -14, -7 and today
    const qint64 old = weeklyEvent(today.addDays(-70));     // ten weeks back
    subjects.linkSubjectToEvent(recent, own, today.addDays(-14).startOfDay());
    subjects.linkSubjectToEvent(old, own, today.addDays(-70).startOfDay());
    // For each table the snapshot holds the row count and the sum of the change stamps, so a row
    // updated in place with a new stamp shows up as well as an added one. COALESCE is needed
    // because SUM over an empty table is NULL, which would turn the whole text into NULL.
    const auto snapshot = [this] {
        QStringList out;
        for (const char* table : {"attendance_records", "attendance_events", "attendance_subjects", "event_subject_links",
                                  "group_attendance_stats"})
            out << QString::fromLatin1(table) + QLatin1Char(':') +
                       db->connection()
                           .queryValue(std::string("SELECT COUNT(*) || '/' || COALESCE(SUM(updated_at), 0) FROM ") + table)
                           ->text();
        return out.join(QLatin1Char(' '));
    };
    const QString before = snapshot();

    const auto c = open({1, false, std::nullopt}, today);
    // Today is an occurrence of both events, so the month shown holds a pending session whatever
    // day the test runs.
    EXPECT_FALSE(c->pendingSessions().empty());
    EXPECT_EQ(snapshot(), before);

    EXPECT_GT(GenericAttendanceService(*db).markRecentPastAbsences(31), 0);
    const auto marked = db->connection().query(
        "SELECT event_id, attendance_date FROM attendance_records WHERE status = 'absent' ORDER BY attendance_date");
    std::vector<int> recentDaysBack;
    for (const auto& row : marked) {
        // The stored seconds are turned back into a local date before counting, so the distance is
        // in calendar days and is not thrown off by a day of 23 or 25 hours.
        const int back = int(QDateTime::fromSecsSinceEpoch(row.valueAt(1).integer()).date().daysTo(today));
        EXPECT_LE(back, 31) << "the job stays inside its look-back";
        if (row.valueAt(0).integer() == recent) recentDaysBack.push_back(back);
    }
    // Rows come oldest first, hence 14 before 7. Today's session is not marked, as its day is not
    // over. The older event is occurring in the same weeks, so it is filtered out by id here and
    // only held to the 31-day limit above.
    EXPECT_EQ(recentDaysBack, (std::vector<int>{14, 7}));
}

}  // namespace
}  // namespace orvo
