/*
 * Carries one request through two layers. The outer one times it, sorts its ending into finished,
 * stopped or failed and reports that; the inner one checks the version, runs the chain and
 * publishes failure events. A change request runs its tables here one by one, while a full run is
 * handed to SyncProgressService as a list of steps. Refusals gather in SyncRefusals along the way
 * and are emptied into the report, so the report has to come after the chain.
 */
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
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_run_result.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <pqxx/except>

#include <map>

namespace orvo {

namespace {

using Type = SyncRequestType;

QString ctext(const char* text)
{
    return QString::fromUtf8(text);
}

// A run's steps as they go: debug only, the run's summary line says what came of them.
void clog(const char* text)
{
    AppLogger::d(ctext(text));
}

SyncCompletionService& done()
{
    return SyncCompletionService::instance();
}

// Gives the same text as the event the failed run publishes last, so the result and the event
// agree.
QString failureText(const std::exception& error)
{
    if (const auto* mismatch = dynamic_cast<const VersionMismatchException*>(&error)) return mismatch->toString();
    return QString::fromUtf8(error.what());
}

}  // namespace

// Both references are kept, so the registry and the environment must outlive the runner.
SyncChainRunner::SyncChainRunner(const SyncServiceRegistry& registry, SyncRunEnvironment& environment)
    : registry_(registry), env_(environment)
{
}

// Each of the three endings reports once, and the two exceptional ones then rethrow, so the caller
// still receives the original exception type.
void SyncChainRunner::executeSync(const SyncRequest& request)
{
    // Refusals a run left without its report (a test's step, a crash) are not this run's.
    (void)SyncRefusals::take();
    SyncRunFacts facts;
    QElapsedTimer took;
    took.start();
    try {
        runRequest(request);
    } catch (const SyncRunEnded& ended) {
        // A stopped run fills stopped and leaves error empty, which keeps it apart from a failure
        // in the result.
        facts.stopped = QString::fromUtf8(ended.what());
        report(facts, request.description, took.elapsed());
        throw;
    } catch (const std::exception& error) {
        facts.error = failureText(error);
        // Only a lost database connection marks the run as offline; a failed query, for instance,
        // is reported as an error with offline left false.
        facts.offline = dynamic_cast<const pqxx::broken_connection*>(&error) != nullptr;
        report(facts, request.description, took.elapsed());
        throw;
    }
    report(facts, request.description, took.elapsed());
}

// The inner try covers the version check alone, so that its lesser failures can be forgiven; the
// outer one turns what escapes into a log line and, unless the run was stopped, a failure event.
void SyncChainRunner::runRequest(const SyncRequest& request)
{
    const QString typeName = syncRequestTypeName(request.type);
    AppLogger::d(ctext("Executing sync: ") + request.description);
    try {
        try {
            env_.checkAppVersion();
            clog("Version check passed, proceeding with sync");
        } catch (const VersionMismatchException& mismatch) {
            AppLogger::e(ctext("Version mismatch detected during sync: ") + mismatch.message());
            done().notifySyncFailed(ctext("Version mismatch: ") + mismatch.message(), typeName);
            throw;
        } catch (const SyncRunEnded&) {
            // Has to stand before the general handler, which would otherwise log the stop as a
            // failed check and let the chain run on.
            throw;
        } catch (const std::exception& error) {
            // A check that could not be made does not block syncing; only a mismatch it actually
            // found does.
            AppLogger::w(ctext("Version sync check failed but continuing: ") + QString::fromUtf8(error.what()));
        }
        runChain(request.type);
        AppLogger::d(ctext("Sync chain finished: ") + request.description);
    } catch (const SyncRunEnded& ended) {
        // A stop is logged for information and sends no failure event.
        AppLogger::i(ctext("Sync stopped: ") + request.description + ctext(" - ") + QString::fromUtf8(ended.what()));
        throw;
    } catch (const VersionMismatchException& mismatch) {
        AppLogger::e(ctext("Sync failed: ") + request.description, mismatch);
        done().notifySyncFailed(mismatch.toString(), typeName);
        throw;
    } catch (const std::exception& error) {
        // Failed because the account signed out under it: the run ended, no failure to show.
        env_.checkStillCurrent();
        // Reached only if the check above returned. When it throws, its exception leaves this
        // handler in place of the first one, and neither the error log nor the failure event
        // follows.
        AppLogger::e(ctext("Sync failed: ") + request.description, error);
        done().notifySyncFailed(QString::fromUtf8(error.what()), typeName);
        throw;
    }
}

// Runs inside the catch handlers of executeSync as well, so trouble while counting must not escape
// and take the place of the run's own error.
void SyncChainRunner::report(SyncRunFacts& facts, const QString& request, qint64 tookMs)
{
    // Taken before the counting, so the refusals reach the result even if the database cannot be
    // read.
    facts.refusals = SyncRefusals::take();
    SyncRun* run = SyncRun::current();
    // Without a current run or its database the backlog and parked figures keep their defaults,
    // and the result is still published.
    if (run && run->database()) {
        try {
            // The switches asked once each, on the UI thread.
            std::map<QString, bool> on;
            // The answers are gathered into a map first because several tables share one switch;
            // the filter below then reads the map and does not ask again for each table.
            for (const QString& feature : SyncBacklog::features()) on[feature] = env_.isFeatureEnabled(feature);
            auto& connection = run->database()->connection();
            facts.backlog = SyncBacklog(connection).count(
                SyncBacklog::tablesFor([&on](const QString& feature) { return on[feature]; }));
            facts.parked = int(ParkedRows(connection).all().size());
        } catch (const SyncRunEnded&) {
            // Another user signed in: their switches say nothing of this file's backlog.
        } catch (const std::exception& error) {
            AppLogger::e(ctext("Could not count the rows left unsent after the sync"), error);
        }
    }
    SyncRunResult result = SyncRunResult::from(facts, QDateTime::currentDateTimeUtc());
    if (run && run->database()) result.file = run->database()->connection().path();
    SyncProgressService::instance().publishResult(result, QStringLiteral("%1, %2 ms").arg(request).arg(tookMs));
}

void SyncChainRunner::step(const SyncedTable& table, const QString& label)
{
    // Checked before every step, so a run whose user has gone stops between tables and starts no
    // further one.
    env_.checkStillCurrent();
    SyncStep* service = registry_.service(table.key);
    if (!service) {
        AppLogger::w(ctext("No sync service for ") + table.key + ctext(" in this build - step skipped"));
        return;
    }
    auto& progress = SyncProgressService::instance();
    // An empty label gives an empty progress callback, and tables that do not ask about clashes
    // get an empty resolver.
    service->pullThenPush(label.isEmpty() ? SyncProgressCallback() : progress.callbackFor(label),
                          table.asksClashes ? env_.productClashResolver() : SyncClashResolver());
    SyncRun::endStep();
}

bool SyncChainRunner::switchedOn(const SyncedTable& table) const
{
    // An empty feature means the table belongs to no module and is on for everyone.
    return table.feature.isEmpty() || env_.isFeatureEnabled(table.feature);
}

// Gives only the tables the user's change touched; runChain adds the tables they refer to and the
// ones to pull again.
QStringList SyncChainRunner::changedTables(SyncRequestType type) const
{
    switch (type) {
    case Type::productChange:
    // Shares the products key with a product change; runChain then adds a second products step and
    // a separate event for the prices.
    case Type::recurringPricesChange: return {QStringLiteral("products")};
    case Type::contactChange: return {QStringLiteral("contacts")};
    case Type::invoiceChange: return {QStringLiteral("invoices")};
    case Type::studentChange: return {QStringLiteral("students")};
    case Type::studentGroupChange: return {QStringLiteral("student_groups")};
    case Type::studentNoteChange: return {QStringLiteral("student_notes")};
    // The event attendance page's records travel with the marks.
    case Type::attendanceChange: return {QStringLiteral("attendance"), QStringLiteral("attendance_events")};
    case Type::subscriptionChange: return {QStringLiteral("subscriptions")};
    case Type::expenseChange: return {QStringLiteral("expenses")};
    case Type::employeeChange: {
        QStringList people;
        // Read from the registry's order by switch name, so a people table declared there under
        // that switch joins without an edit here.
        for (const SyncedTable* table : registry_.order().tablesOf(switches::hr.name())) people << table->key;
        return people;
    }
    case Type::calendarChange: return {QStringLiteral("calendars")};
    case Type::taskChange: return {QStringLiteral("tasks")};
    case Type::orderEventChange: return {QStringLiteral("order_events")};
    case Type::settingsChange: return {QStringLiteral("settings")};
    case Type::schemaFeaturesChange: return {QStringLiteral("schema_features")};
    case Type::warehouseChange: return {QStringLiteral("warehouses"), QStringLiteral("warehouse_stock")};
    case Type::transferOrderChange: return {QStringLiteral("transfer_orders")};
    case Type::supabaseNurserySync:
    case Type::manual:
    // runChain deals with these three kinds before it asks for changed tables, so they have none
    // to name.
    case Type::periodic: return {};
    }
    return {};
}

// Three paths: full runs, the publication step alone, and a change chain. The chain syncs the
// changed tables with those they refer to, then the tables to pull again, then the extras for
// particular kinds.
void SyncChainRunner::runChain(SyncRequestType type)
{
    if (type == Type::manual || type == Type::periodic) {
        runFull();
        return;
    }
    const SyncOrder& order = registry_.order();
    if (type == Type::supabaseNurserySync) {
        // Queued by a chain that has just synced what it publishes; it has no switch of its own.
        if (const SyncedTable* publication = order.find(QStringLiteral("supabase_nursery")))
            step(*publication, publication->label);
        return;
    }
    const QStringList changed = changedTables(type);
    // A change of a module switched off syncs nothing, not even what it names.
    QStringList on;
    // Keeps only keys that the order knows and whose switch is on; the later lookups of these keys
    // dereference the result of find without a test and rely on this filter.
    for (const QString& key : changed)
        if (const SyncedTable* table = order.find(key); table && switchedOn(*table)) on << key;
    if (on.isEmpty()) {
        AppLogger::d(ctext("Skipping ") + syncRequestTypeName(type) + ctext(" sync - its module is not enabled"));
        return;
    }
    // The tables the changed rows name go up first, in the one order.
    for (const SyncedTable* table : order.chainFor(on)) {
        // The chain may draw in a referenced table from another module, so each one is tested
        // again; a table that is off is passed over and the rest go on.
        if (!switchedOn(*table)) {
            AppLogger::d(ctext("Skipping ") + table->key + ctext(" sync - ") + table->feature + ctext(" feature not enabled"));
            continue;
        }
        AppLogger::d(syncRequestTypeName(type) + ctext(": syncing ") + table->key);
        step(*table, table->label);
        if (table->announces) done().notifyTableSynced(table->key);
    }
    // Runs after the whole chain, so the server already has the pushed rows when the recomputed
    // ones are pulled.
    for (const QString& key : on) {
        for (const QString& again : order.find(key)->pullAgain) {
            const SyncedTable* pulled = order.find(again);
            if (!pulled) continue;
            AppLogger::d(ctext("Re-syncing ") + again + ctext(" after ") + key + ctext(" to pull what the server recomputed"));
            // The last two characters, the colon and space, are cut so the cause fits before them:
            // "Products: " after invoices becomes "Products (after invoices): ".
            step(*pulled, pulled->label.isEmpty() ? QString() : pulled->label.chopped(2) + ctext(" (after ") + key + ctext("): "));
            if (pulled->announces) done().notifyTableSynced(again);
        }
    }
    if (type == Type::recurringPricesChange) {
        // The lookup cannot be null here: products is the one key this kind names, and an empty
        // list has already returned.
        step(*order.find(QStringLiteral("products")), ctext("Recurring Prices: "));
        done().notifyRecurringPricesSynced();
    }
    // A pupil or a task the school publishes.
    if (type == Type::studentChange || type == Type::taskChange) env_.triggerSupabaseNurserySync();
}

// Builds the list and leaves the running to SyncProgressService, which gets the environment along
// with it.
void SyncChainRunner::runFull()
{
    // Each step's switch is asked as it comes: the schema-features step runs
    // first and brings the account's switches, so a new device's first sync
    // runs the modules' tables rather than leaving them for the next run.
    std::vector<FullSyncStep> steps;
    const SyncOrder& order = registry_.order();
    for (const SyncedTable& table : order.tables()) {
        // The service may be null and no switch is tested here; the step carries both its table
        // and its service.
        steps.push_back({table, registry_.service(table.key), {}});
        for (const QString& again : table.pullAgain) {
            const SyncedTable* pulled = order.find(again);
            if (!pulled) continue;
            // Placed right after the table that causes it, whose key is the third field. The table
            // is a copy, so changing its feature below leaves the registry's order as it was.
            FullSyncStep repull{*pulled, registry_.service(again), table.key};
            // Pulled again only when the table it follows ran.
            if (repull.table.feature.isEmpty()) repull.table.feature = table.feature;
            steps.push_back(std::move(repull));
        }
    }
    SyncProgressService::instance().startSync(steps, env_);
}

}  // namespace orvo
