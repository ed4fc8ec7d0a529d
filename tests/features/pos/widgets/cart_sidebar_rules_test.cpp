// The cart sidebar's rules: when the order button is enabled, when a customer
// is asked for, the figures under the lines and how a line compares with the
// document it edits.
#include "app/features/pos/widgets/cart_sidebar_rules.h"

#include <gtest/gtest.h>

using namespace orvo;

namespace {

// Cost defaults to zero and the name is derived from the id, so a test states just the id and
// price it depends on.
Product rulesProduct(const QString& id, double price, double cost = 0.0)
{
    Product p;
    p.id = id;
    p.name = QStringLiteral("Item ") + id;
    p.price = price;
    p.cost = cost;
    return p;
}

// Each call makes a new line, but the product id stays "p1", so a cart built from two calls holds
// two separate lines of one product.
CartLine rulesLine(int quantity, double price = 10.0)
{
    return CartItem::make(rulesProduct(QStringLiteral("p1"), price), quantity);
}

}  // namespace

// Runs one table through canPlaceOrder and customerRequiredText, which answer separately: an empty
// sales order is blocked and still shows its banner, while an empty till cart is blocked without
// one.
TEST(CartPlacingRules, OrderButtonByCartTypeCustomerAndSchedule)
{
    // The rules take the current time as an argument, so a fixed noon keeps the outcome
    // independent of the clock: ahead is 14:00 and lapsed is 11:59.
    const QDateTime now(QDate(2026, 3, 1), QTime(12, 0));
    const auto ahead = std::optional<QDateTime>(now.addSecs(7200));
    const auto lapsed = std::optional<QDateTime>(now.addSecs(-60));
    const std::optional<QDateTime> none;
    const CartLines empty;
    const CartLines some{rulesLine(2)};
    // Having lines is not enough to order: two lines of quantity 0 count as nothing to place. The
    // cart after this one adds up to -1 and can be placed, so the rule cannot be a plain "total
    // above zero".
    const CartLines zeros{rulesLine(0), rulesLine(0)};
    const CartLines negative{rulesLine(0), rulesLine(-1)};
    struct Case {
        const char* what;
        const CartLines& cart;
        OrderType type;
        bool customer;
        std::optional<QDateTime> scheduled;
        bool enabled;
        const char* banner;  // nullptr: no banner
    };
    // The schedule rows fix the boundary: a customer is needed while the time is later than now,
    // and a time equal to now already counts as lapsed, so the till order goes through without
    // one.
    const Case cases[] = {
        {"empty till cart", empty, OrderType::posOrder, false, none, false, nullptr},
        {"empty sales order still asks", empty, OrderType::salesOrder, false, none, false,
         "Customer required for sales orders"},
        {"empty quotation still asks", empty, OrderType::quotation, false, none, false,
         "Customer required for quotations"},
        {"all quantities zero", zeros, OrderType::posOrder, false, none, false, nullptr},
        {"a negative quantity counts", negative, OrderType::posOrder, false, none, true, nullptr},
        {"till order", some, OrderType::posOrder, false, none, true, nullptr},
        {"sales order without customer", some, OrderType::salesOrder, false, none, false,
         "Customer required for sales orders"},
        {"sales order with customer", some, OrderType::salesOrder, true, ahead, true, nullptr},
        {"purchase order without supplier", some, OrderType::purchaseOrder, false, none, false,
         "Customer required for purchase orders"},
        {"delivery without customer", some, OrderType::deliveryOrder, false, none, false,
         "Customer required for delivery orders"},
        {"subscription without customer", some, OrderType::subscriptionOrder, false, none, false,
         "Customer required for subscriptions"},
        {"scheduled till order without customer", some, OrderType::posOrder, false, ahead, false,
         "Customer required for scheduled orders"},
        {"scheduled till order with customer", some, OrderType::posOrder, true, ahead, true, nullptr},
        {"lapsed schedule is ignored", some, OrderType::posOrder, false, lapsed, true, nullptr},
        {"schedule exactly now has lapsed", some, OrderType::posOrder, false, std::optional<QDateTime>(now), true,
         nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CartSidebarRules::canPlaceOrder(c.cart, c.type, c.customer, c.scheduled, now), c.enabled) << c.what;
        const auto banner = CartSidebarRules::customerRequiredText(c.type, c.customer, c.scheduled, now, false);
        // Presence is compared first and the words after it, when both exist. A row whose banner
        // is wrongly there or wrongly absent is reported here, without reading an empty optional
        // or a null string.
        EXPECT_EQ(banner.has_value(), c.banner != nullptr) << c.what;
        if (banner && c.banner) { EXPECT_EQ(*banner, QString::fromUtf8(c.banner)) << c.what; }
    }
    // The last argument selects Arabic; the table above passes false throughout.
    EXPECT_EQ(*CartSidebarRules::customerRequiredText(OrderType::quotation, false, none, now, true),
              QString::fromUtf8("العميل مطلوب لعروض الأسعار"));
}

