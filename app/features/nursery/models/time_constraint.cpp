/*
 * Works out which hours apply on a given weekday and writes general and per-day hours as JSON.
 * Both day look-ups go through fixedOverride, so start and end follow the same rule for when a
 * weekday's own hours replace the general ones.
 */
#include "app/features/nursery/models/time_constraint.h"

#include "app/features/nursery/models/attendance_json.h"

namespace orvo {

DayTimeOverride DayTimeOverride::copyWith(std::optional<QDateTime> newStartTime, std::optional<QDateTime> newEndTime,
                                          std::optional<bool> newIsOpenTime) const
{
    // An argument left out keeps the present value. The values are given in the order the fields
    // are declared, so reordering the struct would swap start and end unnoticed.
    return {newStartTime.value_or(startTime), newEndTime.value_or(endTime), newIsOpenTime.value_or(isOpenTime)};
}

QJsonObject DayTimeOverride::toJson() const
{
    return {{QStringLiteral("startTime"), attendance_json::dateTime(startTime)},
            {QStringLiteral("endTime"), attendance_json::dateTime(endTime)},
            {QStringLiteral("isOpenTime"), isOpenTime}};
}

QDateTime TimeConstraint::timeOfDay(QTime time)
{
    // Seconds are dropped: 08:30:45 becomes 08:30:00.
    return QDateTime(QDate(2024, 1, 1), QTime(time.hour(), time.minute()));
}

const DayTimeOverride* TimeConstraint::fixedOverride(int weekday) const
{
    // The returned pointer leads into this object's map and must not outlive it.
    if (!usePerDayTimes || !dayTimeOverrides) return nullptr;
    const auto found = dayTimeOverrides->find(weekday);
    if (found == dayTimeOverrides->end() || found->second.isOpenTime) return nullptr;
    return &found->second;
}

std::optional<QDateTime> TimeConstraint::getStartTimeForDay(int weekday) const
{
    const DayTimeOverride* own = fixedOverride(weekday);
    // With a general start of 08:00 and a fixed 09:00 for weekday 2, day 2 gives 09:00 and day 3
    // gives 08:00.
    return own ? std::optional<QDateTime>(own->startTime) : startTime;
}

std::optional<QDateTime> TimeConstraint::getEndTimeForDay(int weekday) const
{
    const DayTimeOverride* own = fixedOverride(weekday);
    return own ? std::optional<QDateTime>(own->endTime) : endTime;
}

QJsonObject TimeConstraint::toJson() const
{
    return {{QStringLiteral("isOpenTime"), isOpenTime},
            {QStringLiteral("startTime"), attendance_json::dateTime(startTime)},
            {QStringLiteral("endTime"), attendance_json::dateTime(endTime)},
            {QStringLiteral("usePerDayTimes"), usePerDayTimes},
            {QStringLiteral("dayTimeOverrides"),
             attendance_json::optional(dayTimeOverrides, [](const std::map<int, DayTimeOverride>& overrides) {
                 QJsonObject byDay;
                 // JSON keys are text, so Monday's hours are stored under "1".
                 for (const auto& [weekday, hours] : overrides) byDay.insert(QString::number(weekday), hours.toJson());
                 return byDay;
             })}};
}

}  // namespace orvo
