// The preparation printers switch (set in the POS settings). A standard stored module
// (row "preparation_printer" of schema_features). UI thread; owned by FeatureManager.
#pragma once

#include "app/features/core/stored_feature.h"

namespace orvo {

class PreparationPrinterFeature : public StoredFeature {
public:
    explicit PreparationPrinterFeature(File file);
};

}  // namespace orvo
