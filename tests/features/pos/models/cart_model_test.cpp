// Cart lines and cart tabs: prices in both currencies, the package display
// name and the stored draft forms (a file format: keys, nulls, order, and how
// bad stored values are refused).
#include "app/core/user_session.h"
#include "app/features/pos/models/cart_item.h"
#include "app/features/pos/models/cart_session.h"
#include "app/features/pos/models/contact_json.h"
#include "app/features/pos/models/draft_json_writer.h"
#include "app/features/pos/models/json_fields.h"
#include "app/features/pos/models/product_json.h"
#include "app/models/money_settings.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace orvo {
namespace {

// Text that does not parse gives an empty object instead of an error, so a slip in a literal shows
// up as missing keys in the code under test.
QJsonObject parse(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

// Sets only what the tests compare; the remaining fields keep the defaults of Product, for
// instance no barcode and a cost of 0.
Product product(const QString& id, double price, const QString& name = QStringLiteral("Water"))
{
    Product p;
    p.id = id;
    p.name = name;
    p.price = price;
    return p;
}

// Catalogue prices and options are in dollars, and the rate is pounds per dollar: at 89,500 a
// price of 2.0 becomes 179,000 and an option of 0.5 becomes 44,750. With USD as main currency the
// rate plays no part in the price.
MoneySettings money(const char* currency, double rate = 89500.0)
{
    MoneySettings m;
    m.mainCurrency = QString::fromLatin1(currency);
    m.exchangeRate = rate;
    return m;
}

// The discount applies to the product and its options together. In the first case (179,000 +
// 44,750) x 0.9 = 201,375 for one unit, and 604,125 for the three goes into round() once; rounding
// the unit price first could give another total.
TEST(CartItemTest, UnitPriceAddsOptionsInTheMainCurrencyThenTakesTheDiscount)
{
    struct Case {
        const char* name;
        const char* currency;
        // A hand-set price is already in the main currency: 150,000 LBP is taken as it is, while
        // the option of 0.5 is still converted, giving (150,000 + 44,750) x 0.9 = 175,275.
        std::optional<double> overridePrice;
        std::optional<double> discount;
        double expected;
    };
    const Case cases[] = {
        {"LBP, catalogue price", "LBP", std::nullopt, 10.0, (179000.0 + 44750.0) * 0.9},
        {"LBP, hand-set price keeps the options", "LBP", 150000.0, 10.0, (150000.0 + 44750.0) * 0.9},
        {"USD adds the option unconverted", "USD", std::nullopt, std::nullopt, 2.5},
        {"a discount of 0 changes nothing", "USD", std::nullopt, 0.0, 2.5},
    };
    for (const Case& c : cases) {
        CartItem line(product(QStringLiteral("p1"), 2.0), 3, {{QStringLiteral("o1"), QStringLiteral("Large"), 0.5}});
        line.overridePrice = c.overridePrice;
        line.discountPercent = c.discount;
        EXPECT_DOUBLE_EQ(line.unitPrice(money(c.currency)), c.expected) << c.name;
        // The line's amount is rounded once by the currency's rule (LBP to 1,000).
        EXPECT_DOUBLE_EQ(line.lineTotal(money(c.currency)), money(c.currency).round(c.expected * 3)) << c.name;
    }
}

// Packs are the whole division of the quantity by the pack size and units the remainder: 14 by 6
// is 2 packs and 2 units. A part that is zero is left out, except that a quantity of 0 names both.
// Without a pack size, or with a size of 0 that could not be divided by, the plain product name
// stands.
TEST(CartItemTest, PackageLinesNameTheirPacksAndUnits)
{
    struct Case {
        int quantity;
        std::optional<int> perPack;
        const char* expected;
    };
    const Case cases[] = {
        {14, 6, "Water (2 packs + 2 units)"}, {12, 6, "Water (2 packs)"}, {5, 6, "Water (5 units)"},
        {6, 6, "Water (1 pack)"},             {7, 6, "Water (1 pack + 1 unit)"}, {1, 6, "Water (1 unit)"},
        {0, 6, "Water (0 packs + 0 units)"},  {7, std::nullopt, "Water"},        {7, 0, "Water"},
    };
    for (const Case& c : cases) {
        CartItem line(product(QStringLiteral("p1"), 1.0), c.quantity);
        line.packageProductId = QStringLiteral("pack");
        line.quantityPerPack = c.perPack;
        EXPECT_EQ(line.displayName(), QString::fromLatin1(c.expected)) << c.quantity;
    }
    // A name holding "%1" stands as written before the packs and units.
    Product odd = product(QStringLiteral("p2"), 1.0);
    // QString::arg() looks for place markers in the text built so far, so filling the counts in
    // after the name would put them into the name's own "%1". The three quantities 7, 6 and 1 go
    // through the mixed, packs-only and units-only forms.
    odd.name = QStringLiteral("Mix %1 %2");
    CartItem line(odd, 7);
    line.packageProductId = QStringLiteral("pack");
    line.quantityPerPack = 6;
    EXPECT_EQ(line.displayName(), QStringLiteral("Mix %1 %2 (1 pack + 1 unit)"));
    line.quantity = 6;
    EXPECT_EQ(line.displayName(), QStringLiteral("Mix %1 %2 (1 pack)"));
    line.quantity = 1;
    EXPECT_EQ(line.displayName(), QStringLiteral("Mix %1 %2 (1 unit)"));
}

TEST(CartItemTest, StoredDocumentLineCarriesTheOptionInclusivePrice)
{
    // A line of 2 at 10 with a +1.5 option and 10 % off: the customer pays
    // (10 + 1.5) x 0.9 x 2, and the stored line must say the same.
    CartItem line(product(QStringLiteral("p1"), 10.0), 2, {{QStringLiteral("o1"), QStringLiteral("Large"), 1.5}});
    line.discountPercent = 10.0;
    line.notes = QStringLiteral("no ice");
    line.packageProductId = QStringLiteral("pack");
    line.packageProductName = QStringLiteral("Water 6");
    line.quantityPerPack = 6;
    line.packCount = 1;
    const MoneySettings usd = money("USD");
    const InvoiceLine stored = line.toInvoiceLine(OrderType::posOrder, usd);
    // The stored price includes the option but not the discount, which travels in its own field:
    // 10 + 1.5 = 11.5. A reader that applied the option again, or took the discount as already
    // included, would get a wrong amount.
    EXPECT_DOUBLE_EQ(stored.price, 11.5);
    // 11.5 x 2 x 0.9 = 20.7, so the amount can be worked out from the stored line alone and agrees
    // with the cart.
    EXPECT_DOUBLE_EQ(stored.price * stored.quantity * (1 - stored.discountPercent / 100), line.lineTotal(usd));
    // Taxes cover the whole line after its discount: a tenth of 20.7 is 2.07.
    EXPECT_DOUBLE_EQ(stored.taxes, 20.7 * 0.1);
    // The options are kept as JSON text inside a string field, so key order counts in this
    // comparison. The key here is "id", while the draft form of the same option writes "optionId";
    // the two texts cannot be swapped.
    EXPECT_EQ(stored.attributeOptions, QStringLiteral(R"([{"id":"o1","name":"Large","priceAdjustment":1.5}])"));
    EXPECT_EQ(stored.notes, line.notes);
    EXPECT_EQ(stored.packageProductName, line.packageProductName);
    EXPECT_EQ(stored.quantityPerPack, 6);

    // LBP: the stored price is in LBP, with the code and rate of the moment.
    const InvoiceLine lbp = line.toInvoiceLine(OrderType::posOrder, money("LBP"));
    // Only the conversion differs from the dollar line: 11.5 x 89,500 = 1,029,250. The rate is
    // stored beside it, so the amount can still be turned back into dollars after the rate has
    // changed.
    EXPECT_DOUBLE_EQ(lbp.price, 11.5 * 89500);
    EXPECT_EQ(lbp.historicalMainCurrency, QStringLiteral("LBP"));
    EXPECT_DOUBLE_EQ(lbp.historicalExchangeRate, 89500);
}

TEST(CartItemTest, JsonRoundTripTakesTheCurrentProductFromTheLookup)
{
    // Each field set here differs from what a bare stored line reads as, so a key lost in writing
    // or reading shows up below. The option lowers the price, which covers a negative adjustment
    // as well.
    CartItem line(product(QStringLiteral("p1"), 2.0), 7, {{QStringLiteral("o1"), QStringLiteral("Red"), -0.25}});
    line.overridePrice = 1.75;
    line.discountPercent = 5.0;
    line.packCount = 1;
    line.packageProductId = QStringLiteral("pack");
    line.packageProductName = QStringLiteral("Six");
    line.quantityPerPack = 6;
    line.notes = QStringLiteral("cold");
    // The same id with a newer price: the line's JSON holds the product at 2.0, the lookup answers
    // with 3.0, and the lookup must win so that a reopened draft sells at the current catalogue
    // price. The hand-set price of 1.75 is part of the line and stays.
    Product current = product(QStringLiteral("p1"), 3.0);
    const CartLine back =
        CartItem::fromJson(line.toJson(), [&](const QString& id) { return id == current.id ? std::optional(current) : std::nullopt; });
    ASSERT_TRUE(back);
    EXPECT_EQ(back->product, current);
    EXPECT_EQ(back->quantity, 7);
    EXPECT_EQ(back->overridePrice, 1.75);
    EXPECT_EQ(back->discountPercent, 5.0);
    EXPECT_EQ(back->packCount, 1);
    EXPECT_EQ(back->packageProductId, line.packageProductId);
    EXPECT_EQ(back->packageProductName, line.packageProductName);
    EXPECT_EQ(back->quantityPerPack, 6);
    EXPECT_EQ(back->notes, line.notes);
    EXPECT_EQ(back->selectedAttributes, line.selectedAttributes);
}

TEST(CartItemTest, StoredLinesReadWithDefaultsAndDropWhenTheProductIsGone)
{
    // Two lookups stand for the two situations: none finds no product, known finds any id and
    // records which one was asked for.
    const ProductLookup none = [](const QString&) { return std::optional<Product>(); };
    QString asked;
    const ProductLookup known = [&](const QString& id) {
        asked = id;
        return std::optional(product(id, 1.0));
    };

    // A numeric product id is turned into text before the lookup, so 42 is asked for as "42". The
    // other keys are absent and fall back to a quantity of 1, no packs and no options.
    const CartLine numeric = CartItem::fromJson(parse(R"({"productId": 42})"), known);
    ASSERT_TRUE(numeric);
    EXPECT_EQ(asked, QStringLiteral("42"));
    EXPECT_EQ(numeric->quantity, 1);
    EXPECT_EQ(numeric->packCount, 0);
    EXPECT_TRUE(numeric->selectedAttributes.empty());

    // When the lookup finds nothing, the product stored inside the line takes its place.
    const CartLine embedded =
        CartItem::fromJson(parse(R"({"productId": "x", "product": {"id": "x", "name": "Tea", "price": 3}})"), none);
    ASSERT_TRUE(embedded);
    EXPECT_EQ(embedded->product.name, QStringLiteral("Tea"));

    // A line whose product cannot be found comes back empty rather than throwing, so the caller
    // can drop that line and keep the rest of the tab. An embedded product without a price counts
    // as not found here, although ProductJson::fromJson throws on the same object.
    EXPECT_FALSE(CartItem::fromJson(parse(R"({"productId": "x"})"), none));
    EXPECT_FALSE(CartItem::fromJson(parse(R"({"productId": "x", "product": {"id": "x", "name": "Tea"}})"), none));

    // Values of the wrong type throw, unlike a missing product. The known lookup is used so that a
    // product is there for each "x" and the bad value itself is what gets refused; a quantity of
    // 1.5 is refused rather than cut to 1.
    for (const char* bad : {R"({"productId": true})", R"({"productId": "x", "quantity": "2"})",
                            R"({"productId": "x", "quantity": 1.5})", R"({"productId": "x", "overridePrice": "1"})",
                            R"({"productId": "x", "selectedAttributes": {}})",
                            R"({"productId": "x", "selectedAttributes": [{"optionId": 1, "name": "a"}]})"})
        EXPECT_THROW((void)CartItem::fromJson(parse(bad), known), JsonTypeError) << bad;
}

TEST(ProductJsonTest, WritesEveryKeyInOrderAndReadsBackAllButTheImage)
{
    Product p = product(QStringLiteral("p1"), 4.5, QStringLiteral("Tea"));
    p.remoteId = 9;
    p.cost = 2;
    p.image = QByteArray("png");
    p.categoryName = QStringLiteral("Drinks");
    p.stockQuantity = 5;
    p.customFields = {{7, QStringLiteral("Colour"), QStringLiteral("red"), CustomFieldType::text, true, 2}};
    p.vendorIds = {QStringLiteral("v1")};
    p.vendorIdTypes = {QStringLiteral("local")};
    p.type = ProductType::service;
    // The time has milliseconds, and the text form below keeps them and carries no zone suffix.
    p.deletedAt = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 120));
    const QJsonObject json = ProductJson::toJson(p);
    // Unset values are still written, as null, so the number of keys stays 19 whichever fields are
    // filled; the barcode, not set here, shows it.
    EXPECT_EQ(json.size(), 19);
    EXPECT_TRUE(json.value(QStringLiteral("barcode")).isNull());
    EXPECT_EQ(json.value(QStringLiteral("deletedAt")).toString(), QStringLiteral("2024-03-05T14:07:09.120"));

