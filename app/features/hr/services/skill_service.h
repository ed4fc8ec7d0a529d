// Reads of the skills catalogue. Reads log a failure and answer empty.
// Stateless over its context; UI thread or a worker's own connection.
#pragma once

#include "app/features/hr/models/skill.h"
#include "app/features/hr/services/hr_service_context.h"

#include <vector>

namespace orvo {

class SkillService : public HrService {
public:
    using HrService::HrService;
    // Live skills by name.
    [[nodiscard]] std::vector<Skill> getAllSkills() const;
};

}  // namespace orvo
