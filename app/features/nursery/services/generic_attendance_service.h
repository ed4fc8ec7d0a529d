// What was recorded for a subject at an event on a day: check-in, check-out
// and absences, the automatic absences once a session has ended, and the
// records of an event's day. A day is the local day [start of D, start of
// D+1). One live record per event, subject and day: each write looks and
// writes in one transaction, and where a file already holds more than one
// the newest is the record. Writes log and rethrow; the automatic absences
// and reads log and give 0 or none. Used on the database's thread.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace orvo {

namespace db {
class AppDatabaseBase;
}  // namespace db

struct AttendanceEvent;
class GroupStatsQueue;

namespace attendance {

struct AttendanceRecord {
    qint64 id = 0;
    qint64 eventId = 0;
    qint64 subjectId = 0;
    QDateTime attendanceDate;
    std::optional<QDateTime> checkInTime;
    std::optional<QDateTime> checkOutTime;
    QString status;
    std::optional<QString> notes;
    bool isBonusSession = false;
};

// The attendance writes and day reads. The contacts feature keeps its own
// read-only class of this name for one contact's figures.
class GenericAttendanceService {
public:
    using Clock = std::function<QDateTime()>;

    // With a queue, each write asks it to recompute the group figures of its
    // event and day, without waiting for them.
    explicit GenericAttendanceService(db::AppDatabaseBase& db, Clock clock = {}, GroupStatsQueue* groupStats = nullptr);

    // Present with a check-in time of now; a new record only while the
    // event's capacity (records that are not absences) has room.
    AttendanceRecord checkIn(qint64 eventId, qint64 subjectId, const QDateTime& date, bool isBonusSession = false);
    AttendanceRecord checkInWithBonusSession(qint64 eventId, qint64 subjectId, const QDateTime& date)
    {
        return checkIn(eventId, subjectId, date, true);
    }
    // Sets the check-out time of the day's record; fails when there is none.
    AttendanceRecord checkOut(qint64 eventId, qint64 subjectId, const QDateTime& date);
    AttendanceRecord markAbsent(qint64 eventId, qint64 subjectId, const QDateTime& date);

    // Absences for every linked subject without a record of the day, once
    // the day's session has ended; the number written.
    int autoMarkAbsentForExpiredSession(qint64 eventId, const QDateTime& date);
    // The same for each of the event's days up to today; the total.
    int autoMarkAbsentForAllPastDates(qint64 eventId);

    // The live records of the day, one per subject (the newest).
    [[nodiscard]] std::vector<AttendanceRecord> getAttendanceForEvent(qint64 eventId, const QDateTime& date) const;
    [[nodiscard]] std::optional<AttendanceRecord> getAttendanceForSubjectOnDate(qint64 eventId, qint64 subjectId,
                                                                                const QDateTime& date) const;

    // When the session of the day ends: the end time on the day, on the next
    // day when it is not after the start; 23:59:59 of the day without an end.
    [[nodiscard]] static QDateTime sessionEnd(const AttendanceEvent& event, QDate day);

private:
    struct ExpectedSubjects {
        std::vector<qint64> ids;
        QMap<qint64, QDateTime> startingDates;
    };
    [[nodiscard]] ExpectedSubjects expectedSubjects(qint64 eventId) const;
    int markExpiredDay(const AttendanceEvent& event, const ExpectedSubjects& expected, QDate day,
                       const QDateTime& now);
    [[nodiscard]] std::optional<AttendanceRecord> recordById(qint64 id) const;
    void afterWrite(qint64 eventId, QDate day) const;

    db::AppDatabaseBase& db_;
    Clock clock_;
    GroupStatsQueue* groupStats_ = nullptr;
};

}  // namespace attendance
}  // namespace orvo