    Product back = ProductJson::fromJson(json);
    // The image is left out of the JSON. Putting it back by hand lets one comparison cover the
    // other fields.
    EXPECT_FALSE(back.image);
    back.image = p.image;
    EXPECT_EQ(back, p);

    // A custom field's type reads as text unless it names another kind exactly.
    const struct {
        const char* type;
        CustomFieldType read;
    } types[] = {{R"("number")", CustomFieldType::number}, {R"("Number")", CustomFieldType::text},
                 {"3", CustomFieldType::text}, {"null", CustomFieldType::text}, {"true", CustomFieldType::text}};
    // Each entry is a piece of raw JSON placed after "type":, so some are quoted strings and
    // others a bare number, null or true. None of them throws: an unknown kind costs the field its
    // type, not the whole product.
    for (const auto& t : types) {
        const QString text = QStringLiteral(R"({"id": "1", "name": "Tea", "price": 3, "customFields": [{"id": 7, )"
                                            R"("name": "a", "value": "b", "type": %1}]})")
                                 .arg(QLatin1String(t.type));
        const Product read = ProductJson::fromJson(parse(text.toUtf8().constData()));
        ASSERT_EQ(read.customFields.size(), 1u) << t.type;
        EXPECT_EQ(read.customFields.front().type, t.read) << t.type;
    }

