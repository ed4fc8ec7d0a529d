/*
 * Builds the comparison hash, the log text and the JSON form of a group record. All three read the
 * struct's own fields, change nothing and leave the resolved user name out.
 */
#include "app/features/nursery/models/student_group.h"

#include "app/features/nursery/models/school_json.h"

#include <QHash>

#include <functional>

namespace orvo {

std::size_t StudentGroup::hash() const
{
    // Mixes the same two fields that operator== compares, so equal groups get equal hashes. A
    // field added to one has to be added to the other, or hashed containers lose entries.
    return std::hash<qint64>{}(id) ^ std::size_t(qHash(name));
}

QString StudentGroup::toString() const
{
    return QStringLiteral("StudentGroup(id: %1, name: %2, isActive: %3)")
        .arg(QString::number(id), name, isActive ? QStringLiteral("true") : QStringLiteral("false"));
}

QJsonObject StudentGroup::toJson() const
{
    using namespace school_json;
    QJsonObject o;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("remoteId"), optional(remoteId));
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("description"), optional(description));
    o.insert(QStringLiteral("teacherName"), optional(teacherName));
    o.insert(QStringLiteral("coachUserId"), optional(coachUserId));
    o.insert(QStringLiteral("capacity"), optional(capacity));
    o.insert(QStringLiteral("ageRange"), optional(ageRange));
    o.insert(QStringLiteral("schedule"), optional(schedule));
    o.insert(QStringLiteral("isActive"), isActive);
    o.insert(QStringLiteral("image"), bytes(image));
    o.insert(QStringLiteral("updatedAt"), dateTime(updatedAt));
    // A group that is not deleted still writes the key, with JSON null, so the object keeps all
    // kJsonKeyCount keys.
    o.insert(QStringLiteral("deletedAt"), deletedAt ? dateTime(*deletedAt) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("isPushed"), isPushed);
    return o;
}

}  // namespace orvo
