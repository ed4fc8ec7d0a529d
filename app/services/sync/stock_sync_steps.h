// Registers the stock steps of the sync runs: "warehouses" (warehouses, then
// the stock per warehouse), "product_packages" and "transfer_orders". Each
// makes its service over its run's database when it runs.
#pragma once

namespace orvo {

class SyncServiceRegistry;

void addStockSyncSteps(SyncServiceRegistry& registry);

}  // namespace orvo
