#include "app/features/restaurant/restaurant_app_feature.h"

#include "app/core/switch_ids.h"

namespace orvo {

RestaurantAppFeature::RestaurantAppFeature(File file)
    : StoredFeature(std::move(file), {
        .featureId = switches::restaurant.name(),
        .displayName = QStringLiteral("Restaurant"),
        .className = QStringLiteral("RestaurantAppFeature"),
        .defaultValue = false,
        .logRefreshed = false,
        .enableError = QStringLiteral("Error enabling restaurant app feature"),
        .disableError = QStringLiteral("Error disabling restaurant app feature"),
        .markError = QStringLiteral("Error marking restaurant app feature status")
    })
{
}

}  // namespace orvo
