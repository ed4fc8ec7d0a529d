// The shared models' stored texts and rules: the one reading of order-type
// texts, the payment rule, line totals, stock signs, delivery texts.
#include "app/models/delivery_order.h"
#include "app/models/invoice.h"
#include "app/models/invoice_line.h"
#include "app/models/order_type.h"
#include "app/models/payment.h"
#include "app/models/payment_status.h"
#include "app/models/product.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace orvo;

TEST(OrderTypeTest, StoredTextsReadAlikeWhateverTheirMark)
{
    // Text from the underscore on is ignored, so "quotation_CONFIRMED" reads as quotation. A text
    // that names no kind, such as "mystery" or the empty one, falls back to posOrder.
    const struct {
        const char* stored;
        OrderType expected;
    } cases[] = {
        {"quotation_CONFIRMED", OrderType::quotation}, {"salesOrder_CANCELLED", OrderType::salesOrder},
        {"purchaseOrder", OrderType::purchaseOrder},   {"stockAdjustment", OrderType::stockAdjustment},
        {"mystery", OrderType::posOrder},              {"", OrderType::posOrder},
        {"PosOrder", OrderType::posOrder},             {"creditNote", OrderType::creditNote},
    };
    for (const auto& c : cases) EXPECT_EQ(parseStoredOrderType(QString::fromLatin1(c.stored)), c.expected) << c.stored;
    // The loop relies on the enumerators running without gaps from 0 to stockAdjustment. A kind
    // declared after stockAdjustment would escape this round trip unless the bound moves with it.
    for (int i = 0; i <= int(OrderType::stockAdjustment); ++i) {
        const auto type = OrderType(i);
        EXPECT_EQ(orderTypeFromName(orderTypeName(type)), type);
    }
}

TEST(OrderTypeTest, StockSignsAndWhenCreationMovesStock)
{
    // The arguments are the kind, the ordered quantity and the received quantity; the sign tells
    // whether stock leaves (negative) or comes in.
    EXPECT_EQ(signedStockQuantity(OrderType::posOrder, 5, 0), -5);
    // A purchase counts what has arrived, not what was ordered: 10 ordered with 4 received adds 4.
    EXPECT_EQ(signedStockQuantity(OrderType::purchaseOrder, 10, 4), 4);
    EXPECT_EQ(signedStockQuantity(OrderType::salesReturn, 2, 0), 2);
    EXPECT_EQ(signedStockQuantity(OrderType::purchaseReturn, 2, 0), -2);
    EXPECT_EQ(signedStockQuantity(OrderType::creditNote, 2, 0), 0);
    EXPECT_EQ(signedStockQuantity(OrderType::subscriptionOrder, 1, 0), 0);
    // An adjustment carries its own sign, so -3 passes through unchanged.
    EXPECT_EQ(signedStockQuantity(OrderType::stockAdjustment, -3, 0), -3);
    EXPECT_TRUE(movesStockOnCreation(OrderType::posOrder, false));
    EXPECT_TRUE(movesStockOnCreation(OrderType::purchaseOrder, false));
    // The flag changes the answer for a purchase order: with false its creation moves stock, with
    // true it doesn't.
    EXPECT_FALSE(movesStockOnCreation(OrderType::purchaseOrder, true));
    EXPECT_FALSE(movesStockOnCreation(OrderType::quotation, false));
    EXPECT_FALSE(movesStockOnCreation(OrderType::creditNote, false));
    // Delivery orders move stock once, when packed or delivered.
    EXPECT_FALSE(movesStockOnCreation(OrderType::deliveryOrder, false));
}

TEST(PaymentStatusTest, PaidOnceTheTotalLessOneCentIsReached)
{
    // The limit itself counts as paid: 100 less 0.01 is 99.99. One cent lower, 99.98, is still
    // partial.
    EXPECT_EQ(paymentStatusFor(99.99, 100.0), PaymentStatus::paid);
    EXPECT_EQ(paymentStatusFor(99.98, 100.0), PaymentStatus::partiallyPaid);
    // A single cent paid doesn't yet make an invoice partially paid.
    EXPECT_EQ(paymentStatusFor(0.01, 100.0), PaymentStatus::unpaid);
    // Zero paid also reaches a zero total less one cent, so the unpaid rule has to win over the
    // paid rule here.
    EXPECT_EQ(paymentStatusFor(0.0, 0.0), PaymentStatus::unpaid);
    EXPECT_EQ(parsePaymentStatus(QStringLiteral("partiallyPaid")), PaymentStatus::partiallyPaid);
    EXPECT_EQ(parsePaymentStatus(QStringLiteral("bogus")), PaymentStatus::unpaid);
}

