// The till's option picker for products with attribute groups: the root binds
// it as the till's port (TillPagePorts::pickOptions). UI thread.
#pragma once

#include "app/features/inventory/inventory_registration.h"
#include "app/features/pos/models/option_pick.h"

class QWidget;

namespace orvo {

// Opens the attribute picker for `product` over `context` while the product
// attributes switch is on; false, with nothing opened, for a product without
// attribute groups or when they cannot be read (the sale goes on without).
[[nodiscard]] bool openOptionPicker(const InventoryPorts& ports, QWidget* context, const Product& product,
                                    OptionPickDone done);

}  // namespace orvo
