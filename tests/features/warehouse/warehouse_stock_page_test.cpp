// The warehouse stock page offscreen on a real file: what it counts, pages,
// groups and values, the matrix, the warehouse choice, and loads that end out
// of order.
#include "base/workers/worker_pool.h"
#include "tests/features/warehouse/warehouse_ui_fixture.h"
#include "app/data/data_service/product_data_service.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"

#include "app/features/warehouse/models/warehouse_stock_list_model.h"
#include "app/features/warehouse/models/warehouse_stock_matrix_model.h"
#include "app/features/warehouse/pages/stock_adjustments_history_page.h"
#include "app/features/warehouse/pages/warehouse_stock_card_delegate.h"
#include "app/features/warehouse/pages/warehouse_stock_list_view.h"
#include "app/features/warehouse/pages/warehouse_stock_matrix_view.h"
#include "app/features/warehouse/pages/warehouse_stock_page.h"
#include "app/features/warehouse/pages/warehouse_management_page.h"
#include "app/features/warehouse/services/stock_count_records.h"
#include "app/features/warehouse/services/warehouse_service.h"
#include "app/features/warehouse/widgets/quick_transfer_dialog.h"
#include "app/features/warehouse/widgets/warehouse_filter_chips.h"
#include "app/features/warehouse/warehouse_registration.h"
#include "app/pages/page_registry.h"
#include "app/core/routes.h"
#include "app/widgets/warehouse_selector.h"
#include "app/services/money/currency_service.h"
#include "app/theme/app_theme.h"

#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QPainter>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>

namespace orvo {
namespace {

using test::WarehouseUiFixture;

// The tests drive the page as a user would and read its models and texts. Loads and searches run
// on workers and their results are applied later on the UI thread, so a test settles the page, or
// waits for the search, before it reads a result.
class WarehouseStockPageTest : public WarehouseUiFixture {
protected:
    // The page is shown at a fixed size because the tests measure positions and grab images. The
    // caller owns it, and it must not outlive the fixture's db, which it refers to.
    std::unique_ptr<WarehouseStockPage> open(std::vector<Product> products)
    {
        auto page = std::make_unique<WarehouseStockPage>(*db, std::move(products));
        page->resize(1000, 700);
        page->show();
        return page;
    }
    // Until the loads started so far (the chips' own choice included) have ended.
    static void settle(WarehouseStockPage& page)
    {
        // The order of the waits matters. The chips choose a warehouse once they have loaded,
        // which starts another load of the page, so they come first. Then the events are
        // delivered, the workers run out, and the last wait lets their results be applied.
        EXPECT_TRUE(QTest::qWaitFor([&] { return page.chips() && !page.chips()->isLoading(); }, 5000));
        QCoreApplication::processEvents();
        orvo::workerPool()->waitForDone();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page.isLoading() && !page.listModel()->isSearching(); }, 5000));
    }
    // Types a search and waits for its matches (looked for on a worker).
    static void search(WarehouseStockPage& page, const QString& text)
    {
        page.setSearchText(text);
        // The wait gives up after five seconds and fails with the text searched for, so a search
        // that hangs does not block the run.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page.listModel()->isSearching(); }, 5000)) << text.toStdString();
    }
};

TEST_F(WarehouseStockPageTest, OnlyStockProductsAreCounted)
{
    addWarehouse(QStringLiteral("main"), QStringLiteral("Main Warehouse"), true, true);
    // A service, a consumable, and a product added with false as its last argument: the page
    // counts none of the three and says that there are no products, where it could have shown an
    // empty list.
    auto page = open({addProduct(QStringLiteral("Delivery"), 1, {}, ProductType::service),
                      addProduct(QStringLiteral("Gloves"), 1, {}, ProductType::consumable),
                      addProduct(QStringLiteral("Old"), 1, {}, ProductType::product, false)});
    settle(*page);
    EXPECT_EQ(page->body(), WarehouseStockPage::Body::noProducts);
    EXPECT_EQ(page->badgeText(), QStringLiteral("0"));
    EXPECT_TRUE(page->totalText().isEmpty());
}

// Products made while the page is open join it at once, with no stock yet,
// and a stock movement elsewhere shows without a reload by hand.
TEST_F(WarehouseStockPageTest, ProductsAndStockChangedElsewhereShowAtOnce)
{
    addWarehouse(QStringLiteral("main"), QStringLiteral("Main Warehouse"), true, true);
    auto page = open({});
    // As the page's owner does: the catalogue is read again when it changes.
    QObject::connect(page.get(), &WarehouseStockPage::productsChanged, page.get(),
                     [&] { page->setProducts(ds().products().loadProducts()); });
    settle(*page);
    EXPECT_EQ(page->body(), WarehouseStockPage::Body::noProducts);

    Product tea;
    tea.name = QStringLiteral("Tea");
    tea.price = 2;
    // The returned id is kept in the product, since the stock adjustment further down needs it.
    tea.id = ProductDataService(*db).addProduct(tea);
    // The page only announces that the catalogue changed, and the connection above answers with
    // the new list. That takes a turn of the event loop, so the body is waited for and not read
    // straight away.
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->body() == WarehouseStockPage::Body::list; }, 5000))
        << "a product without stock is listed";
    settle(*page);
    EXPECT_EQ(page->listModel()->stockOf(tea), 0);

    stock().adjustStock(tea.id, QStringLiteral("main"), 12, QStringLiteral("delivery"));
    // Nothing is called on the page after the adjustment. The wait also asks that no load is
    // running, so that the 12 is read from a finished one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isLoading() && page->listModel()->stockOf(tea) == 12; }, 5000));
}

// A warehouse made or switched off while the page is open is offered (or no
// longer offered) by the chips at once, and the user's choice stays.
TEST_F(WarehouseStockPageTest, WarehousesChangedElsewhereShowInTheChips)
{
    const QString main = addWarehouse(QStringLiteral("main"), QStringLiteral("Main Warehouse"), true, true);
    auto page = open({addProduct(QStringLiteral("Tea"))});
    settle(*page);
    ASSERT_EQ(page->chips()->warehouses().size(), 1u);
    EXPECT_EQ(page->selectedWarehouseId(), main);

    // The names are read from the chips at each call, because the waits below ask again and again
    // until the list has changed.
    const auto chipNames = [&] {
        QStringList names;
        for (const auto& w : page->chips()->warehouses()) names << w.name;
        return names;
    };
    addWarehouse(QStringLiteral("shop"), QStringLiteral("Shop Floor"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return chipNames().contains(QStringLiteral("Shop Floor")); }, 5000));
    settle(*page);
    EXPECT_EQ(page->selectedWarehouseId(), main) << "the choice stays";

    // Tapping no warehouse chooses "All Warehouses". This is the choice most easily lost, because
    // an empty selection looks like one not made yet.
    page->chips()->tap(std::nullopt);
    settle(*page);
    // The companion is filled in a lambda called on the spot, so only the id and the active flag
    // are sent.
    WarehouseService(*db).updateWarehouse([] {
        db::WarehousesCompanion off;
        off.id = QStringLiteral("shop");
        off.isActive = false;
        return off;
    }());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !chipNames().contains(QStringLiteral("Shop Floor")); }, 5000));
    settle(*page);
    // The chips choose the default when they first load. Loading again after a change must not
    // repeat that, or the page would jump from all warehouses to the main one.
    EXPECT_EQ(page->selectedWarehouseId(), std::nullopt) << "All Warehouses stays chosen; no second choice by itself";
}

