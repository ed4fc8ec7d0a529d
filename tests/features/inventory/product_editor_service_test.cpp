// Storing the product page's product: stock written only when edited, a new
// product with its package choice stored whole or not at all.
#include "app/features/inventory/services/product_editor_service.h"
#include "app/data/data_service/product_data_service.h"
#include "app/features/packaging/services/packaging_service.h"
#include "app/models/business_rule_error.h"
#include "tests/data/data_service/data_service_fixture.h"

#include <gtest/gtest.h>

using namespace orvo;
using orvo::test::DataServiceFixture;

namespace {

// Plays the product page against the fixture's database: a test loads a product, often changes its
// row behind the page's back, then stores the page's copy and checks the result. save() takes a
// whole product plus a flag saying whether stock was edited, while saveEdit() also takes the
// product as first read, so it can tell the user's changes from those made elsewhere. That first
// copy must therefore be loaded before the row is changed.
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
    // The page's copy still holds the stock read before the sale. With the flag false that number
    // must not reach the row, and the returned product shows the stored 7, not the value passed
    // in.
    Product saved = editor().save(opened, false);
    EXPECT_EQ(saved.name, QStringLiteral("Soap bar"));
    EXPECT_EQ(saved.stockQuantity, 7);
    EXPECT_EQ(saved.displayStockQuantity, 7);

    saved.stockQuantity = 20;
    saved.displayStockQuantity = 20;
    EXPECT_EQ(editor().save(saved, true).stockQuantity, 20);
}

