// Registers the inventory module's pages with the main window at start-up.
#pragma once

namespace orvo {

void registerInventoryPages();

}  // namespace orvo
