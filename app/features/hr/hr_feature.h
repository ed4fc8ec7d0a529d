// The people-management module's switch. A standard stored module
// (row "hr" of schema_features). UI thread; owned by FeatureManager.
#pragma once

#include "app/features/core/stored_feature.h"

namespace orvo {

class HrFeature : public StoredFeature {
public:
    explicit HrFeature(File file);
};

}  // namespace orvo
