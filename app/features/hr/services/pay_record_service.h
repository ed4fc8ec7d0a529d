// Payslips and benefit eligibilities of the employees, read only (both come
// from the payroll vendor through the sync): one employee's, and the active
// employees' in one query each, grouped by employee in last-name order. Only
// the records the signed-in user may read (her own, her reports', all with
// people-management rights: PeopleRecordRights) come back.
// Reads log a failure and answer empty. Any thread with a context over its
// own connection.
#pragma once

#include "app/features/hr/models/benefits_eligibility.h"
#include "app/features/hr/models/payslip.h"
#include "app/features/hr/services/hr_service_context.h"

#include <vector>

namespace orvo {

class PayslipService : public HrService {
public:
    using HrService::HrService;

    // Not deleted, latest pay date first.
    [[nodiscard]] std::vector<Payslip> getEmployeePayslips(const QString& employeeId) const;
    // Every active employee's, by last name, each latest pay date first.
    [[nodiscard]] std::vector<Payslip> getActiveEmployeesPayslips() const;
};

class BenefitsService : public HrService {
public:
    using HrService::HrService;

    // Not deleted, by stored type.
    [[nodiscard]] std::vector<BenefitsEligibility> getEmployeeBenefits(const QString& employeeId) const;
    // Every active employee's, by last name, each by stored type.
    [[nodiscard]] std::vector<BenefitsEligibility> getActiveEmployeesBenefits() const;
};

}  // namespace orvo
