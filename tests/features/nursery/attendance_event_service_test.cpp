// The event store on a real business file: what create and update write
// (every value given, none included), archive and restore, the commit of
// each write asking for its sync, rows read back as events, reads that never throw, and
// the day questions bounded by the event's own start and end dates.
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "app/data/tables/attendance_tables.h"
#include "app/features/nursery/services/attendance_event_service.h"
#include "app/models/business_rule_error.h"
#include "tests/features/nursery/local_zone.h"
#include "tests/features/nursery/school_fixture.h"
#include "tests/support/log_capture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvo {
namespace {

// Drives AttendanceEventService against a fresh database file in a temporary folder, one per test.
// Writes go through the service; their effect is read back either as raw columns with row() or as
// events through the service's own reads. The commits of each write are collected in `triggers`,
// so a test calls resetSync() first, then the write, then syncRequested(). Some tests change the
// table by direct SQL to reach states the service would not produce, such as a pushed row or a
// missing table.
class AttendanceEventServiceTest : public ::testing::Test {
protected:
    // The commit collector is bound only after the file is open, so whatever opening the database
    // commits is not collected. A folder that could not be made ends the setup before the open.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = AppDatabase::open(dir.filePath(QStringLiteral("app_test.db")));
        bound.emplace(&triggers);
    }
    // Ends the scope while `triggers` and the database still exist; the members are destroyed only
    // after this.
    void TearDown() override { bound.reset(); }

    // Needed after the creates that prepare a test, because they have already put the table in the
    // set and syncRequested() would be true whatever the next write did.
    void resetSync() { triggers.tables.clear(); }
    // Whether a commit since the last resetSync() wrote the events.
    [[nodiscard]] bool syncRequested() const { return triggers.tables.contains(QStringLiteral("attendance_events")); }

    // The result is dereferenced without a check, so `id` must be a stored row.
    [[nodiscard]] db::AttendanceEvent row(qint64 id) const { return *db->attendanceEvents().findByKey(id); }
    void markPushed(qint64 id) const
    {
        // Both values are ones a later write must change: a pushed flag to be cleared and a zero
        // time to be moved on. Without this, an event just created is already unpushed and a write
        // that forgot the flag would go unnoticed.
        db->connection().execute("UPDATE attendance_events SET is_pushed = 1, updated_at = 0 WHERE id = ?", {id});
    }

    // Nearly every field is given a value other than its default, so that a column lost on the way
    // shows up in a comparison. Each call builds equal values, which lets a test compare a stored
    // event with a second call.
    static AttendanceEventValues fullValues()
    {
        AttendanceEventValues v;
        v.name = QStringLiteral("Swimming");
        v.description = QStringLiteral("Bring a towel");
        v.eventType = EventType::recurring;
        v.location = Location{LocationType::virtual_, QStringLiteral("Pool"), QStringLiteral("Main street"),
                              QStringLiteral("https://meet")};
        TimeConstraint hours;
        hours.startTime = TimeConstraint::timeOfDay(QTime(9, 0));
        hours.endTime = TimeConstraint::timeOfDay(QTime(10, 30));
        v.timeConstraint = hours;
        v.capacity = 12;
        v.requiresCheckout = true;
        RecurrencePattern weekly;
        weekly.frequency = RecurrenceFrequency::weekly;
        // Days count from Monday as 1, so these are Mondays and Wednesdays; 3 March 2025, the
        // start below, is a Monday.
        weekly.daysOfWeek = std::vector<int>{1, 3};
        v.recurrencePattern = weekly;
        v.eventDate = QDateTime(QDate(2025, 3, 3), QTime(0, 0));
        v.recurrenceStartDate = QDateTime(QDate(2025, 3, 3), QTime(0, 0));
        v.recurrenceEndDate = QDateTime(QDate(2025, 6, 30), QTime(0, 0));
        v.color = QStringLiteral("#7B1FA2");
        return v;
    }

    // A stored event whose schedule is the given pattern (none: no pattern).
    qint64 scheduled(EventType type, std::optional<RecurrencePattern> pattern, QDate start, QDate end = {})
    {
        AttendanceEventValues v;
        v.name = QStringLiteral("Club");
        v.eventType = type;
        v.recurrencePattern = std::move(pattern);
        // The day's first moment is used instead of 00:00, which does not exist on some days in
        // some zones. `eventDate` stays unset, so the schedule rests on these two bounds alone.
        v.recurrenceStartDate = start.startOfDay();
        // A default QDate is invalid, and the event then has no end.
        if (end.isValid()) v.recurrenceEndDate = end.startOfDay();
        return service().createEvent(v);
    }

