/*
 * Moves transfer orders and their lines between the local SQLite tables and the server, each order
 * treated as one unit with its lines. A pull first brings local order ids in line with the
 * server's, reads changed orders in one server snapshot, fetches missing warehouses and products,
 * then stores each order in its own local transaction. A push takes the unsent orders, makes sure
 * their products exist on the server, reserves line ids, writes order and lines together, and
 * marks them sent if nothing changed meanwhile. An order that cannot be completed is left for a
 * later run, and the rest go on.
 */
#include "app/services/sync/postgres_transfer_order_sync_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/queries/stock_queries.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "app/services/remote/named_query.h"
#include "app/services/sync/order_sync_services.h"
#include "app/services/sync/postgres_product_sync_service.h"
#include "app/services/sync/warehouse_sync_service.h"
#include "app/services/sync/pull_cursor.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_sql.h"
#include "app/services/sync/sync_values.h"
#include "app/services/sync/watermark_store.h"
#include "app/services/sync/push_mark.h"

#include <pqxx/transaction>

#include <cmath>
#include <stdexcept>

namespace orvo {

namespace {

// applyPulled reads these columns by position, for example 13 for created_at, 14 for updated_at
// and 15 for deleted_at, so a column added in the middle shifts those indexes. Deleted orders are
// not filtered out, which is how a deletion on the server reaches this side. The trailing newline
// lets _pull append its WHERE and ORDER BY.
const char* const kTransferOrderSelect =
    "SELECT id::text, transfer_number, source_warehouse_id::text, destination_warehouse_id::text, status, "
    "transfer_type, requested_date, expected_date, completed_date, reason, notes, created_by, approved_by, "
    "created_at, updated_at, deleted_at FROM transfer_orders\n";

// Also read by position: 0 is the server's line id, 1 the product, 2 to 4 the quantities, 7 and 8
// the change and deletion stamps. Lines marked deleted are included, so they are stored here with
// their deletion and not removed as unknown.
const char* const kLineSelect =
    "SELECT id, product_id::text, quantity, quantity_shipped, quantity_received, notes, created_at, updated_at, "
    "deleted_at FROM transfer_order_lines WHERE transfer_order_id = $1 ORDER BY id ASC";

// created_at is left out, so an update does not touch the server's value. The coalesce sits in
// VALUES, so EXCLUDED already carries its result: an order with no transfer_type becomes
// 'standard' on an update as well as on an insert.
const char* const kTransferOrderUpsert =
    "INSERT INTO transfer_orders (id, transfer_number, source_warehouse_id, destination_warehouse_id, status, "
    "transfer_type, requested_date, expected_date, completed_date, reason, notes, created_by, approved_by, updated_at, "
    "deleted_at)\n"
    "VALUES (@id, @transfer_number, @source_warehouse_id, @destination_warehouse_id, @status, "
    "coalesce(@transfer_type, 'standard'), @requested_date, @expected_date, @completed_date, @reason, @notes, "
    "@created_by, @approved_by, @updated_at, @deleted_at)\n"
    "ON CONFLICT (id) DO UPDATE SET transfer_number = EXCLUDED.transfer_number, "
    "source_warehouse_id = EXCLUDED.source_warehouse_id, destination_warehouse_id = EXCLUDED.destination_warehouse_id, "
    "status = EXCLUDED.status, transfer_type = EXCLUDED.transfer_type, requested_date = EXCLUDED.requested_date, "
    "expected_date = EXCLUDED.expected_date, completed_date = EXCLUDED.completed_date, reason = EXCLUDED.reason, "
    "notes = EXCLUDED.notes, created_by = EXCLUDED.created_by, approved_by = EXCLUDED.approved_by, "
    "updated_at = EXCLUDED.updated_at, deleted_at = EXCLUDED.deleted_at";

// The conflict key is the reserved server line id, so sending the same line twice updates one row
// and does not add a second.
const char* const kLineUpsert =
    "INSERT INTO transfer_order_lines (id, transfer_order_id, product_id, quantity, quantity_shipped, quantity_received, "
    "notes, updated_at, deleted_at)\n"
    "VALUES (@id, @transfer_order_id, @product_id, @quantity, @quantity_shipped, @quantity_received, @notes, "
    "@updated_at, @deleted_at)\n"
    "ON CONFLICT (id) DO UPDATE SET transfer_order_id = EXCLUDED.transfer_order_id, product_id = EXCLUDED.product_id, "
    "quantity = EXCLUDED.quantity, quantity_shipped = EXCLUDED.quantity_shipped, "
    "quantity_received = EXCLUDED.quantity_received, notes = EXCLUDED.notes, updated_at = EXCLUDED.updated_at, "
    "deleted_at = EXCLUDED.deleted_at";

// For the business dates (requested, expected, completed): converted to UTC with no clock
// correction, since they are not compared to decide which side is newer. A value that is no date
// gives a null QVariant.
QVariant trUtc(const QVariant& local)
{
    const auto date = sync_values::localDate(local);
    return date ? QVariant(date->toUTC()) : QVariant();
}

// A change stamp on the server's clock, the one newest-wins reads.
QVariant trServerStamp(const QVariant& local)
{
    const auto date = sync_values::localDate(local);
    return date ? QVariant(sync_values::onServerClock(*date)) : QVariant();
}

// Local date columns hold whole seconds since the epoch; fractions of a second are dropped, and no
// date becomes NULL.
sql::SqlValue trStamp(const std::optional<QDateTime>& date)
{
    return date ? sql::SqlValue(qint64(date->toSecsSinceEpoch())) : sql::SqlValue();
}

// A server NULL has to stay NULL here: as a deleted_at, any other value would mark the row
// deleted.
sql::SqlValue trRemoteStamp(const pqxx::field& field)
{
    return trStamp(sync_values::parseRemoteDate(sync_values::fromRemote(field)));
}

// Keeps NULL apart from an empty string, which a plain c_str() would not: pqxx returns "" for a
// NULL field.
sql::SqlValue trRemoteText(const pqxx::field& field)
{
    return field.is_null() ? sql::SqlValue() : sql::SqlValue(QString::fromUtf8(field.c_str()));
}

// Counts broken foreign keys in both tables. syncUuidsFromCloud compares the count before and
// after its change, so violations that were already there do not block it.
int trViolations(sql::Connection& c)
{
    return int(c.query("PRAGMA foreign_key_check(transfer_orders)").size() +
               c.query("PRAGMA foreign_key_check(transfer_order_lines)").size());
}

// Asks the catalogue first, because naming old_id on a table without that column would be an SQL
// error and abort the transaction.
bool trHasOldId(pqxx::transaction_base& tx)
{
    return !sync_sql::exec(tx, QStringLiteral("SELECT column_name FROM information_schema.columns WHERE table_schema = "
                                              "'public' AND table_name = 'transfer_orders' AND column_name = 'old_id'"))
                .empty();
}

// Pairs each undeleted server order's id with its old_id, the number held locally as remote_id.
// Without an old_id column the list is empty, which callers treat as nothing to align.
std::vector<std::pair<QString, qint64>> trOldIdPairs(pqxx::connection& remote)
{
    std::vector<std::pair<QString, qint64>> pairs;
    pqxx::work tx(remote);
    if (!trHasOldId(tx)) return pairs;
    for (const auto& row : sync_sql::exec(tx, QStringLiteral("SELECT id::text, old_id::text FROM public.transfer_orders "
                                                             "WHERE deleted_at IS NULL AND old_id IS NOT NULL"))) {
        bool ok = false;
        // An old_id that is not a whole number is skipped: " 42 " gives 42, while "42a" leaves ok
        // false and drops the pair.
        const qint64 oldId = QString::fromUtf8(row[1].c_str()).trimmed().toLongLong(&ok);
        if (!row[0].is_null() && ok) pairs.emplace_back(QString::fromUtf8(row[0].c_str()), oldId);
    }
    tx.commit();
    return pairs;
}

}  // namespace

PostgresTransferOrderSyncService::PostgresTransferOrderSyncService(AppDatabase& db)
    : HandWrittenSyncService(db, QStringLiteral("transfer_orders"),
                             {QStringLiteral("Skipping transfer order sync: no user logged in"),
                              QStringLiteral("Transfer order pull failed"), QStringLiteral("Transfer order push failed")})
{
}

PostgresTransferOrderSyncService::~PostgresTransferOrderSyncService() = default;

// Created at first use and kept, so the pull and the push share one product service and a run with
// no missing products never builds it.
BaseSyncService& PostgresTransferOrderSyncService::productSync()
{
    if (!productSync_) productSync_ = std::make_unique<PostgresProductSyncService>(db());
    return *productSync_;
}

// Cuts towards zero: 7.9 becomes 7 and -7.9 becomes -7. The bound stays below the qint64 limit of
// about 9.22e18, so the cast cannot overflow; 1e19 gives 0, and so does NaN, because its
// comparison is false.
qint64 PostgresTransferOrderSyncService::_parseQuantity(const QVariant& value)
{
    // A count past any whole number this side can hold is as unusable as text.
    const double whole = std::trunc(_parseNumeric(value));
    return std::fabs(whole) < 9.0e18 ? qint64(whole) : 0;
}

// Where two local orders share a remote_id, the ORDER BY makes the outcome fixed: each insert
// replaces the one before, so of ids "a" and "b" under 7 the map keeps "b". Rows whose remote_id
// is not stored as an integer are passed over.
QMap<qint64, QString> PostgresTransferOrderSyncService::_loadTransferOrderIdsByRemoteId(bool includeDeleted)
{
    QMap<qint64, QString> ids;
    const std::string sql = std::string("SELECT remote_id, id FROM transfer_orders WHERE remote_id IS NOT NULL") +
                            (includeDeleted ? "" : " AND deleted_at IS NULL") + " ORDER BY remote_id, id";
    for (const auto& row : db().connection().query(sql))
        if (row.valueAt(0).type() == sql::SqlValue::Type::integer && !row.valueAt(1).isNull())
            ids.insert(row.valueAt(0).integer(), row.valueAt(1).text());
    return ids;
}

// False means at least one order known on both sides has different ids, or that nobody is signed
// in. A server order with no local counterpart is no mismatch, since the pull will insert it under
// the server's id.
bool PostgresTransferOrderSyncService::verifyUuidMatching(pqxx::connection& remote)
{
    if (!signedIn()) return false;
    const auto local = _loadTransferOrderIdsByRemoteId(true);
    for (const auto& [cloud, oldId] : trOldIdPairs(remote)) {
        if (local.contains(oldId) && local.value(oldId) != cloud) {
            AppLogger::w(QStringLiteral("Transfer order UUID mismatch: remote_id=%1 local=%2 cloud=%3")
                             .arg(oldId)
                             .arg(local.value(oldId), cloud));
            return false;
        }
    }
    return true;
}

// Gives local orders the server's id, matched through old_id, and moves their lines along. Errors
// are logged and thrown on, leaving it to alignIds to decide whether the run continues.
void PostgresTransferOrderSyncService::syncUuidsFromCloud(pqxx::connection& remote)
{
    if (!signedIn()) return;
    try {
        const auto pairs = trOldIdPairs(remote);
        if (pairs.empty()) return;
        AppLogger::i(QStringLiteral("Starting transfer order UUID sync - %1 cloud rows with old_id").arg(pairs.size()));
        // Loaded without deleted orders, so those keep the id they have.
        const auto local = _loadTransferOrderIdsByRemoteId(false);
        auto& c = db().connection();
        // All or nothing: enforcement off for one transaction, references checked before commit.
        const int before = trViolations(c);
        int updated = 0;
        c.exec("PRAGMA foreign_keys = OFF");
        try {
            sql::Transaction tx(c);
            for (const auto& [cloud, oldId] : pairs) {
                // Skips orders that are not here and those already under the right id, so a
                // repeated run changes nothing.
                if (!local.contains(oldId) || local.value(oldId) == cloud) continue;
                // The order's id changes before its lines follow, so for a moment the lines point
                // at an id that no longer exists. With enforcement on, this first statement could
                // be refused.
                c.execute("UPDATE transfer_orders SET id = ?, updated_at = ? WHERE id = ?",
                          {cloud, sql::SqlValue(QDateTime::currentSecsSinceEpoch()), local.value(oldId)});
                c.execute("UPDATE transfer_order_lines SET transfer_order_id = ? WHERE transfer_order_id = ?",
                          {cloud, local.value(oldId)});
                ++updated;
            }
            // Throwing before the commit rolls back every re-keyed order, not just the one that
            // left a line without its order.
            if (trViolations(c) > before)
                throw std::runtime_error("re-keying would leave local references dangling");
            tx.commit();
        } catch (...) {
            c.exec("PRAGMA foreign_keys = ON");
            throw;
        }
        c.exec("PRAGMA foreign_keys = ON");
        AppLogger::i(QStringLiteral("Transfer order UUID sync completed: %1 rows updated").arg(updated));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Transfer order UUID sync failed"), error);
        throw;
    }
}

// Runs before the pull because applyPulled looks orders up by id: an order still under an old
// local id would not be found and would be inserted a second time. A failure here is logged and
// the pull goes on, except when the run itself has ended.
void PostgresTransferOrderSyncService::alignIds()
{
    try {
        const auto remote = openTenantConnection();
        qint64 count = 0;
        {
            pqxx::work tx(*remote);
            // With no old_id column the count stays 0, and both the check and the re-keying are
            // skipped.
            if (trHasOldId(tx))
                count = sync_sql::exec(tx, QStringLiteral("SELECT COUNT(*) FROM public.transfer_orders WHERE "
                                                          "deleted_at IS NULL AND old_id IS NOT NULL"))[0][0]
                            .as<long long>();
            tx.commit();
        }
        if (count > 0 && !verifyUuidMatching(*remote)) {
            AppLogger::i(QStringLiteral("Transfer order UUID sync needed - syncing UUIDs before normal sync"));
            syncUuidsFromCloud(*remote);
        }
    } catch (const SyncRunEnded&) {
        throw;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Transfer order UUID sync check failed, continuing"), error);
    }
}

// Answers whether the warehouse is in the local table, running a full warehouse sync if it is not.
// The table is asked again afterwards, so the answer rests on the stored row and not on whether
// the sync reported success.
bool PostgresTransferOrderSyncService::ensureWarehouse(const QString& id)
{
    const auto here = [&] { return db().connection().queryValue("SELECT 1 FROM warehouses WHERE id = ?", {id}).has_value(); };
    if (here()) return true;
    if (!warehousesFetched_) {
        // Set before the attempt, so a warehouse sync that fails is not started again for each
        // further order with a missing warehouse.
        warehousesFetched_ = true;
        AppLogger::w(QStringLiteral("Transfer order warehouse %1 not found locally - triggering warehouse sync...").arg(id));
        try {
            WarehouseSyncService(db()).pullThenPush();
        } catch (const SyncRunEnded&) {
            throw;
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Failed to fetch missing warehouse from remote"), error);
        }
    }
    return here();
}

// Products are fetched one by one by id, unlike warehouses. The fetch's own result is ignored:
// only the row being in the local table counts.
bool PostgresTransferOrderSyncService::ensureProduct(const QString& id)
{
    const auto here = [&] { return db().connection().queryValue("SELECT 1 FROM products WHERE id = ?", {id}).has_value(); };
    if (here()) return true;
    AppLogger::w(QStringLiteral("Transfer order line has product ID %1 not found locally - fetching from remote...").arg(id));
    (void)productSync().pullSingle(id);
    if (here()) {
        AppLogger::i(QStringLiteral("Successfully fetched missing product: remote_id=%1, local_id=%1").arg(id));
        return true;
    }
    return false;
}

// Returns false when a warehouse or product is still missing, which makes _pull hold its cursor;
// true means the order was stored or the local edit was kept. The lookups that may fetch come
// before the local transaction opens, because those syncs write to the same database.
bool PostgresTransferOrderSyncService::applyPulled(const pqxx::row& o, const pqxx::result& lines)
{
    const QString id = QString::fromUtf8(o[0].c_str());
    if (o[0].is_null() || id.isEmpty()) throw std::runtime_error("remote transfer order without id");
    const QString source = QString::fromUtf8(o[2].c_str());
    const QString destination = QString::fromUtf8(o[3].c_str());
    // A NULL warehouse reads as an empty id here and goes through the same check as any other.
    for (const QString& warehouse : {source, destination}) {
        if (!ensureWarehouse(warehouse)) {
            AppLogger::w(QStringLiteral("Skipping transfer order %1: warehouse %2 not found locally after sync - retried "
                                        "next pull").arg(id, warehouse));
            return false;
        }
    }
    // Every line's product first: an order is stored whole or not at all.
    for (const auto& line : lines) {
        const QString product = QString::fromUtf8(line[1].c_str());
        // A line with no product needs no lookup and does not hold the order back.
        if (!line[1].is_null() && !ensureProduct(product)) {
            AppLogger::w(QStringLiteral("Transfer order %1 kept back: product %2 still not found after sync - retried "
                                        "next pull").arg(id, product));
            return false;
        }
    }
    auto& c = db().connection();
    // Needed both to decide which side is newer and as the created_at of an order that came
    // without one, so an order lacking it is refused.
    const auto remoteUpdated = sync_values::parseRemoteDate(sync_values::fromRemote(o[14]));
    if (!remoteUpdated) throw std::runtime_error("remote transfer order without updated_at");
    sql::Transaction transaction(c);
    // The order is stored whole, lines too: its unsent lines' stamps count as its own.
    const auto local = c.query("SELECT max(coalesce(updated_at, 0), coalesce((SELECT max(l.updated_at) FROM transfer_order_lines l "
                               "WHERE l.transfer_order_id = transfer_orders.id AND l.is_pushed = 0), 0)), is_pushed "
                               "FROM transfer_orders WHERE id = ? LIMIT 1",
                               {id});
    // Say the order was changed at 100 and one unsent line at 150: the query gives 150, and that
    // is what is compared with the server's stamp. Comparing 100 alone could let the pull
    // overwrite the line's edit.
    if (!local.empty()) {
        const auto localUpdated = sync_values::localDate(sync_values::fromLocal(local.front().valueAt(0)));
        if (local.front().valueAt(1).integer() != 1 && sync_values::unsentLocalEditWins(localUpdated, remoteUpdated)) {
            AppLogger::i(QStringLiteral("Skipped update for transfer order %1: local version is newer").arg(id));
            // Leaves without a commit, as nothing was written. True, not false: the local version
            // is waiting for the push, so there is no reason to pull this order again.
            return true;
        }
    }
    const sql::SqlValue created = o[13].is_null() ? trStamp(remoteUpdated) : trRemoteStamp(o[13]);
    // The order of these fourteen values matches the placeholders of both statements below. The
    // insert then adds created_at and id, the update only id, so an existing order keeps its
    // created_at.
    sql::Args values{QString::fromUtf8(o[1].c_str()), source, destination, trRemoteText(o[4]), trRemoteText(o[5]),
                     trRemoteStamp(o[6]), trRemoteStamp(o[7]), trRemoteStamp(o[8]), trRemoteText(o[9]), trRemoteText(o[10]),
                     trRemoteText(o[11]), trRemoteText(o[12]), trStamp(remoteUpdated), trRemoteStamp(o[15])};
    if (local.empty()) {
        values.push_back(created);
        values.push_back(id);
        c.execute("INSERT INTO transfer_orders (transfer_number, source_warehouse_id, destination_warehouse_id, status, "
                  "transfer_type, requested_date, expected_date, completed_date, reason, notes, created_by, approved_by, "
                  "updated_at, deleted_at, created_at, id, is_pushed) VALUES (?, ?, ?, ?, coalesce(?, 'standard'), ?, ?, "
                  "?, ?, ?, ?, ?, ?, ?, ?, ?, 1)",
                  values);
        AppLogger::i(QStringLiteral("Inserted new transfer order %1 from cloud").arg(id));
    } else {
        values.push_back(id);
        // A missing transfer_type keeps the local one here, while the insert falls back to
        // 'standard'.
        c.execute("UPDATE transfer_orders SET transfer_number = ?, source_warehouse_id = ?, destination_warehouse_id = ?, "
                  "status = ?, transfer_type = coalesce(?, transfer_type), requested_date = ?, expected_date = ?, "
                  "completed_date = ?, reason = ?, notes = ?, created_by = ?, approved_by = ?, updated_at = ?, "
                  "deleted_at = ?, is_pushed = 1 WHERE id = ?",
                  values);
        AppLogger::i(QStringLiteral("Updated local transfer order %1 from cloud").arg(id));
    }
    // Lines by the server's line id; only lines the server no longer has go.
    QStringList kept;
    // The order id comes first because it fills the first placeholder of the DELETE below; each
    // server line id then adds one more "?".
    sql::Args keptIds{id};
    for (const auto& line : lines) {
        const qint64 remoteId = line[0].as<long long>();
        // One argument list serves both statements: each names its columns in this order, ending
        // with the order id and the server's line id.
        const sql::Args lineValues{trRemoteText(line[1]),
                                   sql::SqlValue(_parseQuantity(sync_values::fromRemote(line[2]))),
                                   sql::SqlValue(_parseQuantity(sync_values::fromRemote(line[3]))),
                                   sql::SqlValue(_parseQuantity(sync_values::fromRemote(line[4]))),
                                   trRemoteText(line[5]),
                                   trRemoteStamp(line[7]),
                                   trRemoteStamp(line[8]),
                                   id,
                                   sql::SqlValue(remoteId)};
        // Zero rows changed means the line is not here under this order, so it is inserted. A line
        // without a change stamp keeps its local one on update and gets the current time on
        // insert.
        if (c.execute("UPDATE transfer_order_lines SET product_id = ?, quantity = ?, quantity_shipped = ?, "
                      "quantity_received = ?, notes = ?, updated_at = coalesce(?, updated_at), deleted_at = ?, "
                      "is_pushed = 1 WHERE transfer_order_id = ? AND remote_id = ?",
                      lineValues) == 0)
            c.execute("INSERT INTO transfer_order_lines (product_id, quantity, quantity_shipped, quantity_received, notes, "
                      "updated_at, deleted_at, transfer_order_id, remote_id, is_pushed) VALUES (?, ?, ?, ?, ?, "
                      "coalesce(?, CAST(strftime('%s', 'now') AS INTEGER)), ?, ?, ?, 1)",
                      lineValues);
        kept << QStringLiteral("?");
        keptIds.push_back(sql::SqlValue(remoteId));
    }
    // Local lines that never got a server id go too, since the server's version has won by this
    // point. With no lines from the server the extra condition is left out, and all of the order's
    // lines are removed.
    c.execute("DELETE FROM transfer_order_lines WHERE transfer_order_id = ?" +
                  (kept.isEmpty() ? std::string()
                                  : " AND (remote_id IS NULL OR remote_id NOT IN (" + kept.join(QStringLiteral(", ")).toStdString() +
                                        "))"),
              keptIds);
    transaction.commit();
    return true;
}

// Reads everything into memory first, then applies order by order, so one bad order does not undo
// the others. The cursor is stored at the end, and only if every order was dealt with.
void PostgresTransferOrderSyncService::_pull(const ProgressCallback& onProgress)
{
    alignIds();
    AppLogger::i(QStringLiteral("=== TRANSFER ORDER PULL SYNC START ==="));
    const std::optional<PullCursor> cursor = watermarks().pullCursor();
    const auto remote = openTenantConnection();
    SyncConnection::ensureChangeMarks(*remote, QStringLiteral("public.transfer_orders"));
    struct Pulled {
        pqxx::row order;
        pqxx::result lines;
    };
    // pqxx rows and results keep their data after the transaction has closed, so they can be
    // applied later.
    std::vector<Pulled> pulled;
    qint64 xmin = 0;
    {
        // One snapshot for the orders and their lines; closed before anything
        // is fetched on the same connection.
        pqxx::transaction<pqxx::isolation_level::repeatable_read, pqxx::readwrite_policy::read_only> tx(*remote);
        // The oldest transaction still open in this snapshot, not the newest seen. If 100 is still
        // running while 105 has committed, the mark is 100: the next pull reads 105 again, which
        // does no harm, but also finds the change from 100 once it commits.
        xmin = tx.exec1("SELECT pg_snapshot_xmin(pg_current_snapshot())::text::bigint")[0].as<long long>();
        sync_sql::RemoteParams params;
        QString filter;
        // Without a cursor there is no filter, and the read starts from the whole table.
        if (cursor) {
            filter = QStringLiteral("WHERE sync_xid >= $1::bigint\n");
            params.push_back(std::to_string(cursor->mark));
        }
        const pqxx::result orders = sync_sql::exec(
            tx, QString::fromLatin1(kTransferOrderSelect) + filter + QStringLiteral("ORDER BY updated_at ASC, id LIMIT 5000"), params);
        for (const auto& order : orders)
            pulled.push_back({order, sync_sql::exec(tx, QString::fromLatin1(kLineSelect), {std::string(order[0].c_str())})});
    }
    const int n = int(pulled.size());
    if (n == 0) AppLogger::i(QStringLiteral("No transfer orders to pull from remote"));
    else {
        AppLogger::i(QStringLiteral("Pulled %1 transfer orders from remote").arg(n));
        if (onProgress) onProgress(SyncOperation::pull, 0, n, std::nullopt, QStringLiteral("Processing transfer orders..."));
    }
    // A full page may have left orders behind the limit, so the cursor must not move past them.
    bool held = n >= 5000;
    int count = 0;
    for (const Pulled& p : pulled) {
        ++count;
        try {
            if (!applyPulled(p.order, p.lines)) held = true;
        } catch (const SyncRunEnded&) {
            throw;
        } catch (const std::exception& error) {
            // An order that failed is treated like one kept back, so the cursor does not pass it.
            held = true;
            AppLogger::e(QStringLiteral("Error processing transfer order from remote"), error);
        }
        // Reports every tenth order and the last: 23 orders give reports at 10, 20 and 23.
        if (onProgress && (count % 10 == 0 || count == n))
            onProgress(SyncOperation::pull, count, n, QString::fromUtf8(p.order[1].c_str()),
                       QStringLiteral("Processed %1 of %2 transfer orders").arg(count).arg(n));
    }
    // An order kept back keeps the cursor where it was: the next pull retries it.
    if (!held) watermarks().storePullCursor({xmin, std::nullopt});
    AppLogger::i(QStringLiteral("=== TRANSFER ORDER PULL SYNC COMPLETE ==="));
}

// Checks the server, pushes what it lacks, then checks again; the second answer decides. False
// leaves the order unsent, so a later push tries it again.
bool PostgresTransferOrderSyncService::productsKnownRemotely(pqxx::connection& remote, const QString& orderId,
                                                             const QStringList& products)
{
    const auto missing = [&] {
        QStringList out;
        // An order without products needs no round trip to the server.
        if (products.isEmpty()) return out;
        pqxx::work tx(remote);
        QSet<QString> there;
        for (const auto& row : sync_sql::exec(tx, QStringLiteral("SELECT id::text FROM products WHERE id = ANY($1::uuid[])"),
                                              {("{" + products.join(QLatin1Char(',')) + "}").toStdString()}))
            there.insert(QString::fromUtf8(row[0].c_str()));
        tx.commit();
        for (const QString& p : products)
            if (!there.contains(p)) out << p;
        return out;
    };
    for (const QString& p : missing()) {
        AppLogger::w(QStringLiteral("Transfer order %1 has product ID %2 not synced to remote yet - checking if product "
                                    "can be pushed...").arg(orderId, p));
        // A product that is not here either cannot be sent, so the order is given up at once
        // without trying the remaining products.
        if (!db().connection().queryValue("SELECT 1 FROM products WHERE id = ?", {p})) {
            AppLogger::w(QStringLiteral("Product %1 not found - skipping transfer order").arg(p));
            return false;
        }
        AppLogger::i(QStringLiteral("Triggering product sync to push missing product %1").arg(p));
        if (!productSync().pushSingle(p)) AppLogger::e(QStringLiteral("Failed to sync product %1").arg(p), QString());
    }
    const QStringList still = missing();
    for (const QString& p : still)
        AppLogger::w(QStringLiteral("Product %1 still not synced after product sync - skipping transfer order").arg(p));
    return still.isEmpty();
}

// Returns false, before any of the order is written to the server, when a product is missing
// there. Later failures are thrown, and the order stays unsent locally.
bool PostgresTransferOrderSyncService::pushOrder(pqxx::connection& remote, const SyncRow& order)
{
    const QString id = order.value(QStringLiteral("id")).toString();
    auto& c = db().connection();
    std::vector<SyncRow> lines;
    QStringList products;
    // The lines and the stock they moved, as of one moment (the order's status,
    // read before, moves stock too: a change since keeps the order unsent).
    sql::Transaction read(c, sql::Transaction::Mode::deferred);
    // Taken in the same read as the lines and handed to booked() after the send, so that call
    // refers to the stock as this read saw it, not to movements made while the order was on its
    // way.
    const qint64 unbookedUpTo = StockQueries(c).unbookedMark();
    for (const auto& r : c.query("SELECT id, remote_id, product_id, quantity, quantity_shipped, quantity_received, notes, "
                                 "updated_at, deleted_at FROM transfer_order_lines WHERE transfer_order_id = ? ORDER BY id",
                                 {id})) {
        lines.push_back(sync_sql::toSyncRow(r));
        const QString product = lines.back().value(QStringLiteral("product_id")).toString();
        if (!product.isEmpty() && !products.contains(product)) products << product;
    }
    read.commit();
    if (!productsKnownRemotely(remote, id, products)) return false;
    // Relations first: the server's stock triggers read them for the lines.
    for (const QString& product : products) ProductPackageSyncService::ensurePackagePushed(db(), remote, product);
    // Server ids reserved and kept before sending: a re-send writes the same lines.
    int fresh = 0;
    // With lines holding remote_id 11, null and null, fresh is 2: two ids are drawn and given to
    // the null lines in turn, while 11 is kept. Sequence values are not handed back, so a push
    // that fails here leaves at most a gap.
    for (const SyncRow& line : lines) fresh += line.value(QStringLiteral("remote_id")).isNull() ? 1 : 0;
    if (fresh > 0) {
        pqxx::work tx(remote);
        const auto ids = sync_sql::exec(tx, QStringLiteral("SELECT nextval(pg_get_serial_sequence('public.transfer_order_lines', "
                                                           "'id')) FROM generate_series(1, $1)"),
                                        {std::to_string(fresh)});
        tx.commit();
        sql::Transaction local(c);
        int next = 0;
        for (SyncRow& line : lines) {
            if (!line.value(QStringLiteral("remote_id")).isNull()) continue;
            const qint64 reserved = ids[next++][0].as<long long>();
            c.execute("UPDATE transfer_order_lines SET remote_id = ? WHERE id = ?",
                      {sql::SqlValue(reserved), sync_sql::localId(line.value(QStringLiteral("id")))});
            // Keeps the copy in memory in step with the table, since the upsert and the list of
            // sent ids below both read remote_id from it.
            line.insert(QStringLiteral("remote_id"), reserved);
        }
        local.commit();
    }
    {
        // The order and its lines in one transaction: a failure part-way leaves
        // the server's order, lines and stock as they were.
        pqxx::work tx(remote);
        NamedQuery upsert{QString::fromLatin1(kTransferOrderUpsert)};
        // The order goes before its lines, which refer to it by id.
        for (const char* column : {"id", "transfer_number", "source_warehouse_id", "destination_warehouse_id", "status",
                                   "transfer_type", "reason", "notes", "created_by", "approved_by"})
            upsert.bind(QString::fromLatin1(column), order.value(QString::fromLatin1(column)));
        for (const char* column : {"requested_date", "expected_date", "completed_date"})
            upsert.bind(QString::fromLatin1(column), trUtc(order.value(QString::fromLatin1(column))));
        for (const char* column : {"updated_at", "deleted_at"})
            upsert.bind(QString::fromLatin1(column), trServerStamp(order.value(QString::fromLatin1(column))));
        upsert.exec(tx);
        QStringList sent;
        for (const SyncRow& line : lines) {
            NamedQuery write{QString::fromLatin1(kLineUpsert)};
            write.bind(QStringLiteral("id"), line.value(QStringLiteral("remote_id")))
                .bind(QStringLiteral("transfer_order_id"), id);
            for (const char* column : {"product_id", "quantity", "quantity_shipped", "quantity_received", "notes"})
                write.bind(QString::fromLatin1(column), line.value(QString::fromLatin1(column)));
            for (const char* column : {"updated_at", "deleted_at"})
                write.bind(QString::fromLatin1(column), trServerStamp(line.value(QString::fromLatin1(column))));
            write.exec(tx);
            // Collected for the DELETE that follows, so lines marked deleted are also listed and
            // stay on the server with their deleted_at.
            sent << QString::number(line.value(QStringLiteral("remote_id")).toLongLong());
        }
        // Removes server lines that no longer exist here. An order without lines sends the empty
        // array "{}", which matches no id, so every server line of the order is removed.
        sync_sql::exec(tx, QStringLiteral("DELETE FROM transfer_order_lines WHERE transfer_order_id = $1 AND "
                                          "NOT (id = ANY($2::bigint[]))"),
                       {id.toStdString(), ("{" + sent.join(QLatin1Char(',')) + "}").toStdString()});
        tx.commit();
    }
    // Marked only when unchanged since read.
    sql::Transaction local(c);
    // The mark is called first and the flag tested second in the loop below; the other way round,
    // && would stop at the first changed line and leave the lines after it unmarked.
    bool linesMarked = true;
    for (const SyncRow& line : lines)
        linesMarked = push_mark::markIfUnchanged(c, QStringLiteral("transfer_order_lines"), line) && linesMarked;
    // A line edited meanwhile keeps its order unsent: only unsent orders are pushed.
    if (linesMarked) push_mark::markIfUnchanged(c, QStringLiteral("transfer_orders"), order);
    else push_mark::keepUnsent(c, QStringLiteral("transfer_orders"), order.value(QStringLiteral("id")));
    // Called even when a line changed meanwhile, because the server has already taken what was
    // read. It shares the transaction with the marks, so both are kept or neither is.
    StockQueries(c).booked(StockQueries::unbookedDocument(QStringLiteral("transfer_orders"), id), unbookedUpTo);
    local.commit();
    AppLogger::i(QStringLiteral("Pushed transfer order %1 to remote").arg(id));
    return true;
}

// Sends up to 1000 unsent orders a run, one at a time. An order that fails or is skipped keeps
// is_pushed = 0 and is picked up again by the next push.
void PostgresTransferOrderSyncService::_push(const ProgressCallback& onProgress)
{
    AppLogger::i(QStringLiteral("=== TRANSFER ORDER PUSH SYNC START ==="));
    // Noted before the orders are read, so an edit made during the run is later than the stored
    // mark.
    const QDateTime start = QDateTime::currentDateTimeUtc();
    auto& c = db().connection();
    std::vector<SyncRow> orders;
    // Deleted orders are read as well, which is how a local deletion reaches the server.
    for (const auto& r : c.query("SELECT * FROM transfer_orders WHERE is_pushed = 0 ORDER BY created_at ASC LIMIT 1000"))
        orders.push_back(sync_sql::toSyncRow(r));
    if (orders.empty()) {
        AppLogger::i(QStringLiteral("No unpushed transfer orders to push"));
        return;
    }
    const int n = int(orders.size());
    AppLogger::i(QStringLiteral("Found %1 unpushed transfer orders").arg(n));
    if (onProgress) onProgress(SyncOperation::push, 0, n, std::nullopt, QStringLiteral("Pushing transfer orders..."));
    const auto remote = openTenantConnection();
    int pushed = 0;
    for (const SyncRow& order : orders) {
        try {
            if (pushOrder(*remote, order)) ++pushed;
        } catch (const SyncRunEnded&) {
            throw;
        } catch (const std::exception& error) {
            // An error in one order is logged and the next is tried, but on a closed connection
            // every further order would fail too, so the push ends there without storing its mark.
            if (!remote->is_open()) throw;
            AppLogger::e(QStringLiteral("Error pushing transfer order"), error);
        }
        // Placed between orders, when the last one's transactions have ended, so stopping here
        // leaves no order half sent.
        SyncRun::checkpoint();
    }
    AppLogger::i(QStringLiteral("Pushed %1 transfer orders to remote").arg(pushed));
    watermarks().update(WatermarkStore::Kind::push, start);
    AppLogger::i(QStringLiteral("=== TRANSFER ORDER PUSH SYNC COMPLETE ==="));
}

}  // namespace orvo

#include "moc_postgres_transfer_order_sync_service.cpp"
