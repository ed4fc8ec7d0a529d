/*
 * Turns an order's stored values into what a card shows, the date into milliseconds and local text
 * and the options JSON into names; unusable input gives 0 or an empty result, not an error.
 */
#include "app/features/kitchen_display/services/kitchen_order.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace orvo {

qint64 KitchenOrder::dateMs() const
{
    if (date.type() != sql::SqlValue::Type::integer) return 0;
    const qint64 value = date.integer();
    // 1700000000 becomes 1700000000000, which itself would pass unchanged.
    return value > 1000000000000LL ? value : value * 1000;
}

QString KitchenOrder::timeText() const
{
    if (date.type() != sql::SqlValue::Type::integer) return {};
    return QDateTime::fromMSecsSinceEpoch(dateMs(), Qt::UTC).toLocalTime().toString(
        QStringLiteral("yyyy-MM-dd HH:mm"));
}

QStringList kitchenOptionNames(const QString& attributeOptionsJson)
{
    QStringList names;
    const QJsonDocument doc = QJsonDocument::fromJson(attributeOptionsJson.toUtf8());
    if (!doc.isArray()) return names;
    for (const QJsonValue& element : doc.array()) {
        // An element that is no object reads as an empty one and is skipped.
        const QJsonValue name = element.toObject().value(QLatin1String("name"));
        if (name.isString()) names << name.toString();
    }
    return names;
}

}  // namespace orvo
