// Registers the inventory module's pages with the main window at start-up.
#pragma once

#include "app/utils/required.h"

namespace orvo {

class AppDatabase;

// What the inventory pages and the option picker read.
struct InventoryPorts {
    // The signed-in user's file, open by the time a page is made.
    Required<AppDatabase&()> database;
    // Whether the "product_attributes" switch is on, read at each sale that asks.
    Required<bool()> attributesOn;
};

void registerInventoryPages(const InventoryPorts& ports);

}  // namespace orvo
