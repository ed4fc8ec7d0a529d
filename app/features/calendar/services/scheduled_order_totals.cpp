/*
 * Prices an order in steps that feed each other: line amounts, line discounts, the order discount
 * on what remains, then tax. of() itself rounds nothing.
 */
#include "app/features/calendar/services/scheduled_order_totals.h"

#include "app/features/calendar/services/order_event_items.h"

namespace orvo {

double ScheduledOrderTotals::unitPrice(const CartItem& line, const MoneySettings& money)
{
    // An override is taken as it stands; only the product's price goes through fromUsd().
    return line.overridePrice ? *line.overridePrice : OrderEventItems::fromUsd(money, line.product.price);
}

ScheduledOrderTotals ScheduledOrderTotals::of(const OrderEvent& order, const MoneySettings& money)
{
    ScheduledOrderTotals t;
    for (const CartLine& line : order.items) {
        const double gross = unitPrice(*line, money) * line->quantity;
        t.subtotal += gross;
        if (line->discountPercent && *line->discountPercent > 0) t.itemDiscounts += gross * *line->discountPercent / 100.0;
    }
    t.subtotalAfterItemDiscounts = t.subtotal - t.itemDiscounts;
    if (order.orderDiscountPercent > 0) t.orderDiscount = t.subtotalAfterItemDiscounts * order.orderDiscountPercent / 100.0;
    t.subtotalAfterDiscount = t.subtotalAfterItemDiscounts - t.orderDiscount;
    const double s = t.subtotalAfterDiscount;
    const double rate = money.taxPercentage / 100.0;
    // At 10 percent, s = 110 with tax included holds 110 - 110 / 1.1 = 10 of tax and the total
    // stays 110; otherwise tax is 11 and the total 121.
    if (money.taxIncluded) {
        t.tax = s - s / (1.0 + rate);
        t.grandTotal = s;
    } else {
        t.tax = s * rate;
        t.grandTotal = s + t.tax;
    }
    return t;
}

}  // namespace orvo
