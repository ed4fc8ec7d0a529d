/*
 * Records who came to an event on a local day, who left and who was absent, and reads this back as
 * lists and counts. Check-in, check-out and absence writes look up the subject's record of the day
 * in a transaction, decide from what they find, and after the commit queue the group statistics of
 * that event and day. A separate path fills ended sessions with absences for expected subjects
 * without a record, under a fixed note by which they can be withdrawn later. Reads for a student
 * or contact first resolve the person to subject ids, then merge those subjects' records.
 */
#include "app/features/nursery/services/generic_attendance_service.h"

#include "app/features/nursery/services/logged_calls.h"

#include "app/core/app_logger.h"
#include "app/core/user_session.h"
#include "app/data/app_database.h"
#include "app/data/queries/local_day.h"
#include "app/data/tables/app_database_base.h"
#include "app/features/nursery/services/attendance_event_service.h"
#include "app/features/nursery/services/attendance_subject_service.h"
#include "app/features/nursery/services/group_attendance_stats_service.h"
#include "app/models/business_rule_error.h"
#include "app/services/sync/auto_sync_service.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QThread>

#include <algorithm>

namespace orvo {
namespace {

// recordOf reads these by position, 0 to 10, so the order here and the indexes there change
// together.
constexpr const char* kColumns =
    "id, event_id, subject_id, attendance_date, check_in_time, check_out_time, status, notes, is_bonus_session, "
    "checked_in_by, checked_out_by";
// Besides informing the reader, this text identifies automatic absences:
// withdrawAutoAbsencesBefore compares notes with it exactly. Rows stored under the present wording
// would no longer be found if it changed.
constexpr const char* kAutoAbsentNote = "Auto-marked absent (session expired)";

// NULL means the moment has not been recorded; without this test it could be taken for a real time
// in 1970.
std::optional<QDateTime> timeAt(const sql::SqlValue& value)
{
    if (value.isNull()) return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(value.integer());
}

AttendanceRecord recordOf(const sql::ResultRow& row)
{
    AttendanceRecord r;
    r.id = row.valueAt(0).integer();
    r.eventId = row.valueAt(1).integer();
    r.subjectId = row.valueAt(2).integer();
    r.attendanceDate = QDateTime::fromSecsSinceEpoch(row.valueAt(3).integer());
    r.checkInTime = timeAt(row.valueAt(4));
    r.checkOutTime = timeAt(row.valueAt(5));
    // A NULL status becomes an empty string, while NULL notes and names stay unset. countByStatus
    // then counts such a record in the total and under an empty key.
    r.status = row.valueAt(6).isNull() ? QString() : row.valueAt(6).text();
    if (!row.valueAt(7).isNull()) r.notes = row.valueAt(7).text();
    r.isBonusSession = !row.valueAt(8).isNull() && row.valueAt(8).integer() != 0;
    if (!row.valueAt(9).isNull()) r.checkedInBy = row.valueAt(9).text();
    if (!row.valueAt(10).isNull()) r.checkedOutBy = row.valueAt(10).text();
    return r;
}

QString hhmm(const QDateTime& value) { return value.toString(QStringLiteral("HH:mm")); }

// The record's notes with one more line of its history.
QString withNoteLine(const std::optional<QString>& notes, const QString& line)
{
    // Notes of nothing but white space are replaced rather than extended, so the history does not
    // begin with a blank line.
    return notes && !notes->trimmed().isEmpty() ? *notes + QLatin1Char('\n') + line : line;
}

// An unknown user is stored as NULL, which recordOf turns back into an unset name, and not as an
// empty string.
sql::SqlValue byValue(const QString& by) { return by.isEmpty() ? sql::SqlValue() : sql::SqlValue(by); }

QString byText(const QString& by) { return by.isEmpty() ? QStringLiteral("an unknown user") : by; }

// Queries of one event's day write "+event_id" so that SQLite finds the rows
// by the date index (the day's few rows of all events) rather than by the
// event's (every record of its history, a day at a time: a year of absences
// read the event's records 365 times over).

// The newest live record of the subject on the day: older duplicates in a
// file written before the writes were serialised are ignored.
std::optional<AttendanceRecord> findOnDay(sql::Connection& c, qint64 eventId, qint64 subjectId, const LocalDay& day)
{
    // The day is a half-open range: its start belongs to it and its end does not, so a record
    // dated at the next midnight counts for the next day alone.
    const auto rows = c.query(std::string("SELECT ") + kColumns +
                                  " FROM attendance_records WHERE event_id = ? AND subject_id = ? AND deleted_at IS "
                                  "NULL AND attendance_date >= ? AND attendance_date < ? ORDER BY id DESC LIMIT 1",
                              {eventId, subjectId, day.start, day.end});
    if (rows.empty()) return std::nullopt;
    return recordOf(rows.front());
}

// Drops the seconds, so that 09:00:30 and 09:00:00 compare as the same minute in sessionEnd.
QTime minuteOf(const QDateTime& value) { return QTime(value.time().hour(), value.time().minute()); }

// "?, ?, ?" for a list of bound ids; the SQL text holds only placeholders.
std::string idPlaceholders(std::size_t count)
{
    // A count of 0 gives an empty string. Both callers return early for an empty id list, so no
    // query is built from it.
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += i == 0 ? "?" : ", ?";
    return out;
}

sql::Args idArgs(const std::vector<qint64>& ids)
{
    sql::Args args;
    for (const qint64 id : ids) args.push_back(id);
    return args;
}

QMap<QString, int> emptyStatusCounts()
{
    QMap<QString, int> counts;
    // The five keys exist from the start, so a caller finds a 0 for each even when there are no
    // records or the reading failed.
    for (const char* key : {"present", "absent", "late", "excused", "total"}) counts[QString::fromLatin1(key)] = 0;
    return counts;
}

QMap<QString, int> countByStatus(const std::vector<AttendanceRecord>& records)
{
    QMap<QString, int> counts = emptyStatusCounts();
    for (const AttendanceRecord& record : records) {
        counts[QStringLiteral("total")] += 1;
        // The status is lowered first, so "Present" and "present" share a count. Records with
        // "Present", "present" and "late" give total 3, present 2, late 1, absent 0 and excused 0.
        // A status outside the seeded list adds a key of its own.
        counts[record.status.toLower()] += 1;
    }
    return counts;
}

}  // namespace

// A missing clock falls back to the system time, a null queue makes afterWrite look for the
// application's own, and an empty marker makes marker() ask for the user of the session.
GenericAttendanceService::GenericAttendanceService(AppDatabase& db, Clock clock, GroupStatsQueue* groupStats,
                                                   QString marker)
    : db_(db), clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); })),
      groupStats_(groupStats), marker_(std::move(marker))
{
}

