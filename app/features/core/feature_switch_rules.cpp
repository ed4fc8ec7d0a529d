/*
 * Answers from a fixed list of ids and from the direction of the switch, without looking at a
 * module's present value.
 */
#include "app/features/core/feature_switch_rules.h"

#include "app/core/switch_ids.h"

namespace orvo {

const QStringList& FeatureSwitchRules::appsPageFeatureIds()
{
    static const QStringList ids = {
        switches::nursery.name(),    switches::expenses.name(), switches::recurringSubscriptions.name(),
        switches::pos.name(),        switches::ecommerce.name(), switches::warehouse.name(),
        switches::restaurant.name(), switches::hr.name(),        switches::zibbo.name(),
    };
    return ids;
}

bool FeatureSwitchRules::isShownOnAppsPage(const QString& featureId)
{
    return appsPageFeatureIds().contains(featureId);
}

SwitchDecision FeatureSwitchRules::decide(const QString& featureId, bool newValue)
{
    // Switching on is allowed for any id, even one not on the page. Switching off depends on the
    // id: "pos" gives needsConfirmation, "hr" gives refused.
    if (newValue) return SwitchDecision::allowed;
    if (featureId == switches::pos.name() || featureId == switches::restaurant.name()) {
        return SwitchDecision::needsConfirmation;
    }
    return SwitchDecision::refused;
}

}  // namespace orvo
