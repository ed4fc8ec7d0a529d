// Reads of the employees' goals. Reads log a failure and answer empty.
// Stateless over its context; UI thread or a worker's own connection.
#pragma once

#include "app/features/hr/models/goal.h"
#include "app/features/hr/services/hr_service_context.h"

#include <vector>

namespace orvo {

class GoalService : public HrService {
public:
    using HrService::HrService;

    // One employee's live goals, newest start first.
    [[nodiscard]] std::vector<Goal> getEmployeeGoals(const QString& employeeId) const;
    // Every active employee's live goals in one read: employees by last name,
    // each one's goals newest start first.
    [[nodiscard]] std::vector<Goal> getActiveEmployeesGoals() const;
};

// SQL tail that keeps rows of `table` whose employee is active and live and
// orders them by that employee's last name, one employee's rows together,
// then by `within`. Shared by the performance reads.
[[nodiscard]] QString activeEmployeesOrder(const char* table, const char* within);

}  // namespace orvo