AttendanceRecord GenericAttendanceService::checkIn(qint64 eventId, qint64 subjectId, const QDateTime& date,
                                                   bool isBonusSession)
{
    // No typed time is passed, so a repeated check-in leaves the recorded arrival alone; the kind
    // of session is given and may change.
    return writeCheckIn(eventId, subjectId, date, isBonusSession, std::nullopt);
}

AttendanceRecord GenericAttendanceService::checkInAt(qint64 eventId, qint64 subjectId, const QDateTime& date,
                                                     const QTime& at)
{
    // Tested before anything is read or written, because the hour and minute of an invalid QTime
    // are not usable for an arrival.
    if (!at.isValid()) throw BusinessRuleError(QStringLiteral("The check-in time cannot be read"));
    // The kind of session is passed as unknown: an existing record keeps its own, and a new one
    // becomes an ordinary session.
    return writeCheckIn(eventId, subjectId, date, std::nullopt, at);
}

// Ends in one of three ways: the existing record is returned untouched, it is updated, or a new
// one is inserted. A set "at" means a time typed by the user and permits an existing arrival to be
// corrected; without it the clock gives the time. An unset isBonusSession means that the caller
// has no say about the kind of session.
AttendanceRecord GenericAttendanceService::writeCheckIn(qint64 eventId, qint64 subjectId, const QDateTime& date,
                                                        std::optional<bool> isBonusSession, std::optional<QTime> at)
{
    return logFailure(QStringLiteral("Error checking in subject"), [&] {
        const LocalDay day = LocalDay::of(date.date());
        const qint64 now = clock_().toSecsSinceEpoch();
        // A typed time is placed on the given date with its seconds cut: 08:45:30 becomes 08:45:00
        // of that day.
        const qint64 arrival = at ? QDateTime(date.date(), QTime(at->hour(), at->minute())).toSecsSinceEpoch() : now;
        sql::Connection& c = db_.connection();
        // The lookup, the rules and the write share this transaction. A rule that throws below
        // leaves before any commit is reached.
        sql::Transaction transaction(c);
        qint64 id = 0;
        if (const auto existing = findOnDay(c, eventId, subjectId, day)) {
            id = existing->id;
            // A time alone is not an arrival: a record marked absent is treated as not yet
            // arrived, so checking in turns it into a presence instead of a correction.
            const bool arrived = existing->checkInTime && existing->status != QLatin1String("absent");
            if (arrived && !at) {
                // Checked in again without a typed time: the arrival stands;
                // only the kind of session may change.
                if (!isBonusSession || *isBonusSession == existing->isBonusSession) {
                    // Nothing was changed, so updated_at and is_pushed keep their values and no
                    // statistics are queued.
                    transaction.commit();
                    return *existing;
                }
                c.execute("UPDATE attendance_records SET is_bonus_session = ?, updated_at = ?, is_pushed = 0 WHERE id = ?",
                          {*isBonusSession, now, id});
                transaction.commit();
                afterWrite(eventId, date.date());
                const auto record = recordById(id);
                if (!record) throw std::runtime_error("The check-in could not be read back");
                return *record;
            }
            // This point is reached with an arrival only if a time was typed. With a check-out at
            // 09:30, a typed 10:00 is refused, while 09:30 itself is accepted.
            if (arrived && existing->checkOutTime && arrival > existing->checkOutTime->toSecsSinceEpoch())
                throw BusinessRuleError(QStringLiteral("The check-in time is after the check-out time"));
            // Typing the recorded time again adds no line to the notes and writes nothing.
            if (arrived && existing->checkInTime->toSecsSinceEpoch() == arrival) {
                transaction.commit();
                return *existing;
            }
            // A correction keeps who marked the arrival, and says what it was and who changed it.
            const QString by = marker();
            // The three texts go into one arg() call, which fills the places in a single pass, so
            // a percent sign in a user's name is not taken for a placeholder. Notes of "Late bus"
            // gain a second line such as "Check-in corrected from 08:30 to 08:45 by desk1". A
            // first arrival on an absent record leaves the notes as they are.
            const auto notes = arrived ? std::optional<QString>(withNoteLine(
                                             existing->notes, QStringLiteral("Check-in corrected from %1 to %2 by %3")
                                                                  .arg(hhmm(*existing->checkInTime),
                                                                       hhmm(QDateTime::fromSecsSinceEpoch(arrival)),
                                                                       byText(by))))
                                       : existing->notes;
            // The current marker is used for a first arrival, and also for a correction of a
            // record that has no name stored.
            const sql::SqlValue markedBy = arrived && existing->checkedInBy ? sql::SqlValue(*existing->checkedInBy)
                                                                            : byValue(by);
            // COALESCE keeps the stored kind of session when NULL is bound for it. The lookup
            // accepts a record dated at whatever time within the day; the update moves it to the
            // day's start, where new records are stored as well.
            c.execute("UPDATE attendance_records SET check_in_time = ?, status = 'present', checked_in_by = ?, "
                      "notes = ?, is_bonus_session = COALESCE(?, is_bonus_session), attendance_date = ?, "
                      "updated_at = ?, is_pushed = 0 WHERE id = ?",
                      {arrival, markedBy, sql::SqlValue(notes),
                       isBonusSession ? sql::SqlValue(*isBonusSession) : sql::SqlValue(), day.start, now, id});
            AppLogger::i(QStringLiteral("Updated check-in for subject %1").arg(subjectId));
        } else {
            const auto capacity = c.queryValue("SELECT capacity FROM attendance_events WHERE id = ?", {eventId});
            // A NULL capacity means that there is no limit.
            if (capacity && !capacity->isNull()) {
                // Absentees take no place: only records that are not absences count.
                // "+event_id": the rows are found by the day's range, as in the other day queries.
                const auto taken = c.queryValue(
                    "SELECT COUNT(DISTINCT subject_id) FROM attendance_records WHERE +event_id = ? AND deleted_at IS "
                    "NULL AND attendance_date >= ? AND attendance_date < ? AND lower(status) <> 'absent'",
                    {eventId, day.start, day.end});
                // With a capacity of 20, the check passes at 19 subjects and refuses at 20.
                // DISTINCT lets a subject with duplicate records take one place.
                if (taken && taken->integer() >= capacity->integer())
                    throw BusinessRuleError(QStringLiteral("Event capacity reached (%1). Cannot check in more "
                                                           "participants.")
                                                .arg(capacity->integer()));
            }
            // attendance_date holds the start of the day and not the moment of arrival, which goes
            // into check_in_time. This keeps the row inside the range that findOnDay searches.
            c.execute("INSERT INTO attendance_records (event_id, subject_id, attendance_date, check_in_time, status, "
                      "checked_in_by, is_bonus_session, updated_at, is_pushed) VALUES (?, ?, ?, ?, 'present', ?, ?, ?, 0)",
                      {eventId, subjectId, day.start, arrival, byValue(marker()), isBonusSession.value_or(false), now});
            id = c.lastInsertRowId();
            AppLogger::i(QStringLiteral("Created check-in for subject %1").arg(subjectId));
        }
        transaction.commit();
        // Follows the commit, so that the statistics are not asked for before the change they have
        // to count is stored.
        afterWrite(eventId, date.date());
        // Read back by id, so the caller gets the columns the write did not mention too. If this
        // fails, the exception comes after the commit and does not mean that the check-in was
        // undone.
        const auto record = recordById(id);
        if (!record) throw std::runtime_error("The check-in could not be read back");
        return *record;
    });
}