TEST_F(WarehouseStockPageTest, ShowsThirtyAtATimeAndGroupsEveryMatch)
{
    const QString main = addWarehouse(QStringLiteral("main"), QStringLiteral("Main Warehouse"), true, true);
    std::vector<Product> products;
    // There are 31 products, one more than is shown at first. Numbers divisible by 3 have no
    // category, which makes 11, and "Tools" and "Bolts" get 10 each. The names are padded to two
    // digits, so "item 0" finds Item 00 to Item 09.
    for (int i = 0; i < 31; ++i) {
        products.push_back(addProduct(QStringLiteral("Item %1").arg(i, 2, 10, QLatin1Char('0')), 1.0,
                                      i % 3 == 0 ? std::nullopt : std::optional<QString>(i % 3 == 1 ? "Tools" : "Bolts")));
    }
    // One product is below zero and one has a large stock. The others have no stock row at all and
    // must read as 0.
    setStock(products[0].id, main, -4);
    setStock(products[1].id, main, 1234567);
    auto page = open(products);
    settle(*page);
    EXPECT_EQ(page->selectedWarehouseId(), main) << "the chips chose the default";
    // The badge counts all matches, while displayedCount is the part of them shown so far.
    EXPECT_EQ(page->badgeText(), QStringLiteral("31"));
    EXPECT_EQ(page->listModel()->displayedCount(), 30);
    EXPECT_EQ(page->loadedText(), QStringLiteral("(30 loaded)"));
    page->loadMoreProducts();
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->listModel()->displayedCount() == 31; }, 5000));
    // Once everything is shown there is nothing left to load, and the remark disappears.
    EXPECT_TRUE(page->loadedText().isEmpty());

    auto* list = page->listModel();
    // Red stands for stock below zero and orange for none; products[2] is one of those without a
    // row.
    EXPECT_EQ(WarehouseStockCardDelegate::stockColour(list->stockOf(products[0])), QColor(0xF4, 0x43, 0x36));
    EXPECT_EQ(WarehouseStockCardDelegate::stockColour(list->stockOf(products[2])), QColor(0xFF, 0x98, 0x00));
    EXPECT_EQ(list->valueOf(products[2]), 0.0);
    EXPECT_EQ(WarehouseStockListModel::formatNumber(list->stockOf(products[1])), QStringLiteral("1,234,567"));
    test::grabToPng(page.get(), QStringLiteral("warehouse_stock_list_en"));

    page->setGroupByCategory(true);
    const auto& groups = list->groups();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].key, QStringLiteral("Bolts"));
    EXPECT_EQ(groups[2].key, QStringLiteral("Uncategorized"));
    // 10 + 10 + 11 = 31: the groups take in all matches and not just the part the plain list had
    // shown.
    EXPECT_EQ(groups[0].products.size() + groups[1].products.size() + groups[2].products.size(), 31u);
    EXPECT_EQ(list->rowCount(), 3) << "every group starts folded";
    page->toggleGroup(QStringLiteral("Tools"));
    // Opening "Tools" adds its 10 products to the 3 headers, which makes 13 rows.
    EXPECT_EQ(list->rowCount(), 3 + static_cast<int>(groups[1].products.size()));
    test::grabToPng(page.get(), QStringLiteral("warehouse_stock_grouped_en"));

    // Typing on narrows the matches; deleting a letter widens them again.
    for (const auto& [query, count] : {std::pair{"  ITEM 0", "10"}, std::pair{"item 00", "1"}, std::pair{"item 0", "10"},
                                       std::pair{"tools", "10"}, std::pair{"toolsx", "0"}}) {
        // The search drops the spaces in front, ignores case and looks at the category too:
        // "tools" finds 10 products though none has it in its name. Going from "item 00" back to
        // "item 0" has to find the 10 again and not search within the one match.
        search(*page, QString::fromLatin1(query));
        EXPECT_EQ(page->badgeText(), QString::fromLatin1(count)) << query;
    }
    page->setSearchText(QStringLiteral("item 0"));
    page->setViewMode(QStringLiteral("matrix"));
    EXPECT_FALSE(list->isGrouped()) << "the matrix turns grouping off";
}

