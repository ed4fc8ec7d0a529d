/*
 * Recomputes product figures from the stock now in the default warehouse, not from the quantities
 * on the order lines, so the stock must have been moved before this runs.
 * updateInventoryFromOrder() leads each line to its base product, refreshProduct() writes that
 * product's figures, and refreshPackagesOf() derives the packs from them. The figures written are
 * returned, and applyTo() copies them into the in-memory catalogue without touching the database.
 */
#include "app/features/pos/services/order_stock_update_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service/product_data_service.h"
#include "app/data/queries/stock_queries.h"
#include "app/data/queries/warehouse_queries.h"
#include "app/data/tables/catalogue_tables.h"
#include "app/data/tables/app_database_base.h"
#include "app/models/business_rule_error.h"

#include <QSet>

#include <cmath>

namespace orvo {

bool OrderStockUpdateService::refreshesStock(OrderType type, bool requireReceivingBeforeStocking)
{
    // When goods must be received first, no order type refreshes figures, sales included.
    return !requireReceivingBeforeStocking && type != OrderType::quotation && type != OrderType::deliveryOrder;
}

QString OrderStockUpdateService::productToRefresh(const QString& productId)
{
    // A product with no live package relation is its own base and comes back unchanged.
    const auto relation = db_.productPackages().selectOne(
        QStringLiteral("WHERE package_product_id = ? AND deleted_at IS NULL"), {productId});
    if (!relation) return productId;
    const auto base = db_.products().findByKey(relation->baseProductId);
    // A base product marked as deleted counts as missing, just like one without a row.
    if (!base || base->deletedAt) {
        throw BusinessRuleError(QStringLiteral("Base product not found: %1").arg(relation->baseProductId));
    }
    AppLogger::i(QStringLiteral("Order line of package product %1: updating its base product %2")
                     .arg(productId, relation->baseProductId));
    return relation->baseProductId;
}

std::vector<ProductStockFigures> OrderStockUpdateService::updateInventoryFromOrder(
    const CartLines& lines, OrderType type, const std::optional<QString>& vendorId)
{
    // The contact is dropped for other order types, so a sale cannot make its contact a vendor of
    // the product.
    const std::optional<QString> vendor = type == OrderType::purchaseOrder ? vendorId : std::nullopt;
    const QString warehouseId = WarehouseQueries(db_).getDefaultWarehouse().id;
    std::vector<ProductStockFigures> figures;
    QSet<QString> done;
    for (const CartLine& line : lines) {
        if (!line) continue;
        const auto row = db_.products().findByKey(line->product.id);
        if (!row || row->deletedAt) continue;  // not in the catalogue any more: nothing to bring in line
        const QString productId = productToRefresh(line->product.id);
        // The check uses the base id, not the line's: a line for a single bottle and one for its
        // six-pack lead to the same product, which is refreshed once along with its packages.
        if (done.contains(productId)) continue;
        done.insert(productId);
        figures.push_back(refreshProduct(productId, warehouseId, vendor));
        // The copy is needed: refreshPackagesOf() appends to this same vector, and when it grows a
        // reference to its last element would dangle.
        refreshPackagesOf(ProductStockFigures(figures.back()), figures);
    }
    return figures;
}

ProductStockFigures OrderStockUpdateService::refreshProduct(const QString& productId, const QString& warehouseId,
                                                            const std::optional<QString>& vendorId)
{
    const auto row = db_.products().findByKey(productId);
    const qint64 warehouseStock = StockQueries(db_).getWarehouseStock(productId, warehouseId);
    ProductStockFigures f;
    f.productId = productId;
    // A count set by hand stays; what is on the shelf follows the warehouse.
    f.stockQuantity = row && row->stockManuallyAdjusted ? row->stockQty : warehouseStock;
    // The two figures part only when the count was set by hand: with 50 typed in and 42 in the
    // warehouse, stock is 50 and display stock is 42.
    f.displayStockQuantity = warehouseStock;
    // The present vendors must be known before the next line can tell whether the supplier is new;
    // otherwise a known one would be added twice.
    readVendors(f);
    const bool newVendor = vendorId && !vendorId->isEmpty() && !f.vendorIds.contains(*vendorId);
    // A vendor list is passed only when it gains an entry, and then it holds the old vendors
    // followed by the new one.
    ProductDataService(db_).updateProductStockOnly(
        productId, f.stockQuantity, f.displayStockQuantity,
        newVendor ? std::optional<QStringList>(f.vendorIds + QStringList{*vendorId}) : std::nullopt);
    // Read back after the write, because the new vendor's type depends on its contact row.
    if (newVendor) readVendors(f);
    return f;
}

void OrderStockUpdateService::readVendors(ProductStockFigures& figures) const
{
    // refreshProduct() may call this twice on the same figures, so both lists start empty each
    // time.
    figures.vendorIds.clear();
    figures.vendorIdTypes.clear();
    // The left join keeps a vendor whose contact row is gone; its remote id is then null and the
    // type becomes "local". Both lists grow together in each pass, which keeps them parallel.
    for (const auto& vendor : db_.connection().query(
             "SELECT v.contact_id, c.remote_id IS NOT NULL FROM product_vendors v "
             "LEFT JOIN contacts c ON c.id = v.contact_id "
             "WHERE v.product_id = ? AND v.deleted_at IS NULL ORDER BY v.rowid",
             {figures.productId})) {
        figures.vendorIds << vendor.valueAt(0).text();
        figures.vendorIdTypes << (vendor.valueAt(1).integer() ? QStringLiteral("postgres") : QStringLiteral("local"));
    }
}

void OrderStockUpdateService::refreshPackagesOf(const ProductStockFigures& base, std::vector<ProductStockFigures>& out)
{
    // A package's figures are whole packs of its base product's figures.
    for (const auto& package : db_.productPackages().select(
             QStringLiteral("WHERE base_product_id = ? AND deleted_at IS NULL"), {base.productId})) {
        const auto row = db_.products().findByKey(package.packageProductId);
        if (!row || row->deletedAt) continue;
        const auto packs = [&](qint64 units) {
            // 17 units in packs of 6 give 2. Rounding is downward for negative stock too: -1 unit
            // gives -1 pack, where integer division would give 0. A pack size below 1 gives 0 and
            // avoids dividing by zero.
            return package.quantity < 1 ? 0 : qint64(std::floor(double(units) / double(package.quantity)));
        };
        ProductStockFigures f;
        f.productId = package.packageProductId;
        // A hand-set count on the base product reaches its packages this way; the package row
        // itself is read only to see that it is live.
        f.stockQuantity = packs(base.stockQuantity);
        f.displayStockQuantity = packs(base.displayStockQuantity);
        readVendors(f);
        ProductDataService(db_).updateProductStockOnly(f.productId, f.stockQuantity, f.displayStockQuantity,
                                                       std::nullopt);
        out.push_back(f);
    }
}

void OrderStockUpdateService::applyTo(std::vector<Product>& catalogue, const std::vector<ProductStockFigures>& figures)
{
    for (const auto& f : figures) {
        for (auto& product : catalogue) {
            // Figures whose product is not in the catalogue change nothing, and the search ends at
            // the first product with the id.
            if (product.id != f.productId) continue;
            product.stockQuantity = f.stockQuantity;
            product.displayStockQuantity = f.displayStockQuantity;
            product.vendorIds = f.vendorIds;
            product.vendorIdTypes = f.vendorIdTypes;
            break;
        }
    }
}

}  // namespace orvo
