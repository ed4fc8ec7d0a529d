/*
 * Keeps warehouses and their stock in step between the local SQLite file and the account's
 * PostgreSQL database. pullThenPush() drives a run: ids are settled first, then warehouses are
 * pulled and pushed, and the stock service comes last because its rows refer to warehouses by id.
 * Stock figures come down only, while stocktake counts go up. The built-in default warehouse takes
 * its own path, since the local file and the server may hold it under different ids; the local row
 * then takes the server's id, together with the rows that refer to it.
 */
#include "app/services/sync/postgres_warehouse_sync_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/queries/stock_queries.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "app/data/tables/stock_tables.h"
#include "app/services/remote/named_query.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/sync_device.h"
#include "app/services/sync/sync_refusals.h"
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_sql.h"
#include "app/services/sync/sync_values.h"
#include "app/services/sync/push_mark.h"

#include <pqxx/subtransaction>
#include <pqxx/transaction>

#include <algorithm>
#include <stdexcept>

namespace orvo {

namespace {

// The same code is written out in kRemoteBuiltIn, so the two must change together. The LIKE
// pattern there escapes the underscore, which would otherwise match any character.
const QString kBuiltInCode = QStringLiteral("DEFAULT_WAREHOUSE");

// The live built-in warehouse of the account, the oldest first.
const char* const kRemoteBuiltIn = "SELECT id::text, name, code, is_default\n"
                                   "FROM warehouses\n"
                                   "WHERE (code = 'DEFAULT_WAREHOUSE' OR code LIKE 'DEFAULT\\_WAREHOUSE-%')\n"
                                   "AND deleted_at IS NULL\n"
                                   "ORDER BY created_at ASC, id LIMIT 1";

// pushOne() binds the @ names. On conflict created_at is left out, so a row sent again keeps its
// first creation time. updated_at comes from the server's clock, not the device's, and deleted_at
// is overwritten even with null, so a row restored here is restored there.
const char* const kWarehouseUpsert =
    "INSERT INTO warehouses (id, name, code, address, contact_info, manager_name, is_active, is_default, "
    "warehouse_type, timezone, custom_fields, created_at, updated_at, deleted_at)\n"
    "VALUES (@id, @name, @code, @address, @contact_info, @manager_name, @is_active, @is_default, @warehouse_type, "
    "@timezone, @custom_fields, now(), now(), @deleted_at)\n"
    "ON CONFLICT (id) DO UPDATE SET name = EXCLUDED.name, code = EXCLUDED.code, address = EXCLUDED.address, "
    "contact_info = EXCLUDED.contact_info, manager_name = EXCLUDED.manager_name, is_active = EXCLUDED.is_active, "
    "is_default = EXCLUDED.is_default, warehouse_type = EXCLUDED.warehouse_type, timezone = EXCLUDED.timezone, "
    "custom_fields = EXCLUDED.custom_fields, deleted_at = EXCLUDED.deleted_at, updated_at = now()";

// A count made here, once: a re-sent one (its acknowledgement lost) is not
// counted again, so it meets nothing.
const char* const kCountPush =
    "INSERT INTO public.stock_counts (id, warehouse_id, product_id, counted, seen, base_mark, device_id, device_name)\n"
    "SELECT $1::uuid, $2::uuid, $3::uuid, $4::integer, $5::integer, $6::bigint, $7, $8\n"
    "WHERE NOT EXISTS (SELECT 1 FROM public.stock_counts WHERE id = $1::uuid)";

// A key missing from a SyncRow gives an invalid QVariant and an SQL null gives a null one; both
// count as not filled. A zero does count as filled.
bool whFilled(const QVariant& v)
{
    return v.isValid() && !v.isNull();
}

QStringList whNames(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* n : list) out << QString::fromLatin1(n);
    return out;
}

std::vector<SyncRow> whRows(sql::Connection& c, const std::string& sql, const sql::Args& args)
{
    std::vector<SyncRow> out;
    for (const auto& row : c.query(sql, args)) out.push_back(sync_sql::toSyncRow(row));
    return out;
}

// Counts rows of the given tables that point at a missing parent. foreign_key_check works while
// enforcement is off, which is what lets rekeyWarehouse() compare the count before and after its
// updates.
int whViolations(sql::Connection& c, const QStringList& tables)
{
    int count = 0;
    for (const QString& table : tables)
        count += int(c.query("PRAGMA foreign_key_check(" + table.toStdString() + ")").size());
    return count;
}

// Turns SQLite's 0 or 1 into the boolean the server column takes. An unset value takes the
// fallback: pushOne() sends an unset is_active as true and an unset is_default as false.
QVariant whFlag(const QVariant& v, bool fallback)
{
    return whFilled(v) ? QVariant(v.toLongLong() != 0) : QVariant(fallback);
}

// Runs while the service's base class is still being constructed, so self may be captured here but
// not used until construction is done.
SyncTableConfig whStockConfig(PostgresWarehouseStockSyncService* self)
{
    SyncTableConfig c;
    c.remoteTable = QStringLiteral("public.warehouse_stock");
    c.localTable = &db::WarehouseStockTable::info();
    c.localTableName = QStringLiteral("warehouse_stock");
    // These names match the select list of getSelectColumns(), where is_pushed and
    // stock_manually_adjusted are constants. A column added to one has to be added to the other.
    for (const QString& n : whNames({"id", "warehouse_id", "product_id", "stock_quantity", "min_stock_level",
                                   "max_stock_level", "reorder_point", "updated_at", "deleted_at", "is_pushed",
                                   "stock_manually_adjusted", "count_mark"}))
        c.columns << SyncColumn{n, n};
    c.dateColumns = QSet<QString>{QStringLiteral("updated_at"), QStringLiteral("deleted_at")};
    c.mapRemoteRow = [self](const SyncRow& row) { return self->mapRemoteRow(row); };
    // A stock row is matched by its warehouse and product as well as by id, so the same pair held
    // under another id is taken as the same row.
    c.uuidMatchColumns = whNames({"warehouse_id", "product_id"});
    c.localConflictColumns = whNames({"warehouse_id", "product_id"});
    // The local view of the stock follows the server's figure on pull.
    c.pulledLocalColumns = whNames({"display_stock_quantity"});
    return c;
}

}  // namespace