TEST(CartPlacingRules, SessionChipShowsElapsedHoursAndMinutes)
{
    const QDateTime now(QDate(2026, 3, 1), QTime(12, 0));
    // Under an hour the hour part is left out altogether instead of reading "0h 59m".
    EXPECT_EQ(CartSidebarRules::elapsedText(now.addSecs(-59 * 60), now), "59m");
    EXPECT_EQ(CartSidebarRules::elapsedText(now.addSecs(-61 * 60), now), "1h 1m");
    // 125 minutes and 30 seconds is 7530 s: 2 hours take 7200 and the remaining 330 s are 5.5
    // minutes, shown as 5. Seconds are dropped, not rounded up.
    EXPECT_EQ(CartSidebarRules::elapsedText(now.addSecs(-125 * 60 - 30), now), "2h 5m");
    // A start 30 seconds in the future, as when two clocks disagree, reads as zero and not as a
    // negative time.
    EXPECT_EQ(CartSidebarRules::elapsedText(now.addSecs(30), now), "0m");
}

TEST(CartPlacingRules, TheScheduleChipSaysWhichDay)
{
    // Twenty minutes before midnight, so calendar day and elapsed time disagree: 01:03 is 83
    // minutes away and still has to say "Tomorrow".
    const QDateTime now(QDate(2026, 3, 4), QTime(23, 40));
    struct Case {
        QDateTime when;
        bool arabic;
        const char* text;
    };
    // The text grows with the distance: the time alone on the same date, a word for the next day,
    // day and month within the year, and the year as well once it differs from the current one.
    const Case cases[] = {
        {QDateTime(QDate(2026, 3, 4), QTime(23, 55)), false, "23:55"},
        {QDateTime(QDate(2026, 3, 5), QTime(1, 3)), false, "Tomorrow 01:03"},
        {QDateTime(QDate(2026, 3, 5), QTime(1, 3)), true, "غداً 01:03"},
        {QDateTime(QDate(2026, 3, 9), QTime(9, 0)), false, "9 Mar 09:00"},
        {QDateTime(QDate(2027, 1, 2), QTime(12, 30)), false, "2 Jan 2027 12:30"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CartSidebarRules::scheduleChipText(c.when, now, c.arabic), QString::fromUtf8(c.text))
            << c.when.toString(Qt::ISODate).toStdString();
    }
}

