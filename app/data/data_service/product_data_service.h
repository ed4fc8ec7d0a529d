// Products of the data service: the catalogue load (without images), create
// and update under the barcode and name rules, stock-only writes, archive and
// restore. A save writes the product, its vendor links and custom fields in
// one transaction: it happens whole or reports failure. Stateless over the
// database it is given; used on that database's thread.
#pragma once

#include "app/models/product.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace orvo {

class AppDatabase;
class ProductQueries;
namespace db {
struct Product;
}

class ProductDataService {
public:
    explicit ProductDataService(AppDatabase& db) : db_(db) {}

    // Live products without images, each with its custom fields: two queries.
    [[nodiscard]] std::vector<Product> loadProducts() const;
    // Archived products with images and custom fields.
    [[nodiscard]] std::vector<Product> loadDeletedProducts() const;
    // One product by id, live or archived, without its custom fields; none when not here.
    [[nodiscard]] std::optional<Product> loadProduct(const QString& id) const;

    // Throws BusinessRuleError when the barcode, or for a product without
    // barcode the name, is taken. The model's own id is ignored.
    QString addProduct(const Product& product);
    void updateProduct(const Product& product, bool markStockAsManuallyAdjusted = true);
    void updateProductStockOnly(const QString& productId, qint64 stockQuantity, qint64 displayStockQuantity,
                                const std::optional<QStringList>& vendorIds);

    // Throws BusinessRuleError "Product not found" when no live product has it.
    [[nodiscard]] QString getProductNameByBarcode(const QString& barcode,
                                                  const std::optional<QString>& excludeProductId = std::nullopt) const;
    // Among live products whose barcode is null, ignoring letter case.
    [[nodiscard]] bool isProductNameAvailable(const QString& name,
                                              const std::optional<QString>& excludeProductId = std::nullopt) const;
    [[nodiscard]] bool isBarcodeAvailable(const QString& barcode,
                                          const std::optional<QString>& excludeProductId = std::nullopt) const;

    // Archives the product with its package relations, package products,
    // price plans and active subscriptions, in one transaction.
    void softDeleteProduct(const QString& productId);
    // Brings back the product alone.
    void restoreProduct(const QString& productId);
    // "packagesAsPackage", "packagesAsBase", "recurringPrices", "activeSubscriptions".
    [[nodiscard]] QVariantMap getProductRelatedDataInfo(const QString& productId) const;

private:
    void checkUnique(const Product& product, const std::optional<QString>& excludeId) const;
    void recalculatePackageQuantities(const QString& baseProductId, qint64 baseStock);
    // The live default warehouse, none without one.
    [[nodiscard]] std::optional<QString> defaultWarehouseId() const;
    // A package product: its stock follows its base product.
    [[nodiscard]] bool isPackage(const QString& productId) const;
    void ensureSchema(const char* operation) const;
    // The products `read` answers, each with its custom fields.
    [[nodiscard]] std::vector<Product> loadWithFields(std::vector<db::Product> (ProductQueries::*read)() const) const;

    AppDatabase& db_;
};

}  // namespace orvo
