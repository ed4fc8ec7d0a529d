// The restaurant module's switch, the one the Apps page shows; the
// restaurant parts have switches of their own. A standard stored module
// (row "restaurant" of schema_features). UI thread; owned by FeatureManager.
#pragma once

#include "app/features/core/stored_feature.h"

namespace orvo {

class RestaurantAppFeature : public StoredFeature {
public:
    explicit RestaurantAppFeature(File file);
};

}  // namespace orvo
