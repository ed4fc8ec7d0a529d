// Products: the barcode and name rules, saves that keep other products and
// their vendor links, custom fields spreading to every product, vendors,
// category renames that mark rows for sync, archive, and the logo image.
#include "tests/data/data_service/data_service_fixture.h"

#include "base/sqlite/sql_error.h"
#include "app/models/business_rule_error.h"
#include "app/data/tables/catalogue_tables.h"

#include <QBuffer>
#include <QImage>

#include <functional>

using namespace orvo;
using orvo::test::DataServiceFixture;

namespace {

// Runs the product and catalogue services against the fixture's database and checks the outcome
// through the services' own loaders or through raw SQL read with scalar(). The helpers build input
// only: an unsaved product, a stored contact to link as a vendor, and PNG bytes. Raw SQL on the
// connection sets up states such as rows already pushed or archived, which later service calls
// then have to handle. Tests that check sync notification clear triggers.tables just before the
// write in question, so that an entry found afterwards comes from that write.
class ProductsTest : public DataServiceFixture {
protected:
    // Leaves the id unset. A test that goes on to update the product must first store the id
    // returned by addProduct, or the update has no row to aim at.
    Product model(const QString& name, std::optional<QString> barcode = std::nullopt)
    {
        Product p;
        p.name = name;
        p.price = 2.5;
        p.cost = 1;
        p.barcode = std::move(barcode);
        return p;
    }
    // Dereferences the id without a check, so customer() has to return a record that already has
    // one.
    QString vendor(const QString& name) { return *customer(name).id; }
};

QByteArray png(int width, int height, bool transparent)
{
    // The pixel format decides whether the PNG gets an alpha channel. The fill colour's alpha of
    // 100 out of 255 makes the pixels half see-through, not fully clear.
    QImage image(width, height, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(transparent ? QColor(255, 0, 0, 100) : QColor(Qt::blue));
    QByteArray bytes;
    // The buffer writes straight into bytes and must be open for writing before the image is saved
    // to it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace

// The availability checks repair an older products table first, as the writes do.
TEST_F(ProductsTest, AvailabilityChecksRepairTheTableFirst)
{
    // The checks are stored as callables so that each one runs after the column has been dropped,
    // not while the table is being built.
    const struct {
        const char* what;
        std::function<bool()> check;
    } cases[] = {
        {"barcode", [this] { return ds().products().isBarcodeAvailable(QStringLiteral("123"), std::nullopt); }},
        {"name", [this] { return ds().products().isProductNameAvailable(QStringLiteral("Tea"), std::nullopt); }},
    };
    for (const auto& k : cases) {
        // The second round also depends on the first repair, because SQLite refuses to drop a
        // column that is not there.
        db->connection().exec("ALTER TABLE products DROP COLUMN qr_code");
        EXPECT_TRUE(k.check()) << k.what;
        EXPECT_EQ(db->connection()
                      .queryValue("SELECT count(*) FROM pragma_table_info('products') WHERE name = 'qr_code'")
                      ->integer(),
                  1)
            << k.what;
    }
}

TEST_F(ProductsTest, NamesWithoutBarcodeAreUniqueInAnyCase)
{
    // Stored in lower case so that the next add differs only in its capital letter and a
    // case-sensitive comparison would let it through.
    ds().products().addProduct(model(QStringLiteral("tea")));
    try {
        ds().products().addProduct(model(QStringLiteral("Tea")));
        FAIL() << "a second product without barcode took the same name";
    } catch (const BusinessRuleError& e) {
        // The message quotes the name as the refused product spells it, "Tea", not the stored
        // "tea".
        EXPECT_EQ(e.message(), QStringLiteral("Product name \"Tea\" is already used by another product without "
                                              "barcode. Products without barcodes must have unique names."));
    }
    // The same name passes once a barcode is given: the name rule holds only among products
    // without one.
    EXPECT_NO_THROW(ds().products().addProduct(model(QStringLiteral("Tea"), QStringLiteral("111"))));
}

TEST_F(ProductsTest, BarcodeRulesExcludeTheProductItself)
{
    const QString a = ds().products().addProduct(model(QStringLiteral("Coffee"), QStringLiteral("590")));
    const QString b = ds().products().addProduct(model(QStringLiteral("Milk"), QStringLiteral("591")));
    // The name changes but the barcode stays 590, which the product's own row holds. A check that
    // did not leave that row out would refuse every edit that keeps its barcode.
    Product edited = model(QStringLiteral("Coffee beans"), QStringLiteral("590"));
    edited.id = a;
    EXPECT_NO_THROW(ds().products().updateProduct(edited));
    edited.barcode = QStringLiteral("591");
    try {
        ds().products().updateProduct(edited);
        FAIL() << "a product took another product's barcode";
    } catch (const BusinessRuleError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Barcode \"591\" is already used by product: \"Milk\""));
    }
    // The refused update must not have pushed Milk out to free its barcode.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM products WHERE id = ?", {b}), 1);
    // An unknown barcode is reported as a rule error, not as an empty name.
    EXPECT_THROW((void)ds().products().getProductNameByBarcode(QStringLiteral("999")), BusinessRuleError);
}

TEST_F(ProductsTest, SavingANewRowNeverDeletesAnotherProductWithItsVendorLinks)
{
    Product milk = model(QStringLiteral("Milk"), QStringLiteral("591"));
    milk.vendorIds = {vendor(QStringLiteral("Dairy Co"))};
    const QString milkId = ds().products().addProduct(milk);
    // Asserted, because the later link count means nothing unless one live link exists at this
    // point.
    ASSERT_EQ(scalar("SELECT COUNT(*) FROM product_vendors WHERE deleted_at IS NULL"), 1);

    // A product arriving with an id of its own (e.g. from another device) that
    // carries the same barcode as a soft-deleted product's: refused, not replaced.
    db->connection().execute("UPDATE products SET deleted_at = 1 WHERE id = ?", {milkId});
    Product incoming = model(QStringLiteral("Other milk"), QStringLiteral("591"));
    // No row has this id yet, so updateProduct has to work as an insert here and still apply the
    // barcode rule.
    incoming.id = QStringLiteral("remote-1");
    EXPECT_THROW(ds().products().updateProduct(incoming), BusinessRuleError);
    // Neither count filters on deleted_at, so the archived row and its link must still be
    // physically there. A write that replaced the row holding barcode 591 would bring the first
    // count to 0.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM products WHERE id = ?", {milkId}), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM product_vendors"), 1);

    // With a free barcode the same call stores the row under the id it came with. The archived
    // Milk plus this one make 2.
    incoming.barcode = QStringLiteral("700");
    ds().products().updateProduct(incoming);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM products"), 2);
}

TEST_F(ProductsTest, AnArchivedProductKeepsItsBarcodeAndItsNameWithoutBarcode)
{
    // One archived product holds a barcode and the other only a name, so both rules have a row to
    // clash with.
    const QString milk = ds().products().addProduct(model(QStringLiteral("Milk"), QStringLiteral("591")));
    const QString tea = ds().products().addProduct(model(QStringLiteral("Tea")));
    ds().products().softDeleteProduct(milk);
    ds().products().softDeleteProduct(tea);

    Product edited = model(QStringLiteral("Coffee"), QStringLiteral("700"));
    // The id is filled in before the table below is built, because its edit cases copy this
    // product.
    edited.id = ds().products().addProduct(edited);
    const struct {
        const char* what;
        Product product;
        bool isNew;
        QString message;
    } cases[] = {
        {"a new product with an archived barcode", model(QStringLiteral("Fresh milk"), QStringLiteral("591")), true,
         QStringLiteral("Barcode \"591\" is already used by the archived product \"Milk\". Restore that product "
                        "or use another barcode.")},
        {"a new product named as an archived one in other letters", model(QStringLiteral("TEA")), true,
         QStringLiteral("Product name \"TEA\" is already used by an archived product without barcode. Restore "
                        "that product or choose another name.")},
        {"an edit taking an archived barcode", [&] {
             // Works on a copy, so edited stays as it was stored and the other edit case starts
             // from the same state.
             Product p = edited;
             p.barcode = QStringLiteral("591");
             return p;
         }(), false,
         QStringLiteral("Barcode \"591\" is already used by the archived product \"Milk\". Restore that product "
                        "or use another barcode.")},
        {"an edit dropping its barcode onto an archived name", [&] {
             Product p = edited;
             p.name = QStringLiteral("Tea");
             // A barcode of spaces counts as none. The edit therefore falls under the name rule
             // and meets the archived Tea, although the product had barcode 700 until now.
             p.barcode = QStringLiteral("  ");
             return p;
         }(), false,
         QStringLiteral("Product name \"Tea\" is already used by an archived product without barcode. Restore "
                        "that product or choose another name.")},
    };
    for (const auto& c : cases) {
        try {
            if (c.isNew)
                ds().products().addProduct(c.product);
            else
                ds().products().updateProduct(c.product);
            // ADD_FAILURE records the failure and lets the loop go on, where FAIL would end the
            // test and hide the remaining cases.
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const BusinessRuleError& e) {
            EXPECT_EQ(e.message(), c.message) << c.what;
        }
    }
    // Milk, Tea and Coffee make 3: the two refused adds left no row behind.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM products"), 3);
    // The two refused edits changed neither the barcode nor the name of the stored Coffee.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM products WHERE barcode = '700' AND name = 'Coffee'"), 1);

    // Once restored, the archived product's own edits pass its checks.
    ds().products().restoreProduct(tea);
    // Name and missing barcode are the same as in the stored row, so the save passes only if the
    // name check leaves out the product itself.
    Product restored = model(QStringLiteral("Tea"));
    restored.id = tea;
    restored.price = 3;
    EXPECT_NO_THROW(ds().products().updateProduct(restored));
}

TEST_F(ProductsTest, BlankBarcodesAreStoredAsNoBarcode)
{
    // The two names differ because products without a barcode also fall under the unique name
    // rule.
    ds().products().addProduct(model(QStringLiteral("Bread"), QStringLiteral("")));
    ds().products().addProduct(model(QStringLiteral("Buns"), QStringLiteral(" ")));
    // NULL is the single stored form of "no barcode". Two products stored with the same blank text
    // would look like two holders of one barcode.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM products WHERE barcode IS NULL"), 2);
    // The blank barcode does not get round the name rule: "bread" clashes with "Bread".
    EXPECT_THROW(ds().products().addProduct(model(QStringLiteral("bread"), QStringLiteral(""))), BusinessRuleError);
}

TEST_F(ProductsTest, AFailedVendorWriteFailsTheWholeSave)
{
    Product p = model(QStringLiteral("Bread"));
    // No contact has this id, so the failure comes from the database while the link is written,
    // hence SqlError and not BusinessRuleError.
    p.vendorIds = {QStringLiteral("no-such-contact")};
    EXPECT_THROW(ds().products().addProduct(p), sql::SqlError);
    // The product and its links are saved together or not at all. A row left here would be a
    // product that silently lost its vendor.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM products"), 0);
}

TEST_F(ProductsTest, UpdatesMarkStockAdjustedAndSetTheDefaultWarehouse)
{
    Product p = model(QStringLiteral("Rice"));
    // The returned id is kept so that the updates below reach this row.
    p.id = ds().products().addProduct(p);
    p.stockQuantity = 12;
    p.displayStockQuantity = 11;
    ds().products().updateProduct(p);
    // The edit changed the stock figure, so the row is marked as adjusted by hand. The default
    // warehouse gets the display figure 11, not the stock figure 12.
    EXPECT_EQ(scalar("SELECT stock_manually_adjusted FROM products"), 1);
    EXPECT_EQ(scalar("SELECT display_stock_quantity FROM warehouse_stock WHERE product_id = ?", {p.id}), 11);

    // Only the display quantity differs: stored on the product and in the
    // default warehouse, marked for sync; the stock mark stays as it was.
    db->connection().exec("UPDATE products SET is_pushed = 1, stock_manually_adjusted = 0");
    // The first update may already have reported products. Clearing makes the check below prove
    // that a display-only change reports it too.
    triggers.tables.clear();
    // Goes from 11 to 3 while stockQuantity stays 12, so only the display figure differs from the
    // stored row.
    p.displayStockQuantity = 3;
    ds().products().updateProduct(p);
    EXPECT_EQ(scalar("SELECT display_stock_qty FROM products"), 3);
    EXPECT_EQ(scalar("SELECT stock_qty FROM products"), 12);
    EXPECT_EQ(scalar("SELECT display_stock_quantity FROM warehouse_stock WHERE product_id = ?", {p.id}), 3);
    // Back to 0, so the row waits to be pushed again. The stock mark is a separate flag and must
    // not follow.
    EXPECT_EQ(scalar("SELECT is_pushed FROM products"), 0);
    EXPECT_EQ(scalar("SELECT stock_manually_adjusted FROM products"), 0);
    EXPECT_TRUE(triggers.tables.contains(QStringLiteral("products")));
    // Nothing differs: nothing is written.
    db->connection().exec("UPDATE products SET is_pushed = 1");
    // Saves the same values again. If this reset is_pushed, opening and saving a product unchanged
    // would send it to sync each time.
    ds().products().updateProduct(p);
    EXPECT_EQ(scalar("SELECT is_pushed FROM products"), 1);

    // Without the mark the flag stays as stored.
    db->connection().exec("UPDATE products SET stock_manually_adjusted = 0");
    p.stockQuantity = 20;
    // The second argument turns the marking off: the stock still moves from 12 to 20, but the flag
    // keeps its stored 0.
    ds().products().updateProduct(p, false);
    EXPECT_EQ(scalar("SELECT stock_manually_adjusted FROM products"), 0);
    EXPECT_EQ(scalar("SELECT stock_qty FROM products"), 20);
}

TEST_F(ProductsTest, ANewCustomFieldReachesEveryProduct)
{
    const QString other = addProductRow(QStringLiteral("Other"), 1);
    const QString lacking = addProductRow(QStringLiteral("Lacking"), 1);
    CustomField haveA;
    // Written in capitals here and as "Origin" further down, so that spreading has to match names
    // without regard to case.
    haveA.name = QStringLiteral("ORIGIN");
    ds().catalogue().saveProductCustomFields(other, {haveA});

    Product p = model(QStringLiteral("Tea"));
    p.id = ds().products().addProduct(p);
    CustomField b;
    b.name = QStringLiteral("B");
    CustomField c;
    c.name = QStringLiteral("C");
    ds().catalogue().saveProductCustomFields(p.id, {b, c});
    auto stored = ds().catalogue().loadProductCustomFields(p.id);
    ASSERT_EQ(stored.size(), 2u);
    // The order of the loaded fields is not relied on. Passing the stored B back in the next save
    // keeps its id, so it is the same field and not a new one.
    const CustomField storedB = stored[0].name == QLatin1String("B") ? stored[0] : stored[1];

    CustomField a;
    a.name = QStringLiteral("Origin");
    a.value = QStringLiteral("Ceylon");
    // The list is the product's full set of fields: Origin is new, B stays, and C is removed
    // because it is left out.
    ds().catalogue().saveProductCustomFields(p.id, {a, storedB});  // C removed
    stored = ds().catalogue().loadProductCustomFields(p.id);
    ASSERT_EQ(stored.size(), 2u);
    for (const auto& f : stored) {
        // The sort order follows the position in the saved list, so Origin gets 0 and B moves to
        // 1.
        if (f.name == QLatin1String("Origin")) {
            EXPECT_EQ(f.sortOrder, 0);
        }
        if (f.name == QLatin1String("B")) {
            EXPECT_EQ(f.sortOrder, 1);
        }
        EXPECT_NE(f.name, QStringLiteral("C"));
    }
    // Both already had ORIGIN (any letter case) and took B and C from the first save.
    for (const QString& id : {other, lacking}) {
        // Names are lowered and sorted because spelling and order may differ between products. C
        // is still expected: removing a field from one product leaves it on the others, and Origin
        // must not appear beside ORIGIN.
        QStringList names;
        for (const auto& f : ds().catalogue().loadProductCustomFields(id)) names << f.name.toLower();
        names.sort();
        EXPECT_EQ(names, (QStringList{QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("origin")}));
    }
    const auto all = ds().products().loadProducts();
    // Three products, though each has several fields by now: the loader must return one entry per
    // product, not one per field.
    EXPECT_EQ(all.size(), 3u);

    // One name added twice in other letter cases reaches the others once.
    CustomField size;
    size.name = QStringLiteral("Size");
    CustomField sizeAgain;
    sizeAgain.name = QStringLiteral("SIZE");
    // Starts from the stored fields, since any field missing from the saved list would be removed.
    auto current = ds().catalogue().loadProductCustomFields(p.id);
    current.push_back(size);
    current.push_back(sizeAgain);
    ds().catalogue().saveProductCustomFields(p.id, current);
    // Counts in lower case, so a second copy under the other spelling would also be found.
    int sizes = 0;
    for (const auto& f : ds().catalogue().loadProductCustomFields(lacking))
        if (f.name.toLower() == QLatin1String("size")) ++sizes;
    EXPECT_EQ(sizes, 1);
}

TEST_F(ProductsTest, VendorLinksAreSetDifferencesAndComeBackToLife)
{
    const QString x = vendor(QStringLiteral("X")), y = vendor(QStringLiteral("Y")), z = vendor(QStringLiteral("Z"));
    Product p = model(QStringLiteral("Oil"));
    p.vendorIds = {x, y};
    p.id = ds().products().addProduct(p);
    // From {x, y} to {y, z}: X's link is soft-deleted, Y's stays and Z's is added, which leaves 2
    // live rows and 1 deleted.
    ds().catalogue().updateProductVendors(p.id, {y, z});
    QStringList names;
    for (const auto& c : ds().catalogue().getProductVendors(p.id)) names << c.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("Y"), QStringLiteral("Z")}));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM product_vendors WHERE deleted_at IS NOT NULL"), 1);
    const qint64 before = scalar("SELECT COUNT(*) FROM product_vendors");
    ds().catalogue().updateProductVendors(p.id, {x, y, z});
    // X's old row is revived instead of a second one being added, so the total stays at 3 while
    // all three links are live.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM product_vendors"), before);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM product_vendors WHERE deleted_at IS NULL"), 3);
}

