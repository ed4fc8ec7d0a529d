#include "app/features/hr/models/leave_request.h"

namespace orvo {

LeaveRequest LeaveRequest::fromData(const db::LeaveRequest& row)
{
    LeaveRequest r;
    r.id = row.id;
    r.remoteId = row.remoteId;
    r.employeeId = row.employeeId;
    r.leaveTypeId = row.leaveTypeId;
    r.startDate = row.startDate;
    r.endDate = row.endDate;
    r.daysRequested = row.daysRequested;
    r.reason = row.reason;
    r.status = row.status;
    r.updatedAt = row.updatedAt;
    r.deletedAt = row.deletedAt;
    return r;
}

QString LeaveRequest::daysText() const { return QString::number(daysRequested, 'f', 1) + QStringLiteral(" days"); }

}  // namespace orvo