PostgresWarehouseStockSyncService::PostgresWarehouseStockSyncService(AppDatabase& db)
    : BaseSyncService(db, QStringLiteral("warehouse_stock"), whStockConfig(this))
{
}

QString PostgresWarehouseStockSyncService::getSelectColumns() const
{
    return QStringLiteral("id, warehouse_id, product_id, stock_quantity, min_stock_level, max_stock_level, "
                          "reorder_point, updated_at, deleted_at, true as is_pushed, false as stock_manually_adjusted, "
                          "count_mark");
}

std::vector<SyncRow> PostgresWarehouseStockSyncService::getLocalRecordsToPush(const std::optional<QDateTime>&)
{
    // Stock never goes up as a figure: its moves travel as documents.
    return {};
}

// Sends the unsent stocktake counts, oldest first, and deletes the accepted ones here. The local
// delete comes after the remote commit: if the run stops between the two, the count goes up again
// under the same id and kCountPush inserts nothing, whereas deleting first could lose it.
void PostgresWarehouseStockSyncService::push()
{
    auto& c = db().connection();
    const auto counts = c.query("SELECT id, warehouse_id, product_id, counted, seen, base_mark FROM stock_counts "
                                "WHERE is_pushed = 0 ORDER BY counted_at, id");
    if (counts.empty()) return;
    const SyncDevice device = SyncDevice::of(c);
    const auto remote = SyncConnection::open();
    QStringList sent;
    {
        // One transaction for a stocktake; a count the server refuses is
        // rolled back alone and stays here to go again.
        pqxx::work tx(*remote);
        for (const auto& row : counts) {
            const QString id = row.valueAt(0).text();
            try {
                pqxx::subtransaction one(tx, "stock_count");
                // A plain statement opens the savepoint (a parameterised first one would run outside it).
                (void)one.exec("SELECT 1");
                // The values travel as text in the order of $1 to $8, and the casts in kCountPush
                // give them their types.
                sync_sql::exec(one, QString::fromLatin1(kCountPush),
                               {id.toStdString(), row.valueAt(1).text().toStdString(),
                                row.valueAt(2).text().toStdString(), std::to_string(row.valueAt(3).integer()),
                                std::to_string(row.valueAt(4).integer()), std::to_string(row.valueAt(5).integer()),
                                device.id.toStdString(), device.name.toStdString()});
                one.commit();
                // Noted after the savepoint is released, so a refused count never reaches the
                // delete below.
                sent << id;
            } catch (const pqxx::sql_error& error) {
                // A lost connection is no refusal of this one count. Rethrowing leaves the whole
                // stocktake uncommitted and all its counts in the local table.
                if (!remote->is_open()) throw;
                // Named in the run's result; it stays here and goes again.
                (void)SyncRefusals::setAside(QStringLiteral("stock_counts"), SyncRow{{QStringLiteral("id"), id}}, error);
            }
        }
        tx.commit();
    }
    sql::Transaction local(c);
    for (const QString& id : sent) c.execute("DELETE FROM stock_counts WHERE id = ?", {id});
    local.commit();
    AppLogger::i(QStringLiteral("Pushed %1 of %2 stock counts").arg(sent.size()).arg(counts.size()));
}

