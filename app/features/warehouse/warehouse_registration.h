#pragma once

#include "app/utils/required.h"

namespace orvo {

class AppDatabase;

// What the warehouse pages read.
struct WarehousePorts {
    // The signed-in user's file, open by the time a page is made.
    Required<AppDatabase&()> database;
};

// The logical pages "warehouse_stock" and "warehouse_management" and the same
// pages by route for the inventory page's tabs.
void registerWarehousePages(const WarehousePorts& ports);

}  // namespace orvo
