// Leave requests and leave types: the requests waiting for a decision, one
// employee's, a month's approved ones, the offered leave types, and the two
// decisions, the only local writes (requests come from the server). Reads
// log a failure and answer empty. Any thread with a context over its own
// connection.
#pragma once

#include "app/features/hr/models/leave_request.h"
#include "app/features/hr/models/leave_type.h"
#include "app/features/hr/services/hr_service_context.h"

#include <QDate>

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
    // Approved, not deleted, touching the local month of `month`: from its
    // 1st's midnight up to the next month's 1st, that midnight excluded.
    [[nodiscard]] std::vector<LeaveRequest> getLeaveRequestsForMonth(const QDate& month) const;
    // Approved, not deleted, touching [start, end): a start at `end` is not in.
    [[nodiscard]] std::vector<LeaveRequest> getLeaveRequestsForDateRange(const sql::DateTime& start,
                                                                         const sql::DateTime& end) const;
    // Active and not deleted, by name.
    [[nodiscard]] std::vector<LeaveType> getAllLeaveTypes() const;
    // Whatever its state, so a request still names a retired type.
    [[nodiscard]] std::optional<LeaveType> getLeaveTypeById(const QString& id) const;

    // The decision on a request, whatever its status: the status, now as
    // the decision's time, the signed-in employee as approver (none when the
    // user is no employee: the column refers to employees), notes cleared,
    // unpushed. False when no row has the id; a failure is logged and thrown.
    bool approveLeaveRequest(const QString& id);
    bool rejectLeaveRequest(const QString& id);

private:
    bool decide(const QString& id, const QString& status);

    HrServiceContext context_;
};

}  // namespace orvo
