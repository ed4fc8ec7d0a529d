// Brings the product records in line with the warehouse stock after the till
// stored an order (the document store already moved the warehouse stock):
// each product of the order gets its stock figures from the default
// warehouse, a purchase order's supplier becomes one of its vendors, and the
// package products built on it follow their base product.
//
// The basis is the default warehouse, always: it is where a product edit
// writes the figure typed on the product page, so the product's figures and
// that warehouse never disagree, whichever warehouse an order touched (a
// purchase into a second warehouse leaves them as they were, rather than
// overwriting them with that warehouse's count).
//
// Runs inside the caller's transaction on the caller's thread; a failure is
// thrown so the whole order rolls back.
#pragma once

#include "app/features/pos/models/cart_item.h"
#include "app/models/order_type.h"
#include "app/models/product.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace orvo {

class AppDatabase;

// What a product record holds after the refresh.
struct ProductStockFigures {
    QString productId;
    qint64 stockQuantity = 0;
    qint64 displayStockQuantity = 0;
    QStringList vendorIds;
    QStringList vendorIdTypes;  // "local" or "postgres", parallel to vendorIds

    bool operator==(const ProductStockFigures&) const = default;
};

class OrderStockUpdateService {
public:
    explicit OrderStockUpdateService(AppDatabase& db) : db_(db) {}

    // Whether an order of this kind refreshes product figures at all.
    [[nodiscard]] static bool refreshesStock(OrderType type, bool requireReceivingBeforeStocking);

    // Refreshes every product of `lines` once (the base product of a package
    // product). `vendorId`: the supplier of a purchase order. Products without
    // a live record are left out. Throws BusinessRuleError "Base product not
    // found: <id>" when a package's base product is gone.
    std::vector<ProductStockFigures> updateInventoryFromOrder(const CartLines& lines, OrderType type,
                                                              const std::optional<QString>& vendorId);

    // Puts the new figures into the till's catalogue, found by id at this moment.
    static void applyTo(std::vector<Product>& catalogue, const std::vector<ProductStockFigures>& figures);

private:
    [[nodiscard]] QString productToRefresh(const QString& productId);
    ProductStockFigures refreshProduct(const QString& productId, const QString& warehouseId,
                                       const std::optional<QString>& vendorId);
    void readVendors(ProductStockFigures& figures) const;
    void refreshPackagesOf(const ProductStockFigures& base, std::vector<ProductStockFigures>& out);

    AppDatabase& db_;
};

}  // namespace orvo