    // A product's own type is read without regard to case, "SERVICE" giving service, while a
    // custom field's "Number" does not match number.
    const Product minimal = ProductJson::fromJson(parse(R"({"id": 42, "name": "Tea", "price": 3, "type": "SERVICE"})"));
    EXPECT_EQ(minimal.id, QStringLiteral("42"));
    EXPECT_EQ(minimal.type, ProductType::service);
    EXPECT_TRUE(minimal.isActive);
    // The id, name and price are required, and a null id counts as missing. Stock must be a whole
    // number, and a custom field's id must be a JSON number even though a product's id may be a
    // number or a string.
    for (const char* bad : {R"({"name": "Tea", "price": 3})", R"({"id": null, "name": "Tea", "price": 3})",
                            R"({"id": "1", "price": 3})", R"({"id": "1", "name": "Tea"})",
                            R"({"id": "1", "name": "Tea", "price": 3, "stockQuantity": 2.5})",
                            R"({"id": "1", "name": "Tea", "price": 3, "customFields": [{"id": "7", "name": "a", "value": "b"}]})"})
        EXPECT_THROW((void)ProductJson::fromJson(parse(bad)), JsonTypeError) << bad;
}

TEST(ContactJsonTest, RoundTripsEveryFieldAndFillsDefaults)
{
    Contact c;
    c.id = QStringLiteral("c1");
    c.remoteId = 3;
    c.name = QStringLiteral("Rana");
    c.type = QStringLiteral("business");
    // The length is passed because the first byte is zero, where a constructor reading a C string
    // would stop. 0xff cannot occur in UTF-8, so the bytes survive the trip only if they are
    // encoded before they become JSON text.
    c.image = QByteArray("\x00\xff\x10", 3);
    c.groupId = 4;
    c.createdAt = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 6));
    c.isCustomer = true;
    EXPECT_EQ(ContactJson::fromJson(ContactJson::toJson(c)), c);

    // An id and a name are enough: the numeric id becomes text, the type falls back to
    // "individual" and the three flags to false.
    const Contact minimal = ContactJson::fromJson(parse(R"({"id": 42, "name": "Sami"})"));
    EXPECT_EQ(minimal.id, QStringLiteral("42"));
    EXPECT_EQ(minimal.type, QStringLiteral("individual"));
    EXPECT_FALSE(minimal.isCustomer || minimal.isVendor || minimal.isPushed);
    EXPECT_THROW((void)ContactJson::fromJson(parse(R"({"id": "1"})")), JsonTypeError);
    EXPECT_THROW((void)ContactJson::fromJson(parse(R"({"name": "a", "remoteId": "3"})")), JsonTypeError);
    EXPECT_THROW((void)ContactJson::fromJson(parse(R"({"name": "a", "createdAt": "yesterday"})")), JsonTypeError);
}

