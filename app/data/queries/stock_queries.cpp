#include "app/data/queries/stock_queries.h"

#include "app/data/sqlite/transaction.h"

#include <QUuid>

#include <utility>

namespace orvo {

namespace {

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

constexpr const char* kInsertHead =
    "INSERT INTO warehouse_stock (id, warehouse_id, product_id, stock_quantity, display_stock_quantity, "
    "updated_at, is_pushed) VALUES (?, ?, ?, 0, ?, ?, 0) ON CONFLICT (warehouse_id, product_id) DO UPDATE SET ";

// A soft-deleted row of the pair comes back to life from zero.
constexpr const char* kReviveTail =
    "stock_quantity = CASE WHEN warehouse_stock.deleted_at IS NULL THEN warehouse_stock.stock_quantity ELSE 0 END, "
    "deleted_at = NULL, updated_at = excluded.updated_at, is_pushed = 0";

// Sums per product in the order products first appear in `first`, then `second`.
struct ProductTotals {
    std::vector<QString> order;
    QHash<QString, qint64> totals;

    void add(const QString& productId, qint64 value)
    {
        if (!totals.contains(productId)) order.push_back(productId);
        totals[productId] += value;
    }
};

ProductTotals signedTotals(const std::vector<InvoiceLine>& lines, OrderType type)
{
    ProductTotals t;
    for (const auto& line : lines) {
        if (line.product.id.isEmpty()) continue;
        t.add(line.product.id, signedStockQuantity(type, line.quantity, line.receivedQuantity));
    }
    return t;
}

QString lineKey(const InvoiceLine& line)
{
    return line.id ? QStringLiteral("line:%1").arg(*line.id) : QStringLiteral("product:") + line.product.id;
}

}  // namespace

qint64 StockQueries::getWarehouseStock(const QString& productId, const QString& warehouseId) const
{
    const auto value = db_.connection().queryValue(
        "SELECT display_stock_quantity FROM warehouse_stock WHERE product_id = ? AND warehouse_id = ? "
        "AND deleted_at IS NULL",
        {productId, warehouseId});
    return value && !value->isNull() ? value->integer() : 0;
}

void StockQueries::ensureWarehouseStockRow(const QString& warehouseId, const QString& productId)
{
    db_.connection().execute(
        std::string(kInsertHead) +
            "display_stock_quantity = 0, stock_quantity = 0, deleted_at = NULL, updated_at = excluded.updated_at, "
            "is_pushed = 0 WHERE warehouse_stock.deleted_at IS NOT NULL",
        {newId(), warehouseId, productId, 0, sql::DateTime::currentDateTime()});
}

void StockQueries::setDisplayStock(const QString& productId, const QString& warehouseId, qint64 quantity)
{
    db_.connection().execute(std::string(kInsertHead) +
                                 "display_stock_quantity = excluded.display_stock_quantity, " + kReviveTail,
                             {newId(), warehouseId, productId, quantity, sql::DateTime::currentDateTime()});
}

void StockQueries::addDisplayStock(const QString& productId, const QString& warehouseId, qint64 delta)
{
    // A product without a live row in the default warehouse keeps its stock in
    // its own figures (files from before warehouses, products pulled without
    // stock rows): the row starts from them, so a sale of 12 from 50 leaves 38,
    // not -12. Any other warehouse starts from zero.
    db_.connection().execute(
        "INSERT INTO warehouse_stock (id, warehouse_id, product_id, stock_quantity, display_stock_quantity, "
        "updated_at, is_pushed) SELECT ?1, ?2, ?3, 0, ?4 + COALESCE((SELECT p.display_stock_qty FROM products p "
        "JOIN warehouses w ON w.id = ?2 AND w.is_default = 1 AND w.deleted_at IS NULL "
        "WHERE p.id = ?3 AND p.deleted_at IS NULL), 0), ?5, 0 WHERE true "
        "ON CONFLICT (warehouse_id, product_id) DO UPDATE SET "
        "display_stock_quantity = CASE WHEN warehouse_stock.deleted_at IS NULL THEN "
        "warehouse_stock.display_stock_quantity + ?4 ELSE excluded.display_stock_quantity END, " +
            std::string(kReviveTail),
        {newId(), warehouseId, productId, delta, sql::DateTime::currentDateTime()});
}

void StockQueries::adjustBoth(const QString& productId, const QString& warehouseId, qint64 change)
{
    sql::Transaction tx(db_.connection());
    ensureWarehouseStockRow(warehouseId, productId);
    db_.connection().execute(
        "UPDATE warehouse_stock SET display_stock_quantity = display_stock_quantity + ?, "
        "stock_quantity = display_stock_quantity + ?, stock_manually_adjusted = 0, updated_at = ?, is_pushed = 0 "
        "WHERE product_id = ? AND warehouse_id = ? AND deleted_at IS NULL",
        {change, change, sql::DateTime::currentDateTime(), productId, warehouseId});
    tx.commit();
}

QHash<QString, qint64> StockQueries::productsByWarehouse(const QString& warehouseId) const
{
    QHash<QString, qint64> result;
    for (const auto& row : db_.connection().query("SELECT product_id, display_stock_quantity FROM warehouse_stock "
                                                  "WHERE warehouse_id = ? AND deleted_at IS NULL",
                                                  {warehouseId})) {
        result.insert(row.valueAt(0).text(), row.valueAt(1).integer());
    }
    return result;
}

QHash<QString, qint64> StockQueries::productsWithAggregateStock() const
{
    QHash<QString, qint64> result;
    for (const auto& row : db_.connection().query(
             "SELECT product_id, COALESCE(SUM(COALESCE(display_stock_quantity, stock_quantity)), 0) AS total_stock "
             "FROM warehouse_stock WHERE deleted_at IS NULL GROUP BY product_id")) {
        result.insert(row.valueAt(0).text(), row.valueAt(1).integer());
    }
    return result;
}

void StockQueries::applyLinesCreated(const std::vector<InvoiceLine>& lines, OrderType type,
                                     const QString& warehouseId)
{
    sql::Transaction tx(db_.connection());
    for (const auto& line : lines) {
        if (line.product.id.isEmpty()) continue;  // a placeholder product holds no stock
        addDisplayStock(line.product.id, warehouseId,
                        signedStockQuantity(type, line.quantity, line.receivedQuantity));
    }
    tx.commit();
}

void StockQueries::applyLinesUpdated(const std::vector<InvoiceLine>& oldLines,
                                     const std::vector<InvoiceLine>& newLines, OrderType type,
                                     const QString& warehouseAfter, const QString& warehouseBefore)
{
    const ProductTotals before = signedTotals(oldLines, type);
    const ProductTotals after = signedTotals(newLines, type);
    std::vector<QString> products = before.order;
    for (const auto& id : after.order) {
        if (!before.totals.contains(id)) products.push_back(id);
    }
    const bool moved = !warehouseBefore.isEmpty() && warehouseBefore != warehouseAfter;
    sql::Transaction tx(db_.connection());
    if (moved) {
        for (const auto& id : before.order) addDisplayStock(id, warehouseBefore, -before.totals.value(id));
    }
    for (const auto& id : products) {
        const qint64 change = moved ? after.totals.value(id) : after.totals.value(id) - before.totals.value(id);
        if (change != 0) addDisplayStock(id, warehouseAfter, change);
    }
    tx.commit();
}

void StockQueries::applyReceivingDeltas(const std::vector<InvoiceLine>& oldLines,
                                        const std::vector<InvoiceLine>& newLines, const QString& warehouseId)
{
    QHash<QString, qint64> receivedBefore;
    for (const auto& line : oldLines) receivedBefore.insert(lineKey(line), line.receivedQuantity);
    ProductTotals deltas;
    QSet<QString> seen;
    for (const auto& line : newLines) {
        const QString key = lineKey(line);
        seen.insert(key);
        if (!line.product.id.isEmpty()) deltas.add(line.product.id, line.receivedQuantity - receivedBefore.value(key));
    }
    // A line that is gone gives back what it had received.
    for (const auto& line : oldLines) {
        if (!seen.contains(lineKey(line)) && !line.product.id.isEmpty()) {
            deltas.add(line.product.id, -line.receivedQuantity);
        }
    }
    sql::Transaction tx(db_.connection());
    for (const auto& id : deltas.order) {
        const qint64 delta = deltas.totals.value(id);
        if (delta != 0) addDisplayStock(id, warehouseId, delta);
    }
    tx.commit();
}

}  // namespace orvo
