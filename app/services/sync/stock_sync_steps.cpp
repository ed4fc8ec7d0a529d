#include "app/services/sync/stock_sync_steps.h"

#include "app/core/app_logger.h"
#include "app/services/sync/postgres_product_packages_sync_service.h"
#include "app/services/sync/postgres_transfer_order_sync_service.h"
#include "app/services/sync/postgres_warehouse_sync_service.h"
#include "app/services/sync/sync_service_registry.h"

namespace orvo {

namespace {

// A service made for each run over the run's database object.
template <typename Body>
std::unique_ptr<SyncStep> runStep(const char* signedOutWarning, Body body)
{
    return std::make_unique<FunctionSyncStep>(
        [warning = QString::fromLatin1(signedOutWarning), body](const SyncProgressCallback& onProgress,
                                                                const SyncClashResolver&) {
            SyncRun* run = SyncRun::current();
            if (!run || !run->database()) {
                AppLogger::w(warning);
                return;
            }
            body(*run->database(), onProgress);
        });
}

}  // namespace

void addStockSyncSteps(SyncServiceRegistry& registry)
{
    registry.add(QStringLiteral("warehouses"),
                 runStep("Skipping warehouse sync: no user logged in", [](AppDatabase& db, const SyncProgressCallback& p) {
                     PostgresWarehouseSyncService(db).pullThenPush(p);
                 }));
    registry.add(QStringLiteral("product_packages"),
                 runStep("Skipping sync: no user logged in", [](AppDatabase& db, const SyncProgressCallback& p) {
                     PostgresProductPackagesSyncService(db).pullThenPush(p);
                 }));
    registry.add(QStringLiteral("transfer_orders"),
                 runStep("Skipping transfer order sync: no user logged in",
                         [](AppDatabase& db, const SyncProgressCallback& p) {
                             PostgresTransferOrderSyncService(db).pullThenPush(p);
                         }));
}

}  // namespace orvo
