// An attendance event as the school module works with it: something subjects
// attend once, on a schedule, or continuously between two dates. Kept apart
// from the stored row of attendance_events; the event service converts.
// A value owning its location, hours and pattern.
#pragma once

#include "app/features/nursery/models/recurrence_pattern.h"
#include "app/features/nursery/models/time_constraint.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace orvo {

enum class EventType { oneTime, recurring, scheduledInterval };
// `virtual` is a keyword; the stored name is still "virtual".
enum class LocationType { physical, virtual_ };

[[nodiscard]] QString eventTypeName(EventType type);
// `oneTime` for any other text, the column default "one_time" included.
[[nodiscard]] EventType eventTypeFromName(const QString& name);
[[nodiscard]] QString locationTypeName(LocationType type);
// `physical` for any other text.
[[nodiscard]] LocationType locationTypeFromName(const QString& name);

struct Location {
    LocationType type = LocationType::physical;
    std::optional<QString> name;
    std::optional<QString> address;
    std::optional<QString> url;

    [[nodiscard]] QJsonObject toJson() const;
    bool operator==(const Location&) const = default;
};

struct AttendanceEvent {
    std::optional<qint64> id;
    std::optional<qint64> remoteId;
    QString name;
    std::optional<QString> description;
    EventType eventType = EventType::oneTime;
    std::optional<Location> location;
    // None: no hours known ("All day").
    std::optional<TimeConstraint> timeConstraint;
    std::optional<qint64> capacity;
    bool requiresCheckout = false;
    std::optional<RecurrencePattern> recurrencePattern;
    std::optional<QString> createdBy;
    std::optional<QDateTime> eventDate;
    std::optional<QDateTime> recurrenceStartDate;
    std::optional<QDateTime> recurrenceEndDate;
    QDateTime createdAt;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> deletedAt;
    bool isPushed = false;
    std::optional<QString> color;

    [[nodiscard]] bool isRecurring() const { return eventType == EventType::recurring; }
    // The date the schedule steps from: the recurrence start, else the day of creation.
    [[nodiscard]] QDate recurrenceStart() const;

    [[nodiscard]] QJsonObject toJson() const;
    // None for null, empty or unreadable text; never logs.
    [[nodiscard]] static std::optional<RecurrencePattern> parseRecurrencePattern(const std::optional<QString>& text);
    [[nodiscard]] static QString recurrencePatternToJson(const RecurrencePattern& pattern);

    bool operator==(const AttendanceEvent&) const = default;
};

}  // namespace orvo
