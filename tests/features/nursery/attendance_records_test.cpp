// Subjects, links and the day's records on a real business file in Beirut,
// whose spring day skips midnight and whose autumn day lasts 25 hours:
// check-in and check-out on the local day, capacity, bonus flags, when a
// session (also one past midnight) has ended for the automatic absences,
// and one live link and one live record however often they are written.
#include "app/data/app_database.h"
#include "app/features/nursery/services/attendance_event_service.h"
#include "app/features/nursery/services/attendance_subject_service.h"
#include "app/features/nursery/services/generic_attendance_service.h"
#include "app/models/business_rule_error.h"
#include "base/sqlite/connection.h"
#include "tests/features/nursery/local_zone.h"
#include "tests/features/nursery/school_fixture.h"

#include <QTemporaryDir>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace orvo {
namespace {

using orvo::GenericAttendanceService;

class AttendanceRecordsTest : public ::testing::Test {
protected:
    // From the emplace onwards commits are reported to triggers, whose table list lets a test
    // check that a write asked for a sync. The scope holds a pointer to triggers and is therefore
    // ended in TearDown, while triggers still exists.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = AppDatabase::open(dir.filePath(QStringLiteral("app_test.db")));
        bound.emplace(&triggers);
    }
    void TearDown() override { bound.reset(); }

    // An event on `day` (one day only, or daily from it) with the given hours.
    qint64 event(QDate day, std::optional<QTime> start, std::optional<QTime> end, bool daily = false,
                 std::optional<qint64> capacity = {})
    {
        AttendanceEventValues v;
        v.name = QStringLiteral("Club");
        v.capacity = capacity;
        // With neither time given the event has no hours at all. One of them alone is also
        // accepted, and the other then stays unset.
        if (start || end) {
            TimeConstraint hours;
            if (start) hours.startTime = TimeConstraint::timeOfDay(*start);
            if (end) hours.endTime = TimeConstraint::timeOfDay(*end);
            v.timeConstraint = hours;
        }
        if (daily) {
            v.eventType = EventType::recurring;
            RecurrencePattern pattern;
            pattern.frequency = RecurrenceFrequency::daily;
            v.recurrencePattern = pattern;
            v.recurrenceStartDate = day.startOfDay();
        } else {
            // Only the date is set here; the event type keeps the default of
            // AttendanceEventValues.
            v.eventDate = day.startOfDay();
        }
        return AttendanceEventService(*db).createEvent(v);
    }
    // A new subject linked to the event from `from` (none: no starting date).
    qint64 linked(qint64 eventId, std::optional<QDate> from = QDate(2000, 1, 1))
    {
        // With no contact to match on, a call makes a new subject, so tests can call linked()
        // repeatedly to get several different participants. With a contact the service would
        // return the existing subject, as a later test shows.
        const qint64 id = subjects().createIndividualSubject(std::nullopt);
        if (from) {
            // The default start in 2000 lies before the days used in these tests, so a linked
            // subject is expected unless a test passes another date.
            subjects().linkSubjectToEvent(eventId, id, from->startOfDay());
        } else {
            db->connection().execute("INSERT INTO event_subject_links (event_id, subject_id) VALUES (?, ?)",
                                     {eventId, id});
        }
        return id;
    }
    void contact(const QString& id) const
    {
        db->connection().execute("INSERT INTO contacts (id, name) VALUES (?, ?)", {id, id});
    }
    [[nodiscard]] qint64 count(const char* sql, const sql::Args& args = {}) const
    {
        return db->connection().queryValue(sql, args)->integer();
    }

    AttendanceSubjectService subjects() { return AttendanceSubjectService(*db); }
    // The service's clock reads the fixture's now at the time it is asked. A test moves time
    // simply by assigning now, and later calls to records() see the new time.
    GenericAttendanceService records()
    {
        return GenericAttendanceService(*db, [this] { return now; });
    }

