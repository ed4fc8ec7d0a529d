// Onboarding records of employees as the employee page reads them: an
// employee's paperwork. Reads log a failure and answer empty. UI thread,
// over the context's file.
#pragma once

#include "app/features/hr/models/onboarding_document.h"
#include "app/features/hr/services/hr_service_context.h"

#include <vector>

namespace orvo {

class OnboardingService {
public:
    explicit OnboardingService(HrServiceContext context) : context_(std::move(context)) {}

    // Not deleted, oldest created first.
    [[nodiscard]] std::vector<OnboardingDocument> getEmployeeDocuments(const QString& employeeId) const;

private:
    HrServiceContext context_;
};

}  // namespace orvo
