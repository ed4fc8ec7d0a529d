#include "app/features/restaurant/kitchen_display_feature.h"

#include "app/core/switch_ids.h"

namespace orvo {

KitchenDisplayFeature::KitchenDisplayFeature(File file)
    : StoredFeature(std::move(file), {
        .featureId = switches::kitchenDisplay.name(),
        .displayName = QStringLiteral("Kitchen Display"),
        .className = QStringLiteral("KitchenDisplayFeature"),
        .defaultValue = false,
        .logRefreshed = false,
        .enableError = QStringLiteral("Error enabling kitchen_display feature"),
        .disableError = QStringLiteral("Error disabling kitchen_display feature"),
        .markError = QStringLiteral("Error marking kitchen_display schema status")
    })
{
}

}  // namespace orvo