    // The zone comes first because members are built in order: now, further down, is a local time
    // and must be understood as 16:00 in Beirut.
    test::LocalZone zone{"Asia/Beirut"};
    test::ReportedCommits triggers;
    std::optional<SyncTriggers::Scope> bound;
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
    QDateTime now{QDate(2025, 3, 5), QTime(16, 0)};
};

TEST_F(AttendanceRecordsTest, CheckInAndOutKeepTheLocalDayAndTheirOwnTimes)
{
    const QDate wednesday(2025, 3, 5);
    const qint64 e = event(wednesday, QTime(9, 0), QTime(18, 0));
    const qint64 s = linked(e);
    try {
        // The day is what the message names. The event and the link exist, so the refusal comes
        // only from the lack of a record.
        records().checkOut(e, s, QDateTime(wednesday, QTime(8, 0)));
        ADD_FAILURE() << "check-out without a record";
    } catch (const BusinessRuleError& error) {
        EXPECT_STREQ(error.what(), "No check-in record found for subject on 2025-03-05");
    }
    // The moment passed in selects the day and nothing else. 15:30 is given, but the clock says
    // 16:00 and that is what is stored. The check-out below works the same way: 23:00 is given and
    // 17:00 is stored.
    const auto in = records().checkIn(e, s, QDateTime(wednesday, QTime(15, 30)));
    EXPECT_EQ(in.attendanceDate, wednesday.startOfDay());
    EXPECT_EQ(in.checkInTime, now);
    EXPECT_EQ(in.status, "present");
    EXPECT_TRUE(triggers.tables.contains(QStringLiteral("attendance_records"))) << "the check-in asked for the sync";

    now = now.addSecs(3600);
    const auto out = records().checkOut(e, s, QDateTime(wednesday, QTime(23, 0)));
    EXPECT_EQ(out.id, in.id);
    EXPECT_EQ(out.checkOutTime, now);
    // An absence holds no times: the ones it had stay in its notes; a later
    // check-in is a new arrival.
    const auto absent = GenericAttendanceService(*db, [this] { return now; }, nullptr, QStringLiteral("omar"))
                            .markAbsent(e, s, now);
    EXPECT_EQ(absent.status, "absent");
    EXPECT_FALSE(absent.checkInTime);
    EXPECT_FALSE(absent.checkOutTime);
    EXPECT_EQ(absent.notes, "Marked absent by omar; had checked in at 16:00, out at 17:00");
    now = now.addSecs(600);
    // The absence had removed both times, so this check-in has no arrival to keep and takes the
    // clock's 17:10. The same row is reused throughout, which the count of 1 confirms.
    const auto again = records().checkIn(e, s, now);
    EXPECT_EQ(again.status, "present");
    EXPECT_EQ(again.checkInTime, now);
    EXPECT_FALSE(again.checkOutTime);
    EXPECT_EQ(count("SELECT COUNT(*) FROM attendance_records"), 1);
}

