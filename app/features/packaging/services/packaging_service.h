// Package relations between products (`product_packages`): the lookups of the
// till, the inventory and the product page, creating and deleting relations,
// and the rule that keeps every package product's stock at the number of whole
// packages its base product's stock fills. Every write is one transaction.
// Stateless over the database it is given; used on that database's thread.
#pragma once

#include "app/features/packaging/services/product_package.h"
#include "app/models/product.h"

#include <QSet>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace orvo {

class AppDatabase;

class PackagingService {
public:
    explicit PackagingService(AppDatabase& db) : db_(db) {}

    // The one live relation of the package product; none when there is no
    // relation or more than one (such a product is treated as no package).
    [[nodiscard]] std::optional<ProductPackage> getBaseProductForPackage(const QString& packageProductId) const;
    [[nodiscard]] QSet<QString> getAllPackageProductIds() const;
    [[nodiscard]] std::vector<ProductPackage> getPackagesForBaseProduct(const QString& baseProductId) const;
    [[nodiscard]] std::vector<ProductPackage> getPackagesByPackageProductId(const QString& packageProductId) const;
    [[nodiscard]] std::optional<ProductPackage> getPackageById(qint64 id) const;

    // Whether `productId` is, through live relations, a package of `otherId`
    // (a package of it, or a package of one of its packages).
    [[nodiscard]] bool isPackedInto(const QString& productId, const QString& otherId) const;

    // Live products a new package may be built on: neither `excludeProductId`
    // nor any package product, in catalogue order.
    [[nodiscard]] std::vector<Product> baseProductChoices(const QString& excludeProductId) const;

    // Throws BusinessRuleError for a product made a package of itself, a
    // quantity below 1 or a live relation of the same pair; a deleted relation
    // of the pair comes back to life with the new quantity and barcode.
    qint64 createPackage(const QString& packageProductId, const QString& baseProductId, qint64 quantity,
                         const std::optional<QString>& packageBarcode = std::nullopt);
    // Stores `package` as a new product and makes it a package of `baseProductId`,
    // both or neither. Returns the new product id and relation id.
    std::pair<QString, qint64> createPackageProduct(const Product& package, const QString& baseProductId,
                                                    qint64 quantity);
    // Throws BusinessRuleError "Package relationship not found".
    void deletePackage(qint64 id);

    // Package stock rule: each live package of the base gets floor(base stock /
    // quantity) (0 for a quantity below 1). All packages or none: a missing
    // base or package product, or a refused update, is logged and thrown with
    // every figure left as it was (so creating or deleting a relation fails whole).
    void updatePackageQuantities(const QString& baseProductId);

    // A package product of `quantity` units of `base`: price and cost times the
    // quantity, the base's category, type and nothing else.
    [[nodiscard]] static Product packageProductOf(const Product& base, const QString& name, qint64 quantity,
                                                  const std::optional<QString>& barcode);
    [[nodiscard]] static qint64 packagesFromStock(qint64 baseStock, qint64 quantity);

private:
    [[nodiscard]] std::vector<ProductPackage> livePackages(const QString& where, const QString& id) const;

    AppDatabase& db_;
};

}  // namespace orvo
