// The cart's rules (merging, packages, quantities, discounts), the till's
// typed-price rule and the totals of a tab, in US dollars and in LBP.
#include "app/core/user_session.h"
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "app/features/pos/services/cart_editor.h"
#include "app/features/pos/services/cart_service.h"
#include "app/features/pos/services/cart_tabs.h"
#include "app/features/pos/services/cart_totals.h"
#include "app/features/pos/services/draft_cart_service.h"
#include "app/models/business_rule_error.h"
#include "app/models/money_settings.h"

#include <QTemporaryDir>

#include <limits>

#include <gtest/gtest.h>

namespace orvo {
namespace {

Product product(const QString& id, double price, std::optional<QString> barcode = std::nullopt)
{
    Product p;
    p.id = id;
    p.name = id;
    p.price = price;
    p.barcode = std::move(barcode);
    return p;
}

SelectedAttributeOption option(const char* id, double adjustment = 0.0)
{
    return {QString::fromLatin1(id), QString::fromLatin1(id), adjustment};
}

// "six" is a pack of 6 of "water".
std::optional<PackageOfProduct> sixOfWater(const QString& id)
{
    return id == QLatin1String("six") ? std::optional(PackageOfProduct{QStringLiteral("water"), 6}) : std::nullopt;
}

std::vector<SelectedAttributeOption> options(std::initializer_list<const char*> ids)
{
    std::vector<SelectedAttributeOption> out;
    for (const char* id : ids) out.push_back(option(id));
    return out;
}

// A signed-in user whose money settings the test chooses.
class CartMoneyTest : public ::testing::Test {
protected:
    void SetUp() override { UserSession::begin(QStringLiteral("cashier")); }
    void TearDown() override { UserSession::end(); }
    static void useCurrency(const char* code, double rate = 89500.0, double tax = 10.0, bool included = false)
    {
        MoneySettings::update([&](MoneySettings& m) {
            m.mainCurrency = QString::fromLatin1(code);
            m.exchangeRate = rate;
            m.taxPercentage = tax;
            m.taxIncluded = included;
        });
    }
};

TEST(CartServiceTest, AddingMergesLinesOfTheSameProductAndTheSameOptionIds)
{
    struct Case {
        const char* name;
        std::vector<SelectedAttributeOption> first, second;
        std::size_t lines;
    };
    const Case cases[] = {
        {"no options twice", {}, {}, 1},
        {"{A,B} then {B,A}", options({"A", "B"}), options({"B", "A"}), 1},
        {"{A} then {A}", options({"A"}), options({"A"}), 1},
        {"{A} then {A,B}", options({"A"}), options({"A", "B"}), 2},
        {"{A} then none", options({"A"}), {}, 2},
        {"{A,A} then {A,B}", options({"A", "A"}), options({"A", "B"}), 2},
    };
    for (const Case& c : cases) {
        CartLines cart;
        CartService::addToCart(cart, product("tea", 3), c.first);
        CartService::addToCart(cart, product("tea", 3), c.second);
        ASSERT_EQ(cart.size(), c.lines) << c.name;
        if (c.lines == 1) { EXPECT_EQ(cart[0]->quantity, 2) << c.name; }
    }

    // Equal non-empty barcodes make the same product whatever the ids; without
    // barcodes only the ids count.
    CartLines cart;
    CartService::addToCart(cart, product("a", 1, QStringLiteral("123")));
    CartService::addToCart(cart, product("b", 1, QStringLiteral("123")));
    CartService::addToCart(cart, product("a", 1, QStringLiteral("")));
    CartService::addToCart(cart, product("c", 1));
    ASSERT_EQ(cart.size(), 2u);
    EXPECT_EQ(cart[0]->product.id, QStringLiteral("a"));
    EXPECT_EQ(cart[0]->quantity, 3);
}

TEST(CartServiceTest, PackageProductsBecomePacksOfTheirBaseProductAndSingleUnitsStayApart)
{
    const Product water = product("water", 2.5);
    const Product sixPack = product("six", 12);
    const std::vector<Product> all{water, sixPack};
    const PackageLookup packages = sixOfWater;
    CartLines cart;
    EXPECT_TRUE(CartService::addToCartWithPackageHandling(cart, sixPack, all, {}, packages));
    ASSERT_EQ(cart.size(), 1u);
    EXPECT_EQ(cart[0]->product.id, QStringLiteral("water"));
    EXPECT_EQ(cart[0]->quantity, 6);
    EXPECT_DOUBLE_EQ(cart[0]->unitPrice(MoneySettings{}), 2.0);
    EXPECT_EQ(cart[0]->packCount, 1);

    EXPECT_TRUE(CartService::addToCartWithPackageHandling(cart, sixPack, all, {}, packages));
    EXPECT_EQ(cart[0]->quantity, 12);
    EXPECT_EQ(cart[0]->packCount, 2);

    // One bottle is sold at the bottle's price on a line of its own, not as a
    // thirteenth unit of the pack at the pack's unit price.
    EXPECT_FALSE(CartService::addToCartWithPackageHandling(cart, water, all, {}, packages));
    ASSERT_EQ(cart.size(), 2u);
    EXPECT_EQ(cart[0]->quantity, 12);
    EXPECT_EQ(cart[1]->quantity, 1);
    EXPECT_DOUBLE_EQ(CartService::calculateTotal(cart, MoneySettings{}), 24 + 2.5);

    // A package whose base product the till does not know is sold as itself.
    CartLines other;
    EXPECT_FALSE(CartService::addToCartWithPackageHandling(other, sixPack, {sixPack}, {}, packages));
    EXPECT_EQ(other[0]->product.id, QStringLiteral("six"));
}

// The server counts a line's units and stock in 32 bits: a pack that would take
// a line past 2,147,483,647 units is refused whole, the cart as it was.
TEST_F(CartMoneyTest, APackThatTakesALinePastTheServersFiguresIsRefusedAndNothingChanges)
{
    // "big" is a pack of a billion grains; "crate" is 100,000 "box" of 100,000 grains.
    const PackageLookup packages = [](const QString& id) -> std::optional<PackageOfProduct> {
        if (id == QLatin1String("big")) return PackageOfProduct{QStringLiteral("grain"), 1'000'000'000};
        if (id == QLatin1String("crate")) return PackageOfProduct{QStringLiteral("box"), 100'000};
        if (id == QLatin1String("box")) return PackageOfProduct{QStringLiteral("grain"), 100'000};
        return std::nullopt;
    };
    const Product grain = product("grain", 0.001), big = product("big", 1), box = product("box", 1),
                  crate = product("crate", 1);
    const std::vector<Product> all{grain, big, box, crate};
    struct Case {
        const char* name;
        Product pack;
        int before;  // packs added first, one by one
        int packs;   // then this many at once
        bool fits;
    };
    const Case cases[] = {
        {"two billion-packs", big, 0, 2, true},
        {"a third billion-pack", big, 2, 1, false},
        {"three billion-packs at once", big, 0, 3, false},
        {"a crate of ten billion grains", crate, 0, 1, false},
        {"a box of 100,000", box, 0, 21'474, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DraftCartService drafts(QStringLiteral("unused.db"));
        CartTabs tabs(drafts);
        CartEditor editor(tabs, packages);
        tabs.createNewSession();
        for (int i = 0; i < c.before; ++i) editor.addProduct(c.pack, all);
        const auto lines = [&] {
            std::vector<std::pair<int, int>> out;
            for (const CartLine& l : tabs.activeCart()) out.emplace_back(l->quantity, l->packCount);
            return out;
        };
        const auto was = lines();
        if (c.fits) {
            editor.addProduct(c.pack, all, {}, c.packs);
            ASSERT_EQ(tabs.activeCart().size(), 1u);
            EXPECT_GT(tabs.activeCart().front()->quantity, 0);
            continue;
        }
        EXPECT_THROW(editor.addProduct(c.pack, all, {}, c.packs), BusinessRuleError);
        EXPECT_EQ(lines(), was) << "nothing added";
        if (c.packs > 1) continue;
        CartLines direct = tabs.activeCart();
        EXPECT_THROW(CartService::addToCartWithPackageHandling(direct, c.pack, all, {}, packages), BusinessRuleError);
    }
    // A line at the bound takes no more units from the product's own "+".
    CartLines cart{CartItem::make(grain, std::numeric_limits<int>::max())};
    CartService::incrementQuantity(cart, grain);
    EXPECT_EQ(cart.front()->quantity, std::numeric_limits<int>::max());
}

// A pack of a product with options carries the options picked for its
// units: each unit's price takes their adjustments as a single unit's does, a
// pack of the same options joins its line and another choice is a line of its own.
TEST(CartServiceTest, APackCarriesTheOptionsOfItsUnits)
{
    const Product water = product("water", 2.5);
    const Product sixPack = product("six", 12);
    const std::vector<Product> all{water, sixPack};
    const PackageLookup packages = sixOfWater;
    ASSERT_TRUE(CartService::packageBase(sixPack, all, packages).has_value());
    EXPECT_EQ(CartService::packageBase(sixPack, all, packages)->id, QStringLiteral("water"));
    EXPECT_FALSE(CartService::packageBase(water, all, packages).has_value());
    EXPECT_FALSE(CartService::packageBase(sixPack, {sixPack}, packages).has_value()) << "a base the till does not know";

    CartLines cart;
    const std::vector<SelectedAttributeOption> cold{option("cold", 0.25)};
    EXPECT_TRUE(CartService::addToCartWithPackageHandling(cart, sixPack, all, cold, packages));
    EXPECT_TRUE(CartService::addToCartWithPackageHandling(cart, sixPack, all, cold, packages));
    EXPECT_TRUE(CartService::addToCartWithPackageHandling(cart, sixPack, all, {}, packages));
    ASSERT_EQ(cart.size(), 2u) << "another choice of options is another line";
    EXPECT_EQ(cart[0]->selectedAttributes, cold);
    EXPECT_EQ(cart[0]->packCount, 2);
    EXPECT_EQ(cart[0]->quantity, 12);
    EXPECT_DOUBLE_EQ(cart[0]->unitPrice(MoneySettings{}), 2.0 + 0.25);
    EXPECT_TRUE(cart[1]->selectedAttributes.empty());
    EXPECT_EQ(cart[1]->packCount, 1);
    // Two packs at 12 + 6 x 0.25 each, one at 12.
    EXPECT_DOUBLE_EQ(CartService::calculateTotal(cart, MoneySettings{}), 2 * 13.5 + 12);
}

TEST(CartServiceTest, PackageLookupReadsTheLivePackageRelation)
{
    QTemporaryDir dir;
    auto db = AppDatabase::open(dir.filePath(QStringLiteral("app_test.db")));
    auto& c = db->connection();
    for (const char* id : {"water", "six", "old"})
        c.execute("INSERT INTO products (id, name, price, cost) VALUES (?, ?, 1, 0)", {QString::fromLatin1(id), QString::fromLatin1(id)});
    c.execute("INSERT INTO product_packages (package_product_id, base_product_id, quantity, created_at, updated_at) "
              "VALUES ('six', 'water', 6, 0, 0)");
    c.execute("INSERT INTO product_packages (package_product_id, base_product_id, quantity, created_at, updated_at, deleted_at) "
              "VALUES ('old', 'water', 4, 0, 0, 0)");
    const PackageLookup lookup = CartService::packageLookup(*db);
    const auto six = lookup(QStringLiteral("six"));
    ASSERT_TRUE(six);
    EXPECT_EQ(six->baseProductId, QStringLiteral("water"));
    EXPECT_EQ(six->quantity, 6);
    EXPECT_FALSE(lookup(QStringLiteral("old")));
    EXPECT_FALSE(lookup(QStringLiteral("water")));
}

TEST(CartServiceTest, QuantitiesStepByOneAndLinesBelowTwoGo)
{
    CartLines cart;
    CartService::addToCart(cart, product("tea", 1));
    CartService::addToCart(cart, product("cake", 1));
    const CartLine tea = cart[0];
    CartService::incrementQuantity(cart, product("tea", 1));
    EXPECT_EQ(tea->quantity, 2);
    CartService::decrementQuantity(cart, product("tea", 1));
    EXPECT_EQ(tea->quantity, 1);
    CartService::removeFromCart(cart, tea);
    ASSERT_EQ(cart.size(), 1u);

    const CartLine cake = cart[0];
    CartService::changeItemQuantity(cart, cake, 0);
    EXPECT_EQ(cake->quantity, 0);
    CartService::decrementQuantity(cart, product("cake", 1));
    EXPECT_TRUE(cart.empty());

    // A line no longer in the cart is left alone, even when an equal one is.
    CartService::addToCart(cart, product("cake", 1));
    CartService::changeItemQuantity(cart, cake, 9);
    CartService::changeItemPrice(cart, cake, 9);
    CartService::removeItemCompletely(cart, cake);
    EXPECT_EQ(cake->quantity, 0);
    EXPECT_FALSE(cake->overridePrice);
    EXPECT_EQ(cart.size(), 1u);
    EXPECT_DOUBLE_EQ(CartService::calculateTotal({}, MoneySettings{}), 0.0);
}

TEST(CartServiceTest, LineDiscountsAreKeptWithinZeroAndOneHundred)
{
    struct Case {
        double given, stored;
    };
    for (const Case c : {Case{150, 100}, Case{100, 100}, Case{12.5, 12.5}, Case{0, 0}, Case{-20, 0}}) {
        CartLines cart{CartItem::make(product("tea", 10))};
        CartService::changeItemDiscount(cart, cart[0], c.given);
        EXPECT_EQ(cart[0]->discountPercent, c.stored) << c.given;
        // A discount never raises the price.
        EXPECT_LE(cart[0]->unitPrice(MoneySettings{}), 10.0) << c.given;
    }
}

TEST_F(CartMoneyTest, ATypedPriceBecomesADiscountNoChangeOrAHandSetPrice)
{
    struct Case {
        const char* name;
        OrderType type;
        double listPrice;
        double optionAdjustment;
        std::optional<double> discountBefore;
        double typed;
        std::optional<double> overridePrice, discount;
    };
    const Case cases[] = {
        {"lower: a discount on the list price", OrderType::posOrder, 10, 0, std::nullopt, 8, std::nullopt, 20.0},
        {"within a cent: the list price again", OrderType::posOrder, 10, 0, 5.0, 10.004, std::nullopt, std::nullopt},
        {"higher: a hand-set price", OrderType::posOrder, 10, 0, 5.0, 12, 12.0, std::nullopt},
        {"free product: a hand-set price", OrderType::posOrder, 0, 0, std::nullopt, 5, 5.0, std::nullopt},
        {"free product at zero", OrderType::posOrder, 0, 0, std::nullopt, 0.004, std::nullopt, std::nullopt},
        {"purchase order keeps its discount", OrderType::purchaseOrder, 10, 0, 5.0, 8, 8.0, 5.0},
        // The shown price includes the option: typing it back changes nothing.
        {"the shown price of a line with an option", OrderType::posOrder, 10, 2, std::nullopt, 12, std::nullopt, std::nullopt},
        {"above the shown price with an option", OrderType::posOrder, 10, 2, std::nullopt, 15, 13.0, std::nullopt},
    };
    useCurrency("USD");
    for (const Case& c : cases) {
        DraftCartService drafts(QStringLiteral("unused.db"));
        CartTabs tabs(drafts);
        CartEditor editor(tabs, {});
        tabs.createNewSession()->orderType = c.type;
        std::vector<SelectedAttributeOption> chosen;
        if (c.optionAdjustment != 0) chosen.push_back(option("large", c.optionAdjustment));
        editor.addProduct(product("p", c.listPrice), {}, chosen);
        const CartLine line = tabs.activeCart().front();
        line->discountPercent = c.discountBefore;
        editor.changeItemPrice(line, c.typed);
        EXPECT_EQ(line->overridePrice, c.overridePrice) << c.name;
        ASSERT_EQ(line->discountPercent.has_value(), c.discount.has_value()) << c.name;
        if (c.discount) { EXPECT_NEAR(*line->discountPercent, *c.discount, 1e-9) << c.name; }
        if (c.type == OrderType::posOrder && c.typed > 0.01) {
            EXPECT_NEAR(line->unitPrice(), c.typed, 0.01) << c.name;
        }
    }
}

TEST_F(CartMoneyTest, TotalsOfTheWorkedOrder)
{
    // Line A: 2 x 10 at 10 % off; line B: 1 x 5 with a +1 option; 10 % order
    // discount; tax 10 %.
    auto tabWith = [](OrderType type) {
        CartSession tab(QStringLiteral("Order 1"));
        tab.orderType = type;
        Product a = product("a", 10);
        a.cost = 4;
        Product b = product("b", 5);
        b.cost = 2;
        auto lineA = CartItem::make(a, 2);
        lineA->discountPercent = 10;
        tab.cart = {lineA, CartItem::make(b, 1, {option("extra", 1)})};
        tab.orderDiscountPercent = 10;
        return tab;
    };
    struct Case {
        const char* name;
        bool taxIncluded;
        double grandTotal;
    };
    for (const Case c : {Case{"tax on top", false, 23.76}, Case{"tax included", true, 21.6}}) {
        useCurrency("USD", 89500, 10, c.taxIncluded);
        const CartTotals t = CartTotals::of(tabWith(OrderType::posOrder));
        EXPECT_DOUBLE_EQ(t.subtotalBeforeDiscount, 25) << c.name;
        EXPECT_DOUBLE_EQ(t.totalDiscount, 1) << c.name;
        EXPECT_NEAR(t.orderDiscountAmount, 2.4, 1e-9) << c.name;
        EXPECT_NEAR(t.grandTotal, c.grandTotal, 1e-9) << c.name;
        EXPECT_DOUBLE_EQ(t.total, 24) << c.name;
    }
    // A purchase order counts costs, less positive line discounts, no options.
    EXPECT_NEAR(CartTotals::of(tabWith(OrderType::purchaseOrder)).total, 9.2, 1e-9);

    // The same order in an LBP business: every figure in LBP, each amount
    // rounded once to the 1,000 step: B's 447,500 is 448,000; A's 1,611,000
    // and B's 537,000 less the order discount 214,800 -> 215,000 give
    // 1,933,000, with tax 193,300 -> 193,000.
    useCurrency("LBP", 89500, 10, false);
    const CartTotals lbp = CartTotals::of(tabWith(OrderType::posOrder));
    EXPECT_DOUBLE_EQ(lbp.subtotalBeforeDiscount, 1790000.0 + 448000.0);
    EXPECT_DOUBLE_EQ(lbp.orderDiscountAmount, 215000.0);
    EXPECT_DOUBLE_EQ(lbp.grandTotal, 1933000.0 + 193000.0);

    // An order discount of 0 or below takes nothing; above 100 takes it all, never more.
    useCurrency("USD", 89500, 0, false);
    for (const auto& [percent, amount] : {std::pair{0.0, 0.0}, std::pair{-5.0, 0.0}, std::pair{150.0, 24.0}}) {
        CartSession tab = tabWith(OrderType::posOrder);
        tab.orderDiscountPercent = percent;
        const CartTotals t = CartTotals::of(tab);
        EXPECT_DOUBLE_EQ(t.orderDiscountAmount, amount) << percent;
        EXPECT_GE(t.grandTotal, 0.0) << percent;
    }
}

TEST_F(CartMoneyTest, AnLbpTillAddsPackagesAndOptionsInLbp)
{
    useCurrency("LBP", 89500);
    DraftCartService drafts(QStringLiteral("unused.db"));
    CartTabs tabs(drafts);
    const PackageLookup packages = sixOfWater;
    CartEditor editor(tabs, packages);
    tabs.createNewSession();
    const Product water = product("water", 1), six = product("six", 12);
    editor.addProduct(six, {water, six});
    editor.addProduct(product("tea", 2), {}, {option("honey", 0.5)}, 3);
    const CartLines& cart = tabs.activeCart();
    ASSERT_EQ(cart.size(), 2u);
    EXPECT_DOUBLE_EQ(*cart[0]->overridePrice, 12 * 89500.0 / 6);
    EXPECT_EQ(cart[1]->quantity, 3);
    // 1,074,000 for the six-pack; 3 x 2.5 x 89,500 = 671,250, rounded to 671,000.
    EXPECT_DOUBLE_EQ(editor.totals().total, 12 * 89500.0 + 671000.0);
}

}  // namespace
}  // namespace orvo
