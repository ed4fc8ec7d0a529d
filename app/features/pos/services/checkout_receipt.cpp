/*
 * Builds the receipt value for a cart tab from two sources: the business identity read out of the
 * settings map, and the tab itself. identityFrom() runs first and its result is passed to of();
 * forDelivery() then adjusts a finished receipt for a delivery sale. Nothing is kept between
 * calls.
 */
#include "app/features/pos/services/checkout_receipt.h"

#include "app/features/pos/services/cart_totals.h"
#include "app/models/order_type.h"

namespace orvo {

namespace {

bool switchOrOn(const QVariantMap& settings, const char* key)
{
    // A missing key gives a null QVariant, which must be caught before toBool(), since that would
    // read it as false and switch the option off.
    const QVariant value = settings.value(QLatin1String(key));
    return value.isNull() || value.toBool();
}

}  // namespace

ReceiptIdentity CheckoutReceipt::identityFrom(const QVariantMap& settings)
{
    ReceiptIdentity identity;
    identity.companyName = settings.value(QStringLiteral("companyName")).toString();
    identity.serverName = settings.value(QStringLiteral("serverName")).toString();
    const QByteArray logo = settings.value(QStringLiteral("logoBytes")).toByteArray();
    // An empty logo leaves the field unset, so "no logo" has a single form.
    if (!logo.isEmpty()) identity.logoBytes = logo;
    identity.showCustomerPhoneOnReceipt = switchOrOn(settings, "showCustomerPhoneOnReceipt");
    identity.showProductItemCountOnReceipt = switchOrOn(settings, "showProductItemCountOnReceipt");
    return identity;
}

Receipt CheckoutReceipt::of(const CartSession& tab, const ReceiptIdentity& identity, const QString& number,
                            const QDateTime& orderTime, ReceiptSize size, const std::optional<QString>& tableName)
{
    Receipt r;
    r.items.reserve(tab.cart.size());
    // Takes the items themselves rather than the tab's shared pointers.
    for (const CartLine& line : tab.cart) r.items.push_back(*line);
    r.companyName = identity.companyName;
    r.serverName = identity.serverName;
    r.logoBytes = identity.logoBytes;
    r.showCustomerPhoneOnReceipt = identity.showCustomerPhoneOnReceipt;
    r.showProductItemCountOnReceipt = identity.showProductItemCountOnReceipt;
    if (tab.customer) {
        r.customerName = tab.customer->name;
        // An empty phone number is treated like none.
        if (tab.customer->phoneNumber && !tab.customer->phoneNumber->isEmpty()) r.customerPhone = tab.customer->phoneNumber;
    }
    r.orderNote = tab.orderNote;
    r.orderDiscountPercent = tab.orderDiscountPercent;
    r.money = MoneySettings::current();
    // Needs r.money from the step before, so that the total is worked out under the same money
    // settings the receipt carries.
    r.total = CartTotals::of(tab, r.money).total;
    // A purchase order's receipt is priced at cost, as the order is stored.
    if (tab.orderType == OrderType::purchaseOrder) r.orderType = orderTypeName(tab.orderType);
    r.receiptNumber = number;
    r.size = size;
    r.scheduledTime = orderTime;
    r.tableName = tableName;
    return r;
}

Receipt CheckoutReceipt::forDelivery(Receipt receipt, const DeliveryOrder& delivery)
{
    // Replaces whatever order discount the tab had; other delivery types pass through unchanged.
    // The receipt came in by value, so the caller's own object is untouched.
    if (delivery.deliveryType == DeliveryType::free) receipt.orderDiscountPercent = 100.0;
    return receipt;
}

}  // namespace orvo