PostgresWarehouseStockSyncService::~PostgresWarehouseStockSyncService() = default;

// Pulls the server's stock figures. The product ids and the unbooked moves are read once up front,
// so that mapRemoteRow() needs no query for either on most rows.
void PostgresWarehouseStockSyncService::pull()
{
    PullCaches caches;
    auto& c = db().connection();
    for (const auto& row : c.query("SELECT id FROM products WHERE deleted_at IS NULL"))
        caches.liveProducts.insert(row.valueAt(0).text());
    // A row here is never newer than the server's: what moved here and is not
    // booked there yet is added to the server's figure below, so no row is
    // kept as an unsent edit.
    {
        // Both statements share one transaction, so a row is not left marked as sent while its
        // entry in sync_changes still stands, or the other way round.
        sql::Transaction tx(c);
        c.exec("UPDATE warehouse_stock SET is_pushed = 1 WHERE is_pushed = 0");
        c.exec("DELETE FROM sync_changes WHERE table_name = 'warehouse_stock'");
        tx.commit();
    }
    caches.unbooked = StockQueries(c).unbookedByPair();
    caches_ = std::move(caches);
    // The caches are dropped on success and on failure alike. Left in place, they would give a
    // later mapRemoteRow() call outdated products and moves.
    try {
        BaseSyncService::pull();
    } catch (...) {
        caches_.reset();
        throw;
    }
    caches_.reset();
}

// Prepares one server row for the local table. A row without a product is dropped, and one whose
// product is unknown here throws so that it can be tried again. Works without caches_ too, at the
// price of asking the database for each row.
std::optional<SyncRow> PostgresWarehouseStockSyncService::mapRemoteRow(const SyncRow& row)
{
    const QVariant productId = row.value(QStringLiteral("product_id"));
    if (!whFilled(productId)) return std::nullopt;
    const QString product = productId.toString();
    const QString warehouse = row.value(QStringLiteral("warehouse_id")).toString();
    auto& c = db().connection();
    // A miss in the cache is not final: the query below also finds archived products and those
    // stored after the snapshot was taken.
    const bool live = caches_ ? caches_->liveProducts.contains(product)
                              : c.queryValue("SELECT 1 FROM products WHERE id = ? AND deleted_at IS NULL", {product})
                                    .has_value();
    // An archived product's stock is stored too: it never comes back as a live
    // product, so waiting for one would keep the row parked for good.
    if (!live && !c.queryValue("SELECT 1 FROM products WHERE id = ?", {product}).has_value())
        throw std::runtime_error(QStringLiteral("warehouse_stock pull: no local product for UUID %1 \u2014 retry after "
                                                "product sync")
                                     .arg(product)
                                     .toStdString());
    SyncRow out = row;
    out.insert(QStringLiteral("is_pushed"), true);
    out.insert(QStringLiteral("stock_manually_adjusted"), false);
    // What is on the shelf here: the server's figure and what documents of
    // this device moved that the server has not booked yet.
    const QString pair = warehouse + QLatin1Char('|') + product;
    const qint64 unbooked = caches_ ? caches_->unbooked.value(pair)
                                    : StockQueries(c).unbookedByPair().value(pair);
    // With a server figure of 10 and 3 pieces sent out here but not booked there, unbooked is -3
    // and the display shows 7, while stock_quantity stays 10. With nothing unbooked the server's
    // value is copied as it is, so a null stays null instead of turning into 0.
    out.insert(QStringLiteral("display_stock_quantity"),
               unbooked == 0 ? row.value(QStringLiteral("stock_quantity"))
                             : QVariant(row.value(QStringLiteral("stock_quantity")).toLongLong() + unbooked));
    return out;
}

