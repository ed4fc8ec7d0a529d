// The unsaved-changes test of the product page against its snapshot, and the
// product built from the edited texts.
#include "app/features/inventory/widgets/product_details_state.h"
#include "app/features/inventory/widgets/recurring_price_dialog.h"
#include "app/utils/search_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace orvo;

namespace {

// Gives the tests an edited product with a baseline. The snapshot is captured last because the
// vendors and the custom field are set by hand after fillFrom; taken earlier, they would already
// differ from it and the "nothing" case would report a change.
ProductDetailsState stateWithSnapshot()
{
    Product p;
    p.id = QStringLiteral("p1");
    p.name = QStringLiteral("Tea");
    p.price = 12.5;
    p.displayStockQuantity = 4;
    ProductDetailsState s;
    s.fillFrom(p);
    s.vendorIds_ = {QStringLiteral("v1"), QStringLiteral("v2")};
    s.vendorIdTypes_ = {QStringLiteral("local"), QStringLiteral("postgres")};
    CustomField f;
    f.name = QStringLiteral("Origin");
    f.value = QStringLiteral("12");
    s.customFields_ = {f};
    s.isEditing_ = true;
    s.captureSnapshot();
    return s;
}

TEST(ProductDetailsStateTest, WhatCountsAsAnUnsavedChange)
{
    // Each case mutates a state that still matches its snapshot, and `changed` is the answer
    // hasUnsavedChanges must then give.
    struct Case {
        const char* what;
        std::function<void(ProductDetailsState&)> change;
        bool changed;
    };
    // Texts are compared as text, not as amounts: the stored 12.5 is shown as "12.50", so typing
    // "12.5" counts as a change although the value is equal. The picture case sets its flag on the
    // snapshot itself, as there is no edited text to compare.
    const Case cases[] = {
        {"nothing", [](ProductDetailsState&) {}, false},
        {"price retyped as 12.5", [](ProductDetailsState& s) { s.texts_.price = QStringLiteral("12.5"); }, true},
        {"price retyped the same", [](ProductDetailsState& s) { s.texts_.price = QStringLiteral("12.50"); }, false},
        {"a space after the name", [](ProductDetailsState& s) { s.texts_.name += QLatin1Char(' '); }, true},
        {"one vendor swapped", [](ProductDetailsState& s) { s.vendorIds_[1] = QStringLiteral("v3"); }, true},
        {"same vendors, same types, other order",
         [](ProductDetailsState& s) {
             // Vendor ids compare without regard to order: v1, v2 against v2, v1 is no change,
             // while v1, v3 is one.
             s.vendorIds_ = {QStringLiteral("v2"), QStringLiteral("v1")};
         },
         false},
        {"vendor types reordered",
         [](ProductDetailsState& s) {
             // The types do compare by position, so the same two values swapped count as a change
             // even though the ids stay put.
             s.vendorIdTypes_ = {QStringLiteral("postgres"), QStringLiteral("local")};
         },
         true},
        {"custom field value", [](ProductDetailsState& s) { s.customFields_[0].value = QStringLiteral("13"); }, true},
        {"custom field type",
         [](ProductDetailsState& s) { s.customFields_[0].type = CustomFieldType::number; }, true},
        {"status", [](ProductDetailsState& s) { s.statusActive_ = false; }, true},
        {"type", [](ProductDetailsState& s) { s.productType_ = ProductType::service; }, true},
        {"picture picked", [](ProductDetailsState& s) { s.snapshot()->hasNewImage = true; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new state per case keeps one mutation from leaking into the next.
        ProductDetailsState s = stateWithSnapshot();
        c.change(s);
        EXPECT_EQ(s.hasUnsavedChanges(), c.changed);
    }
    ProductDetailsState none;
    none.texts_.name = QStringLiteral("typed");
    EXPECT_FALSE(none.hasUnsavedChanges()) << "no snapshot, nothing to compare";
}

TEST(ProductDetailsStateTest, TheBuiltProductTakesTheEditedTexts)
{
    // The baseline holds price 12.5 and stock 4, so an expectation that still shows 12.5 proves
    // the stored value was carried over.
    ProductDetailsState s = stateWithSnapshot();
    s.texts_.name = QStringLiteral("  Green tea ");
    s.texts_.sku = QStringLiteral(" 123 ");
    // An emptied QR text must come out as no value at all, not as an empty string.
    s.texts_.qr = QString();
    s.texts_.category = QStringLiteral(" Hot ");
    s.texts_.price = QString();  // keeps the stored price
    s.texts_.cost = QStringLiteral("2.25");
    Product p = s.buildUpdatedProduct(std::nullopt);
    EXPECT_EQ(p.id, QStringLiteral("p1"));
    EXPECT_EQ(p.name, QStringLiteral("Green tea"));
    EXPECT_EQ(p.barcode, QStringLiteral("123"));
    EXPECT_FALSE(p.qrCode);
    EXPECT_EQ(p.categoryName, QStringLiteral(" Hot ")) << "categories are stored as typed";
    EXPECT_FALSE(p.subcategoryName);
    EXPECT_DOUBLE_EQ(p.price, 12.5);
    EXPECT_DOUBLE_EQ(p.cost, 2.25);
    EXPECT_FALSE(s.stockEdited());
    // The stock text counts as edited once it differs from the filled-in one, here 9 against 4.
    s.texts_.stock = QStringLiteral("9");
    EXPECT_TRUE(s.stockEdited());
    EXPECT_EQ(s.buildUpdatedProduct(std::nullopt).stockQuantity, 9);
    // The typed "9" is still in the stock text here. Having a package relation is enough to make
    // stockEdited false and to keep that 9 out of the built product, which gets 0.
    s.packageRelation_ = ProductPackage{};
    EXPECT_FALSE(s.stockEdited()) << "a package's stock follows its base";
    EXPECT_EQ(s.buildUpdatedProduct(std::nullopt).stockQuantity, 0);
}

TEST(ProductDetailsStateTest, ANewProductKeepsNothingOfTheLastOne)
{
    ProductDetailsState s = stateWithSnapshot();
    // Set before the reset, since resetForNewProduct copies the page's chosen type into the blank
    // product while it clears the id, texts, vendors, custom fields and pending base product.
    s.productType_ = ProductType::service;
    s.pendingBaseProductId_ = QStringLiteral("base");
    s.resetForNewProduct();
    EXPECT_TRUE(s.currentProduct_.id.isEmpty());
    EXPECT_EQ(s.currentProduct_.type, ProductType::service) << "the type chosen stays";
    EXPECT_TRUE(s.texts_.name.isEmpty());
    EXPECT_TRUE(s.vendorIds_.isEmpty());
    EXPECT_TRUE(s.customFields_.empty());
    EXPECT_FALSE(s.pendingBaseProductId_);
    EXPECT_FALSE(s.currentIndex_);
}

}  // namespace

// An amount typed on an Arabic or Persian keyboard is the same amount: the
// price and cost fields and the plan price read its digits and the Arabic
// decimal separator; anything else is still refused.
TEST(ProductDetailsStateTest, AmountsTypedInArabicIndicOrPersianDigitsAreRead)
{
    const struct {
        const char* typed;
        // An empty value marks a text that must be refused rather than read as a number.
        std::optional<double> read;
    } cases[] = {
        {"١٢٥", 125.0},                 // Arabic-Indic
        {"۱۲.۵", 12.5},                 // Persian, with a point
        {"٣٫٧٥", 3.75},            // Arabic decimal separator
        {"  ٩ ", 9.0},
        {"12.5", 12.5},
        {"١٢abc", std::nullopt},
    };
    for (const auto& c : cases) {
        // The literals hold UTF-8 bytes, so they are decoded explicitly; one Arabic digit takes
        // two bytes.
        const QString typed = QString::fromUtf8(c.typed);
        SCOPED_TRACE(typed.toStdString());
        ProductDetailsState s = stateWithSnapshot();
        s.texts_.price = typed;
        s.texts_.cost = typed;
        // A refused text shows up in two ways: the state reports an amount error, and readPrice
        // falls back to 0.0. The loop must move on here, because dereferencing the empty `read`
        // below would be undefined.
        if (!c.read) {
            EXPECT_TRUE(s.amountError().has_value());
            EXPECT_DOUBLE_EQ(RecurringPriceDialog::readPrice(typed), 0.0);
            continue;
        }
        EXPECT_FALSE(s.amountError().has_value()) << s.amountError().value_or(QString()).toStdString();
        const Product p = s.buildUpdatedProduct(std::nullopt);
        EXPECT_DOUBLE_EQ(p.price, *c.read);
        EXPECT_DOUBLE_EQ(p.cost, *c.read);
        // The same text now goes in as a barcode, which is trimmed before its digits are
        // converted: "  ٩ " is compared with the converted "٩", without the spaces.
        s.texts_.sku = typed;
        EXPECT_EQ(s.buildUpdatedProduct(std::nullopt).barcode, latinNumberText(typed.trimmed()))
            << "a scanner reads barcodes in Western digits";
        EXPECT_DOUBLE_EQ(RecurringPriceDialog::readPrice(typed), *c.read);
    }
}
