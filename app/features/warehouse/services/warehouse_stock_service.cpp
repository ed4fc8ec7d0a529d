/*
 * Most methods here hand a single read or movement to StockQueries, which is built afresh for each
 * call. The breakdowns join those figures in memory with the list of active warehouses. Both kinds
 * of adjustment, a signed change and a count, go through recordAdjustment, which checks the
 * product and the range, then lets StockAdjustmentRecorder record the document and the movement in
 * one transaction.
 */
#include "app/features/warehouse/services/warehouse_stock_service.h"

#include "app/services/numbering/order_numbers.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service/stock_adjustment_recorder.h"
#include "app/data/queries/stock_queries.h"
#include "app/data/queries/warehouse_queries.h"
#include "base/sqlite/transaction.h"
#include "app/models/business_rule_error.h"
#include "app/data/tables/catalogue_tables.h"
#include "app/data/tables/stock_tables.h"

namespace orvo {


qint64 WarehouseStockService::getWarehouseStock(const QString& productId, const QString& warehouseId) const
{
    return StockQueries(db_).getWarehouseStock(productId, warehouseId);
}

void WarehouseStockService::ensureWarehouseStockRow(const QString& warehouseId, const QString& productId)
{
    StockQueries(db_).ensureWarehouseStockRow(warehouseId, productId);
}

void WarehouseStockService::updateDisplayStockQuantity(const QString& productId, const QString& warehouseId,
                                                       qint64 quantity)
{
    // Overwrites the figure, so a movement made since the caller read it is lost;
    // addToDisplayStock is the one to use for a difference.
    StockQueries(db_).setDisplayStock(productId, warehouseId, quantity);
    AppLogger::i(QStringLiteral("Display stock quantity updated for product %1 in warehouse %2: %3")
                     .arg(productId, warehouseId)
                     .arg(quantity));
}

void WarehouseStockService::addToDisplayStock(const QString& productId, const QString& warehouseId, qint64 delta)
{
    StockQueries(db_).addDisplayStock(productId, warehouseId, delta);
}

QHash<QString, qint64> WarehouseStockService::getProductsByWarehouse(const QString& warehouseId) const
{
    return StockQueries(db_).productsByWarehouse(warehouseId);
}

QHash<QString, qint64> WarehouseStockService::getProductsWithAggregateStock() const
{
    return StockQueries(db_).productsWithAggregateStock();
}

std::vector<WarehouseStockInfo> WarehouseStockService::getWarehouseStockBreakdown(const QString& productId) const
{
    // Keyed by warehouse so that the loop below can look figures up while it follows the warehouse
    // list. Figures of an inactive or deleted warehouse are never looked up and drop out.
    QHash<QString, StockQueries::WarehouseFigures> counted;
    for (const auto& figures : StockQueries(db_).figuresOfProduct(productId)) counted.insert(figures.warehouseId, figures);
    std::vector<WarehouseStockInfo> result;
    for (const auto& w : db_.warehouses().select(QStringLiteral("WHERE deleted_at IS NULL AND is_active = 1"))) {
        // A warehouse without figures for this product yields a default-constructed entry, so it
        // is still listed.
        const auto figures = counted.value(w.id);
        result.push_back({w.id, w.name, figures.stockQuantity, figures.displayStockQuantity});
    }
    return result;
}

QHash<QString, std::vector<WarehouseStockInfo>> WarehouseStockService::getWarehouseStockBreakdowns(
    const QStringList& productIds) const
{
    QHash<QString, std::vector<WarehouseStockInfo>> result;
    // With no products asked for, no query is run and the result is empty.
    if (productIds.isEmpty()) return result;
    // Figures and warehouses are each read once, before the loop, so the number of queries does
    // not grow with the number of products.
    const auto figures = StockQueries(db_).figuresOfProducts(productIds);
    const auto active = db_.warehouses().select(QStringLiteral("WHERE deleted_at IS NULL AND is_active = 1"));
    // Each requested id gets an entry, even one with no figures at all, whose list still names the
    // active warehouses. An id given twice is worked out twice and stored once.
    for (const QString& productId : productIds) {
        QHash<QString, StockQueries::WarehouseFigures> counted;
        for (const auto& f : figures.value(productId)) counted.insert(f.warehouseId, f);
        std::vector<WarehouseStockInfo> list;
        list.reserve(active.size());
        for (const auto& w : active) {
            const auto f = counted.value(w.id);
            list.push_back({w.id, w.name, f.stockQuantity, f.displayStockQuantity});
        }
        result.insert(productId, std::move(list));
    }
    return result;
}

// Exactly one of change and counted is expected; if both were given, the count would win. Returns
// the signed change made to the stock.
qint64 WarehouseStockService::recordAdjustment(const QString& productId, const QString& warehouseId,
                                               const QString& reason, const std::optional<qint64>& change,
                                               const std::optional<qint64>& counted)
{
    qint64 moved = 0;
    {
        sql::Transaction tx(db_.connection(), sql::Transaction::Mode::immediate);
        // Checked before the order number is allocated, so a missing or deleted product uses none
        // up.
        if (!db_.products().selectOne(QStringLiteral("WHERE id = ? AND deleted_at IS NULL"), {productId})) {
            AppLogger::e(QStringLiteral("Cannot create stock adjustment: product %1 not found").arg(productId));
            throw BusinessRuleError(QStringLiteral("Product %1 not found").arg(productId));
        }
        StockAdjustmentRecorder recorder(db_);
        recorder.setOrderNumber(OrderNumbers(db_).allocate(OrderType::stockAdjustment, std::nullopt));
        // Read inside the write transaction: nothing moves the stock in between.
        const qint64 seen = StockQueries(db_).getWarehouseStock(productId, warehouseId);
        // For a count this is the new total, for a change the difference; the range check below
        // treats the two differently.
        const qint64 entered = counted ? *counted : change.value_or(0);
        // Both checked before the sum, so the sum itself cannot overflow.
        if (!fitsServer(entered) || !fitsServer(seen) || !fitsServer(counted ? *counted - seen : seen + entered)) {
            throw BusinessRuleError(QStringLiteral("The stock in this warehouse would be too large"));
        }
        if (counted) {
            // With 5 in stock and a count of 2, the change is -3. The recorder gets both figures,
            // and what it returns is what the caller sees.
            moved = recorder.recordCount(productId, warehouseId, *counted, seen, reason);
        } else {
            moved = entered;
            (void)recorder.record(warehouseId, {{productId, moved}}, reason, true);
        }
        tx.commit();
    }
    // Logged only after the commit, so the log does not report an adjustment that was rolled back.
    // The reason is filled in last, so a percent marker typed into it is not replaced.
    AppLogger::i(QStringLiteral("Stock adjusted for product %1 in warehouse %2: %3 (reason: %4)")
                     .arg(productId, warehouseId)
                     .arg(moved)
                     .arg(reason));
    return moved;
}

void WarehouseStockService::adjustStock(const QString& productId, const QString& warehouseId, qint64 change,
                                        const QString& reason)
{
    (void)recordAdjustment(productId, warehouseId, reason, change, std::nullopt);
}

qint64 WarehouseStockService::adjustStockToCount(const QString& productId, const QString& warehouseId,
                                                 qint64 countedTotal, const QString& reason)
{
    // A count of zero is allowed and empties the stock. A signed change has no such check, as it
    // may well be negative.
    if (countedTotal < 0) throw BusinessRuleError(QStringLiteral("The counted stock cannot be negative"));
    return recordAdjustment(productId, warehouseId, reason, std::nullopt, countedTotal);
}

}  // namespace orvo
