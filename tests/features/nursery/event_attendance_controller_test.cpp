// Taking attendance for one day without widgets, on a real business file in
// Beirut: who is expected that day, the figures and filters, session limits
// at single and bulk check-in, capacity, days that are not occurrences, a
// slow load of an earlier day, and navigation.
#include "app/data/app_database.h"
#include "app/features/nursery/services/attendance_subject_service.h"
#include "app/features/nursery/services/event_attendance_controller.h"
#include "app/features/nursery/services/generic_attendance_service.h"
#include "tests/features/nursery/attendance_day_fixture.h"
#include "tests/support/try_wait.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace orvo {
namespace {

// Runs EventAttendanceController the way a page would: create it for an event and a day, load,
// act, then read its subjects, figures and notices. Reading a day happens in the background on a
// separate database connection, so a test waits until nothing is in flight before it checks
// results. Notices are captured by a signal spy that the fixture shares with the controller made
// last. Records and links are mostly written before the controller loads, since it works from what
// it has read. Where it matters that something was or was not stored, the tables are queried
// directly.
class EventAttendanceControllerTest : public test::AttendanceDayFixture {
protected:
    // The given day takes the place of today's date, which keeps the tests independent of the
    // clock. The spy is replaced on each call, so the notice helpers speak for the latest
    // controller only, and it is attached after construction.
    std::unique_ptr<EventAttendanceController> controller(qint64 eventId, QDate day,
                                                          EventAttendanceController::DayReader reader = {})
    {
        EventAttendanceController::Options o;
        o.today = day;
        // The worker opens its own connection to the same file. The path is copied into the
        // function, so running it does not depend on the fixture's member.
        o.workerDatabase = [p = path] { return AppDatabase::open(p); };
        o.dayReader = std::move(reader);
        auto c = std::make_unique<EventAttendanceController>(*db, stored(eventId), std::move(o));
        spy = std::make_unique<QSignalSpy>(c.get(), &EventAttendanceController::notify);
        return c;
    }
    static void loaded(EventAttendanceController& c)
    {
        c.load();
        ORVO_TRY_VERIFY_WITH_TIMEOUT(c.inFlight() == 0, 10000);
    }
    // Waits without starting a load. Needed after an action whose result is written or read in the
    // background; checking sooner could still see the previous state.
    static void settle(EventAttendanceController& c) { ORVO_TRY_VERIFY_WITH_TIMEOUT(c.inFlight() == 0, 10000); }
    // The signal carries the kind first and the text second. The last notice stays until another
    // arrives, so an action that gives none leaves the earlier text in place.
    [[nodiscard]] QString lastNotice() const { return spy->isEmpty() ? QString() : spy->last().at(1).toString(); }
    // Counts live records over all days of the event, straight from the table and not from the
    // controller's loaded state.
    [[nodiscard]] qint64 presentRecords(qint64 eventId) const
    {
        return count("SELECT COUNT(*) FROM attendance_records WHERE event_id = ? AND status = 'present' "
                     "AND deleted_at IS NULL", {eventId});
    }

