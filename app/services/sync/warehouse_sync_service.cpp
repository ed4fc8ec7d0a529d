/*
 * Pulls and pushes warehouse rows through the shared sync engine and keeps the local built-in
 * default under the same id as the server's. Before each pull by a signed-in user, and through the
 * engine's push hook, the live local default with a built-in code is looked up on the server. If
 * the server does not know its id but has a default of its own, the local row is re-keyed to that
 * id together with the columns that refer to it. The list of those columns drives both the
 * re-keying and its reference check. A full run aligns ids, then pulls, then pushes.
 */
#include "app/services/sync/warehouse_sync_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/tables/stock_tables.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/sync_refusals.h"
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_sql.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"

#include <pqxx/transaction>

#include <algorithm>
#include <stdexcept>

namespace orvo {

namespace {

const QString kBuiltInCode = QStringLiteral("DEFAULT_WAREHOUSE");

// The server's warehouse a local built-in default becomes: its built-in one,
// else its default, the oldest first; none when the server knows `localId`.
const char* const kServerDefault =
    "SELECT id::text FROM public.warehouses\n"
    "WHERE deleted_at IS NULL AND NOT EXISTS (SELECT 1 FROM public.warehouses WHERE id::text = $1)\n"
    "AND (code = 'DEFAULT_WAREHOUSE' OR code LIKE 'DEFAULT\\_WAREHOUSE-%' OR is_default)\n"
    "ORDER BY (code = 'DEFAULT_WAREHOUSE' OR code LIKE 'DEFAULT\\_WAREHOUSE-%') DESC, created_at ASC, id LIMIT 1";

// Counts the broken references held by the given child tables. The figure means something only
// when compared with another one, since a file may hold dangling rows from before.
int violations(sql::Connection& c, const QStringList& tables)
{
    int count = 0;
    for (const QString& table : tables)
        count += int(c.query("PRAGMA foreign_key_check(" + table.toStdString() + ")").size());
    return count;
}

// Runs while the service's base is still being constructed, so `self` may only be captured here,
// not called. The hooks keep both pointers, so the database must outlive the service.
SyncTableConfig warehousesConfig(WarehouseSyncService* self, AppDatabase& db)
{
    SyncTableConfig c = SyncRefusals::engineTable(
        "warehouses", db::WarehousesTable::info(),
        syncColumns({"id", "name", "code", "address", "contact_info", "manager_name", "is_active", "is_default",
                     "warehouse_type", "timezone", "custom_fields", "created_at", "updated_at", "deleted_at"}),
        {"created_at", "updated_at", "deleted_at"});
    c.pushDefaults = QVariantMap{{QStringLiteral("is_active"), true}, {QStringLiteral("is_default"), false}};
    // The argument is ignored: the default is reconciled the same way whatever the push was asked
    // to send.
    c.beforePush = [self](const std::optional<QVariant>&) { self->adoptServerDefault(); };
    AppDatabase* database = &db;
    // A pulled live default takes the flag from every other local warehouse.
    c.mapRemoteRow = [database](const SyncRow& row) -> std::optional<SyncRow> {
        const QVariant deleted = row.value(QStringLiteral("deleted_at"));
        // An invalid or null `deleted_at` both mean a live row. The incoming id is left out of the
        // update, so pulling the current default again does not clear its own flag.
        if ((!deleted.isValid() || deleted.isNull()) && row.value(QStringLiteral("is_default")).toBool())
            database->connection().execute(
                "UPDATE warehouses SET is_default = 0 WHERE deleted_at IS NULL AND is_default = 1 AND id <> ?",
                {row.value(QStringLiteral("id")).toString()});
        return row;
    };
    return c;
}

}  // namespace

WarehouseSyncService::WarehouseSyncService(AppDatabase& db)
    : BaseSyncService(db, QStringLiteral("warehouses"), warehousesConfig(this, db))
{
}

// The dash is part of the test: "DEFAULT_WAREHOUSE-7" is built in, "DEFAULT_WAREHOUSE2" is not.
// Keep it in step with the code patterns in kServerDefault, which choose the server's side of the
// match.
bool WarehouseSyncService::isBuiltInCode(const QString& code)
{
    return code == kBuiltInCode || code.startsWith(kBuiltInCode + QLatin1Char('-'));
}

// rekeyWarehouse rewrites exactly these columns, so one missing here would keep the old id after a
// re-key. A table appears once per column, as `transfer_orders` does for its two ends.
std::optional<QList<ChildKeyRef>> WarehouseSyncService::uuidSyncChildFkRefs() const
{
    // The moves and counts waiting here follow their warehouse too.
    return QList<ChildKeyRef>{{QStringLiteral("warehouse_id"), QStringLiteral("warehouse_stock")},
                              {QStringLiteral("source_warehouse_id"), QStringLiteral("transfer_orders")},
                              {QStringLiteral("destination_warehouse_id"), QStringLiteral("transfer_orders")},
                              {QStringLiteral("default_warehouse_id"), QStringLiteral("settings")},
                              {QStringLiteral("warehouse_id"), QStringLiteral("invoices")},
                              {QStringLiteral("warehouse_id"), QStringLiteral("invoice_lines")},
                              {QStringLiteral("warehouse_id"), QStringLiteral("sync_unbooked_stock")},
                              {QStringLiteral("warehouse_id"), QStringLiteral("stock_counts")}};
}

void WarehouseSyncService::pullThenPush()
{
    if (!SyncConnection::signedInDatabase()) {
        AppLogger::w(QStringLiteral("Skipping warehouse sync: no user logged in"));
        return;
    }
    // A failed alignment is only logged and the run goes on, whereas a failure in the pull or push
    // below reaches the caller. The end of the run always passes through.
    try {
        if (isUuidSyncNeeded()) syncUuidsFromCloud();
    } catch (const SyncRunEnded&) {
        throw;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Warehouse UUID sync check failed, continuing"), error);
    }
    pull();
    push();
}

void WarehouseSyncService::pull()
{
    if (SyncConnection::signedInDatabase()) adoptServerDefault();
    BaseSyncService::pull();
}

// Sorting by the flag puts 0 before 1: rows flagged 1, 0, 0 go up as 0, 0, 1. The sort is stable,
// so rows with the same flag keep the engine's order.
std::vector<SyncRow> WarehouseSyncService::getLocalRecordsToPush(const std::optional<QDateTime>& watermark)
{
    std::vector<SyncRow> rows = BaseSyncService::getLocalRecordsToPush(watermark);
    std::stable_sort(rows.begin(), rows.end(), [](const SyncRow& a, const SyncRow& b) {
        return a.value(QStringLiteral("is_default")).toLongLong() < b.value(QStringLiteral("is_default")).toLongLong();
    });
    return rows;
}

void WarehouseSyncService::adoptServerDefault()
{
    auto& c = db().connection();
    std::optional<QString> localId;
    // A default with a code of the user's own is not a candidate; it keeps its id and the server
    // is not asked.
    for (const auto& row : c.query("SELECT id, code FROM warehouses WHERE deleted_at IS NULL AND is_default = 1"))
        if (isBuiltInCode(row.valueAt(1).text())) localId = row.valueAt(0).text();
    if (!localId) return;
    try {
        const auto remote = SyncConnection::open();
        pqxx::read_transaction tx(*remote);
        const auto found = sync_sql::exec(tx, QString::fromLatin1(kServerDefault), {localId->toStdString()});
        // The server transaction ends before the local file is rewritten, so it is not held open
        // during the re-key.
        tx.commit();
        // Empty when the server already has this id, which makes a repeated call harmless: after a
        // re-key the local id is the server's, and the push hook finds nothing to do. It is also
        // empty when the server has no default to offer.
        if (found.empty()) return;
        const QString serverId = QString::fromUtf8(found[0][0].c_str());
        if (serverId != *localId) rekeyWarehouse(*localId, serverId);
    } catch (const SyncRunEnded&) {
        throw;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Default warehouse reconciliation failed, continuing"), error);
    }
}

void WarehouseSyncService::rekeyWarehouse(const QString& oldId, const QString& newId)
{
    // All or nothing: enforcement is off for one transaction (deferred when
    // the caller already holds one) and the references are checked before commit.
    sql::Connection& c = db().connection();
    const QList<ChildKeyRef> children = *uuidSyncChildFkRefs();
    QStringList tables{QStringLiteral("warehouses")};
    // Each table is checked once, even when several of its columns name a warehouse.
    for (const ChildKeyRef& child : children)
        if (!tables.contains(child.table)) tables << child.table;
    const bool nested = c.inTransaction();
    // Taken before any change, so references that were already dangling do not block the re-key: 2
    // before and 2 after passes, 3 after throws.
    const int before = violations(c, tables);
    // SQLite ignores a change of `foreign_keys` inside a transaction, so it has to be switched off
    // before one begins. Within a caller's transaction only deferring works, and SQLite drops that
    // setting by itself when the outer transaction ends.
    c.exec(nested ? "PRAGMA defer_foreign_keys = ON" : "PRAGMA foreign_keys = OFF");
    try {
        sql::Transaction tx(c);
        // Clears the flag on the other live warehouses, so that the re-keyed row is the single
        // live default afterwards.
        c.execute("UPDATE warehouses SET is_default = 0 WHERE deleted_at IS NULL AND is_default = 1 AND id <> ?", {oldId});
        // Marked as pushed because the row now stands for one the server already has, not for an
        // unsent local edit.
        c.execute("UPDATE warehouses SET id = ?, is_default = 1, is_pushed = 1, updated_at = ? WHERE id = ?",
                  {newId, sql::SqlValue(QDateTime::currentSecsSinceEpoch()), oldId});
        // What this file changed in its own warehouse gives way to the server's row it becomes.
        c.execute("DELETE FROM sync_changes WHERE table_name = 'warehouses' AND row_id = ?", {oldId});
        // Entries are found by row id, so any left under the old id would name a warehouse that no
        // longer exists.
        c.execute("DELETE FROM sync_row_marks WHERE table_name = 'warehouses' AND row_id = ?", {oldId});
        for (const ChildKeyRef& child : children)
            c.execute("UPDATE " + child.table.toStdString() + " SET " + child.column.toStdString() + " = ? WHERE " +
                          child.column.toStdString() + " = ?",
                      {newId, oldId});
        // With enforcement off, SQLite itself would not object at commit, so this comparison is
        // what stops a half-moved set of references. The throw leaves the transaction uncommitted.
        if (violations(c, tables) > before) throw std::runtime_error("re-keying would leave local references dangling");
        tx.commit();
    } catch (...) {
        if (!nested) c.exec("PRAGMA foreign_keys = ON");
        throw;
    }
    if (!nested) c.exec("PRAGMA foreign_keys = ON");
    AppLogger::i(QStringLiteral("Default warehouse re-keyed: adopted cloud id %1 onto local default %2").arg(newId, oldId));
}

}  // namespace orvo

#include "moc_warehouse_sync_service.cpp"
