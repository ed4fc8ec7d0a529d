// The school module's switch (students, groups, attendance). A standard stored module
// (row "nursery" of schema_features). UI thread; owned by FeatureManager.
#pragma once

#include "app/features/core/stored_feature.h"

namespace orvo {

class NurseryFeature : public StoredFeature {
public:
    explicit NurseryFeature(File file);
};

}  // namespace orvo
