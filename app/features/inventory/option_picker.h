// Installs the option picker of products with attribute groups as the till's
// way to ask for options. Called once at start-up.
#pragma once

#include "app/features/inventory/inventory_registration.h"

namespace orvo {

void registerOptionPicker(const InventoryPorts& ports);

}  // namespace orvo