namespace {

SyncTableConfig whWarehouseConfig(PostgresWarehouseSyncService* self)
{
    SyncTableConfig c;
    c.remoteTable = QStringLiteral("public.warehouses");
    c.localTable = &db::WarehousesTable::info();
    c.localTableName = QStringLiteral("warehouses");
    for (const QString& n : whNames({"id", "name", "code", "address", "contact_info", "manager_name", "is_active",
                                   "is_default", "warehouse_type", "timezone", "custom_fields", "created_at",
                                   "updated_at", "deleted_at"}))
        c.columns << SyncColumn{n, n};
    c.dateColumns = QSet<QString>{QStringLiteral("created_at"), QStringLiteral("updated_at"), QStringLiteral("deleted_at")};
    c.mapRemoteRow = [self](const SyncRow& row) { return self->mapRemoteRow(row); };
    return c;
}

}  // namespace

// Stores the row unchanged, but first takes the default flag from the other live local warehouses
// when the incoming one is live and default. Without this the old default and the new one would
// both carry the flag after the pull. A deleted or ordinary row leaves the flags alone.
std::optional<SyncRow> PostgresWarehouseSyncService::mapRemoteRow(const SyncRow& row)
{
    const bool live = !whFilled(row.value(QStringLiteral("deleted_at")));
    if (live && row.value(QStringLiteral("is_default")).toBool())
        db().connection().execute(
            "UPDATE warehouses SET is_default = 0 WHERE deleted_at IS NULL AND is_default = 1 AND id <> ?",
            {row.value(QStringLiteral("id")).toString()});
    return row;
}

PostgresWarehouseSyncService::PostgresWarehouseSyncService(AppDatabase& db)
    : BaseSyncService(db, QStringLiteral("warehouses"), whWarehouseConfig(this)),
      stock_(std::make_unique<PostgresWarehouseStockSyncService>(db))
{
    // The stock service's signal is passed on as this object's own, so listeners connect once. The
    // direct connection runs them at once, in the thread that emitted it.
    connect(stock_.get(), &BaseSyncService::tablesChanged, this, &BaseSyncService::tablesChanged, Qt::DirectConnection);
}

PostgresWarehouseSyncService::~PostgresWarehouseSyncService() = default;

// Accepts the plain code or the code followed by a hyphen: DEFAULT_WAREHOUSE and
// DEFAULT_WAREHOUSE-2 pass, DEFAULT_WAREHOUSE2 does not.
bool PostgresWarehouseSyncService::isBuiltInCode(const QString& code)
{
    return code == kBuiltInCode || code.startsWith(kBuiltInCode + QLatin1Char('-'));
}

