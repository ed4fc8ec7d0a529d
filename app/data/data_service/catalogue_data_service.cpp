/*
 * Saves what belongs to a product as whole lists: the custom field and vendor link saves compare
 * the given list with the stored rows, then call the single-row methods inside one transaction.
 * Vendor links are marked deleted rather than erased, so adding a pair again revives its old row.
 * Failures in these saves are logged and thrown on, which leaves the transaction before its
 * commit. Category calls pass straight to ProductQueries, and image processing works on bytes
 * alone, without the database.
 */
#include "app/data/data_service/catalogue_data_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service/model_conversions.h"
#include "app/data/queries/product_queries.h"
#include "base/sqlite/transaction.h"
#include "app/models/business_rule_error.h"
#include "app/data/tables/catalogue_tables.h"
#include "app/data/tables/contacts_tables.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QUuid>

#include <stdexcept>

namespace orvo {

namespace {

// Holds the columns that insert and update share. The row id and product id are left out:
// addProductCustomField sets the product id and updateProductCustomField the row id.
db::ProductCustomFieldsCompanion fieldColumns(const CustomField& field)
{
    db::ProductCustomFieldsCompanion row;
    row.fieldName = field.name;
    row.fieldValue = field.value;
    row.fieldType = customFieldTypeName(field.type);
    row.isRequired = field.isRequired;
    row.sortOrder = qint64(field.sortOrder);
    return row;
}

// Runs `fn`, logs a std::exception under `message` and throws the same exception on. Nested calls
// log once per level: a failed addProductVendor inside updateProductVendors is logged by both.
template <typename Fn>
void logged(const char* message, Fn&& fn)
{
    try {
        fn();
    } catch (const std::exception& error) {
        AppLogger::e(QString::fromLatin1(message), error);
        throw;
    }
}

}  // namespace

std::map<QString, std::vector<CustomField>> CatalogueDataService::loadAllProductCustomFields() const
{
    std::map<QString, std::vector<CustomField>> result;
    try {
        for (const auto& row : ProductQueries(db_).getAllProductCustomFields()) {
            result[row.productId].push_back(convert::customField(row));
        }
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading all product custom fields"), error);
        // Rows read before the failure are dropped, so the caller gets every product's fields or
        // none, not a part that looks complete.
        result.clear();
    }
    return result;
}

std::vector<CustomField> CatalogueDataService::loadProductCustomFields(const QString& productId) const
{
    std::vector<CustomField> result;
    try {
        for (const auto& row : ProductQueries(db_).getProductCustomFields(productId)) {
            result.push_back(convert::customField(row));
        }
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading custom fields"), error);
        throw;
    }
    return result;
}

// With stored ids 3 and 5 and a list carrying 5, no id and 9, field 3 is deleted, 5 is updated at
// position 0, and the other two are inserted at positions 1 and 2. An empty list deletes all the
// product's fields.
void CatalogueDataService::saveProductCustomFields(const QString& productId, const std::vector<CustomField>& fields)
{
    logged("Error saving custom fields", [&] {
        sql::Transaction tx(db_.connection());
        // Only this product's own field ids are updates: a field carrying
        // another product's id (a copied form) is a new field of this one.
        QSet<qint64> own;
        for (const auto& stored : ProductQueries(db_).getProductCustomFields(productId)) own.insert(stored.id);
        // The ids that are both stored for this product and still in the list; own ids outside
        // this set are deleted, and list ids outside it are dropped.
        QSet<qint64> kept;
        for (const auto& f : fields) {
            if (f.id && own.contains(*f.id)) kept.insert(*f.id);
        }
        for (const qint64 id : own) {
            if (!kept.contains(id)) deleteProductCustomField(id);
        }
        // Only inserted fields spread to other products. Updated ones do not, so renaming a stored
        // field leaves the other products' field names as they are.
        std::vector<CustomField> inserted;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            CustomField f = fields[i];
            f.sortOrder = int(i);
            // Without this reset, a foreign id would reach updateProductCustomField, which
            // addresses the row by id alone and would overwrite the other product's field.
            if (f.id && !kept.contains(*f.id)) f.id.reset();
            if (f.id) {
                updateProductCustomField(f);
            } else {
                addProductCustomField(productId, f);
                inserted.push_back(f);
            }
        }
        if (!inserted.empty()) {
            ProductQueries queries(db_);
            // This reads the fields of every other product, so it runs only when something was
            // inserted. It shares the transaction with the save, so the copies and the product's
            // own fields are committed together.
            for (const auto& other : queries.getAllProducts()) {
                if (other.id == productId) continue;
                QSet<QString> names;
                for (const auto& f : queries.getProductCustomFields(other.id)) names.insert(f.fieldName.toLower());
                // Taken by value on purpose: the value is cleared for the copy, while `inserted`
                // stays intact for the next product. Type, required flag and sort order go along
                // unchanged.
                for (CustomField f : inserted) {
                    // A name given twice in other letter cases is copied once.
                    if (names.contains(f.name.toLower())) continue;
                    names.insert(f.name.toLower());
                    f.value.clear();
                    addProductCustomField(other.id, f);
                }
            }
        }
        tx.commit();
    });
}

