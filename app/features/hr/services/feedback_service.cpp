#include "app/features/hr/services/feedback_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/hr/services/goal_service.h"

namespace orvo {

std::vector<Feedback> FeedbackService::getEmployeeFeedback(const QString& employeeId) const
{
    try {
        std::vector<Feedback> out;
        for (const auto& row : context_.database().feedback().select(
                 QStringLiteral("WHERE employee_id = ? AND deleted_at IS NULL AND is_public = 1 ORDER BY created_at DESC"),
                 {employeeId}))
            out.push_back(Feedback::fromData(row));
        return out;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting feedback for employee ") + employeeId,
                     HrServiceContext::safeErrorText(error));
        return {};
    }
}

std::vector<Feedback> FeedbackService::getActiveEmployeesFeedback() const
{
    try {
        std::vector<Feedback> out;
        const QString tail = activeEmployeesOrder("feedback", "created_at DESC")
                                 .replace(QStringLiteral("WHERE deleted_at IS NULL"),
                                          QStringLiteral("WHERE deleted_at IS NULL AND is_public = 1"));
        context_.database().feedback().forEach(tail, {}, [&out](const db::FeedbackData& row) {
            out.push_back(Feedback::fromData(row));
        });
        return out;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting feedback"), HrServiceContext::safeErrorText(error));
        return {};
    }
}

}  // namespace orvo
