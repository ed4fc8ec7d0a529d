/*
 * Turns the answers of PeopleRecordRights and the stored reporting lines into a refusal text or
 * none. decisionRefusal holds the whole rule, and the filing checks build on it. Nothing is
 * written here: callers such as LeaveService ask first and then act on the answer.
 */
#include "app/features/hr/services/leave_decision_rights.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/hr/services/employee_service.h"
#include "base/sqlite/connection.h"

namespace orvo {

const char* const LeaveDecisionRights::kOwnRequest = "You cannot decide your own leave request";
const char* const LeaveDecisionRights::kNoRight =
    "Only the employee's manager or a user with people-management rights can decide this leave request";

// Members are initialised in declaration order, so context_ is copied before the parameter is
// moved into people_. Swapping the two declarations would copy from a moved-from context.
LeaveDecisionRights::LeaveDecisionRights(HrServiceContext context) : context_(context), people_(std::move(context)) {}

std::optional<QString> LeaveDecisionRights::decisionRefusal(const QString& requesterId) const
{
    // Asked first, because a user with people-management rights would otherwise pass the general
    // test below for her own request.
    if (people_.isSelf(requesterId)) {
        // The director's own leave: nobody above her, and she alone holds
        // the rights, so the decision is hers rather than nobody's.
        if (people_.hasPeopleRights() && decidersOf(requesterId).isEmpty()) return std::nullopt;
        return QString::fromLatin1(kOwnRequest);
    }
    if (people_.hasPeopleRights() || people_.manages(requesterId)) return std::nullopt;
    return QString::fromLatin1(kNoRight);
}

bool LeaveDecisionRights::mayFileFor(const QString& employeeId) const
{
    // Own leave is tested separately, since a decision on one's own request is normally refused
    // while filing it is allowed.
    return people_.isSelf(employeeId) || mayDecideFor(employeeId);
}

QStringList LeaveDecisionRights::decidersOf(const QString& requesterId) const
{
    QStringList names;
    try {
        const EmployeeService employees(context_);
        // A line counts from its effective date until just before its end: one ending at this very
        // instant is already over, one without an end stays current. Deleted managers, deleted
        // lines and people listed as their own manager are left out. Primary managers come first,
        // then the latest lines, and a name already in the list is not repeated.
        for (const auto& row : context_.database().connection().query(
                 "SELECT m.manager_id FROM employee_managers m JOIN employees e ON e.id = m.manager_id "
                 "AND e.deleted_at IS NULL WHERE m.employee_id = ? AND m.manager_id <> m.employee_id "
                 "AND m.deleted_at IS NULL AND m.effective_date <= ? AND (m.end_date IS NULL OR m.end_date > ?) "
                 "ORDER BY m.is_primary DESC, m.effective_date DESC",
                 {requesterId, context_.now(), context_.now()}))
            if (const auto manager = employees.getEmployeeById(row.value(QStringLiteral("manager_id")).text()))
                if (!names.contains(manager->fullName())) names << manager->fullName();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error reading the managers of an employee"), HrServiceContext::safeErrorText(error));
    }
    return names;
}

}  // namespace orvo