qint64 CatalogueDataService::addProductCustomField(const QString& productId, const CustomField& field)
{
    db::ProductCustomFieldsCompanion row = fieldColumns(field);
    row.productId = productId;
    // An id carried by `field` is ignored, since fieldColumns does not copy it; this is what lets
    // one field be inserted for many products.
    return ProductQueries(db_).addProductCustomField(row);
}

void CatalogueDataService::updateProductCustomField(const CustomField& field)
{
    if (!field.id) throw BusinessRuleError(QStringLiteral("Custom field must have an ID to update"));
    db::ProductCustomFieldsCompanion row = fieldColumns(field);
    row.id = *field.id;
    ProductQueries(db_).updateProductCustomField(row);
}

void CatalogueDataService::deleteProductCustomField(qint64 fieldId)
{
    ProductQueries(db_).deleteProductCustomField(fieldId);
}

// With stored links A and B and a list of B and C, A is marked deleted, C is added and B's row is
// not touched, so B keeps its update time and push state.
void CatalogueDataService::updateProductVendors(const QString& productId, const QStringList& contactIds)
{
    logged("Error updating product vendors", [&] {
        sql::Transaction tx(db_.connection());
        QStringList stored;
        for (const auto& row : db_.connection().query(
                 "SELECT contact_id FROM product_vendors WHERE product_id = ? AND deleted_at IS NULL", {productId})) {
            stored << row.valueAt(0).text();
        }
        for (const auto& id : stored) {
            if (!contactIds.contains(id)) removeProductVendor(productId, id);
        }
        for (const auto& id : contactIds) {
            // An id listed twice is harmless: the second call meets a live link, and the conflict
            // clause changes nothing.
            if (!stored.contains(id)) addProductVendor(productId, id);
        }
        tx.commit();
    });
    AppLogger::i(QStringLiteral("Updated vendors for product %1: %2 vendors").arg(productId).arg(contactIds.size()));
}

// Adding a link that is already live is a no-op, because the update applies only to deleted rows;
// its time and push flag stay. The new UUID is used only when the pair has no row yet, as the
// conflict update does not set the id.
void CatalogueDataService::addProductVendor(const QString& productId, const QString& contactId)
{
    logged("Error adding vendor to product", [&] {
        // The pair is unique: a removed link is revived, keeping its id.
        db_.connection().execute(
            "INSERT INTO product_vendors (id, product_id, contact_id, updated_at, is_pushed) VALUES (?, ?, ?, ?, 0) "
            "ON CONFLICT (product_id, contact_id) DO UPDATE SET deleted_at = NULL, updated_at = excluded.updated_at, "
            "is_pushed = 0 WHERE product_vendors.deleted_at IS NOT NULL",
            {QUuid::createUuid().toString(QUuid::WithoutBraces), productId, contactId,
             sql::DateTime::currentDateTime()});
    });
    AppLogger::i(QStringLiteral("Added vendor %1 to product %2").arg(contactId, productId));
}