TEST_F(WarehouseStockPageTest, TheMatrixAndTheWarehouseChoice)
{
    {
        // Without any warehouse the matrix has no columns to fill, so it says that there is no
        // data, although there is a product.
        auto none = open({addProduct(QStringLiteral("Salt"))});
        settle(*none);
        none->setViewMode(QStringLiteral("matrix"));
        settle(*none);
        EXPECT_EQ(none->body(), WarehouseStockPage::Body::noData);
    }
    const QString main = addWarehouse(QStringLiteral("main"), QStringLiteral("Main Warehouse"), true, true);
    const QString shop = addWarehouse(QStringLiteral("shop"), QStringLiteral("Shop"));
    const Product tea = addProduct(QStringLiteral("Tea"));
    setStock(tea.id, main, 5);
    setStock(tea.id, shop, 3);
    auto page = open({tea});
    settle(*page);
    // The list is narrowed to the shop before the matrix opens. The matrix must still read all
    // warehouses: its total is 5 + 3 = 8, not the shop's 3.
    page->selectWarehouse(shop);
    settle(*page);
    page->setViewMode(QStringLiteral("matrix"));
    settle(*page);
    ASSERT_EQ(page->body(), WarehouseStockPage::Body::matrix);
    const auto* matrix = page->matrixModel();
    // The columns are the product, the two warehouses and the total.
    ASSERT_EQ(matrix->columnCount(), 4);
    EXPECT_EQ(matrix->cell(0, 1), 5);
    EXPECT_EQ(matrix->cell(0, 2), 3);
    EXPECT_EQ(matrix->cell(0, 3), 8) << "the sum of the row, whichever warehouse the list was showing";
    test::grabToPng(page.get(), QStringLiteral("warehouse_stock_matrix_en"));
    {
        // The default warehouse's heading carries a light-blue "Default" badge; the others none.
        QHeaderView* header = page->matrixView()->horizontalHeader();
        const QImage heading = header->grab().toImage();
        // Looks for one pixel of exactly the badge's colour within a section. The section's place
        // is taken in viewport coordinates, which are those of the grabbed heading.
        const auto badgeIn = [&](int section) {
            const int left = header->sectionViewportPosition(section);
            for (int y = 0; y < heading.height(); ++y)
                for (int x = left; x < left + header->sectionSize(section); ++x)
                    if (heading.pixelColor(x, y) == QColor(0xE3, 0xF2, 0xFD)) return true;
            return false;
        };
        // Makes sure that the first warehouse column is the default's before its badge is looked
        // for.
        EXPECT_EQ(matrix->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Main Warehouse"));
        EXPECT_TRUE(badgeIn(1));
        EXPECT_FALSE(badgeIn(2));
        EXPECT_FALSE(badgeIn(3));
    }

    // "All Warehouses", the matrix and back: the chips are new and choose the default again.
    page->setViewMode(QStringLiteral("product"));
    settle(*page);
    // All warehouses are chosen by hand, so that a return to the default after the matrix can be
    // told from a choice that was merely kept.
    page->chips()->tap(std::nullopt);
    settle(*page);
    EXPECT_EQ(page->selectedWarehouseId(), std::nullopt);
    EXPECT_EQ(page->listModel()->stockOf(tea), 8);
    page->setViewMode(QStringLiteral("matrix"));
    settle(*page);
    // The model taken before the switches is read again here: leaving the matrix and coming back
    // must not replace it.
    EXPECT_EQ(matrix->cell(0, 3), 8);
    page->setViewMode(QStringLiteral("product"));
    settle(*page);
    EXPECT_EQ(page->selectedWarehouseId(), main);

    page->openStockAdjustmentsHistory();
    EXPECT_TRUE(page->showsHistory());
    page->closeStockAdjustmentsHistory();
    EXPECT_FALSE(page->showsHistory());
}

TEST_F(WarehouseStockPageTest, OnlyTheNewestLoadApplies)
{
    const QString main = addWarehouse(QStringLiteral("main"), QStringLiteral("Main Warehouse"), true, true);
    const QString shop = addWarehouse(QStringLiteral("shop"), QStringLiteral("Shop"));
    const Product tea = addProduct(QStringLiteral("Tea"));
    setStock(tea.id, main, 5);
    setStock(tea.id, shop, 3);
    auto page = open({tea});
    settle(*page);
    // The spy starts after the page has settled, so the loads of its opening are not counted.
    QSignalSpy loaded(page.get(), &WarehouseStockPage::loaded);
    for (int round = 0; round < 5; ++round) {
        // Three loads are asked for without a pause. Even rounds end on the main warehouse with 5
        // and odd ones on the shop with 3, so a late result of an earlier choice would show as a
        // wrong figure.
        page->selectWarehouse(round % 2 ? main : shop);
        page->selectWarehouse(std::nullopt);
        page->selectWarehouse(round % 2 ? shop : main);
        settle(*page);
        EXPECT_EQ(page->listModel()->stockOf(tea), round % 2 ? 3 : 5);
    }
    // Fifteen choices were made, three in each of the five rounds. The superseded loads must not
    // even report that they have loaded.
    EXPECT_EQ(loaded.count(), 5) << "one applied load per round";
}

// The list is prepared on the load's worker: what is typed or handed over
// meanwhile must still be what shows.
TEST_F(WarehouseStockPageTest, TypingAndNewListsDuringALoad)
{
    const QString main = addWarehouse(QStringLiteral("main"), QStringLiteral("Main Warehouse"), true, true);
    const Product tea = addProduct(QStringLiteral("Tea"));
    const Product teapot = addProduct(QStringLiteral("Teapot"));
    const Product coffee = addProduct(QStringLiteral("Coffee"));
    setStock(tea.id, main, 6);
    auto page = open({tea, teapot, coffee});
    // Typed before the first load has ended. The load has to prepare its list for this text, which
    // matches "Tea" and "Teapot" once the spaces are dropped and the case is ignored.
    page->setSearchText(QStringLiteral("  TEA"));
    settle(*page);
    EXPECT_EQ(page->badgeText(), QStringLiteral("2"));
    EXPECT_EQ(page->listModel()->filteredProduct(0).name, QStringLiteral("Tea"));
    EXPECT_EQ(page->listModel()->stockAt(0), 6);

    const Product cup = addProduct(QStringLiteral("Tea cup"), 2.0);
    setStock(cup.id, main, 3);
    // Two lists follow one another without a pause. Had the first won, there would be no match at
    // all, since "Coffee" does not contain the text.
    page->setProducts({coffee});
    page->setProducts({coffee, cup});
    settle(*page);
    EXPECT_EQ(page->badgeText(), QStringLiteral("1")) << "the newest list, still searched for tea";
    EXPECT_EQ(page->listModel()->filteredProduct(0).name, QStringLiteral("Tea cup"));
    // The warehouse still holds 6 of the tea; the page reads 0 because the product is not in its
    // list any more.
    EXPECT_EQ(page->listModel()->stockOf(tea), 0) << "gone with its list";
    // The total is the 3 cups at 2.0 each. The tea's stock must not be left in it from the earlier
    // list.
    EXPECT_EQ(page->totalText(), QStringLiteral("Total: ") + page->formatMoney(6.0));
    // The search is cleared, which brings both products of the newest list back.
    search(*page, QString());
    EXPECT_EQ(page->badgeText(), QStringLiteral("2"));
}

// Keystrokes are matched on a worker; a quick run of them shows only the last.
TEST_F(WarehouseStockPageTest, OnlyTheNewestSearchShows)
{
    addWarehouse(QStringLiteral("main"), QStringLiteral("Main Warehouse"), true, true);
    auto page = open({addProduct(QStringLiteral("Tea")), addProduct(QStringLiteral("Teapot")),
                      addProduct(QStringLiteral("Coffee")), addProduct(QStringLiteral("Cocoa"))});
    settle(*page);
    // A narrow result is set up first: with only "Teapot" matching, a later search that looked
    // within the last matches would miss "Tea".
    search(*page, QStringLiteral("teapot"));
    ASSERT_EQ(page->badgeText(), QStringLiteral("1"));
    QSignalSpy shown(page->listModel(), &WarehouseStockListModel::searched);
    // The event loop does not run between these calls, so no result can be applied before the last
    // text, "tea", has been set.
    for (const char* typed : {"teapo", "tea", "c", "co", "te", "tea"}) page->setSearchText(QString::fromLatin1(typed));
    EXPECT_TRUE(page->listModel()->isSearching());
    EXPECT_EQ(page->badgeText(), QStringLiteral("1")) << "nothing is matched on the UI thread";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page->listModel()->isSearching(); }, 5000));
    // The newest search is over, but older ones might still be on a worker. They are waited for
    // and their events delivered, so that a stale result would be seen in the count below.
    orvo::workerPool()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.count(), 1) << "the older keystrokes' matches are dropped";
    EXPECT_EQ(page->badgeText(), QStringLiteral("2")) << "widened again, not narrowed from teapot";
    EXPECT_EQ(page->listModel()->filteredProduct(1).name, QStringLiteral("Teapot"));
}

