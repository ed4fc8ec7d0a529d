// The inventory's listing rules: category drill-down, archived lists, search,
// chip icons, price bounds and typed amounts, grid columns and paging, and
// the stock figures read per warehouse with packages derived from their base.
#include "app/data/queries/stock_queries.h"
#include "app/data/queries/warehouse_queries.h"
#include "app/features/inventory/models/inventory_filter.h"
#include "app/features/inventory/models/inventory_product_model.h"
#include "app/features/inventory/models/price_range.h"
#include "app/features/inventory/services/inventory_bulk_service.h"
#include "app/features/inventory/services/inventory_stock_service.h"
#include "tests/data/data_service/data_service_fixture.h"

#include <QSignalSpy>
#include <QTest>

namespace orvo::test {
namespace {

// Name and id are the same text, so a search that hits the name can be checked by id. Empty
// category, subcategory and barcode arguments leave the optional fields unset rather than holding
// an empty string.
Product item(const QString& id, const QString& category, const QString& sub = {}, double price = 1.0,
             const QString& barcode = {})
{
    Product p;
    p.id = id;
    p.name = id;
    p.price = price;
    if (!category.isEmpty()) p.categoryName = category;
    if (!sub.isEmpty()) p.subcategoryName = sub;
    if (!barcode.isEmpty()) p.barcode = barcode;
    return p;
}

// Reduces products to their ids in the given order, so a comparison checks the order as well as
// the membership.
QStringList ids(const std::vector<Product>& products)
{
    QStringList out;
    for (const Product& p : products) out << p.id;
    return out;
}

TEST(InventoryFilterTest, MealsDrillsIntoSubcategoriesAndOnlyAllGoesBack)
{
    const std::vector<Product> active{item("soup", "Meals", "Soups"), item("rice", "Meals", "Sides"),
                                      item("cola", "Drinks"), item("loose", "")};
    InventoryFilter f;
    // "All" leads and the names follow in alphabetical order, although Meals comes first in the
    // input. The product without a category adds no chip.
    EXPECT_EQ(f.categories(active), (QStringList{"All", "Drinks", "Meals"}));
    f.selectChip("Meals");
    // Once Meals is selected the chips are "All", the parent itself and its subcategories, and
    // Drinks drops out. The products keep their input order, soup before rice, while the chips are
    // sorted.
    EXPECT_EQ(f.categories(active), (QStringList{"All", "Meals", "Sides", "Soups"}));
    EXPECT_EQ(ids(f.apply(active, {}, {})), (QStringList{"soup", "rice"}));
    f.selectChip("Soups");
    EXPECT_EQ(ids(f.apply(active, {}, {})), QStringList{"soup"});
    // Soups has an icon of its own, while Sides falls back to the general subcategory icon.
    EXPECT_EQ(f.iconForCategory("Soups"), "soup_kitchen");
    EXPECT_EQ(f.iconForCategory("Sides"), "subdirectory_arrow_right");
    EXPECT_EQ(f.iconForCategory("Meals"), "restaurant");
    // Selecting the parent chip while inside it keeps the parent; "All" is what clears it. With
    // the parent cleared, the product without a category is listed again, which makes 4.
    f.selectChip("Meals");
    EXPECT_EQ(f.selectedParentCategory, std::optional<QString>("Meals"));
    f.selectChip("All");
    EXPECT_FALSE(f.selectedParentCategory);
    EXPECT_EQ(ids(f.apply(active, {}, {})).size(), 4);
    // The icon lookup ignores case, and a category without an icon of its own gets "category".
    EXPECT_EQ(f.iconForCategory("MEALS"), "restaurant");
    EXPECT_EQ(f.iconForCategory("Drinks"), "category");
}

TEST(InventoryFilterTest, ArchivedWithCategorySearchAndStockOverlay)
{
    const std::vector<Product> active{item("a", "Tools", {}, 1, "AB-12"), item("b", "Toys")};
    std::vector<Product> archived{item("old", "Tools"), item("older", "Toys")};
    InventoryFilter f;
    // The flag picks which list is filtered: "a" is in Tools too, but it is an active product and
    // so stays out of the result.
    f.showArchived = true;
    f.selectChip("Tools");
    EXPECT_EQ(ids(f.apply(active, archived, {})), QStringList{"old"});
    // Names still come from the active products.
    f.selectChip("All");
    EXPECT_EQ(f.categories(active), (QStringList{"All", "Tools", "Toys"}));
    f.showArchived = false;
    // The search covers barcodes and ignores case: "ab-1" finds "AB-12". "B" then finds both
    // products, "a" through its barcode and "b" through its name.
    f.searchQuery = "ab-1";
    EXPECT_EQ(ids(f.apply(active, archived, {})), QStringList{"a"});
    f.searchQuery = "B";
    EXPECT_EQ(ids(f.apply(active, archived, {})), (QStringList{"a", "b"}));
    f.searchQuery.clear();
    // The map is keyed by product id and is laid over the returned copies. "a" gets 7, and "b",
    // which has no entry, is shown with 0.
    const auto shown = f.apply(active, archived, {{"a", 7}});
    EXPECT_EQ(shown[0].displayStockQuantity, 7);
    EXPECT_EQ(shown[1].stockQuantity, 0);  // no stock row
    EXPECT_EQ(active[1].stockQuantity, 0);
}

TEST(InventoryFilterTest, PriceBoundsStepsAndTypedAmounts)
{
    InventoryFilter f;
    // An empty list yields the bounds 0 to 100. Passing true also resets the chosen range to those
    // bounds, and a range equal to the bounds does not count as a price filter.
    PriceRange::update(f, {}, true);
    EXPECT_EQ(f.minPrice, 0);
    EXPECT_EQ(f.maxPrice, 100);
    EXPECT_FALSE(f.hasPriceFilter());
    // A span of 37.6 gives 38 steps, and even a span of 0 gives 1, so the slider has at least one
    // step to divide its range by.
    EXPECT_EQ(PriceRange::sliderSteps(1.0, 1.4), 1);
    EXPECT_EQ(PriceRange::sliderSteps(2.0, 39.6), 38);
    EXPECT_EQ(PriceRange::sliderSteps(5.0, 5.0), 1);
    // A comma is read as the decimal point. Text that is no number, and a negative amount, return
    // the fallback passed as the second argument.
    EXPECT_DOUBLE_EQ(PriceRange::parseAmount("12,5", 0), 12.5);
    EXPECT_DOUBLE_EQ(PriceRange::parseAmount("abc", 99), 99);
    EXPECT_DOUBLE_EQ(PriceRange::parseAmount("-3", 7), 7);
    // The typed ends arrive reversed and are put in order as 20 and 80; the upper one is then cut
    // to the bound of 60, giving 20 to 60.
    EXPECT_EQ(PriceRange::fromFields(80, 20, 10, 60), std::make_pair(20.0, 60.0));

    std::vector<Product> list{item("a", "", {}, 10), item("b", "", {}, 50)};
    PriceRange::update(f, list, true);
    f.rangeEnd = 40;  // narrowed by the user
    list.push_back(item("c", "", {}, 90));
    // Passing false keeps a range the user has narrowed: the end stays at 40 though a product at
    // 90 has arrived. Of the prices 10, 50 and 90 just the first lies within it.
    PriceRange::update(f, list, false);
    EXPECT_EQ(f.rangeEnd, 40);
    EXPECT_TRUE(f.hasPriceFilter());
    EXPECT_EQ(ids(f.apply(list, {}, {})), QStringList{"a"});
    // An end that sits on the maximum means no upper limit, so it follows the maximum. When the
    // product at 120 arrives the end moves to 120 rather than hiding that product.
    f.rangeEnd = f.maxPrice;
    list.push_back(item("d", "", {}, 120));
    PriceRange::update(f, list, false);
    EXPECT_EQ(f.rangeEnd, 120);
}

// A code searched for in Arabic or Persian digits finds the product whose
// barcode holds it in Western digits, and the other way round (older rows).
TEST(InventoryFilterTest, BarcodeSearchReadsDigitsWhateverTheKeyboard)
{
    // One barcode is stored in Western digits and the other in Arabic-Indic ones, so both the
    // query and the stored value have to be brought to the same digits before they are compared.
    const std::vector<Product> active{item("latin", "Tea", {}, 1, "12345"),
                                      item("arabic", "Tea", {}, 1, QString::fromUtf8("٦٧٨٩٠"))};
    // The same run 234 is typed in Western, Arabic-Indic and Persian digits, and 789 in two of
    // them. The last query reads 99, which neither barcode contains, so it guards against a
    // conversion that matches too much.
    const struct {
        const char* query;
        QStringList ids;
    } cases[] = {
        {"234", {"latin"}},
        {"٢٣٤", {"latin"}},
        {"۲۳۴", {"latin"}},
        {"789", {"arabic"}},
        {"٧٨٩", {"arabic"}},
        {"٩٩", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        InventoryFilter f;
        f.searchQuery = QString::fromUtf8(c.query);
        EXPECT_EQ(ids(f.apply(active, {}, {})), c.ids);
    }
}

TEST(InventoryModelTest, GridColumnsAndPaging)
{
    // The count has a floor of one column: a width of 20 still gives 1, so a layout dividing by
    // the column count does not divide by zero.
    EXPECT_EQ(InventoryGridMetrics::columns(600), 4);
    EXPECT_EQ(InventoryGridMetrics::columns(141), 1);
    EXPECT_EQ(InventoryGridMetrics::columns(20), 1);
    EXPECT_EQ(InventoryGridMetrics::columns(284), 2);

    InventoryProductModel model;
    std::vector<Product> many;
    // 130 products exceed the first batch of 100, which leaves 30 for a second one.
    for (int i = 0; i < 130; ++i) many.push_back(item(QString::number(i), ""));
    model.setProducts(many);
    EXPECT_EQ(model.rowCount(), 100);
    EXPECT_EQ(model.remaining(), 30);
    // The fetch does not add its rows at once. Until they arrive the model reports one extra row
    // for the spinner, 100 + 1, so rowCount() is not a product count while isLoadingMore() is
    // true.
    model.fetchMore({});
    EXPECT_TRUE(model.isLoadingMore());
    EXPECT_EQ(model.rowCount(), 101);  // the spinner item
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model.isLoadingMore(); }, 5000));
    EXPECT_EQ(model.rowCount(), 130);
    EXPECT_FALSE(model.canFetchMore({}));
    // A new list starts paging over: of 129 products the first 100 are shown, even though 130 were
    // visible before.
    many.pop_back();
    model.setProducts(many);
    EXPECT_EQ(model.rowCount(), 100);
}

