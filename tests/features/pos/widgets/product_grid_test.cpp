// The till's product grid: tile geometry, growth by 100 then 50, cart
// quantity badges merged by product key, and what a tap or long press does.
#include "app/features/pos/widgets/product_grid.h"
#include "app/features/pos/widgets/product_grid_model.h"
#include "app/core/user_session.h"
#include "app/l10n/locale_service.h"
#include "app/models/money_settings.h"
#include "app/services/money/pos_display_settings.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/screenshot.h"

#include <QGuiApplication>
#include <QImage>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using orvo::CartItem;
using orvo::Product;
using orvo::ProductGrid;
using orvo::ProductGridModel;
using orvo::ProductList;
using orvo::ProductTileGeometry;

// Builds `count` rows whose ids are the prefix plus the index ("p0", "p1" and so on), so within
// one list every id is distinct. A different prefix gives a list of the same length in which no id
// matches, which the list replacement test relies on.
std::vector<Product> makeProductVector(int count, const QString& prefix = QStringLiteral("p"))
{
    std::vector<Product> list;
    for (int i = 0; i < count; ++i) {
        Product p;
        p.id = prefix + QString::number(i);
        p.name = QStringLiteral("Product %1").arg(i);
        p.price = 1.5 + i;
        p.displayStockQuantity = i;
        list.push_back(p);
    }
    return list;
}

// Wraps the rows in the shared, read-only form that `setProducts` takes. Tests that must alter a
// row, such as giving it a barcode, start from `makeProductVector` instead, because the rows are
// const once they are in here.
ProductList makeProducts(int count, const QString& prefix = QStringLiteral("p"))
{
    return std::make_shared<const orvo::ProductRows>(makeProductVector(count, prefix));
}

TEST(ProductTileGeometry, ColumnsAndTileSizeFollowTheWidth)
{
    struct Case {
        double width;
        bool overlay;
        bool compact;
        int columns;
        double tileWidth;
        double tileHeight;
    };
    // The widths agree with 8 pixel gaps between columns: at 600, five columns leave four gaps,
    // (600 - 32) / 5 = 113.6. The rows at 600 and 599 pin the compact switch, which changes the
    // text strip under the square from 64 to 56 pixels. An overlay tile has no strip and stays
    // square. At 90 and 100 a single column takes the whole width.
    const Case cases[] = {
        {600, false, false, 5, 113.6, 113.6 + 64},
        {599, false, true, 5, 113.4, 113.4 + 56},
        {90, false, true, 1, 90, 90 + 56},
        {100, false, true, 1, 100, 156},
        {600, true, false, 5, 113.6, 113.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const auto g = ProductTileGeometry::forWidth(c.width, c.overlay);
        EXPECT_EQ(g.compact, c.compact);
        EXPECT_EQ(g.columns, c.columns);
        // Compared with a tolerance because values such as 113.6 have no exact binary form.
        EXPECT_NEAR(g.tile.width(), c.tileWidth, 1e-9);
        EXPECT_NEAR(g.tile.height(), c.tileHeight, 1e-9);
    }
}

// Holds one grid and a log of what it asked for. GoogleTest builds a new fixture for each test, so
// the displayed count, the cart and `calls` start afresh each time.
class ProductGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        orvo::test::applyTheme();
        // The tile style is a static setting that outlives the fixture, so it is set before each
        // test rather than taken as another test left it.
        orvo::PosDisplaySettings::productTileStyle = QStringLiteral("classic");
        grid.resize(620, 500);
        // The three callbacks are passed in the order add, increment, edit. Each writes its verb
        // and the product id into the same list, so a test can check both which action ran and in
        // what sequence.
        grid.setActions([this](const Product& p) { calls << QStringLiteral("add ") + p.id; },
                        [this](const Product& p) { calls << QStringLiteral("increment ") + p.id; },
                        [this](const Product& p) { calls << QStringLiteral("edit ") + p.id; });
    }

    // Moves the real scroll bar, so loading starts by the same route as a user's scroll. The
    // maximum is read anew on every call because it grows with each batch of rows.
    void scrollToEnd() const
    {
        auto* bar = grid.view()->verticalScrollBar();
        bar->setValue(bar->maximum());
    }

    ProductGrid grid{nullptr};
    QStringList calls;
};

