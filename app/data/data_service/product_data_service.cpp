/*
 * Reads products for the catalogue and saves, archives and restores them together with what hangs
 * on them: vendor links, custom fields, warehouse stock, package products, price plans and
 * subscriptions. List reads go through one helper that joins rows and custom fields in memory. A
 * full save first passes the uniqueness check; an update then compares model and row, and leaves
 * the product row alone when they agree. Edited stock is recorded as a move into the default
 * warehouse, so that warehouse's figure has to be read before anything is written. Product writes
 * clear the pushed mark, which leaves the row to be sent again.
 */
#include "app/data/data_service/product_data_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service/catalogue_data_service.h"
#include "app/data/data_service/model_conversions.h"
#include "app/data/data_service/stock_adjustment_recorder.h"
#include "app/data/queries/product_queries.h"
#include "app/data/queries/stock_queries.h"
#include "app/data/queries/warehouse_queries.h"
#include "base/sqlite/transaction.h"
#include "app/models/business_rule_error.h"
#include "app/data/tables/catalogue_tables.h"

#include <QUuid>

#include <algorithm>
#include <cmath>

namespace orvo {

namespace {

// Null, empty and whitespace-only texts all count as blank, so a barcode of two spaces follows the
// rules for products without barcode.
bool blank(const std::optional<QString>& v)
{
    return !v || v->trimmed().isEmpty();
}

// The columns a product save writes; custom fields and vendor texts are kept
// in their own tables, and a model without image keeps the stored image.
db::ProductsCompanion productColumns(const Product& p)
{
    // The id is left for the caller: addProduct gives a new one, updateProduct the model's. What
    // stays unset here, such as the manual adjustment flag, is not written unless the caller sets
    // it.
    db::ProductsCompanion row;
    row.name = p.name;
    row.price = p.price;
    row.cost = p.cost;
    // A blank barcode is no barcode: two blanks must not collide as equal values.
    row.barcode = blank(p.barcode) ? std::optional<QString>() : p.barcode;
    row.qrCode = p.qrCode;
    row.categoryName = p.categoryName;
    row.subcategoryName = p.subcategoryName;
    row.stockQty = p.stockQuantity;
    row.displayStockQty = p.displayStockQuantity;
    row.isActive = p.isActive;
    row.type = productTypeName(p.type);
    row.isRecurring = p.isRecurring;
    row.updatedAt = sql::DateTime::currentDateTime();
    row.isPushed = false;
    if (p.image) row.image = p.image;
    return row;
}

// Decides whether updateProduct writes the product row and its vendor links. Custom fields are not
// compared, so updateProduct saves them whatever the answer. A column added to productColumns has
// to be compared here too, or an edit of that column alone would be skipped.
bool sameAsStored(const db::Product& row, const Product& p)
{
    const auto trimmedOrNull = [](const std::optional<QString>& v) {
        return blank(v) ? std::optional<QString>() : std::optional<QString>(v->trimmed());
    };
    // Both vendor lists are sorted before they are compared, so a stored B, A equals a model's A,
    // B. A stored text that is null or no JSON array reads as an empty list.
    QStringList storedVendors = convert::jsonTextList(row.vendorIds, QString());
    QStringList vendors = p.vendorIds;
    storedVendors.sort();
    vendors.sort();
    // Outer spaces in name and barcode are ignored and a null QR code equals an empty one.
    // Changing only "Tea" to "Tea " therefore leaves the stored row as it is.
    return trimmedOrNull(row.barcode) == trimmedOrNull(p.barcode) &&
           row.qrCode.value_or(QString()) == p.qrCode.value_or(QString()) && row.name.trimmed() == p.name.trimmed() &&
           row.price == p.price && row.cost == p.cost && row.categoryName == p.categoryName &&
           row.subcategoryName == p.subcategoryName && row.stockQty == p.stockQuantity &&
           row.displayStockQty == p.displayStockQuantity && row.isActive == p.isActive && storedVendors == vendors && row.image == p.image &&
           row.isRecurring == p.isRecurring && row.type == productTypeName(p.type);
}

std::map<QString, std::vector<CustomField>> fieldsByProduct(AppDatabase& db)
{
    return CatalogueDataService(db).loadAllProductCustomFields();
}

// `id` is the one value bound, so the query must hold exactly one placeholder. No row or a null
// answer counts as 0.
qint64 countOf(AppDatabase& db, const char* sql, const QString& id)
{
    const auto v = db.connection().queryValue(sql, {id});
    return v && !v->isNull() ? v->integer() : 0;
}

}  // namespace

// `operation` is appended to the log text as it stands, hence the leading space in the callers'
// texts. The error is thrown on, so a save stops before it has written a row.
void ProductDataService::ensureSchema(const char* operation) const
{
    try {
        db_.ensureProductsTableSchema();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Failed to ensure products table schema") + QString::fromLatin1(operation), error);
        throw;
    }
}

std::vector<Product> ProductDataService::loadProducts() const
{
    return loadWithFields(&ProductQueries::getAllProductsWithoutImages);
}

std::vector<Product> ProductDataService::loadWithFields(
    std::vector<db::Product> (ProductQueries::*read)() const) const
{
    try {
        // A schema failure is already logged by ensureSchema. It is dropped here so that the read
        // is still tried; an error of the read itself reaches the caller.
        ensureSchema("");
    } catch (const std::exception&) {
    }
    const auto rows = (ProductQueries(db_).*read)();
    // One read brings the custom fields grouped by product id, in place of a query for each
    // product in the loop.
    auto fields = fieldsByProduct(db_);
    std::vector<Product> result;
    result.reserve(rows.size());
    for (const auto& row : rows) {
        auto it = fields.find(row.id);
        // The fields are moved out of the map, which relies on `read` answering each id once: a
        // second row with the same id would get an empty list.
        result.push_back(convert::product(row, it == fields.end() ? std::vector<CustomField>{} : std::move(it->second)));
    }
    return result;
}

std::optional<Product> ProductDataService::loadProduct(const QString& id) const
{
    const auto row = db_.products().findByKey(id);
    if (!row) return std::nullopt;
    // The custom field list is empty here even when the product has some, and updateProduct hands
    // a model's list on as it stands. Fill it before saving such a model.
    return convert::product(*row, {});
}

std::vector<Product> ProductDataService::loadDeletedProducts() const
{
    return loadWithFields(&ProductQueries::getDeletedProducts);
}

// Compares the exact text among live products; archived ones are left to checkUnique.
bool ProductDataService::isBarcodeAvailable(const QString& barcode,
                                            const std::optional<QString>& excludeProductId) const
{
    ensureSchema(" during isBarcodeAvailable");
    // Each placeholder takes its own value, so the excluded id is bound twice. With null the first
    // test holds for all rows and nothing is excluded.
    return !db_.connection()
                .queryValue("SELECT id FROM products WHERE deleted_at IS NULL AND barcode = ? "
                            "AND (? IS NULL OR id != ?) LIMIT 1",
                            {barcode, excludeProductId, excludeProductId})
                .has_value();
}

bool ProductDataService::isProductNameAvailable(const QString& name,
                                                const std::optional<QString>& excludeProductId) const
{
    ensureSchema(" during isProductNameAvailable");
    // Letter case is folded in Qt, since SQLite's own lower() handles only ASCII letters by
    // default: "CAFÉ" and "café" are the same name here. Spaces are not trimmed.
    const QString lower = name.toLower();
    // The null test is enough to find products without barcode saved here, because productColumns
    // stores a blank barcode as null.
    for (const auto& row : db_.products().select(
             QStringLiteral("WHERE deleted_at IS NULL AND barcode IS NULL AND (? IS NULL OR id != ?)"),
             {excludeProductId, excludeProductId})) {
        if (row.name.toLower() == lower) return false;
    }
    return true;
}

QString ProductDataService::getProductNameByBarcode(const QString& barcode,
                                                    const std::optional<QString>& excludeProductId) const
{
    const auto name = db_.connection().queryValue(
        "SELECT name FROM products WHERE deleted_at IS NULL AND barcode = ? AND (? IS NULL OR id != ?) LIMIT 1",
        {barcode, excludeProductId, excludeProductId});
    // checkUnique calls this after isBarcodeAvailable has found a row under the same conditions,
    // so there a name is expected. Other callers must be ready for the exception.
    if (!name) throw BusinessRuleError(QStringLiteral("Product not found"));
    return name->text();
}

// The server keeps barcodes, and the names of products without barcode,
// unique over archived rows too (and this file keeps barcodes so): an
// archived product's barcode or name is refused here with the business
// message, before the file or a later push refuses it.
void ProductDataService::checkUnique(const Product& product, const std::optional<QString>& excludeId) const
{
    if (!blank(product.barcode)) {
        // Taken untrimmed, the form in which productColumns stores it.
        const QString& barcode = *product.barcode;
        if (!isBarcodeAvailable(barcode, excludeId)) {
            throw BusinessRuleError(QStringLiteral("Barcode \"%1\" is already used by product: \"%2\"")
                                        .arg(barcode, getProductNameByBarcode(barcode, excludeId)));
        }
        // Live products have been ruled out above; this looks at the archived ones, to give a
        // message that points to restoring.
        const auto archived = db_.connection().queryValue(
            "SELECT name FROM products WHERE deleted_at IS NOT NULL AND barcode = ? AND (? IS NULL OR id != ?) "
            "LIMIT 1",
            {barcode, excludeId, excludeId});
        if (archived) {
            throw BusinessRuleError(QStringLiteral("Barcode \"%1\" is already used by the archived product \"%2\". "
                                                   "Restore that product or use another barcode.")
                                        .arg(barcode, archived->text()));
        }
        // With a barcode the name is not checked: two products may share a name as long as each
        // has its own barcode.
        return;
    }
    if (!isProductNameAvailable(product.name, excludeId)) {
        throw BusinessRuleError(QStringLiteral("Product name \"%1\" is already used by another product without "
                                               "barcode. Products without barcodes must have unique names.")
                                    .arg(product.name));
    }
    // The same case-folded comparison as isProductNameAvailable, this time over archived rows.
    const QString lower = product.name.toLower();
    for (const auto& row : db_.products().select(
             QStringLiteral("WHERE deleted_at IS NOT NULL AND barcode IS NULL AND (? IS NULL OR id != ?)"),
             {excludeId, excludeId})) {
        if (row.name.toLower() != lower) continue;
        throw BusinessRuleError(QStringLiteral("Product name \"%1\" is already used by an archived product "
                                               "without barcode. Restore that product or choose another name.")
                                    .arg(product.name));
    }
}

QString ProductDataService::addProduct(const Product& product)
{
    // The schema and uniqueness checks come before the transaction, so a refused product leaves
    // nothing to undo.
    ensureSchema(" during addProduct");
    checkUnique(product, std::nullopt);
    // The id is made here and returned; an id already in the model is ignored.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        sql::Transaction tx(db_.connection());
        db::ProductsCompanion row = productColumns(product);
        row.id = id;
        // The default warehouse's row first, from nothing: the opening stock is a move into it.
        const std::optional<QString> warehouseId =
            product.displayStockQuantity != 0 ? std::optional<QString>(WarehouseQueries(db_).getDefaultWarehouse().id)
                                              : defaultWarehouseId();
        // With an opening stock of zero a missing default warehouse is accepted: `warehouseId` is
        // then empty, and both this row and the opening move are skipped.
        if (warehouseId) StockQueries(db_).ensureWarehouseStockRow(*warehouseId, id);
        ProductQueries(db_).addProduct(row);
        CatalogueDataService catalogue(db_);
        if (!product.vendorIds.isEmpty()) catalogue.updateProductVendors(id, product.vendorIds);
        if (!product.customFields.empty()) catalogue.saveProductCustomFields(id, product.customFields);
        // Its stock lives in the default warehouse from the start, as a move
        // into it that reaches the server like any other.
        if (warehouseId)
            (void)StockAdjustmentRecorder(db_).record(*warehouseId, {{id, product.displayStockQuantity}},
                                                      QStringLiteral("Opening stock"));
        // Until this line nothing is final: an exception in any step above leaves neither the
        // product nor its links, fields or stock move.
        tx.commit();
    }
    return id;
}

