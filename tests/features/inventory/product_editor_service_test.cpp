// Storing the product page's product: stock written only when edited, a new
// product with its package choice stored whole or not at all.
#include "app/features/inventory/services/product_editor_service.h"
#include "app/features/packaging/services/packaging_service.h"
#include "app/models/business_rule_error.h"
#include "tests/data/data_service/data_service_fixture.h"

#include <gtest/gtest.h>

using namespace orvo;
using orvo::test::DataServiceFixture;

namespace {

class ProductEditorTest : public DataServiceFixture {
protected:
    ProductEditorService editor() { return ProductEditorService(*db); }
};

TEST_F(ProductEditorTest, ASaveWritesStockOnlyWhenTheUserEditedIt)
{
    const QString id = addProductRow(QStringLiteral("Soap"), 1.0, std::nullopt, 10);
    Product opened = *editor().loadProduct(id);
    // A sale elsewhere lowers the stock after the page read it.
    db->connection().execute("UPDATE products SET stock_qty = 7, display_stock_qty = 7 WHERE id = ?", {id});

    opened.name = QStringLiteral("Soap bar");
    Product saved = editor().save(opened, false);
    EXPECT_EQ(saved.name, QStringLiteral("Soap bar"));
    EXPECT_EQ(saved.stockQuantity, 7);
    EXPECT_EQ(saved.displayStockQuantity, 7);

    saved.stockQuantity = 20;
    saved.displayStockQuantity = 20;
    EXPECT_EQ(editor().save(saved, true).stockQuantity, 20);
}

TEST_F(ProductEditorTest, ANewProductWithItsPackageChoiceIsStoredWholeOrNotAtAll)
{
    const QString base = addProductRow(QStringLiteral("Can"), 0.5, std::nullopt, 25);
    Product pack;
    pack.name = QStringLiteral("Can 6");
    pack.price = 3.0;
    pack.barcode = QStringLiteral("CAN6");
    const Product stored = editor().save(pack, false, PendingPackage{base, 6});
    EXPECT_FALSE(stored.id.isEmpty());
    EXPECT_EQ(stored.stockQuantity, 4);
    const auto relation = PackagingService(*db).getBaseProductForPackage(stored.id);
    ASSERT_TRUE(relation);
    EXPECT_EQ(relation->packageBarcode, QStringLiteral("CAN6"));

    Product bad;
    bad.name = QStringLiteral("Can 0");
    EXPECT_THROW((void)editor().save(bad, false, PendingPackage{base, 0}), BusinessRuleError);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM products WHERE name = 'Can 0'"), 0);

    Product missing = stored;
    missing.id = QStringLiteral("gone");
    EXPECT_THROW((void)editor().save(missing, false), BusinessRuleError);
}

}  // namespace
