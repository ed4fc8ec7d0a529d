/*
 * Binds four table keys to steps that build a sync service over the database they are handed and
 * run it. Nothing syncs during registration; the chain runner later fetches a step by its key.
 */
#include "app/services/sync/stock_sync_steps.h"

#include "app/services/sync/order_sync_services.h"
#include "app/services/sync/run_database_step.h"
#include "app/services/sync/sync_service_registry.h"
#include "app/services/sync/transfer_order_sync_services.h"
#include "app/services/sync/warehouse_stock_sync_service.h"
#include "app/services/sync/warehouse_sync_service.h"

namespace orvo {

// Each key must match one in the registry's order, since the chain runner looks steps up by it and
// skips a table without a service.
void addStockSyncSteps(SyncServiceRegistry& registry)
{
    registry.add(QStringLiteral("warehouses"),
                 engineTableStep(QStringLiteral("Skipping warehouse sync: no user logged in"),
                                 [](AppDatabase& db) { WarehouseSyncService(db).pullThenPush(); }));
    registry.add(QStringLiteral("warehouse_stock"),
                 engineTableStep(QStringLiteral("Skipping warehouse stock sync: no user logged in"),
                                 [](AppDatabase& db) { WarehouseStockSyncService(db).pullThenPush(); }));
    // No change request names this key, so it runs in full syncs or when the order draws it into
    // another table's chain.
    registry.add(QStringLiteral("product_packages"),
                 engineTableStep(QStringLiteral("Skipping sync: no user logged in"),
                                 [](AppDatabase& db) { ProductPackageSyncService(db).pullThenPush(); }));
    // A transfer's lines follow their order.
    registry.add(QStringLiteral("transfer_orders"),
                 engineTableStep(QStringLiteral("Skipping transfer order sync: no user logged in"),
                                 [](AppDatabase& db) { TransferOrderSyncService::syncOrdersAndLines(db); }));
}

}  // namespace orvo
