// What the till shows of the catalogue, on a real business file: chips and
// the grid's list by category, search and recurring products, the barcode
// look-up over the whole catalogue, and the stock of the till's warehouse
// with package products.
#include "app/features/pos/services/till_catalogue.h"
#include "app/features/warehouse/services/warehouse_service.h"
#include "app/features/warehouse/services/warehouse_stock_service.h"
#include "app/data/queries/stock_queries.h"
#include "tests/data/data_service/data_service_fixture.h"

#include <gtest/gtest.h>

namespace {

using orvo::Product;
using orvo::TillCatalogue;

// Checks what the till shows and finds, first on a catalogue filled from memory, then on stock
// read from a database. The in-memory tests share sampleProducts, choose a category or a search
// and compare the resulting ids in order. Products and stock can be set directly or prepared apart
// and then adopted, and both ways must show the same. The warehouse tests store products, packages
// and stock rows and read them through loadPosWarehouseStock. Products built here carry a stock of
// 9, so a figure laid over them is easy to tell apart, and empty texts leave their field unset.
Product product(const QString& id, const QString& category, const QString& subcategory = {},
                const QString& barcode = {}, bool recurring = false)
{
    Product p;
    p.id = id;
    p.name = id;
    if (!category.isEmpty()) p.categoryName = category;
    if (!subcategory.isEmpty()) p.subcategoryName = subcategory;
    if (!barcode.isEmpty()) p.barcode = barcode;
    p.isRecurring = recurring;
    p.displayStockQuantity = p.stockQuantity = 9;
    return p;
}

// Keeps the order of the list, so comparing ids also checks the order in which the grid shows
// them.
QStringList idsOf(const orvo::ProductList& list)
{
    QStringList ids;
    for (const Product& p : *list) ids << p.id;
    return ids;
}

// Each product is here for a case: Bun and Bread differ in the case of their category, Bread has
// "cola" inside its barcode, Bag has no category and Gym is recurring. Changing one shifts the
// expected lists in several tests.
std::vector<Product> sampleProducts()
{
    return {product(QStringLiteral("Cola"), QStringLiteral("Drinks"), QStringLiteral("Soda"), QStringLiteral("500")),
            product(QStringLiteral("Juice"), QStringLiteral("Drinks"), QStringLiteral("Fresh")),
            product(QStringLiteral("Bun"), QStringLiteral("bakery")),
            product(QStringLiteral("Bread"), QStringLiteral("Bakery"), {}, QStringLiteral("xcola9")),
            product(QStringLiteral("Bag"), {}),
            product(QStringLiteral("Gym"), QStringLiteral("Services"), {}, QStringLiteral("700"), true)};
}

// Ids with their shown stock: "Cola:4".
QStringList stockedIdsOf(const orvo::ProductList& list)
{
    QStringList ids;
    for (const Product& p : *list) ids << QStringLiteral("%1:%2").arg(p.id).arg(p.displayStockQuantity);
    return ids;
}

class TillCatalogueTest : public ::testing::Test {
protected:
    // Runs before each test on a new catalogue, so a category, search or stock set in one test
    // does not reach the next.
    void SetUp() override { catalogue.setProducts(sampleProducts()); }
    TillCatalogue catalogue;
};

TEST_F(TillCatalogueTest, ChipsAndListFollowTheChosenCategory)
{
    // "All" leads and the rest is sorted with capitals before small letters, so Bakery and bakery
    // stay two chips. Services has no chip because its one product is recurring, and Bag adds
    // none.
    EXPECT_EQ(catalogue.categories(), (QStringList{"All", "Bakery", "Drinks", "bakery"}));
    // The list keeps the order of the catalogue, not that of the chips. Bag shows under "All"
    // although no category chip leads to it.
    EXPECT_EQ(idsOf(catalogue.filteredProducts()), (QStringList{"Cola", "Juice", "Bun", "Bread", "Bag"}));
    catalogue.selectCategory(QStringLiteral("Drinks"));
    // Inside a category the chips become "All", the category itself and its subcategories in
    // sorted order.
    EXPECT_EQ(catalogue.categories(), (QStringList{"All", "Drinks", "Fresh", "Soda"}));
    EXPECT_EQ(idsOf(catalogue.filteredProducts()), (QStringList{"Cola", "Juice"}));
    catalogue.selectCategory(QStringLiteral("Soda"));
    EXPECT_EQ(idsOf(catalogue.filteredProducts()), QStringList{"Cola"});
    // Choosing a subcategory keeps the parent, so the till still knows that Soda was reached
    // through Drinks.
    EXPECT_EQ(catalogue.selectedParentCategory(), QStringLiteral("Drinks"));
    catalogue.selectCategory(QStringLiteral("All"));
    EXPECT_FALSE(catalogue.selectedParentCategory().has_value());
    EXPECT_EQ(catalogue.filteredProducts()->size(), 5u);
}

TEST_F(TillCatalogueTest, SearchMatchesNameOrBarcodeAndNeverARecurringProduct)
{
    struct Case {
        QString query;
        QStringList ids;
    };
    // Case is ignored and part of a name or barcode is enough: "COLA" finds Cola by name and Bread
    // by its barcode xcola9. The last two would match Gym by name and by barcode if recurring
    // products were not left out.
    const Case cases[] = {
        {QStringLiteral("COLA"), {"Cola", "Bread"}},
        {QStringLiteral(" cola"), {}},  // not trimmed
        {QStringLiteral("gym"), {}},
        {QStringLiteral("700"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        catalogue.setSearchQuery(c.query);
        EXPECT_EQ(idsOf(catalogue.filteredProducts()), c.ids);
    }
}

TEST_F(TillCatalogueTest, BarcodesAreFoundInTheWholeCatalogueWhateverTheGridShows)
{
    // Both the category and the search hide Cola from the grid, so the look-up below cannot be
    // reading the filtered list.
    catalogue.selectCategory(QStringLiteral("Bakery"));
    catalogue.setSearchQuery(QStringLiteral("bread"));
    const auto cola = catalogue.findByBarcode(QStringLiteral("500"));
    ASSERT_TRUE(cola.has_value()) << "a product outside the chosen category was not found";
    EXPECT_EQ(cola->id, QStringLiteral("Cola"));
    EXPECT_FALSE(catalogue.findByBarcode(QStringLiteral("700")).has_value()) << "recurring products are not sold here";
    // A scan must match the whole code: 50 is just the start of 500. The search box, by contrast,
    // does accept a part.
    EXPECT_FALSE(catalogue.findByBarcode(QStringLiteral("50")).has_value());
    // An empty code must find nothing, though several sample products have no barcode at all.
    EXPECT_FALSE(catalogue.findByBarcode(QString()).has_value());
}

// A code typed with the Arabic or Persian keyboard's digits is the code a
// scanner reads in Western digits, on either side of the look-up: rows kept
// from before barcodes were stored with Latin digits are found too.
TEST_F(TillCatalogueTest, BarcodesMatchWhateverDigitsTheyWereTypedIn)
{
    auto products = sampleProducts();
    // Stored with Arabic digits on purpose, so the stored side has to be converted too. The cases
    // then scan it in Latin, Arabic and Persian digits, and scan Cola's Latin 500 in Arabic ones.
    products.push_back(product(QStringLiteral("Tea"), QStringLiteral("Drinks"), {}, QString::fromUtf8("١٢٣٤٥")));
    catalogue.setProducts(products);
    const struct {
        const char* scanned;
        const char* found;  // nullptr: nothing
    } cases[] = {
        {"12345", "Tea"},
        {"١٢٣٤٥", "Tea"},
        {"۱۲۳۴۵", "Tea"},
        {"٥٠٠", "Cola"},
        {"1234", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scanned);
        const auto found = catalogue.findByBarcode(QString::fromUtf8(c.scanned));
        if (!c.found) {
            EXPECT_FALSE(found.has_value());
            continue;
        }
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->id, QString::fromLatin1(c.found));
    }
    // These digits read 50, which the search finds inside Cola's 500.
    catalogue.setSearchQuery(QString::fromUtf8("٥٠"));
    EXPECT_EQ(idsOf(catalogue.filteredProducts()), QStringList{"Cola"}) << "the search reads the digits alike";
}

TEST_F(TillCatalogueTest, WarehouseStockIsLaidOverTheListAndTheScan)
{
    // The map names Cola alone. A map with entries counts as the full stock of the warehouse, so
    // Juice, which it lacks, shows 0 and not its own 9.
    catalogue.setWarehouseStock({{QStringLiteral("Cola"), 4}});
    const auto list = catalogue.filteredProducts();
    EXPECT_EQ(list->at(0).displayStockQuantity, 4);
    EXPECT_EQ(list->at(1).displayStockQuantity, 0) << "not in the warehouse";
    // The scanned product carries the warehouse figure in stockQuantity too, not just in the
    // figure for display.
    EXPECT_EQ(catalogue.findByBarcode(QStringLiteral("500"))->stockQuantity, 4);
    // An empty map means there is no overlay, not that everything is sold out.
    catalogue.setWarehouseStock({});
    EXPECT_EQ(catalogue.filteredProducts()->at(1).displayStockQuantity, 9) << "an empty map keeps the own figures";
}

// The till reads the catalogue and its stock on a worker and only swaps them
// in: what it shows must be what the same rows set on the UI thread show,
// whatever is chosen, drilled in or not.
TEST_F(TillCatalogueTest, ACatalogueMadeReadyOnAWorkerShowsWhatTheSameRowsSetHereShow)
{
    const QHash<QString, qint64> stock{{QStringLiteral("Cola"), 4}, {QStringLiteral("Bun"), 2}};
    struct Case {
        QString category;
        QString query;
    };
    const Case cases[] = {
        {QStringLiteral("All"), {}},
        {QStringLiteral("All"), QStringLiteral("COLA")},
        {QStringLiteral("Drinks"), {}},
        {QStringLiteral("Drinks"), QStringLiteral("j")},
        {QStringLiteral("bakery"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.category + QLatin1Char('/') + c.query).toStdString());
        TillCatalogue here;
        TillCatalogue ready;
        // Category and search are chosen while both catalogues are still empty, so this also
        // checks that a choice made earlier holds when the products arrive.
        for (TillCatalogue* each : {&here, &ready}) {
            each->selectCategory(c.category);
            each->setSearchQuery(c.query);
        }
        here.setProducts(sampleProducts());
        here.setWarehouseStock(stock);
        // prepare is static and gets the rows and stock as arguments, so it does not touch the
        // catalogue on show. The result takes effect with adopt.
        ready.adopt(TillCatalogue::prepare(sampleProducts(), stock));
        EXPECT_EQ(stockedIdsOf(ready.filteredProducts()), stockedIdsOf(here.filteredProducts()));
        EXPECT_EQ(ready.categories(), here.categories());
        ASSERT_TRUE(ready.findByBarcode(QStringLiteral("500")).has_value());
        EXPECT_EQ(ready.findByBarcode(QStringLiteral("500"))->stockQuantity, 4);
        EXPECT_FALSE(ready.findByBarcode(QStringLiteral("700")).has_value()) << "recurring products are not sold here";
        // A look-up by id does find a recurring product, unlike the barcode look-up just above.
        EXPECT_EQ(ready.productById(QStringLiteral("Gym"))->name, QStringLiteral("Gym"));
    }
}

// A stock read runs on a worker while a sync brings more products: laid over
// the list it began with, it would show the catalogue as it was before them.
TEST_F(TillCatalogueTest, AStockReadBegunBeforeAReloadIsLaidOverTheProductsShownNow)
{
    // The snapshot holds the six sample products, without Tea. Had adoptStock put this prepared
    // list back as it is, Tea would be gone from the grid again.
    auto read = TillCatalogue::prepareStock(catalogue.snapshot(), {{QStringLiteral("Cola"), 4}});
    std::vector<Product> grown = sampleProducts();
    grown.push_back(product(QStringLiteral("Tea"), QStringLiteral("Drinks")));
    // nullopt says that no stock was read, which differs from passing a map. The stock has to be
    // adopted after this call, or the test would not cover a read that ends late.
    catalogue.adopt(TillCatalogue::prepare(std::move(grown), std::nullopt));
    catalogue.adoptStock(std::move(read));
    EXPECT_EQ(stockedIdsOf(catalogue.filteredProducts()),
              (QStringList{"Cola:4", "Juice:0", "Bun:0", "Bread:0", "Bag:0", "Tea:0"}));

    // Products read without their stock keep the overlay in place.
    catalogue.adopt(TillCatalogue::prepare(sampleProducts(), std::nullopt));
    EXPECT_EQ(stockedIdsOf(catalogue.filteredProducts()), (QStringList{"Cola:4", "Juice:0", "Bun:0", "Bread:0", "Bag:0"}));
}

TEST(TillCatalogueNames, SystemWalkInContact)
{
    orvo::Contact contact;
    // Spaces around the name and its case do not matter, and a hyphen or a space may join the
    // words. The name must match as a whole, so the plural is an ordinary contact.
    for (const auto& [name, expected] : std::initializer_list<std::pair<const char*, bool>>{
             {"  Walk-In Customer ", true}, {"walk in customer", true}, {"Walk-in Customers", false}}) {
        contact.name = QString::fromLatin1(name);
        EXPECT_EQ(TillCatalogue::isSystemWalkIn(contact), expected) << name;
    }
}

class TillWarehouseStockTest : public orvo::test::DataServiceFixture {};

TEST_F(TillWarehouseStockTest, PackagesTakeTheirStockFromTheirBaseProduct)
{
    const QString base = addProductRow(QStringLiteral("Water"), 1.0);
    const QString six = addProductRow(QStringLiteral("Water x6"), 5.0);
    const QString none = addProductRow(QStringLiteral("Water x0"), 5.0);
    db->productPackages().insert(orvo::db::ProductPackagesCompanion::insert(six, base, 6));
    // A package of 0 units would mean dividing by zero, so its stock has to be given without the
    // division.
    db->productPackages().insert(orvo::db::ProductPackagesCompanion::insert(none, base, 0));
    const QString warehouse = orvo::WarehouseService(*db).getDefaultWarehouse().id;
    orvo::WarehouseStockService stock(*db);
    // Packs are rounded down: 20 units make 3 packs of 6 with 2 left over, and -5 gives -1. Plain
    // integer division in C++ would cut -5 / 6 to 0 and hide that the base is short.
    for (const auto& [baseStock, packs] : std::initializer_list<std::pair<qint64, qint64>>{{20, 3}, {-5, -1}}) {
        stock.updateDisplayStockQuantity(base, warehouse, baseStock);
        const auto loaded = TillCatalogue::loadPosWarehouseStock(*db);
        EXPECT_EQ(loaded.warehouseId, warehouse);
        EXPECT_EQ(loaded.stock.value(base), baseStock);
        EXPECT_EQ(loaded.stock.value(six), packs) << baseStock;
        // The fallback of -99 tells a stored 0 from a missing entry, which value() without a
        // fallback would also give as 0.
        EXPECT_EQ(loaded.stock.value(none, -99), 0) << "a relation without units gives 0";
    }
}

TEST_F(TillWarehouseStockTest, AProductWithoutARowInTheDefaultWarehouseMovesFromItsOwnStock)
{
    // A file from before warehouses: the stock is only on the product.
    const QString tea = addProductRow(QStringLiteral("Tea"), 2.0, std::nullopt, 50);
    const QString defaultWarehouse = orvo::WarehouseService(*db).getDefaultWarehouse().id;
    db->warehouses().insert(orvo::db::WarehousesCompanion::insert(QStringLiteral("w-back"), QStringLiteral("Back room"),
                                                                  QStringLiteral("BACK")));
    orvo::StockQueries stock(*db);
    // There is no stock row yet, so the default warehouse starts from the product's own 50, and 50
    // - 12 = 38.
    stock.addDisplayStock(tea, defaultWarehouse, -12);
    stock.addDisplayStock(tea, QStringLiteral("w-back"), 5);
    EXPECT_EQ(stock.getWarehouseStock(tea, defaultWarehouse), 38);
    EXPECT_EQ(stock.getWarehouseStock(tea, QStringLiteral("w-back")), 5) << "another warehouse starts from zero";
    // Now the row exists, so the sum is 38 - 3 = 35. Starting from the product's figure again
    // would give another result.
    stock.addDisplayStock(tea, defaultWarehouse, -3);
    EXPECT_EQ(stock.getWarehouseStock(tea, defaultWarehouse), 35) << "an existing row moves from its own figure";

    // Coffee gets no warehouse row at all, so its 7 must come from the product. The pack of 6 is
    // worked out from that same figure: 7 / 6 rounded down is 1.
    const QString coffee = addProductRow(QStringLiteral("Coffee"), 3.0, std::nullopt, 7);
    const QString coffeeSix = addProductRow(QStringLiteral("Coffee x6"), 15.0);
    db->productPackages().insert(orvo::db::ProductPackagesCompanion::insert(coffeeSix, coffee, 6));
    const auto loaded = TillCatalogue::loadPosWarehouseStock(*db);
    EXPECT_EQ(loaded.stock.value(tea), 35);
    EXPECT_EQ(loaded.stock.value(coffee, -1), 7) << "no row yet: the till sells from its own figure";
    EXPECT_EQ(loaded.stock.value(coffeeSix, -1), 1) << "packs of the base's own figure";
}

}  // namespace
