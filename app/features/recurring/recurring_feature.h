// The recurring products and subscriptions module's switch. A standard stored module
// (row "recurring_subscriptions" of schema_features). UI thread; owned by FeatureManager.
#pragma once

#include "app/features/core/stored_feature.h"

namespace orvo {

class RecurringFeature : public StoredFeature {
public:
    explicit RecurringFeature(File file);
};

}  // namespace orvo
