#include "app/services/sync/schema_features_sync_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/tables/settings_tables.h"
#include "app/services/sync/integer_server_ids.h"
#include "app/services/sync/pull_cursor.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/sync_refusals.h"
#include "app/services/sync/watermark_store.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"

#include <pqxx/result>
#include <pqxx/transaction>

namespace orvo {

namespace {

// The features the business has a switch row of.
QSet<QString> serverFeatures()
{
    const auto remote = SyncConnection::open();
    pqxx::read_transaction tx(*remote);
    QSet<QString> names;
    for (const auto& row : tx.exec("SELECT feature_name FROM public.schema_features"))
        names.insert(QString::fromUtf8(row[0].c_str()));
    tx.commit();
    return names;
}

// Unsent switches that are off and have no server id yet, by id, with their feature.
QHash<QString, QString> unsentOffSwitches(sql::Connection& c)
{
    QHash<QString, QString> out;
    for (const auto& row : c.query("SELECT id, feature_name FROM schema_features WHERE is_pushed = 0 AND is_enabled = 0 "
                                   "AND remote_id IS NULL AND feature_name IS NOT NULL"))
        out.insert(QString::number(row.valueAt(0).integer()), row.valueAt(1).text());
    return out;
}

// Marks those of `switches` whose feature the server has (`onServer`), or
// lacks, as sent without sending them.
void settleUnsent(sql::Connection& c, const QHash<QString, QString>& switches, bool onServer)
{
    const QSet<QString> features = serverFeatures();
    sql::Transaction tx(c);
    for (auto it = switches.begin(); it != switches.end(); ++it) {
        if (features.contains(it.value()) != onServer) continue;
        c.execute("UPDATE schema_features SET is_pushed = 1 WHERE id = ?", {it.key().toLongLong()});
        c.execute("DELETE FROM sync_changes WHERE table_name = 'schema_features' AND row_id = ?", {it.key()});
    }
    tx.commit();
}

// One row per feature: the lowest id stays, holding what the latest row
// (the one the screens read) says; the others go.
void keepOneRowPerFeature(sql::Connection& c)
{
    const auto repeated =
        c.query("SELECT feature_name FROM schema_features WHERE feature_name IS NOT NULL GROUP BY feature_name "
                "HAVING count(*) > 1");
    if (repeated.empty()) return;
    sql::Transaction tx(c);
    for (const auto& feature : repeated) {
        const sql::SqlValue name = feature.valueAt(0);
        const auto rows = c.query("SELECT id, remote_id FROM schema_features WHERE feature_name = ? "
                                  "ORDER BY updated_at DESC, id DESC",
                                  {name});
        const sql::SqlValue latest = rows.front().valueAt(0);
        sql::SqlValue kept = latest, remoteId;
        for (const auto& row : rows) {
            if (row.valueAt(0).integer() < kept.integer()) kept = row.valueAt(0);
            if (remoteId.type() == sql::SqlValue::Type::null) remoteId = row.valueAt(1);
        }
        c.execute("UPDATE schema_features SET (remote_id, is_enabled, enabled_at, created_at, updated_at, is_pushed) = "
                  "(SELECT ?, is_enabled, enabled_at, created_at, updated_at, is_pushed FROM schema_features WHERE id = ?) "
                  "WHERE id = ?",
                  {remoteId, latest, kept});
        c.execute("DELETE FROM schema_features WHERE feature_name = ? AND id <> ?", {name, kept});
        c.execute("DELETE FROM sync_changes WHERE table_name = 'schema_features' AND row_id NOT IN "
                  "(SELECT CAST(id AS TEXT) FROM schema_features)");
        AppLogger::w(QStringLiteral("Removed %1 duplicate entries for feature: %2").arg(rows.size() - 1).arg(name.text()));
    }
    tx.commit();
}

SyncTableConfig switchesConfig(AppDatabase& db, BaseSyncService* self)
{
    SyncTableConfig c = SyncRefusals::engineTable(
        "schema_features", db::SchemaFeaturesTable::info(),
        syncColumns({"id=remote_id", "feature_name", "is_enabled", "enabled_at", "created_at", "updated_at"}),
        {"enabled_at", "created_at", "updated_at"});
    // A feature is one row by its name on every device (the server's names are unique).
    integer_ids::apply(c, db, {c.remoteTable, c.localTableName, {QStringLiteral("feature_name")}, {}, {}});
    AppDatabase* database = &db;
    c.beforePush = [database, assign = c.beforePush](const std::optional<QVariant>& only) {
        auto& local = database->connection();
        keepOneRowPerFeature(local);
        // Turned off here and never on the server: the business has no row of
        // it to turn off ("pos" aside: the business always keeps a row of it).
        auto off = unsentOffSwitches(local);
        off.removeIf([](const auto& feature) { return feature.value() == QLatin1String("pos"); });
        if (!off.isEmpty()) settleUnsent(local, off, false);
        assign(only);
    };
    c.buildPushSql = integer_ids::holdBackUnsentReferences(
        [self](const SyncRow& row, const SyncRow& fks) { return self->_buildPushSql(row, fks); }, {});
    return c;
}

}  // namespace

SchemaFeaturesSyncService::SchemaFeaturesSyncService(AppDatabase& db, std::function<void()> afterPull)
    : BaseSyncService(db, QStringLiteral("schema_features"), switchesConfig(db, this)), afterPull_(std::move(afterPull))
{
}

void SchemaFeaturesSyncService::pull()
{
    if (!SyncConnection::signedInDatabase()) {
        BaseSyncService::pull();
        return;
    }
    auto& c = db().connection();
    keepOneRowPerFeature(c);
    // A device joining the business takes its switches: its own that are off
    // give way to the business's rows of them.
    if (!WatermarkStore(db(), entityName()).pullCursor()) {
        const auto off = unsentOffSwitches(c);
        if (!off.isEmpty()) settleUnsent(c, off, true);
    }
    BaseSyncService::pull();
    try {
        if (afterPull_) afterPull_();
        AppLogger::i(QStringLiteral("Feature states refreshed after sync"));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error refreshing feature states"), error);
    }
}

std::vector<SyncRow> SchemaFeaturesSyncService::getLocalRecordsToPush(const std::optional<QDateTime>&)
{
    return BaseSyncService::getLocalRecordsToPush(std::nullopt);
}

}  // namespace orvo

#include "moc_schema_features_sync_service.cpp"
