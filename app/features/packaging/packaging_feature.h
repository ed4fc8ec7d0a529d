// The product packaging module's switch (set in the inventory settings). A standard stored module
// (row "packaging" of schema_features). UI thread; owned by FeatureManager.
#pragma once

#include "app/features/core/stored_feature.h"

namespace orvo {

class PackagingFeature : public StoredFeature {
public:
    explicit PackagingFeature(File file);
};

}  // namespace orvo