// The local columns that hold a warehouse id; transfer_orders appears twice, once for each end.
// rekeyWarehouse() rewrites exactly these and checks only these tables, so a new column that
// refers to warehouses must be added or it keeps the old id. It also dereferences the result
// unchecked, so this must not return nullopt.
std::optional<QList<ChildKeyRef>> PostgresWarehouseSyncService::uuidSyncChildFkRefs() const
{
    return QList<ChildKeyRef>{{QStringLiteral("warehouse_id"), QStringLiteral("warehouse_stock")},
                              {QStringLiteral("source_warehouse_id"), QStringLiteral("transfer_orders")},
                              {QStringLiteral("destination_warehouse_id"), QStringLiteral("transfer_orders")},
                              {QStringLiteral("default_warehouse_id"), QStringLiteral("settings")},
                              {QStringLiteral("warehouse_id"), QStringLiteral("invoices")},
                              {QStringLiteral("warehouse_id"), QStringLiteral("invoice_lines")}};
}

void PostgresWarehouseSyncService::pullThenPush()
{
    pullThenPush(SyncProgressCallback());
}

// Failures are graded. An error while matching ids or syncing stock is logged and the run goes on,
// but one from the warehouse pull() or push() reaches the caller and the stock part is not
// started. SyncRunEnded is caught ahead of the general handler each time, so an ended run is not
// taken for an error to carry on from.
void PostgresWarehouseSyncService::pullThenPush(const SyncProgressCallback&)
{
    if (!SyncConnection::signedInDatabase()) {
        AppLogger::w(QStringLiteral("Skipping warehouse sync: no user logged in"));
        return;
    }
    try {
        if (isUuidSyncNeeded()) {
            AppLogger::i(QStringLiteral("Warehouse UUID sync needed - syncing UUIDs before normal sync"));
            syncUuidsFromCloud();
        }
    } catch (const SyncRunEnded&) {
        throw;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Warehouse UUID sync check failed, continuing"), error);
    }
    // Has to come before pull(), which would otherwise store the server's built-in warehouse as a
    // second row beside the local one.
    adoptRemoteBuiltInBeforePull();
    pull();
    push();
    try {
        if (stock_->isUuidSyncNeeded()) {
            AppLogger::i(QStringLiteral("Warehouse stock UUID sync needed - syncing UUIDs before normal sync"));
            stock_->syncUuidsFromCloud();
        }
        // Counts first: a count meeting another is then fetched by this pull.
        stock_->push();
        stock_->pull();
    } catch (const SyncRunEnded&) {
        throw;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Warehouse stock sync failed, continuing"), error);
    }
}

std::vector<SyncRow> PostgresWarehouseSyncService::getLocalRecordsToPush(const std::optional<QDateTime>&)
{
    // Only rows changed here, deleted ones too: a pulled copy sent back would
    // restamp the server row and bounce between devices for ever. Rows losing
    // the default flag go before the one gaining it (the server allows one).
    return whRows(db().connection(), "SELECT * FROM warehouses WHERE is_pushed = 0 ORDER BY is_default ASC, id",
                      {});
}

// Sends the changed warehouses one by one, each in its own remote transaction. After a failure the
// rows already sent stay sent and marked, and the next run takes up the rest. The error is logged
// and thrown on, and the watermark does not move.
void PostgresWarehouseSyncService::push()
{
    if (!SyncConnection::signedInDatabase()) {
        AppLogger::w(QStringLiteral("Skipping push: no user logged in"));
        return;
    }
    AppLogger::i(QStringLiteral("=== WAREHOUSES PUSH SYNC START ==="));
    // Taken before the rows are read, so the watermark does not pass over a change made while the
    // push is running.
    const QDateTime start = QDateTime::currentDateTimeUtc();
    const std::vector<SyncRow> rows = getLocalRecordsToPush(getLastPushWatermark());
    if (rows.empty()) {
        AppLogger::i(QStringLiteral("No local warehouses to push"));
        updatePushWatermark(start);
        AppLogger::i(QStringLiteral("=== WAREHOUSES PUSH SYNC END ==="));
        return;
    }
    AppLogger::i(QStringLiteral("Found %1 local warehouses to push").arg(rows.size()));
    try {
        const auto remote = SyncConnection::open();
        for (const SyncRow& row : rows) {
            if (!whFilled(row.value(QStringLiteral("id")))) continue;
            pushOne(*remote, row);
            SyncRun::checkpoint();
        }
        updatePushWatermark(start);
    } catch (const SyncRunEnded&) {
        throw;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Warehouses push failed"), error);
        throw;
    }
    AppLogger::i(QStringLiteral("=== WAREHOUSES PUSH SYNC END ==="));
}

