// A class of the school module as a value: the group row without its
// creation time, plus the admin's user name once it has been resolved.
// Equal by id and name. Pure value, any thread.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <cstddef>
#include <optional>

namespace orvo {

struct StudentGroup {
    static constexpr int kJsonKeyCount = 14;

    qint64 id = 0;
    std::optional<qint64> remoteId;
    QString name;
    std::optional<QString> description;
    std::optional<QString> teacherName;
    std::optional<QString> coachUserId;
    std::optional<qint64> capacity;
    std::optional<QString> ageRange;
    std::optional<QString> schedule;
    bool isActive = true;
    std::optional<QByteArray> image;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;
    bool isPushed = false;
    // Filled only by the admin look-up; not part of the JSON form.
    std::optional<QString> username;

    [[nodiscard]] StudentGroup copyWith(std::optional<QString> newUsername) const
    {
        StudentGroup copy = *this;
        copy.username = std::move(newUsername);
        return copy;
    }
    [[nodiscard]] bool operator==(const StudentGroup& other) const { return id == other.id && name == other.name; }
    [[nodiscard]] std::size_t hash() const;
    // "StudentGroup(id: 1, name: Blue, isActive: true)"
    [[nodiscard]] QString toString() const;
    [[nodiscard]] QJsonObject toJson() const;
};

}  // namespace orvo
