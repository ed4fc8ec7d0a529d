/*
 * Ties the kitchen display switch to the stored feature base: the constructor only passes on the
 * file and the switch's texts, and no behaviour is overridden.
 */
#include "app/features/restaurant/kitchen_display_feature.h"

#include "app/core/switch_ids.h"
#include "app/features/restaurant/restaurant_switch_texts.h"

namespace orvo {

KitchenDisplayFeature::KitchenDisplayFeature(File file)
    : StoredFeature(std::move(file),
                    restaurantSwitchTexts(switches::kitchenDisplay.name(), QStringLiteral("Kitchen Display"),
                                          QStringLiteral("KitchenDisplayFeature"), QStringLiteral("kitchen_display")))
{
}

}  // namespace orvo
