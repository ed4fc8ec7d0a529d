// A named group of contacts with its kind, as the contacts page, the contact
// screens and the attendance engine carry it. A plain immutable value; the
// `groups` row is converted by GroupService.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace orvo {

enum class GroupType { gymClass, department, club, custom, contactGroup };

// The stored form: the value's name exactly as spelled here.
[[nodiscard]] QString groupTypeName(GroupType type);
// The value whose name equals `text` exactly (letter case counts); anything
// else, or none, reads as custom.
[[nodiscard]] GroupType groupTypeFromName(const std::optional<QString>& text);

struct Group {
    std::optional<qint64> id;
    std::optional<qint64> remoteId;
    QString name;
    std::optional<QString> description;
    GroupType groupType = GroupType::custom;
    std::optional<qint64> capacity;
    std::optional<QString> coachUserId;
    std::optional<QByteArray> image;
    QDateTime createdAt;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> deletedAt;
    bool isPushed = false;

    // All 12 keys, null for absent values; the picture as an array of byte values.
    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] Group copyWith(std::optional<qint64> newId = std::nullopt) const;
};

// The ISO-8601 text of the JSON maps: milliseconds (microseconds when there
// are any), no zone for local times, "Z" for UTC.
[[nodiscard]] QString jsonDateTimeText(const QDateTime& value);

}  // namespace orvo