// A listing is rows of the owner's list: the shown rows are copies with the
// stock laid over, in the listing's order, and the rest follow as they show.
TEST(InventoryModelTest, AListingShowsItsRowsWithTheStockLaidOver)
{
    // The model is given a pointer to this vector, so the vector is declared before the model and
    // outlives it.
    std::vector<Product> all;
    for (int i = 0; i < 160; ++i) all.push_back(item(QString::number(i), ""));
    std::vector<int> rows;
    // The indices run 159, 157, down to 1. Eighty rows fit in the first batch of 100, so the whole
    // listing is shown without a fetch.
    for (int i = 159; i >= 0; i -= 2) rows.push_back(i);  // 80 of them, last first
    InventoryProductModel model;
    model.setListing(&all, rows, {{QStringLiteral("159"), 7}});
    ASSERT_EQ(model.rowCount(), 80);
    EXPECT_EQ(model.productAt(0)->id, "159");
    EXPECT_EQ(model.productAt(0)->displayStockQuantity, 7);
    EXPECT_EQ(model.productAt(1)->id, "157");
    EXPECT_EQ(model.productAt(1)->stockQuantity, 0) << "absent from the map: none";
    EXPECT_EQ(model.products().size(), 80u);
    EXPECT_EQ(model.products().back().id, "1");
    // Compared with a freshly built product, so the check holds whatever the default figure is:
    // the 7 went into the model's copy.
    EXPECT_EQ(all[159].displayStockQuantity, item("159", "").displayStockQuantity) << "the owner's list is not touched";

    rows.clear();
    for (int i = 0; i < 160; ++i) rows.push_back(i);
    model.setListing(&all, rows, {});
    EXPECT_EQ(model.rowCount(), 100);
    model.fetchMore({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isLoadingMore(); }, 5000));
    // A further fetch adds 50 rows, 100 to 150, and leaves 10 of the 160 unshown.
    ASSERT_EQ(model.rowCount(), 150);
    EXPECT_EQ(model.productAt(149)->id, "149");
    // productAt() answers for shown rows. Index 150 is in the listing but has not been fetched, so
    // the result is null and callers have to check for it.
    EXPECT_EQ(model.productAt(150), nullptr);
}

