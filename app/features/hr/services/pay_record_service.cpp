#include "app/features/hr/services/pay_record_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/hr/services/goal_service.h"

namespace orvo {

namespace {

// Logs name ids only: pay figures never reach the log.
template <class Model, class Table>
std::vector<Model> readRows(Table& table, const QString& where, const sql::Args& args, const QString& failure)
{
    try {
        std::vector<Model> out;
        table.forEach(where, args, [&out](const typename Table::RowType& row) { out.push_back(Model::fromData(row)); });
        return out;
    } catch (const std::exception& error) {
        AppLogger::e(failure, HrServiceContext::safeErrorText(error));
        return {};
    }
}

}  // namespace

std::vector<Payslip> PayslipService::getEmployeePayslips(const QString& employeeId) const
{
    return readRows<Payslip>(context_.database().payslips(),
                             QStringLiteral("WHERE employee_id = ? AND deleted_at IS NULL ORDER BY pay_date DESC"),
                             {employeeId}, QStringLiteral("Error getting payslips for employee ") + employeeId);
}

std::vector<Payslip> PayslipService::getActiveEmployeesPayslips() const
{
    return readRows<Payslip>(context_.database().payslips(), activeEmployeesOrder("payslips", "pay_date DESC"), {},
                             QStringLiteral("Error getting payslips"));
}

std::vector<BenefitsEligibility> BenefitsService::getEmployeeBenefits(const QString& employeeId) const
{
    return readRows<BenefitsEligibility>(
        context_.database().benefitsEligibility(),
        QStringLiteral("WHERE employee_id = ? AND deleted_at IS NULL ORDER BY benefit_type"), {employeeId},
        QStringLiteral("Error getting benefits for employee ") + employeeId);
}

std::vector<BenefitsEligibility> BenefitsService::getActiveEmployeesBenefits() const
{
    return readRows<BenefitsEligibility>(context_.database().benefitsEligibility(),
                                         activeEmployeesOrder("benefits_eligibility", "benefit_type"), {},
                                         QStringLiteral("Error getting benefits"));
}

}  // namespace orvo
