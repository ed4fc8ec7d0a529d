/*
 * Syncs transfer orders and their lines, orders first, and then clears the locally recorded stock
 * moves that the server has taken over. Pulled rows pass through hooks that look for the
 * warehouse, order or product they name; a missing warehouse or product is fetched, and a row
 * whose reference is still missing is left waiting. Pushed rows are held back while a reference
 * has no server side. syncOrdersAndLines ties this together and has to read the mark of recorded
 * moves before either table is synced.
 */
#include "app/services/sync/transfer_order_sync_services.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/queries/stock_queries.h"
#include "app/data/tables/stock_tables.h"
#include "app/services/sync/catalogue_sync_services.h"
#include "app/services/sync/integer_server_ids.h"
#include "app/services/sync/order_sync_services.h"
#include "app/services/sync/postgres_product_sync_service.h"
#include "app/services/sync/warehouse_sync_service.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/sync_refusals.h"
#include "app/services/sync/sync_run.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"

namespace orvo {

namespace {

const QString kTrOrder = QStringLiteral("transfer_order_id");
const QString kTrProduct = QStringLiteral("product_id");
const QString kTrSource = QStringLiteral("source_warehouse_id");
const QString kTrDestination = QStringLiteral("destination_warehouse_id");

// Invalid, null and empty text count as not filled; a number counts as filled even when it is 0.
bool trFilled(const QVariant& v)
{
    return v.isValid() && !v.isNull() && !(v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

// The table name becomes part of the SQL text, so it has to be a fixed name from the code; only
// the id is bound.
bool trRowHere(sql::Connection& c, const char* table, const QString& id)
{
    return c.queryValue("SELECT 1 FROM " + std::string(table) + " WHERE id = ?", {id}).has_value();
}

// A reference whose row could not reach the server holds its row back: sent
// without it, the server would refuse the row or keep it without its place.
std::optional<QString> trUnsentReference(const SyncRow& row, const SyncRow& fks, std::initializer_list<QString> columns)
{
    // A column that is empty in the row itself holds nothing back. With no source and a
    // destination that has no value in `fks`, the result is destination_warehouse_id; when both
    // are unsent, the first one listed is named.
    for (const QString& column : columns)
        if (trFilled(row.value(column)) && !trFilled(fks.value(column))) return column;
    return std::nullopt;
}

}  // namespace

// makeConfig gets `this` before the base is built, so it may only store the pointer in its hooks.
// Warehouses are the one referenced table this service answers for.
TransferOrderSyncService::TransferOrderSyncService(AppDatabase& db)
    : BaseSyncService(db, QStringLiteral("transfer_orders"), makeConfig(this, db),
                      [this](const QString& key) -> BaseSyncService* {
                          return key == QLatin1String("warehouses") ? &warehouses() : nullptr;
                      })
{
}

TransferOrderSyncService::~TransferOrderSyncService() = default;

WarehouseSyncService& TransferOrderSyncService::warehouses()
{
    if (!warehouses_) warehouses_ = std::make_unique<WarehouseSyncService>(db());
    return *warehouses_;
}

// Answers whether the warehouse is stored here, pulling all warehouses if it is not. The pull
// happens at most once per service object, so a page of orders naming an unknown warehouse does
// not start one pull per order.
bool TransferOrderSyncService::warehouseHere(const QString& id)
{
    if (trRowHere(db().connection(), "warehouses", id)) return true;
    if (!warehousesPulled_) {
        // Set before the pull, so a failed attempt is not repeated for the next order either.
        warehousesPulled_ = true;
        AppLogger::w(QStringLiteral("Transfer order warehouse %1 not found locally - pulling the warehouses").arg(id));
        try {
            warehouses().pull();
        } catch (const SyncRunEnded&) {
            // The end of a run has to reach the caller. Any other failure is logged, and the
            // lookup below gives the answer.
            throw;
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Failed to fetch missing warehouse from remote"), error);
        }
    }
    return trRowHere(db().connection(), "warehouses", id);
}

void TransferOrderSyncService::pull()
{
    if (SyncConnection::signedInDatabase()) {
        try {
            // Ids are brought into line before the ordinary pull reads rows by them. A failure
            // here is only logged, so the pull still takes place.
            if (isUuidSyncNeeded()) syncUuidsFromCloud();
        } catch (const SyncRunEnded&) {
            throw;
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Transfer order UUID sync check failed, continuing"), error);
        }
    }
    BaseSyncService::pull();
}

// Names transfer_order_lines.transfer_order_id as the child column that holds an order's id, for
// the base's UUID sync.
std::optional<QList<ChildKeyRef>> TransferOrderSyncService::uuidSyncChildFkRefs() const
{
    return QList<ChildKeyRef>{{kTrOrder, QStringLiteral("transfer_order_lines")}};
}

void TransferOrderSyncService::syncOrdersAndLines(AppDatabase& db)
{
    // Read before any row is: a move recorded during the run waits for the next.
    const qint64 upTo = StockQueries(db.connection()).unbookedMark();
    // Orders go first: a pulled line is turned away while its order is not stored here, and a line
    // is not sent before its order is on the server.
    TransferOrderSyncService(db).pullThenPush();
    TransferOrderLineSyncService(db).pullThenPush();
    if (SyncConnection::signedInDatabase()) settleBookedMoves(db, upTo);
}

void TransferOrderSyncService::settleBookedMoves(AppDatabase& db, qint64 upTo)
{
    // The server books a line from the line and its order's status: a move is
    // its own once both went up as they were when it was made (a row changed
    // since is unsent again and keeps its moves waiting).
    const QString line = StockQueries::unbookedDocument(QStringLiteral("transfer_order_lines"), QString());
    // Called with an empty id, unbookedDocument gives the bare prefix that the statement below
    // compares with. The rest of `document` is the row's id: after a prefix of 5 characters it
    // starts at character 6, hence length + 1.
    const QString order = StockQueries::unbookedDocument(QStringLiteral("transfer_orders"), QString());
    auto& c = db.connection();
    sql::Transaction tx(c);
    // A line's move goes once the line and its order are both sent. An order's move goes once the
    // order is sent and none of its lines is unsent. An entry above the mark stays, and so does
    // one whose line or order is no longer in the table, because EXISTS finds nothing for it. Line
    // ids are numbers and need the CAST, while order ids are compared as text.
    c.execute("DELETE FROM sync_unbooked_stock WHERE id <= ?1 AND ("
              "(substr(document, 1, length(?2)) = ?2 AND EXISTS (SELECT 1 FROM transfer_order_lines l JOIN transfer_orders o "
              "ON o.id = l.transfer_order_id WHERE l.id = CAST(substr(document, length(?2) + 1) AS INTEGER) "
              "AND l.is_pushed = 1 AND o.is_pushed = 1)) OR "
              "(substr(document, 1, length(?3)) = ?3 AND EXISTS (SELECT 1 FROM transfer_orders o WHERE "
              "o.id = substr(document, length(?3) + 1) AND o.is_pushed = 1 AND NOT EXISTS (SELECT 1 FROM "
              "transfer_order_lines l WHERE l.transfer_order_id = o.id AND l.is_pushed = 0))))",
              {sql::SqlValue(upTo), line, order});
    tx.commit();
}

SyncTableConfig TransferOrderSyncService::makeConfig(TransferOrderSyncService* self, AppDatabase& db)
{
    SyncTableConfig c = SyncRefusals::engineTable(
        "transfer_orders", db::TransferOrdersTable::info(),
        syncColumns({"id", "transfer_number", "source_warehouse_id", "destination_warehouse_id", "status", "transfer_type",
                     "requested_date", "expected_date", "completed_date", "reason", "notes", "created_by", "approved_by",
                     "created_at", "updated_at", "deleted_at"}),
        {"requested_date", "expected_date", "completed_date", "created_at", "updated_at", "deleted_at"});
    c.foreignKeys.emplace(kTrSource, foreignKeyRef("source warehouse", "warehouses"));
    c.foreignKeys.emplace(kTrDestination, foreignKeyRef("destination warehouse", "warehouses"));
    AppDatabase* database = &db;
    // Returning nullopt keeps the pulled order from being stored without one of its warehouses. An
    // empty warehouse column is let through.
    c.mapRemoteRow = [self, database](const SyncRow& pulled) -> std::optional<SyncRow> {
        SyncRow row = pulled;
        const QString id = row.value(QStringLiteral("id")).toString();
        for (const QString& column : {kTrSource, kTrDestination}) {
            const QString warehouse = row.value(column).toString();
            if (!warehouse.isEmpty() && !self->warehouseHere(warehouse)) {
                AppLogger::w(QStringLiteral("Transfer order %1 waits for its warehouse %2").arg(id, warehouse));
                return std::nullopt;
            }
        }
        // An account of an older release may hold neither; this file always does.
        const QString type = QStringLiteral("transfer_type");
        if (!trFilled(row.value(type))) {
            // A type already held here survives a pull that brings none; an order new to this file
            // gets "standard".
            const auto here = database->connection().queryValue("SELECT transfer_type FROM transfer_orders WHERE id = ?", {id});
            row.insert(type, here && !here->isNull() ? here->text() : QStringLiteral("standard"));
        }
        // Without a creation time of its own, the order takes the time of its last update.
        if (!trFilled(row.value(QStringLiteral("created_at"))))
            row.insert(QStringLiteral("created_at"), row.value(QStringLiteral("updated_at")));
        return row;
    };
    c.buildPushSql = [self](const SyncRow& row, const SyncRow& fks) -> PushStatement {
        if (const auto column = trUnsentReference(row, fks, {kTrSource, kTrDestination})) {
            AppLogger::w(QStringLiteral("Transfer order %1 held back: its %2 is not on the server yet")
                             .arg(row.value(QStringLiteral("id")).toString(), *column));
            // An empty statement means there is nothing to send for this row now.
            return {};
        }
        return self->_buildPushSql(row, fks);
    };
    return c;
}

// As with the orders, the config and the finder only store `this`; serviceFor is called later,
// when the members it fills exist.
TransferOrderLineSyncService::TransferOrderLineSyncService(AppDatabase& db)
    : BaseSyncService(db, QStringLiteral("transfer_order_lines"), makeConfig(this, db),
                      [this](const QString& key) { return serviceFor(key); })
{
}

TransferOrderLineSyncService::~TransferOrderLineSyncService() = default;

// One catalogue is made on first use and shared by serviceFor and productHere.
CatalogueSyncServices& TransferOrderLineSyncService::catalogue()
{
    if (!catalogue_) catalogue_ = std::make_unique<CatalogueSyncServices>(db(), SyncClashResolver{});
    return *catalogue_;
}

BaseSyncService* TransferOrderLineSyncService::serviceFor(const QString& entityKey)
{
    // Orders have a service of their own; every other key is passed on to the catalogue, whose
    // answer is returned as it is.
    if (entityKey == QLatin1String("transfer_orders")) {
        if (!orders_) orders_ = std::make_unique<TransferOrderSyncService>(db());
        return orders_.get();
    }
    return catalogue().serviceForEntity(entityKey);
}

// Fetches just the one missing product, unlike warehouseHere, which pulls the whole table. The
// result of the fetch is not looked at: the second lookup decides.
bool TransferOrderLineSyncService::productHere(const QString& id)
{
    if (trRowHere(db().connection(), "products", id)) return true;
    AppLogger::w(QStringLiteral("Transfer order line has product ID %1 not found locally - fetching from remote...").arg(id));
    (void)catalogue().products().pullSingle(id);
    return trRowHere(db().connection(), "products", id);
}

// Sends the package relations of products that stand on unsent lines. `only` holds the local id of
// a single line when one row is pushed; without it all unsent lines are looked at.
void TransferOrderLineSyncService::sendPackageRelations(const std::optional<QVariant>& only)
{
    // DISTINCT makes a package on several lines go once, and products with no live package
    // relation are left out.
    std::string sql = "SELECT DISTINCT product_id FROM transfer_order_lines WHERE is_pushed = 0 AND product_id IN "
                      "(SELECT package_product_id FROM product_packages WHERE deleted_at IS NULL)";
    sql::Args args;
    if (only) {
        sql += " AND id = ?";
        args.push_back(sql::SqlValue(only->toLongLong()));
    }
    const auto rows = db().connection().query(sql, args);
    // Leaves before a server connection is opened, as there is no relation to send.
    if (rows.empty()) return;
    const auto remote = SyncConnection::open();
    for (const auto& row : rows) ProductPackageSyncService::ensurePackagePushed(db(), *remote, row.valueAt(0).text());
}

// Runs before the base is built, so `self` is only stored. engineTable has to come first, because
// integer_ids::apply below reads the remote and local table names it filled in.
SyncTableConfig TransferOrderLineSyncService::makeConfig(TransferOrderLineSyncService* self, AppDatabase& db)
{
    SyncTableConfig c = SyncRefusals::engineTable(
        "transfer_order_lines", db::TransferOrderLinesTable::info(),
        syncColumns({"id=remote_id", "transfer_order_id", "product_id", "quantity", "quantity_shipped", "quantity_received",
                     "notes", "created_at", "updated_at", "deleted_at"}),
        {"created_at", "updated_at", "deleted_at"});
    c.foreignKeys.emplace(kTrOrder, foreignKeyRef("transfer order", "transfer_orders"));
    c.foreignKeys.emplace(kTrProduct, foreignKeyRef("product", "products"));
    AppDatabase* database = &db;
    integer_ids::apply(c, db, {c.remoteTable, c.localTableName}, [self, database](const SyncRow& row) -> std::optional<SyncRow> {
        const QString order = row.value(kTrOrder).toString();
        const QString product = row.value(kTrProduct).toString();
        // An empty order id finds no row, so a line without an order waits as well. An empty
        // product id is let through below, and only a product that is named but cannot be fetched
        // makes the line wait.
        if (!trRowHere(database->connection(), "transfer_orders", order)) {
            AppLogger::w(QStringLiteral("Transfer order line %1 waits for its order %2")
                             .arg(row.value(QStringLiteral("remote_id")).toString(), order));
            return std::nullopt;
        }
        if (!product.isEmpty() && !self->productHere(product)) {
            AppLogger::w(QStringLiteral("Transfer order line %1 waits for its product %2")
                             .arg(row.value(QStringLiteral("remote_id")).toString(), product));
            return std::nullopt;
        }
        return row;
    });
    // The server's stock triggers read a package's relation for its lines: it goes first.
    c.beforePush = [self, assign = c.beforePush](const std::optional<QVariant>& only) {
        // `assign` is the hook that stood in the config after integer_ids::apply, so this wrapper
        // has to be set after that call. Without this line the earlier hook would be lost.
        assign(only);
        self->sendPackageRelations(only);
    };
    // A line whose order or product has no server side is held back before the statement is built
    // for it.
    c.buildPushSql = integer_ids::holdBackUnsentReferences(
        [self](const SyncRow& row, const SyncRow& fks) {
            PushStatement statement = self->_buildPushSql(row, fks);
            // A line belongs to its order: an update never moves it.
            statement.keepOnUpdate = QStringList{kTrOrder};
            return statement;
        },
        {kTrOrder, kTrProduct});
    return c;
}

}  // namespace orvo

#include "moc_transfer_order_sync_services.cpp"
