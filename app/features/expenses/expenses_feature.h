// The expenses module's switch. A standard stored module
// (row "expenses" of schema_features). UI thread; owned by FeatureManager.
#pragma once

#include "app/features/core/stored_feature.h"

namespace orvo {

class ExpensesFeature : public StoredFeature {
public:
    explicit ExpensesFeature(File file);
};

}  // namespace orvo