TEST_F(ProductsTest, CategoryRenamesMarkRowsForSync)
{
    // All rows start as pushed, so a 0 later on can only come from a rename. Product b is
    // archived, with deleted_at 9.
    db->connection().exec(
        "INSERT INTO products (id, name, price, cost, category_name, subcategory_name, is_pushed, deleted_at) VALUES "
        "('a', 'A', 1, 1, 'Drinks', 'Hot', 1, NULL), ('b', 'B', 1, 1, 'Drinks', 'Cold', 1, 9), "
        "('c', 'C', 1, 1, 'Food', NULL, 1, NULL)");
    EXPECT_EQ(ds().catalogue().loadCategories().size(), 2);
    const auto counts = ds().catalogue().getCategoriesWithCounts();
    ASSERT_EQ(counts.size(), 2u);
    // The first entry is Drinks, and its 2 products include the archived b, as do its 2
    // subcategories, Hot and Cold.
    EXPECT_EQ(counts[0].value(QStringLiteral("productCount")).toInt(), 2);
    EXPECT_EQ(counts[0].value(QStringLiteral("subcategoryCount")).toInt(), 2);
    // The apostrophe must reach the query as data. Pasted into the SQL text it would end the
    // string and break the statement.
    EXPECT_EQ(ds().catalogue().getSubcategoriesByCategory(QStringLiteral("Dr'inks")).size(), 0);

    triggers.tables.clear();
    // Renaming to an existing category merges the two. Both Drinks rows move, the archived one
    // included, and c was in Food already and stays pushed, hence 2 below.
    EXPECT_EQ(ds().catalogue().renameCategory(QStringLiteral("Drinks"), QStringLiteral("Food")), 2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM products WHERE is_pushed = 0"), 2);
    EXPECT_TRUE(triggers.tables.contains(QStringLiteral("products")));
    EXPECT_EQ(ds().catalogue().renameCategory(QStringLiteral("Nothing"), QStringLiteral("X")), 0);
    // Works on the state after the merge: a is now in Food with subcategory Hot, and b is there
    // with Cold, so one row matches.
    EXPECT_EQ(ds().catalogue().renameSubcategory(QStringLiteral("Food"), QStringLiteral("Hot"), QStringLiteral("Warm")),
              1);
}

TEST_F(ProductsTest, ArchiveTakesPackagesAlongAndRestoreBringsBackTheProductAlone)
{
    const QString base = addProductRow(QStringLiteral("Can"), 1);
    const QString pack = addProductRow(QStringLiteral("Six pack"), 5);
    // Links the pack to the can as six of it; this link is what carries the archiving from one
    // product to the other.
    db->connection().execute("INSERT INTO product_packages (package_product_id, base_product_id, quantity) "
                             "VALUES (?, ?, 6)",
                             {pack, base});
    EXPECT_EQ(ds().products().getProductRelatedDataInfo(base).value(QStringLiteral("packagesAsBase")).toInt(), 1);
    ds().products().softDeleteProduct(base);
    // Archiving the can also archives the pack, which cannot be sold without it, and the link
    // between them.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM products WHERE deleted_at IS NOT NULL"), 2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM product_packages WHERE deleted_at IS NOT NULL"), 1);
    ds().products().restoreProduct(base);
    // Only the can returns; the pack stays in the archive until it is restored itself.
    EXPECT_EQ(ds().products().loadProducts().size(), 1u);
    EXPECT_EQ(ds().products().loadDeletedProducts().size(), 1u);
}

TEST_F(ProductsTest, LogoImagesKeepTheirTransparency)
{
    const QByteArray transparent = CatalogueDataService::processImageBytes(png(400, 300, true));
    QImage out;
    ASSERT_TRUE(out.loadFromData(transparent, "PNG"));
    // 400 by 300 is scaled by one half to 200 by 150, so the proportions are kept.
    EXPECT_EQ(out.size(), QSize(200, 150));
    EXPECT_TRUE(out.hasAlphaChannel());

    // The same size without an alpha channel has no transparency to lose, so it may be stored as
    // JPEG.
    const QByteArray opaque = CatalogueDataService::processImageBytes(png(400, 300, false));
    EXPECT_TRUE(opaque.startsWith("\xFF\xD8"));  // JPEG
    const QByteArray junk("not an image");
    // Bytes that cannot be read as an image come back unchanged, not empty and not as an error.
    EXPECT_EQ(CatalogueDataService::processImageBytes(junk), junk);
}

TEST_F(ProductsTest, TheCatalogueLoadsOnAWorkerConnection)
{
    addProductRow(QStringLiteral("Tea"), 1);
    addProductRow(QStringLiteral("Milk"), 2);
    // The worker is given the path and not db, so it sees only what has been committed to the
    // database.
    const auto onWorker = DataService::loadProductsOnWorker(path).result();
    ASSERT_EQ(onWorker.size(), 2u);
    // Compares whole products and their order, so the two ways of loading cannot drift apart.
    EXPECT_EQ(onWorker, ds().products().loadProducts());
}

// A product saved with custom fields that carry another product's field ids (a
// copy of a product's form) gets fields of its own; the other product keeps its
// values. Before, the copy's values overwrote the original's and the copy had none.
TEST_F(ProductsTest, FieldsWithAnotherProductsIdsBecomeTheSaversOwn)
{
    const std::vector<std::pair<const char*, bool>> cases{{"a new product from a copy", true},
                                                           {"an existing product", false}};
    for (const auto& [name, asNew] : cases) {
        SCOPED_TRACE(name);
        // The case name is part of the product name because both rounds share one database, where
        // products without a barcode need unique names.
        Product tea = model(QStringLiteral("Tea ") + QString::fromLatin1(name));
        tea.id = ds().products().addProduct(tea);
        CustomField origin;
        origin.name = QStringLiteral("Origin");
        origin.value = QStringLiteral("Ceylon");
        ds().catalogue().saveProductCustomFields(tea.id, {origin});
        // Loaded again to get the ids the database gave the fields; the copy below needs real ids
        // of another product.
        const auto teaFields = ds().catalogue().loadProductCustomFields(tea.id);
        ASSERT_EQ(teaFields.size(), 1u);

        Product copy = model(QStringLiteral("Green tea ") + QString::fromLatin1(name));
        // The existing product is stored before it takes over the fields, so that its save goes
        // through updateProduct.
        if (!asNew) copy.id = ds().products().addProduct(copy);
        copy.customFields = teaFields;
        // A different value shows whose row was written: if the save followed the foreign id,
        // Tea's Ceylon would turn into Japan.
        copy.customFields[0].value = QStringLiteral("Japan");
        if (asNew) copy.id = ds().products().addProduct(copy);
        else ds().products().updateProduct(copy);

        const auto kept = ds().catalogue().loadProductCustomFields(tea.id);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].value, QStringLiteral("Ceylon"));
        // The original keeps its row as well as its value; deleting and adding it again would
        // change the id.
        EXPECT_EQ(kept[0].id, teaFields[0].id);
        const auto own = ds().catalogue().loadProductCustomFields(copy.id);
        ASSERT_EQ(own.size(), 1u);
        EXPECT_EQ(own[0].name, QStringLiteral("Origin"));
        EXPECT_EQ(own[0].value, QStringLiteral("Japan"));
        // A new id proves that the copy has a row of its own and does not share Tea's.
        EXPECT_NE(own[0].id, teaFields[0].id);
    }
}