    // A new service for each call, so nothing kept in the service object can carry a value from a
    // write to the read that checks it.
    [[nodiscard]] AttendanceEventService service() const { return AttendanceEventService(*db); }

    // Declared before `bound`, which holds its address, and so destroyed after it.
    test::ReportedCommits triggers;
    std::optional<SyncTriggers::Scope> bound;
    // Declared before `db`, so the database is closed before the folder with its file is removed.
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
};

TEST_F(AttendanceEventServiceTest, CreateWritesEveryValueUnpushedAndAsksForSync)
{
    const AttendanceEventValues values = fullValues();
    const qint64 id = service().createEvent(values);
    EXPECT_TRUE(syncRequested());

    // The raw row shows the exact texts written for the enums and the pattern, which the event
    // read further down has already turned back into values.
    const db::AttendanceEvent r = row(id);
    EXPECT_EQ(r.eventType, QStringLiteral("recurring"));
    EXPECT_EQ(r.locationType, QStringLiteral("virtual"));
    EXPECT_EQ(r.recurrencePattern, values.recurrencePattern->toJsonText());
    EXPECT_EQ(r.createdBy, std::nullopt);
    EXPECT_FALSE(r.isPushed);

    const AttendanceEvent event = *service().getEventById(id);
    EXPECT_EQ(event.id, id);
    EXPECT_EQ(event.name, values.name);
    EXPECT_EQ(event.description, values.description);
    EXPECT_EQ(event.location, values.location);
    EXPECT_EQ(event.timeConstraint, values.timeConstraint);
    EXPECT_EQ(event.capacity, 12);
    EXPECT_TRUE(event.requiresCheckout);
    EXPECT_EQ(event.recurrencePattern, values.recurrencePattern);
    EXPECT_EQ(event.eventDate, values.eventDate);
    EXPECT_EQ(event.recurrenceEndDate, values.recurrenceEndDate);
    EXPECT_EQ(event.color, values.color);
    EXPECT_TRUE(event.isRecurring());
}

// Per-day hours are kept with the recurrence pattern and read back whole; an
// event without a pattern cannot hold them and is refused, nothing written.
TEST_F(AttendanceEventServiceTest, PerDayTimesAreStoredOrRefusedNeverDropped)
{
    AttendanceEventValues values = fullValues();
    values.timeConstraint->usePerDayTimes = true;
    // The keys are the pattern's two days. The last value of an entry marks an open-time day, so
    // Wednesday keeps its hours in store even though it is open.
    values.timeConstraint->dayTimeOverrides = std::map<int, DayTimeOverride>{
        {1, {TimeConstraint::timeOfDay(QTime(8, 0)), TimeConstraint::timeOfDay(QTime(9, 0)), false}},
        {3, {TimeConstraint::timeOfDay(QTime(11, 0)), TimeConstraint::timeOfDay(QTime(12, 0)), true}}};
    const qint64 id = service().createEvent(values);
    const AttendanceEvent stored = *service().getEventById(id);
    EXPECT_EQ(stored.timeConstraint, values.timeConstraint);
    // The hours travel with the pattern's text, yet the pattern read back equals the one given:
    // they are taken out again and do not leak into it.
    EXPECT_EQ(stored.recurrencePattern, values.recurrencePattern);

    // Switched off again: the pattern no longer carries them.
    EXPECT_TRUE(service().updateEvent(id, fullValues()));
    EXPECT_EQ(service().getEventById(id)->timeConstraint, fullValues().timeConstraint);

    // Still carries the per-day hours, but now has no pattern to keep them with.
    AttendanceEventValues once = values;
    once.eventType = EventType::oneTime;
    once.recurrencePattern.reset();
    resetSync();
    EXPECT_THROW(service().createEvent(once), BusinessRuleError);
    // The one event is the one created at the start of the test; the refused create left no row.
    EXPECT_EQ(service().getAllEventsIncludingArchived().size(), 1U);
    EXPECT_THROW(service().updateEvent(id, once), BusinessRuleError);
    // The stored event still has the hours of the last accepted update, so the refusal comes
    // before anything is written.
    EXPECT_EQ(service().getEventById(id)->timeConstraint, fullValues().timeConstraint) << "nothing changed";
    EXPECT_FALSE(syncRequested());
}

