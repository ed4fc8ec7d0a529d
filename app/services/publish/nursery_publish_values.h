// Reading local rows and writing their values as the backend's JSON, shared
// by the publication steps of `NurseryPublisher`. Internal to this folder.
#pragma once

#include "app/services/sync/sync_values.h"
#include "base/sqlite/connection.h"

#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <string_view>
#include <vector>

namespace orvo::publish_values {

// The time the backend reads as "deleted".
inline const QString kDeletedAt = QStringLiteral("1970-01-01T00:00:00Z");

// Every row as column name -> value.
inline std::vector<QVariantMap> selectRows(sql::Connection& c, std::string_view sql, const sql::Args& args)
{
    std::vector<QVariantMap> rows;
    for (const sql::ResultRow& row : c.query(sql, args)) {
        QVariantMap map;
        for (int i = 0; i < row.size(); ++i) map.insert(row.nameAt(i), sync_values::fromLocal(row.valueAt(i)));
        rows.push_back(std::move(map));
    }
    return rows;
}

inline bool filled(const QVariant& value)
{
    return value.isValid() && !value.isNull() && !value.toString().isEmpty();
}

inline QJsonValue textOrNull(const QVariant& value)
{
    return value.isValid() && !value.isNull() ? QJsonValue(value.toString()) : QJsonValue();
}

inline QJsonValue numberOrNull(const QVariant& value)
{
    return value.isValid() && !value.isNull() ? QJsonValue(value.toLongLong()) : QJsonValue();
}

inline QJsonValue instant(const QVariant& value)
{
    const auto date = sync_values::localDate(value);
    return date ? QJsonValue(sync_values::watermarkText(*date)) : QJsonValue();
}

// The local calendar day of a stored date-time ("0987-03-05").
inline QJsonValue day(const QVariant& value)
{
    const auto date = sync_values::localDate(value);
    if (!date) return QJsonValue();
    const QDate d = date->toLocalTime().date();
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

// The selection's lower bound: every row when there is no watermark yet.
inline sql::SqlValue since(const std::optional<QDateTime>& mark)
{
    return mark ? sync_values::toLocal(*mark) : sql::SqlValue(qint64(-1));
}

inline QString nowText()
{
    return sync_values::watermarkText(QDateTime::currentDateTimeUtc());
}

}  // namespace orvo::publish_values