TEST(InvoiceLineTest, LineTotalAddsTaxesOnlyWhenNotIncluded)
{
    InvoiceLine line;
    line.quantity = 3;
    line.price = 10;
    line.taxes = 2;
    // 3 x 10 gives 30, and the 2 of taxes come on top.
    EXPECT_DOUBLE_EQ(line.lineTotal(), 32.0);
    line.historicalTaxIncluded = true;
    EXPECT_DOUBLE_EQ(line.lineTotal(), 30.0);
    line.discountPercent = 10;
    // 10 percent off 30 leaves 27; the included taxes are not added again.
    EXPECT_DOUBLE_EQ(line.lineTotal(), 27.0);
    line.discountPercent = -5;
    // A negative discount counts as none. Applied as it stands, -5 percent would raise the line to
    // 31.5.
    EXPECT_DOUBLE_EQ(line.lineTotal(), 30.0);
}

TEST(ProductTypeTest, UnknownTextsReadAsProduct)
{
    // Product types are read whatever their case, and an unknown word falls back to product
    // instead of failing.
    EXPECT_EQ(productTypeFromString(QStringLiteral("SERVICE")), ProductType::service);
    EXPECT_EQ(productTypeFromString(QStringLiteral("consumable")), ProductType::consumable);
    EXPECT_EQ(productTypeFromString(QStringLiteral("gift")), ProductType::product);
    EXPECT_EQ(parseCustomFieldType(QStringLiteral("colour")), CustomFieldType::text);
}