TEST_F(WarehouseStockPageTest, GroupsAreSortedByNameWithTheUncategorizedLast)
{
    const QString main = addWarehouse(QStringLiteral("main"), QStringLiteral("Main Warehouse"), true, true);
    // The categories put the order to the test: one is empty, one is spelled like the label for
    // products without a category, and "alpha" and "Alpha" differ only in case.
    const std::vector<Product> products = {
        addProduct(QStringLiteral("beta"), 1.0, QStringLiteral("Zeta")),
        addProduct(QStringLiteral("zed"), 1.0, QStringLiteral("Uncategorized")),
        addProduct(QStringLiteral("alpha"), 1.0, QStringLiteral("Zeta")),
        addProduct(QStringLiteral("Axe"), 1.0, QStringLiteral("")),
        addProduct(QStringLiteral("Alpha"), 2.0, QStringLiteral("Zeta")),
        addProduct(QStringLiteral("Bolt"), 1.0, QStringLiteral("Bolts")),
    };
    setStock(products[0].id, main, 2);
    setStock(products[4].id, main, -5);
    auto page = open(products);
    settle(*page);
    page->setGroupByCategory(true);
    const auto* list = page->listModel();
    // A group holds positions in the filtered list, not products, so the names are looked up
    // through the list as it is at the time of the call.
    const auto names = [&](const WarehouseStockListModel::Group& g) {
        QStringList out;
        for (int i : g.products) out << list->filteredProduct(i).name;
        return out.join(QLatin1Char(','));
    };
    const auto& groups = list->groups();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].key, QStringLiteral("Bolts"));
    EXPECT_EQ(groups[1].key, QStringLiteral("Zeta"));
    EXPECT_EQ(names(groups[1]), QStringLiteral("Alpha,alpha,beta")) << "UTF-16 code units: upper case first";
    // 2 of "beta" and -5 of "Alpha" make -3.
    EXPECT_EQ(groups[1].stock, -3);
    // Each stock is multiplied by its own price before adding: 2 x 1.0 + (-5) x 2.0 = -8. The sum
    // of the stock times one price would give another figure.
    EXPECT_EQ(groups[1].valueUsd, -8.0);
    EXPECT_EQ(groups[2].key, QStringLiteral("Uncategorized"));
    EXPECT_EQ(names(groups[2]), QStringLiteral("Axe,zed")) << "a category named like the label shares its group";

    // "L" is in "Bolt", "Alpha" and "alpha". The third group has no match and goes altogether. The
    // reference taken earlier shows the new groups, as the list refills the same container.
    search(*page, QStringLiteral("L"));
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(names(groups[0]), QStringLiteral("Bolt"));
    EXPECT_EQ(names(groups[1]), QStringLiteral("Alpha,alpha"));
    // The 2 of "beta" leave the group's stock together with the product.
    EXPECT_EQ(groups[1].stock, -5);
}

TEST_F(WarehouseStockPageTest, ValuesInTheMainCurrency)
{
    const QString main = addWarehouse(QStringLiteral("main"), QStringLiteral("Main Warehouse"), true, true);
    const Product oil = addProduct(QStringLiteral("Oil"), 2.5, QStringLiteral("Food"));
    setStock(oil.id, main, 4);
    // 4 pieces at 2.5 are worth 10, and at a rate of 89500 that is 895,000 in the main currency.
    CurrencyService::updateSettings(QStringLiteral("LBP"), 89500);
    for (const char* language : {"en", "ar"}) {
        // The language is set before the page is made, so its texts are in that language from the
        // start.
        AppLocalizations::setActiveLocale(QString::fromLatin1(language));
        // The second product has no stock, so it joins the list without changing the total.
        auto page = open({oil, addProduct(QStringLiteral("Soap %1").arg(QLatin1String(language)), 1.0)});
        if (QLatin1String(language) == QLatin1String("ar")) page->setLayoutDirection(Qt::RightToLeft);
        settle(*page);
        EXPECT_EQ(page->formatMoney(page->listModel()->valueOf(oil)), QStringLiteral("895,000 LBP"));
        // In Arabic the amount stands between the isolate marks U+2066 and U+2069, which keep
        // figure and currency in left to right order inside the right to left text.
        EXPECT_EQ(page->totalText(), QLatin1String(language) == QLatin1String("ar") ? QStringLiteral("الإجمالي: \u2066895,000 LBP\u2069")
                                                                                    : QStringLiteral("Total: 895,000 LBP"));
        // The chip shows whole beside the warehouse chips as soon as its figure is set.
        const auto* chip = page->findChild<QLabel*>(QStringLiteral("totalChip"));
        ASSERT_TRUE(chip);
        // A chip narrower than its size hint would cut the figure off. It also has to keep 16 px
        // from either side of its parent and stay clear of the warehouse chips.
        EXPECT_GE(chip->width(), chip->sizeHint().width()) << language;
        EXPECT_TRUE(chip->parentWidget()->rect().adjusted(16, 0, -16, 0).contains(chip->geometry())) << language;
        EXPECT_FALSE(chip->geometry().intersects(page->chips()->geometry())) << language;
        test::grabToPng(page.get(), QStringLiteral("warehouse_stock_%1").arg(QLatin1String(language)));
        page->setGroupByCategory(true);
        page->toggleGroup(QStringLiteral("Food"));
        test::grabToPng(page.get(), QStringLiteral("warehouse_stock_grouped_%1").arg(QLatin1String(language)));
    }
}

