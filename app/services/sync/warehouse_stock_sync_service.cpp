#include "app/services/sync/warehouse_stock_sync_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/queries/stock_queries.h"
#include "app/data/tables/stock_tables.h"
#include "app/services/sync/postgres_invoice_sync_service.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/sync_device.h"
#include "app/services/sync/sync_refusals.h"
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_sql.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"

#include <pqxx/subtransaction>
#include <pqxx/transaction>

#include <stdexcept>

namespace orvo {

namespace {

const char* const kCountPush =
    "INSERT INTO public.stock_counts (id, warehouse_id, product_id, counted, seen, base_mark, device_id, device_name,\n"
    "                                 document_id)\n"
    "SELECT $1::uuid, $2::uuid, $3::uuid, $4::integer, $5::integer, $6::bigint, $7, $8, $9::bigint\n"
    "WHERE NOT EXISTS (SELECT 1 FROM public.stock_counts WHERE id = $1::uuid)";

// A count's adjustment document: dated as the count, moving the pair by the
// count's difference. Its server id when sent, none while it waits here.
const char* const kCountsToPush =
    "SELECT s.id, s.warehouse_id, s.product_id, s.counted, s.seen, s.base_mark, d.id, d.remote_id "
    "FROM stock_counts s LEFT JOIN invoices d ON d.id = ("
    "  SELECT i.id FROM invoices i JOIN invoice_lines l ON l.invoice_id = i.id "
    "   WHERE i.order_type = 'stockAdjustment' AND i.date = s.counted_at AND l.product_id = s.product_id "
    "     AND l.warehouse_id = s.warehouse_id AND l.quantity = s.counted - s.seen ORDER BY i.id DESC LIMIT 1) "
    "WHERE s.is_pushed = 0 ORDER BY s.counted_at, s.id";

bool whFilled(const QVariant& v)
{
    return v.isValid() && !v.isNull();
}

SyncTableConfig whStockConfig(WarehouseStockSyncService* self)
{
    SyncTableConfig c;
    c.remoteTable = QStringLiteral("public.warehouse_stock");
    c.localTable = &db::WarehouseStockTable::info();
    c.localTableName = QStringLiteral("warehouse_stock");
    c.columns = syncColumns({"id", "warehouse_id", "product_id", "stock_quantity", "min_stock_level", "max_stock_level",
                             "reorder_point", "updated_at", "deleted_at", "is_pushed", "stock_manually_adjusted",
                             "count_mark"});
    c.dateColumns = QSet<QString>{QStringLiteral("updated_at"), QStringLiteral("deleted_at")};
    c.mapRemoteRow = [self](const SyncRow& row) { return self->mapRemoteRow(row); };
    const QStringList pair{QStringLiteral("warehouse_id"), QStringLiteral("product_id")};
    c.uuidMatchColumns = pair;
    c.localConflictColumns = pair;
    // The local view of the stock follows the server's figure on pull.
    c.pulledLocalColumns = QStringList{QStringLiteral("display_stock_quantity")};
    return c;
}

}  // namespace

WarehouseStockSyncService::WarehouseStockSyncService(AppDatabase& db)
    : BaseSyncService(db, QStringLiteral("warehouse_stock"), whStockConfig(this))
{
}

void WarehouseStockSyncService::pullThenPush()
{
    if (!SyncConnection::signedInDatabase()) {
        AppLogger::w(QStringLiteral("Skipping warehouse stock sync: no user logged in"));
        return;
    }
    try {
        if (isUuidSyncNeeded()) syncUuidsFromCloud();
        // Counts first: a count meeting another is then fetched by this pull.
        push();
        pull();
    } catch (const SyncRunEnded&) {
        throw;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Warehouse stock sync failed, continuing"), error);
    }
}

QString WarehouseStockSyncService::getSelectColumns() const
{
    return QStringLiteral("id, warehouse_id, product_id, stock_quantity, min_stock_level, max_stock_level, "
                          "reorder_point, updated_at, deleted_at, true as is_pushed, false as stock_manually_adjusted, "
                          "count_mark");
}

std::vector<SyncRow> WarehouseStockSyncService::getLocalRecordsToPush(const std::optional<QDateTime>&)
{
    // Stock never goes up as a figure: its moves travel as documents.
    return {};
}

void WarehouseStockSyncService::push()
{
    auto& c = db().connection();
    if (c.query("SELECT 1 FROM stock_counts WHERE is_pushed = 0 LIMIT 1").empty()) return;
    // The server dates a count by its adjustment document: a document not
    // sent yet goes first (the documents' own step comes later in the run).
    for (const auto& row : c.query(kCountsToPush)) {
        if (row.valueAt(6).isNull() || !row.valueAt(7).isNull()) continue;
        try {
            (void)PostgresInvoiceSyncService(db()).pushSingleInvoice(row.valueAt(6).integer());
        } catch (const SyncRunEnded&) {
            throw;
        } catch (const std::exception& error) {
            AppLogger::w(QStringLiteral("A count's document did not go first; the count waits for it: %1")
                             .arg(QString::fromUtf8(error.what())));
        }
    }
    const auto counts = c.query(kCountsToPush);
    const SyncDevice device = SyncDevice::of(c);
    const auto remote = SyncConnection::open();
    QStringList sent;
    {
        // One transaction for a stocktake; a count the server refuses is
        // rolled back alone and stays here to go again.
        pqxx::work tx(*remote);
        for (const auto& row : counts) {
            const QString id = row.valueAt(0).text();
            // The server dates a count by its document, so it goes after it.
            const bool hasDocument = !row.valueAt(6).isNull();
            if (hasDocument && row.valueAt(7).isNull()) continue;
            const std::optional<std::string> document =
                hasDocument ? std::optional<std::string>(std::to_string(row.valueAt(7).integer())) : std::nullopt;
            try {
                pqxx::subtransaction one(tx, "stock_count");
                // A plain statement opens the savepoint (a parameterised first one would run outside it).
                (void)one.exec("SELECT 1");
                sync_sql::exec(one, QString::fromLatin1(kCountPush),
                               {id.toStdString(), row.valueAt(1).text().toStdString(),
                                row.valueAt(2).text().toStdString(), std::to_string(row.valueAt(3).integer()),
                                std::to_string(row.valueAt(4).integer()), std::to_string(row.valueAt(5).integer()),
                                device.id.toStdString(), device.name.toStdString(), document});
                one.commit();
                sent << id;
            } catch (const pqxx::sql_error& error) {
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

WarehouseStockSyncService::~WarehouseStockSyncService() = default;

void WarehouseStockSyncService::pull()
{
    PullCaches caches;
    auto& c = db().connection();
    for (const auto& row : c.query("SELECT id FROM products WHERE deleted_at IS NULL"))
        caches.liveProducts.insert(row.valueAt(0).text());
    // A row here is never newer than the server's: what moved here and is not
    // booked there yet is added to the server's figure below, so no row is
    // kept as an unsent edit.
    {
        sql::Transaction tx(c);
        c.exec("UPDATE warehouse_stock SET is_pushed = 1 WHERE is_pushed = 0");
        c.exec("DELETE FROM sync_changes WHERE table_name = 'warehouse_stock'");
        tx.commit();
    }
    caches.unbookedVersion = c.dataVersion();
    caches.unbooked = StockQueries(c).unbookedByPair();
    caches_ = std::move(caches);
    try {
        BaseSyncService::pull();
    } catch (...) {
        caches_.reset();
        throw;
    }
    caches_.reset();
}

const QHash<QString, qint64>& WarehouseStockSyncService::currentUnbooked()
{
    // Rows are stored inside the page's write transaction, so no sale can
    // commit between this read and the row's write; one committed since the
    // last read (a sale while a long pull runs) is counted, not overwritten.
    auto& c = db().connection();
    const qint64 version = c.dataVersion();
    if (version != caches_->unbookedVersion) {
        caches_->unbookedVersion = version;
        caches_->unbooked = StockQueries(c).unbookedByPair();
    }
    return caches_->unbooked;
}

std::optional<SyncRow> WarehouseStockSyncService::mapRemoteRow(const SyncRow& row)
{
    const QVariant productId = row.value(QStringLiteral("product_id"));
    if (!whFilled(productId)) return std::nullopt;
    const QString product = productId.toString();
    const QString warehouse = row.value(QStringLiteral("warehouse_id")).toString();
    auto& c = db().connection();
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
    const qint64 unbooked = caches_ ? currentUnbooked().value(pair)
                                    : StockQueries(c).unbookedByPair().value(pair);
    out.insert(QStringLiteral("display_stock_quantity"),
               unbooked == 0 ? row.value(QStringLiteral("stock_quantity"))
                             : QVariant(row.value(QStringLiteral("stock_quantity")).toLongLong() + unbooked));
    return out;
}

}  // namespace orvo

#include "moc_warehouse_stock_sync_service.cpp"
