// Date-time text of the attendance JSON forms: ISO 8601 with milliseconds,
// local values without a zone, UTC ones ending in "Z"; an absent value is null.
#pragma once

#include <QDateTime>
#include <QJsonValue>

#include <optional>

namespace orvo::attendance_json {

[[nodiscard]] inline QJsonValue dateTime(const std::optional<QDateTime>& value)
{
    if (!value || !value->isValid()) return QJsonValue(QJsonValue::Null);
    return value->toString(Qt::ISODateWithMs);
}

template <typename T, typename F>
[[nodiscard]] QJsonValue optional(const std::optional<T>& value, F&& toJson)
{
    return value ? QJsonValue(toJson(*value)) : QJsonValue(QJsonValue::Null);
}

}  // namespace orvo::attendance_json