    std::unique_ptr<QSignalSpy> spy;
};

TEST_F(EventAttendanceControllerTest, ASubjectStartingTomorrowWaitsUntilItsDay)
{
    const qint64 swim = event(today);
    linkedContact(swim, "c1", "Ann", today);
    // Bob starts the day after the one shown. He is therefore held apart as a future subject and
    // is missing from the total, which is 1 and not 2.
    linkedContact(swim, "c2", "Bob", tomorrow.addDays(1));
    auto c = controller(swim, tomorrow);
    loaded(*c);
    ASSERT_EQ(c->subjects().size(), 1u);
    EXPECT_EQ(c->subjects()[0].displayName(), "Ann");
    ASSERT_EQ(c->futureSubjects().size(), 1u);
    EXPECT_EQ(c->stats().total, 1);

    // Selecting a day starts the load by itself. On Bob's own starting day he moves to the
    // expected subjects.
    c->selectDay(tomorrow.addDays(1));
    settle(*c);
    EXPECT_EQ(c->subjects().size(), 2u);
    EXPECT_TRUE(c->futureSubjects().empty());
}

TEST_F(EventAttendanceControllerTest, ADayThatIsNoOccurrenceRefusesCheckIns)
{
    // A single occurrence five days after the day shown. Ann's link starts on the day shown, so
    // she is listed even though the event does not take place then.
    const qint64 once = event(tomorrow.addDays(5), false);
    const qint64 ann = linkedContact(once, "c1", "Ann", tomorrow);
    auto c = controller(once, tomorrow);
    loaded(*c);
    EXPECT_FALSE(c->isValidDate());
    ASSERT_EQ(c->filteredSubjects().size(), 1u);

    c->bulkCheckIn();
    EXPECT_EQ(lastNotice(), "This date is not a scheduled occurrence for this event");
    c->bulkMarkAbsent();
    c->checkIn(c->subjects()[0]);
    // The query does not filter deleted rows, so it also rules out a record that was written and
    // then taken back.
    EXPECT_EQ(count("SELECT COUNT(*) FROM attendance_records WHERE subject_id = ?", {ann}), 0);
    // The refusals come before any background work is started, so there is nothing to wait for.
    EXPECT_EQ(c->inFlight(), 0);
}

TEST_F(EventAttendanceControllerTest, UsageAndTheLimitAreReadOncePerLoad)
{
    const qint64 swim = event(today);
    const auto [threeSub, three] = linkedSubscriber(swim, 4, today);
    const auto [fourSub, four] = linkedSubscriber(swim, 4, today, "Sami");
    // The records begin two days after today, which leaves the day shown without one. Three
    // records are made for the first subscriber and four for the second, each against a limit of
    // 4. They lie on later days and still count as used.
    for (int i = 2; i <= 4; ++i) record(swim, three, today.addDays(i), "present");
    for (int i = 2; i <= 5; ++i) record(swim, four, today.addDays(i), "present");
    auto c = controller(swim, tomorrow);
    loaded(*c);

    const SubjectCardInfo threeCard = c->cardInfo(three);
    ASSERT_TRUE(threeCard.usage);
    EXPECT_EQ(threeCard.usage->usedSessions, 3);
    // 4 allowed less 3 used leaves 1, which is shown as yellow but still allows a check-in. The
    // second subscriber has 4 less 4, which is red and at the limit.
    EXPECT_EQ(threeCard.usage->remainingSessions, 1);
    EXPECT_EQ(threeCard.usage->status, SessionStatus::yellow);
    EXPECT_FALSE(threeCard.limitReached);
    const SubjectCardInfo fourCard = c->cardInfo(four);
    ASSERT_TRUE(fourCard.usage);
    EXPECT_EQ(fourCard.usage->remainingSessions, 0);
    EXPECT_EQ(fourCard.usage->status, SessionStatus::red);
    EXPECT_TRUE(fourCard.limitReached);

    // At the limit the page is asked to decide; nothing is written.
    for (const AttendanceSubject& s : c->subjects()) {
        if (s.id != four) continue;
        // At the limit the call returns the usage and the subscription id in its outcome, so that
        // the caller can ask what to do.
        const CheckInOutcome outcome = c->checkIn(s);
        ASSERT_TRUE(outcome.limitUsage);
        EXPECT_EQ(outcome.subscriptionId, fourSub);
        EXPECT_EQ(outcome.limitUsage->sessionLimit, 4);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM attendance_records WHERE subject_id = ? AND attendance_date = ?",
                    {four, tomorrow.startOfDay().toSecsSinceEpoch()}),
              0);
    (void)threeSub;
}

TEST_F(EventAttendanceControllerTest, BulkCheckInSkipsAndNamesASubscriberAtTheLimit)
{
    const qint64 swim = event(today);
    linkedContact(swim, "c1", "Ann", today);
    linkedContact(swim, "c2", "Bob", today);
    const auto [sub, subscriber] = linkedSubscriber(swim, 1, today);
    // One record on another day uses up the limit of 1, so the subscriber is at the limit on the
    // day shown without having a record there.
    record(swim, subscriber, today.addDays(3), "present");
    auto c = controller(swim, tomorrow);
    loaded(*c);

    c->bulkCheckIn();
    settle(*c);
    // Of three listed subjects two are checked in. The subscriber's record of another day does not
    // enter this day's figures.
    EXPECT_EQ(c->stats().present, 2);
    EXPECT_EQ(c->recordFor(subscriber), nullptr);
    EXPECT_EQ(lastNotice(), "Checked in 2 subjects. Session limit reached, not checked in: Rana");
    // Leaving somebody out turns the notice into a warning, although two check-ins succeeded.
    EXPECT_EQ(spy->last().at(0).value<NoticeKind>(), NoticeKind::warning);
    (void)sub;
}