void ProductDataService::updateProduct(const Product& product, bool markStockAsManuallyAdjusted)
{
    ensureSchema(" during updateProduct");
    sql::Transaction tx(db_.connection());
    // Read before any write, because the change flags below compare against the old figures.
    const auto stored = db_.products().findByKey(product.id);
    checkUnique(product, product.id);
    // A product with no stored row counts as changed and is inserted further down. Its two stock
    // flags stay false, so that path records no stock move.
    const bool changed = !stored || !sameAsStored(*stored, product);
    const bool stockChanged = stored && stored->stockQty != product.stockQuantity;
    const bool displayChanged = stored && stored->displayStockQty != product.displayStockQuantity;
    // The default warehouse's figure before the product's own figures change:
    // an edited stock is the move from it. A package product moves nothing:
    // its figures follow its base product's.
    std::optional<QString> warehouseId;
    // The warehouse is looked up only for a real stock change, so an edit of the name or price
    // does not depend on there being one.
    if (stored && (stockChanged || displayChanged)) {
        warehouseId = WarehouseQueries(db_).getDefaultWarehouse().id;
        if (isPackage(product.id)) warehouseId.reset();
    }
    if (warehouseId) StockQueries(db_).ensureWarehouseStockRow(*warehouseId, product.id);
    // The move is the difference to the warehouse's own figure, not to the product's old one. With
    // 9 in the warehouse and a new display stock of 12, +3 is recorded, even if the product row
    // said 10.
    const qint64 before = warehouseId ? StockQueries(db_).getWarehouseStock(product.id, *warehouseId) : 0;
    CatalogueDataService catalogue(db_);
    if (changed) {
        db::ProductsCompanion row = productColumns(product);
        row.id = product.id;
        row.remoteId = product.remoteId;
        // The flag is set but never cleared here: an update without a stock change leaves it as
        // stored.
        if (stockChanged && markStockAsManuallyAdjusted) row.stockManuallyAdjusted = true;
        if (stored)
            db_.products().updateByKey(row);
        else
            ProductQueries(db_).upsertProduct(row);
        catalogue.updateProductVendors(product.id, product.vendorIds);
    }
    // Outside the `changed` test, because sameAsStored does not see custom fields and an edit of
    // those alone must still be saved.
    catalogue.saveProductCustomFields(product.id, product.customFields);
    if (changed && (stockChanged || displayChanged)) {
        // Packages follow the stock quantity, not the display quantity, so a change of the display
        // figure alone leaves them as they are.
        if (stockChanged) recalculatePackageQuantities(product.id, product.stockQuantity);
        if (warehouseId)
            (void)StockAdjustmentRecorder(db_).record(*warehouseId, {{product.id, product.displayStockQuantity - before}},
                                                      QStringLiteral("Stock edited"));
        AppLogger::i(QStringLiteral("Updated warehouse stock for product %1 in default warehouse: %2")
                         .arg(product.id)
                         .arg(product.displayStockQuantity));
    }
    tx.commit();
}

