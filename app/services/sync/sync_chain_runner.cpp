#include "app/services/sync/sync_chain_runner.h"

#include "app/core/app_logger.h"
#include "app/core/switch_ids.h"
#include "app/core/version_mismatch_exception.h"
#include "app/services/sync/sync_completion_service.h"
#include "app/services/sync/sync_progress_service.h"
#include "app/services/sync/sync_service_registry.h"
#include "app/data/app_database.h"
#include "app/services/sync/parked_rows.h"
#include "app/services/sync/sync_backlog.h"
#include "app/services/sync/sync_refusals.h"
#include "app/services/sync/sync_run_result.h"

#include <QDateTime>

#include <pqxx/except>

#include <map>

namespace orvo {

namespace {

using Type = SyncRequestType;

QString ctext(const char* text)
{
    return QString::fromUtf8(text);
}

void clog(const char* text)
{
    AppLogger::i(ctext(text));
}

SyncCompletionService& done()
{
    return SyncCompletionService::instance();
}

QString failureText(const std::exception& error)
{
    if (const auto* mismatch = dynamic_cast<const VersionMismatchException*>(&error)) return mismatch->toString();
    return QString::fromUtf8(error.what());
}

}  // namespace

SyncChainRunner::SyncChainRunner(const SyncServiceRegistry& registry, SyncRunEnvironment& environment)
    : registry_(registry), env_(environment)
{
}

void SyncChainRunner::executeSync(const SyncRequest& request)
{
    // Refusals a run left without its report (a test's step, a crash) are not this run's.
    (void)SyncRefusals::take();
    SyncRunFacts facts;
    try {
        runRequest(request);
    } catch (const SyncRunEnded& ended) {
        facts.stopped = QString::fromUtf8(ended.what());
        report(facts);
        throw;
    } catch (const std::exception& error) {
        facts.error = failureText(error);
        facts.offline = dynamic_cast<const pqxx::broken_connection*>(&error) != nullptr;
        report(facts);
        throw;
    }
    report(facts);
}

void SyncChainRunner::runRequest(const SyncRequest& request)
{
    const QString typeName = syncRequestTypeName(request.type);
    AppLogger::i(ctext("Executing sync: ") + request.description);
    try {
        try {
            env_.checkAppVersion();
            clog("Version check passed, proceeding with sync");
        } catch (const VersionMismatchException& mismatch) {
            AppLogger::e(ctext("Version mismatch detected during sync: ") + mismatch.message());
            done().notifySyncFailed(ctext("Version mismatch: ") + mismatch.message(), typeName);
            throw;
        } catch (const SyncRunEnded&) {
            throw;
        } catch (const std::exception& error) {
            AppLogger::w(ctext("Version sync check failed but continuing: ") + QString::fromUtf8(error.what()));
        }
        runChain(request.type);
        AppLogger::i(ctext("Sync chain finished: ") + request.description);
    } catch (const SyncRunEnded& ended) {
        AppLogger::i(ctext("Sync stopped: ") + request.description + ctext(" - ") + QString::fromUtf8(ended.what()));
        throw;
    } catch (const VersionMismatchException& mismatch) {
        AppLogger::e(ctext("Sync failed: ") + request.description, mismatch);
        done().notifySyncFailed(mismatch.toString(), typeName);
        throw;
    } catch (const std::exception& error) {
        // Failed because the account signed out under it: the run ended, no failure to show.
        env_.checkStillCurrent();
        AppLogger::e(ctext("Sync failed: ") + request.description, error);
        done().notifySyncFailed(QString::fromUtf8(error.what()), typeName);
        throw;
    }
}

void SyncChainRunner::report(SyncRunFacts& facts)
{
    facts.refusals = SyncRefusals::take();
    SyncRun* run = SyncRun::current();
    if (run && run->database()) {
        try {
            // The switches asked once each, on the UI thread.
            std::map<QString, bool> on;
            for (const QString& feature : SyncBacklog::features()) on[feature] = env_.isFeatureEnabled(feature);
            auto& connection = run->database()->connection();
            facts.backlog = SyncBacklog(connection).count(
                SyncBacklog::tablesFor([&on](const QString& feature) { return on[feature]; }));
            facts.parked = int(ParkedRows(connection).all().size());
        } catch (const std::exception& error) {
            AppLogger::e(ctext("Could not count the rows left unsent after the sync"), error);
        }
    }
    SyncRunResult result = SyncRunResult::from(facts, QDateTime::currentDateTimeUtc());
    if (run && run->database()) result.file = run->database()->connection().path();
    SyncProgressService::instance().publishResult(result);
}

void SyncChainRunner::step(const QString& key, const char* label, bool productResolver)
{
    env_.checkStillCurrent();
    SyncStep* service = registry_.service(key);
    if (!service) {
        AppLogger::w(ctext("No sync service for ") + key + ctext(" in this build - step skipped"));
        return;
    }
    auto& progress = SyncProgressService::instance();
    service->pullThenPush(label ? progress.callbackFor(ctext(label)) : SyncProgressCallback(),
                          productResolver ? env_.productClashResolver() : SyncClashResolver());
}

bool SyncChainRunner::gate(const char* featureId, const char* skipLine, bool debug)
{
    if (env_.isFeatureEnabled(ctext(featureId))) return true;
    if (debug)
        AppLogger::d(ctext(skipLine));
    else
        clog(skipLine);
    return false;
}

void SyncChainRunner::peopleManagement()
{
    for (const QString& table : SyncServiceRegistry::peopleManagementOrder()) step(table);
}

void SyncChainRunner::runChain(SyncRequestType type)
{
    switch (type) {
    case Type::productChange:
    case Type::recurringPricesChange:
        AppLogger::i(ctext(type == Type::productChange ? "Product" : "Recurring prices") +
                     ctext(" change detected - syncing contacts first to ensure vendor IDs are available"));
        step(QStringLiteral("contacts"));
        done().notifyContactsSynced();
        clog("Contacts sync completed - now syncing products");
        products("Products: ");
        done().notifyProductsSynced();
        if (type == Type::productChange) return;
        clog("Products sync completed - now syncing recurring prices");
        products("Recurring Prices: ");
        done().notifyRecurringPricesSynced();
        return;
    case Type::contactChange:
        step(QStringLiteral("contacts"));
        done().notifyContactsSynced();
        return;
    case Type::invoiceChange:
        if (env_.isFeatureEnabled(switches::recurringSubscriptions.name())) {
            clog("Invoice change detected - syncing subscriptions first to ensure subscription references are "
                "available");
            step(QStringLiteral("subscriptions"), "Subscriptions: ");
            done().notifySubscriptionsSynced();
            clog("Subscriptions sync completed - now syncing invoices");
        } else {
            clog("Invoice change detected - recurring feature not enabled, skipping subscription sync");
        }
        step(QStringLiteral("invoices"), "Invoices: ");
        done().notifyInvoicesSynced();
        clog("Invoice sync completed, re-syncing products to pull updated stock quantities...");
        products("Products (after invoice sync): ");
        done().notifyProductsSynced();
        clog("Products re-synced successfully after invoice sync");
        return;
    case Type::studentChange:
        if (!gate("nursery", "Skipping student sync - nursery feature not enabled")) return;
        step(QStringLiteral("students"), "Students: ");
        done().notifyStudentsSynced();
        env_.triggerSupabaseNurserySync();
        return;
    case Type::studentGroupChange:
        if (!gate("nursery", "Skipping student groups sync - nursery feature not enabled")) return;
        step(QStringLiteral("student_groups"), "Student Groups: ");
        clog("Student groups sync completed");
        return;
    case Type::studentNoteChange:
        if (!gate("nursery", "Skipping student notes sync - nursery feature not enabled")) return;
        step(QStringLiteral("student_notes"), "Student Notes: ");
        clog("Student notes sync completed");
        return;
    case Type::attendanceChange:
        if (!gate("nursery", "Skipping attendance sync - nursery feature not enabled")) return;
        step(QStringLiteral("attendance"), "Attendance: ");
        // The event attendance page's records travel with the events.
        step(QStringLiteral("attendance_events"), "Attendance events: ");
        clog("Attendance sync completed");
        return;
    case Type::subscriptionChange:
        if (!gate("recurring_subscriptions", "Skipping subscription sync - recurring feature not enabled")) return;
        step(QStringLiteral("subscriptions"), "Subscriptions: ");
        done().notifySubscriptionsSynced();
        return;
    case Type::expenseChange:
        if (!gate("expenses", "Skipping expense sync - expenses feature not enabled")) return;
        step(QStringLiteral("expenses"), "Expenses: ");
        done().notifyExpensesSynced();
        return;
    case Type::employeeChange:
        if (!gate("hr", "HR feature not enabled, skipping employee sync", true)) return;
        peopleManagement();
        clog("Employee sync completed");
        return;
    case Type::calendarChange:
        step(QStringLiteral("calendars"), "Calendars: ");
        done().notifyCalendarsSynced();
        return;
    case Type::taskChange:
        clog("Task change detected - syncing calendars first to ensure calendar references are available");
        step(QStringLiteral("calendars"), "Calendars: ");
        done().notifyCalendarsSynced();
        clog("Calendars sync completed - now syncing tasks");
        step(QStringLiteral("tasks"), "Tasks: ");
        done().notifyTasksSynced();
        env_.triggerSupabaseNurserySync();
        return;
    case Type::orderEventChange:
        clog("Order event change detected - syncing contacts first to ensure customer IDs are available");
        step(QStringLiteral("contacts"));
        done().notifyContactsSynced();
        clog("Contacts sync completed - now syncing order events");
        step(QStringLiteral("order_events"), "Order Events: ");
        done().notifyOrderEventsSynced();
        return;
    case Type::settingsChange:
        step(QStringLiteral("settings"), "Settings: ");
        done().notifySettingsSynced();
        return;
    case Type::schemaFeaturesChange:
        step(QStringLiteral("schema_features"), "Schema Features: ");
        clog("Schema features sync completed");
        return;
    case Type::warehouseChange: warehouseChain(false); return;
    case Type::transferOrderChange:
        if (!gate("warehouse", "Skipping transfer order sync - warehouse feature not enabled")) return;
        warehouseChain(true);
        return;
    case Type::supabaseNurserySync:
        step(QStringLiteral("supabase_nursery"), "Supabase Nursery: ");
        clog("Supabase nursery sync completed");
        return;
    case Type::manual:
    case Type::periodic: runFull(); return;
    }
}

void SyncChainRunner::warehouseChain(bool transfers)
{
    if (!env_.accountDatabase()) {
        AppLogger::w(transfers ? ctext("Skipping transfer order sync - no user database available")
                               : ctext("Skipping warehouse sync - no user database available"));
        return;
    }
    try {
        if (transfers) {
            step(QStringLiteral("transfer_orders"));
            clog("Transfer order sync completed");
            done().notifyTransferOrdersSynced();
            clog("Transfer order sync completed, re-syncing warehouse stock to pull updated quantities...");
        }
        step(QStringLiteral("warehouses"));
        if (transfers) {
            done().notifyWarehousesSynced();
            clog("Warehouse stock re-synced successfully after transfer order sync");
        } else {
            clog("Warehouse sync completed");
            done().notifyWarehousesSynced();
        }
    } catch (const SyncRunEnded&) {
        throw;
    } catch (const std::exception& error) {
        AppLogger::e(transfers ? ctext("Error during transfer order sync") : ctext("Error during warehouse sync"), error);
        throw;
    }
}

void SyncChainRunner::runFull()
{
    // The modules' switches are read once the schema-features pull has
    // brought the account's: read before it, a new device's first sync (every
    // switch still off) left the modules' tables for the next run, a minute
    // later, while saying it was done.
    const auto r = [this](const char* key) { return registry_.service(ctext(key)); };
    FullSyncServices services;
    services.schemaFeatures = r("schema_features");
    services.settings = r("settings");
    services.contacts = r("contacts");
    services.groups = r("groups");
    services.products = r("products");
    services.productPackages = r("product_packages");
    services.invoices = r("invoices");
    services.calendars = r("calendars");
    services.tasks = r("tasks");
    services.orderEvents = r("order_events");
    services.warehouses = r("warehouses");
    services.chooseModules = [this, r](FullSyncServices& chosen) {
        if (env_.isFeatureEnabled(switches::nursery.name())) {
            chosen.students = r("students");
            chosen.studentNotes = r("student_notes");
            chosen.studentGroups = r("student_groups");
            chosen.attendance = r("attendance");
            chosen.attendanceEvents = r("attendance_events");
            chosen.supabaseNursery = r("supabase_nursery");
        }
        if (env_.isFeatureEnabled(switches::recurringSubscriptions.name())) chosen.subscriptions = r("subscriptions");
        if (env_.isFeatureEnabled(switches::expenses.name())) chosen.expenses = r("expenses");
        if (env_.isFeatureEnabled(switches::warehouse.name())) chosen.transferOrders = r("transfer_orders");
        if (env_.isFeatureEnabled(switches::ecommerce.name())) chosen.deliveryOrders = r("delivery_orders");
    };
    SyncProgressService::instance().startSync(services, env_);

    if (env_.isFeatureEnabled(switches::tablesManagement.name())) {
        clog("Starting restaurant/tables sync (periodic/manual)...");
        step(QStringLiteral("restaurant"));
        clog("Restaurant/tables sync completed");
    }
    clog("Starting product attributes sync (periodic/manual)...");
    step(QStringLiteral("product_attributes"));
    clog("Product attributes sync completed");
    clog("Starting preparation printers sync (periodic/manual)...");
    step(QStringLiteral("preparation_printers"));
    clog("Preparation printers sync completed");
    if (env_.isFeatureEnabled(switches::hr.name())) {
        clog("Starting HR sync (periodic/manual)...");
        peopleManagement();
        clog("HR sync completed (periodic/manual)");
    }
}

}  // namespace orvo
