/*
 * Fills a registry with the document steps as closures, so registering them syncs nothing yet. A
 * step is handed the database when it runs, and the service it builds over it is a temporary that
 * lasts for one pullThenPush. Only the invoice step passes progress on.
 */
#include "app/services/sync/document_sync_steps.h"

#include "app/services/sync/postgres_invoice_sync_service.h"
#include "app/services/sync/order_sync_services.h"
#include "app/services/sync/run_database_step.h"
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
                 engineTableStep(QStringLiteral("Skipping delivery order sync: no user logged in"),
                                 [](AppDatabase& db) {
                                     // The two callbacks let the delivery order service fetch an
                                     // invoice by its server id or push one without building the
                                     // invoice service itself. Each works on the database it is
                                     // handed; the push gives its result back, the fetch returns
                                     // nothing.
                                     DeliveryOrderSyncService(
                                         db, {[](AppDatabase& d, qint64 id) {
                                                  PostgresInvoiceSyncService(d).syncSingleInvoiceByRemoteId(id);
                                              },
                                              [](AppDatabase& d, qint64 id) {
                                                  return PostgresInvoiceSyncService(d).pushSingleInvoice(id);
                                              }})
                                         .pullThenPush();
                                 }));
    registry.add(QStringLiteral("subscriptions"),
                 engineTableStep(QStringLiteral("Skipping subscription sync: no user logged in"),
                                 [](AppDatabase& db) { SubscriptionSyncService(db).pullThenPush(); }));
}

}  // namespace orvo
