// Succession plans: the list, create, update and soft delete. Reads log a
// failure and answer empty; writes log it and pass it on. Stateless over its
// context; UI thread or a worker's own connection.
#pragma once

#include "app/features/hr/models/succession_plan.h"
#include "app/features/hr/services/hr_service_context.h"

#include <vector>

namespace orvo {

class SuccessionService : public HrService {
public:
    using HrService::HrService;

    // Live plans by position id.
    [[nodiscard]] std::vector<SuccessionPlan> getAllSuccessionPlans() const;
    // Stored under a new id when it has none; returns it with its id.
    // Create and update refuse (HrRuleError kHolderNamed) a candidate who
    // holds the plan's position now.
    SuccessionPlan createSuccessionPlan(const SuccessionPlan& plan);
    // Writes every field of a live plan and marks it unpushed; false when no
    // live plan has the id.
    bool updateSuccessionPlan(const SuccessionPlan& plan);
    // Marks it deleted and unpushed; false when no row has the id.
    bool deleteSuccessionPlan(const QString& id);

    static const char* const kHolderNamed;

private:
    void checkCandidate(const SuccessionPlan& plan) const;
};

}  // namespace orvo
