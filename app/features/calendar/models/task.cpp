#include "app/features/calendar/models/task.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace orvo {

namespace {

QJsonValue optionalText(const std::optional<QString>& v)
{
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

QJsonValue optionalList(const std::optional<QStringList>& v)
{
    return v ? QJsonValue(QJsonArray::fromStringList(*v)) : QJsonValue(QJsonValue::Null);
}

QJsonObject contactJson(const Contact& c)
{
    const auto text = [](const std::optional<QString>& v) { return optionalText(v); };
    const auto date = [](const std::optional<QDateTime>& v) {
        return v ? QJsonValue(v->toString(Qt::ISODateWithMs)) : QJsonValue(QJsonValue::Null);
    };
    return QJsonObject{{QStringLiteral("id"), text(c.id)},
                       {QStringLiteral("name"), c.name},
                       {QStringLiteral("username"), text(c.username)},
                       {QStringLiteral("phoneNumber"), text(c.phoneNumber)},
                       {QStringLiteral("address"), text(c.address)},
                       {QStringLiteral("type"), c.type},
                       {QStringLiteral("businessType"), text(c.businessType)},
                       {QStringLiteral("email"), text(c.email)},
                       {QStringLiteral("company"), text(c.company)},
                       {QStringLiteral("position"), text(c.position)},
                       {QStringLiteral("isCustomer"), c.isCustomer},
                       {QStringLiteral("isVendor"), c.isVendor},
                       {QStringLiteral("updatedAt"), date(c.updatedAt)},
                       {QStringLiteral("deletedAt"), date(c.deletedAt)}};
}

template <typename T>
void take(T& field, const std::optional<T>& change)
{
    if (change) field = *change;
}

template <typename T>
void take(std::optional<T>& field, const std::optional<T>& change)
{
    if (change) field = change;
}

}  // namespace

Task Task::copyWith(const Changes& c) const
{
    Task t = *this;
    take(t.id, c.id);
    take(t.description, c.description);
    take(t.dateTime, c.dateTime);
    take(t.isCompleted, c.isCompleted);
    take(t.isCancelled, c.isCancelled);
    take(t.assignedStudentId, c.assignedStudentId);
    take(t.isPostponed, c.isPostponed);
    take(t.durationMinutes, c.durationMinutes);
    take(t.isRecurring, c.isRecurring);
    take(t.recurringDays, c.recurringDays);
    take(t.recurringOccurrences, c.recurringOccurrences);
    take(t.recurringEndDate, c.recurringEndDate);
    take(t.recurringParentId, c.recurringParentId);
    return t;
}

Task::JsonFields Task::toJson() const
{
    QJsonArray contacts;
    for (const Contact& c : assignedContacts) contacts.append(contactJson(c));
    QJsonValue days = QJsonValue::Null;
    if (recurringDays) {
        QJsonArray a;
        for (int d : *recurringDays) a.append(d);
        days = a;
    }
    const auto number = [](const auto& v) { return v ? QJsonValue(qint64(*v)) : QJsonValue(QJsonValue::Null); };
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), title},
            {QStringLiteral("description"), description},
            {QStringLiteral("dateTime"), dateTime.toString(Qt::ISODateWithMs)},
            {QStringLiteral("isCompleted"), isCompleted},
            {QStringLiteral("isCancelled"), isCancelled},
            {QStringLiteral("color"), qint64(color)},
            {QStringLiteral("priority"), optionalText(priority)},
            {QStringLiteral("category"), optionalText(category)},
            {QStringLiteral("assignedContacts"), contacts},
            {QStringLiteral("assignedStudentId"), number(assignedStudentId)},
            {QStringLiteral("durationMinutes"), durationMinutes},
            {QStringLiteral("isRecurring"), isRecurring},
            {QStringLiteral("recurringDays"), days},
            {QStringLiteral("recurringOccurrences"), number(recurringOccurrences)},
            {QStringLiteral("recurringEndDate"),
             recurringEndDate ? QJsonValue(recurringEndDate->toString(Qt::ISODateWithMs)) : QJsonValue()},
            {QStringLiteral("recurringParentId"), optionalText(recurringParentId)},
            {QStringLiteral("attachmentNames"), optionalList(attachmentNames)},
            {QStringLiteral("attachmentData"), optionalList(attachmentData)},
            {QStringLiteral("attachmentTypes"), optionalList(attachmentTypes)},
            {QStringLiteral("calendarId"), number(calendarId)}};
}

QString Task::assignedContactNames() const
{
    if (assignedContacts.empty()) return QStringLiteral("No contacts assigned");
    QStringList names;
    for (const Contact& c : assignedContacts) names << c.name;
    return names.join(QStringLiteral(", "));
}

QRgb Task::priorityColor() const
{
    const QString p = priority.value_or(QString()).toLower();
    if (p == QLatin1String("high")) return 0xFFD32F2F;
    if (p == QLatin1String("medium")) return 0xFFFF9800;
    if (p == QLatin1String("low")) return 0xFF4CAF50;
    return 0xFF9E9E9E;
}

QString Task::formattedTime() const
{
    return dateTime.toString(QStringLiteral("HH:mm"));
}

QString Task::formattedDateTime() const
{
    const QDate d = dateTime.date();
    return QStringLiteral("%1/%2/%3 at %4")
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.year())
        .arg(formattedTime());
}

std::optional<std::vector<int>> Task::parseRecurringDays(const std::optional<QString>& text)
{
    if (!text || text->isEmpty()) return std::nullopt;
    std::vector<int> days;
    for (const QString& piece : text->split(QLatin1Char(','))) {
        bool ok = false;
        const int d = piece.trimmed().toInt(&ok);
        if (ok) days.push_back(d);
    }
    return days;
}

std::optional<QString> Task::recurringDaysText(const std::optional<std::vector<int>>& days)
{
    if (!days || days->empty()) return std::nullopt;
    QStringList parts;
    for (int d : *days) parts << QString::number(d);
    return parts.join(QLatin1Char(','));
}

std::optional<QStringList> Task::parseTextList(const std::optional<QString>& text, QString* error)
{
    if (!text || text->isEmpty()) return std::nullopt;
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &parse);
    if (parse.error != QJsonParseError::NoError) {
        if (error) *error = parse.errorString();
        return std::nullopt;
    }
    if (!doc.isArray()) {
        if (error) *error = QStringLiteral("not a list");
        return std::nullopt;
    }
    QStringList list;
    for (const QJsonValue& v : doc.array()) {
        if (!v.isString()) {
            if (error) *error = QStringLiteral("a list item is not text");
            return std::nullopt;
        }
        list << v.toString();
    }
    return list;
}

std::optional<QString> Task::textListJson(const std::optional<QStringList>& list)
{
    if (!list || list->isEmpty()) return std::nullopt;
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(*list)).toJson(QJsonDocument::Compact));
}

}  // namespace orvo
