#include "app/features/pos/services/cart_totals.h"

#include "app/features/pos/services/cart_service.h"

namespace orvo {

CartTotals CartTotals::of(const CartSession& tab, const MoneySettings& money)
{
    CartTotals t;
    double sumOfUnitPrices = 0.0;
    for (const CartLine& line : tab.cart) {
        t.subtotalBeforeDiscount += line->basePrice(money) * line->quantity;
        sumOfUnitPrices += line->unitPrice(money) * line->quantity;
    }
    t.totalDiscount = t.subtotalBeforeDiscount - sumOfUnitPrices;
    if (tab.orderDiscountPercent && *tab.orderDiscountPercent > 0.0) {
        // An order discount above 100 would make the order pay the customer.
        const double percent = *tab.orderDiscountPercent > 100.0 ? 100.0 : *tab.orderDiscountPercent;
        t.orderDiscountAmount = (t.subtotalBeforeDiscount - t.totalDiscount) * percent / 100.0;
    }
    const double net = t.subtotalBeforeDiscount - t.totalDiscount - t.orderDiscountAmount;
    t.grandTotal = money.taxIncluded ? net : net + money.taxPercentage / 100.0 * net;

    if (tab.orderType == OrderType::purchaseOrder) {
        const bool usd = money.mainCurrency == QLatin1String("USD");
        for (const CartLine& line : tab.cart) {
            double cost = line->overridePrice ? *line->overridePrice
                                              : (usd ? line->product.cost : line->product.cost * money.exchangeRate);
            if (line->discountPercent && *line->discountPercent > 0.0) cost -= *line->discountPercent / 100.0 * cost;
            t.total += cost * line->quantity;
        }
    } else {
        t.total = CartService::calculateTotal(tab.cart, money);
    }
    return t;
}

}  // namespace orvo
