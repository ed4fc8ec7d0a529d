#include "app/features/hr/services/review_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/hr/services/goal_service.h"

namespace orvo {

std::vector<ReviewCycle> ReviewService::getReviewCycles() const
{
    try {
        std::vector<ReviewCycle> out;
        for (const auto& row :
             context_.database().reviewCycles().select(QStringLiteral("WHERE deleted_at IS NULL ORDER BY start_date DESC")))
            out.push_back(ReviewCycle::fromData(row));
        return out;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting review cycles"), HrServiceContext::safeErrorText(error));
        return {};
    }
}

std::vector<Review> ReviewService::getEmployeeReviews(const QString& employeeId) const
{
    try {
        std::vector<Review> out;
        for (const auto& row : context_.database().reviews().select(
                 QStringLiteral("WHERE employee_id = ? AND deleted_at IS NULL ORDER BY created_at DESC"), {employeeId}))
            out.push_back(Review::fromData(row));
        return out;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting reviews for employee ") + employeeId,
                     HrServiceContext::safeErrorText(error));
        return {};
    }
}

std::vector<Review> ReviewService::getActiveEmployeesReviews() const
{
    try {
        std::vector<Review> out;
        context_.database().reviews().forEach(activeEmployeesOrder("reviews", "created_at DESC"), {},
                                              [&out](const db::Review& row) { out.push_back(Review::fromData(row)); });
        return out;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting reviews"), HrServiceContext::safeErrorText(error));
        return {};
    }
}

}  // namespace orvo