TEST_F(AttendanceEventServiceTest, UpdateWritesTheValuesGivenAndClearsWhatIsNone)
{
    const qint64 id = service().createEvent(fullValues());
    markPushed(id);
    resetSync();

    // Only the name is set. An update replaces the whole event and does not merge, so every field
    // left at none must clear its column, and the type falls back to its default, one-time.
    AttendanceEventValues cleared;
    cleared.name = QStringLiteral("Swimming (off)");
    ASSERT_TRUE(service().updateEvent(id, cleared));
    EXPECT_TRUE(syncRequested());

    const db::AttendanceEvent r = row(id);
    EXPECT_EQ(r.name, cleared.name);
    EXPECT_EQ(r.eventType, QStringLiteral("oneTime"));
    // Checks for a real NULL, not for an empty text or a zero. For capacity the difference
    // matters: none means unlimited, while 0 would be a number of places.
    for (const auto& [column, value] : std::vector<std::pair<const char*, bool>>{
             {"description", r.description.has_value()}, {"capacity (unlimited)", r.capacity.has_value()},
             {"location_type", r.locationType.has_value()}, {"location_name", r.locationName.has_value()},
             {"start_time", r.startTime.has_value()}, {"recurrence_pattern", r.recurrencePattern.has_value()},
             {"event_date", r.eventDate.has_value()}, {"recurrence_start_date", r.recurrenceStartDate.has_value()},
             {"recurrence_end_date", r.recurrenceEndDate.has_value()}, {"color", r.color.has_value()}})
        EXPECT_FALSE(value) << column;
    EXPECT_FALSE(r.isOpenTime);
    EXPECT_FALSE(r.requiresCheckout);
    EXPECT_FALSE(r.isPushed);
    EXPECT_GT(r.updatedAt.toSecsSinceEpoch(), 0) << "updated_at moved to now";

    resetSync();
    // The file holds a single event, so this id cannot exist. The update reports false and commits
    // nothing to sync.
    EXPECT_FALSE(service().updateEvent(id + 100, cleared));
    EXPECT_FALSE(syncRequested());
}

TEST_F(AttendanceEventServiceTest, ArchiveAndRestoreAreRepeatableAndMissingIdsReportFalse)
{
    const qint64 id = service().createEvent(fullValues());
    const qint64 other = service().createEvent(fullValues());
    markPushed(id);
    resetSync();

    ASSERT_TRUE(service().deleteEvent(id));
    EXPECT_TRUE(syncRequested());
    EXPECT_FALSE(row(id).isPushed);
    // Two archivings in a row can fall in the same second and leave equal times. Setting the first
    // one to 5 makes the second write visible.
    db->connection().execute("UPDATE attendance_events SET deleted_at = 5 WHERE id = ?", {id});
    EXPECT_TRUE(service().deleteEvent(id)) << "archiving twice";
    EXPECT_GT(row(id).deletedAt->toSecsSinceEpoch(), 5) << "deleted_at moved to now";

    EXPECT_EQ(service().getAllEvents().size(), 1u);
    EXPECT_EQ(service().getAllEvents().front().id, other);
    EXPECT_EQ(service().getAllEventsIncludingArchived().size(), 2u);
    // The lookup by id does not filter archived events, unlike getAllEvents(), so an old event can
    // still be opened and restored.
    EXPECT_TRUE(service().getEventById(id)->deletedAt.has_value()) << "an archived event is still found";

    ASSERT_TRUE(service().restoreEvent(id));
    EXPECT_EQ(row(id).deletedAt, std::nullopt);
    EXPECT_EQ(service().getAllEvents().size(), 2u);

    resetSync();
    EXPECT_FALSE(service().deleteEvent(999));
    EXPECT_FALSE(service().restoreEvent(999));
    EXPECT_FALSE(syncRequested());
}