TEST_F(EventAttendanceControllerTest, CapacityStopsANewRecordButNotAnAbsentSubjectTurningPresent)
{
    const qint64 swim = event(today, true, 1);
    const qint64 ann = linkedContact(swim, "c1", "Ann", today);
    const qint64 bob = linkedContact(swim, "c2", "Bob", today);
    auto c = controller(swim, tomorrow);
    loaded(*c);
    // Returns a copy, so the subject stays valid while the controller reloads its list. An id that
    // is not listed gives an empty subject.
    const auto subject = [&](qint64 id) {
        for (const AttendanceSubject& s : c->subjects())
            if (s.id == id) return s;
        return AttendanceSubject{};
    };
    c->checkIn(subject(ann));
    // Ann's check-in has to be finished first: the refusal of Bob depends on her place being
    // taken.
    settle(*c);
    // The notice is checked without waiting, because a full event is refused within the call
    // itself.
    c->checkIn(subject(bob));
    EXPECT_EQ(lastNotice(), "Error: Event capacity reached (1). Cannot check in more participants.");
    EXPECT_EQ(spy->last().at(0).value<NoticeKind>(), NoticeKind::error);

    // An absence takes no place, so it is accepted although the event is full. It also gives Bob a
    // record, and that is what lets the next check-in through: a change to an existing record is
    // not held back by the capacity, and the event of 1 then has two present.
    c->markAbsent(subject(bob));
    settle(*c);
    c->checkIn(subject(bob));
    settle(*c);
    ASSERT_NE(c->recordFor(bob), nullptr);
    EXPECT_EQ(c->recordFor(bob)->status, "present");
    EXPECT_EQ(lastNotice(), "Bob checked in");
}

// A full event refuses the rest of a bulk check-in: the message names them
// as a warning instead of a success for the ones that got in.
TEST_F(EventAttendanceControllerTest, BulkCheckInNamesWhomAFullEventRefused)
{
    const qint64 swim = event(today, true, 1);
    const qint64 ann = linkedContact(swim, "c1", "Ann", today);
    const qint64 bob = linkedContact(swim, "c2", "Bob", today);
    auto c = controller(swim, tomorrow);
    loaded(*c);

    // Both subjects are free to check in when the bulk action starts, and the single place goes to
    // Ann. Bob is then refused, and the notice gives the reason after his name.
    c->bulkCheckIn();
    settle(*c);
    EXPECT_EQ(presentRecords(swim), 1);
    ASSERT_NE(c->recordFor(ann), nullptr);
    EXPECT_EQ(c->recordFor(bob), nullptr);
    EXPECT_EQ(lastNotice(), "Checked in 1 subjects. Not checked in: Bob (Event capacity reached (1). Cannot check in "
                            "more participants.)");
    EXPECT_EQ(spy->last().at(0).value<NoticeKind>(), NoticeKind::warning);
}

// The day's figures are of the subjects listed: a record of a subject since
// removed from the event, or of one that starts later, counts nowhere.
TEST_F(EventAttendanceControllerTest, TheFiguresCountOnlyTheListedSubjects)
{
    const qint64 swim = event(today);
    const qint64 ann = linkedContact(swim, "c1", "Ann", today);
    const qint64 bob = linkedContact(swim, "c2", "Bob", today);
    const qint64 cy = linkedContact(swim, "c3", "Cy", tomorrow.addDays(1));
    record(swim, ann, tomorrow, "present");
    record(swim, bob, tomorrow, "present");
    record(swim, cy, tomorrow, "absent");
    // Unlinked only after his record was written, so the record remains while the subject is no
    // longer listed.
    AttendanceSubjectService(*db).unlinkSubjectFromEvent(swim, bob);
    auto c = controller(swim, tomorrow);
    loaded(*c);

    const AttendanceStats s = c->stats();
    // Three records exist for the day, but only Ann is listed. Bob's would make present 2, and
    // Cy's would make absent 1.
    EXPECT_EQ(s.total, 1);
    EXPECT_EQ(s.present, 1);
    EXPECT_EQ(s.absent, 0);
    EXPECT_EQ(s.notCheckedIn, 0);
    EXPECT_EQ(s.capacityUsed, 1);
    EXPECT_EQ(s.capacityStatus, 100);
}

