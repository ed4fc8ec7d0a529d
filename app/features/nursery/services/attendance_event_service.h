// Every local change to attendance_events, and the place screens and other
// services read events and ask about their days. A write is one statement
// followed by the attendance sync request; it logs and rethrows a failure.
// Reads log a failure and give none, false or an empty list.
// Days follow the local-day rule: a day is [start of D, start of D+1), and
// days are compared by date. Stateless over the database it is given; used
// on that database's thread (the UI thread).
#pragma once

#include "app/features/nursery/models/attendance_event.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace orvo {

namespace db {
class AppDatabaseBase;
struct AttendanceEvent;
}  // namespace db

// What the editor gives for a new or changed event; every value is written.
struct AttendanceEventValues {
    QString name;
    std::optional<QString> description;
    EventType eventType = EventType::oneTime;
    std::optional<Location> location;
    std::optional<TimeConstraint> timeConstraint;
    std::optional<qint64> capacity;  // none: unlimited
    bool requiresCheckout = false;
    std::optional<RecurrencePattern> recurrencePattern;
    std::optional<QDateTime> eventDate;
    std::optional<QDateTime> recurrenceStartDate;
    std::optional<QDateTime> recurrenceEndDate;
    std::optional<QString> color;

    bool operator==(const AttendanceEventValues&) const = default;
};

class AttendanceEventService {
public:
    explicit AttendanceEventService(db::AppDatabaseBase& db) : db_(db) {}

    // Throws BusinessRuleError for per-day times (there is no place to keep
    // them, so they are refused rather than dropped) and rethrows a failed write.
    qint64 createEvent(const AttendanceEventValues& values);
    // Writes every value given, clearing what is none. False, and no sync,
    // when no row has the id.
    bool updateEvent(qint64 id, const AttendanceEventValues& values);
    // Archive and restore; repeatable. False when no row has the id.
    bool deleteEvent(qint64 id);
    bool restoreEvent(qint64 id);

    // Archived events included.
    [[nodiscard]] std::optional<AttendanceEvent> getEventById(qint64 id) const;
    [[nodiscard]] std::vector<AttendanceEvent> getAllEvents() const;
    [[nodiscard]] std::vector<AttendanceEvent> getAllEventsIncludingArchived() const;

    // The event's days within [first, last] and within its own start and end
    // dates, as the local date-times they start at. Empty without a pattern.
    [[nodiscard]] std::vector<QDateTime> getRecurringEventInstances(qint64 eventId, QDate first, QDate last) const;
    // The first day on or after `day` the event takes place (looking a year
    // ahead for patterns), as the moment that day starts.
    [[nodiscard]] std::optional<QDateTime> getFirstEventOccurrenceFromDate(qint64 eventId, QDate day) const;
    [[nodiscard]] bool isValidEventDate(QDate day, qint64 eventId) const;

    // Occurrence rules on an event already loaded.
    [[nodiscard]] static std::vector<QDate> occurrenceDates(const AttendanceEvent& event, QDate first, QDate last);
    [[nodiscard]] static std::optional<QDate> firstOccurrenceFrom(const AttendanceEvent& event, QDate day);
    [[nodiscard]] static bool occursOn(const AttendanceEvent& event, QDate day);

    [[nodiscard]] static AttendanceEvent _toDomainModel(const db::AttendanceEvent& row);

private:
    void notifySync() const;

    db::AppDatabaseBase& db_;
};

}  // namespace orvo