TEST_F(AttendanceEventServiceTest, RowsBecomeEventsLeniently)
{
    // The row is built in memory and handed to the static conversion, so texts the service itself
    // would not write can be tried.
    db::AttendanceEvent r;
    r.name = QStringLiteral("Old row");
    // Not the stored spelling, which is "oneTime"; an unknown type is read as one-time.
    r.eventType = QStringLiteral("one_time");
    r.locationName = QStringLiteral("Hall");  // no location_type: no location
    // Valid JSON, but an array and not an object, so it gives no pattern.
    r.recurrencePattern = QStringLiteral("[]");
    EXPECT_EQ(AttendanceEventService::_toDomainModel(r).eventType, EventType::oneTime);
    EXPECT_EQ(AttendanceEventService::_toDomainModel(r).location, std::nullopt);
    EXPECT_EQ(AttendanceEventService::_toDomainModel(r).timeConstraint, std::nullopt) << "null times, not open";
    EXPECT_EQ(AttendanceEventService::_toDomainModel(r).recurrencePattern, std::nullopt);

    // The open flag alone is enough for a time constraint, even with both times null.
    r.isOpenTime = true;
    // With a type present the location appears, and the name set above comes with it. The unknown
    // type reads as physical.
    r.locationType = QStringLiteral("hybrid");
    const AttendanceEvent open = AttendanceEventService::_toDomainModel(r);
    ASSERT_TRUE(open.timeConstraint);
    EXPECT_TRUE(open.timeConstraint->isOpenTime);
    EXPECT_EQ(open.timeConstraint->startTime, std::nullopt);
    EXPECT_FALSE(open.timeConstraint->usePerDayTimes);
    ASSERT_TRUE(open.location);
    EXPECT_EQ(open.location->type, LocationType::physical);
    EXPECT_EQ(open.location->name, QStringLiteral("Hall"));
}

TEST_F(AttendanceEventServiceTest, ReadsNeverThrow)
{
    const qint64 id = service().createEvent(fullValues());
    // With the table renamed, each statement on it fails while the connection itself stays usable.
    db->connection().execute("ALTER TABLE attendance_events RENAME TO attendance_events_gone");
    EXPECT_EQ(service().getEventById(id), std::nullopt);
    EXPECT_TRUE(service().getAllEvents().empty());
    EXPECT_TRUE(service().getAllEventsIncludingArchived().empty());
    // 3 March 2025 is a Monday and the event's first day, so this would be true with the table in
    // place. The false here stands for the failed read.
    EXPECT_FALSE(service().isValidEventDate(QDate(2025, 3, 3), id));
    EXPECT_EQ(service().getFirstEventOccurrenceFromDate(id, QDate(2025, 3, 3)), std::nullopt);
    EXPECT_TRUE(service().getRecurringEventInstances(id, QDate(2025, 3, 1), QDate(2025, 3, 31)).empty());
    EXPECT_THROW(service().createEvent(fullValues()), std::exception) << "writes report their failure";
}

// Pages read events on every refresh: a read adds nothing to the log while it
// works, a failed one says which event and why, and a write is one line.
TEST_F(AttendanceEventServiceTest, ReadsKeepTheLogQuietAndWritesTakeOneLine)
{
    test::LogCapture log;
    ASSERT_TRUE(log.isValid());
    // Taken before the write, so lines already in the log are not counted as its own.
    const QString before = log.text();
    const qint64 id = service().createEvent(fullValues());
    EXPECT_EQ(log.text().mid(before.size()).count(QLatin1Char('\n')), 1) << log.text().mid(before.size()).toStdString();

    const QString written = log.text();
    // Repeated, so that a line written only on a later read would show too.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(service().getEventById(id));
        ASSERT_EQ(service().getAllEvents().size(), 1u);
    }
    EXPECT_EQ(log.text(), written) << log.text().mid(written.size()).toStdString();

    db->connection().execute("ALTER TABLE attendance_events RENAME TO attendance_events_gone");
    EXPECT_EQ(service().getEventById(id), std::nullopt);
    const QString failure = log.text().mid(written.size());
    EXPECT_TRUE(failure.contains(QStringLiteral("Error getting event %1").arg(id))) << failure.toStdString();
    // The message with the event's id does not name the table, so finding it proves that the
    // database's own error text was logged as well.
    EXPECT_TRUE(failure.contains(QStringLiteral("attendance_events"))) << "the cause: " << failure.toStdString();
}

