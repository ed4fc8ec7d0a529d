/*
 * Keeps products and their custom fields, partly through the database's table objects and partly
 * with SQL run straight on its connection. Whole rows and companions go through the table objects;
 * the image-free list, the single image, the category figures and the renames use SQL. A category
 * has no row of its own here: it exists as long as some product carries its text, so listing
 * categories means grouping products and renaming one means updating products.
 */
#include "app/data/queries/product_queries.h"
#include "app/data/tables/catalogue_tables.h"

namespace orvo {

namespace {

// Every products column but the image, in table order.
constexpr const char* kColumnsWithoutImage =
    "id, remote_id, barcode, qr_code, name, price, cost, subcategory_name, category_name, stock_qty, "
    "display_stock_qty, is_active, custom_fields, vendor_ids, vendor_id_types, type, is_recurring, updated_at, "
    "deleted_at, is_pushed, stock_manually_adjusted";

// Tests for NULL before reading, so a missing text answers nullopt and stays distinct from a
// stored empty one.
std::optional<QString> optText(const sql::Statement& st, int i)
{
    return st.isNull(i) ? std::nullopt : std::optional<QString>(st.columnText(i));
}

// Reads by position: each index is the place of a name in kColumnsWithoutImage, counted from 0, so
// name is 4 and stock_manually_adjusted is 20. A column added or moved in that list must be added
// or moved here too, or later fields take their neighbours' values.
db::Product readWithoutImage(const sql::Statement& st)
{
    db::Product p;
    p.id = st.columnText(0);
    p.remoteId = st.optionalInt(1, "remote_id");
    p.barcode = optText(st, 2);
    p.qrCode = optText(st, 3);
    p.name = st.columnText(4);
    p.price = st.columnDouble(5);
    p.cost = st.columnDouble(6);
    p.subcategoryName = optText(st, 7);
    p.categoryName = optText(st, 8);
    p.stockQty = st.columnInt64(9);
    p.displayStockQty = st.columnInt64(10);
    p.isActive = st.columnInt64(11) != 0;
    p.customFields = optText(st, 12);
    p.vendorIds = optText(st, 13);
    p.vendorIdTypes = optText(st, 14);
    p.type = st.columnText(15);
    p.isRecurring = st.columnInt64(16) != 0;
    // A NULL time reads as the moment of this call, so two reads of such a row can differ; nothing
    // is written back.
    p.updatedAt = st.isNull(17) ? sql::DateTime::currentDateTime() : st.requiredSeconds(17, "updated_at");
    p.deletedAt = st.optionalSeconds(18, "deleted_at");
    p.isPushed = st.columnInt64(19) != 0;
    p.stockManuallyAdjusted = st.columnInt64(20) != 0;
    return p;
}

}  // namespace

std::vector<db::Product> ProductQueries::getAllProducts() const
{
    return db_.products().select(QStringLiteral("WHERE deleted_at IS NULL"));
}

std::vector<db::Product> ProductQueries::getAllProductsWithoutImages() const
{
    auto st = db_.connection().prepare(std::string("SELECT ") + kColumnsWithoutImage +
                                       " FROM products WHERE deleted_at IS NULL");
    std::vector<db::Product> rows;
    while (st->step()) rows.push_back(readWithoutImage(*st));
    return rows;
}

std::vector<db::Product> ProductQueries::getDeletedProducts() const
{
    return db_.products().select(QStringLiteral("WHERE deleted_at IS NOT NULL"));
}

// Does not look at deleted_at, so the image of a soft-deleted product is still found.
std::optional<QByteArray> ProductQueries::getProductImage(const QString& productId) const
{
    const auto value = db_.connection().queryValue("SELECT image FROM products WHERE id = ?", {productId});
    // An unknown id, a NULL image and a value stored as anything but bytes all answer nullopt; the
    // caller cannot tell them apart.
    if (!value || value->type() != sql::SqlValue::Type::bytes) return std::nullopt;
    return value->bytes();
}

qint64 ProductQueries::addProduct(const db::ProductsCompanion& companion)
{
    return db_.products().insert(companion);
}

void ProductQueries::upsertProduct(const db::ProductsCompanion& companion)
{
    db_.products().upsert(companion);
}

std::vector<db::ProductCustomField> ProductQueries::getAllProductCustomFields() const
{
    return db_.productCustomFields().select();
}

std::vector<db::ProductCustomField> ProductQueries::getProductCustomFields(const QString& productId) const
{
    return db_.productCustomFields().select(QStringLiteral("WHERE product_id = ?"), {productId});
}

qint64 ProductQueries::addProductCustomField(const db::ProductCustomFieldsCompanion& companion)
{
    return db_.productCustomFields().insert(companion);
}

int ProductQueries::updateProductCustomField(const db::ProductCustomFieldsCompanion& companion)
{
    return db_.productCustomFields().updateByKey(companion);
}

int ProductQueries::deleteProductCustomField(qint64 id)
{
    return db_.productCustomFields().deleteByKey(id);
}

// The query has no ORDER BY, so callers must not rely on the order; getCategoriesWithCounts sorts
// by name.
QStringList ProductQueries::getAllCategories() const
{
    return texts("SELECT DISTINCT category_name FROM products WHERE category_name IS NOT NULL AND category_name != ''");
}

QStringList ProductQueries::getSubcategoriesByCategory(const QString& category) const
{
    return texts("SELECT DISTINCT subcategory_name FROM products WHERE category_name = ? "
                 "AND subcategory_name IS NOT NULL AND subcategory_name != ''",
                 {category});
}

// The CASE turns an empty subcategory into NULL, which COUNT(DISTINCT) skips. Five products of one
// category with the subcategories Tea, Tea, Coffee, '' and NULL give productCount 5 and
// subcategoryCount 2. Soft-deleted products are counted as well.
std::vector<QVariantMap> ProductQueries::getCategoriesWithCounts() const
{
    std::vector<QVariantMap> result;
    const auto rows = db_.connection().query(
        "SELECT category_name, COUNT(*) AS product_count, COUNT(DISTINCT CASE WHEN subcategory_name IS NOT NULL "
        "AND subcategory_name != '' THEN subcategory_name END) AS subcategory_count FROM products "
        "WHERE category_name IS NOT NULL AND category_name != '' GROUP BY category_name ORDER BY category_name");
    for (const auto& row : rows) {
        result.push_back({{QStringLiteral("categoryName"), row.valueAt(0).text()},
                          {QStringLiteral("productCount"), row.valueAt(1).integer()},
                          {QStringLiteral("subcategoryCount"), row.valueAt(2).integer()}});
    }
    return result;
}

std::vector<QVariantMap> ProductQueries::getSubcategoriesWithCounts(const QString& category) const
{
    std::vector<QVariantMap> result;
    const auto rows = db_.connection().query(
        "SELECT subcategory_name, COUNT(*) FROM products WHERE category_name = ? AND subcategory_name IS NOT NULL "
        "AND subcategory_name != '' GROUP BY subcategory_name ORDER BY subcategory_name",
        {category});
    for (const auto& row : rows) {
        result.push_back({{QStringLiteral("subcategoryName"), row.valueAt(0).text()},
                          {QStringLiteral("productCount"), row.valueAt(1).integer()}});
    }
    return result;
}

// Renaming to a name already in use merges the two categories, since the text is all that tells
// them apart: 3 products renamed into a category of 5 leave one of 8, and the answer is 3. The
// time moves together with the push mark, as the sync's newer-wins rule needs.
int ProductQueries::renameCategory(const QString& oldName, const QString& newName)
{
    return db_.connection().execute(
        "UPDATE products SET category_name = ?, updated_at = ?, is_pushed = 0 WHERE category_name = ?",
        {newName, sql::DateTime::currentDateTime(), oldName});
}

// The category is part of the condition, so a subcategory of the same name under another category
// keeps its name.
int ProductQueries::renameSubcategory(const QString& category, const QString& oldName, const QString& newName)
{
    return db_.connection().execute("UPDATE products SET subcategory_name = ?, updated_at = ?, is_pushed = 0 "
                                    "WHERE category_name = ? AND subcategory_name = ?",
                                    {newName, sql::DateTime::currentDateTime(), category, oldName});
}

// Takes the first column of each row, so the SQL passed in must select the wanted text first and
// leave NULLs out itself.
QStringList ProductQueries::texts(const char* sql, const sql::Args& args) const
{
    QStringList result;
    for (const auto& row : db_.connection().query(sql, args)) result << row.valueAt(0).text();
    return result;
}

}  // namespace orvo
