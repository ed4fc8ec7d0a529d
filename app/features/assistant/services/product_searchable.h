// Finds live products by name, barcode and category. Stateless; runs on the
// query's worker connection.
#pragma once

#include "app/features/assistant/services/search_engine.h"

namespace orvo {

class ProductSearchable : public KindSearchable {
public:
    ProductSearchable();
};

}  // namespace orvo
