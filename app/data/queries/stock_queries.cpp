#include "app/data/queries/stock_queries.h"

#include "base/sqlite/transaction.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QUuid>

#include <cmath>
#include <functional>
#include <string>

#include <utility>

namespace orvo {

namespace {

QString newStockRowId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The product's own figures, for the pair (?2 warehouse, ?3 product), when
// the warehouse is the live default one and the product has no live row in
// any warehouse; NULL otherwise. A row made for such a pair starts from them,
// so it takes over the counted figure.
std::string ownFigure(const char* column)
{
    return std::string("(SELECT p.") + column +
           " FROM products p JOIN warehouses w ON w.id = ?2 AND w.is_default = 1 AND w.deleted_at IS NULL "
           "WHERE p.id = ?3 AND NOT EXISTS (SELECT 1 FROM warehouse_stock o WHERE o.product_id = p.id "
           "AND o.deleted_at IS NULL))";
}

// The stock that counts: the live rows, and in the live default warehouse,
// for each product without a live row in any warehouse, the product's own
// figures (products pulled before their rows). A product's own figures only
// mirror its rows, so they never count beside one. Every read and the
// start of every new row go through it, so the till, the catalogue, a
// product's breakdown and the movements agree.
constexpr const char* kCountedStock =
    "WITH counted_stock (warehouse_id, product_id, stock_quantity, display_stock_quantity, from_row) AS ("
    "SELECT warehouse_id, product_id, stock_quantity, display_stock_quantity, 1 FROM warehouse_stock "
    "WHERE deleted_at IS NULL "
    "UNION ALL SELECT w.id, p.id, p.stock_qty, p.display_stock_qty, 0 FROM products p "
    "JOIN warehouses w ON w.is_default = 1 AND w.deleted_at IS NULL "
    "WHERE NOT EXISTS (SELECT 1 FROM warehouse_stock s WHERE s.product_id = p.id AND s.deleted_at IS NULL)) ";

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
    static const std::string statement =
        "SELECT COALESCE((SELECT display_stock_quantity FROM warehouse_stock WHERE warehouse_id = ?2 "
        "AND product_id = ?3 AND deleted_at IS NULL), " + ownFigure("display_stock_qty") + ", 0)";
    // ?1 is not used: the pair is ?2, ?3 as in ownFigure.
    const auto value = c_.queryValue(statement, {productId, warehouseId, productId});
    return value && !value->isNull() ? value->integer() : 0;
}

void StockQueries::ensureWarehouseStockRow(const QString& warehouseId, const QString& productId)
{
    // The first row of a product in another warehouse: what the default
    // warehouse counted from the product's own figures becomes its row first.
    static const std::string defaultFirst =
        "INSERT INTO warehouse_stock (id, warehouse_id, product_id, stock_quantity, display_stock_quantity, "
        "updated_at, is_pushed) SELECT ?1, w.id, p.id, p.stock_qty, p.display_stock_qty, ?4, 1 FROM products p "
        "JOIN warehouses w ON w.is_default = 1 AND w.deleted_at IS NULL AND w.id <> ?2 WHERE p.id = ?3 "
        "AND NOT EXISTS (SELECT 1 FROM warehouse_stock o WHERE o.product_id = p.id AND o.deleted_at IS NULL) "
        "ORDER BY w.rowid LIMIT 1 "
        "ON CONFLICT (warehouse_id, product_id) DO UPDATE SET stock_quantity = excluded.stock_quantity, "
        "display_stock_quantity = excluded.display_stock_quantity, deleted_at = NULL, updated_at = excluded.updated_at";
    c_.execute(defaultFirst, {newStockRowId(), warehouseId, productId, sql::DateTime::currentDateTime()});
    // A soft-deleted row of the pair counts as none: it comes back with the
    // figures counted for the pair, like a new row.
    static const std::string statement =
        "INSERT INTO warehouse_stock (id, warehouse_id, product_id, stock_quantity, display_stock_quantity, "
        "updated_at, is_pushed) SELECT ?1, ?2, ?3, COALESCE(" + ownFigure("stock_qty") + ", 0), COALESCE(" +
        ownFigure("display_stock_qty") + ", 0), ?4, 0 WHERE true "
        "ON CONFLICT (warehouse_id, product_id) DO UPDATE SET stock_quantity = excluded.stock_quantity, "
        "display_stock_quantity = excluded.display_stock_quantity, deleted_at = NULL, "
        "updated_at = excluded.updated_at, is_pushed = 0 WHERE warehouse_stock.deleted_at IS NOT NULL";
    c_.execute(statement, {newStockRowId(), warehouseId, productId, sql::DateTime::currentDateTime()});
}

void StockQueries::keepFiguresWhenDefaultMoves(const QString& nextDefaultId)
{
    const auto current =
        c_.queryValue("SELECT id FROM warehouses WHERE is_default = 1 AND deleted_at IS NULL ORDER BY rowid LIMIT 1");
    if (!current || current->isNull() || current->text() == nextDefaultId) return;
    const QString currentId = current->text();
    sql::Transaction tx(c_);
    for (const auto& row : c_.query("SELECT id FROM products p WHERE (stock_qty <> 0 OR display_stock_qty <> 0) "
                                    "AND NOT EXISTS (SELECT 1 FROM warehouse_stock s WHERE s.product_id = p.id "
                                    "AND s.warehouse_id = ? AND s.deleted_at IS NULL)",
                                    {currentId})) {
        ensureWarehouseStockRow(currentId, row.valueAt(0).text());
    }
    // Not the default yet, so its new rows start from 0.
    for (const auto& row : c_.query("SELECT id FROM products p WHERE (stock_qty <> 0 OR display_stock_qty <> 0) "
                                    "AND NOT EXISTS (SELECT 1 FROM warehouse_stock s WHERE s.product_id = p.id "
                                    "AND s.warehouse_id = ? AND s.deleted_at IS NULL)",
                                    {nextDefaultId})) {
        ensureWarehouseStockRow(nextDefaultId, row.valueAt(0).text());
    }
    tx.commit();
}

void StockQueries::setDisplayStock(const QString& productId, const QString& warehouseId, qint64 quantity)
{
    sql::Transaction tx(c_);
    ensureWarehouseStockRow(warehouseId, productId);
    c_.execute("UPDATE warehouse_stock SET display_stock_quantity = ?, updated_at = ?, is_pushed = 0 "
               "WHERE warehouse_id = ? AND product_id = ? AND deleted_at IS NULL",
               {quantity, sql::DateTime::currentDateTime(), warehouseId, productId});
    tx.commit();
}

void StockQueries::setFigures(const QString& productId, const QString& warehouseId, qint64 stock, qint64 display)
{
    sql::Transaction tx(c_);
    ensureWarehouseStockRow(warehouseId, productId);
    c_.execute("UPDATE warehouse_stock SET stock_quantity = ?, display_stock_quantity = ?, updated_at = ?, "
               "is_pushed = 0 WHERE warehouse_id = ? AND product_id = ? AND deleted_at IS NULL",
               {stock, display, sql::DateTime::currentDateTime(), warehouseId, productId});
    tx.commit();
}

void StockQueries::setDefaultWarehouseFigures(const QString& productId, qint64 stock, qint64 display)
{
    const auto warehouse =
        c_.queryValue("SELECT id FROM warehouses WHERE is_default = 1 AND deleted_at IS NULL ORDER BY rowid LIMIT 1");
    // Without a default warehouse the product's own figures are all there is.
    if (warehouse && !warehouse->isNull()) setFigures(productId, warehouse->text(), stock, display);
}

void StockQueries::addDisplayStock(const QString& productId, const QString& warehouseId, qint64 delta)
{
    // The row is made from the counted figure first, so a sale of 12 from a
    // product's own 50 leaves 38, not -12; the addition itself is one statement.
    sql::Transaction tx(c_);
    ensureWarehouseStockRow(warehouseId, productId);
    if (document_.isEmpty()) {
        c_.execute("UPDATE warehouse_stock SET display_stock_quantity = display_stock_quantity + ?, updated_at = ?, "
                   "is_pushed = 0 WHERE warehouse_id = ? AND product_id = ? AND deleted_at IS NULL",
                   {delta, sql::DateTime::currentDateTime(), warehouseId, productId});
    } else {
        // A document's movement leaves the row as synced: a pull takes the
        // server's figure and adds what is still unbooked, so it needs no
        // protection of its own (which would also hide other devices' sales).
        c_.execute("UPDATE warehouse_stock SET display_stock_quantity = display_stock_quantity + ?, updated_at = ? "
                   "WHERE warehouse_id = ? AND product_id = ? AND deleted_at IS NULL",
                   {delta, sql::DateTime::currentDateTime(), warehouseId, productId});
        c_.execute("INSERT INTO sync_unbooked_stock (document, warehouse_id, product_id, quantity) VALUES (?, ?, ?, ?)",
                   {document_, warehouseId, productId, delta});
    }
    tx.commit();
}

qint64 StockQueries::unbookedMark() const
{
    const auto value = c_.queryValue("SELECT COALESCE(MAX(id), 0) FROM sync_unbooked_stock");
    return value ? value->integer() : 0;
}

void StockQueries::setHeld(const QString& document, bool held)
{
    // What the held document moved here is taken off the shelf until it is
    // decided (the server has not booked it and may never), and put back
    // when it goes up after all.
    sql::Transaction tx(c_);
    const auto moves = c_.query("SELECT warehouse_id, product_id, SUM(quantity) FROM sync_unbooked_stock "
                                "WHERE document = ? GROUP BY warehouse_id, product_id",
                                {document});
    for (const auto& move : moves) {
        const qint64 quantity = move.valueAt(2).integer();
        c_.execute("UPDATE warehouse_stock SET display_stock_quantity = display_stock_quantity + ?, updated_at = ? "
                   "WHERE warehouse_id = ? AND product_id = ? AND deleted_at IS NULL",
                   {held ? -quantity : quantity, sql::DateTime::currentDateTime(), move.valueAt(0).text(),
                    move.valueAt(1).text()});
    }
    tx.commit();
}

void StockQueries::undoUnbooked(const QString& document)
{
    sql::Transaction tx(c_);
    setHeld(document, true);
    c_.execute("DELETE FROM sync_unbooked_stock WHERE document = ?", {document});
    tx.commit();
}

void StockQueries::booked(const QString& document, qint64 upTo)
{
    c_.execute("DELETE FROM sync_unbooked_stock WHERE document = ? AND id <= ?", {document, sql::SqlValue(upTo)});
}

QHash<QString, qint64> StockQueries::unbookedByPair() const
{
    QHash<QString, qint64> result;
    for (const auto& row : c_.query("SELECT warehouse_id, product_id, SUM(quantity) FROM sync_unbooked_stock "
                                    "WHERE document NOT IN (SELECT 'invoices:' || row_id FROM sync_holds "
                                    "WHERE table_name = 'invoices') GROUP BY warehouse_id, product_id"))
        result.insert(row.valueAt(0).text() + QLatin1Char('|') + row.valueAt(1).text(), row.valueAt(2).integer());
    return result;
}

QHash<QString, qint64> StockQueries::unbookedByProduct() const
{
    QHash<QString, qint64> result;
    for (const auto& row : c_.query("SELECT product_id, SUM(quantity) FROM sync_unbooked_stock WHERE document NOT IN "
                                    "(SELECT 'invoices:' || row_id FROM sync_holds WHERE table_name = 'invoices') "
                                    "GROUP BY product_id"))
        result.insert(row.valueAt(0).text(), row.valueAt(1).integer());
    return result;
}

QHash<QString, qint64> StockQueries::productsByWarehouse(const QString& warehouseId) const
{
    QHash<QString, qint64> result;
    for (const auto& row : c_.query(
             std::string(kCountedStock) +
                 "SELECT product_id, display_stock_quantity FROM counted_stock "
                 "WHERE warehouse_id = ? AND (from_row OR display_stock_quantity <> 0)",
             {warehouseId})) {
        result.insert(row.valueAt(0).text(), row.valueAt(1).integer());
    }
    return result;
}

QHash<QString, qint64> StockQueries::productsWithAggregateStock() const
{
    QHash<QString, qint64> result;
    for (const auto& row : c_.query(
             std::string(kCountedStock) +
             "SELECT product_id, COALESCE(SUM(COALESCE(display_stock_quantity, stock_quantity)), 0) AS total_stock "
             "FROM counted_stock WHERE from_row OR display_stock_quantity <> 0 GROUP BY product_id")) {
        result.insert(row.valueAt(0).text(), row.valueAt(1).integer());
    }
    return result;
}

std::vector<StockQueries::WarehouseFigures> StockQueries::figuresOfProduct(const QString& productId) const
{
    std::vector<WarehouseFigures> result;
    for (const auto& row : c_.query(
             std::string(kCountedStock) +
                 "SELECT warehouse_id, stock_quantity, display_stock_quantity FROM counted_stock "
                 "WHERE product_id = ?",
             {productId})) {
        result.push_back({row.valueAt(0).text(), row.valueAt(1).integer(), row.valueAt(2).integer()});
    }
    return result;
}

QHash<QString, std::vector<StockQueries::WarehouseFigures>> StockQueries::figuresWithoutRows() const
{
    QHash<QString, std::vector<WarehouseFigures>> result;
    for (const auto& row : c_.query(std::string(kCountedStock) +
                                    "SELECT product_id, warehouse_id, stock_quantity, display_stock_quantity "
                                    "FROM counted_stock WHERE NOT from_row")) {
        result[row.valueAt(0).text()].push_back(
            {row.valueAt(1).text(), row.valueAt(2).integer(), row.valueAt(3).integer()});
    }
    return result;
}

std::string StockQueries::countedTotalsSql()
{
    // Appended, not `std::string(...) + "..."`: g++ 12 -O2 takes the moved
    // temporary's small buffer for the whole text (-Warray-bounds).
    std::string sql(kCountedStock);
    sql += "SELECT product_id, SUM(display_stock_quantity) AS total_stock FROM counted_stock GROUP BY product_id";
    return sql;
}

QHash<QString, std::vector<StockQueries::WarehouseFigures>> StockQueries::figuresOfProducts(
    const QStringList& productIds) const
{
    QHash<QString, std::vector<WarehouseFigures>> result;
    if (productIds.isEmpty()) return result;
    const QString list = QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(productIds)).toJson(QJsonDocument::Compact));
    for (const auto& row : c_.query(
             std::string(kCountedStock) +
                 "SELECT product_id, warehouse_id, stock_quantity, display_stock_quantity FROM counted_stock "
                 "WHERE product_id IN (SELECT value FROM json_each(?))",
             {list})) {
        result[row.valueAt(0).text()].push_back(
            {row.valueAt(1).text(), row.valueAt(2).integer(), row.valueAt(3).integer()});
    }
    return result;
}

