#include "app/features/hr/services/skill_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"

namespace orvo {

std::vector<Skill> SkillService::getAllSkills() const
{
    try {
        std::vector<Skill> out;
        for (const auto& row :
             context_.database().skills().select(QStringLiteral("WHERE deleted_at IS NULL ORDER BY name")))
            out.push_back(Skill::fromData(row));
        return out;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting skills"), HrServiceContext::safeErrorText(error));
        return {};
    }
}

}  // namespace orvo
