// The reads of leave requests the people screens make: the ones waiting for a
// decision and one employee's. Reads log a failure and answer empty. UI
// thread, over the context's file.
#pragma once

#include "app/features/hr/models/leave_request.h"
#include "app/features/hr/services/hr_service_context.h"

#include <vector>

namespace orvo {

class LeaveService {
public:
    explicit LeaveService(HrServiceContext context) : context_(std::move(context)) {}

    // "pending" and not deleted, nearest start first.
    [[nodiscard]] std::vector<LeaveRequest> getPendingLeaveRequests() const;
    // The employee's, not deleted, any status, latest start first.
    [[nodiscard]] std::vector<LeaveRequest> getEmployeeLeaveRequests(const QString& employeeId) const;

private:
    HrServiceContext context_;
};

}  // namespace orvo
