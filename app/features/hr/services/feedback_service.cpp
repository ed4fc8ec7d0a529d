/*
 * Reads live public feedback, for one employee or for the active ones, by handing an SQL tail to
 * hr_records::read, which logs a failure and answers an empty list.
 */
#include "app/features/hr/services/feedback_service.h"

#include "app/data/app_database.h"
#include "app/features/hr/services/goal_service.h"
#include "app/features/hr/services/hr_records.h"

namespace orvo {

std::vector<Feedback> FeedbackService::getEmployeeFeedback(const QString& employeeId) const
{
    return hr_records::read<Feedback>(
        context_.database().feedback(),
        QStringLiteral("WHERE employee_id = ? AND deleted_at IS NULL AND is_public = 1 ORDER BY created_at DESC"),
        {employeeId}, QStringLiteral("feedback for employee ") + employeeId);
}

std::vector<Feedback> FeedbackService::getActiveEmployeesFeedback() const
{
    // The replace matches text, so activeEmployeesOrder must keep opening with these exact words
    // or the public filter is not added. They occur once in its tail, since the inner condition
    // starts with employment_status.
    const QString tail = activeEmployeesOrder("feedback", "created_at DESC")
                             .replace(QStringLiteral("WHERE deleted_at IS NULL"),
                                      QStringLiteral("WHERE deleted_at IS NULL AND is_public = 1"));
    return hr_records::read<Feedback>(context_.database().feedback(), tail, {}, QStringLiteral("feedback"));
}

}  // namespace orvo