// On an Arabic page the drawn lines read right to left, and the figures left
// to right, whatever direction the painter was given (it takes the
// application's, not the page's): a header such as "Food (1 منتج)" came out
// with its words in the wrong order under a painter left to right, and a
// stock of -4 read "4-" under one right to left.
TEST_F(WarehouseStockPageTest, ArabicCardsAndHeadersReadRightToLeftWhateverThePainter)
{
    const QString main = addWarehouse(QStringLiteral("main"), QStringLiteral("Main Warehouse"), true, true);
    const Product oil = addProduct(QStringLiteral("Oil زيت"), 2.5, QStringLiteral("Food"));
    setStock(oil.id, main, -4);
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    auto page = open({oil});
    page->setLayoutDirection(Qt::RightToLeft);
    settle(*page);
    page->setGroupByCategory(true);
    page->toggleGroup(QStringLiteral("Food"));
    auto* list = page->findChild<QListView*>(QStringLiteral("stockList"));
    ASSERT_TRUE(list);
    // The open group gives at least two rows, its header at 0 and the product's card at 1, and
    // both are drawn below.
    ASSERT_GE(list->model()->rowCount(), 2);
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        const QModelIndex index = list->model()->index(row, 0);
        QStyleOptionViewItem option;
        option.initFrom(list->viewport());
        // The item's own direction is fixed to right to left, and just the painter's is varied.
        // What changes between the two images could then come only from the painter.
        option.direction = Qt::RightToLeft;
        // The item is moved to the origin and keeps its size, since it is drawn by itself and not
        // at its place in the list.
        option.rect = QRect(QPoint(0, 0), list->visualRect(index).size());
        option.font = list->font();
        const auto drawn = [&](Qt::LayoutDirection painterDirection) {
            return test::paintedItem(*list->itemDelegate(), option, index, painterDirection);
        };
        EXPECT_TRUE(drawn(Qt::LeftToRight) == drawn(Qt::RightToLeft));
    }
    // The matrix's cells likewise.
    page->setViewMode(QStringLiteral("matrix"));
    settle(*page);
    QTableView* matrix = page->matrixView();
    // Column 1 is the warehouse's stock, the -4 whose sign could end up on the wrong side.
    const QModelIndex cell = matrix->model()->index(0, 1);
    QStyleOptionViewItem option;
    option.initFrom(matrix->viewport());
    option.direction = Qt::RightToLeft;
    option.rect = QRect(0, 0, 80, 40);
    const auto drawnCell = [&](Qt::LayoutDirection painterDirection) {
        return test::paintedItem(*matrix->itemDelegate(), option, cell, painterDirection);
    };
    EXPECT_TRUE(drawnCell(Qt::LeftToRight) == drawnCell(Qt::RightToLeft));
    // And its product cells: a Latin name under a painter right to left stood
    // at the cell's far end from its picture.
    const QModelIndex product = matrix->model()->index(0, 0);
    // The cell is made wide so that a name at the wrong end stands far from its picture and cannot
    // pass for one beside it.
    option.rect = QRect(0, 0, 400, 40);
    option.font = matrix->font();
    // The metrics have to belong to the font set in the line above, because the option keeps the
    // two separately.
    option.fontMetrics = QFontMetrics(option.font);
    const auto drawnProduct = [&](Qt::LayoutDirection painterDirection) {
        return test::paintedItem(*matrix->itemDelegate(), option, product, painterDirection);
    };
    const QImage productCell = drawnProduct(Qt::RightToLeft);
    EXPECT_TRUE(drawnProduct(Qt::LeftToRight) == productCell);
    // Looks for the right end of the name, going left from x = 355, which leaves out the 45 px on
    // the right where the picture is. The break ends just the inner loop; the outer one stops
    // because nameRight is no longer negative. It stays -1 if nothing dark is found.
    int nameRight = -1;
    for (int x = option.rect.width() - 45; x >= 0 && nameRight < 0; --x)
        for (int y = 0; y < productCell.height(); ++y)
            if (qGray(productCell.pixel(x, y)) < 128) { nameRight = x; break; }
    // In a cell 400 px wide the name has to end to the right of x = 340, that is within the 15 px
    // next to the skipped part.
    EXPECT_GT(nameRight, option.rect.width() - 60) << "the name beside its picture, at the cell's right";
    // The active language is shared by the whole program, so it is put back for the tests that
    // follow.
    AppLocalizations::setActiveLocale(QStringLiteral("en"));
}

// The filter panel hangs 4 px under its button, its far edge in line with the
// button's: the right one, or the left on a page read right to left.
TEST_F(WarehouseStockPageTest, TheFilterPanelHangsUnderItsButtonInLineWithItsFarEdge)
{
    const Product oil = addProduct(QStringLiteral("Oil"), 2.5, QStringLiteral("Food"));
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        auto page = open({oil});
        page->setLayoutDirection(direction);
        settle(*page);
        auto* button = page->findChild<QToolButton*>(QStringLiteral("filterButton"));
        ASSERT_TRUE(button && button->menu());
        QMenu* menu = button->menu();
        // The point given here is not the place expected below. The panel has to move itself under
        // its button when it opens.
        menu->popup(QPoint(0, 0));
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 5000));
        const QRect under(button->mapToGlobal(QPoint(0, 0)), button->size());
        // QRect::bottom() is the last row inside the rectangle. For a button from 100 to 139, a
        // gap of 4 px covers 140 to 143 and the panel starts at 144, which is 139 + 5.
        EXPECT_EQ(menu->geometry().top(), under.bottom() + 5);
        if (direction == Qt::RightToLeft) EXPECT_EQ(menu->geometry().left(), under.left());
        else EXPECT_EQ(menu->geometry().right(), under.right());
        // The panel has a least width of its own and is not just as wide as the button.
        EXPECT_GE(menu->width(), 180);
        menu->close();
    }
}

// A category header's chevron turns a quarter turn back as its group folds,
// over 200 ms rather than at once, and back as it opens; mirrored right to left.
TEST_F(WarehouseStockPageTest, ACategoryHeadersChevronTurnsAsItsGroupFolds)
{
    auto page = open({addProduct(QStringLiteral("Oil"), 2.5, QStringLiteral("Food"))});
    settle(*page);
    page->setGroupByCategory(true);
    const auto* cards = page->findChild<WarehouseStockCardDelegate*>();
    ASSERT_TRUE(cards);
    const QString food = QStringLiteral("Food");
    // The direction is passed in the question, so one page serves for both: a folded group has its
    // chevron at -90 read left to right and at 90 read right to left.
    EXPECT_EQ(cards->chevronTurn(food, Qt::LeftToRight), -90) << "grouping starts folded";
    page->toggleGroup(food);
    // Read straight after the toggle, before any time has passed for the turn. A chevron that
    // jumped would be at 0 already.
    EXPECT_EQ(cards->chevronTurn(food, Qt::LeftToRight), -90) << "the turn starts where the chevron stood";
    EXPECT_TRUE(QTest::qWaitFor([&] { return cards->chevronTurn(food, Qt::LeftToRight) == 0; }, 5000));
    page->toggleGroup(food);
    EXPECT_EQ(cards->chevronTurn(food, Qt::RightToLeft), 0);
    // The open position is 0 in both directions, so only the folded end is mirrored.
    EXPECT_TRUE(QTest::qWaitFor([&] { return cards->chevronTurn(food, Qt::RightToLeft) == 90; }, 5000));
}