// Before its starting date a subject is not expected: moving the date later
// takes back the absences the days before it were given automatically,
// while an arrival and an absence marked by hand stay.
TEST_F(EventAttendanceControllerTest, AStartingDateMovedLaterTakesBackTheAutomaticAbsencesBeforeIt)
{
    const qint64 swim = event(today.addDays(-5));
    const qint64 ann = linkedContact(swim, "c1", "Ann", today.addDays(-5));
    GenericAttendanceService records(*db);
    // The event began five days ago, so the five days before today are filled with absences and
    // today is not. The next steps turn the fourth day back into an arrival and give the third its
    // own notes.
    ASSERT_EQ(records.autoMarkAbsentForAllPastDates(swim), 5);
    (void)records.checkIn(swim, ann, today.addDays(-4).startOfDay());
    db->connection().execute("UPDATE attendance_records SET notes = 'Ill' WHERE attendance_date = ?",
                             {today.addDays(-3).startOfDay().toSecsSinceEpoch()});
    auto c = controller(swim, today);
    loaded(*c);
    ASSERT_EQ(c->subjects().size(), 1u);
    // With the start moved to two days ago, the days five, four and three back lie before it. Only
    // day five still has an untouched automatic absence, so one record is taken back.
    c->updateStartingDate(c->subjects()[0], today.addDays(-2));
    settle(*c);
    // Counts live records only; one taken back still has its row but no longer matches.
    const auto liveOn = [&](int daysAgo, const char* status) {
        return count("SELECT COUNT(*) FROM attendance_records WHERE subject_id = ? AND status = ? AND "
                     "deleted_at IS NULL AND attendance_date = ?",
                     {ann, QString::fromLatin1(status), today.addDays(-daysAgo).startOfDay().toSecsSinceEpoch()});
    };
    EXPECT_EQ(liveOn(5, "absent"), 0) << "before the new start: taken back";
    EXPECT_EQ(liveOn(4, "present"), 1) << "an arrival stays";
    EXPECT_EQ(liveOn(3, "absent"), 1) << "an absence with its own notes stays";
    EXPECT_EQ(liveOn(2, "absent"), 1) << "from the new start on: kept";
    EXPECT_EQ(liveOn(1, "absent"), 1);
    // The removed absence is marked as deleted and as not yet pushed, so that the sync can pass
    // the deletion on. Removing the row outright would leave nothing to send.
    EXPECT_EQ(count("SELECT COUNT(*) FROM attendance_records WHERE deleted_at IS NOT NULL AND is_pushed = 0"), 1)
        << "kept as a deleted row for the sync";
    EXPECT_EQ(lastNotice(), "Starting date updated successfully");
}

TEST_F(EventAttendanceControllerTest, LateCountsAsNotCheckedInYetOnlyAllShowsIt)
{
    const qint64 swim = event(today, true, 4);
    const qint64 ann = linkedContact(swim, "c1", "Ann", today);
    const qint64 bob = linkedContact(swim, "c2", "Bob", today);
    linkedContact(swim, "c3", "Joanne Smith", today);
    record(swim, ann, tomorrow, "late");
    record(swim, bob, tomorrow, "present");
    auto c = controller(swim, tomorrow);
    loaded(*c);

    const AttendanceStats s = c->stats();
    EXPECT_EQ(s.total, 3);
    EXPECT_EQ(s.present, 1);
    // Ann, who is late, and Joanne, who has no record, make 2. The filter of the same name lists
    // Joanne alone, so this figure and that list differ by the late ones.
    EXPECT_EQ(s.notCheckedIn, 2);
    EXPECT_EQ(s.capacityTotal, 4);
    // One present of 4 places is 25 percent.
    EXPECT_EQ(s.capacityStatus, 25);

    struct Case {
        const char* filter;
        const char* search;
        std::vector<QString> names;
    };
    // The search ignores case and matches inside a name: "AN" finds Ann and also Joanne. Filter
    // and search apply together.
    for (const Case& k : {Case{"all", "", {"Ann", "Bob", "Joanne Smith"}}, Case{"not_checked_in", "", {"Joanne Smith"}},
                          Case{"present", "", {"Bob"}}, Case{"all", "AN", {"Ann", "Joanne Smith"}},
                          Case{"absent", "", {}}}) {
        // Both settings persist in the controller, so both are set in each round. The list follows
        // at once, without a new load.
        c->setStatusFilter(QString::fromLatin1(k.filter));
        c->setSearchQuery(QString::fromLatin1(k.search));
        std::vector<QString> names;
        for (const AttendanceSubject& subject : c->filteredSubjects()) names.push_back(subject.displayName());
        EXPECT_EQ(names, k.names) << k.filter << " " << k.search;
    }
    // With "present" shown there is nobody to check in.
    c->setSearchQuery({});
    // The bulk action works on the subjects being shown, so the filter decides whom it can reach.
    c->setStatusFilter("present");
    c->bulkCheckIn();
    EXPECT_EQ(lastNotice(), "No subjects to check in");
}