AttendanceRecord GenericAttendanceService::checkOut(qint64 eventId, qint64 subjectId, const QDateTime& date)
{
    return writeCheckOut(eventId, subjectId, date, std::nullopt);
}

AttendanceRecord GenericAttendanceService::checkOutAt(qint64 eventId, qint64 subjectId, const QDateTime& date,
                                                      const QTime& at)
{
    if (!at.isValid()) throw BusinessRuleError(QStringLiteral("The check-out time cannot be read"));
    return writeCheckOut(eventId, subjectId, date, at);
}

// Works on the day's existing record and does not create one. As in writeCheckIn, a set "at" means
// a typed time and permits a recorded departure to be corrected, while without it the clock gives
// the time and a recorded departure stands.
AttendanceRecord GenericAttendanceService::writeCheckOut(qint64 eventId, qint64 subjectId, const QDateTime& date,
                                                         std::optional<QTime> at)
{
    return logFailure(QStringLiteral("Error checking out subject"), [&] {
        const LocalDay day = LocalDay::of(date.date());
        const qint64 now = clock_().toSecsSinceEpoch();
        const qint64 leaving = at ? QDateTime(date.date(), QTime(at->hour(), at->minute())).toSecsSinceEpoch() : now;
        sql::Connection& c = db_.connection();
        sql::Transaction transaction(c);
        const auto existing = findOnDay(c, eventId, subjectId, day);
        // A departure needs a record to belong to; a subject without one that day is refused, not
        // given a record without an arrival.
        if (!existing)
            throw BusinessRuleError(QStringLiteral("No check-in record found for subject on ") +
                                    date.date().toString(Qt::ISODate));
        if (existing->checkOutTime && !at) {
            // Checked out again without a typed time: the departure stands.
            transaction.commit();
            return *existing;
        }
        // Leaving at the very moment of arrival is accepted. A record without an arrival has
        // nothing to compare with, so the test is skipped.
        if (existing->checkInTime && leaving < existing->checkInTime->toSecsSinceEpoch())
            throw BusinessRuleError(QStringLiteral("The check-out time is before the check-in time"));
        // The same departure typed again leaves the notes, the timestamps and the statistics
        // alone.
        if (existing->checkOutTime && existing->checkOutTime->toSecsSinceEpoch() == leaving) {
            transaction.commit();
            return *existing;
        }
        const QString by = marker();
        // A first departure adds nothing to the notes. Moving it from 11:00 to 11:15 appends
        // "Check-out corrected from 11:00 to 11:15 by desk1", which is where the name of the
        // correcting user is kept.
        const auto notes = existing->checkOutTime
                               ? std::optional<QString>(withNoteLine(
                                     existing->notes, QStringLiteral("Check-out corrected from %1 to %2 by %3")
                                                          .arg(hhmm(*existing->checkOutTime),
                                                               hhmm(QDateTime::fromSecsSinceEpoch(leaving)), byText(by))))
                               : existing->notes;
        // On a correction the column keeps the user who first recorded the departure; the current
        // one is used if no name is stored.
        const sql::SqlValue markedBy = existing->checkOutTime && existing->checkedOutBy
                                           ? sql::SqlValue(*existing->checkedOutBy)
                                           : byValue(by);
        c.execute("UPDATE attendance_records SET check_out_time = ?, checked_out_by = ?, notes = ?, "
                  "attendance_date = ?, updated_at = ?, is_pushed = 0 WHERE id = ?",
                  {leaving, markedBy, sql::SqlValue(notes), day.start, now, existing->id});
        transaction.commit();
        AppLogger::i(QStringLiteral("Updated check-out for subject %1").arg(subjectId));
        afterWrite(eventId, date.date());
        const auto record = recordById(existing->id);
        if (!record) throw std::runtime_error("The check-out could not be read back");
        return *record;
    });
}

