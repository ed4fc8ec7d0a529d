/*
 * Turns database rows into the models the application works with, and dates and text lists in both
 * directions. The row functions do no queries: what a row only refers to, such as custom fields,
 * the catalogue, the customer or delivery details, is passed in by the caller. Lines are converted
 * first, then handed with the customer to the document conversion. Values recorded on a document
 * or line are carried over as stored and not worked out again.
 */
#include "app/data/data_service/model_conversions.h"
#include "app/data/tables/catalogue_tables.h"
#include "app/data/tables/contacts_tables.h"
#include "app/data/tables/sales_tables.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace orvo::convert {

QDateTime toQ(const sql::DateTime& value)
{
    return value.toQDateTime();
}

std::optional<QDateTime> toQ(const std::optional<sql::DateTime>& value)
{
    if (!value) return std::nullopt;
    return value->toQDateTime();
}

sql::DateTime fromQ(const QDateTime& value)
{
    return sql::DateTime::fromQDateTime(value);
}

std::optional<sql::DateTime> fromQ(const std::optional<QDateTime>& value)
{
    if (!value) return std::nullopt;
    return fromQ(*value);
}

// Reads a JSON array as texts; nullAs stands in for null elements, and elements that end up empty
// are dropped. With nullAs "null", [12, null, "a", ""] gives "12", "null", "a"; with an empty
// nullAs it gives "12", "a".
QStringList jsonTextList(const std::optional<QString>& text, const QString& nullAs)
{
    QStringList result;
    if (!text || text->isEmpty()) return result;
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8());
    // Text that does not parse yields a null document, which is not an array either, so malformed
    // input also ends as an empty list.
    if (!doc.isArray()) return result;
    for (const QJsonValue& v : doc.array()) {
        QString s;
        // The null test must come before the text conversion, which would turn null into an empty
        // string and lose it.
        if (v.isNull() || v.isUndefined())
            s = nullAs;
        else if (v.isDouble() && v.toDouble() == double(qint64(v.toDouble())))
            s = QString::number(qint64(v.toDouble()));
        else
            s = v.toVariant().toString();
        if (!s.isEmpty()) result << s;
    }
    return result;
}

// An empty list becomes "[]", which jsonTextList reads back as an empty list. Empty strings inside
// the list are written here but dropped on reading.
QString toJsonTextList(const QStringList& values)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(values)).toJson(QJsonDocument::Compact));
}

Contact contact(const db::Contact& row)
{
    Contact c;
    c.id = row.id;
    c.remoteId = row.remoteId;
    c.name = row.name;
    c.username = row.username;
    c.phoneNumber = row.phoneNumber;
    c.address = row.address;
    c.type = row.type;
    c.businessType = row.businessType;
    c.email = row.email;
    c.company = row.company;
    c.position = row.position;
    c.image = row.avatar;
    // The group travels with the model so that saving an unchanged contact keeps it.
    c.groupId = row.groupId;
    c.createdAt = toQ(row.createdAt);
    c.updatedAt = toQ(row.updatedAt);
    c.deletedAt = toQ(row.deletedAt);
    c.isPushed = row.isPushed;
    c.isCustomer = row.isCustomer;
    c.isVendor = row.isVendor;
    return c;
}

CustomField customField(const db::ProductCustomField& row)
{
    CustomField f;
    f.id = row.id;
    f.name = row.fieldName;
    f.value = row.fieldValue;
    f.type = parseCustomFieldType(row.fieldType);
    f.isRequired = row.isRequired;
    f.sortOrder = int(row.sortOrder);
    return f;
}

Product product(const db::Product& row, std::vector<CustomField> customFields)
{
    Product p;
    p.id = row.id;
    p.remoteId = row.remoteId;
    p.name = row.name;
    p.price = row.price;
    p.cost = row.cost;
    p.image = row.image;
    p.barcode = row.barcode;
    p.qrCode = row.qrCode;
    p.categoryName = row.categoryName;
    p.subcategoryName = row.subcategoryName;
    p.stockQuantity = row.stockQty;
    p.displayStockQuantity = row.displayStockQty;
    p.isActive = row.isActive;
    p.customFields = std::move(customFields);
    p.vendorIds = jsonTextList(row.vendorIds, QString());
    // Null types are kept as the text "null" so that they hold their place in the list: ["a",
    // null, "b"] stays three entries long.
    p.vendorIdTypes = jsonTextList(row.vendorIdTypes, QStringLiteral("null"));
    p.isPushed = false;
    // A row with an empty type counts as a plain product and does not reach the parser.
    p.type = row.type.isEmpty() ? ProductType::product : productTypeFromString(row.type);
    p.isRecurring = row.isRecurring;
    p.deletedAt = toQ(row.deletedAt);
    return p;
}

