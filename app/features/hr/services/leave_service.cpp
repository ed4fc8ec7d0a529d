#include "app/features/hr/services/leave_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/hr/services/signed_in_employee.h"
#include "base/sqlite/connection.h"

namespace orvo {

std::vector<LeaveRequest> LeaveService::getPendingLeaveRequests() const
{
    try {
        std::vector<LeaveRequest> out;
        for (const auto& row : context_.database().leaveRequests().select(
                 QStringLiteral("WHERE status = 'pending' AND deleted_at IS NULL ORDER BY start_date")))
            out.push_back(LeaveRequest::fromData(row));
        return out;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting pending leave requests"), HrServiceContext::safeErrorText(error));
        return {};
    }
}

std::vector<LeaveRequest> LeaveService::getEmployeeLeaveRequests(const QString& employeeId) const
{
    try {
        std::vector<LeaveRequest> out;
        for (const auto& row : context_.database().leaveRequests().select(
                 QStringLiteral("WHERE employee_id = ? AND deleted_at IS NULL ORDER BY start_date DESC"),
                 {employeeId}))
            out.push_back(LeaveRequest::fromData(row));
        return out;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting leave requests for employee ") + employeeId,
                     HrServiceContext::safeErrorText(error));
        return {};
    }
}

std::vector<LeaveType> LeaveService::getAllLeaveTypes() const
{
    try {
        std::vector<LeaveType> out;
        for (const auto& row : context_.database().leaveTypes().select(
                 QStringLiteral("WHERE deleted_at IS NULL AND is_active = 1 ORDER BY name")))
            out.push_back(LeaveType::fromData(row));
        return out;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting leave types"), HrServiceContext::safeErrorText(error));
        return {};
    }
}

std::optional<LeaveType> LeaveService::getLeaveTypeById(const QString& id) const
{
    try {
        if (auto row = context_.database().leaveTypes().selectOne(QStringLiteral("WHERE id = ?"), {id}))
            return LeaveType::fromData(*row);
        return std::nullopt;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting leave type ") + id, HrServiceContext::safeErrorText(error));
        return std::nullopt;
    }
}

std::vector<LeaveRequest> LeaveService::getLeaveRequestsForMonth(const QDate& month) const
{
    const sql::DateTime first = sql::DateTime::fromLocal(month.year(), month.month(), 1);
    const QDate next = QDate(month.year(), month.month(), 1).addMonths(1);
    return getLeaveRequestsForDateRange(first, sql::DateTime::fromLocal(next.year(), next.month(), 1));
}

std::vector<LeaveRequest> LeaveService::getLeaveRequestsForDateRange(const sql::DateTime& start,
                                                                     const sql::DateTime& end) const
{
    try {
        std::vector<LeaveRequest> out;
        for (const auto& row : context_.database().leaveRequests().select(
                 QStringLiteral("WHERE status = 'approved' AND deleted_at IS NULL AND start_date < ? AND end_date >= ?"),
                 {end, start}))
            out.push_back(LeaveRequest::fromData(row));
        return out;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting leave requests for date range"),
                     HrServiceContext::safeErrorText(error));
        return {};
    }
}

bool LeaveService::approveLeaveRequest(const QString& id) { return decide(id, QStringLiteral("approved")); }

bool LeaveService::rejectLeaveRequest(const QString& id) { return decide(id, QStringLiteral("rejected")); }

bool LeaveService::decide(const QString& id, const QString& status)
{
    const bool approve = status == QLatin1String("approved");
    try {
        const auto approver = SignedInEmployee(context_).employeeId();
        const sql::DateTime now = context_.now();
        const int changed = context_.database().connection().execute(
            "UPDATE leave_requests SET status = ?, approver_id = ?, approved_at = ?, approval_notes = NULL, "
            "updated_at = ?, is_pushed = 0 WHERE id = ?",
            {status, sql::SqlValue(approver), now, now, id});
        if (changed == 0) return false;
        AppLogger::i((approve ? QStringLiteral("Successfully approved leave request ")
                              : QStringLiteral("Successfully rejected leave request ")) + id);
        context_.syncAfterWrite();
        return true;
    } catch (const std::exception& error) {
        AppLogger::e((approve ? QStringLiteral("Error approving leave request ")
                              : QStringLiteral("Error rejecting leave request ")) + id,
                     HrServiceContext::safeErrorText(error));
        throw;
    }
}

}  // namespace orvo