// The stock header's menu buttons and a warehouse card's dots show their icon
// alone: the toolkit drew a small arrow under each, at the button's foot
// (out of the card button's circle).
// The view menu's heading reads dimmed, as the entry no one can choose, and the
// mode in force is drawn in the primary colour; the other mode is not.
TEST_F(WarehouseStockPageTest, TheViewMenuDimsItsHeadingAndColoursTheModeInForce)
{
    addWarehouse(QStringLiteral("main"), QStringLiteral("Main Warehouse"), true, true);
    auto page = open({addProduct(QStringLiteral("Oil"))});
    settle(*page);
    QMenu* menu = page->findChild<QToolButton*>(QStringLiteral("viewModeButton"))->menu();
    menu->popup(page->mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 5000));
    // The heading is an entry of the menu as well, the first one, followed by the two modes.
    const QList<QAction*> entries = menu->actions();
    ASSERT_EQ(entries.size(), 3);
    const QImage shot = menu->grab().toImage();
    const QColor primary = AppTheme::current().scheme.primary;
    // What was drawn in one entry: the number of pixels close to the primary colour, and the
    // highest contrast with the ground. The contrast starts at 1, the ratio of two equal colours.
    struct Ink {
        int primaryPixels = 0;
        double strongest = 1;
    };
    const auto inkOf = [&](QAction* entry) {
        const QRect row = menu->actionGeometry(entry);
        // The ground is read 2 px inside the entry's left edge at half its height, where no text
        // or icon is expected. Each entry has its own, as they may be shaded differently.
        const QRgb ground = shot.pixel(row.left() + 2, row.center().y());
        Ink ink;
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = row.left(); x <= row.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                ink.strongest = std::max(ink.strongest, test::contrastRatio(c.rgb(), ground));
                // The three channel differences are added up and have to stay under 40, which lets
                // in the slightly blended pixels of smoothed text. The comparison counts as 1 or
                // 0.
                ink.primaryPixels += std::abs(c.red() - primary.red()) + std::abs(c.green() - primary.green()) +
                                         std::abs(c.blue() - primary.blue()) < 40;
            }
        return ink;
    };
    const Ink heading = inkOf(entries[0]), current = inkOf(entries[1]), other = inkOf(entries[2]);
    EXPECT_EQ(entries[1]->text(), QStringLiteral("Product View"));
    EXPECT_GT(current.primaryPixels, 20) << "the mode in force";
    EXPECT_EQ(other.primaryPixels, 0);
    // The heading is compared with the mode not in force, because that one is drawn in the
    // ordinary text colour. Its strongest contrast must be at least a quarter lower.
    EXPECT_LT(heading.strongest, other.strongest * 0.75) << "the heading is dimmed";
    menu->hide();
}

TEST_F(WarehouseStockPageTest, TheHeadersMenuButtonsShowTheirIconAlone)
{
    addWarehouse(QStringLiteral("main"), QStringLiteral("Main Warehouse"), true, true);
    addWarehouse(QStringLiteral("shop"), QStringLiteral("Shop"));
    auto page = open({addProduct(QStringLiteral("Oil"))});
    settle(*page);
    WarehouseManagementPage management(*db);
    management.resize(900, 500);
    management.show();
    // The management page loads its warehouses after it is shown, so the shop's button does not
    // exist at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return management.findChild<QToolButton*>(QStringLiteral("actions_shop")); }, 5000));
    for (const char* name : {"filterButton", "viewModeButton", "actionsButton", "actions_shop"}) {
        SCOPED_TRACE(name);
        // The cast gives both branches the common type QWidget*; pointers to two different page
        // classes would not compile here.
        QWidget* owner = QLatin1String(name) == QLatin1String("actions_shop") ? static_cast<QWidget*>(&management) : page.get();
        auto* button = owner->findChild<QToolButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(button && button->menu());
        const QImage face = button->grab().toImage();
        const QRgb ground = face.pixel(0, 0);
        // The icon is centred, so its lower edge is at half the button's height plus half its own:
        // a 24 px icon in a 40 px button ends at (40 + 24) / 2 = 32. The rows below that have to
        // be empty.
        const int iconBottom = (face.height() + button->iconSize().height()) / 2;
        int ink = 0;
        for (int y = iconBottom + 1; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x) ink += test::contrastRatio(face.pixel(x, y), ground) > 1.5;
        EXPECT_EQ(ink, 0) << "under a " << button->iconSize().height() << " px icon in a " << face.height() << " px button";
    }
}

// An Arabic page names its menus' entries, its total and its matrix columns
// in Arabic; the view in force reads semi-bold; the total chip opens with a
// wallet on the side the page reads from.
TEST_F(WarehouseStockPageTest, AnArabicPageKeepsNoEnglishAndTheTotalOpensWithAWallet)
{
    const QString main = addWarehouse(QStringLiteral("main"), QStringLiteral("Main Warehouse"), true, true);
    const Product oil = addProduct(QStringLiteral("Oil"), 2.5, QStringLiteral("Food"));
    setStock(oil.id, main, 4);
    // Tells whether a text has Latin letters: those below U+0250, so digits, signs and Arabic do
    // not count. "Excel" is taken out first, because it is a name that stays the same in Arabic.
    const auto latin = [](const QString& text) {
        QString rest = text;
        rest.remove(QStringLiteral("Excel"));
        return std::any_of(rest.begin(), rest.end(), [](QChar c) { return c.isLetter() && c.unicode() < 0x250; });
    };
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        const bool ar = QLatin1String(language) == QLatin1String("ar");
        AppLocalizations::setActiveLocale(QString::fromLatin1(language));
        auto page = open({oil});
        page->setLayoutDirection(ar ? Qt::RightToLeft : Qt::LeftToRight);
        settle(*page);
        // One check serves both languages: the English text must have Latin letters and the Arabic
        // one must not.
        EXPECT_EQ(latin(page->totalText()), !ar) << page->totalText().toStdString();
        int entries = 0;
        for (QMenu* menu : page->findChildren<QMenu*>()) {
            // The menus are filled when they are about to show. Sending the signal by hand fills
            // them without opening them.
            emit menu->aboutToShow();
            for (QAction* action : menu->actions()) {
                if (action->isSeparator()) continue;
                ++entries;
                EXPECT_EQ(latin(action->text()), !ar) << action->text().toStdString();
                // The checkable entries are choices; the one in force is semi-bold and the others
                // are normal.
                if (action->isCheckable())
                    EXPECT_EQ(action->font().weight(), action->isChecked() ? QFont::DemiBold : QFont::Normal)
                        << action->text().toStdString();
            }
        }
        // Without this an empty set of menus would pass the loop above with nothing checked.
        EXPECT_GE(entries, 9);
        page->setViewMode(QStringLiteral("matrix"));
        settle(*page);
        const auto* model = page->matrixModel();
        // Only the first and last headings are the page's own words. Those between are the
        // warehouses' names, which are shown as the user wrote them.
        for (int section : {0, model->columnCount() - 1})
            EXPECT_EQ(latin(model->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString()), !ar) << section;
        page->setViewMode(QStringLiteral("product"));
        settle(*page);

        auto* chip = page->findChild<QLabel*>(QStringLiteral("totalChip"));
        ASSERT_TRUE(chip);
        const QImage drawn = chip->grab().toImage();
        const QColor ink = chip->palette().color(QPalette::WindowText);
        // The wallet is a filled shape: most of its middle is ink.
        const int left = ar ? drawn.width() - 10 - 16 : 10;
        // The wallet is 16 px wide and starts 10 px from the edge the page reads from. The square
        // in its middle is 10 columns by 7 rows, 70 pixels, of which at least half have to be ink.
        int inked = 0;
        for (int x = left + 3; x < left + 13; ++x)
            for (int y = drawn.height() / 2 - 3; y < drawn.height() / 2 + 4; ++y) {
                const QColor c = drawn.pixelColor(x, y);
                inked += std::abs(c.red() - ink.red()) + std::abs(c.green() - ink.green()) + std::abs(c.blue() - ink.blue()) < 90;
            }
        EXPECT_GE(inked, 35) << "of 70 pixels in the wallet's middle";
        // and the words start clear of it.
        int touching = 0;
        // Three columns next to the wallet on the side of the words: left + 17 to left + 19 read
        // left to right, and left - 4 to left - 2 read right to left.
        for (int x = ar ? left - 4 : left + 17; x < (ar ? left - 1 : left + 20); ++x)
            for (int y = 0; y < drawn.height(); ++y) {
                const QColor c = drawn.pixelColor(x, y);
                touching += std::abs(c.red() - ink.red()) + std::abs(c.green() - ink.green()) + std::abs(c.blue() - ink.blue()) < 90;
            }
        EXPECT_EQ(touching, 0) << "ink between the wallet and the words";
    }
    AppLocalizations::setActiveLocale(QStringLiteral("en"));
}