void StockQueries::applyPackageFigures(QHash<QString, qint64>& stock) const
{
    const auto rows = c_.query(
        "SELECT package_product_id, base_product_id, CAST(quantity AS INTEGER) FROM product_packages "
        "WHERE deleted_at IS NULL ORDER BY id");
    QHash<QString, std::pair<QString, qint64>> relationOf;
    for (const auto& row : rows)
        if (!relationOf.contains(row.valueAt(0).text()))
            relationOf.insert(row.valueAt(0).text(), {row.valueAt(1).text(), row.valueAt(2).integer()});
    // A package of a package counts from its base's figure once that one is
    // counted, whatever order its relations were stored in (a pull's order);
    // a loop of relations counts as none.
    QHash<QString, qint64> counted;
    QSet<QString> open;
    const std::function<qint64(const QString&)> figure = [&](const QString& id) -> qint64 {
        const auto relation = relationOf.constFind(id);
        if (relation == relationOf.constEnd()) return stock.value(id, 0);
        if (const auto done = counted.constFind(id); done != counted.constEnd()) return *done;
        if (open.contains(id)) return 0;
        open.insert(id);
        const qint64 base = figure(relation->first);
        const qint64 perPack = relation->second;
        const qint64 packs = perPack > 0 ? static_cast<qint64>(std::floor(double(base) / double(perPack))) : 0;
        open.remove(id);
        counted.insert(id, packs);
        return packs;
    };
    for (auto it = relationOf.constBegin(); it != relationOf.constEnd(); ++it) (void)figure(it.key());
    for (auto it = counted.constBegin(); it != counted.constEnd(); ++it) stock.insert(it.key(), it.value());
}

void StockQueries::applyLinesCreated(const std::vector<InvoiceLine>& lines, OrderType type,
                                     const QString& warehouseId)
{
    sql::Transaction tx(c_);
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
    sql::Transaction tx(c_);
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
    sql::Transaction tx(c_);
    for (const auto& id : deltas.order) {
        const qint64 delta = deltas.totals.value(id);
        if (delta != 0) addDisplayStock(id, warehouseId, delta);
    }
    tx.commit();
}

}  // namespace orvo
