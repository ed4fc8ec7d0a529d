// Talent pools: the list, create, update and soft delete. Members are never
// written here: they come only through sync. Reads log a failure and answer
// empty; writes log it and pass it on. Stateless over its context; UI thread
// or a worker's own connection.
#pragma once

#include "app/features/hr/models/talent_pool.h"
#include "app/features/hr/services/hr_service_context.h"

#include <vector>

namespace orvo {

class TalentPoolService : public HrService {
public:
    using HrService::HrService;

    // Live pools by name.
    [[nodiscard]] std::vector<TalentPool> getAllTalentPools() const;
    // Stored under a new id when it has none, with the members it carries;
    // returns it with its id.
    TalentPool createTalentPool(const TalentPool& pool);
    // Writes name, description, criteria and the times of a live pool, never
    // its members (a sync may have brought new ones while the dialog was
    // open); false when no live pool has the id.
    bool updateTalentPool(const TalentPool& pool);
    // Marks it deleted and unpushed, members kept; false when no row has the id.
    bool deleteTalentPool(const QString& id);
};

}  // namespace orvo