// The search group ends in a thin line just before the filter button, on
// either side in either direction.
TEST_F(WarehouseStockPageTest, ASeparatorStandsBetweenTheSearchBoxAndTheFilterButton)
{
    addWarehouse(QStringLiteral("main"), QStringLiteral("Main Warehouse"), true, true);
    const Product oil = addProduct(QStringLiteral("Oil"), 1);
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        auto page = open({oil});
        page->setLayoutDirection(direction);
        settle(*page);
        auto* search = page->findChild<QLineEdit*>(QStringLiteral("stockSearch"));
        auto* separator = page->findChild<QFrame*>(QStringLiteral("searchSeparator"));
        auto* filter = page->findChild<QWidget*>(QStringLiteral("filterButton"));
        ASSERT_TRUE(search && separator && filter);
        EXPECT_TRUE(separator->isVisible());
        // The three rectangles are compared as they are, which holds while the widgets share a
        // parent, since geometry() is given in the parent's coordinates.
        const QRect s = search->geometry();
        const QRect line = separator->geometry();
        const QRect f = filter->geometry();
        if (direction == Qt::LeftToRight) {
            EXPECT_LE(s.right(), line.left());
            EXPECT_LE(line.right(), f.left());
        } else {
            // Read right to left the order on the screen is filter button, line, search box.
            EXPECT_LE(line.right(), s.left());
            EXPECT_LE(f.right(), line.left());
        }
        EXPECT_LE(line.width(), 2);
    }
}

// A click on a card's button, found through the delegate's own hit test.
TEST_F(WarehouseStockPageTest, TheCardButtonsOpenTheirDialogsForTheirProductAndATransferReloads)
{
    const QString main = addWarehouse(QStringLiteral("main"), QStringLiteral("Main Warehouse"), true, true);
    addWarehouse(QStringLiteral("shop"), QStringLiteral("Shop"));
    const Product bolt = addProduct(QStringLiteral("Bolt"));
    const Product nut = addProduct(QStringLiteral("Nut"));
    setStock(nut.id, main, 9);
    auto page = open({bolt, nut});
    settle(*page);
    page->selectWarehouse(main);
    settle(*page);
    // Finds the product by name and not by position, as a reload may move it. -1 means that it is
    // not listed, which no figure expected here can be mistaken for.
    const auto nutShown = [&] {
        for (int i = 0; i < page->listModel()->filteredCount(); ++i) {
            if (page->listModel()->filteredProduct(i).name == QStringLiteral("Nut")) return page->listModel()->stockAt(i);
        }
        return qint64(-1);
    };
    ASSERT_EQ(nutShown(), 9);
    WarehouseStockListView* view = page->listView();
    const auto* delegate = dynamic_cast<const WarehouseStockCardDelegate*>(view->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    // A row of the view is not the same as a position among the products, because rows can be
    // headers too. Only a product row may be asked for its product.
    int nutRow = -1;
    for (int row = 0; row < page->listModel()->rowCount(); ++row) {
        const auto& r = page->listModel()->rowAt(row);
        if (r.kind == WarehouseStockListModel::RowKind::product &&
            page->listModel()->filteredProduct(r.product).name == QStringLiteral("Nut")) {
            nutRow = row;
        }
    }
    ASSERT_GE(nutRow, 0);
    const QRect card = view->visualRect(page->listModel()->index(nutRow));
    // Tries points 2 px apart until the delegate reports the wanted button. The test so follows
    // the delegate's own layout and needs no positions written down, and an empty result means
    // that the button is not on the card.
    const auto pointOf = [&](WarehouseStockCardDelegate::Hit wanted) -> std::optional<QPoint> {
        for (int y = card.top(); y <= card.bottom(); y += 2) {
            for (int x = card.left(); x <= card.right(); x += 2) {
                if (delegate->hitTest(card, QPoint(x, y), nutRow, view->layoutDirection()) == wanted) return QPoint(x, y);
            }
        }
        return std::nullopt;
    };

    std::optional<QString> adjusted;
    // The prompt stands in for the adjustment dialog. It notes the product it was opened for and
    // answers false, that nothing was adjusted.
    page->setAdjustmentPrompt([&](QWidget*, const Product& product, const std::optional<QString>&, std::function<void(bool)> done) {
        adjusted = product.name;
        done(false);
    });
    const auto adjust = pointOf(WarehouseStockCardDelegate::Hit::adjustStock);
    ASSERT_TRUE(adjust);
    // The click goes to the viewport, because visualRect and the points found in it are in
    // viewport coordinates.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, *adjust);
    EXPECT_EQ(adjusted, QStringLiteral("Nut"));

    const auto transfer = pointOf(WarehouseStockCardDelegate::Hit::quickTransfer);
    ASSERT_TRUE(transfer);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, *transfer);
    // The QPointer turns null when the dialog is destroyed, which is how the test sees below that
    // it has gone. A plain pointer would be left dangling.
    QPointer<QuickTransferDialog> dialog = page->findChild<QuickTransferDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Quick Transfer: Nut"));
    // The source can be set only after the selector has loaded its warehouses, and the quantity is
    // entered only after the available stock of 9 has been read.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->sourceSelector()->isLoading(); }, 30000));
    dialog->handleSourceWarehouseChanged(main);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->availableStock() == 9; }, 30000));
    dialog->setDestinationWarehouse(QStringLiteral("shop"));
    dialog->quantityField()->setText(QStringLiteral("4"));
    dialog->handleTransfer();
    // The accepted dialog closes itself and the page reads the stock again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, 30000));
    settle(*page);
    // The 4 pieces are in the shop, and the page shows 9 - 4 = 5 for the main warehouse without
    // having been told to reload.
    EXPECT_EQ(stock().getWarehouseStock(nut.id, QStringLiteral("shop")), 4);
    EXPECT_EQ(nutShown(), 5);
}