// Times typed and corrected at the desk: the first mark says who marked, a
// correction keeps both times and who corrected, a check-in pressed again
// never moves the arrival, and times out of order are refused unwritten.
TEST_F(AttendanceRecordsTest, TypedTimesAreKeptAndCorrectedWithWhoDidIt)
{
    const QDate wednesday(2025, 3, 5);
    const qint64 e = event(wednesday, QTime(8, 0), QTime(18, 0));
    const qint64 s = linked(e);
    const QDateTime day = wednesday.startOfDay();
    // Makes a service that acts under the given name on the shared clock. The name ends up in
    // checkedInBy or checkedOutBy at the first mark and in the notes at a correction.
    const auto as = [&](const char* who) {
        return GenericAttendanceService(*db, [this] { return now; }, nullptr, QString::fromLatin1(who));
    };
    now = QDateTime(wednesday, QTime(8, 20));
    // The typed time wins over the clock, which stands at 08:20. As this is the first mark and not
    // a correction, no note is written.
    const auto typed = as("maya").checkInAt(e, s, day, QTime(8, 5));
    EXPECT_EQ(typed.checkInTime, QDateTime(wednesday, QTime(8, 5)));
    EXPECT_EQ(typed.checkedInBy, QStringLiteral("maya"));
    EXPECT_FALSE(typed.notes);

    now = QDateTime(wednesday, QTime(9, 0));
    // A plain check-in on a record that already has an arrival leaves 08:05 alone although the
    // clock says 09:00. Only checkInAt with a different time changes it.
    EXPECT_EQ(as("omar").checkIn(e, s, day).checkInTime, QDateTime(wednesday, QTime(8, 5))) << "pressed again";
    const auto corrected = as("omar").checkInAt(e, s, day, QTime(8, 10));
    EXPECT_EQ(corrected.checkInTime, QDateTime(wednesday, QTime(8, 10)));
    EXPECT_EQ(corrected.checkedInBy, QStringLiteral("maya")) << "who marked stays";
    EXPECT_EQ(corrected.notes, "Check-in corrected from 08:05 to 08:10 by omar");
    EXPECT_EQ(as("omar").checkInAt(e, s, day, QTime(8, 10)).notes, corrected.notes) << "the same time twice is no correction";

    // The clock still stands at 09:00, so a typed time may lie ahead of it. What is checked is its
    // order against the other time of the record.
    const auto out = as("hala").checkOutAt(e, s, day, QTime(15, 30));
    EXPECT_EQ(out.checkOutTime, QDateTime(wednesday, QTime(15, 30)));
    EXPECT_EQ(out.checkedOutBy, QStringLiteral("hala"));
    EXPECT_EQ(as("omar").checkOut(e, s, day).checkOutTime, out.checkOutTime) << "pressed again";
    const auto later = as("omar").checkOutAt(e, s, day, QTime(16, 0));
    EXPECT_EQ(later.checkedOutBy, QStringLiteral("hala"));
    // Notes grow by one line per correction and earlier lines are kept, so the history of both
    // times can be read from the record.
    EXPECT_EQ(later.notes, "Check-in corrected from 08:05 to 08:10 by omar\nCheck-out corrected from 15:30 to 16:00 by omar");

    struct Refused {
        bool checkIn;
        QTime at;
        const char* message;
    };
    // The record now runs from 08:10 to 16:00, so leaving at 08:00 and arriving at 17:00 both
    // break the order. A default QTime is invalid and stands for input that could not be parsed.
    for (const auto& r : {Refused{false, QTime(8, 0), "The check-out time is before the check-in time"},
                          Refused{true, QTime(17, 0), "The check-in time is after the check-out time"},
                          Refused{true, QTime(), "The check-in time cannot be read"},
                          Refused{false, QTime(), "The check-out time cannot be read"}}) {
        try {
            (void)(r.checkIn ? as("omar").checkInAt(e, s, day, r.at) : as("omar").checkOutAt(e, s, day, r.at));
            ADD_FAILURE() << r.message;
        } catch (const BusinessRuleError& error) {
            EXPECT_STREQ(error.what(), r.message);
        }
    }
    // Read again after the four refusals: times and notes are still those of the last accepted
    // correction, so a refused call leaves nothing half written.
    const auto kept = *records().getAttendanceForSubjectOnDate(e, s, day);
    EXPECT_EQ(kept.checkInTime, QDateTime(wednesday, QTime(8, 10)));
    EXPECT_EQ(kept.checkOutTime, QDateTime(wednesday, QTime(16, 0)));
    EXPECT_EQ(kept.notes, later.notes);
}