// The cart's amounts as a table: the bar under the lines shows exactly the
// figures of the document the cart becomes (CartTotals, DocumentFigures):
// discounts per line and per document, tax added and included, halves of a
// cent rounded away from zero in plain double arithmetic, each figure once.
TEST(CartSidebarFigures, TheBarShowsTheDocumentsOwnAmounts)
{
    // The discount is a percentage of the line, and 0 stands for none.
    struct Item {
        double price;
        int quantity;
        double discount;
    };
    // orderDiscount is a percentage going in; the four doubles at the end are expected amounts of
    // money.
    struct Case {
        const char* what;
        std::vector<Item> items;
        std::optional<double> orderDiscount;
        bool taxIncluded;
        double lineDiscount, orderDiscountAmount, tax, total;
    };
    // Tax included at 10 % is the net divided by 11. In the second row 1.35, 3.25 and 9.90 hold
    // 0.12, 0.30 and 0.90, which makes 1.32. In the fourth, 100 less 10 % is 90, less 5 % is
    // 85.50, and that holds 7.77. The 150 % discount is capped at the 9.00 there is to take, so
    // tax and total end at zero, not below.
    const Case cases[] = {
        // Three lines, 10 % off one, 10 % tax: each line's tax rounded
        // (0.135 -> 0.14, 0.325 -> 0.33, 0.99) makes 1.46, not 10 % of 14.50.
        {"a line discount, tax added", {{1.50, 1, 10}, {3.25, 1, 0}, {9.90, 1, 0}}, {}, false, 0.15, 0, 1.46, 15.96},
        {"a line discount, tax included", {{1.50, 1, 10}, {3.25, 1, 0}, {9.90, 1, 0}}, {}, true, 0.15, 0, 1.32, 14.50},
        // With an order discount the tax is the net's: 10 % of 13.05 = 1.305 -> 1.31.
        {"line and order discounts, tax added", {{1.50, 1, 10}, {3.25, 1, 0}, {9.90, 1, 0}}, 10.0, false, 0.15, 1.45,
         1.31, 14.36},
        {"line and order discounts, tax included", {{50, 2, 10}}, 5.0, true, 10.00, 4.50, 7.77, 85.50},
        {"half a cent of tax", {{0.05, 1, 0}}, {}, false, 0, 0, 0.01, 0.06},
        // 0.45 less 10 % is a net of 0.405, a half cent: 0.41, so 0.04 off.
        {"half a cent of line discount", {{0.15, 3, 10}}, {}, false, 0.04, 0, 0.04, 0.45},
        {"an order discount above 100 %", {{4.50, 2, 0}}, 150.0, false, 0, 9.00, 0, 0},
    };
    for (const Case& c : cases) {
        // Fresh settings for each row keep one row's tax mode from reaching the next.
        MoneySettings money;
        money.taxPercentage = 10.0;
        money.taxIncluded = c.taxIncluded;
        CartLines cart;
        int n = 0;
        for (const Item& item : c.items) {
            // The counter gives each item its own product id, so the lines of a row are different
            // products.
            auto line = CartItem::make(rulesProduct(QString::number(++n), item.price), item.quantity);
            // A zero leaves the discount unset, the state of a line that was never discounted.
            if (item.discount > 0) line->discountPercent = item.discount;
            cart.push_back(line);
        }
        const auto bar = CartSidebarFigures::of(cart, OrderType::posOrder, c.orderDiscount, money);
        // EXPECT_DOUBLE_EQ forgives the last few bits of a double, far less than a cent, so a
        // wrongly rounded half cent still fails.
        EXPECT_DOUBLE_EQ(bar.lineDiscount, c.lineDiscount) << c.what;
        EXPECT_DOUBLE_EQ(bar.orderDiscount, c.orderDiscountAmount) << c.what;
        EXPECT_DOUBLE_EQ(bar.taxes, c.tax) << c.what;
        EXPECT_DOUBLE_EQ(bar.grandTotal, c.total) << c.what;
    }

    // An option is part of the line's price, so no discount; a discount
    // takes its share of the option too (12.00 less 10 %); LBP rounds to its step.
    MoneySettings usd;
    auto optioned = CartItem::make(rulesProduct(QStringLiteral("a"), 10.0), 1,
                                   {SelectedAttributeOption{QStringLiteral("o"), QStringLiteral("Large"), 2.0}});
    // Two at 5.00 plus a 1.00 option come to 12.00, above the 10.00 of the bare product. With no
    // percentage set, that difference must not appear as a discount of any sign.
    auto plain = CartItem::make(rulesProduct(QStringLiteral("b"), 5.0), 2,
                                {SelectedAttributeOption{QStringLiteral("x"), QStringLiteral("Extra"), 1.0}});
    EXPECT_EQ(CartSidebarFigures::of({plain}, OrderType::posOrder, std::nullopt, usd).lineDiscount, 0.0);
    optioned->discountPercent = 10.0;
    EXPECT_DOUBLE_EQ(CartSidebarFigures::of({optioned}, OrderType::posOrder, std::nullopt, usd).lineDiscount, 1.20);
    MoneySettings lbp = usd;
    lbp.mainCurrency = QStringLiteral("LBP");
    // The same 12.00 line becomes 12 x 89,500 = 1,074,000. The discount is what separates that
    // from the rounded net: 1,074,000 - 967,000 = 107,000.
    lbp.exchangeRate = 89'500;
    // 1,074,000 less 10 % is 966,600, kept as 967,000.
    EXPECT_DOUBLE_EQ(CartSidebarFigures::of({optioned}, OrderType::posOrder, std::nullopt, lbp).lineDiscount, 107'000);
}

// Lines are matched to the document by product id, then compared by quantity, price and discount.
// The cart lines below each differ from the originals in a chosen way.
TEST(CartLineEditState, LinesAgainstTheEditedDocument)
{
    MoneySettings usd;
    std::map<QString, OriginalCartItem> originals;
    originals[QStringLiteral("p1")] = {QStringLiteral("p1"), QStringLiteral("Tea"), 2, 10.0, std::nullopt};
    originals[QStringLiteral("p2")] = {QStringLiteral("p2"), QStringLiteral("Cake"), 1, 4.0, 5.0};
    originals[QStringLiteral("p3")] = {QStringLiteral("p3"), QStringLiteral("Milk"), 1, 1.0, std::nullopt};

    auto loaded = CartItem::make(rulesProduct(QStringLiteral("p1"), 10.0), 2);
    // Quantity and list price already agree with the original; the override is what separates this
    // line from the next one, which counts as modified.
    loaded->overridePrice = 10.0;
    auto readded = CartItem::make(rulesProduct(QStringLiteral("p1"), 10.0), 2);  // no override: modified
    auto more = CartItem::make(rulesProduct(QStringLiteral("p2"), 4.0), 3);
    auto cake = CartItem::make(rulesProduct(QStringLiteral("p2"), 4.0), 1);
    // Quantity 1, price 4.00 and 5 % all repeat the original p2, so a discount the document
    // already had is no modification.
    cake->overridePrice = 4.0;
    cake->discountPercent = 5.0;
    auto added = CartItem::make(rulesProduct(QStringLiteral("p9"), 1.0), 1);

    EXPECT_EQ(CartSidebarRules::editState(*loaded, originals), CartItemEditState::original);
    EXPECT_EQ(CartSidebarRules::editState(*readded, originals), CartItemEditState::modified);
    EXPECT_EQ(CartSidebarRules::editState(*more, originals), CartItemEditState::modified);
    EXPECT_EQ(CartSidebarRules::editState(*cake, originals), CartItemEditState::original);
    EXPECT_EQ(CartSidebarRules::editState(*added, originals), CartItemEditState::added);
    // With no originals no document is being edited, so a product that was "added" a moment ago
    // has nothing to be compared with and counts as original.
    EXPECT_EQ(CartSidebarRules::editState(*added, {}), CartItemEditState::original);

    // The cart holds p1 and p9, so p2 and p3 are gone from the document and p9 is ignored. The
    // vectors are compared in order, which here is the map's key order.
    EXPECT_EQ(CartSidebarRules::deletedProductIds({loaded, added}, originals),
              (std::vector<QString>{QStringLiteral("p2"), QStringLiteral("p3")}));
    EXPECT_TRUE(CartSidebarRules::deletedProductIds({loaded}, {}).empty());

    EXPECT_FALSE(CartSidebarRules::hasCustomPricing(*loaded, usd));  // override equals the list price
    // The override equals the list price here too, so the 5 % discount alone makes the pricing
    // custom.
    EXPECT_TRUE(CartSidebarRules::hasCustomPricing(*cake, usd));
    auto zero = CartItem::make(rulesProduct(QStringLiteral("p4"), 3.0), 1);
    // A discount that is set but zero changes no price, so it has to count the same as an unset
    // one.
    zero->discountPercent = 0.0;
    EXPECT_FALSE(CartSidebarRules::hasCustomPricing(*zero, usd));
}
