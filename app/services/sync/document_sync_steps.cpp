#include "app/services/sync/document_sync_steps.h"

#include "app/core/app_logger.h"
#include "app/services/sync/postgres_delivery_order_sync_service.h"
#include "app/services/sync/postgres_invoice_sync_service.h"
#include "app/services/sync/postgres_subscription_sync_service.h"
#include "app/services/sync/sync_service_registry.h"

namespace orvo {

namespace {

// A service made for each run over the run's database object.
template <typename Body>
std::unique_ptr<SyncStep> documentStep(const char* signedOutWarning, Body body)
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

void addDocumentSyncSteps(SyncServiceRegistry& registry)
{
    registry.add(QStringLiteral("invoices"),
                 documentStep("Skipping invoice sync: no user logged in", [](AppDatabase& db, const SyncProgressCallback& p) {
                     PostgresInvoiceSyncService(db).pullThenPush(p);
                 }));
    registry.add(QStringLiteral("delivery_orders"),
                 documentStep("Skipping delivery order sync: no user logged in",
                              [](AppDatabase& db, const SyncProgressCallback& p) {
                                  PostgresDeliveryOrderSyncService(db).pullThenPush(p);
                              }));
    registry.add(QStringLiteral("subscriptions"),
                 documentStep("Skipping subscription sync: no user logged in",
                              [](AppDatabase& db, const SyncProgressCallback& p) {
                                  PostgresSubscriptionSyncService(db).pullThenPush(p);
                              }));
}

}  // namespace orvo
