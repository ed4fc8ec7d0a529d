// Runs one queued request: the version check, then the tables its kind
// changed together with the tables their rows name, in the registry's one
// order (so referenced rows are on the server first), then the tables the
// server recomputes from them; manual and periodic requests run every
// declared table in that order. Publishes
// progress and completion events, and at the end the run's result: what
// went up, what did not and why, counted on the run's own file. Blocking;
// runs on the sync worker.
#pragma once

#include "app/services/sync/auto_sync_service.h"
#include "app/services/sync/sync_run_result.h"
#include "app/services/sync/sync_step.h"
#include "app/services/sync/synced_table.h"

#include <QStringList>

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
    // Gathers the refusals, the unsent and parked rows of the run's file and
    // publishes the result; its log line names the request and how long it took.
    void report(SyncRunFacts& facts, const QString& request, qint64 tookMs);
    void runChain(SyncRequestType type);
    void runFull();
    // Runs the service of `table` (a warning and nothing when this build has none).
    void step(const SyncedTable& table, const QString& label);
    [[nodiscard]] bool switchedOn(const SyncedTable& table) const;
    // The tables a request of `type` stands for.
    [[nodiscard]] QStringList changedTables(SyncRequestType type) const;

    const SyncServiceRegistry& registry_;
    SyncRunEnvironment& env_;
};

}  // namespace orvo