AttendanceRecord GenericAttendanceService::markAbsent(qint64 eventId, qint64 subjectId, const QDateTime& date)
{
    return logFailure(QStringLiteral("Error marking subject as absent"), [&] {
        const LocalDay day = LocalDay::of(date.date());
        const qint64 now = clock_().toSecsSinceEpoch();
        sql::Connection& c = db_.connection();
        sql::Transaction transaction(c);
        if (const auto existing = findOnDay(c, eventId, subjectId, day)) {
            // An absent record holds no arrival; the one it had stays in its notes.
            auto notes = existing->notes;
            // A record that is already absent gets no further line, so marking it twice does not
            // make the notes grow.
            if (existing->checkInTime && existing->status != QLatin1String("absent")) {
                // The line is built up from what the record holds, for example "Marked absent by
                // desk1; had checked in at 08:30 (by desk2), out at 11:00". It has to be composed
                // before the update, which clears these columns.
                QString line = QStringLiteral("Marked absent by %1; had checked in at %2").arg(byText(marker()),
                                                                                              hhmm(*existing->checkInTime));
                if (existing->checkedInBy) line += QStringLiteral(" (by %1)").arg(*existing->checkedInBy);
                if (existing->checkOutTime) line += QStringLiteral(", out at %1").arg(hhmm(*existing->checkOutTime));
                notes = withNoteLine(notes, line);
            }
            // Both times and both names go together, so no part of the earlier visit remains
            // outside the notes. The kind of session is not touched.
            c.execute("UPDATE attendance_records SET status = 'absent', check_in_time = NULL, check_out_time = NULL, "
                      "checked_in_by = NULL, checked_out_by = NULL, notes = ?, attendance_date = ?, updated_at = ?, "
                      "is_pushed = 0 WHERE id = ?",
                      {sql::SqlValue(notes), day.start, now, existing->id});
            AppLogger::i(QStringLiteral("Marked subject %1 as absent").arg(subjectId));
        } else {
            // The notes stay NULL here, so withdrawAutoAbsencesBefore, which looks for the
            // automatic note, passes this row by.
            c.execute("INSERT INTO attendance_records (event_id, subject_id, attendance_date, status, updated_at, "
                      "is_pushed) VALUES (?, ?, ?, 'absent', ?, 0)",
                      {eventId, subjectId, day.start, now});
            AppLogger::i(QStringLiteral("Created absence record for subject %1").arg(subjectId));
        }
        // Looked up by subject and day instead of by id, which serves the updated and the inserted
        // record alike.
        auto record = findOnDay(c, eventId, subjectId, day);
        transaction.commit();
        afterWrite(eventId, date.date());
        if (!record) throw std::runtime_error("The absence could not be read back");
        return *record;
    });
}

// A marker given at construction goes before the session's user. With neither, the result is
// empty: byValue stores it as NULL and byText writes "an unknown user".
QString GenericAttendanceService::marker() const
{
    if (!marker_.isEmpty()) return marker_;
    const auto session = UserSession::current();
    return session ? session->username() : QString();
}