TEST_F(AttendanceRecordsTest, DaysFollowTheLocalCalendarAcrossClockChanges)
{
    // 30 Mar 2025 starts at 01:00; on 25 Oct 2025 23:00-24:00 comes twice.
    const QDate spring(2025, 3, 30);
    const QDate autumn(2025, 10, 25);
    // A daily event from 1 March makes both clock-change days occurrences of one event, so a
    // single linked subject serves for both.
    const qint64 e = event(QDate(2025, 3, 1), std::nullopt, std::nullopt, true);
    const qint64 s = linked(e);
    now = QDateTime(spring, QTime(1, 30));
    const auto early = records().checkIn(e, s, now);
    // The record's day is the first existing moment, 01:00. Asking with noon of the day before
    // must not find it, while noon of the same day must, because a lookup covers the whole local
    // day of the moment passed in.
    EXPECT_EQ(early.attendanceDate, QDateTime(spring, QTime(1, 0)));
    EXPECT_TRUE(records().getAttendanceForEvent(e, QDateTime(spring.addDays(-1), QTime(12, 0))).empty());
    EXPECT_EQ(records().getAttendanceForEvent(e, QDateTime(spring, QTime(12, 0))).size(), 1U);

    // One hour after the first 23:30 the clock reads 23:30 again, still on the 25th, which the
    // assert confirms. That is 24.5 hours after the day began, so a day taken as a fixed 24 hours
    // would move this check-in to the 26th.
    now = QDateTime(autumn, QTime(23, 30)).addSecs(3600);
    ASSERT_EQ(now.date(), autumn);
    const auto late = records().checkIn(e, s, now);
    EXPECT_EQ(late.attendanceDate, autumn.startOfDay());
    EXPECT_EQ(records().getAttendanceForEvent(e, autumn.startOfDay()).size(), 1U);
    EXPECT_TRUE(records().getAttendanceForEvent(e, autumn.addDays(1).startOfDay()).empty());
}

TEST_F(AttendanceRecordsTest, AbsencesWaitForTheSessionToEnd)
{
    const QDate today(2025, 3, 5);
    const qint64 e = event(today, QTime(9, 0), QTime(17, 45));
    const qint64 present = linked(e);
    const qint64 missing = linked(e);
    // A link with no starting date means the subject is expected from the beginning, so it is
    // marked like the others; one that starts tomorrow is not yet expected today.
    const qint64 noStart = linked(e, std::nullopt);
    const qint64 startsTomorrow = linked(e, today.addDays(1));
    now = QDateTime(today, QTime(9, 5));
    records().checkIn(e, present, now);

    // The limit is exact: one second before the end nobody is marked, and at 17:45:00 the session
    // counts as over. The 2 are the subject that did not come and the one without a starting date;
    // the one checked in keeps its record.
    now = QDateTime(today, QTime(17, 44, 59));
    EXPECT_EQ(records().autoMarkAbsentForExpiredSession(e, today.startOfDay()), 0);
    now = QDateTime(today, QTime(17, 45));
    EXPECT_EQ(records().autoMarkAbsentForExpiredSession(e, today.startOfDay()), 2);
    for (const qint64 s : {missing, noStart}) {
        const auto absent = records().getAttendanceForSubjectOnDate(e, s, now);
        ASSERT_TRUE(absent) << s;
        EXPECT_EQ(absent->status, "absent");
        EXPECT_EQ(absent->notes, "Auto-marked absent (session expired)");
    }
    EXPECT_FALSE(records().getAttendanceForSubjectOnDate(e, startsTomorrow, now));
    EXPECT_EQ(records().getAttendanceForSubjectOnDate(e, present, now)->status, "present");
    // Twice changes nothing; a day that is not the event's writes nothing.
    EXPECT_EQ(records().autoMarkAbsentForExpiredSession(e, today.startOfDay()), 0);
    EXPECT_EQ(records().autoMarkAbsentForExpiredSession(e, today.addDays(-1).startOfDay()), 0);
    // The sweep over past dates finds nothing left, since the subjects expected that day have a
    // record by now.
    EXPECT_EQ(records().autoMarkAbsentForAllPastDates(e), 0);
}

