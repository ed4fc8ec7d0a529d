// The reads of leave requests and leave types the people screens make: the
// requests waiting for a decision, one employee's, the offered leave types.
// Reads log a failure and answer empty. Any thread with a context over its
// own connection.
#pragma once

#include "app/features/hr/models/leave_request.h"
#include "app/features/hr/models/leave_type.h"
#include "app/features/hr/services/hr_service_context.h"

#include <optional>
#include <vector>

namespace orvo {

class LeaveService {
public:
    explicit LeaveService(HrServiceContext context) : context_(std::move(context)) {}

    // "pending" and not deleted, nearest start first.
    [[nodiscard]] std::vector<LeaveRequest> getPendingLeaveRequests() const;
    // The employee's, not deleted, any status, latest start first.
    [[nodiscard]] std::vector<LeaveRequest> getEmployeeLeaveRequests(const QString& employeeId) const;
    // Active and not deleted, by name.
    [[nodiscard]] std::vector<LeaveType> getAllLeaveTypes() const;
    // Whatever its state, so a request still names a retired type.
    [[nodiscard]] std::optional<LeaveType> getLeaveTypeById(const QString& id) const;

private:
    HrServiceContext context_;
};

}  // namespace orvo