// The row stays with its deletion time and is marked unpushed, so the removal itself can still be
// synced. A link already deleted does not match, which keeps its first deletion time.
void CatalogueDataService::removeProductVendor(const QString& productId, const QString& contactId)
{
    logged("Error removing vendor from product", [&] {
        const sql::DateTime now = sql::DateTime::currentDateTime();
        db_.connection().execute("UPDATE product_vendors SET deleted_at = ?, updated_at = ?, is_pushed = 0 "
                                 "WHERE product_id = ? AND contact_id = ? AND deleted_at IS NULL",
                                 {now, now, productId, contactId});
    });
    AppLogger::i(QStringLiteral("Removed vendor %1 from product %2").arg(contactId, productId));
}

std::vector<Contact> CatalogueDataService::getProductVendors(const QString& productId) const
{
    std::vector<Contact> result;
    try {
        // The subquery tests membership, so a contact appears once however the links are ordered;
        // the order comes from the contact's name.
        const auto rows = db_.contacts().select(
            QStringLiteral("WHERE id IN (SELECT contact_id FROM product_vendors WHERE product_id = ? AND deleted_at "
                           "IS NULL) ORDER BY name ASC"),
            {productId});
        for (const auto& row : rows) result.push_back(convert::contact(row));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading product vendors"), error);
        throw;
    }
    return result;
}

// From here to renameSubcategory the methods add no logging: an error from ProductQueries reaches
// the caller as it is.
QStringList CatalogueDataService::loadCategories() const
{
    return ProductQueries(db_).getAllCategories();
}

QStringList CatalogueDataService::getSubcategoriesByCategory(const QString& category) const
{
    return ProductQueries(db_).getSubcategoriesByCategory(category);
}

std::vector<QVariantMap> CatalogueDataService::getCategoriesWithCounts() const
{
    return ProductQueries(db_).getCategoriesWithCounts();
}

std::vector<QVariantMap> CatalogueDataService::getSubcategoriesWithCounts(const QString& category) const
{
    return ProductQueries(db_).getSubcategoriesWithCounts(category);
}

int CatalogueDataService::renameCategory(const QString& oldName, const QString& newName)
{
    const int changed = ProductQueries(db_).renameCategory(oldName, newName);
    return changed;
}

int CatalogueDataService::renameSubcategory(const QString& category, const QString& oldName, const QString& newName)
{
    const int changed = ProductQueries(db_).renameSubcategory(category, oldName, newName);
    return changed;
}

std::optional<QByteArray> CatalogueDataService::loadProductImage(const QString& productId) const
{
    try {
        return ProductQueries(db_).getProductImage(productId);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading product image"), error);
        return std::nullopt;
    }
}

QByteArray CatalogueDataService::processImagePreserveTransparency(const QString& path)
{
    // "assets/logo.png" becomes ":/assets/logo.png", which Qt reads from the resources built into
    // the program; other paths are opened as given.
    QFile file(path.startsWith(QLatin1String("assets/")) ? QStringLiteral(":/") + path : path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(QStringLiteral("Cannot read image %1: %2").arg(path, file.errorString()).toStdString());
    }
    return processImageBytes(file.readAll());
}

QByteArray CatalogueDataService::processImageBytes(const QByteArray& bytes)
{
    QBuffer input;
    input.setData(bytes);
    // QImageReader opens the buffer itself when it is not open yet, so no explicit open is needed
    // here.
    QImageReader reader(&input);
    reader.setAutoTransform(true);  // apply any orientation tag first
    const QImage image = reader.read();
    if (image.isNull() || image.width() <= 0) return bytes;
    // The height follows the width: 800 x 600 becomes 200 x 150. Narrower images are enlarged to
    // 200 as well.
    const QImage resized = image.scaledToWidth(200, Qt::SmoothTransformation);
    QByteArray out;
    QBuffer output(&out);
    output.open(QIODevice::WriteOnly);
    // The test looks at the pixel format, not at the pixels: a fully opaque image with an alpha
    // channel is still saved as PNG. JPEG has no alpha, so transparency would be lost there.
    if (image.hasAlphaChannel())
        resized.save(&output, "PNG");
    else
        resized.save(&output, "JPEG", 85);
    return out;
}

}  // namespace orvo
