/*
 * Turns the plain table descriptions of peopleSyncTables() into engine configurations and runs
 * each table as a step of a sync run. A step takes the database from the current SyncRun, builds a
 * PeopleSyncServices over it and asks that for its own table's service. The same object resolves
 * the references between tables, so services are made on demand and shared within the step. Keys
 * it does not know go to the resolver given from outside.
 */
#include "app/services/sync/people_sync_services.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/tables/app_database_base.h"
#include "app/services/sync/auto_sync_service.h"
#include "app/services/sync/catalogue_sync_services.h"
#include "app/services/sync/declared_table_sync_services.h"
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_service_registry.h"
#include "app/services/sync/sync_sql.h"
#include "app/services/sync/sync_refusals.h"
#include "base/sqlite/connection.h"

#include <stdexcept>

namespace orvo {

namespace {

// Finds the declaration by name among all local tables. A described table that the local database
// does not declare throws here, while the configuration is built and before a row moves.
const sql::TableInfo& localTableInfo(const char* table)
{
    for (const sql::TableInfo* info : db::AppDatabaseBase::allTables())
        if (qstrcmp(info->name, table) == 0) return *info;
    throw std::logic_error(std::string("no local table ") + table);
}

// The department of a position: read where it stands, never pushed on the
// position's behalf (organizational units sync before positions).
ForeignKeyRef departmentLookUp(AppDatabase& db, const char* label)
{
    ForeignKeyRef ref;
    ref.entityName = QString::fromLatin1(label);
    ref.fkTableName = QStringLiteral("organizational_units");
    ref.getId = [](const SyncRow& row) { return row.value(QStringLiteral("id")); };
    // A deleted or absent unit gives no row, the same answer as an unknown id. The lambda keeps a
    // reference to `db`, so the configuration must not outlive the database.
    ref.tableQuery = [&db](const QVariant& id) -> std::optional<SyncRow> {
        const auto rows = db.connection().query(
            "SELECT * FROM organizational_units WHERE id = ? AND deleted_at IS NULL LIMIT 1", {sync_sql::localId(id)});
        if (rows.empty()) return std::nullopt;
        return sync_sql::toSyncRow(rows.front());
    };
    return ref;
}

}  // namespace

SyncTableConfig peopleSyncConfig(AppDatabase& db, const PeopleSyncTable& table)
{
    SyncTableConfig c;
    c.localTableName = QString::fromLatin1(table.table);
    c.remoteTable = peopleEntityKey(table.table);
    c.localTable = &localTableInfo(table.table);
    for (const char* column : table.columns) {
        const QString remote = peopleRemoteColumn(table, column);
        c.columns << SyncColumn{remote, QString::fromLatin1(column)};
        // A differing remote name is what marks the column as base64; the set holds the local
        // name, not the remote one.
        if (remote != QLatin1String(column)) c.base64Columns = QSet<QString>{QString::fromLatin1(column)};
    }
    for (const PeopleSyncReference& r : table.references) {
        // Without an entity key there is no service to push the referenced row, so the reference
        // gets its own query instead.
        if (!r.entityKey) {
            c.foreignKeys.emplace(QString::fromLatin1(r.column), departmentLookUp(db, r.label));
            continue;
        }
        ForeignKeyRef ref;
        ref.entityName = QString::fromLatin1(r.label);
        ref.fkEntityKey = QString::fromLatin1(r.entityKey);
        c.foreignKeys.emplace(QString::fromLatin1(r.column), std::move(ref));
    }
    // Left unset when no date columns are listed; an empty set would be a different statement from
    // "use the table's own".
    if (!table.dateColumns.empty()) {
        QSet<QString> dates;
        for (const char* d : table.dateColumns) dates.insert(QString::fromLatin1(d));
        c.dateColumns = dates;
    }
    // A row the server refuses (a reference it lacks, a unique clash) stays
    // unpushed for the next run, named in the run's result; the rest of the
    // table and the later tables go on.
    c.onPushRecordError = SyncRefusals::setAsideHook(c.remoteTable);
    // One balance per employee and leave type here: a pulled period of a
    // pair replaces the one stored, the newest change last.
    if (qstrcmp(table.table, "leave_balances") == 0)
        c.localConflictColumns = QStringList{QStringLiteral("employee_id"), QStringLiteral("leave_type_id")};
    return c;
}

PeopleSyncServices::PeopleSyncServices(AppDatabase& db, BaseSyncService::ServiceResolver outside)
    : db_(db), outside_(std::move(outside))
{
}

PeopleSyncServices::~PeopleSyncServices() = default;

// Looks among the services already made, then among the people tables, then outside. The pointer
// returned for a people table belongs to `made_` and lives as long as this object, so callers must
// not delete or keep it longer.
BaseSyncService* PeopleSyncServices::serviceForEntity(const QString& entityKey)
{
    if (const auto found = made_.find(entityKey); found != made_.end()) return found->second.get();
    for (const PeopleSyncTable& table : peopleSyncTables()) {
        if (peopleEntityKey(table.table) != entityKey) continue;
        // Jobs refer to nothing, so their service gets no resolver.
        BaseSyncService::ServiceResolver resolve = table.references.empty() ? BaseSyncService::ServiceResolver{}
                                                                            : resolver();
        auto service = std::make_unique<DeclaredTableSyncService>(db_, entityKey, peopleSyncConfig(db_, table),
                                                                  std::move(resolve));
        return made_.emplace(entityKey, std::move(service)).first->second.get();
    }
    return outside_ ? outside_(entityKey) : nullptr;
}

BaseSyncService::ServiceResolver PeopleSyncServices::resolver()
{
    // Holds `this`: the services given this resolver must not be used after the object is gone.
    // They sit in `made_`, and copying is disabled, so the pointer stays right for them.
    return [this](const QString& key) { return serviceForEntity(key); };
}

namespace {

// Holds only its key between runs; the services are built anew in each call, over the database of
// that run.
class PeopleStep : public SyncStep {
public:
    explicit PeopleStep(QString key) : key_(std::move(key)) {}

    void pullThenPush(const SyncProgressCallback&, const SyncClashResolver&) override
    {
        SyncRun* run = SyncRun::current();
        if (!run || !run->database()) {
            AppLogger::w(QStringLiteral("Skipping %1 sync: no user logged in").arg(key_));
            return;
        }
        AppDatabase& db = *run->database();
        // The catalogue only when an employee's contact must be pushed first.
        std::unique_ptr<CatalogueSyncServices> catalogue;
        // `catalogue` is declared before `people` and therefore destroyed after it, so pointers
        // handed out by this lambda stay valid for as long as the people services exist.
        PeopleSyncServices people(db, [&](const QString& key) -> BaseSyncService* {
            if (!catalogue)
                catalogue = std::make_unique<CatalogueSyncServices>(db, AutoSyncService::instance().contactClashResolver());
            return catalogue->serviceForEntity(key);
        });
        // Not null: the key was made from the same table list that serviceForEntity searches.
        people.serviceForEntity(key_)->pullThenPush();
    }

private:
    QString key_;
};

}  // namespace

void addPeopleSyncSteps(SyncServiceRegistry& registry)
{
    // One step per table, added in the order of the list, so moving a table there moves its step
    // too.
    for (const PeopleSyncTable& table : peopleSyncTables())
        registry.add(peopleEntityKey(table.table), std::make_unique<PeopleStep>(peopleEntityKey(table.table)));
}

}  // namespace orvo
