// The people-management table syncs: one declared service per table of
// people_sync_tables, registered as the steps "hr.<table>" of a people run.
// Blocking, on the sync worker.
#pragma once

#include "app/services/sync/base_sync_service.h"
#include "app/services/sync/people_sync_tables.h"

#include <map>
#include <memory>

namespace orvo {

class SyncServiceRegistry;

// The configuration of one table over `db`: the engine's generic pull and
// push, with a row the server refuses skipped (kept dirty, retried next run)
// instead of ending the table and the run. Throws std::logic_error when the
// local database declares no such table.
[[nodiscard]] SyncTableConfig peopleSyncConfig(AppDatabase& db, const PeopleSyncTable& table);

// The services of one database, each made on first use: a run of one table
// needs that table's service and those of the rows it refers to.
class PeopleSyncServices {
public:
    // `outside` resolves the keys of other modules ("contacts").
    PeopleSyncServices(AppDatabase& db, BaseSyncService::ServiceResolver outside);
    ~PeopleSyncServices();
    PeopleSyncServices(const PeopleSyncServices&) = delete;
    PeopleSyncServices& operator=(const PeopleSyncServices&) = delete;

    // "hr.<table>" or a key `outside` answers; null for anything else.
    [[nodiscard]] BaseSyncService* serviceForEntity(const QString& entityKey);
    [[nodiscard]] BaseSyncService::ServiceResolver resolver();

private:
    AppDatabase& db_;
    BaseSyncService::ServiceResolver outside_;
    std::map<QString, std::unique_ptr<BaseSyncService>> made_;
};

// Registers "hr.jobs" .. "hr.talent_pools"; each step makes the services
// over its run's database when it runs.
void addPeopleSyncSteps(SyncServiceRegistry& registry);

}  // namespace orvo
