/*
 * Rebuilds a receipt from a stored invoice. The heading and display switches come from the
 * identity passed in, while currency, exchange rate and tax come from the values stored with the
 * invoice, so later changes to the money settings do not alter them. fromInvoice fills the receipt
 * and leaves each line and the delivery details to the helpers above it.
 */
#include "app/features/pos/services/stored_receipt.h"

#include "app/models/order_type.h"

#include <QStringList>

namespace orvo {

namespace {

// Only the product fields set here are filled and the rest keep their defaults, so the item must
// not be taken for a full catalogue product.
CartItem storedReceiptLine(const InvoiceLine& line)
{
    Product product;
    product.id = line.product.id;
    product.name = line.product.name;
    product.price = line.product.price;
    product.cost = line.product.cost;
    product.barcode = line.product.barcode;
    CartItem item(product, static_cast<int>(line.quantity));
    // The stored price already holds the options' adjustments.
    item.overridePrice = line.price;
    if (line.discountPercent > 0) item.discountPercent = line.discountPercent;
    item.notes = line.notes;
    item.packageProductId = line.packageProductId;
    item.packageProductName = line.packageProductName;
    item.packCount = static_cast<int>(line.packCount);
    if (line.quantityPerPack) item.quantityPerPack = static_cast<int>(*line.quantityPerPack);
    return item;
}

std::optional<QString> nonEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Expects r.orderNote to hold the invoice's note already, since the delivery's notes are appended
// to it.
void addDelivery(Receipt& r, const DeliveryOrder& d)
{
    r.address2 = d.address2;
    r.phoneNumber2 = d.phoneNumber2;
    r.barcode = d.orderBarcode;
    r.timeToReceive = d.timeToReceive;
    if (d.numberOfBags) r.numberOfBags = static_cast<int>(*d.numberOfBags);
    if (d.deliveryType) {
        // The free text is used only when the type is custom and the text is not empty; otherwise
        // the type's own wording is shown.
        const bool custom = *d.deliveryType == DeliveryType::custom && d.customRequest && !d.customRequest->isEmpty();
        r.customizationDetails = custom ? *d.customRequest : deliveryTypeText(*d.deliveryType);
    }
    QStringList attentions;
    for (DeliveryAttention a : d.attentions) attentions << deliveryAttentionText(a);
    if (!attentions.isEmpty()) r.attentions = attentions.join(QStringLiteral(", "));
    // The delivery's notes join the order's note on the receipt.
    if (d.notes && !d.notes->isEmpty()) {
        // "Ring twice" on the order and "Back door" on the delivery print as two lines; without an
        // order note the delivery's stands alone, with no leading line break.
        r.orderNote = r.orderNote && !r.orderNote->isEmpty() ? *r.orderNote + QStringLiteral("\n") + *d.notes : *d.notes;
    }
}

}  // namespace

Receipt StoredReceipt::fromInvoice(const Invoice& invoice, const ReceiptIdentity& identity)
{
    Receipt r;
    r.companyName = identity.companyName;
    r.serverName = identity.serverName;
    r.logoBytes = identity.logoBytes;
    r.showCustomerPhoneOnReceipt = identity.showCustomerPhoneOnReceipt;
    r.showProductItemCountOnReceipt = identity.showProductItemCountOnReceipt;
    r.size = identity.size;

    r.money.mainCurrency = invoice.historicalMainCurrency;
    r.money.exchangeRate = invoice.historicalExchangeRate;
    r.money.taxPercentage = invoice.historicalTaxPercentage;
    r.money.taxIncluded = invoice.historicalTaxIncluded;

    double total = 0;
    for (const InvoiceLine& line : invoice.lines) {
        const double gross = line.price * static_cast<double>(line.quantity);
        // A price of 10, quantity 3 and 10 percent discount add 30 - 3 = 27. The order discount is
        // not taken off this sum; the invoice's own total goes into documentTotal.
        total += gross - gross * line.discountPercent / 100;
        r.items.push_back(storedReceiptLine(line));
    }
    r.total = total;
    r.documentTotal = invoice.total;
    r.orderDiscountPercent = invoice.orderDiscountPercent;
    r.amountPaid = invoice.amountPaid;
    // A total of 50 with 20 paid leaves 30; paying more than the total makes this negative.
    r.remainingBalance = invoice.total - invoice.amountPaid;
    r.orderType = orderTypeName(invoice.orderType);
    r.timeOrderTaken = invoice.date;
    r.scheduledTime = invoice.scheduledDate;
    // An invoice with neither id nor order number gets no receipt number.
    if (invoice.id || invoice.orderNumber) r.receiptNumber = invoice.number();
    r.customerName = nonEmpty(invoice.customer.name);
    r.customerPhone = invoice.customer.phoneNumber;
    r.address1 = invoice.customer.address;
    r.orderNote = invoice.notes;
    if (invoice.deliveryOrder) addDelivery(r, *invoice.deliveryOrder);
    return r;
}

}  // namespace orvo
