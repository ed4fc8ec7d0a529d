// The accrual rules of the Time tab: the live ones, latest start first, and
// their create, update, switch and soft delete. Reads log a failure and
// answer empty; writes log it and pass it on, and ask for the people-data
// sync after a change. Stateless over its context; any thread with a
// context over its own connection.
#pragma once

#include "app/features/hr/models/accrual_rule.h"
#include "app/features/hr/services/hr_service_context.h"

#include <vector>

namespace orvo {

class AccrualRuleService : public HrService {
public:
    using HrService::HrService;

    // Not deleted, active or not, latest effective date first.
    [[nodiscard]] std::vector<AccrualRule> getAllAccrualRules() const;
    // Stored under a new id when it has none; returns it with its id.
    AccrualRule createAccrualRule(const AccrualRule& rule);
    // Writes every column of the rule, stamped now and unpushed; false when
    // no live rule has its id (a rule deleted meanwhile stays deleted).
    // Throws "AccrualRule ID is required" for a rule without id.
    bool updateAccrualRule(const AccrualRule& rule);
    // Switches the rule on or off, nothing else; false when no row has the id.
    bool toggleAccrualRuleActive(const QString& id, bool isActive);
    // Marks it deleted and unpushed; false when no row has the id.
    bool deleteAccrualRule(const QString& id);
};

}  // namespace orvo
