#include "app/features/hr/services/talent_profile_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"

namespace orvo {

std::vector<TalentProfile> TalentProfileService::getAllTalentProfiles() const
{
    try {
        std::vector<TalentProfile> out;
        for (const auto& row :
             context_.database().talentProfiles().select(QStringLiteral("WHERE deleted_at IS NULL ORDER BY employee_id")))
            out.push_back(TalentProfile::fromData(row));
        return out;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting all talent profiles"), HrServiceContext::safeErrorText(error));
        return {};
    }
}

}  // namespace orvo