DeliveryOrder deliveryOrder(const db::DeliveryOrder& row)
{
    DeliveryOrder d;
    d.id = row.id;
    d.remoteId = row.remoteId;
    d.invoiceId = row.invoiceId;
    d.orderBarcode = row.orderBarcode;
    d.address2 = row.address2;
    d.customRequest = row.customRequest;
    // Without a stored type the model keeps its own default.
    if (row.deliveryType) d.deliveryType = deliveryTypeFromString(*row.deliveryType);
    d.deliveryDateTimeWindow = row.deliveryDateTimeWindow;
    d.attentions = DeliveryOrder::attentionsFromJson(row.attentions);
    d.numberOfBags = row.numberOfBags;
    d.deliveryStatus = deliveryStatusFromString(row.deliveryStatus);
    d.phoneNumber2 = row.phoneNumber2;
    d.timeToReceive = row.timeToReceive;
    d.notes = row.notes;
    d.updatedAt = toQ(row.updatedAt);
    d.deletedAt = toQ(row.deletedAt);
    d.isPushed = row.isPushed;
    return d;
}

// Combines the catalogue's present product with what the line recorded. The product is copied
// before it is changed, so the catalogue entry stays as it was and other lines can share it.
InvoiceLine invoiceLine(const db::InvoiceLine& row, const QHash<QString, const Product*>& catalogue)
{
    const Product* found = row.productId ? catalogue.value(*row.productId, nullptr) : nullptr;
    Product p;
    if (found) {
        p = *found;
        // The name recorded on the line wins, so renaming a product later does not change how its
        // old documents read.
        if (row.productName) p.name = *row.productName;
    } else {
        p.id = row.productId.value_or(QString());
        p.name = row.productName.value_or(QStringLiteral("Unknown Product"));
        p.price = row.price;
        p.barcode = row.productBarcode;
        p.categoryName = QString();
        p.subcategoryName = QString();
        p.isActive = false;
    }
    // A recorded cost replaces the catalogue's; zero or less counts as not recorded. With a
    // catalogue cost of 8, a line cost of 6.5 gives 6.5 and a line cost of 0 leaves 8.
    if (row.cost > 0) p.cost = row.cost;

    InvoiceLine line;
    line.id = row.id;
    line.product = InvoiceProduct::fromProduct(p);
    line.quantity = row.quantity;
    line.receivedQuantity = row.receivedQuantity;
    // The price charged comes from the line row, whatever the catalogue asks today: a line stored
    // at 20 stays at 20 after the product goes up to 25.
    line.price = row.price;
    line.taxes = row.taxes;
    line.discountPercent = row.discountPercent.value_or(0.0);
    line.historicalTaxPercentage = row.historicalTaxPercentage;
    line.historicalTaxIncluded = row.historicalTaxIncluded;
    line.historicalMainCurrency = row.historicalMainCurrency;
    line.historicalExchangeRate = row.historicalExchangeRate;
    line.notes = row.notes;
    line.attributeOptions = row.attributeOptions;
    return line;
}

// customer, lines and delivery are taken by value and moved into the result, so a caller that is
// done with them can move them in.
Invoice invoice(const db::Invoice& row, Contact customer, std::vector<InvoiceLine> lines,
                std::optional<DeliveryOrder> delivery)
{
    Invoice inv;
    inv.id = row.id;
    inv.date = toQ(row.date);
    inv.customer = std::move(customer);
    inv.lines = std::move(lines);
    inv.orderType = parseStoredOrderType(row.orderType);
    inv.paymentStatus = parsePaymentStatus(row.paymentStatus);
    // The stored text is kept beside the parsed type, so a value such as "<type>_CANCELLED" stays
    // available word for word.
    inv.rawOrderType = row.orderType;
    inv.paymentMethod = row.paymentMethod;
    inv.amountPaid = row.amountPaid;
    inv.total = row.total;
    inv.historicalTaxPercentage = row.historicalTaxPercentage;
    inv.historicalTaxIncluded = row.historicalTaxIncluded;
    inv.historicalMainCurrency = row.historicalMainCurrency;
    inv.historicalExchangeRate = row.historicalExchangeRate;
    inv.orderDiscountPercent = row.orderDiscountPercent;
    inv.subscriptionId = row.subscriptionId;
    inv.confirmedSalesOrderId = row.confirmedSalesOrderId;
    // Delivery details passed for any other order type are dropped here, so callers may hand over
    // whatever they found for the document.
    if (inv.orderType == OrderType::deliveryOrder) inv.deliveryOrder = std::move(delivery);
    inv.warehouseId = row.warehouseId;
    inv.posSessionId = row.posSessionId;
    inv.originalInvoiceId = row.originalInvoiceId;
    inv.notes = row.notes;
    inv.scheduledDate = toQ(row.scheduledDate);
    inv.orderNumber = row.orderNumber;
    inv.deletedAt = toQ(row.deletedAt);
    return inv;
}

}  // namespace orvo::convert
