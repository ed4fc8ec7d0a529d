// The delivery order's JSON form and attentions text, and the checks of the
// delivery details: messages in check order, several at once, English only.
#include "app/features/pos/services/delivery_order_validation_service.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace orvo {
namespace {

// A contact with just the name and the address filled in. Passing std::nullopt leaves the address
// unset, which the tests keep apart from an address that is set but empty or blank.
Contact customerAt(std::optional<QString> address)
{
    Contact c;
    c.name = QStringLiteral("Rana");
    c.address = std::move(address);
    return c;
}

// Only the invoice id and the update time are set, so every other key shows its default. Keys are
// still written for unset fields, as null, rather than being left out.
TEST(DeliveryOrderJsonTest, KeysInOrderWithNullsWhereNothingIsSet)
{
    DeliveryOrder order;
    order.invoiceId = 7;
    // Without a time zone the value is local time, so the text expected below carries milliseconds
    // but no "Z" or offset.
    order.updatedAt = QDateTime(QDate(2027, 3, 5), QTime(9, 7, 30));
    QStringList keys;
    // The order is taken from toJson() itself. Once text is parsed into a QJsonObject the keys are
    // sorted, so the writing order could no longer be seen.
    for (const auto& [key, value] : order.toJson()) keys << key;
    EXPECT_EQ(keys, (QStringList{"id", "remote_id", "invoice_id", "order_barcode", "address2", "custom_request",
                                 "delivery_type", "delivery_date_time_window", "attentions", "number_of_bags",
                                 "delivery_status", "phone_number2", "time_to_receive", "notes", "updated_at",
                                 "deleted_at", "is_pushed"}));
    const QByteArray text = order.toJsonText();
    // The raw text is checked for the same reason: its start proves that the written order reaches
    // the text, with id and remote_id as null before invoice 7.
    EXPECT_TRUE(text.startsWith(R"({"id":null,"remote_id":null,"invoice_id":7,)")) << text.toStdString();
    const QJsonObject read = QJsonDocument::fromJson(text).object();
    // isNull() is false for a missing key, which reads as undefined, so this also proves that the
    // key was written.
    EXPECT_TRUE(read.value(QStringLiteral("attentions")).isNull()) << "no attentions is null, never []";
    EXPECT_TRUE(read.value(QStringLiteral("delivery_type")).isNull());
    EXPECT_EQ(read.value(QStringLiteral("delivery_status")).toString(), QStringLiteral("new"));
    EXPECT_EQ(read.value(QStringLiteral("updated_at")).toString(), QStringLiteral("2027-03-05T09:07:30.000"));
    EXPECT_TRUE(read.value(QStringLiteral("deleted_at")).isNull());
    // Compared as a JSON value, since toBool() would also give false for a missing key, a null or
    // a 0.
    EXPECT_EQ(read.value(QStringLiteral("is_pushed")), QJsonValue(false));
}

TEST(DeliveryOrderJsonTest, SetFieldsCarryTheirStoredTexts)
{
    DeliveryOrder order;
    order.id = 3;
    order.deliveryType = DeliveryType::free;
    order.deliveryStatus = DeliveryStatus::packed;
    // The order of the marks matters: the stored text lists them in the order they are held here.
    order.attentions = {DeliveryAttention::heavy, DeliveryAttention::dontUpside};
    order.numberOfBags = 2;
    // The quotes have to be escaped in the JSON text. Reading the same address back shows that
    // writing and parsing agree.
    order.address2 = QStringLiteral("Gate \"B\"");
    order.isPushed = true;
    const QJsonObject read = QJsonDocument::fromJson(order.toJsonText()).object();
    EXPECT_EQ(read.value(QStringLiteral("id")).toInteger(), 3);
    EXPECT_EQ(read.value(QStringLiteral("delivery_type")).toString(), QStringLiteral("Free"));
    EXPECT_EQ(read.value(QStringLiteral("delivery_status")).toString(), QStringLiteral("packed"));
    // The attentions are one string that holds the text of a JSON array, not a nested array.
    // toString() would give an empty text for a real array.
    EXPECT_EQ(read.value(QStringLiteral("attentions")).toString(), QStringLiteral(R"(["Heavy","Don't upside"])"));
    EXPECT_EQ(read.value(QStringLiteral("number_of_bags")).toInteger(), 2);
    EXPECT_EQ(read.value(QStringLiteral("address2")).toString(), QStringLiteral("Gate \"B\""));
    EXPECT_EQ(read.value(QStringLiteral("is_pushed")), QJsonValue(true));
}

// Unknown text is handled differently by each reader: a status falls back to new, a type gives no
// value, and an attention is dropped from the list.
TEST(DeliveryOrderTextsTest, StoredTextsMatchExactly)
{
    // Matching is case-sensitive, so "PACKED" is not packed and ends as the fallback.
    EXPECT_EQ(deliveryStatusFromString(QStringLiteral("PACKED")), DeliveryStatus::new_);
    EXPECT_FALSE(deliveryTypeFromString(QStringLiteral("normal")));
    DeliveryOrder none;
    EXPECT_FALSE(none.attentionsToJson()) << "no attentions writes null, never []";
    // Empty text, an empty array, text that is not JSON and an object in place of an array all
    // read as no attentions, without an error.
    for (const char* text : {"", "[]", "not json", "{\"a\":1}"})
        EXPECT_TRUE(DeliveryOrder::attentionsFromJson(QString::fromLatin1(text)).empty()) << text;
    EXPECT_TRUE(DeliveryOrder::attentionsFromJson(std::nullopt).empty());
    // The unknown "x" is skipped and does not spoil the rest: Heavy and Breakable stay, in their
    // stored order.
    EXPECT_EQ(DeliveryOrder::attentionsFromJson(QStringLiteral(R"(["Heavy", "x", "Breakable"])")),
              (std::vector{DeliveryAttention::heavy, DeliveryAttention::breakable}));
}

// Each case feeds one set of delivery details to the validator and compares the whole list of
// messages, so a missing, extra or reordered message fails it.
TEST(DeliveryOrderValidationTest, MessagesInCheckOrder)
{
    const Contact addressed = customerAt(QStringLiteral("12 Palm Street"));
    const QString bagsLow = QStringLiteral("Number of bags must be at least 1");
    const QString bagsHigh = QStringLiteral("Number of bags cannot exceed 100");
    const QString methods = QStringLiteral("Payment method must be one of: COD, Transfer, Takeaway");
    // An unset optional stands for a detail that was not given. An empty errors list also means
    // that the case must be valid.
    struct Case {
        const char* name;
        std::optional<Contact> customer;
        std::optional<DeliveryType> type;
        std::optional<qint64> bags;
        std::optional<QString> method;
        std::optional<QStringList> attentions;
        QStringList errors;
    };
    // The bag limits are tried on both sides: 1 and 100 pass, 0 and 101 fail, and an unset number
    // passes. A missing or empty method is "required", while "cod" is set but unknown and gets the
    // list of choices. In "three at once" the 1 bag adds nothing, so the messages run address,
    // type, method.
    const std::vector<Case> cases = {
        {"complete", addressed, DeliveryType::normal, 1, "COD", std::nullopt, {}},
        {"100 bags", addressed, DeliveryType::fast, 100, "Transfer", std::nullopt, {}},
        {"no bags", addressed, DeliveryType::fast, std::nullopt, "COD", std::nullopt, {}},
        {"takeaway", addressed, DeliveryType::normal, 1, "Takeaway", std::nullopt, {}},
        {"0 bags", addressed, DeliveryType::normal, 0, "COD", std::nullopt, {bagsLow}},
        {"101 bags", addressed, DeliveryType::normal, 101, "COD", std::nullopt, {bagsHigh}},
        {"all marks", addressed, DeliveryType::normal, 1, "COD",
         QStringList{"Breakable", "Sensitive", "Heavy", "Don't upside"}, {}},
        {"unknown mark", addressed, DeliveryType::normal, 1, "COD", QStringList{"Heavy", "Fragile"},
         {"Invalid attention value: Fragile"}},
        {"empty method", addressed, DeliveryType::normal, 1, "", std::nullopt, {"Payment method is required"}},
        {"no method", addressed, DeliveryType::normal, 1, std::nullopt, std::nullopt, {"Payment method is required"}},
        {"method case", addressed, DeliveryType::normal, 1, "cod", std::nullopt, {methods}},
        {"three at once", customerAt(std::nullopt), std::nullopt, 1, "cash", std::nullopt,
         {"Customer must have an address (Address1)", "Delivery type is required", methods}},
        {"blank address", customerAt(QStringLiteral("   ")), DeliveryType::normal, 1, "COD", std::nullopt,
         {"Customer must have an address (Address1)"}},
        {"no customer", std::nullopt, DeliveryType::normal, 1, "COD", std::nullopt,
         {"Customer must have an address (Address1)"}},
    };
    for (const Case& c : cases) {
        const auto result =
            DeliveryOrderValidationService::validateDeliveryOrder(c.attentions, c.customer, c.type, c.bags, c.method);
        EXPECT_EQ(result.errors, c.errors) << c.name;
        // isValid() has to agree with the list: true exactly when there is no message.
        EXPECT_EQ(result.isValid(), c.errors.isEmpty()) << c.name;
    }
}

// The address check alone, apart from the other details. Blanks around a real address are
// accepted; an address made only of blanks, tabs or line breaks counts as none.
TEST(DeliveryOrderValidationTest, AnAddressOfBlanksLeadsNowhere)
{
    EXPECT_TRUE(DeliveryOrderValidationService::validateCustomerAddress(customerAt(QStringLiteral(" 1 Main St "))));
    for (const char* address : {"", "   ", "\t\n"})
        EXPECT_FALSE(DeliveryOrderValidationService::validateCustomerAddress(customerAt(QString::fromLatin1(address))))
            << '"' << address << '"';
    // An unset address and a missing customer both give false, so a caller need not test for a
    // customer first.
    EXPECT_FALSE(DeliveryOrderValidationService::validateCustomerAddress(customerAt(std::nullopt)));
    EXPECT_FALSE(DeliveryOrderValidationService::validateCustomerAddress(std::nullopt));
}

}  // namespace
}  // namespace orvo
