/*
 * Supplies the stored switch with its file and texts; with no separate mark text, that error names
 * "tables_management schema".
 */
#include "app/features/restaurant/restaurant_feature.h"

#include "app/core/switch_ids.h"
#include "app/features/restaurant/restaurant_switch_texts.h"

namespace orvo {

RestaurantFeature::RestaurantFeature(File file)
    : StoredFeature(std::move(file),
                    restaurantSwitchTexts(switches::tablesManagement.name(), QStringLiteral("Tables Management"),
                                          QStringLiteral("RestaurantFeature"), QStringLiteral("tables_management")))
{
}

}  // namespace orvo
