// What the warehouse pickers share: reading the active warehouses, the one
// chosen for the user when none is, and emptying a row of warehouse parts to
// build it again. UI thread.
#pragma once

#include "app/data/tables/stock_tables.h"

#include <optional>
#include <vector>

class QLayout;

namespace orvo {

class AppDatabase;

// The active warehouses; none (and a log line) when they cannot be read.
[[nodiscard]] std::vector<db::Warehouse> readActiveWarehouses(AppDatabase& db);

// The default warehouse's id, else the first one's; none for no warehouses.
[[nodiscard]] std::optional<QString> preferredWarehouseId(const std::vector<db::Warehouse>& warehouses);

// Takes every item out of `layout`. Its widgets leave the tree at once, so
// lookups see only what is built next, and are deleted later.
void clearWarehouseRow(QLayout* layout);

}  // namespace orvo
