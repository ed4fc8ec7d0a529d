// Value forms shared by the student and class JSON: local date-times as
// ISO 8601 with milliseconds and no zone, bytes as arrays of 0..255, an
// absent value as null.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonValue>

#include <optional>

namespace orvo::school_json {

[[nodiscard]] inline QJsonValue dateTime(const QDateTime& value)
{
    if (!value.isValid()) return QJsonValue(QJsonValue::Null);
    return value.toLocalTime().toString(Qt::ISODateWithMs);
}

[[nodiscard]] inline QJsonValue bytes(const std::optional<QByteArray>& value)
{
    if (!value) return QJsonValue(QJsonValue::Null);
    QJsonArray out;
    for (const char c : *value) out.append(int(static_cast<unsigned char>(c)));
    return out;
}

template <typename T>
[[nodiscard]] QJsonValue optional(const std::optional<T>& value)
{
    if (!value) return QJsonValue(QJsonValue::Null);
    if constexpr (std::is_integral_v<T>) return QJsonValue(qint64(*value));
    else return QJsonValue(*value);
}

}  // namespace orvo::school_json
