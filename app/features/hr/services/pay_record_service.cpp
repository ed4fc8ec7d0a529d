/*
 * Loads payslips and benefit eligibilities and hands back only those the signed-in user may read.
 * Each method works in two steps: readRows turns the selected rows into models, then seenBy drops
 * the ones the user has no right to. Because the filter runs after the query and keeps the order,
 * callers get the SQL order with gaps closed. Refused records vanish without an error or a log
 * entry.
 */
#include "app/features/hr/services/pay_record_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/hr/services/goal_service.h"
#include "app/features/hr/services/people_record_rights.h"

#include <algorithm>

namespace orvo {

namespace {

// Logs name ids only: pay figures never reach the log.
template <class Model, class Table>
std::vector<Model> readRows(Table& table, const QString& where, const sql::Args& args, const QString& failure)
{
    try {
        std::vector<Model> out;
        // A row that fails to convert ends in the catch as well, and the models gathered so far
        // are dropped with the list.
        table.forEach(where, args, [&out](const typename Table::RowType& row) { out.push_back(Model::fromData(row)); });
        return out;
    } catch (const std::exception& error) {
        AppLogger::e(failure, HrServiceContext::safeErrorText(error));
        return {};
    }
}

// Pay is read by the employee, her manager and people-management rights only.
template <class Model>
std::vector<Model> seenBy(const HrServiceContext& context, std::vector<Model> records)
{
    // Working out the rights reads the database, so an empty list skips that cost.
    if (records.empty()) return records;
    const PeopleRecordRights rights(context);
    // If the user is employee B, who manages C, a list with records of A, B and C keeps those of B
    // and C. With people-management rights all three stay.
    std::erase_if(records, [&rights](const Model& m) { return !rights.maySeePrivate(m.employeeId); });
    return records;
}

}  // namespace

std::vector<Payslip> PayslipService::getEmployeePayslips(const QString& employeeId) const
{
    return seenBy(context_, readRows<Payslip>(
                                context_.database().payslips(),
                                QStringLiteral("WHERE employee_id = ? AND deleted_at IS NULL ORDER BY pay_date DESC"),
                                {employeeId}, QStringLiteral("Error getting payslips for employee ") + employeeId));
}

std::vector<Payslip> PayslipService::getActiveEmployeesPayslips() const
{
    // The table name given to activeEmployeesOrder has to match the table being read, since the
    // tail it builds is run against that table.
    return seenBy(context_, readRows<Payslip>(context_.database().payslips(),
                                              activeEmployeesOrder("payslips", "pay_date DESC"), {},
                                              QStringLiteral("Error getting payslips")));
}

std::vector<BenefitsEligibility> BenefitsService::getEmployeeBenefits(const QString& employeeId) const
{
    return seenBy(context_, readRows<BenefitsEligibility>(
                                context_.database().benefitsEligibility(),
                                QStringLiteral("WHERE employee_id = ? AND deleted_at IS NULL ORDER BY benefit_type"),
                                {employeeId}, QStringLiteral("Error getting benefits for employee ") + employeeId));
}

std::vector<BenefitsEligibility> BenefitsService::getActiveEmployeesBenefits() const
{
    return seenBy(context_, readRows<BenefitsEligibility>(context_.database().benefitsEligibility(),
                                                          activeEmployeesOrder("benefits_eligibility", "benefit_type"),
                                                          {}, QStringLiteral("Error getting benefits")));
}

}  // namespace orvo