bool ProductDataService::isPackage(const QString& productId) const
{
    return db_.connection()
        .queryValue("SELECT 1 FROM product_packages WHERE package_product_id = ? AND deleted_at IS NULL LIMIT 1",
                    {productId})
        .has_value();
}

std::optional<QString> ProductDataService::defaultWarehouseId() const
{
    // Should several live warehouses carry the default mark, the lowest rowid wins, which keeps
    // the choice stable between calls.
    const auto warehouse = db_.connection().queryValue(
        "SELECT id FROM warehouses WHERE is_default = 1 AND deleted_at IS NULL ORDER BY rowid LIMIT 1");
    // Without a default warehouse the product's own figures are all there is.
    if (!warehouse || warehouse->isNull()) return std::nullopt;
    return warehouse->text();
}

// Writes how many whole packages the base stock can fill to both stock figures of each package
// product. Runs inside updateProduct's transaction, so base and packages change together.
void ProductDataService::recalculatePackageQuantities(const QString& baseProductId, qint64 baseStock)
{
    const auto packages = db_.productPackages().select(
        QStringLiteral("WHERE base_product_id = ? AND deleted_at IS NULL"), {baseProductId});
    for (const auto& package : packages) {
        // Rounds down, also below zero: a base stock of 17 in packages of 5 gives 3, and -3 in
        // packages of 2 gives -2. A quantity below 1 gives 0, which also keeps the division from
        // zero.
        const qint64 units = package.quantity < 1
                                 ? 0
                                 : qint64(std::floor(double(baseStock) / double(package.quantity)));
        db_.connection().execute("UPDATE products SET stock_qty = ?, display_stock_qty = ?, updated_at = ?, "
                                 "is_pushed = 0 WHERE id = ?",
                                 {units, units, sql::DateTime::currentDateTime(), package.packageProductId});
    }
}

