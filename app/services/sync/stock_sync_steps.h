// Registers the stock steps of the sync runs: "warehouses" (the rows),
// "warehouse_stock" (the counts up, the stock per warehouse down),
// "product_packages" and "transfer_orders". Each
// makes its service over its run's database when it runs.
#pragma once

namespace orvo {

class SyncServiceRegistry;

void addStockSyncSteps(SyncServiceRegistry& registry);

}  // namespace orvo
