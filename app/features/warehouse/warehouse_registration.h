#pragma once

#include "app/utils/required.h"

#include <functional>

class QWidget;

namespace orvo {

class AppDatabase;

// What the warehouse pages read.
struct WarehousePorts {
    // The signed-in user's file, open by the time a page is made.
    Required<AppDatabase&()> database;
    // The stock page's export (the table export's), made over `page` at its
    // first export: the answered function starts one, and `exportingChanged`
    // follows it (true while it writes).
    Required<std::function<void()>(QWidget* page, bool arabic, std::function<void(bool running)> exportingChanged)>
        stockExport;
};

// The logical pages "warehouse_stock" and "warehouse_management" and the same
// pages by route for the inventory page's tabs.
void registerWarehousePages(const WarehousePorts& ports);

}  // namespace orvo
