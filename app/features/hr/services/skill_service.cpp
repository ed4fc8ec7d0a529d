/*
 * Lists the skills that are not marked deleted, ordered by name in SQL, by passing the query tail
 * to hr_records::read.
 */
#include "app/features/hr/services/skill_service.h"

#include "app/data/app_database.h"
#include "app/features/hr/services/hr_records.h"

namespace orvo {

std::vector<Skill> SkillService::getAllSkills() const
{
    return hr_records::read<Skill>(context_.database().skills(),
                                   QStringLiteral("WHERE deleted_at IS NULL ORDER BY name"), {},
                                   QStringLiteral("skills"));
}

}  // namespace orvo
