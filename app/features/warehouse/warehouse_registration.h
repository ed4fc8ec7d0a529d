#pragma once

namespace orvo {

// The logical pages "warehouse_stock" and "warehouse_management" and the same
// pages by route for the inventory page's tabs.
void registerWarehousePages();

}  // namespace orvo
