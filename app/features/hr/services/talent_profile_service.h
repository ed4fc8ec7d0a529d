// Reads of the talent profiles. Reads log a failure and answer empty.
// Stateless over its context; UI thread or a worker's own connection.
#pragma once

#include "app/features/hr/models/talent_profile.h"
#include "app/features/hr/services/hr_service_context.h"

#include <vector>

namespace orvo {

class TalentProfileService : public HrService {
public:
    using HrService::HrService;
    // Live profiles by employee id.
    [[nodiscard]] std::vector<TalentProfile> getAllTalentProfiles() const;
};

}  // namespace orvo
