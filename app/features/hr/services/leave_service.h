// Leave requests and leave types: the requests waiting for a decision, one
// employee's, a month's approved ones, the offered leave types, a new
// request (pending until decided) and a new leave type, the two decisions,
// and an employee's balance, worked out from the approved requests. Reads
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

// The request form as typed.
struct LeaveRequestForm {
    QString employeeId;
    QString leaveTypeId;
    QDate startDate;
    QDate endDate;
    bool halfDayStart = false;  // the first day only in part
    bool halfDayEnd = false;    // the last day only in part; the same as the first on a one-day leave
    QString reason;
};

// One leave type in an employee's year: the days granted a year (none when
// the type sets no limit), the approved days whose leave starts that year,
// and what is left.
struct LeaveBalanceLine {
    QString leaveTypeId;
    QString leaveTypeName;
    std::optional<double> allowance;
    double taken = 0;
    [[nodiscard]] std::optional<double> remaining() const
    {
        return allowance ? std::optional<double>(*allowance - taken) : std::nullopt;
    }
};

// A new request's days meet leave the employee already has: which days.
class LeaveOverlapError : public HrRuleError {
public:
    LeaveOverlapError(const QDate& firstDay, const QDate& lastDay, const QString& dateRange)
        : HrRuleError(QStringLiteral("This employee already has leave on ") + dateRange), firstDay(firstDay),
          lastDay(lastDay)
    {
    }
    QDate firstDay;
    QDate lastDay;
};

class LeaveService : public HrService {
public:
    using HrService::HrService;

    // "pending" and not deleted, nearest start first.
    [[nodiscard]] std::vector<LeaveRequest> getPendingLeaveRequests() const;
    // The employee's, not deleted, any status, latest start first; without
    // their reasons for a user who may not read them (PeopleRecordRights).
    [[nodiscard]] std::vector<LeaveRequest> getEmployeeLeaveRequests(const QString& employeeId) const;
    // Approved, not deleted, touching the local month of `month`: from its
    // 1st's midnight up to the next month's 1st, that midnight excluded.
    [[nodiscard]] std::vector<LeaveRequest> getLeaveRequestsForMonth(const QDate& month) const;
    // Approved, not deleted, touching [start, end): a start at `end` is not in.
    [[nodiscard]] std::vector<LeaveRequest> getLeaveRequestsForDateRange(const sql::DateTime& start,
                                                                         const sql::DateTime& end) const;
    // Whether the employee is on approved, not deleted leave on the local
    // calendar day `day` (the days the calendar marks).
    [[nodiscard]] bool isOnApprovedLeave(const QString& employeeId, const QDate& day) const;
    // Active and not deleted, by name.
    [[nodiscard]] std::vector<LeaveType> getAllLeaveTypes() const;
    // Whatever its state, so a request still names a retired type.
    [[nodiscard]] std::optional<LeaveType> getLeaveTypeById(const QString& id) const;

    // The decision on a request, whatever its status: the status, now as
    // the decision's time, the signed-in employee as approver (none when the
    // user is no employee: the column refers to employees), notes cleared,
    // unpushed. False when no row has the id; a failure is logged and thrown.
    // Only one who may decide the requester's leave decides
    // (LeaveDecisionRights): anyone else, the requester first, gets
    // HrRuleError and nothing is written.
    bool approveLeaveRequest(const QString& id);
    bool rejectLeaveRequest(const QString& id);

    // The days a request asks for: every working day (Monday to Friday, the
    // timesheet's week) from the start to the end, both included, less a
    // half for each half day on a working day (a one-day leave with a half
    // day is 0.5). Zero when the end lies before the start or no working day is inside.
    [[nodiscard]] static double requestedDays(const QDate& start, const QDate& end, bool halfDayStart,
                                              bool halfDayEnd);
    // Stores a pending request (local midnights of its days) with the half
    // days that counted (a one-day leave's as its first), unpushed, and asks
    // for the sync. Throws HrRuleError, storing nothing, when the
    // employee or the leave type is missing or unknown, the end lies before
    // the start, no working day lies between them (kNoWorkingDay), the days overlap the employee's pending or approved leave,
    // or the request is for another employee the user may not file for
    // (kFileForOthers).
    LeaveRequest requestLeave(const LeaveRequestForm& form);
    // Stores an active leave type; `daysPerYear` is what a year grants. Throws
    // HrRuleError for an empty name or code, a code already used, days a year
    // below 0 or above kMostDaysPerYear, or a user other than the business's
    // main user (kManageTypes): a type sets what every employee's year grants.
    LeaveType addLeaveType(const QString& name, const QString& code, std::optional<int> daysPerYear);
    // Per leave type the employee holds approved leave of in `year`, or that
    // grants days a year: allowance, taken and left, by type name.
    [[nodiscard]] std::vector<LeaveBalanceLine> getEmployeeLeaveBalance(const QString& employeeId, int year) const;

    static const char* const kFileForOthers;
    // A request whose days are all Saturdays and Sundays.
    static const char* const kNoWorkingDay;
    static const char* const kManageTypes;
    // No year grants more days than it has.
    static constexpr int kMostDaysPerYear = 366;

private:
    bool decide(const QString& id, const QString& status);
    // The days of a request from `from` to `to` that fall between `first` and
    // `last`, both included.
    [[nodiscard]] static double daysWithin(const db::LeaveRequest& row, const QDate& from, const QDate& to,
                                           const QDate& first, const QDate& last);
};

}  // namespace orvo
