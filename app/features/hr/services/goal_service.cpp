/*
 * Reads live goals through hr_records::read, and builds the SQL tail that limits a table to active
 * employees and groups its rows by person, which the feedback reads use too.
 */
#include "app/features/hr/services/goal_service.h"

#include "app/data/app_database.h"
#include "app/features/hr/services/hr_records.h"

namespace orvo {

// Both arguments go into the SQL as text, not as bound values, so pass fixed names only. The table
// name ties the inner lookup to the outer row. Sorting by employee_id after the last name keeps
// two employees who share a last name from having their rows mixed.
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
    return hr_records::read<Goal>(context_.database().goals(),
                                  QStringLiteral("WHERE employee_id = ? AND deleted_at IS NULL ORDER BY start_date DESC"),
                                  {employeeId}, QStringLiteral("goals for employee ") + employeeId);
}

std::vector<Goal> GoalService::getActiveEmployeesGoals() const
{
    return hr_records::read<Goal>(context_.database().goals(), activeEmployeesOrder("goals", "start_date DESC"), {},
                                  QStringLiteral("goals"));
}

}  // namespace orvo
