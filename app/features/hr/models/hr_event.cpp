/*
 * Builds an event and its companion, writing the payload as JSON text by hand. QJsonObject would
 * sort the keys, so each key and value is serialised separately and joined in the given order.
 */
#include "app/features/hr/models/hr_event.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace orvo {

HrEvent::HrEvent(QString employeeId, QString id, HrEventPayload payload, sql::DateTime now)
    : id(std::move(id)), employeeId(std::move(employeeId)), timestamp(now), payload(std::move(payload))
{
}

namespace {

// One JSON value as text: wrapped in an array so Qt escapes it, then unwrapped.
QString jsonText(const QJsonValue& value)
{
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Drops the enclosing brackets: `["a"]` becomes `"a"`.
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

}  // namespace

QString HrEvent::payloadJson(const HrEventPayload& payload)
{
    QString text = QStringLiteral("{");
    for (std::size_t i = 0; i < payload.size(); ++i) {
        if (i > 0) text += QLatin1Char(',');
        // Keys b and a give {"b":1,"a":2}; an empty payload gives {}, and repeated keys are all
        // written.
        text += jsonText(payload[i].first) + QLatin1Char(':') + jsonText(payload[i].second);
    }
    return text + QLatin1Char('}');
}

db::HrEventsCompanion HrEvent::toCompanion(sql::DateTime now) const
{
    auto c = db::HrEventsCompanion::insert(id, eventType, employeeId);
    // An empty optional assigns null to the slot instead of leaving it unset; `userId` is treated
    // alike.
    c.remoteId = std::optional<qint64>();
    c.timestamp = timestamp;
    c.payload = std::optional<QString>(payloadJson(payload));
    c.userId = std::optional<QString>();
    // `timestamp` dates from construction, while the creation time is the caller's `now`.
    c.createdAt = now;
    c.isPushed = isPushed;
    return c;
}

}  // namespace orvo