TEST_F(AttendanceEventServiceTest, FirstOccurrenceFromToday)
{
    // Read once, so all dates of the test are counted from the same day.
    const QDate today = QDate::currentDate();
    AttendanceEventValues once;
    once.name = QStringLiteral("Trip");
    once.eventDate = QDateTime(today.addDays(-1), QTime(10, 0));
    const qint64 yesterday = service().createEvent(once);
    once.eventDate = QDateTime(today, QTime(10, 0));
    const qint64 todays = service().createEvent(once);
    RecurrencePattern daily;
    // The search forward is limited: a start 365 days ahead is found below, and one 400 days ahead
    // is not.
    const qint64 farAhead = scheduled(EventType::recurring, daily, today.addDays(400));
    const qint64 withinYear = scheduled(EventType::recurring, daily, today.addDays(365));

    EXPECT_EQ(service().getFirstEventOccurrenceFromDate(yesterday, today), std::nullopt);
    // The answer is the start of the day, not the event's 10:00.
    EXPECT_EQ(service().getFirstEventOccurrenceFromDate(todays, today), today.startOfDay());
    EXPECT_EQ(service().getFirstEventOccurrenceFromDate(farAhead, today), std::nullopt);
    EXPECT_EQ(service().getFirstEventOccurrenceFromDate(withinYear, today), today.addDays(365).startOfDay());
    EXPECT_EQ(service().getFirstEventOccurrenceFromDate(12345, today), std::nullopt);
    EXPECT_TRUE(service().isValidEventDate(today, todays));
    EXPECT_FALSE(service().isValidEventDate(today, yesterday));
}

TEST_F(AttendanceEventServiceTest, DaysLieWithinTheEventsStartAndEnd)
{
    // Set before any date is built, because startOfDay() depends on the local zone.
    test::LocalZone beirut("Asia/Beirut");
    RecurrencePattern sundays;
    sundays.frequency = RecurrenceFrequency::weekly;
    sundays.daysOfWeek = std::vector<int>{7};
    const qint64 weekly = scheduled(EventType::recurring, sundays, QDate(2025, 3, 16));
    // Clocks in Beirut went from 00:00 to 01:00 on this Sunday. A check that compared plain
    // midnights could miss the day.
    EXPECT_TRUE(service().isValidEventDate(QDate(2025, 3, 30), weekly)) << "the day without midnight";
    EXPECT_FALSE(service().isValidEventDate(QDate(2025, 3, 29), weekly));

    const qint64 bounded = scheduled(EventType::recurring, RecurrencePattern{}, QDate(2025, 3, 28), QDate(2025, 4, 2));
    const auto instances = service().getRecurringEventInstances(bounded, QDate(2025, 3, 1), QDate(2025, 4, 30));
    ASSERT_EQ(instances.size(), 6u) << "28 March to 2 April";
    // Counted from 28 March, index 2 is 30 March, whose first moment is 01:00. The day is neither
    // skipped nor moved to its neighbour.
    EXPECT_EQ(instances[2], QDateTime(QDate(2025, 3, 30), QTime(1, 0)));
    EXPECT_FALSE(service().isValidEventDate(QDate(2025, 4, 3), bounded));

    // An interval needs no pattern: each day from start to end counts, both ends included.
    const qint64 interval = scheduled(EventType::scheduledInterval, std::nullopt, QDate(2025, 3, 10), QDate(2025, 3, 20));
    for (const auto& [date, valid] : std::vector<std::pair<QDate, bool>>{
             {QDate(2025, 3, 9), false}, {QDate(2025, 3, 10), true}, {QDate(2025, 3, 20), true}, {QDate(2025, 3, 21), false}})
        EXPECT_EQ(service().isValidEventDate(date, interval), valid) << date.toString(Qt::ISODate).toStdString();
    // Asked from before the interval, the answer is its first day; asked from the day after its
    // end, there is none.
    EXPECT_EQ(service().getFirstEventOccurrenceFromDate(interval, QDate(2025, 3, 1)), QDate(2025, 3, 10).startOfDay());
    EXPECT_EQ(service().getFirstEventOccurrenceFromDate(interval, QDate(2025, 3, 21)), std::nullopt);
    // Instances belong to recurring events, so an interval gives none although its days are valid.
    EXPECT_TRUE(service().getRecurringEventInstances(interval, QDate(2025, 3, 1), QDate(2025, 3, 31)).empty());
}

}  // namespace
}  // namespace orvo
