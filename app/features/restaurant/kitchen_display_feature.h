// The kitchen display switch (set in the restaurant settings). A standard stored module
// (row "kitchen_display" of schema_features). UI thread; owned by FeatureManager.
#pragma once

#include "app/features/core/stored_feature.h"

namespace orvo {

class KitchenDisplayFeature : public StoredFeature {
public:
    explicit KitchenDisplayFeature(File file);
};

}  // namespace orvo
