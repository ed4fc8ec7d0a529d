#include "app/features/warehouse/services/warehouse_stock_service.h"

#include "app/features/pos/services/order_numbers.h"

#include "app/core/app_logger.h"
#include "app/core/sync_triggers.h"
#include "app/data/app_database.h"
#include "app/data/data_service/contact_data_service.h"
#include "app/data/queries/invoice_queries.h"
#include "app/data/queries/stock_queries.h"
#include "app/data/queries/warehouse_queries.h"
#include "base/sqlite/transaction.h"
#include "app/models/business_rule_error.h"
#include "app/data/tables/catalogue_tables.h"
#include "app/data/tables/sales_tables.h"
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
    QHash<QString, StockQueries::WarehouseFigures> counted;
    for (const auto& figures : StockQueries(db_).figuresOfProduct(productId)) counted.insert(figures.warehouseId, figures);
    std::vector<WarehouseStockInfo> result;
    for (const auto& w : db_.warehouses().select(QStringLiteral("WHERE deleted_at IS NULL AND is_active = 1"))) {
        const auto figures = counted.value(w.id);
        result.push_back({w.id, w.name, figures.stockQuantity, figures.displayStockQuantity});
    }
    return result;
}

QHash<QString, std::vector<WarehouseStockInfo>> WarehouseStockService::getWarehouseStockBreakdowns(
    const QStringList& productIds) const
{
    QHash<QString, std::vector<WarehouseStockInfo>> result;
    if (productIds.isEmpty()) return result;
    const auto figures = StockQueries(db_).figuresOfProducts(productIds);
    const auto active = db_.warehouses().select(QStringLiteral("WHERE deleted_at IS NULL AND is_active = 1"));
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

qint64 WarehouseStockService::recordAdjustment(const QString& productId, const QString& warehouseId,
                                               const QString& reason, const std::function<qint64()>& changeOf)
{
    qint64 change = 0;
    {
        sql::Transaction tx(db_.connection(), sql::Transaction::Mode::immediate);
        const auto product =
            db_.products().selectOne(QStringLiteral("WHERE id = ? AND deleted_at IS NULL"), {productId});
        if (!product) {
            AppLogger::e(QStringLiteral("Cannot create stock adjustment: product %1 not found").arg(productId));
            throw BusinessRuleError(QStringLiteral("Product %1 not found").arg(productId));
        }
        change = changeOf();
        const auto walkIn = ContactDataService(db_).getOrCreateWalkInCustomer();
        const sql::DateTime now = sql::DateTime::currentDateTime();
        auto head = db::InvoicesCompanion::insert(now, walkIn.id.value_or(QString()), 0.0, 0.0, 0.0);
        head.orderType = QStringLiteral("stockAdjustment");
        head.paymentStatus = QStringLiteral("unpaid");
        head.warehouseId = std::optional<QString>(warehouseId);
        head.updatedAt = now;
        head.isPushed = false;
        auto line = db::InvoiceLinesCompanion::insert(0, change, 0.0, 0.0, 0.0);
        line.productId = std::optional<QString>(productId);
        line.productBarcode = product->barcode;
        line.productName = std::optional<QString>(product->name);
        line.receivedQuantity = 0;
        line.cost = product->cost;
        line.warehouseId = std::optional<QString>(warehouseId);
        line.notes = reason.isEmpty() ? std::optional<QString>() : std::optional<QString>(reason);
        line.updatedAt = now;
        line.isPushed = false;
        head.orderNumber = OrderNumbers(db_).allocate(OrderType::stockAdjustment, std::nullopt);
        (void)InvoiceQueries(db_).addInvoice(head, {line});
        StockQueries(db_).adjustBoth(productId, warehouseId, change);
        tx.commit();
    }
    AppLogger::i(QStringLiteral("Stock adjusted for product %1 in warehouse %2: %3 (reason: %4)")
                     .arg(productId, warehouseId)
                     .arg(change)
                     .arg(reason));
    SyncTriggers::request(&SyncTriggers::triggerInvoiceSync, QStringLiteral("Could not trigger invoice sync: "));
    return change;
}

void WarehouseStockService::adjustStock(const QString& productId, const QString& warehouseId, qint64 change,
                                        const QString& reason)
{
    (void)recordAdjustment(productId, warehouseId, reason, [change] { return change; });
}

qint64 WarehouseStockService::adjustStockToCount(const QString& productId, const QString& warehouseId,
                                                 qint64 countedTotal, const QString& reason)
{
    if (countedTotal < 0) throw BusinessRuleError(QStringLiteral("The counted stock cannot be negative"));
    // Read inside the write transaction: nothing can move the stock in between.
    return recordAdjustment(productId, warehouseId, reason, [&] {
        return countedTotal - StockQueries(db_).getWarehouseStock(productId, warehouseId);
    });
}

}  // namespace orvo