// The stock lands on a worker after the first paint: its figures change the
// shown rows in place; listing them again reset the view and laid it out anew.
TEST(InventoryModelTest, StockLandingChangesTheFiguresWithoutListingAgain)
{
    std::vector<Product> all;
    for (int i = 0; i < 160; ++i) all.push_back(item(QString::number(i), ""));
    std::vector<int> rows;
    for (int i = 0; i < 160; ++i) rows.push_back(i);
    InventoryProductModel model;
    model.setListing(&all, rows, {});
    // This pointer is taken before the stock lands and compared afterwards; setStock() has to
    // write into the existing products, since replacing them would leave such pointers dangling.
    const Product* first = model.productAt(0);
    // The spies are created after setListing(), so the reset made by the listing itself is not
    // counted.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    // "0" is among the shown rows and "150" lies beyond the first batch, so the map has to be
    // applied now and also kept for rows fetched later.
    model.setStock({{QStringLiteral("0"), 7}, {QStringLiteral("150"), 3}});
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(changes.count(), 1);
    // Argument 1 of dataChanged is the bottom-right index. Row 99 is the last of the 100 shown, so
    // one signal reaches to the end instead of one signal per product in the map.
    EXPECT_EQ(changes.front().at(1).toModelIndex().row(), 99) << "every shown row";
    EXPECT_EQ(model.rowCount(), 100);
    EXPECT_EQ(model.productAt(0), first) << "a product handed out stays valid";
    EXPECT_EQ(first->displayStockQuantity, 7);
    EXPECT_EQ(model.productAt(1)->stockQuantity, 0) << "absent from the map: none";
    EXPECT_EQ(model.index(0).data(InventoryProductModel::StockTextRole).toString(), QStringLiteral("7"));
    model.fetchMore({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isLoadingMore(); }, 5000));
    EXPECT_EQ(model.productAt(120)->displayStockQuantity, 0);
    // products() reaches past the shown rows: one fetch shows rows 0 to 149, and index 150 is read
    // here with its figure of 3.
    EXPECT_EQ(model.products()[150].displayStockQuantity, 3) << "rows shown later carry the map too";
}

