/*
 * Rebuilds an order's cart lines as invoice lines holding just price, quantity and discount, runs
 * them through DocumentFigures and copies the result out, with no arithmetic of its own.
 */
#include "app/features/pos/services/scheduled_order_totals.h"

#include "app/features/pos/services/order_event_items.h"
#include "app/models/document_figures.h"

namespace orvo {

// A hand-set price is already in the main currency and must not be converted again. Its presence
// decides, not its value, so a price set to 0 stays 0.
double ScheduledOrderTotals::unitPrice(const CartItem& line, const MoneySettings& money)
{
    return line.overridePrice ? *line.overridePrice : OrderEventItems::fromUsd(money, line.product.price);
}

ScheduledOrderTotals ScheduledOrderTotals::of(const OrderEvent& order, const MoneySettings& money)
{
    std::vector<InvoiceLine> lines;
    lines.reserve(order.items.size());
    for (const CartLine& line : order.items) {
        InvoiceLine l;
        l.price = unitPrice(*line, money);
        l.quantity = line->quantity;
        l.discountPercent = line->discountPercent.value_or(0.0);
        lines.push_back(l);
    }
    // The document completing it will store: one computation (docs/money.md).
    const std::optional<double> discount =
        order.orderDiscountPercent > 0 ? std::optional<double>(order.orderDiscountPercent) : std::nullopt;
    // An order discount of 10 arrives here as 10, while a stored 0 arrives as nullopt.
    const DocumentFigures f = DocumentFigures::of(lines, discount, money);
    ScheduledOrderTotals t;
    t.subtotal = f.subtotal;
    t.itemDiscounts = f.itemDiscount;
    t.subtotalAfterItemDiscounts = f.afterItemDiscount;
    t.orderDiscount = f.orderDiscount;
    t.subtotalAfterDiscount = f.net;
    t.tax = f.tax;
    t.grandTotal = f.total;
    return t;
}

}  // namespace orvo