// The page's edit against a product changed elsewhere (a sync, another page)
// since the page read it: only what the user changed is written.
TEST_F(ProductEditorTest, AnEditWritesWhatTheUserChangedOverWhatIsStoredNow)
{
    // Zero and nullptr mean "unchanged", so this table cannot express a case where a price becomes
    // 0.
    struct Case {
        const char* what;
        const char* pageName;   // nullptr: left as read ("Soap")
        double pagePrice;       // 0: left as read (1.335)
        double elsewherePrice;  // 0: not changed elsewhere
        ChangedElsewhere answer;
        const char* expected;   // name|price stored, or "asked:<fields>"
    };
    // The starting price 1.335 has three decimals, so writing back a price rounded to two would
    // show. In the first row the user leaves the price at 1.335 while the stored one becomes 2.5,
    // so only the name is written. In the third, 3.0 and 2.5 both differ from 1.335 and from each
    // other, which is a clash. Taking theirs gives up only the clashing price; the new name is
    // still stored.
    const Case cases[] = {
        {"a name edit keeps a price changed elsewhere", "Soap bar", 0, 2.5, ChangedElsewhere::ask, "Soap bar|2.5"},
        {"a name edit keeps the unrounded price", "Soap bar", 0, 0, ChangedElsewhere::ask, "Soap bar|1.335"},
        {"one field changed on both asks", nullptr, 3.0, 2.5, ChangedElsewhere::ask, "asked:Price"},
        {"keep mine", nullptr, 3.0, 2.5, ChangedElsewhere::keepMine, "Soap|3"},
        {"take theirs", "Soap bar", 3.0, 2.5, ChangedElsewhere::takeTheirs, "Soap bar|2.5"},
        {"the same value on both is no clash", nullptr, 2.5, 2.5, ChangedElsewhere::ask, "Soap|2.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString id = addProductRow(QStringLiteral("Soap"), 1.335);
        const Product base = *editor().loadProduct(id);
        if (c.elsewherePrice != 0)
            db->connection().execute("UPDATE products SET price = ? WHERE id = ?", {c.elsewherePrice, id});
        Product edited = base;
        if (c.pageName) edited.name = QString::fromLatin1(c.pageName);
        if (c.pagePrice != 0) edited.price = c.pagePrice;
        QString got;
        try {
            const Product stored = editor().saveEdit(base, edited, false, c.answer);
            // Ten significant digits in 'g' format print 3.0 as "3" and 1.335 without binary
            // rounding noise, matching the expected texts.
            got = stored.name + QLatin1Char('|') + QString::number(stored.price, 'g', 10);
        } catch (const ProductChangedElsewhere& changed) {
            got = QStringLiteral("asked:") + changed.fields().join(QLatin1Char(','));
            // Reads the row again after the exception: the price must still be the one set
            // elsewhere, not the page's 3.0.
            const auto now = editor().loadProduct(id);
            EXPECT_EQ(now->price, c.elsewherePrice) << "nothing is stored while the user is asked";
        }
        EXPECT_EQ(got, QString::fromLatin1(c.expected));
        db->connection().execute("DELETE FROM products WHERE id = ?", {id});
    }
}

TEST_F(ProductEditorTest, AnEditThatChangesNothingWritesNothing)
{
    const QString id = addProductRow(QStringLiteral("Soap"), 1.335);
    // The flag serves as a trace of writing: it is set by hand after the insert and must still be
    // 1 after a save whose two copies are identical.
    db->connection().execute("UPDATE products SET is_pushed = 1 WHERE id = ?", {id});
    const Product base = *editor().loadProduct(id);
    (void)editor().saveEdit(base, base, false);
    EXPECT_EQ(db->connection().queryValue("SELECT is_pushed FROM products WHERE id = ?", {id})->integer(), 1);
}

// An edit never moves the archive time: an archive made on another device
// while the page was open stays, and only Unarchive brings a product back.
TEST_F(ProductEditorTest, AnEditLeavesTheArchiveAsItIs)
{
    struct Case {
        const char* what;
        bool archivedWhenRead;
        bool archivedElsewhere;
        bool archivedAfter;
    };
    const Case cases[] = {
        {"archived on another device after the page read it", false, true, true},
        {"an archived product saved on its page", true, false, true},
        {"live all along", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString id = addProductRow(QStringLiteral("Soap"), 1.0);
        // Archiving before the load puts the archive time into the base copy; archiving after it,
        // as below, leaves the base copy looking live.
        if (c.archivedWhenRead) ProductDataService(*db).softDeleteProduct(id);
        const Product base = *editor().loadProduct(id);
        if (c.archivedElsewhere) ProductDataService(*db).softDeleteProduct(id);
        Product edited = base;
        edited.price = 2.0;
        // In the second case the base copy has an archive time and the edited one does not.
        // Treating that difference as a user change would unarchive the product, so saveEdit()
        // must ignore it while still writing the new price.
        edited.deletedAt.reset();  // the page's built product never carries one
        const Product stored = editor().saveEdit(base, edited, false);
        EXPECT_EQ(stored.price, 2.0);
        EXPECT_EQ(stored.deletedAt.has_value(), c.archivedAfter);
        db->connection().execute("DELETE FROM products WHERE id = ?", {id});
    }
}

TEST_F(ProductEditorTest, ANewProductWithItsPackageChoiceIsStoredWholeOrNotAtAll)
{
    const QString base = addProductRow(QStringLiteral("Can"), 0.5, std::nullopt, 25);
    Product pack;
    pack.name = QStringLiteral("Can 6");
    pack.price = 3.0;
    pack.barcode = QStringLiteral("CAN6");
    // The pack has no id yet, so save() creates the product and gives it one. Its stock follows
    // from the base product although the stock flag is false: 25 cans in packs of 6 make 4 whole
    // packs, with one can left over.
    const Product stored = editor().save(pack, false, PendingPackage{base, 6});
    EXPECT_FALSE(stored.id.isEmpty());
    EXPECT_EQ(stored.stockQuantity, 4);
    const auto relation = PackagingService(*db).getBaseProductForPackage(stored.id);
    ASSERT_TRUE(relation);
    EXPECT_EQ(relation->packageBarcode, QStringLiteral("CAN6"));

    Product bad;
    bad.name = QStringLiteral("Can 0");
    // A package of 0 units is refused, and the count below shows that the product row did not stay
    // behind without its package.
    EXPECT_THROW((void)editor().save(bad, false, PendingPackage{base, 0}), BusinessRuleError);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM products WHERE name = 'Can 0'"), 0);

    Product missing = stored;
    // A filled id means an existing product, so an id with no stored row must throw instead of
    // inserting a new one.
    missing.id = QStringLiteral("gone");
    EXPECT_THROW((void)editor().save(missing, false), BusinessRuleError);
}

}  // namespace
