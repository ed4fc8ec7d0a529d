// The restaurant tables switch (floors, sections, tables; set in the
// restaurant settings). A standard stored module
// (row "tables_management" of schema_features). UI thread; owned by FeatureManager.
#pragma once

#include "app/features/core/stored_feature.h"

namespace orvo {

class RestaurantFeature : public StoredFeature {
public:
    explicit RestaurantFeature(File file);
};

}  // namespace orvo
