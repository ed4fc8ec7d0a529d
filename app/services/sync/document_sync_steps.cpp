#include "app/services/sync/document_sync_steps.h"

#include "app/services/sync/postgres_delivery_order_sync_service.h"
#include "app/services/sync/postgres_invoice_sync_service.h"
#include "app/services/sync/postgres_subscription_sync_service.h"
#include "app/services/sync/run_database_step.h"
#include "app/services/sync/school_sync_steps.h"
#include "app/services/sync/sync_service_registry.h"

namespace orvo {

void addDocumentSyncSteps(SyncServiceRegistry& registry)
{
    registry.add(QStringLiteral("invoices"),
                 runDatabaseStep(QStringLiteral("Skipping invoice sync: no user logged in"),
                                 [](AppDatabase& db, const SyncProgressCallback& p) {
                                     PostgresInvoiceSyncService(db).pullThenPush(p);
                                 }));
    registry.add(QStringLiteral("delivery_orders"),
                 runDatabaseStep(QStringLiteral("Skipping delivery order sync: no user logged in"),
                                 [](AppDatabase& db, const SyncProgressCallback& p) {
                                     PostgresDeliveryOrderSyncService(db).pullThenPush(p);
                                 }));
    registry.add(QStringLiteral("subscriptions"),
                 runDatabaseStep(QStringLiteral("Skipping subscription sync: no user logged in"),
                                 [](AppDatabase& db, const SyncProgressCallback& p) {
                                     PostgresSubscriptionSyncService subscriptions(db);
                                     const auto students = schoolStudentLinks(db);
                                     subscriptions.setStudentPush(students.pushSingle);
                                     subscriptions.setStudentFetch(students.fetchSingle);
                                     subscriptions.pullThenPush(p);
                                 }));
}

}  // namespace orvo
