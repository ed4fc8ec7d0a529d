/*
 * Reads review cycles and reviews into model records through hr_records::read, handing it the
 * table, the tail of the query, the bound values and a label. Rows with deleted_at set stay out of
 * the cycle list and the single employee's list through their own tails.
 */
#include "app/features/hr/services/review_service.h"

#include "app/data/app_database.h"
#include "app/features/hr/services/goal_service.h"
#include "app/features/hr/services/hr_records.h"

namespace orvo {

std::vector<ReviewCycle> ReviewService::getReviewCycles() const
{
    return hr_records::read<ReviewCycle>(context_.database().reviewCycles(),
                                         QStringLiteral("WHERE deleted_at IS NULL ORDER BY start_date DESC"), {},
                                         QStringLiteral("review cycles"));
}

std::vector<Review> ReviewService::getEmployeeReviews(const QString& employeeId) const
{
    return hr_records::read<Review>(context_.database().reviews(),
                                    QStringLiteral("WHERE employee_id = ? AND deleted_at IS NULL ORDER BY created_at DESC"),
                                    {employeeId}, QStringLiteral("reviews for employee ") + employeeId);
}

// The tail is built by activeEmployeesOrder, so only the order within one employee, created_at
// DESC, is chosen here.
std::vector<Review> ReviewService::getActiveEmployeesReviews() const
{
    return hr_records::read<Review>(context_.database().reviews(), activeEmployeesOrder("reviews", "created_at DESC"), {},
                                    QStringLiteral("reviews"));
}

}  // namespace orvo
