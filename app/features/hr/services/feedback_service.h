// Reads of the public feedback employees received; private feedback is never
// read here. Reads log a failure and answer empty. Stateless over its
// context; UI thread or a worker's own connection.
#pragma once

#include "app/features/hr/models/feedback.h"
#include "app/features/hr/services/hr_service_context.h"

#include <vector>

namespace orvo {

class FeedbackService : public HrService {
public:
    using HrService::HrService;

    // One employee's live public feedback, newest first.
    [[nodiscard]] std::vector<Feedback> getEmployeeFeedback(const QString& employeeId) const;
    // Every active employee's live public feedback in one read: employees by
    // last name, each one's feedback newest first.
    [[nodiscard]] std::vector<Feedback> getActiveEmployeesFeedback() const;
};

}  // namespace orvo