// The text is compared, not only the parsed object, because QJsonObject keeps its keys sorted and
// Qt's own writer prints a whole double as 2. The draft format has its own key order and writes
// amounts as 2.0, while counts such as the quantity stay 2.
TEST(CartSessionTest, DraftTextHasTheFormatsKeysInOrderWithRealAmounts)
{
    CartSession tab(QStringLiteral("Order 3"), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 120)));
    auto line = CartItem::make(product(QStringLiteral("p1"), 2.0), 2, {{QStringLiteral("o1"), QStringLiteral("Red"), 1.0}});
    line->discountPercent = 10.0;
    tab.cart.push_back(line);
    tab.orderDiscountPercent = 5.0;
    tab.selectedTableId = QStringLiteral("t1");
    tab.originalItems.emplace(QStringLiteral("p1"), OriginalCartItem{QStringLiteral("p1"), QStringLiteral("Water"), 2, 2.0, std::nullopt});

    const QByteArray text = DraftJsonWriter::encode(tab.toJson());
    // The text is checked in three pieces, its start, the end of the cart line and the tail. The
    // rest of the product's keys lies between the first two and is not compared here.
    EXPECT_TRUE(text.startsWith(R"({"id":"Order 3","createdAt":"2024-03-05T14:07:09.120","cart":[{"productId":"p1","product":{"id":"p1","remoteId":null,"name":"Water","price":2.0,"cost":0.0,"barcode":null,)"))
        << text.constData();
    EXPECT_TRUE(text.contains(R"("quantity":2,"overridePrice":null,"discountPercent":10.0,"packCount":0,"packageProductId":null,"packageProductName":null,"quantityPerPack":null,"notes":null,"selectedAttributes":[{"optionId":"o1","name":"Red","priceAdjustment":1.0}]}])"))
        << text.constData();
    // Values that were not set appear as null instead of being left out, and the original items
    // are an object keyed by product id.
    EXPECT_TRUE(text.endsWith(R"("customer":null,"orderType":"posOrder","orderDiscountPercent":5.0,"orderNote":null,"scheduledTime":null,"editingInvoiceId":null,"originalItems":{"p1":{"productId":"p1","productName":"Water","quantity":2,"price":2.0,"discountPercent":null}},"warehouseId":null,"selectedTableId":"t1","sendToKitchenDisplay":null})"))
        << text.constData();
    // What is written reads back as the same JSON.
    EXPECT_EQ(QJsonDocument::fromJson(text).object(), tab.toJson());
}

