/*
 * Keeps package relations and the stock of package products in step. Creating or deleting a
 * relation writes its row and then calls updatePackageQuantities inside the same transaction, so a
 * failed recalculation undoes the row as well. Deleted relations stay in the table with a deletion
 * time, and the lookups filter them out. Lookups log a failure and return an empty result, while
 * the writing methods log it and throw it on, so callers of those must be ready for exceptions.
 */
#include "app/features/packaging/services/packaging_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service/catalogue_data_service.h"
#include "app/data/data_service/model_conversions.h"
#include "app/data/data_service/product_data_service.h"
#include "base/sqlite/transaction.h"
#include "app/data/tables/catalogue_tables.h"
#include "app/models/business_rule_error.h"

#include <cmath>
#include <limits>

namespace orvo {

namespace {

// Creation time and the pushed flag are not carried over, so a ProductPackage cannot be written
// back as a full row.
ProductPackage packageFromRow(const db::ProductPackage& row)
{
    ProductPackage p;
    p.id = row.id;
    p.remoteId = row.remoteId;
    p.packageProductId = row.packageProductId;
    p.baseProductId = row.baseProductId;
    p.quantity = row.quantity;
    p.packageBarcode = row.packageBarcode;
    p.updatedAt = convert::toQ(row.updatedAt);
    p.deletedAt = convert::toQ(row.deletedAt);
    return p;
}

}  // namespace

// `where` is pasted into the SQL and must be a fixed clause starting with WHERE and holding one
// placeholder, to which `id` is bound. A clause with OR would need parentheses, because the
// appended AND binds tighter.
std::vector<ProductPackage> PackagingService::livePackages(const QString& where, const QString& id) const
{
    std::vector<ProductPackage> result;
    for (const auto& row : db_.productPackages().select(where + QStringLiteral(" AND deleted_at IS NULL ORDER BY id"),
                                                         {id}))
        result.push_back(packageFromRow(row));
    return result;
}

std::optional<ProductPackage> PackagingService::getBaseProductForPackage(const QString& packageProductId) const
{
    try {
        const auto rows = livePackages(QStringLiteral("WHERE package_product_id = ?"), packageProductId);
        // Caught just below: an ambiguous package is logged and then reported like one without a
        // relation.
        if (rows.size() > 1) throw std::runtime_error("More than one base product for one package product");
        if (rows.empty()) return std::nullopt;
        return rows.front();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting base product for package"), error);
        return std::nullopt;
    }
}

// A product with several live relations appears once, since the result is a set.
QSet<QString> PackagingService::getAllPackageProductIds() const
{
    QSet<QString> ids;
    try {
        for (const auto& row : db_.productPackages().select(QStringLiteral("WHERE deleted_at IS NULL")))
            ids.insert(row.packageProductId);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting all package product IDs"), error);
        // Drops what was gathered before the failure, so the caller gets the full set or an empty
        // one, never a part.
        ids.clear();
    }
    return ids;
}

std::vector<ProductPackage> PackagingService::getPackagesForBaseProduct(const QString& baseProductId) const
{
    try {
        return livePackages(QStringLiteral("WHERE base_product_id = ?"), baseProductId);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting packages for base product"), error);
        return {};
    }
}

std::vector<ProductPackage> PackagingService::getPackagesByPackageProductId(const QString& packageProductId) const
{
    try {
        return livePackages(QStringLiteral("WHERE package_product_id = ?"), packageProductId);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting packages by package product ID"), error);
        return {};
    }
}

// A deleted relation counts as not found, although its row still exists.
std::optional<ProductPackage> PackagingService::getPackageById(qint64 id) const
{
    try {
        const auto row = db_.productPackages().selectOne(QStringLiteral("WHERE id = ? AND deleted_at IS NULL"), {id});
        AppLogger::i(QStringLiteral("Package query result for ID %1: %2").arg(id).arg(row ? "found" : "not found"));
        if (!row) return std::nullopt;
        return packageFromRow(*row);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting package by ID"), error);
        return std::nullopt;
    }
}

// The package ids are read once up front rather than queried per product. This filter is narrower
// than createPackage, which accepts a package as a base as long as no loop results.
std::vector<Product> PackagingService::baseProductChoices(const QString& excludeProductId) const
{
    const QSet<QString> packages = getAllPackageProductIds();
    std::vector<Product> offered;
    for (Product& p : ProductDataService(db_).loadProducts()) {
        if (p.id == excludeProductId || packages.contains(p.id)) continue;
        offered.push_back(std::move(p));
    }
    return offered;
}

// With a box of packs and a pack of bottles, asking whether the box is packed into the bottle
// first finds the pack, then the pack's base, the bottle, and returns true. The starting product
// itself is not compared, so equal ids give false unless a stored loop leads back.
bool PackagingService::isPackedInto(const QString& productId, const QString& otherId) const
{
    // Up through the bases of the bases; `seen` ends a loop already stored.
    QSet<QString> seen;
    // Used as a stack; the order of the visits does not affect the answer.
    std::vector<QString> next{productId};
    while (!next.empty()) {
        const QString id = next.back();
        next.pop_back();
        if (seen.contains(id)) continue;
        seen.insert(id);
        for (const ProductPackage& relation : getPackagesByPackageProductId(id)) {
            if (relation.baseProductId == otherId) return true;
            next.push_back(relation.baseProductId);
        }
    }
    return false;
}

// The new row is checked, written and followed by a stock recalculation. Failures of the rules and
// of the database both leave through the catch, which logs them and throws the same exception on.
qint64 PackagingService::createPackage(const QString& packageProductId, const QString& baseProductId, qint64 quantity,
                                       const std::optional<QString>& packageBarcode)
{
    AppLogger::i(QStringLiteral("Creating package: packageProductId=%1, baseProductId=%2, quantity=%3")
                     .arg(packageProductId, baseProductId)
                     .arg(quantity));
    try {
        if (packageProductId == baseProductId)
            throw BusinessRuleError(QStringLiteral("A product cannot be a package of itself"));
        // The server keeps the units per package as a 32-bit integer: more would never go up.
        if (quantity < 1 || quantity > std::numeric_limits<qint32>::max())
            throw BusinessRuleError(QStringLiteral("Please enter a valid quantity"));
        // The arguments are swapped on purpose: a loop arises when the intended base is already
        // made, directly or further up, of the intended package. Making a bottle a package of a
        // box of bottles is refused here.
        if (isPackedInto(baseProductId, packageProductId))
            throw BusinessRuleError(QStringLiteral("A package cannot be made of its own package"));
        sql::Transaction tx(db_.connection());
        // No filter on deleted_at here: a deleted row of the pair must be found too, to be reused
        // instead of inserted a second time.
        const auto existing = db_.productPackages().selectOne(
            QStringLiteral("WHERE package_product_id = ? AND base_product_id = ?"), {packageProductId, baseProductId});
        if (existing && !existing->deletedAt)
            throw BusinessRuleError(QStringLiteral("Package relationship already exists for these products"));
        const sql::DateTime now = sql::DateTime::currentDateTime();
        db::ProductPackagesCompanion row;
        row.packageBarcode = packageBarcode;
        row.quantity = quantity;
        row.updatedAt = now;
        // Assigned although empty, so that a returning row has its deletion time overwritten with
        // null.
        row.deletedAt = std::optional<sql::DateTime>();
        row.isPushed = false;
        qint64 id = 0;
        if (existing) {
            // The pair keeps its unique row after a delete: the relation comes back on it.
            row.id = existing->id;
            db_.productPackages().updateByKey(row);
            id = existing->id;
        } else {
            row.packageProductId = packageProductId;
            row.baseProductId = baseProductId;
            row.createdAt = now;
            id = db_.productPackages().insert(row);
        }
        // Has to follow the write, so that the new relation is among the live ones and its package
        // product gets its stock at once.
        updatePackageQuantities(baseProductId);
        tx.commit();
        AppLogger::i(QStringLiteral("Package relationship created with ID: %1").arg(id));
        return id;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error creating package"), error);
        throw;
    }
}

// The outer transaction spans both steps, with createPackage opening its own inside it. If the
// relation is refused, leaving without the commit takes the new product back as well. The
// product's barcode is also stored on the relation.
std::pair<QString, qint64> PackagingService::createPackageProduct(const Product& package, const QString& baseProductId,
                                                                  qint64 quantity)
{
    sql::Transaction tx(db_.connection());
    const QString productId = ProductDataService(db_).addProduct(package);
    const qint64 relationId = createPackage(productId, baseProductId, quantity, package.barcode);
    tx.commit();
    return {productId, relationId};
}

// Marks the row as deleted instead of removing it, which is what lets createPackage revive the
// pair later under the same id.
void PackagingService::deletePackage(qint64 id)
{
    AppLogger::i(QStringLiteral("Deleting package relationship: %1").arg(id));
    try {
        sql::Transaction tx(db_.connection());
        const auto row = db_.productPackages().findByKey(id);
        if (!row) throw BusinessRuleError(QStringLiteral("Package relationship not found"));
        const sql::DateTime now = sql::DateTime::currentDateTime();
        db::ProductPackagesCompanion change;
        change.id = id;
        change.deletedAt = std::optional<sql::DateTime>(now);
        change.updatedAt = now;
        change.isPushed = false;
        db_.productPackages().updateByKey(change);
        // The relation is no longer live at this point, so the recalculation covers the base's
        // remaining packages and leaves the detached product's last stock figure alone.
        updatePackageQuantities(row->baseProductId);
        tx.commit();
        AppLogger::i(QStringLiteral("Package relationship deleted: %1").arg(id));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error deleting package"), error);
        throw;
    }
}

// A stock of 25 with 6 per package gives 4. Floor rounds down below zero too: -5 with 6 gives -1,
// where integer division would give 0.
qint64 PackagingService::packagesFromStock(qint64 baseStock, qint64 quantity)
{
    if (quantity < 1) return 0;
    return qint64(std::floor(double(baseStock) / double(quantity)));
}

// Reads the base's stock once, then walks its live packages and saves those whose figures differ.
// It opens its own transaction, so it can be called alone or from within createPackage and
// deletePackage.
void PackagingService::updatePackageQuantities(const QString& baseProductId)
{
    AppLogger::i(QStringLiteral("Recalculating package quantities for base product: ") + baseProductId);
    try {
        // All packages of the base or none: a failing one leaves every figure as it was.
        sql::Transaction tx(db_.connection());
        // A deleted base counts as missing and ends in the exception below, even if it has no
        // packages to update.
        const auto base = db_.products().selectOne(QStringLiteral("WHERE id = ? AND deleted_at IS NULL"),
                                                   {baseProductId});
        if (!base) throw std::runtime_error(("Base product not found: " + baseProductId).toStdString());
        CatalogueDataService catalogue(db_);
        ProductDataService products(db_);
        for (const ProductPackage& relation : getPackagesForBaseProduct(baseProductId)) {
            const qint64 n = packagesFromStock(base->stockQty, relation.quantity);
            const auto row = db_.products().selectOne(QStringLiteral("WHERE id = ? AND deleted_at IS NULL"),
                                                      {relation.packageProductId});
            if (!row)
                throw std::runtime_error(("Package product not found: " + relation.packageProductId).toStdString());
            // Both figures must match before the save is skipped; a product whose displayed stock
            // alone is off is still rewritten.
            if (row->stockQty == n && row->displayStockQty == n) continue;
            // The custom fields are loaded because the save below takes a whole Product, not just
            // the two changed figures.
            Product package = convert::product(*row, catalogue.loadProductCustomFields(row->id));
            // The links are the vendors: a save with the row's own list would drop them.
            package.vendorIds.clear();
            package.vendorIdTypes.clear();
            // The two lists run in parallel, one type per id, so a vendor without an id must add
            // to neither.
            for (const Contact& vendor : catalogue.getProductVendors(row->id)) {
                if (!vendor.id) continue;
                package.vendorIds << *vendor.id;
                package.vendorIdTypes << (vendor.remoteId ? QStringLiteral("postgres") : QStringLiteral("local"));
            }
            package.stockQuantity = n;
            package.displayStockQuantity = n;
            products.updateProduct(package, false);
            AppLogger::i(QStringLiteral("Updated package product %1 quantity to %2 (base: %3, items per package: %4)")
                             .arg(package.name)
                             .arg(n)
                             .arg(base->stockQty)
                             .arg(relation.quantity));
        }
        tx.commit();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error updating package quantities"), error);
        throw;
    }
    AppLogger::i(QStringLiteral("Finished recalculating package quantities for base product: ") + baseProductId);
}

// Only builds the value; nothing is stored. Twelve units of a base priced 1.50 with cost 1.00 give
// a price of 18 and a cost of 12. The barcode is the one passed in, not the base's, and the stock
// is left for updatePackageQuantities to fill once the relation exists.
Product PackagingService::packageProductOf(const Product& base, const QString& name, qint64 quantity,
                                           const std::optional<QString>& barcode)
{
    Product p;
    p.name = name;
    p.price = base.price * double(quantity);
    p.cost = base.cost * double(quantity);
    p.barcode = barcode;
    p.categoryName = base.categoryName;
    p.subcategoryName = base.subcategoryName;
    p.type = base.type;
    return p;
}

}  // namespace orvo
