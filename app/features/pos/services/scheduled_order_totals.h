// The amounts of a scheduled order in the main currency, as its card, its
// details panel, the total sort and the group totals show them: subtotal,
// line discounts, order discount, tax and grand total. Computed from the
// lines (the stored total is not used) and rounded as the document that
// completes the order will store them (DocumentFigures). Pure; any thread.
#pragma once

#include "app/features/pos/services/order_event.h"
#include "app/models/money_settings.h"

namespace orvo {

struct ScheduledOrderTotals {
    double subtotal = 0.0;
    double itemDiscounts = 0.0;
    double subtotalAfterItemDiscounts = 0.0;
    double orderDiscount = 0.0;
    double subtotalAfterDiscount = 0.0;
    double tax = 0.0;
    double grandTotal = 0.0;

    [[nodiscard]] static ScheduledOrderTotals of(const OrderEvent& order, const MoneySettings& money);
    // A line's hand-set price, else its product's price (USD) in the main currency.
    [[nodiscard]] static double unitPrice(const CartItem& line, const MoneySettings& money);
};

}  // namespace orvo