// Gives the moment after which missing subjects may be marked absent. Without a time constraint,
// or without a valid end for that weekday, the session lasts until 23:59:59. A session from 09:00
// to 10:30 ends at 10:30 the same day, one from 22:00 to 02:00 at 02:00 the next day.
QDateTime GenericAttendanceService::sessionEnd(const AttendanceEvent& event, QDate day)
{
    const QDateTime lastSecond(day, QTime(23, 59, 59));
    if (!event.timeConstraint) return lastSecond;
    const std::optional<QDateTime> end = event.timeConstraint->getEndTimeForDay(day.dayOfWeek());
    if (!end || !end->isValid()) return lastSecond;
    const std::optional<QDateTime> start = event.timeConstraint->getStartTimeForDay(day.dayOfWeek());
    // A session ending at or before its start runs past midnight.
    const bool overnight = start && start->isValid() && minuteOf(*end) <= minuteOf(*start);
    // The constraint supplies just the hour and minute; the date comes from the day asked about.
    // If the start is missing, the end is taken to be on that same day.
    return QDateTime(overnight ? day.addDays(1) : day, minuteOf(*end));
}

int GenericAttendanceService::autoMarkAbsentForExpiredSession(qint64 eventId, const QDateTime& date)
{
    return readOrEmpty(QStringLiteral("Error auto-marking absent for expired session"), [&] {
        const QDateTime now = clock_();
        // Refuses future days before anything is loaded. Whether today's session is over is
        // decided later, in markExpiredDay.
        if (date.date() > now.date()) return 0;
        const std::optional<AttendanceEvent> event = AttendanceEventService(db_).getEventById(eventId);
        if (!event) return 0;
        const ExpectedSubjects expected = expectedSubjects(eventId);
        const int count = markExpiredDay(*event, expected, date.date(), now);
        // markExpiredDay leaves this to its callers, because one of them runs it inside a larger
        // transaction.
        if (count > 0) afterWrite(eventId, date.date());
        return count;
    });
}

// Gathers what does not change from day to day, so that a run over many days loads it once.
GenericAttendanceService::ExpectedSubjects GenericAttendanceService::expectedSubjects(qint64 eventId) const
{
    AttendanceSubjectService subjects(db_);
    ExpectedSubjects expected{subjects.getSubjectIdsForEvent(eventId), {}};
    const QMap<qint64, QDateTime> starts = subjects.getStartingDatesForEvent(eventId);
    // An invalid starting date is left out, which later reads as no lower limit for that subject.
    for (auto it = starts.cbegin(); it != starts.cend(); ++it)
        if (it.value().isValid()) expected.startingDays.insert(it.key(), it.value().date());
    return expected;
}

// Adds absences for one day and returns how many. Repeating it is harmless to the data, because
// subjects with a live record are skipped. The event must carry its id. It does not queue
// statistics: autoMarkAbsentForAllPastDates calls it within its own transaction, and queueing has
// to wait for that one to commit.
int GenericAttendanceService::markExpiredDay(const AttendanceEvent& event, const ExpectedSubjects& expected,
                                             QDate day, const QDateTime& now)
{
    // At the exact end the session counts as over: for an end of 10:30, nothing happens at 10:29
    // and marking starts at 10:30. Yesterday's session from 22:00 to 02:00 is still running at
    // 01:00 today.
    if (day > now.date() || now < sessionEnd(event, day)) return 0;
    if (expected.ids.empty() || !AttendanceEventService::occursOn(event, day)) return 0;
    const LocalDay range = LocalDay::of(day);
    sql::Connection& c = db_.connection();
    sql::Transaction transaction(c);
    // A live record of whatever status keeps the subject out, so a presence or a manual absence is
    // not joined by an automatic one.
    QSet<qint64> recorded;
    for (const auto& row : c.query("SELECT DISTINCT subject_id FROM attendance_records WHERE +event_id = ? AND "
                                   "deleted_at IS NULL AND attendance_date >= ? AND attendance_date < ?",
                                   {*event.id, range.start, range.end}))
        recorded.insert(row.valueAt(0).integer());
    int count = 0;
    for (const qint64 subjectId : expected.ids) {
        // A subject without a starting day gets an invalid QDate and is not limited. One who
        // starts on the 10th is skipped for the 9th and marked for the 10th.
        const QDate from = expected.startingDays.value(subjectId);
        if (recorded.contains(subjectId) || (from.isValid() && from > day)) continue;
        // Caught for each subject, so one failing insert is logged and left out of the count while
        // the rest of the list is still tried.
        try {
            c.execute("INSERT INTO attendance_records (event_id, subject_id, attendance_date, status, notes, "
                      "updated_at, is_pushed) VALUES (?, ?, ?, 'absent', ?, ?, 0)",
                      {*event.id, subjectId, range.start, QString::fromLatin1(kAutoAbsentNote),
                       now.toSecsSinceEpoch()});
            ++count;
        } catch (const std::exception& error) {
            AppLogger::w(QStringLiteral("Failed to auto-mark subject %1 as absent: %2")
                             .arg(subjectId)
                             .arg(QString::fromUtf8(error.what())));
        }
    }
    transaction.commit();
    if (count > 0) {
        AppLogger::i(QStringLiteral("Auto-marked %1 subjects as absent for event %2 on %3")
                         .arg(count)
                         .arg(*event.id)
                         .arg(LocalDay::startOf(day).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))));
    }
    return count;
}