// A live built-in warehouse goes to syncDefaultWarehouse(), because the server may already hold
// one under another id. A deleted one takes the ordinary upsert, which carries its deletion up.
void PostgresWarehouseSyncService::pushOne(pqxx::connection& remote, const SyncRow& row)
{
    const QString id = row.value(QStringLiteral("id")).toString();
    const bool live = !whFilled(row.value(QStringLiteral("deleted_at")));
    if (live && isBuiltInCode(row.value(QStringLiteral("code")).toString())) {
        syncDefaultWarehouse(row, remote);
        return;
    }
    NamedQuery upsert{QString::fromLatin1(kWarehouseUpsert)};
    for (const char* column : {"id", "name", "code", "address", "contact_info", "manager_name", "warehouse_type",
                               "timezone", "custom_fields"})
        upsert.bind(QString::fromLatin1(column), row.value(QString::fromLatin1(column)));
    // The deletion time is sent in UTC. For a live row a null is bound explicitly, because the
    // upsert writes deleted_at in either case.
    upsert.bind(QStringLiteral("is_active"), whFlag(row.value(QStringLiteral("is_active")), true))
        .bind(QStringLiteral("is_default"), whFlag(row.value(QStringLiteral("is_default")), false))
        .bind(QStringLiteral("deleted_at"), whFilled(row.value(QStringLiteral("deleted_at")))
                                                ? QVariant(sync_values::localDate(row.value(QStringLiteral("deleted_at")))
                                                               ->toUTC())
                                                : QVariant());
    {
        // Committed before the local mark is set: a failure here leaves the row unsent, and
        // sending it again is harmless because the upsert goes by id.
        pqxx::work tx(remote);
        upsert.exec(tx);
        tx.commit();
    }
    // Marked only when unchanged since it was read.
    push_mark::markIfUnchanged(db().connection(), QStringLiteral("warehouses"), row);
    AppLogger::i(QStringLiteral("Pushed warehouses id=%1").arg(id));
}

// An empty result means either that the server has no live built-in warehouse or that the query
// failed on a connection that is still open. A broken connection throws instead, since the callers
// go on to use it.
std::optional<QVariantMap> PostgresWarehouseSyncService::checkPostgresForDefaultWarehouse(pqxx::connection& remote)
{
    try {
        pqxx::work tx(remote);
        const auto rows = sync_sql::exec(tx, QString::fromLatin1(kRemoteBuiltIn));
        tx.commit();
        if (rows.empty()) return std::nullopt;
        QVariantMap out;
        out.insert(QStringLiteral("id"), QString::fromUtf8(rows[0][0].c_str()));
        out.insert(QStringLiteral("name"), sync_values::fromRemote(rows[0][1]));
        out.insert(QStringLiteral("code"), sync_values::fromRemote(rows[0][2]));
        out.insert(QStringLiteral("is_default"), rows[0][3].is_null() ? false : rows[0][3].as<bool>());
        return out;
    } catch (const std::exception& error) {
        if (!remote.is_open()) throw;
        AppLogger::e(QStringLiteral("Error checking for default warehouse in PostgreSQL"), error);
        return std::nullopt;
    }
}

// Makes this the one live local default and marks it as sent, so it is meant for an id the server
// already holds. The old default loses its flag first, so two live rows do not carry it at the
// same moment. The id must exist here, or the others lose the flag and nothing gains it.
void PostgresWarehouseSyncService::markDefault(const QString& id)
{
    sql::Transaction tx(db().connection());
    db().connection().execute("UPDATE warehouses SET is_default = 0 WHERE deleted_at IS NULL AND is_default = 1 AND "
                              "id <> ?",
                              {id});
    db().connection().execute("UPDATE warehouses SET is_default = 1, is_pushed = 1, updated_at = ? WHERE id = ?",
                              {sql::SqlValue(QDateTime::currentSecsSinceEpoch()), id});
    tx.commit();
}