TEST_F(AttendanceRecordsTest, AnOvernightSessionEndsTheNextMorning)
{
    const QDate monday(2025, 4, 7);
    // An end earlier than the start means the session ends on the following day, here Tuesday at
    // 01:00.
    const qint64 e = event(monday, QTime(22, 0), QTime(1, 0));
    const qint64 guest = linked(e);
    // A second participant who never arrives, and whose absence is the 1 counted at the end.
    linked(e);
    struct Case {
        QDateTime at;
        int absences;
    };
    // At 10:00 on Monday the session has not begun, and at 00:30 on Tuesday it is still running.
    // Reading the end as 01:00 on Monday would make it look over in both cases and mark people
    // absent too early.
    for (const Case& c : {Case{QDateTime(monday, QTime(10, 0)), 0}, Case{QDateTime(monday.addDays(1), QTime(0, 30)), 0}}) {
        now = c.at;
        EXPECT_EQ(records().autoMarkAbsentForExpiredSession(e, monday.startOfDay()), c.absences) << c.at.toString().toStdString();
        EXPECT_EQ(records().autoMarkAbsentForAllPastDates(e), 0) << c.at.toString().toStdString();
    }
    // Checked in on Monday night, out after midnight: still Monday's record.
    now = QDateTime(monday, QTime(22, 10));
    const auto in = records().checkIn(e, guest, monday.startOfDay());
    now = QDateTime(monday.addDays(1), QTime(0, 40));
    // The clock is already on Tuesday, so the caller passes Monday as the session's day; that is
    // how the check-out finds Monday's record. From 22:10 to 00:40 is two and a half hours.
    const auto out = records().checkOut(e, guest, monday.startOfDay());
    EXPECT_EQ(out.id, in.id);
    EXPECT_EQ(in.checkInTime->secsTo(*out.checkOutTime), 2 * 3600 + 30 * 60);

    now = QDateTime(monday.addDays(1), QTime(1, 0));
    EXPECT_EQ(records().autoMarkAbsentForAllPastDates(e), 1);
    EXPECT_EQ(records().getAttendanceForEvent(e, monday.startOfDay()).size(), 2U);
}

TEST_F(AttendanceRecordsTest, CapacityCountsOnlyThoseWhoCame)
{
    const QDate today(2025, 3, 5);
    const qint64 e = event(today, std::nullopt, std::nullopt, false, 2);
    const qint64 a = linked(e);
    const qint64 b = linked(e);
    const qint64 c = linked(e);
    records().checkIn(e, a, now);
    records().markAbsent(e, b, now);
    // Two records exist already, but one is an absence and takes no place. This arrival is the
    // second present of two, and the next one is refused.
    EXPECT_EQ(records().checkIn(e, c, now).status, "present");
    try {
        records().checkIn(e, linked(e), now);
        ADD_FAILURE() << "a third present subject was let in";
    } catch (const BusinessRuleError& error) {
        EXPECT_STREQ(error.what(), "Event capacity reached (2). Cannot check in more participants.");
    }
    // Three records for four linked subjects: the refused check-in left no row behind.
    EXPECT_EQ(count("SELECT COUNT(*) FROM attendance_records"), 3);
    // One already recorded is let in again: the check-in updates its record.
    EXPECT_EQ(records().checkIn(e, b, now).status, "present");
}

TEST_F(AttendanceRecordsTest, OnlyAnOrdinaryCheckInClearsTheBonusFlag)
{
    const qint64 e = event(now.date(), std::nullopt, std::nullopt);
    const qint64 s = linked(e);
    EXPECT_TRUE(records().checkInWithBonusSession(e, s, now).isBonusSession);
    // Checking out keeps the flag set by the bonus check-in. The ordinary check-in after it clears
    // the flag on the same day's record even though the subject had already arrived.
    EXPECT_TRUE(records().checkOut(e, s, now).isBonusSession);
    EXPECT_FALSE(records().checkIn(e, s, now).isBonusSession);
}

