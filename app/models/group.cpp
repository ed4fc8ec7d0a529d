/*
 * Maps a group's kind to and from its stored name through one table, and turns a group into a JSON
 * object. toJson builds its values from the helpers here: orNull for optional fields,
 * groupTypeName for the kind and jsonDateTimeText for times. Nothing here keeps state between
 * calls.
 */
#include "app/models/group.h"

#include <QJsonArray>
#include <QJsonValue>

#include <array>

namespace orvo {

namespace {

constexpr std::array<std::pair<GroupType, const char*>, 5> kGroupTypeNames{{
    {GroupType::gymClass, "gymClass"},
    {GroupType::department, "department"},
    {GroupType::club, "club"},
    {GroupType::custom, "custom"},
    {GroupType::contactGroup, "contactGroup"},
}};

QJsonValue orNull(const std::optional<QString>& v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null); }
QJsonValue orNull(const std::optional<qint64>& v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null); }
QJsonValue orNull(const std::optional<QDateTime>& v)
{
    return v ? QJsonValue(jsonDateTimeText(*v)) : QJsonValue(QJsonValue::Null);
}

}  // namespace

// A value without a row in the table is written as "custom" and then reads back as custom, so a
// new kind needs its row there as well as its place in the enum.
QString groupTypeName(GroupType type)
{
    for (const auto& [value, name] : kGroupTypeNames)
        if (value == type) return QString::fromLatin1(name);
    return QStringLiteral("custom");
}

GroupType groupTypeFromName(const std::optional<QString>& text)
{
    if (!text) return GroupType::custom;
    for (const auto& [value, name] : kGroupTypeNames)
        if (*text == QLatin1String(name)) return value;
    return GroupType::custom;
}

QString jsonDateTimeText(const QDateTime& value)
{
    QString text = value.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // The format above has no zone part, so the UTC mark is added by hand.
    if (value.timeSpec() == Qt::UTC) text += QLatin1Char('Z');
    return text;
}

QJsonObject Group::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), orNull(id));
    o.insert(QStringLiteral("remoteId"), orNull(remoteId));
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("description"), orNull(description));
    o.insert(QStringLiteral("groupType"), groupTypeName(groupType));
    o.insert(QStringLiteral("capacity"), orNull(capacity));
    o.insert(QStringLiteral("coachUserId"), orNull(coachUserId));
    if (image) {
        QJsonArray bytes;
        // Going through unsigned char keeps each byte in 0 to 255; where char is signed, 0xFF
        // would otherwise be written as -1. An image that is present but empty gives an empty
        // array, not null.
        for (const char b : *image) bytes.append(static_cast<int>(static_cast<unsigned char>(b)));
        o.insert(QStringLiteral("image"), bytes);
    } else {
        o.insert(QStringLiteral("image"), QJsonValue::Null);
    }
    o.insert(QStringLiteral("createdAt"), jsonDateTimeText(createdAt));
    o.insert(QStringLiteral("updatedAt"), orNull(updatedAt));
    o.insert(QStringLiteral("deletedAt"), orNull(deletedAt));
    o.insert(QStringLiteral("isPushed"), isPushed);
    return o;
}

// Passing no id keeps the current one, so this cannot clear an id.
Group Group::copyWith(std::optional<qint64> newId) const
{
    Group copy = *this;
    if (newId) copy.id = newId;
    return copy;
}

}  // namespace orvo
