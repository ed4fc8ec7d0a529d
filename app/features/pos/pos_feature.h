// The point-of-sale module's switch: on when nothing is stored; it only
// governs what the menus show. A standard stored module
// (row "pos" of schema_features). UI thread; owned by FeatureManager.
#pragma once

#include "app/features/core/stored_feature.h"

namespace orvo {

class PosFeature : public StoredFeature {
public:
    explicit PosFeature(File file);
};

}  // namespace orvo
