#include "app/features/nursery/models/attendance_event.h"

#include "app/features/nursery/models/attendance_json.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <array>

namespace orvo {
namespace {

constexpr std::array<const char*, 3> kEventTypeNames{"oneTime", "recurring", "scheduledInterval"};
constexpr std::array<const char*, 2> kLocationTypeNames{"physical", "virtual"};

template <typename Enum, std::size_t N>
Enum enumFromName(const std::array<const char*, N>& names, const QString& name, Enum fallback)
{
    for (std::size_t i = 0; i < N; ++i)
        if (name == QLatin1String(names[i])) return static_cast<Enum>(i);
    return fallback;
}

QJsonValue optionalText(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

QJsonValue optionalNumber(const std::optional<qint64>& number)
{
    return number ? QJsonValue(*number) : QJsonValue(QJsonValue::Null);
}

}  // namespace

QString eventTypeName(EventType type)
{
    return QString::fromLatin1(kEventTypeNames.at(static_cast<std::size_t>(type)));
}

EventType eventTypeFromName(const QString& name)
{
    return enumFromName(kEventTypeNames, name, EventType::oneTime);
}

QString locationTypeName(LocationType type)
{
    return QString::fromLatin1(kLocationTypeNames.at(static_cast<std::size_t>(type)));
}

LocationType locationTypeFromName(const QString& name)
{
    return enumFromName(kLocationTypeNames, name, LocationType::physical);
}

QJsonObject Location::toJson() const
{
    return {{QStringLiteral("type"), locationTypeName(type)},
            {QStringLiteral("name"), optionalText(name)},
            {QStringLiteral("address"), optionalText(address)},
            {QStringLiteral("url"), optionalText(url)}};
}

QDate AttendanceEvent::recurrenceStart() const
{
    return (recurrenceStartDate ? *recurrenceStartDate : createdAt).date();
}

QJsonObject AttendanceEvent::toJson() const
{
    using attendance_json::dateTime;
    return {
        {QStringLiteral("id"), optionalNumber(id)},
        {QStringLiteral("remoteId"), optionalNumber(remoteId)},
        {QStringLiteral("name"), name},
        {QStringLiteral("description"), optionalText(description)},
        {QStringLiteral("eventType"), eventTypeName(eventType)},
        {QStringLiteral("location"), attendance_json::optional(location, [](const Location& l) { return l.toJson(); })},
        {QStringLiteral("timeConstraint"),
         attendance_json::optional(timeConstraint, [](const TimeConstraint& t) { return t.toJson(); })},
        {QStringLiteral("capacity"), optionalNumber(capacity)},
        {QStringLiteral("requiresCheckout"), requiresCheckout},
        {QStringLiteral("recurrencePattern"),
         attendance_json::optional(recurrencePattern, [](const RecurrencePattern& p) { return p.toJson(); })},
        {QStringLiteral("createdBy"), optionalText(createdBy)},
        {QStringLiteral("eventDate"), dateTime(eventDate)},
        {QStringLiteral("recurrenceStartDate"), dateTime(recurrenceStartDate)},
        {QStringLiteral("recurrenceEndDate"), dateTime(recurrenceEndDate)},
        {QStringLiteral("createdAt"), dateTime(createdAt)},
        {QStringLiteral("updatedAt"), dateTime(updatedAt)},
        {QStringLiteral("deletedAt"), dateTime(deletedAt)},
        {QStringLiteral("isPushed"), isPushed},
        {QStringLiteral("color"), optionalText(color)},
    };
}

std::optional<RecurrencePattern> AttendanceEvent::parseRecurrencePattern(const std::optional<QString>& text)
{
    if (!text || text->isEmpty()) return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    return RecurrencePattern::fromJson(document.object());
}

QString AttendanceEvent::recurrencePatternToJson(const RecurrencePattern& pattern)
{
    return pattern.toJsonText();
}

}  // namespace orvo
