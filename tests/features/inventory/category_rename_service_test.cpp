/*
 * Runs category and subcategory renames against a real database and reads the tables back with SQL
 * to see which rows were written. Rows are seeded with is_pushed = 1, so a row later found at 0 is
 * one the service changed. The single test runs as a sequence: renames that change nothing, a
 * subcategory rename, then a merge into an existing category, with each step relying on the rows
 * the previous one left.
 */
#include "base/sqlite/date_time.h"
#include "app/features/inventory/services/category_rename_service.h"
#include "app/features/inventory/services/product_attribute_service.h"
#include "tests/data/data_service/data_service_fixture.h"

#include <gtest/gtest.h>

using namespace orvo;

namespace {

class CategoryRenameServiceTest : public orvo::test::DataServiceFixture {
protected:
    QString product(const char* name, const char* category, const char* subcategory = nullptr)
    {
        const QString id = addProductRow(QString::fromLatin1(name), 1.0);
        // The bound order must follow the placeholders: category, subcategory, id. A null
        // subcategory is bound as SQL NULL, not as an empty string.
        db->connection().execute("UPDATE products SET category_name = ?, subcategory_name = ?, is_pushed = 1 "
                                 "WHERE id = ?",
                                 {QString::fromLatin1(category),
                                  subcategory ? sql::SqlValue(QString::fromLatin1(subcategory)) : sql::SqlValue(),
                                  id});
        return id;
    }
    qint64 count(const char* sql, const sql::Args& args = {})
    {
        return db->connection().queryValue(sql, args)->integer();
    }
};

TEST_F(CategoryRenameServiceTest, RenamingOntoAnotherCategoryMergesItAndMovesItsGroups)
{
    product("Cola", "Drinks", "Cold");
    const QString archived = product("Tea", "Drinks", "Hot");
    // Tea is archived before the renames, so the later counts show that archived rows move along
    // with the live ones.
    db->connection().execute("UPDATE products SET deleted_at = 1 WHERE id = ?", {archived});
    product("Chips", "Snacks", "Cold");
    AttributeGroupFormData size;
    size.name = QStringLiteral("Size");
    ProductAttributeService attributes(*db);
    const QString group = attributes.createAttributeGroup(size);
    db->connection().execute("INSERT INTO product_attribute_assignments (id, attribute_group_id, category_name, "
                             "updated_at, is_pushed) VALUES ('a1', ?, 'Drinks', 0, 1)",
                             {group});
    CategoryRenameService service(*db);

    // The new name is trimmed before it is compared, so "  Drinks  " equals the old name, and a
    // blank name is refused; both return 0.
    EXPECT_EQ(service.renameCategory(QStringLiteral("Drinks"), QStringLiteral("  Drinks  ")), 0);
    EXPECT_EQ(service.renameCategory(QStringLiteral("Drinks"), QStringLiteral("   ")), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM products WHERE is_pushed = 0"), 0) << "nothing written";

    // Cold of Snacks stays where it is when Cold of Drinks is renamed.
    EXPECT_EQ(service.renameSubcategory(QStringLiteral("Drinks"), QStringLiteral("Cold"), QStringLiteral("Iced")), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM products WHERE subcategory_name = 'Cold' AND category_name = 'Snacks'"), 1);

    // The result counts moved rows: Cola and the archived Tea give 2, while Chips was already in
    // Snacks and keeps is_pushed = 1.
    EXPECT_EQ(service.renameCategory(QStringLiteral("Drinks"), QStringLiteral("Snacks")), 2);
    const auto categories = ds().catalogue().getCategoriesWithCounts();
    ASSERT_EQ(categories.size(), 1u);
    EXPECT_EQ(categories[0].value(QStringLiteral("categoryName")).toString(), QStringLiteral("Snacks"));
    EXPECT_EQ(categories[0].value(QStringLiteral("productCount")).toInt(), 3) << "archived products count";
    EXPECT_EQ(count("SELECT COUNT(*) FROM products WHERE category_name = 'Snacks' AND is_pushed = 0"), 2);
    // The assignment was seeded with updated_at 0 and is_pushed 1, so both conditions hold only if
    // the merge rewrote that row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM product_attribute_assignments WHERE category_name = 'Snacks' AND "
                    "is_pushed = 0 AND updated_at > 0"),
              1);
    std::optional<QString> snacks = QStringLiteral("Snacks");
    EXPECT_EQ(attributes.getAttributeGroupsForProduct(QStringLiteral("p-Chips"), snacks).size(), 1u)
        << "the moved assignment reaches the merged category's products";
}

}  // namespace
