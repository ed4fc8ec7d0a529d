#include "app/features/hr/services/leave_decision_rights.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/hr/services/signed_in_employee.h"
#include "base/sqlite/connection.h"

namespace orvo {

const char* const LeaveDecisionRights::kOwnRequest = "You cannot decide your own leave request";
const char* const LeaveDecisionRights::kNoRight =
    "Only the employee's manager or the business's main user can decide this leave request";

LeaveDecisionRights::LeaveDecisionRights(HrServiceContext context)
{
    self_ = SignedInEmployee(context).employeeId();
    try {
        mainUser_ = context.isMainUser && context.isMainUser();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error asking whether the user is the main user"),
                     HrServiceContext::safeErrorText(error));
    }
    if (!self_) return;
    try {
        for (const auto& row : context.database().connection().query(
                 "SELECT employee_id FROM employee_managers WHERE manager_id = ? AND deleted_at IS NULL "
                 "AND effective_date <= ? AND (end_date IS NULL OR end_date > ?)",
                 {*self_, context.now(), context.now()}))
            reports_.insert(row.value(QStringLiteral("employee_id")).text());
    } catch (const std::exception& error) {
        // No reporting lines read: no right from them, never a wrong one.
        AppLogger::e(QStringLiteral("Error reading the signed-in employee's reports"),
                     HrServiceContext::safeErrorText(error));
    }
}

std::optional<QString> LeaveDecisionRights::decisionRefusal(const QString& requesterId) const
{
    if (self_ && *self_ == requesterId) return QString::fromLatin1(kOwnRequest);
    if (mainUser_ || reports_.contains(requesterId)) return std::nullopt;
    return QString::fromLatin1(kNoRight);
}

bool LeaveDecisionRights::mayFileFor(const QString& employeeId) const
{
    return (self_ && *self_ == employeeId) || mayDecideFor(employeeId);
}

}  // namespace orvo