// Settles the built-in warehouse with the server in one of three ways: the server's own is found
// and its id adopted, none is found and the local one is inserted, or the insert meets another
// default and resolveMultipleDefaultsConflict() decides.
void PostgresWarehouseSyncService::syncDefaultWarehouse(const SyncRow& local, pqxx::connection& remote)
{
    const QString localId = local.value(QStringLiteral("id")).toString();
    try {
        if (const auto cloud = checkPostgresForDefaultWarehouse(remote)) {
            const QString cloudId = cloud->value(QStringLiteral("id")).toString();
            AppLogger::i(QStringLiteral("Default warehouse already exists in PostgreSQL: ") + cloudId);
            if (cloudId == localId) {
                markDefault(localId);
            } else {
                AppLogger::i(QStringLiteral("[WH-DEBUG] local default %1, cloud default %2").arg(localId, cloudId));
                // For example, local default A and server default B: the local row and the stock,
                // orders, invoices and settings that refer to A all move to B, and no second
                // warehouse is created on the server.
                rekeyWarehouse(localId, cloudId);
            }
            AppLogger::i(QStringLiteral("Default warehouse conflict resolved: Using existing warehouse ") + cloudId);
            return;
        }
        try {
            NamedQuery insert{QStringLiteral(
                "INSERT INTO warehouses (id, name, code, is_default, is_active, created_at, updated_at)\n"
                "VALUES (@id, @name, @code, true, true, now(), now())\n"
                "ON CONFLICT (id) DO UPDATE SET name = EXCLUDED.name, is_default = true, updated_at = now()")};
            insert.bind(QStringLiteral("id"), localId)
                .bind(QStringLiteral("name"), local.value(QStringLiteral("name")))
                .bind(QStringLiteral("code"), local.value(QStringLiteral("code")));
            pqxx::work tx(remote);
            insert.exec(tx);
            tx.commit();
        } catch (const std::exception& error) {
            // The index name in the message is what tells a second default from other failures, so
            // renaming that index on the server would turn this case into a plain error. The
            // failed transaction has already been rolled back by the time the handler runs, which
            // leaves the connection free for the next one.
            if (!remote.is_open() || !QString::fromUtf8(error.what()).contains(QLatin1String("idx_warehouses_single_default")))
                throw;
            resolveMultipleDefaultsConflict(local, remote);
            return;
        }
        markDefault(localId);
        AppLogger::i(QStringLiteral("Default warehouse synced with id: ") + localId);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error syncing default warehouse"), error);
        throw;
    }
}

// Reached when the server refuses a second default. Unlike kRemoteBuiltIn this looks at the flag
// and not at the code, so the oldest live default wins even if a user created it. If none is left
// by now, nothing changes here and the local row stays unsent for the next push.
void PostgresWarehouseSyncService::resolveMultipleDefaultsConflict(const SyncRow& local, pqxx::connection& remote)
{
    pqxx::result rows;
    {
        pqxx::work tx(remote);
        rows = sync_sql::exec(tx, QStringLiteral("SELECT id::text, name FROM warehouses\n"
                                                 "WHERE is_default = true\n"
                                                 "AND deleted_at IS NULL\n"
                                                 "ORDER BY created_at ASC\n"
                                                 "LIMIT 1"));
        tx.commit();
    }
    if (rows.empty()) return;
    const QString chosen = QString::fromUtf8(rows[0][0].c_str());
    const QString localId = local.value(QStringLiteral("id")).toString();
    if (chosen == localId)
        markDefault(localId);
    else
        rekeyWarehouse(localId, chosen);
    AppLogger::w(QStringLiteral("Multiple defaults conflict resolved: Using existing default warehouse ") + chosen);
}

