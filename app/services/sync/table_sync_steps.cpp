/*
 * Fills the registry with one step for each of the five keys written here, and lets the catalogue,
 * stock, document and school helpers add theirs in between. A step's lambda builds its service on
 * the database it is handed, runs pullThenPush and drops the service, so nothing a service
 * remembers passes from one run to the next. The text beside the lambda is the message for a run
 * with no user logged in.
 */
#include "app/services/sync/table_sync_steps.h"

#include "app/core/app_logger.h"
#include "app/services/sync/auto_sync_service.h"
#include "app/services/sync/calendar_sync_service.h"
#include "app/services/sync/catalogue_sync_services.h"
#include "app/services/sync/document_sync_steps.h"
#include "app/services/sync/order_sync_services.h"
#include "app/services/sync/run_database_step.h"
#include "app/services/sync/schema_features_sync_service.h"
#include "app/services/sync/school_sync_steps.h"
#include "app/services/sync/settings_sync_service.h"
#include "app/services/sync/stock_sync_steps.h"
#include "app/services/sync/sync_completion_service.h"
#include "app/services/sync/sync_service_registry.h"
#include "app/services/sync/task_sync_services.h"
#include "app/services/sync/ui_call.h"

namespace orvo {

namespace {

// Handed to SchemaFeaturesSyncService as its callback. The steps run on the sync worker, so the
// refresh goes through UiCall to AutoSyncService. The notice comes last, so that whatever answers
// it finds the features already refreshed.
void afterSwitchPull()
{
    auto& sync = AutoSyncService::instance();
    (void)UiCall::run<bool>(&sync, [&sync] {
        sync.refreshFeatures();
        // run<bool> needs a value to hand back; nobody reads it.
        return true;
    });
    SyncCompletionService::instance().notifySchemaFeaturesSynced();
}

}  // namespace

void addTableSyncSteps(SyncServiceRegistry& registry)
{
    registry.add(QStringLiteral("settings"), engineTableStep(QStringLiteral("Skipping sync: no user logged in"),
                                                             [](AppDatabase& db) { SettingsSyncService(db).pullThenPush(); }));
    registry.add(QStringLiteral("schema_features"),
                 engineTableStep(QStringLiteral("Skipping schema features sync: no user logged in"), [](AppDatabase& db) {
                     SchemaFeaturesSyncService(db, &afterSwitchPull).pullThenPush();
                 }));
    addCatalogueSyncSteps(registry);
    registry.add(QStringLiteral("calendars"), engineTableStep(QStringLiteral("Skipping sync: no user logged in"),
                                                              [](AppDatabase& db) { CalendarSyncService(db).pullThenPush(); }));
    registry.add(QStringLiteral("order_events"), engineTableStep(QStringLiteral("Skipping sync: no user logged in"),
                                                                 [](AppDatabase& db) { OrderEventSyncService(db).pullThenPush(); }));
    // A task's links follow their tasks.
    registry.add(QStringLiteral("tasks"), engineTableStep(QStringLiteral("Skipping sync: no user logged in"),
                                                          [](AppDatabase& db) {
                                                              // Links go second within the one step: a pulled link
                                                              // needs its task stored here first, and a link to be
                                                              // sent needs that task on the server.
                                                              TaskSyncService(db).pullThenPush();
                                                              TaskContactSyncService(db).pullThenPush();
                                                          }));
    addStockSyncSteps(registry);
    addDocumentSyncSteps(registry);
    addSchoolSyncSteps(registry);
}

}  // namespace orvo
