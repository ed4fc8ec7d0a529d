/*
 * Cleans and checks a job-history entry in memory and words the result of its save, without
 * touching the database.
 */
#include "app/features/hr/services/job_history_rules.h"

#include "app/features/hr/services/hr_service_context.h"

namespace orvo {

EmployeeJobHistory JobHistoryRules::checked(EmployeeJobHistory record)
{
    // The checks run in a fixed order and the first failure throws, so the user sees one message
    // at a time.
    if (record.employeeId.isEmpty()) throw HrRuleError(QStringLiteral("Please select an employee"));
    record.jobTitle = record.jobTitle.trimmed();
    if (record.jobTitle.isEmpty()) throw HrRuleError(QStringLiteral("Job title is required"));
    if (record.jobGrade) {
        record.jobGrade = record.jobGrade->trimmed();
        if (record.jobGrade->isEmpty()) record.jobGrade.reset();
    }
    // Compared by local calendar day, not by instant: an entry effective on 10 March at 15:00 may
    // end on 10 March at 09:00, but not on 9 March.
    if (record.endDate && record.endDate->toLocal().toQDateTime().date() <
                              record.effectiveDate.toLocal().toQDateTime().date())
        throw HrRuleError(QStringLiteral("End date cannot be before the effective date"));
    return record;
}

QString JobHistoryRules::outcomeText(bool created, bool replaced)
{
    if (created) return QStringLiteral("Job history created successfully");
    if (replaced) return QStringLiteral("Job history updated successfully");
    return QStringLiteral("Job history not found: nothing was updated");
}

}  // namespace orvo