TEST(DeliveryOrderTest, TextsAndAttentions)
{
    // The upper-case status reads as new_, so the leniency shown for "SERVICE" must not be
    // expected of delivery statuses.
    EXPECT_EQ(deliveryStatusFromString(QStringLiteral("PACKED")), DeliveryStatus::new_);
    EXPECT_EQ(deliveryStatusFromString(QStringLiteral("delivered")), DeliveryStatus::delivered);
    // Delivery types have no fallback kind: an unknown text gives no value, and the caller has to
    // handle that.
    EXPECT_FALSE(deliveryTypeFromString(QStringLiteral("normal")).has_value());
    EXPECT_EQ(deliveryTypeFromString(QStringLiteral("Fast")), DeliveryType::fast);

    DeliveryOrder order;
    // An order without attentions gives no value at all, not the text "[]".
    EXPECT_FALSE(order.attentionsToJson().has_value());
    order.attentions = {DeliveryAttention::breakable, DeliveryAttention::dontUpside};
    // The stored entries are these exact words, with the space and the apostrophe, not the
    // enumerator names. Changing them would change the stored form.
    EXPECT_EQ(order.attentionsToJson(), QStringLiteral(R"(["Breakable","Don't upside"])"));
    // "Fragile" is unknown and is dropped alone; the known entries around it survive in their
    // order.
    EXPECT_EQ(DeliveryOrder::attentionsFromJson(QStringLiteral(R"(["Heavy","Fragile","Breakable"])")),
              (std::vector{DeliveryAttention::heavy, DeliveryAttention::breakable}));
    // Empty text, an empty array, broken JSON and JSON that is no array all read as no attentions.
    for (const auto* text : {"", "[]", "not json", "{}"}) {
        EXPECT_TRUE(DeliveryOrder::attentionsFromJson(QString::fromLatin1(text)).empty()) << text;
    }
    EXPECT_TRUE(DeliveryOrder::attentionsFromJson(std::nullopt).empty());
}

TEST(PaymentTest, JsonCarriesEveryKeyWithNullNotesWhenAbsent)
{
    Payment p;
    p.id = 1;
    p.invoiceId = 42;
    p.amount = 12.5;
    // The 20 milliseconds must come out as three digits, ".020"; the local time is written without
    // a zone.
    p.date = QDateTime(QDate(2024, 3, 7), QTime(9, 5, 1, 20));
    p.paymentMethod = QStringLiteral("Card");
    // Comparing whole text works because QJsonObject keeps its keys sorted, so the order in which
    // toJson fills them doesn't matter.
    EXPECT_EQ(QJsonDocument(p.toJson()).toJson(QJsonDocument::Compact),
              QByteArray(R"({"amount":12.5,"date":"2024-03-07T09:05:01.020","id":1,"invoiceId":42,)"
                         R"("notes":null,"paymentMethod":"Card"})"));
    p.notes = QStringLiteral("Total payment amount");
    EXPECT_EQ(p.toJson().value(QStringLiteral("notes")).toString(), QStringLiteral("Total payment amount"));
}

TEST(OrderTypeTest, EveryKindHasItsLabelColourAndIcon)
{
    EXPECT_EQ(orderTypeLabel(OrderType::posOrder), QStringLiteral("POS Order"));
    EXPECT_EQ(orderTypeLabel(OrderType::stockAdjustment), QStringLiteral("Stock Adjustment"));
    // The colour is 0xAARRGGBB, with FF in front for fully opaque.
    EXPECT_EQ(orderTypeColor(OrderType::quotation), 0xFF9C27B0u);
    EXPECT_EQ(orderTypeColor(OrderType::salesReturn), orderTypeColor(OrderType::purchaseReturn));
    EXPECT_EQ(orderTypeIcon(OrderType::deliveryOrder), QStringLiteral("local_shipping"));
    EXPECT_EQ(orderTypeIcon(OrderType::purchaseOrder), QStringLiteral("shopping_cart_outlined"));
    EXPECT_TRUE(isCancelledOrderText(QStringLiteral("posOrder_CANCELLED")));
    // Payment statuses are matched by exact case, so "PAID" is an unknown text and reads as
    // unpaid.
    EXPECT_EQ(parsePaymentStatus(QStringLiteral("PAID")), PaymentStatus::unpaid);
    EXPECT_EQ(parsePaymentStatus(QString()), PaymentStatus::unpaid);
}

TEST(InvoiceLineTest, CaptionShowsPacksAndUnitsOfAPackageLine)
{
    InvoiceLine line;
    line.product.name = QStringLiteral("Water");
    line.packageProductId = QStringLiteral("pack-1");
    line.quantityPerPack = 3;
    // With 3 units to a pack, 7 splits into 2 packs and a remainder of 1. A part that is zero is
    // left out, except at quantity 0, where both are shown; a count of 1 takes the singular.
    const struct {
        qint64 quantity;
        const char* caption;
    } cases[] = {
        {7, "Water (2 packs + 1 unit)"}, {6, "Water (2 packs)"},  {3, "Water (1 pack)"},
        {2, "Water (2 units)"},          {1, "Water (1 unit)"},   {0, "Water (0 packs + 0 units)"},
        {4, "Water (1 pack + 1 unit)"},
    };
    for (const auto& c : cases) EXPECT_EQ(line.copyWith(c.quantity).displayName(), QString::fromUtf8(c.caption)) << c.quantity;
    // A pack size of 0 can't divide the quantity, so the caption is the bare name.
    line.quantityPerPack = 0;
    EXPECT_EQ(line.displayName(), QStringLiteral("Water"));
    line.quantityPerPack = 3;
    // A pack size alone isn't enough: without a package product id the line is an ordinary one.
    line.packageProductId.reset();
    EXPECT_EQ(line.displayName(), QStringLiteral("Water"));
}

TEST(InvoiceLineTest, TotalsCopiesAndProductRoundTrip)
{
    InvoiceLine line;
    line.price = 10;
    line.quantity = 3;
    line.discountPercent = 10;
    line.taxes = 2.7;
    // 30 less 10 percent is 27, then the taxes of 2.7 are added whole; the discount doesn't reduce
    // them.
    EXPECT_DOUBLE_EQ(line.lineTotal(), 29.7);
    line.historicalTaxIncluded = true;
    EXPECT_DOUBLE_EQ(line.lineTotal(), 27.0);

    line.product.name = QStringLiteral("Tea");
    // An argument left as std::nullopt keeps the line's own value, so only the received quantity
    // changes.
    const InvoiceLine copy = line.copyWith(std::nullopt, 2, std::nullopt);
    EXPECT_EQ(copy.receivedQuantity, 2);
    EXPECT_EQ(copy.quantity, 3);
    EXPECT_EQ(copy.product, line.product);

    Product product;
    product.id = QStringLiteral("p1");
    product.name = QStringLiteral("Tea");
    product.price = 4;
    product.vendorIds = {QStringLiteral("v1")};
    product.vendorIdTypes = {QStringLiteral("supplier")};
    product.type = ProductType::service;
    product.isRecurring = true;
    product.displayStockQuantity = 9;
    product.remoteId = 5;
    // The round trip loses data: vendor ids and price survive, while type, recurring mark, stock,
    // vendor id types and remote id return to their defaults. The result must not replace a full
    // product.
    const Product back = InvoiceProduct::fromProduct(product).toProduct();
    EXPECT_EQ(back.vendorIds, product.vendorIds);
    EXPECT_EQ(back.price, 4);
    EXPECT_EQ(back.type, ProductType::product);
    EXPECT_FALSE(back.isRecurring);
    EXPECT_EQ(back.displayStockQuantity, 0);
    EXPECT_TRUE(back.vendorIdTypes.isEmpty());
    EXPECT_FALSE(back.remoteId.has_value());
}

TEST(InvoiceTest, BalanceAndReturnStatus)
{
    Invoice invoice;
    invoice.total = 100;
    invoice.amountPaid = 120;
    // Overpayment shows as a negative balance and is not cut off at zero.
    EXPECT_DOUBLE_EQ(invoice.remainingBalance(), -20.0);

    // With no lines nothing is left to return, which counts as fully returned.
    EXPECT_EQ(returnStatusOf(invoice, {}), InvoiceReturnStatus::fullyReturned);
    InvoiceLine line;
    line.product.id = QStringLiteral("p");
    line.quantity = 3;
    invoice.lines = {line};
    // The map holds, by product id, the quantity not yet returned: 3 of 3 means nothing came back,
    // 2 means some did. A product absent from the map counts as 0 left.
    EXPECT_EQ(returnStatusOf(invoice, {{QStringLiteral("p"), 3}}), InvoiceReturnStatus::none);
    EXPECT_EQ(returnStatusOf(invoice, {{QStringLiteral("p"), 2}}), InvoiceReturnStatus::partiallyReturned);
    EXPECT_EQ(returnStatusOf(invoice, {}), InvoiceReturnStatus::fullyReturned);
}
