// The product attributes module's switch (set in the inventory settings). A standard stored module
// (row "product_attributes" of schema_features). UI thread; owned by FeatureManager.
#pragma once

#include "app/features/core/stored_feature.h"

namespace orvo {

class ProductAttributesFeature : public StoredFeature {
public:
    explicit ProductAttributesFeature(File file);
};

}  // namespace orvo
