/*
 * Gives StoredFeature the switch's id, default and log texts; all behaviour stays in that base
 * class.
 */
#include "app/features/pos/pos_feature.h"

#include "app/core/switch_ids.h"

namespace orvo {

// Designated initializers must follow the order in which the members are declared, so keep this
// sequence.
PosFeature::PosFeature(File file)
    : StoredFeature(std::move(file), {
        .featureId = switches::pos.name(),
        .displayName = QStringLiteral("Point of Sale"),
        .className = QStringLiteral("PosFeature"),
        .defaultValue = true,
        .logRefreshed = true,
        .enabledLine = QStringLiteral("POS feature enabled (UI visibility)"),
        .disabledLine = QStringLiteral("POS feature disabled (UI visibility)"),
        .markError = QStringLiteral("Error marking POS feature status")
    })
{
}

}  // namespace orvo