// "Export to Excel" on the registered page: the export is made once, at the
// first request, each request starts it, and the entry is greyed while it runs.
TEST_F(WarehouseStockPageTest, TheExportIsTheOwnersMadeOnceAndGreysItsEntryWhileItRuns)
{
    // These variables are declared before the page, as the export's functions write to them by
    // reference and the page that holds those functions has to go first.
    int made = 0, started = 0;
    QWidget* madeOver = nullptr;
    std::function<void(bool)> exporting;
    registerWarehousePages(WarehousePorts{[this]() -> AppDatabase& { return *db; },
                                          [&](QWidget* page, bool arabic, std::function<void(bool)> changed) {
                                              ++made;
                                              madeOver = page;
                                              EXPECT_FALSE(arabic);
                                              // The page's callback is kept, so that the test can
                                              // say when an export starts and ends without running
                                              // one.
                                              exporting = std::move(changed);
                                              return std::function<void()>([&] { ++started; });
                                          }});
    std::unique_ptr<QWidget> page(PageRegistry::create(routes::warehouseStock));
    // The registrations hold functions that refer to this test's variables. They are taken out as
    // soon as the page is made, and before any check can end the test, so no later test can use
    // them.
    PageRegistry::unregisterPage(routes::warehouseStock);
    PageRegistry::unregisterPage(routes::warehouseManagement);
    PageRegistry::unregisterLogicalPage(pageKeys::warehouseStock);
    PageRegistry::unregisterLogicalPage(pageKeys::warehouseManagement);
    ASSERT_TRUE(page);
    // The menus are filled as they open.
    const auto exportEntry = [&]() -> QAction* {
        for (QMenu* menu : page->findChildren<QMenu*>()) {
            emit menu->aboutToShow();
            for (QAction* action : menu->actions())
                if (action->text() == QStringLiteral("Export to Excel")) return action;
        }
        return nullptr;
    };
    ASSERT_TRUE(exportEntry());
    exportEntry()->trigger();
    exportEntry()->trigger();
    // Two requests started two exports but made the export object once, and it was made over the
    // registered page.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(madeOver, page.get());
    EXPECT_EQ(started, 2);
    ASSERT_TRUE(exporting);
    exporting(true);
    EXPECT_FALSE(exportEntry()->isEnabled());
    // A disabled action does nothing when triggered, so greying the entry is also what prevents a
    // second run.
    exportEntry()->trigger();
    EXPECT_EQ(started, 2) << "no second export while one runs";
    exporting(false);
    EXPECT_TRUE(exportEntry()->isEnabled());
}

// A count another device's later count replaced is on the Stock page in the
// words of the people who counted (product, figures, devices), in both
// languages, until dismissed; a record arriving while the page is open shows.
TEST_F(WarehouseStockPageTest, ReplacedCountsAreShownUntilDismissed)
{
    addWarehouse(QStringLiteral("main"), QStringLiteral("Main Warehouse"), true, true);
    const Product tea = addProduct(QStringLiteral("Tea"));
    auto page = open({tea});
    settle(*page);
    EXPECT_TRUE(page->countNoticeText().isEmpty());
    // The record is written straight to the table, as one that arrives while the page is open. The
    // kept count is the later of the two, and both figures are stored as words that the page has
    // to take apart.
    db->connection().execute(
        "INSERT INTO sync_conflicts (id, table_name, row_id, column_name, kept_value, lost_value, kept_device, "
        "lost_device, kept_at, lost_at, recorded_at, seen) VALUES ('c1', 'warehouse_stock', ?, 'stock_quantity', "
        "'counted 27 (from 8)', 'counted 30 (from 8)', 'Till 2', 'Till 1', ?, ?, ?, 0)",
        {tea.id, sql::SqlValue(qint64(1798800000000)), sql::SqlValue(qint64(1798799000000)),
         sql::SqlValue(qint64(1798800000000))});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->countNoticeText().isEmpty(); }, 5000));
    QString shown = page->countNoticeText();
    // The names are set between the isolate marks U+2068 and U+2069, which cannot be seen but
    // would break up the phrases looked for below.
    shown.remove(QChar(0x2068));
    shown.remove(QChar(0x2069));
    for (const char* part : {"Tea", "27 counted on", "Till 2", "count of", "30", "Till 1", "was replaced", "from 8"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(part))) << part << " in " << shown.toStdString();
    // The record knows the product by its id; the notice must show the name in its place.
    EXPECT_FALSE(shown.contains(tea.id));
    auto* dismiss = page->findChild<QPushButton*>(QStringLiteral("stock_count_records_dismiss"));
    ASSERT_NE(dismiss, nullptr);
    dismiss->click();
    EXPECT_TRUE(page->countNoticeText().isEmpty());
    // Reading the records again must not bring the notice back, so dismissing it has to be
    // remembered and not just hide the text.
    page->refreshCountNotice();
    EXPECT_TRUE(page->countNoticeText().isEmpty());
}

// The sentences are made from the record's fields alone, so this test needs neither the fixture
// nor a database.
TEST(StockCountRecordTest, SentencesInBothLanguages)
{
    StockCountRecord r;
    r.productName = QStringLiteral("Tea");
    r.counted = 27;
    r.replaced = 30;
    r.countedFrom = 8;
    // Both counts started from the same 8, which is why the sentence can end with "Both counted
    // from 8."
    r.replacedFrom = 8;
    r.countedBy = QStringLiteral("Till 2");
    r.replacedBy = QStringLiteral("Till 1");
    auto plain = [&](QString t) {
        t.remove(QChar(0x2068));
        t.remove(QChar(0x2069));
        return t;
    };
    EXPECT_EQ(plain(r.sentence(false)),
              QStringLiteral("Tea: 27 counted on Till 2 is the stock now; the count of 30 on Till 1 was replaced. "
                             "Both counted from 8."));
    // For Arabic only the names and figures are checked, as they have to appear unchanged whatever
    // the wording around them.
    const QString arabic = plain(r.sentence(true));
    for (const char* part : {"Tea", "27", "30", "Till 1", "Till 2"}) EXPECT_TRUE(arabic.contains(QString::fromUtf8(part)));
    // A value this program did not write is shown as stored.
    const auto odd = StockCountRecords::readValue(QStringLiteral("kept by hand"));
    // A text that does not fit the pattern gives no figure, where a 0 would look like a real
    // count.
    EXPECT_FALSE(odd.counted.has_value());
    // The sign is read as part of the figure, so a stored count below zero does not lose it.
    EXPECT_EQ(StockCountRecords::readValue(QStringLiteral("counted -3 (from 4)")).counted, -3);
}

}  // namespace
}  // namespace orvo