// Marks as deleted the automatic absences dated before the first day, which itself is kept. An
// emptied day has no live record any more, so a later automatic run would fill it again while the
// subject is expected, unless the starting date rules the day out.
int GenericAttendanceService::withdrawAutoAbsencesBefore(qint64 eventId, qint64 subjectId, QDate firstDay)
{
    return logFailure(QStringLiteral("Error withdrawing automatic absences"), [&] {
        sql::Connection& c = db_.connection();
        const qint64 now = clock_().toSecsSinceEpoch();
        sql::Transaction transaction(c);
        // The same condition selects the days and updates the rows, so the days queued for
        // statistics are those of the rows withdrawn. It asks for the exact automatic note and for
        // no times, which leaves out absences with other notes.
        const char* const automatic =
            "event_id = ? AND subject_id = ? AND deleted_at IS NULL AND attendance_date < ? AND status = 'absent' "
            "AND check_in_time IS NULL AND check_out_time IS NULL AND notes = ?";
        const sql::Args args{eventId, subjectId, LocalDay::of(firstDay).start, QString::fromLatin1(kAutoAbsentNote)};
        std::vector<QDate> days;
        // Has to run before the update: once deleted_at is set, the rows no longer match the
        // condition.
        for (const auto& row :
             c.query(std::string("SELECT attendance_date FROM attendance_records WHERE ") + automatic, args))
            days.push_back(QDateTime::fromSecsSinceEpoch(row.valueAt(0).integer()).date());
        if (days.empty()) return 0;
        // Values are bound by position: the two of the SET clause come first, then those of the
        // condition in their own order.
        sql::Args update{now, now};
        update.insert(update.end(), args.begin(), args.end());
        c.execute(std::string("UPDATE attendance_records SET deleted_at = ?, updated_at = ?, is_pushed = 0 WHERE ") +
                      automatic,
                  update);
        transaction.commit();
        AppLogger::i(QStringLiteral("Withdrew %1 automatic absences of subject %2 in event %3")
                         .arg(days.size())
                         .arg(subjectId)
                         .arg(eventId));
        for (const QDate& day : days) afterWrite(eventId, day);
        return int(days.size());
    });
}

int GenericAttendanceService::markRecentPastAbsences(int lookbackDays)
{
    int total = 0;
    try {
        std::vector<qint64> ids;
        for (const auto& row : db_.connection().query("SELECT id FROM attendance_events WHERE deleted_at IS NULL ORDER BY id"))
            ids.push_back(row.valueAt(0).integer());
        // Each call logs its own failure and returns 0, so trouble with one event does not stop
        // the others. The catch below serves the listing of the events.
        for (const qint64 id : ids) total += autoMarkAbsentForAllPastDates(id, lookbackDays);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error marking recent past absences"), error);
    }
    return total;
}

// Goes through the event's days up to and including today and returns the number of absences
// added. Without a lookback it begins at the event's own start.
int GenericAttendanceService::autoMarkAbsentForAllPastDates(qint64 eventId, std::optional<int> lookbackDays)
{
    return readOrEmpty(QStringLiteral("Error auto-marking absent for all past dates"), [&] {
        // Read once, so all days of a run are judged against the same moment even if it passes
        // midnight.
        const QDateTime now = clock_();
        const QDate today = now.date();
        const std::optional<AttendanceEvent> event = AttendanceEventService(db_).getEventById(eventId);
        if (!event) return 0;
        // Used if the event has neither a valid recurrence start nor a valid date of its own.
        QDate start = today.addDays(-30);
        if (event->recurrenceStartDate && event->recurrenceStartDate->isValid())
            start = event->recurrenceStartDate->date();
        else if (event->eventDate && event->eventDate->isValid())
            start = event->eventDate->date();
        // The lookback can move the start later but not earlier. With 7 days, an event begun 100
        // days ago is searched from 7 days ago, and one begun 3 days ago from its beginning.
        if (lookbackDays) start = std::max(start, today.addDays(-*lookbackDays));
        if (start > today) return 0;
        std::vector<QDate> days;
        // A recurring event has its dates worked out for the whole span at once; otherwise the
        // days are tested one by one.
        if (event->recurrencePattern) {
            days = AttendanceEventService::occurrenceDates(*event, start, today);
        } else {
            for (QDate day = start; day <= today; day = day.addDays(1))
                if (AttendanceEventService::occursOn(*event, day)) days.push_back(day);
        }
        const ExpectedSubjects expected = expectedSubjects(eventId);
        int total = 0;
        std::vector<QDate> written;
        {
            // One transaction for the event's days: a year of days is one commit, not hundreds.
            sql::Transaction transaction(db_.connection());
            for (const QDate& day : days) {
                const int count = markExpiredDay(*event, expected, day, now);
                // The day is noted now and queued after the commit. If the transaction fails, no
                // statistics are requested for rows that were not stored.
                if (count > 0) written.push_back(day);
                total += count;
            }
            transaction.commit();
        }
        for (const QDate& day : written) afterWrite(eventId, day);
        if (total > 0)
            AppLogger::i(QStringLiteral("Auto-marked %1 total absences for event %2 across %3 dates")
                             .arg(total)
                             .arg(eventId)
                             .arg(days.size()));
        return total;
    });
}