// Walks 250 products through 100, 150, 200 and 250 displayed rows, checking the state during each
// load as well as after it.
TEST_F(ProductGridTest, GrowsByFiftyWhenScrolledNearTheEndUntilAllAreShown)
{
    grid.setProducts(makeProducts(250));
    grid.show();
    // The view has to be laid out on an exposed window before its scroll bar has a range to move
    // through.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    EXPECT_EQ(grid.model()->rowCount(), 100);
    for (int expected : {150, 200, 250}) {
        scrollToEnd();
        EXPECT_TRUE(grid.model()->isLoadingMore()) << "the spinner cell shows while loading";
        // While a batch is loading, the model still has the old rows plus one for the spinner: on
        // the way to 150 that is 150 - 50 + 1 = 101.
        EXPECT_EQ(grid.model()->rowCount(), expected - 50 + 1);
        // The 30000 is a ceiling in milliseconds; the wait ends as soon as the batch has arrived.
        // `displayedCount` is polled rather than `rowCount`, since the latter also counts the
        // spinner row.
        EXPECT_TRUE(QTest::qWaitFor([&] { return grid.model()->displayedCount() == expected; }, 30000));
        EXPECT_FALSE(grid.model()->isLoadingMore());
    }
    // With all 250 rows displayed, another scroll to the end must start nothing, and the row count
    // must hold no spinner row.
    scrollToEnd();
    EXPECT_FALSE(grid.model()->isLoadingMore());
    EXPECT_FALSE(grid.loadMoreButton()->isVisible()) << "nothing remains to load";
    EXPECT_EQ(grid.model()->rowCount(), 250);
}

// The displayed count is reset by a change in list length, not in content: 250 other products keep
// the 150 already reached, while 240 products go back to 100.
TEST_F(ProductGridTest, AnotherListLengthStartsAgainAtAHundred)
{
    grid.setProducts(makeProducts(250));
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    scrollToEnd();
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid.model()->displayedCount() == 150; }, 30000));
    grid.setProducts(makeProducts(250, QStringLiteral("q")));
    EXPECT_EQ(grid.model()->displayedCount(), 150) << "same length keeps the count";
    grid.setProducts(makeProducts(240));
    EXPECT_EQ(grid.model()->displayedCount(), 100);
}

TEST_F(ProductGridTest, BadgesSumTheLinesOfOneProductKey)
{
    std::vector<Product> products = makeProductVector(3);
    products[1].barcode = QStringLiteral("111");
    products[2].barcode = QStringLiteral("111");  // shares the barcode of product 1
    // The list is kept under a name so that the cart lines below can be made from the very rows
    // the grid shows.
    const auto list = std::make_shared<const orvo::ProductRows>(std::move(products));
    grid.setProducts(list);
    orvo::SelectedAttributeOption large;
    large.optionId = QStringLiteral("large");
    // Two lines hold product 0, one with an option and one without, so its badge is 2 + 1 = 3.
    // Only product 1 is in the cart with barcode 111, yet its quantity of 4 is expected on row 2
    // as well.
    const orvo::CartLines cart{CartItem::make((*list)[0], 2, {large}), CartItem::make((*list)[0], 1),
                               CartItem::make((*list)[1], 4)};
    grid.setCart(cart);
    // Reads the badge through the model's role. `toInt` gives 0 for a missing value too, so the
    // zero checks below accept either a stored 0 or no value.
    const auto quantity = [&](int row) {
        return grid.model()->data(grid.model()->index(row), ProductGridModel::CartQuantityRole).toInt();
    };
    EXPECT_EQ(quantity(0), 3);
    EXPECT_EQ(quantity(1), 4);
    EXPECT_EQ(quantity(2), 4) << "the same barcode shows the same badge";
    // The cart is const but holds its lines by pointer, so this alters the same line object the
    // grid was given before. Comparing pointers alone would miss it; the new sum is 2 + 5 = 7.
    cart[1]->quantity = 5;  // changed in place: the fingerprint sees it
    grid.setCart(cart);
    EXPECT_EQ(quantity(0), 7);
    grid.setCart({});
    EXPECT_EQ(quantity(0), 0);
    EXPECT_EQ(quantity(1), 0);
}

// Product 1 is already in the cart and product 0 is not, so the same tap gives "increment p1" on
// one and "add p0" on the other. The callbacks only log, so the cart stays as set here throughout.
TEST_F(ProductGridTest, TapAddsOrIncrementsAndALongPressEdits)
{
    const auto list = makeProducts(3);
    grid.setProducts(list);
    grid.setCart({CartItem::make((*list)[1], 1)});
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QWidget* viewport = grid.view()->viewport();
    // Tile positions are asked for only after the window is exposed, when the view has its final
    // layout.
    const QPoint first = grid.view()->tileInViewport(0).center();
    const QPoint second = grid.view()->tileInViewport(1).center();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, first);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, second);
    // The button is held down while waiting, so the edit has to come from the press lasting, not
    // from its release.
    QTest::mousePress(viewport, Qt::LeftButton, {}, first);
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls.size() == 3; }, 30000));
    // Released before the log is compared, so that a release wrongly taken as a tap would appear
    // as a fourth entry.
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, first);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("add p0"), QStringLiteral("increment p1"), QStringLiteral("edit p0")}));
    orvo::test::grabToPng(&grid, QStringLiteral("product_grid"));
}

}  // namespace