// Gives a local warehouse the server's id and moves the references along with it. The row keeps
// its other values, such as its name, and becomes the default, marked as sent.
void PostgresWarehouseSyncService::rekeyWarehouse(const QString& oldId, const QString& newId)
{
    // All or nothing: enforcement is off for one transaction (deferred when
    // the caller already holds one) and the references are checked before commit.
    sql::Connection& c = db().connection();
    const QList<ChildKeyRef> children = *uuidSyncChildFkRefs();
    QStringList tables{QStringLiteral("warehouses")};
    for (const ChildKeyRef& child : children)
        if (!tables.contains(child.table)) tables << child.table;
    const bool nested = c.inTransaction();
    // Counted beforehand so that references already broken do not block the change: 2 before and 2
    // after passes, 2 before and 3 after throws and rolls everything back.
    const int before = whViolations(c, tables);
    c.exec(nested ? "PRAGMA defer_foreign_keys = ON" : "PRAGMA foreign_keys = OFF");
    try {
        sql::Transaction tx(c);
        c.execute("UPDATE warehouses SET is_default = 0 WHERE deleted_at IS NULL AND is_default = 1 AND id <> ?",
                  {oldId});
        c.execute("UPDATE warehouses SET id = ?, is_default = 1, is_pushed = 1, updated_at = ? WHERE id = ?",
                  {newId, sql::SqlValue(QDateTime::currentSecsSinceEpoch()), oldId});
        // Each column is handled on its own. An order from the old warehouse to another one gets a
        // new source and keeps its destination.
        for (const ChildKeyRef& child : children)
            c.execute("UPDATE " + child.table.toStdString() + " SET " + child.column.toStdString() + " = ? WHERE " +
                          child.column.toStdString() + " = ?",
                      {newId, oldId});
        if (whViolations(c, tables) > before)
            throw std::runtime_error("re-keying would leave local references dangling");
        tx.commit();
    } catch (...) {
        if (!nested) c.exec("PRAGMA foreign_keys = ON");
        throw;
    }
    if (!nested) c.exec("PRAGMA foreign_keys = ON");
    AppLogger::i(QStringLiteral("Default warehouse re-keyed: adopted cloud id %1 onto local default %2").arg(newId, oldId));
}

// Looks for a built-in default made here that the server has never seen, and gives it the id of
// the server's own built-in warehouse if there is one. A default with any other code is left
// alone. Errors are logged and the pull still goes ahead.
void PostgresWarehouseSyncService::adoptRemoteBuiltInBeforePull()
{
    auto& c = db().connection();
    std::optional<QString> localId;
    for (const auto& row : c.query("SELECT id, code FROM warehouses WHERE deleted_at IS NULL AND is_default = 1")) {
        if (isBuiltInCode(row.valueAt(1).text())) localId = row.valueAt(0).text();
    }
    if (!localId) return;
    try {
        const auto remote = SyncConnection::open();
        {
            pqxx::work tx(*remote);
            // Deleted server rows count as known too. The id is compared as text, so a local id
            // that is no valid UUID finds nothing instead of failing on a cast.
            const bool known =
                !sync_sql::exec(tx, QStringLiteral("SELECT 1 FROM warehouses WHERE id::text = $1"), {localId->toStdString()})
                     .empty();
            // Ended here because checkPostgresForDefaultWarehouse() opens its own transaction on
            // the same connection, and libpqxx allows one at a time.
            tx.commit();
            if (known) return;
        }
        const auto cloud = checkPostgresForDefaultWarehouse(*remote);
        if (!cloud || cloud->value(QStringLiteral("id")).toString() == *localId) return;
        rekeyWarehouse(*localId, cloud->value(QStringLiteral("id")).toString());
        AppLogger::i(QStringLiteral("Default warehouse reconciled on pull: adopted cloud id %1 onto local default %2")
                         .arg(cloud->value(QStringLiteral("id")).toString(), *localId));
    } catch (const SyncRunEnded&) {
        throw;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Default warehouse reconciliation before pull failed, continuing"), error);
    }
}

}  // namespace orvo

#include "moc_postgres_warehouse_sync_service.cpp"
