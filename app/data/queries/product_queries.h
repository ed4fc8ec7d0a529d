// Hand-written reads and writes of products, their custom fields and the
// categories kept as texts on the products.
#pragma once

#include "app/data/tables/app_database_base.h"
#include "app/data/tables/catalogue_tables.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace orvo {

class ProductQueries {
public:
    explicit ProductQueries(db::AppDatabaseBase& db) : db_(db) {}

    // Live products (no `deleted_at`).
    [[nodiscard]] std::vector<db::Product> getAllProducts() const;
    // Live products read without the image column; the image stays null.
    [[nodiscard]] std::vector<db::Product> getAllProductsWithoutImages() const;
    [[nodiscard]] std::vector<db::Product> getDeletedProducts() const;
    [[nodiscard]] std::optional<QByteArray> getProductImage(const QString& productId) const;
    qint64 addProduct(const db::ProductsCompanion& companion);
    // Insert, or update the row with the same id. A barcode held by another
    // product is refused by its UNIQUE key rather than deleting that product.
    void upsertProduct(const db::ProductsCompanion& companion);

    [[nodiscard]] std::vector<db::ProductCustomField> getAllProductCustomFields() const;
    [[nodiscard]] std::vector<db::ProductCustomField> getProductCustomFields(const QString& productId) const;
    qint64 addProductCustomField(const db::ProductCustomFieldsCompanion& companion);
    int updateProductCustomField(const db::ProductCustomFieldsCompanion& companion);
    int deleteProductCustomField(qint64 id);

    // Distinct non-empty names, archived products included.
    [[nodiscard]] QStringList getAllCategories() const;
    [[nodiscard]] QStringList getSubcategoriesByCategory(const QString& category) const;
    // "categoryName", "productCount", "subcategoryCount", ordered by name.
    [[nodiscard]] std::vector<QVariantMap> getCategoriesWithCounts() const;
    // "subcategoryName", "productCount", ordered by name.
    [[nodiscard]] std::vector<QVariantMap> getSubcategoriesWithCounts(const QString& category) const;
    // Renames on every product carrying the old name and marks those rows for
    // sync; answers the rows changed.
    int renameCategory(const QString& oldName, const QString& newName);
    int renameSubcategory(const QString& category, const QString& oldName, const QString& newName);

private:
    [[nodiscard]] QStringList texts(const char* sql, const sql::Args& args = {}) const;

    db::AppDatabaseBase& db_;
};

}  // namespace orvo