namespace {

// A tile's price reads as written in either language: "403,000 LBP" on an
// Arabic till had its code drawn before the digits. The price row of the
// first tile is the same picture in both languages.
TEST(ProductTilePrice, ReadsAsWrittenInEitherLanguage)
{
    orvo::test::applyTheme();
    orvo::UserSession::begin(QStringLiteral("cashier"));
    // Session, locale and layout direction are global to the process. The guard puts them back on
    // every way out, including the early return of a failed `ASSERT`.
    const auto ended = qScopeGuard([] {
        orvo::UserSession::end();
        orvo::LocaleService::instance().setLocale(QStringLiteral("en"), false);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    });
    // At this rate 4.5 dollars is 402,750 pounds, which the till writes as 403,000.
    orvo::MoneySettings::update([](orvo::MoneySettings& m) {
        m.mainCurrency = QStringLiteral("LBP");
        m.exchangeRate = 89500;
    });
    orvo::PosDisplaySettings::productTileStyle = QStringLiteral("classic");
    Product croissant;
    croissant.id = QStringLiteral("croissant");
    croissant.name = QStringLiteral("Croissant");
    croissant.price = 4.5;
    // Builds a new grid for each language, after locale and direction are set, so nothing laid out
    // for the other language is reused. Returns only the bottom strip of the first tile.
    const auto priceRow = [&croissant](const char* language) {
        orvo::LocaleService::instance().setLocale(QString::fromLatin1(language), false);
        QGuiApplication::setLayoutDirection(orvo::LocaleService::instance().layoutDirection());
        ProductGrid grid(nullptr);
        grid.resize(620, 500);
        grid.setProducts(std::make_shared<const orvo::ProductRows>(std::vector<Product>{croissant}));
        grid.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&grid));
        const QRect tile = grid.view()->visualRect(grid.model()->index(0, 0));
        const QImage shot = grid.view()->viewport()->grab(tile).toImage();
        // The grabbed image is measured in device pixels, so the 24 logical pixels are scaled by
        // its ratio; at a ratio of 2 the strip is 48 rows high.
        const int rows = 24 * int(shot.devicePixelRatio());
        return shot.copy(0, shot.height() - rows, shot.width(), rows);
    };
    const QImage english = priceRow("en");
    const QImage arabic = priceRow("ar");
    // Two null images compare equal, so without this check a failed grab would pass as a match.
    ASSERT_FALSE(english.isNull());
    EXPECT_TRUE(english == arabic) << "the price row differs between the languages";
}

// A tile's stock line fits its tile whatever the figure: smaller type first,
// then the figure alone; the figure itself is never cut (a cut -2147483000
// read as 2147483000 on the till).
TEST(ProductTileStock, ALargeFigureIsNeverCut)
{
    const auto restored = qScopeGuard([] { orvo::LocaleService::instance().setLocale(QStringLiteral("en"), false); });
    QFont font;
    font.setPixelSize(11);
    font.setWeight(QFont::Medium);
    struct Case {
        const char* language;
        const char* figure;
        double width;  // what the strip offers
        int withWord;  // 1: "Stock: " kept, 0: the figure alone, -1: either
    };
    // At 96 pixels a short figure must keep its word, while the long one may keep or drop it. At
    // 200 the long figure has room for the word; at 40 it must stand alone.
    for (const Case& c : {Case{"en", "50", 96, 1}, Case{"ar", "50", 96, 1}, Case{"en", "-2147483000", 96, -1},
                          Case{"ar", "-2147483000", 96, -1}, Case{"ar", "-2147483000", 200, 1},
                          Case{"en", "-2147483000", 40, 0}}) {
        SCOPED_TRACE(std::string(c.language) + " " + c.figure + " in " + std::to_string(c.width));
        orvo::LocaleService::instance().setLocale(QString::fromLatin1(c.language), false);
        const auto label = orvo::ProductCardDelegate::stockLabel(QString::fromLatin1(c.figure), font, c.width);
        EXPECT_TRUE(label.text.contains(QString::fromLatin1(c.figure))) << label.text.toStdString();
        if (c.withWord >= 0) {
            // The word counts as kept when the text is more than two characters longer than the
            // figure: for "50" that means over 4 characters, and "Stock: 50" has 9.
            EXPECT_EQ(label.text.size() > qsizetype(std::strlen(c.figure)) + 2, c.withWord == 1) << label.text.toStdString();
        }
        // The fit is required only from 60 pixels up. In the 40 pixel case the whole figure
        // matters more than the width.
        if (c.width >= 60) {
            EXPECT_LE(QFontMetricsF(label.font).horizontalAdvance(label.text), c.width) << label.text.toStdString();
        }
        // Shrinking stops at 8 pixels, and a short figure must not shrink at all from the 11 it
        // was given.
        EXPECT_GE(label.font.pixelSize(), 8);
        if (QLatin1String(c.figure) == QLatin1String("50")) EXPECT_EQ(label.font.pixelSize(), 11);
    }
}

}  // namespace

