/*
 * Builds a leave type from its stored row by copying field by field, sync columns included,
 * without converting anything.
 */
#include "app/features/hr/models/leave_type.h"

namespace orvo {

LeaveType LeaveType::fromData(const db::LeaveType& row)
{
    LeaveType t;
    t.id = row.id;
    t.remoteId = row.remoteId;
    t.code = row.code;
    t.name = row.name;
    t.isActive = row.isActive;
    t.updatedAt = row.updatedAt;
    t.deletedAt = row.deletedAt;
    return t;
}

}  // namespace orvo
