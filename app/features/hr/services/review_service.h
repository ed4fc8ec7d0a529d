// Reads of the review cycles and the employees' reviews. Reads log a failure
// and answer empty. Stateless over its context; UI thread or a worker's own
// connection.
#pragma once

#include "app/features/hr/models/review.h"
#include "app/features/hr/models/review_cycle.h"
#include "app/features/hr/services/hr_service_context.h"

#include <vector>

namespace orvo {

class ReviewService : public HrService {
public:
    using HrService::HrService;

    // Live cycles, newest start first.
    [[nodiscard]] std::vector<ReviewCycle> getReviewCycles() const;
    // One employee's live reviews, newest first.
    [[nodiscard]] std::vector<Review> getEmployeeReviews(const QString& employeeId) const;
    // Every active employee's live reviews in one read: employees by last
    // name, each one's reviews newest first.
    [[nodiscard]] std::vector<Review> getActiveEmployeesReviews() const;
};

}  // namespace orvo
