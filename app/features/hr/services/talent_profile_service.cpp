/*
 * Lists the talent profiles not marked deleted, ordered by employee id so that the profiles of one
 * employee stand together, through hr_records::read.
 */
#include "app/features/hr/services/talent_profile_service.h"

#include "app/data/app_database.h"
#include "app/features/hr/services/hr_records.h"

namespace orvo {

std::vector<TalentProfile> TalentProfileService::getAllTalentProfiles() const
{
    return hr_records::read<TalentProfile>(context_.database().talentProfiles(),
                                           QStringLiteral("WHERE deleted_at IS NULL ORDER BY employee_id"), {},
                                           QStringLiteral("all talent profiles"));
}

}  // namespace orvo
