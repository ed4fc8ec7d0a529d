#include "app/features/restaurant/restaurant_feature.h"

#include "app/core/switch_ids.h"

namespace orvo {

RestaurantFeature::RestaurantFeature(File file)
    : StoredFeature(std::move(file), {
        .featureId = switches::tablesManagement.name(),
        .displayName = QStringLiteral("Tables Management"),
        .className = QStringLiteral("RestaurantFeature"),
        .defaultValue = false,
        .logRefreshed = false,
        .enableError = QStringLiteral("Error enabling tables_management feature"),
        .disableError = QStringLiteral("Error disabling tables_management feature"),
        .markError = QStringLiteral("Error marking tables_management schema status")
    })
{
}

}  // namespace orvo