class InventoryStockTest : public DataServiceFixture {};

TEST_F(InventoryStockTest, DefaultAllAndChosenWarehouseWithPackages)
{
    const QString base = addProductRow("Water", 1);
    const QString six = addProductRow("Water6", 5);
    const QString empty = addProductRow("Empty", 5);
    const QString emptyPack = addProductRow("EmptyPack", 5);
    db->connection().execute("INSERT INTO warehouses (id, name, code, created_at, updated_at) VALUES ('w1','One','W1',0,0),('w2','Two','W2',0,0)");
    StockQueries stock(*db);
    stock.setDisplayStock(base, "w1", 20);
    stock.setDisplayStock(base, "w2", 4);
    // A package row ties a package product to its base product and the number of units it holds.
    // The second row has a quantity of 0, to exercise the division by the pack size.
    db->connection().execute(
        "INSERT INTO product_packages (package_product_id, base_product_id, quantity, created_at, updated_at) "
        "VALUES (?, ?, 6, 0, 0), (?, ?, 0, 0, 0)",
        {six, base, emptyPack, empty});
    InventoryStockService service(*db);
    // No warehouse is given and none is set as default, so the figures are summed: 20 + 4 = 24.
    // The six-pack is derived from that total, 24 / 6 = 4, and a pack size of 0 yields 0 instead
    // of a division by zero.
    auto all = service.loadStockMap(std::nullopt);
    EXPECT_EQ(all.value(base), 24);
    EXPECT_EQ(all.value(six), 4);
    EXPECT_EQ(all.value(emptyPack), 0);
    // With one warehouse chosen, packages are derived from that warehouse alone and rounded down
    // to whole packs: 20 / 6 gives 3.
    auto chosen = service.loadStockMap(QStringLiteral("w1"));
    EXPECT_EQ(chosen.value(base), 20);
    EXPECT_EQ(chosen.value(six), 3);
    db->connection().execute("UPDATE settings SET default_warehouse_id = 'w2'");
    // The UPDATE changes nothing when settings has no row yet, so the row is inserted in that
    // case.
    if (db->connection().query("SELECT 1 FROM settings").empty())
        db->connection().execute("INSERT INTO settings (default_warehouse_id) VALUES ('w2')");
    // The same call without a warehouse now reads the default one, w2, and no longer the sum: 4
    // instead of 24.
    EXPECT_EQ(service.loadStockMap(std::nullopt).value(base), 4);
}

