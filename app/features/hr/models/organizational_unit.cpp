/*
 * Maps an organizational unit from its stored row to the record and back to a companion for
 * writing, and makes copies under a new id.
 */
#include "app/features/hr/models/organizational_unit.h"

namespace orvo {

OrganizationalUnit OrganizationalUnit::fromData(const db::OrganizationalUnit& row)
{
    OrganizationalUnit unit;
    unit.id = row.id;
    unit.remoteId = row.remoteId;
    unit.name = row.name;
    unit.type = row.type;
    unit.parentId = row.parentId;
    unit.managerId = row.managerId;
    unit.description = row.description;
    unit.isActive = row.isActive;
    unit.updatedAt = row.updatedAt;
    unit.deletedAt = row.deletedAt;
    unit.isPushed = row.isPushed;
    return unit;
}

db::OrganizationalUnitsCompanion OrganizationalUnit::toCompanion(sql::DateTime now) const
{
    auto c = db::OrganizationalUnitsCompanion::insert(id.value_or(QString()), name, type);
    // The empty text passed above only fills the argument of insert(); a default Value replaces it
    // so that a unit without an id does not write an empty one.
    if (!id) c.id = sql::Value<QString>();
    c.remoteId = remoteId;
    c.parentId = parentId;
    c.managerId = managerId;
    c.description = description;
    c.isActive = isActive;
    c.updatedAt = updatedAt.value_or(now);
    c.deletedAt = deletedAt;
    c.isPushed = isPushed;
    return c;
}

OrganizationalUnit OrganizationalUnit::copyWith(const QString& newId) const
{
    OrganizationalUnit copy = *this;
    // All other fields stay as they were, remoteId and isPushed included.
    copy.id = newId;
    return copy;
}

}  // namespace orvo
