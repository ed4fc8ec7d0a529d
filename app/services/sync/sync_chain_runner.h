// Runs one queued request: the version check, then the chain of table syncs
// its kind needs, in an order that puts referenced rows on the server first
// (contacts before products, subscriptions before invoices, calendars before
// tasks) and re-syncs tables the server recomputes; manual and periodic
// requests run the full sync and then the tables it leaves out. Publishes
// progress and completion events, and at the end the run's result: what
// went up, what did not and why, counted on the run's own file. Blocking;
// runs on the sync worker.
#pragma once

#include "app/services/sync/auto_sync_service.h"
#include "app/services/sync/sync_run_result.h"
#include "app/services/sync/sync_step.h"

namespace orvo {

class SyncServiceRegistry;

class SyncChainRunner {
public:
    SyncChainRunner(const SyncServiceRegistry& registry, SyncRunEnvironment& environment);

    // Throws after publishing a failure event (version mismatch, failed step);
    // SyncRunEnded when the run stopped between steps.
    void executeSync(const SyncRequest& request);

private:
    void runRequest(const SyncRequest& request);
    // Gathers the refusals, the unsent and parked rows of the run's file and publishes the result.
    void report(SyncRunFacts& facts);
    void runChain(SyncRequestType type);
    void runFull();
    // Runs the service of `key` (a warning and nothing when this build has none).
    void step(const QString& key, const char* label = nullptr, bool productResolver = false);
    void products(const char* label) { step(QStringLiteral("products"), label, true); }
    [[nodiscard]] bool gate(const char* featureId, const char* skipLine, bool debug = false);
    void peopleManagement();
    void warehouseChain(bool transfers);

    const SyncServiceRegistry& registry_;
    SyncRunEnvironment& env_;
};

}  // namespace orvo
