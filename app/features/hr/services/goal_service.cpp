#include "app/features/hr/services/goal_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"

namespace orvo {

QString activeEmployeesOrder(const char* table, const char* within)
{
    return QStringLiteral(
               "WHERE deleted_at IS NULL AND employee_id IN (SELECT id FROM employees WHERE "
               "employment_status = 'active' AND deleted_at IS NULL) "
               "ORDER BY (SELECT e.last_name FROM employees e WHERE e.id = %1.employee_id), employee_id, %2")
        .arg(QLatin1String(table), QLatin1String(within));
}

std::vector<Goal> GoalService::getEmployeeGoals(const QString& employeeId) const
{
    try {
        std::vector<Goal> out;
        for (const auto& row : context_.database().goals().select(
                 QStringLiteral("WHERE employee_id = ? AND deleted_at IS NULL ORDER BY start_date DESC"), {employeeId}))
            out.push_back(Goal::fromData(row));
        return out;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting goals for employee ") + employeeId,
                     HrServiceContext::safeErrorText(error));
        return {};
    }
}

std::vector<Goal> GoalService::getActiveEmployeesGoals() const
{
    try {
        std::vector<Goal> out;
        context_.database().goals().forEach(activeEmployeesOrder("goals", "start_date DESC"), {},
                                            [&out](const db::Goal& row) { out.push_back(Goal::fromData(row)); });
        return out;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting goals"), HrServiceContext::safeErrorText(error));
        return {};
    }
}

}  // namespace orvo
