// What was recorded for a subject at an event on a day: check-in, check-out
// and absences, the automatic absences once a session has ended, the records
// of an event's day, and a student's or contact's subjects, events, records
// and counts by status over a period. A day is the local day [start of D, start of
// D+1). One live record per event, subject and day: each write looks and
// writes in one transaction, and where a file already holds more than one
// the newest is the record. Writes log and rethrow; the automatic absences
// and reads log and give 0 or none. Used on the database's thread.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QString>
#include <QTime>

#include <functional>
#include <optional>
#include <vector>

namespace orvo {

class AppDatabase;
struct AttendanceEvent;
class GroupStatsQueue;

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
    std::optional<QString> checkedInBy;   // who marked the arrival (a correction keeps it)
    std::optional<QString> checkedOutBy;  // who marked the departure
};

class GenericAttendanceService {
public:
    using Clock = std::function<QDateTime()>;

    // Each write asks the queue (without one, the application's queue, on its
    // own thread) to recompute the group figures of its event and day,
    // without waiting for them.
    // `marker` is who marks (the user name kept in checked_in_by and in the
    // notes of a correction); empty: the signed-in user's.
    explicit GenericAttendanceService(AppDatabase& db, Clock clock = {}, GroupStatsQueue* groupStats = nullptr,
                                      QString marker = {});

    // Present with a check-in time of now; a new record only while the
    // event's capacity (records that are not absences) has room. A subject
    // already checked in keeps her arrival time: only a typed time changes it.
    AttendanceRecord checkIn(qint64 eventId, qint64 subjectId, const QDateTime& date, bool isBonusSession = false);
    // Present with the typed time of the day. Over an arrival already
    // marked it is a correction: the time changes, the one who marked stays
    // in checked_in_by, and the notes gain "Check-in corrected from 08:05 to
    // 08:10 by <user>". Refused after the check-out time.
    AttendanceRecord checkInAt(qint64 eventId, qint64 subjectId, const QDateTime& date, const QTime& at);
    AttendanceRecord checkInWithBonusSession(qint64 eventId, qint64 subjectId, const QDateTime& date)
    {
        return checkIn(eventId, subjectId, date, true);
    }
    // Sets the check-out time of the day's record (now; a departure already
    // marked stands); fails when there is none.
    AttendanceRecord checkOut(qint64 eventId, qint64 subjectId, const QDateTime& date);
    // The typed check-out time, corrected as checkInAt corrects; refused
    // before the check-in time.
    AttendanceRecord checkOutAt(qint64 eventId, qint64 subjectId, const QDateTime& date, const QTime& at);
    // Absent, without check-in and check-out times: an arrival it had is
    // written into its notes with who marked it and who marked the absence.
    AttendanceRecord markAbsent(qint64 eventId, qint64 subjectId, const QDateTime& date);

    // Absences for every linked subject without a record of the day, once
    // the day's session has ended; the number written.
    int autoMarkAbsentForExpiredSession(qint64 eventId, const QDateTime& date);
    // The same for each of the event's days up to today, in one
    // transaction; the total.
    // With `lookbackDays`, only the days since that many days before today.
    int autoMarkAbsentForAllPastDates(qint64 eventId, std::optional<int> lookbackDays = std::nullopt);
    // The same for every live event over the last `lookbackDays` days: the
    // bounded background job (on a worker with its own connection).
    int markRecentPastAbsences(int lookbackDays);
    // Takes back (soft-deletes) the automatic absences of the subject at the
    // event before `firstDay`: its starting date moved later, and before it
    // the subject was never expected. Absences marked by hand and arrivals
    // stay. The number taken back.
    int withdrawAutoAbsencesBefore(qint64 eventId, qint64 subjectId, QDate firstDay);

    // The live records of the day, one per subject (the newest).
    [[nodiscard]] std::vector<AttendanceRecord> getAttendanceForEvent(qint64 eventId, const QDateTime& date) const;
    [[nodiscard]] std::optional<AttendanceRecord> getAttendanceForSubjectOnDate(qint64 eventId, qint64 subjectId,
                                                                                const QDateTime& date) const;

    // A student's subjects: its own, then its class's; a contact's own
    // subjects (no student). Each id once.
    [[nodiscard]] std::vector<qint64> getSubjectIdsForStudent(qint64 studentId) const;
    [[nodiscard]] std::vector<qint64> getSubjectIdsForContact(const QString& contactId) const;
    // Distinct ids of the events live links tie those subjects to.
    [[nodiscard]] std::vector<qint64> getEventIdsForStudent(qint64 studentId) const;
    [[nodiscard]] std::vector<qint64> getEventIdsForContact(const QString& contactId) const;
    // Live records dated from start to end inclusive, newest day first; one
    // per event, subject and day (the newest).
    [[nodiscard]] std::vector<AttendanceRecord> getAttendanceForStudent(qint64 studentId, const QDateTime& start,
                                                                        const QDateTime& end) const;
    [[nodiscard]] std::vector<AttendanceRecord> getAttendanceForContact(const QString& contactId,
                                                                        const QDateTime& start,
                                                                        const QDateTime& end) const;
    // "present", "absent", "late", "excused" and "total", plus a key for any
    // other status (in lower case), over the same records.
    [[nodiscard]] QMap<QString, int> getAttendanceStatsForStudent(qint64 studentId, const QDateTime& start,
                                                                  const QDateTime& end) const;
    [[nodiscard]] QMap<QString, int> getAttendanceStatsForContact(const QString& contactId, const QDateTime& start,
                                                                  const QDateTime& end) const;

    // When the session of the day ends: the end time on the day, on the next
    // day when it is not after the start; 23:59:59 of the day without an end.
    [[nodiscard]] static QDateTime sessionEnd(const AttendanceEvent& event, QDate day);

private:
    // The event's subjects and the local day each link starts (converted once,
    // not per day and subject).
    struct ExpectedSubjects {
        std::vector<qint64> ids;
        QHash<qint64, QDate> startingDays;
    };
    [[nodiscard]] ExpectedSubjects expectedSubjects(qint64 eventId) const;
    int markExpiredDay(const AttendanceEvent& event, const ExpectedSubjects& expected, QDate day,
                       const QDateTime& now);
    [[nodiscard]] std::optional<AttendanceRecord> recordById(qint64 id) const;
    [[nodiscard]] std::vector<qint64> eventIdsOf(const std::vector<qint64>& subjectIds) const;
    [[nodiscard]] std::vector<AttendanceRecord> recordsOf(const std::vector<qint64>& subjectIds,
                                                          const QDateTime& start, const QDateTime& end) const;
    void afterWrite(qint64 eventId, QDate day) const;
    AttendanceRecord writeCheckIn(qint64 eventId, qint64 subjectId, const QDateTime& date,
                                  std::optional<bool> isBonusSession, std::optional<QTime> at);
    AttendanceRecord writeCheckOut(qint64 eventId, qint64 subjectId, const QDateTime& date, std::optional<QTime> at);
    [[nodiscard]] QString marker() const;

    AppDatabase& db_;
    Clock clock_;
    GroupStatsQueue* groupStats_ = nullptr;
    QString marker_;
};

}  // namespace orvo
