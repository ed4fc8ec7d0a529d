#include "app/features/hr/services/onboarding_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"

namespace orvo {

std::vector<OnboardingDocument> OnboardingService::getEmployeeDocuments(const QString& employeeId) const
{
    try {
        std::vector<OnboardingDocument> out;
        for (const auto& row : context_.database().onboardingDocuments().select(
                 QStringLiteral("WHERE employee_id = ? AND deleted_at IS NULL ORDER BY created_at, rowid"),
                 {employeeId}))
            out.push_back(OnboardingDocument::fromData(row));
        return out;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting documents for employee ") + employeeId,
                     HrServiceContext::safeErrorText(error));
        return {};
    }
}

}  // namespace orvo