TEST_F(InventoryStockTest, TheDefaultWarehouseCountsTheProductsOwnFigureUntilItHasARow)
{
    // The 50 is stored on the product itself; no warehouse has a stock row for it yet.
    const QString tea = addProductRow("Tea", 2, std::nullopt, 50);
    db->connection().execute("INSERT INTO warehouses (id, name, code, created_at, updated_at) VALUES ('w1','One','W1',0,0)");
    InventoryStockService service(*db);
    // The default warehouse's id is read before the setting is cleared. With the setting at NULL,
    // a call without a warehouse sums over the warehouses, while the id still lets the test ask
    // for that one by name.
    const QString def = WarehouseQueries(*db).getDefaultWarehouse().id;
    db->connection().execute("UPDATE settings SET default_warehouse_id = NULL");
    EXPECT_EQ(service.loadStockMap(std::nullopt).value(tea), 50) << "all: own 50 in the default warehouse";
    // Its first row elsewhere first gives the default warehouse the row of what it counted.
    StockQueries(*db).setDisplayStock(tea, "w1", 5);
    // Without the row created for the default warehouse, the first row in w1 would make the
    // product's own 50 vanish from the sum, leaving 5 instead of 55.
    EXPECT_EQ(service.loadStockMap(std::nullopt).value(tea), 55) << "all: 50 in the default warehouse + 5";
    EXPECT_EQ(service.loadStockMap(def).value(tea), 50);
    EXPECT_EQ(service.loadStockMap(QStringLiteral("w1")).value(tea), 5);
    // Setting the figure replaces the 50 carried over and does not add to it.
    StockQueries(*db).setDisplayStock(tea, def, 7);
    EXPECT_EQ(service.loadStockMap(def).value(tea), 7) << "the row counts once it exists";
}

TEST_F(InventoryStockTest, CategoryMoveWritesOnlyTheCategory)
{
    const QString id = addProductRow("Tea", 2, QStringLiteral("T1"), 10);
    // Read while the stock is still 10. The sale below lowers it to 7, so a move that wrote this
    // whole product back would undo the sale.
    Product read = ds().products().loadProducts().front();
    // A till sale after the page read the product.
    db->connection().execute("UPDATE products SET stock_qty = 7, display_stock_qty = 7, is_pushed = 1 WHERE id = ?", {id});
    EXPECT_EQ(InventoryBulkService(*db).moveToCategory({read.id}, QStringLiteral("Drinks")), 1);
    const Product after = ds().products().loadProducts().front();
    EXPECT_EQ(after.categoryName, std::optional<QString>("Drinks"));
    EXPECT_EQ(after.displayStockQuantity, 7);
    // The sale statement set is_pushed to 1, so finding it false shows that the move itself marked
    // the row as changed.
    EXPECT_FALSE(after.isPushed);
    EXPECT_TRUE(triggers.tables.contains(QStringLiteral("products")));
}

TEST_F(InventoryStockTest, ArchiveReportsRefusedWrites)
{
    const QString id = addProductRow("Pen", 1);
    // The trigger aborts archiving for the product named Pen alone, so one batch holds both a
    // refused write and one that succeeds.
    db->connection().execute(
        "CREATE TRIGGER refuse_pen BEFORE UPDATE OF deleted_at ON products WHEN NEW.name = 'Pen' "
        "BEGIN SELECT RAISE(ABORT, 'locked'); END");
    const QString other = addProductRow("Ink", 1);
    // Names are passed in the same order as the ids. The refused product is reported by its name,
    // "Pen: " followed by the reason, and the failure does not stop Ink from being archived.
    const BulkArchiveResult result = InventoryBulkService(*db).archiveProducts({id, other}, {"Pen", "Ink"});
    EXPECT_EQ(result.archived, 1);
    ASSERT_EQ(result.failures.size(), 1);
    EXPECT_TRUE(result.failures.front().startsWith("Pen: ")) << result.failures.front().toStdString();
}

}  // namespace
}  // namespace orvo::test