// Sets both figures as given. Unlike updateProduct it records no warehouse move, recalculates no
// packages and does not set the manual adjustment flag.
void ProductDataService::updateProductStockOnly(const QString& productId, qint64 stockQuantity,
                                                qint64 displayStockQuantity, const std::optional<QStringList>& vendorIds)
{
    sql::Transaction tx(db_.connection());
    db::ProductsCompanion row;
    row.id = productId;
    row.stockQty = stockQuantity;
    row.displayStockQty = displayStockQuantity;
    row.updatedAt = sql::DateTime::currentDateTime();
    row.isPushed = false;
    db_.products().updateByKey(row);
    // A null or an empty list leaves the vendor links alone, so links cannot be removed through
    // this method.
    if (vendorIds && !vendorIds->isEmpty()) CatalogueDataService(db_).updateProductVendors(productId, *vendorIds);
    tx.commit();
}

void ProductDataService::softDeleteProduct(const QString& productId)
{
    ensureSchema(" during softDeleteProduct");
    try {
        sql::Transaction tx(db_.connection());
        // One time is used for all the statements, so everything archived together carries the
        // same mark.
        const sql::DateTime now = sql::DateTime::currentDateTime();
        auto& c = db_.connection();
        // Package products built on this product go with it.
        c.execute("UPDATE products SET deleted_at = ?, updated_at = ?, is_pushed = 0 WHERE deleted_at IS NULL AND "
                  "(id = ? OR id IN (SELECT package_product_id FROM product_packages WHERE base_product_id = ? "
                  "AND deleted_at IS NULL))",
                  {now, now, productId, productId});
        // Has to come after the products update, whose subquery finds the package products through
        // relations that are still live. Marked first, they would no longer be found.
        c.execute("UPDATE product_packages SET deleted_at = ?, updated_at = ?, is_pushed = 0 WHERE deleted_at IS NULL "
                  "AND (package_product_id = ? OR base_product_id = ?)",
                  {now, now, productId, productId});
        c.execute("UPDATE recurring_prices SET deleted_at = ?, updated_at = ?, is_pushed = 0 WHERE deleted_at IS NULL "
                  "AND product_id = ?",
                  {now, now, productId});
        // Subscriptions are cancelled, not marked deleted, and those already cancelled keep their
        // earlier time.
        c.execute("UPDATE subscriptions SET is_active = 0, cancelled_at = ?, updated_at = ?, is_pushed = 0 "
                  "WHERE is_active = 1 AND cancelled_at IS NULL AND deleted_at IS NULL AND product_id = ?",
                  {now, now, productId});
        tx.commit();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error soft deleting product ") + productId, error);
        throw;
    }
    AppLogger::i(QStringLiteral("Soft deleted product ") + productId);
}

