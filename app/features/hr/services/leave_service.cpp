#include "app/features/hr/services/leave_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"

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

}  // namespace orvo
