/*
 * Supplies the stored switch with its file and texts; the extra last argument makes the mark error
 * read "Error marking restaurant app feature status" instead of naming a schema.
 */
#include "app/features/restaurant/restaurant_app_feature.h"

#include "app/core/switch_ids.h"
#include "app/features/restaurant/restaurant_switch_texts.h"

namespace orvo {

RestaurantAppFeature::RestaurantAppFeature(File file)
    : StoredFeature(std::move(file),
                    restaurantSwitchTexts(switches::restaurant.name(), QStringLiteral("Restaurant"),
                                          QStringLiteral("RestaurantAppFeature"), QStringLiteral("restaurant app"),
                                          QStringLiteral("restaurant app feature")))
{
}

}  // namespace orvo