TEST_F(EventAttendanceControllerTest, ASlowLoadOfTheEarlierDayLandsFirstOrLastButTheNewDayStays)
{
    const qint64 swim = event(today);
    // Ann starts on the later day, so that day lists one subject and the slow day none. If the
    // slow result replaced the newer one, the list would become empty.
    linkedContact(swim, "c1", "Ann", tomorrow.addDays(1));
    // The semaphore starts with nothing to acquire, so the first read blocks until it is released.
    // It is shared with the reader, which runs on a worker and needs it to stay alive.
    auto release = std::make_shared<QSemaphore>();
    const QDate slowDay = tomorrow;
    auto c = controller(swim, tomorrow, [release, slowDay](AppDatabase& db, const AttendanceEvent& e, QDate day) {
        if (day == slowDay) release->acquire();
        // Apart from the delay the real reading is used, so the results are the ones a normal load
        // would give.
        return EventAttendanceController::readDay(db, e, day);
    });
    c->load();
    c->selectDay(tomorrow.addDays(1));
    // Two loads are started and one is held back, so a count of 1 means that the newer day has
    // arrived while the earlier one is still waiting.
    ORVO_TRY_VERIFY_WITH_TIMEOUT(c->inFlight() == 1, 10000);
    EXPECT_EQ(c->day().day, tomorrow.addDays(1));
    EXPECT_EQ(c->subjects().size(), 1u);
    // Only now can the earlier load finish. It arrives last, and the day and its list must stay as
    // they are.
    release->release();
    settle(*c);
    EXPECT_EQ(c->day().day, tomorrow.addDays(1));
    EXPECT_EQ(c->subjects().size(), 1u);
    EXPECT_FALSE(c->loading());
}

TEST_F(EventAttendanceControllerTest, NavigationMovesWithinTheListAndLoadsNothingMore)
{
    const qint64 a = event(today, true, {}, "A");
    const qint64 b = event(today, true, {}, "B");
    // The options are filled in by hand because the helper sets neither the list of events nor the
    // position in it.
    EventAttendanceController::Options o;
    o.events = {stored(a), stored(b)};
    o.currentIndex = 0;
    o.today = tomorrow;
    o.workerDatabase = [p = path] { return AppDatabase::open(p); };
    EventAttendanceController c(*db, stored(a), std::move(o));
    EXPECT_TRUE(c.hasNavigation());
    // The position is 0, the first of two, so there is nothing before it. One step forward reaches
    // the last event, and from there no further step is possible.
    EXPECT_FALSE(c.navigatePrevious());
    const auto next = c.navigateNext();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->name, "B");
    EXPECT_FALSE(c.canGoNext());
    // After the controller has moved on to another event, a load starts no background work, so the
    // count is checked without waiting.
    c.load();
    EXPECT_EQ(c.inFlight(), 0);
}

TEST_F(EventAttendanceControllerTest, MonthMarkersComeFromTheEventsDays)
{
    const qint64 once = event(QDate(2026, 1, 31), false);
    auto c = controller(once, tomorrow);
    // The date passed in only selects the month: 10 January gives the markers of January, where
    // the single occurrence is on the 31st. No load is needed first.
    const QSet<QDate>& january = c->occurrencesInMonthOf(QDate(2026, 1, 10));
    EXPECT_EQ(january, QSet<QDate>{QDate(2026, 1, 31)});
    EXPECT_TRUE(c->occurrencesInMonthOf(QDate(2026, 2, 1)).isEmpty());
}

}  // namespace
}  // namespace orvo