TEST_F(AttendanceRecordsTest, DuplicatesInAFileReadAsTheNewest)
{
    const qint64 e = event(now.date(), std::nullopt, std::nullopt);
    const qint64 s = linked(e);
    const qint64 day = now.date().startOfDay().toSecsSinceEpoch();
    // Written directly, as the service keeps one record per subject and day. The later row,
    // "present", is the newest.
    for (const char* status : {"absent", "present"})
        db->connection().execute(
            "INSERT INTO attendance_records (event_id, subject_id, attendance_date, status) VALUES (?, ?, ?, ?)",
            {e, s, day, QString::fromLatin1(status)});
    const auto dayRecords = records().getAttendanceForEvent(e, now);
    ASSERT_EQ(dayRecords.size(), 1U);
    EXPECT_EQ(dayRecords.front().status, "present");
    // Writing must pick the same row that reading shows. If the check-out went to the older
    // duplicate, the day's list would go on showing a record without it.
    EXPECT_EQ(records().checkOut(e, s, now).id, dayRecords.front().id);
}

TEST_F(AttendanceRecordsTest, OneSubjectPerContactAndOneLiveLinkPerPair)
{
    contact(QStringLiteral("c1"));
    const qint64 e = event(now.date(), std::nullopt, std::nullopt);
    const qint64 s = subjects().createIndividualSubject(QStringLiteral("c1"));
    EXPECT_EQ(subjects().createIndividualSubject(QStringLiteral("c1")), s);
    // The customer's subscription gets a subject of its own, carrying it,
    // so the sessions it is used for can be counted against it.
    db->connection().exec("PRAGMA foreign_keys = OFF");
    db->connection().execute(
        "INSERT INTO subscriptions (id, customer_id, product_id, start_date) VALUES (7, 'c1', 'p', 0)");
    const qint64 subscriber = subjects().createIndividualSubject(QStringLiteral("c1"), std::nullopt, 7);
    EXPECT_NE(subscriber, s);
    EXPECT_EQ(subjects().createIndividualSubject(QStringLiteral("c1"), std::nullopt, 7), subscriber);
    EXPECT_EQ(count("SELECT subscription_id FROM attendance_subjects WHERE id = ?", {subscriber}), 7);
    const qint64 link = subjects().linkSubjectToEvent(e, s, now);
    // A live link exists, so its id is returned and no row is added, even though this call gives
    // no date.
    EXPECT_EQ(subjects().linkSubjectToEvent(e, s), link);
    subjects().unlinkSubjectFromEvent(e, s);
    EXPECT_TRUE(subjects().getSubjectIdsForEvent(e).empty());
    // Unlinking ends the old link for good: linking again makes a new row with a new id rather
    // than reviving the old one.
    EXPECT_NE(subjects().linkSubjectToEvent(e, s, now), link);
    // The id after the first link is the one just made. Calling again with a later date returns
    // that row and leaves its start at now, which the last line of the test checks.
    EXPECT_EQ(subjects().linkSubjectToEvent(e, s, now.addDays(3)), link + 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM event_subject_links WHERE deleted_at IS NULL"), 1);
    EXPECT_EQ(subjects().getSubjectIdsForEvent(e), std::vector<qint64>{s});
    EXPECT_EQ(subjects().getStartingDatesForEvent(e).value(s), now);
}

TEST_F(AttendanceRecordsTest, TwoConnectionsCheckingInTheSameSubjectMakeOneRecord)
{
    const qint64 e = event(now.date(), std::nullopt, std::nullopt);
    const qint64 s = linked(e);
    const QString path = dir.filePath(QStringLiteral("app_test.db"));
    // The threads get a copy of the time, so they do not read the fixture's member while running.
    const QDateTime at = now;
    std::atomic<int> failures = 0;
    auto writer = [&] {
        try {
            // Each thread opens its own connection. Together they make 20 check-ins of one
            // subject, and one record may result.
            const auto own = AppDatabase::open(path);
            GenericAttendanceService service(*own, [at] { return at; });
            for (int i = 0; i < 10; ++i) service.checkIn(e, s, at);
        } catch (const std::exception&) {
            ++failures;
        }
    };
    std::thread first(writer);
    std::thread second(writer);
    first.join();
    second.join();
    // One record alone would not be enough: zero failures shows that a writer meeting the other's
    // lock still gets through instead of giving up with an error.
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM attendance_records WHERE subject_id = ?", {s}), 1);
}

}  // namespace
}  // namespace orvo
