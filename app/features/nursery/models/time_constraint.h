// The hours of an attendance event, in general and per weekday. Only the
// hour and minute of each time carry meaning: readers put them on the date
// they look at. Values: a change makes a new object.
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QTime>

#include <map>
#include <optional>

namespace orvo {

// The hours of one weekday when an event's hours differ by day.
struct DayTimeOverride {
    QDateTime startTime;
    QDateTime endTime;
    bool isOpenTime = false;

    [[nodiscard]] DayTimeOverride copyWith(std::optional<QDateTime> newStartTime = std::nullopt,
                                           std::optional<QDateTime> newEndTime = std::nullopt,
                                           std::optional<bool> newIsOpenTime = std::nullopt) const;
    [[nodiscard]] QJsonObject toJson() const;
    bool operator==(const DayTimeOverride&) const = default;
};

struct TimeConstraint {
    bool isOpenTime = false;
    std::optional<QDateTime> startTime;
    std::optional<QDateTime> endTime;
    // Per-day hours are kept in the event's stored recurrence pattern, so
    // they need a recurring event (the event store says so otherwise).
    bool usePerDayTimes = false;
    // Weekday 1 = Monday ... 7 = Sunday.
    std::optional<std::map<int, DayTimeOverride>> dayTimeOverrides;

    // A time of day on 1 January 2024, a date no zone skips or repeats, so
    // the time always exists; never built on "today".
    [[nodiscard]] static QDateTime timeOfDay(QTime time);

    // The weekday's own time when per-day times apply and that weekday has
    // fixed hours; otherwise the general time (possibly none).
    [[nodiscard]] std::optional<QDateTime> getStartTimeForDay(int weekday) const;
    [[nodiscard]] std::optional<QDateTime> getEndTimeForDay(int weekday) const;
    // Whether the weekday overrides say something the row cannot hold.
    [[nodiscard]] bool hasPerDayTimes() const { return usePerDayTimes && dayTimeOverrides && !dayTimeOverrides->empty(); }

    [[nodiscard]] QJsonObject toJson() const;
    bool operator==(const TimeConstraint&) const = default;

private:
    [[nodiscard]] const DayTimeOverride* fixedOverride(int weekday) const;
};

}  // namespace orvo