// Gives one record per subject. Rows come newest id first and the first of a subject is kept, then
// the list is turned round: ids 12 and 10 of subject 5 and 11 of subject 7 leave 12 and 11,
// returned as 11, 12.
std::vector<AttendanceRecord> GenericAttendanceService::getAttendanceForEvent(qint64 eventId,
                                                                             const QDateTime& date) const
{
    return readOrEmpty(QStringLiteral("Error getting attendance for event"), [&] {
        const LocalDay day = LocalDay::of(date.date());
        std::vector<AttendanceRecord> records;
        QSet<qint64> seen;
        for (const auto& row : db_.connection().query(
                 std::string("SELECT ") + kColumns +
                     " FROM attendance_records WHERE +event_id = ? AND deleted_at IS NULL AND attendance_date >= ? "
                     "AND attendance_date < ? ORDER BY id DESC",
                 {eventId, day.start, day.end})) {
            AttendanceRecord record = recordOf(row);
            if (seen.contains(record.subjectId)) continue;
            seen.insert(record.subjectId);
            records.push_back(std::move(record));
        }
        std::reverse(records.begin(), records.end());
        return records;
    });
}

std::optional<AttendanceRecord> GenericAttendanceService::getAttendanceForSubjectOnDate(qint64 eventId,
                                                                                      qint64 subjectId,
                                                                                      const QDateTime& date) const
{
    // A failure is not logged here and gives the same answer as a day without a record.
    try {
        return findOnDay(db_.connection(), eventId, subjectId, LocalDay::of(date.date()));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<AttendanceRecord> GenericAttendanceService::recordById(qint64 id) const
{
    try {
        // Does not test deleted_at, unlike the lookup by day. The writing methods use it to read
        // back the row they have just stored and raise an error themselves if nothing comes.
        const auto rows =
            db_.connection().query(std::string("SELECT ") + kColumns + " FROM attendance_records WHERE id = ?", {id});
        if (rows.empty()) return std::nullopt;
        return recordOf(rows.front());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The student's own subjects come before those of the class. recordsOf relies on this order when
// both have a record for the same session.
std::vector<qint64> GenericAttendanceService::getSubjectIdsForStudent(qint64 studentId) const
{
    return readOrEmpty(QStringLiteral("Error getting subject IDs for student"), [&] {
        sql::Connection& c = db_.connection();
        std::vector<qint64> ids;
        for (const auto& row : c.query("SELECT id FROM attendance_subjects WHERE student_id = ? AND deleted_at IS NULL "
                                       "ORDER BY id",
                                       {studentId}))
            ids.push_back(row.valueAt(0).integer());
        // A deleted student still counts its class's subjects.
        const auto group = c.queryValue("SELECT class_group_id FROM students WHERE id = ?", {studentId});
        if (group && !group->isNull()) {
            for (const auto& row : c.query("SELECT id FROM attendance_subjects WHERE student_group_id = ? AND "
                                           "deleted_at IS NULL ORDER BY id",
                                           {group->integer()})) {
                const qint64 id = row.valueAt(0).integer();
                // A subject tied to both the student and the class is found by both queries and
                // must keep its first place.
                if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
            }
        }
        return ids;
    });
}

std::vector<qint64> GenericAttendanceService::getSubjectIdsForContact(const QString& contactId) const
{
    return readOrEmpty(QStringLiteral("Error getting subject IDs for contact"), [&] {
        std::vector<qint64> ids;
        // Subjects that also name a student are left out, so that person's attendance is reached
        // through the student and not through the contact.
        for (const auto& row : db_.connection().query(
                 "SELECT id FROM attendance_subjects WHERE individual_contact_id = ? AND student_id IS NULL AND "
                 "deleted_at IS NULL ORDER BY id",
                 {contactId}))
            ids.push_back(row.valueAt(0).integer());
        return ids;
    });
}

// Gives each event once, in the order of its first link, although several of the subjects may be
// linked to it. Errors pass to the public callers, which log them and return an empty list.
std::vector<qint64> GenericAttendanceService::eventIdsOf(const std::vector<qint64>& subjectIds) const
{
    std::vector<qint64> ids;
    if (subjectIds.empty()) return ids;
    for (const auto& row : db_.connection().query(
             "SELECT event_id FROM event_subject_links WHERE deleted_at IS NULL AND subject_id IN (" +
                 idPlaceholders(subjectIds.size()) + ") ORDER BY id",
             idArgs(subjectIds))) {
        const qint64 id = row.valueAt(0).integer();
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    return ids;
}

std::vector<qint64> GenericAttendanceService::getEventIdsForStudent(qint64 studentId) const
{
    return readOrEmpty(QStringLiteral("Error getting event IDs for student"),
                       [&] { return eventIdsOf(getSubjectIdsForStudent(studentId)); });
}

std::vector<qint64> GenericAttendanceService::getEventIdsForContact(const QString& contactId) const
{
    return readOrEmpty(QStringLiteral("Error getting event IDs for contact"),
                       [&] { return eventIdsOf(getSubjectIdsForContact(contactId)); });
}

// Merges the subjects' records into one per event and day, latest day first. Both ends of the span
// are included, unlike the half-open day ranges. Records written here are dated at the day's
// start, so a span starting at 10:00 misses that day's record, while one ending at midnight
// includes the day that begins then.
std::vector<AttendanceRecord> GenericAttendanceService::recordsOf(const std::vector<qint64>& subjectIds,
                                                                 const QDateTime& start, const QDateTime& end) const
{
    if (subjectIds.empty()) return {};
    // The order follows the placeholders in the query: the ids, then the start, then the end.
    sql::Args args = idArgs(subjectIds);
    args.push_back(start.toSecsSinceEpoch());
    args.push_back(end.toSecsSinceEpoch());
    QHash<qint64, int> order;  // the person's own subjects come first
    for (int i = 0; i < int(subjectIds.size()); ++i)
        if (!order.contains(subjectIds[size_t(i)])) order.insert(subjectIds[size_t(i)], i);
    std::vector<AttendanceRecord> records;
    // Maps an event and day to a position in records. A position stays valid when the vector
    // grows, which a pointer or iterator would not.
    QHash<QString, std::size_t> kept;
    // Newest id first, so an older duplicate of a day is the one left out.
    // One session is one record: of two subjects' records of one event's
    // day (the student's own and the class's) the earlier subject's stands.
    for (const auto& row : db_.connection().query(
             std::string("SELECT ") + kColumns + " FROM attendance_records WHERE deleted_at IS NULL AND subject_id IN (" +
                 idPlaceholders(subjectIds.size()) +
                 ") AND attendance_date >= ? AND attendance_date <= ? ORDER BY attendance_date DESC, id DESC",
             args)) {
        AttendanceRecord record = recordOf(row);
        const QString key =
            QStringLiteral("%1/%2").arg(record.eventId).arg(record.attendanceDate.date().toString(Qt::ISODate));
        const auto it = kept.constFind(key);
        if (it == kept.cend()) {
            kept.insert(key, records.size());
            records.push_back(std::move(record));
        } else if (order.value(record.subjectId) < order.value(records[*it].subjectId)) {
            // Replaces the record in place, so the order by date is kept. For subjects 4 and 9 in
            // that order, a record of 9 read first gives way to one of 4, since 0 < 1. Two records
            // of the same subject compare equal, so the newer, read first, stays.
            records[*it] = std::move(record);
        }
    }
    return records;
}

std::vector<AttendanceRecord> GenericAttendanceService::getAttendanceForStudent(qint64 studentId,
                                                                               const QDateTime& start,
                                                                               const QDateTime& end) const
{
    return readOrEmpty(QStringLiteral("Error getting attendance for student"),
                       [&] { return recordsOf(getSubjectIdsForStudent(studentId), start, end); });
}

std::vector<AttendanceRecord> GenericAttendanceService::getAttendanceForContact(const QString& contactId,
                                                                               const QDateTime& start,
                                                                               const QDateTime& end) const
{
    return readOrEmpty(QStringLiteral("Error getting attendance for contact"),
                       [&] { return recordsOf(getSubjectIdsForContact(contactId), start, end); });
}

QMap<QString, int> GenericAttendanceService::getAttendanceStatsForStudent(qint64 studentId, const QDateTime& start,
                                                                          const QDateTime& end) const
{
    // Catches here instead of using readOrEmpty, so that a failure still returns the seeded keys
    // with zeros and not an empty map. For the same reason it calls recordsOf directly, whose
    // errors reach this catch.
    try {
        return countByStatus(recordsOf(getSubjectIdsForStudent(studentId), start, end));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting attendance stats for student"), error);
        return emptyStatusCounts();
    }
}

QMap<QString, int> GenericAttendanceService::getAttendanceStatsForContact(const QString& contactId,
                                                                          const QDateTime& start,
                                                                          const QDateTime& end) const
{
    // As for students, a failed reading gives the seeded zeros.
    try {
        return countByStatus(recordsOf(getSubjectIdsForContact(contactId), start, end));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting attendance stats for contact"), error);
        return emptyStatusCounts();
    }
}

// Asks for the group statistics of one event and day to be worked out again. A queue given at
// construction is called directly on the current thread; otherwise the application's queue is
// used, directly on its own thread or by a posted call from another. Call it after the outermost
// commit.
void GenericAttendanceService::afterWrite(qint64 eventId, QDate day) const
{
    if (groupStats_) {
        groupStats_->enqueue(eventId, day);
        return;
    }
    GroupStatsQueue* queue = GroupStatsQueue::current();
    // Without a queue the attendance write still stands; there is just no request for statistics.
    if (!queue) return;
    if (queue->thread() == QThread::currentThread()) {
        queue->enqueue(eventId, day);
        return;
    }
    // A worker's write: the application's queue takes it on its own thread.
    QPointer<GroupStatsQueue> target(queue);
    // The posted call runs later in the queue's event loop, when this function has returned, so
    // the event id and day are captured by value. The guarded pointer is tested at that time, in
    // case the queue has been destroyed since.
    QMetaObject::invokeMethod(
        queue,
        [target, eventId, day] {
            if (target) target->enqueue(eventId, day);
        },
        Qt::QueuedConnection);
}

}  // namespace orvo
