// Stock per warehouse and product (`warehouse_stock`) and the stock effects of
// documents. Every movement is one atomic statement that adds to the stored
// figure, so concurrent movements never lose one another. Callers put the
// movements of one document inside the document's transaction.
#pragma once

#include "app/data/tables/app_database_base.h"
#include "app/models/invoice_line.h"
#include "app/models/order_type.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <string>
#include <utility>
#include <vector>

namespace orvo {

class StockQueries {
public:
    explicit StockQueries(db::AppDatabaseBase& db) : c_(db.connection()) {}
    // Over a worker's own connection (imports, exports).
    explicit StockQueries(sql::Connection& connection) : c_(connection) {}

    // The movements that follow are a document's, to be booked by the server
    // when the document goes up (`sync_unbooked_stock`): until then a pulled
    // figure keeps them. `document` as unbookedDocument() names it.
    StockQueries& forDocument(QString document)
    {
        document_ = std::move(document);
        return *this;
    }
    [[nodiscard]] static QString unbookedDocument(const QString& table, const QString& id)
    {
        return table + QLatin1Char(':') + id;
    }
    // The last unbooked movement recorded; read with the document a push sends,
    // in one read transaction, so booked() takes exactly what was sent.
    [[nodiscard]] qint64 unbookedMark() const;
    // The document went up with its movements up to `upTo`: the server has them.
    void booked(const QString& document, qint64 upTo);
    // The document is held back from the server (`held`), or no longer: its
    // unbooked movements leave the shown figures, or come back to them. The
    // sums below leave a held document's movements out.
    void setHeld(const QString& document, bool held);
    // The document's edit here was replaced by another device's (the server
    // never books it): its unbooked movements leave the figures and are forgotten.
    void undoUnbooked(const QString& document);
    // The unbooked movements summed per "warehouse|product", and per product.
    [[nodiscard]] QHash<QString, qint64> unbookedByPair() const;
    [[nodiscard]] QHash<QString, qint64> unbookedByProduct() const;

    // The stock counted for the pair (see WarehouseFigures): the live row's
    // display quantity, else in the live default warehouse the product's own
    // display figure while it has no row anywhere, else 0.
    [[nodiscard]] qint64 getWarehouseStock(const QString& productId, const QString& warehouseId) const;
    // A live row when there is none, holding the figures counted for the pair
    // until then (the product's own ones in the default warehouse while it
    // has no row anywhere, else 0); a soft-deleted row of the pair is brought
    // back the same way. A product's first row elsewhere first gives the
    // default warehouse the row of what it counted.
    void ensureWarehouseStockRow(const QString& warehouseId, const QString& productId);
    // Before the default flag moves to `nextDefaultId`: the products' own
    // figures (not 0) the live default counts get rows there holding them,
    // and the next default rows of 0 where it has none, so no stock follows
    // the flag. Nothing without a live default, or when it is the next one.
    void keepFiguresWhenDefaultMoves(const QString& nextDefaultId);
    // Sets the display quantity (the stock quantity stays), creating the row.
    void setDisplayStock(const QString& productId, const QString& warehouseId, qint64 quantity);
    // Sets both quantities of the pair, creating the row.
    void setFigures(const QString& productId, const QString& warehouseId, qint64 stock, qint64 display);
    // setFigures in the live default warehouse; nothing without one.
    void setDefaultWarehouseFigures(const QString& productId, qint64 stock, qint64 display);
    // Adds `delta` to the display quantity in one statement, creating the row
    // from the figure counted so far first.
    void addDisplayStock(const QString& productId, const QString& warehouseId, qint64 delta);
    // The stock counted in a warehouse. The live default warehouse counts a
    // product's own figures while it has no live row for the product; every
    // other warehouse counts its live rows only.
    struct WarehouseFigures {
        QString warehouseId;
        qint64 stockQuantity = 0;
        qint64 displayStockQuantity = 0;
    };
    // Product id -> display quantity counted in the warehouse (a product's
    // own figure of 0 is left out, as a product without a row).
    [[nodiscard]] QHash<QString, qint64> productsByWarehouse(const QString& warehouseId) const;
    // Product id -> total counted over all warehouses.
    [[nodiscard]] QHash<QString, qint64> productsWithAggregateStock() const;
    // The product's figures per warehouse that counts any, in no set order.
    [[nodiscard]] std::vector<WarehouseFigures> figuresOfProduct(const QString& productId) const;
    // The figures counted for pairs without a live row (the products' own
    // figures in the default warehouse), keyed by product id.
    [[nodiscard]] QHash<QString, std::vector<WarehouseFigures>> figuresWithoutRows() const;
    // A query of (product_id, total_stock): each product's stock over all
    // warehouses, as counted; for readers that join it (the export).
    [[nodiscard]] static std::string countedTotalsSql();
    // The same figures for several products in one query, keyed by product id.
    [[nodiscard]] QHash<QString, std::vector<WarehouseFigures>> figuresOfProducts(const QStringList& productIds) const;
    // Each package product's entry becomes floor(base entry / units per pack),
    // also below zero (-5 units in packs of 6 is -1 pack); 0 for a relation
    // without units. The first live relation of a package counts. Throws on a
    // read failure, with the entries written before it kept.
    void applyPackageFigures(QHash<QString, qint64>& stock) const;

    // A new document's lines: each adds its signed quantity to the warehouse.
    void applyLinesCreated(const std::vector<InvoiceLine>& lines, OrderType type, const QString& warehouseId);
    // An edited document: per product the difference of the signed totals;
    // a changed warehouse gives the old totals back to the old warehouse first.
    void applyLinesUpdated(const std::vector<InvoiceLine>& oldLines, const std::vector<InvoiceLine>& newLines,
                           OrderType type, const QString& warehouseAfter, const QString& warehouseBefore);
    // Goods received on a purchase order: lines are matched by their own id
    // (by product only when a line has none), so two lines of one product are
    // received apart; each product moves by the sum of its lines' deltas.
    void applyReceivingDeltas(const std::vector<InvoiceLine>& oldLines, const std::vector<InvoiceLine>& newLines,
                              const QString& warehouseId);

private:
    sql::Connection& c_;
    QString document_;
};

}  // namespace orvo