// Which orders the kitchen gets: the cashier's choice when made, else an
// order at a table, and every order while tables are not in use.
TEST(CartSessionTest, TheKitchenGetsTheOrdersThatGoToIt)
{
    // The choice has three states: true and false are the cashier's and win over the table rule,
    // while no value leaves the decision to it. A counter sale with tables in use stays away from
    // the kitchen until the cashier sends it.
    const struct Case {
        const char* name;
        bool tablesInUse;
        bool atATable;
        std::optional<bool> chosen;
        bool goes;
    } cases[] = {
        {"counter sale, tables in use", true, false, std::nullopt, false},
        {"order at a table", true, true, std::nullopt, true},
        {"no tables in use", false, false, std::nullopt, true},
        {"counter sale sent by the cashier", true, false, true, true},
        {"table order kept off by the cashier", true, true, false, false},
    };
    for (const Case& c : cases) {
        CartSession tab(QStringLiteral("Order 1"));
        if (c.atATable) tab.selectedTableId = QStringLiteral("t1");
        tab.sendToKitchenDisplay = c.chosen;
        EXPECT_EQ(tab.goesToKitchen(c.tablesInUse), c.goes) << c.name;
    }
}

TEST(CartSessionTest, StoredTabsReadBackAgainstTheCurrentCatalogueAndContacts)
{
    // Only "p1" is in the catalogue, so the stored line for "gone" must be dropped while its
    // neighbour stays.
    const ProductLookup products = [](const QString& id) {
        return id == QLatin1String("p1") ? std::optional(product(id, 2.0)) : std::nullopt;
    };
    Contact known;
    known.id = QStringLiteral("c1");
    known.name = QStringLiteral("Current name");
    const ContactLookup contacts = [&](const QString& id) { return id == *known.id ? std::optional(known) : std::nullopt; };

    // The stored customer has an old name, the numeric product id becomes text, and the unknown
    // key is passed over without an error.
    const auto tab = CartSession::fromJson(
        parse(R"({"id": "Order 3", "createdAt": "2024-03-05T14:07:09.120", "cart": [{"productId": "p1"}, {"productId": "gone"}],
                  "customer": {"id": "c1", "name": "Old name"}, "orderType": "Quotation",
                  "originalItems": {"7": {"productId": 7, "productName": "Tea", "quantity": 2, "price": 3}},
                  "unknownKey": 1})"),
        contacts, products);
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->cart.size(), 1u);
    EXPECT_EQ(tab->customer->name, QStringLiteral("Current name"));
    EXPECT_EQ(tab->orderType, OrderType::posOrder);  // names are case-sensitive
    EXPECT_FALSE(tab->sendToKitchenDisplay.has_value()) << "no choice stored: the order decides";
    EXPECT_EQ(tab->originalItems.at(QStringLiteral("7")).productId, QStringLiteral("7"));
    EXPECT_EQ(tab->createdAt, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 120)));

    // A customer the lookup does not know is taken from the stored copy. This tab has no cart key
    // at all and is still read.
    const auto stranger = CartSession::fromJson(parse(R"({"id": "T", "customer": {"id": "c9", "name": "Walk"}})"), contacts, products);
    ASSERT_TRUE(stranger);
    EXPECT_EQ(stranger->customer->name, QStringLiteral("Walk"));

    // A tab that had lines and lost them all is dropped, unlike the one above that never stored
    // any.
    EXPECT_FALSE(CartSession::fromJson(parse(R"({"id": "T", "cart": [{"productId": "gone"}]})"), contacts, products));
    // The first two show that a tab needs a text id: unlike a product's id, the number 3 is not
    // converted. A cart entry that is not an object, an original item without its name or with a
    // quantity of 2.5, and an invoice id given as text are refused as well.
    for (const char* bad : {R"({"cart": []})", R"({"id": 3})", R"({"id": "T", "cart": [1]})",
                            R"({"id": "T", "originalItems": {"p": {"productId": "p", "quantity": 2, "price": 1}}})",
                            R"({"id": "T", "originalItems": {"p": {"productId": "p", "productName": "n", "quantity": 2.5, "price": 1}}})",
                            R"({"id": "T", "editingInvoiceId": "12"})"})
        EXPECT_THROW((void)CartSession::fromJson(parse(bad), contacts, products), JsonTypeError) << bad;
    // A whole quantity written 2.0 is the quantity 2: the saved edit comes back
    // instead of the cashier's tab being dropped over how a number was spelt.
    const auto spelt = CartSession::fromJson(
        parse(R"({"id": "T", "cart": [{"productId": "p1"}], "originalItems": {"p1": {"productId": "p1", "productName": "n", "quantity": 2.0, "price": 1}}})"),
        contacts, products);
    ASSERT_TRUE(spelt);
    EXPECT_EQ(spelt->originalItems.at(QStringLiteral("p1")).quantity, 2);
}

}  // namespace
}  // namespace orvo