void ProductDataService::restoreProduct(const QString& productId)
{
    ensureSchema(" during restoreProduct");
    try {
        // Only the product row is touched: archived relations, package products and price plans
        // stay archived, and subscriptions stay cancelled. There is no uniqueness check here;
        // checkUnique refuses saves that would take an archived product's barcode or name.
        db_.products().updateByKey(convert::deletionMark<db::ProductsCompanion>(productId, false));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error restoring product ") + productId, error);
        throw;
    }
    AppLogger::i(QStringLiteral("Restored product ") + productId);
}

QVariantMap ProductDataService::getProductRelatedDataInfo(const QString& productId) const
{
    // The keys are set to 0 at the start, so the caller finds all of them even when a count fails.
    QVariantMap info{{QStringLiteral("packagesAsPackage"), 0},
                     {QStringLiteral("packagesAsBase"), 0},
                     {QStringLiteral("recurringPrices"), 0},
                     {QStringLiteral("activeSubscriptions"), 0}};
    try {
        info[QStringLiteral("packagesAsPackage")] = countOf(
            db_, "SELECT COUNT(*) FROM product_packages WHERE package_product_id = ? AND deleted_at IS NULL", productId);
        info[QStringLiteral("packagesAsBase")] = countOf(
            db_, "SELECT COUNT(*) FROM product_packages WHERE base_product_id = ? AND deleted_at IS NULL", productId);
        info[QStringLiteral("recurringPrices")] = countOf(
            db_, "SELECT COUNT(*) FROM recurring_prices WHERE product_id = ? AND deleted_at IS NULL", productId);
        // A subscription without end date counts as active; one with an end date counts only while
        // that lies in the future.
        info[QStringLiteral("activeSubscriptions")] =
            countOf(db_,
                    "SELECT COUNT(*) FROM subscriptions WHERE product_id = ? AND is_active = 1 AND cancelled_at IS "
                    "NULL AND deleted_at IS NULL AND (end_date IS NULL OR end_date > strftime('%s', 'now'))",
                    productId);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting product related data info"), error);
        // Counts made before the failure are put back to 0 too, so a half-filled answer is never
        // returned. Zeros can thus also mean that counting failed.
        for (auto it = info.begin(); it != info.end(); ++it) it.value() = 0;
    }
    return info;
}

}  // namespace orvo
