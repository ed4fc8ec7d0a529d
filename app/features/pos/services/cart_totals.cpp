/*
 * Turns each cart line into the invoice line that would be stored, sums list amounts and
 * discounted amounts side by side, then takes order discount, tax and grand total from
 * DocumentFigures over those same lines.
 */
#include "app/features/pos/services/cart_totals.h"

#include "app/models/document_figures.h"

#include <algorithm>
#include <cmath>

namespace orvo {

CartTotals CartTotals::of(const CartSession& tab, const MoneySettings& money)
{
    CartTotals t;
    std::vector<InvoiceLine> lines;
    lines.reserve(tab.cart.size());
    double lineAmounts = 0.0;
    for (const CartLine& line : tab.cart) {
        lines.push_back(line->toInvoiceLine(tab.orderType, money));
        const InvoiceLine& stored = lines.back();
        // A purchase line is priced at cost; a sale line's list price leaves its options out.
        const double listPrice = tab.orderType == OrderType::purchaseOrder ? stored.price : line->basePrice(money);
        // Each line is rounded before it is added, and the sum is rounded again to drop
        // floating-point residue.
        t.subtotalBeforeDiscount += money.round(listPrice * line->quantity);
        lineAmounts += DocumentFigures::lineNet(money, stored.price, double(stored.quantity), stored.discountPercent);
    }
    t.subtotalBeforeDiscount = money.round(t.subtotalBeforeDiscount);
    lineAmounts = money.round(lineAmounts);
    // Can be negative: a list price of 10 sold at 12 with options and no discount gives -2.
    t.totalDiscount = money.round(t.subtotalBeforeDiscount - lineAmounts);
    // The document's own figures: what completing the tab stores.
    const DocumentFigures figures = DocumentFigures::of(lines, tab.orderDiscountPercent, money);
    t.orderDiscountAmount = figures.orderDiscount;
    t.lineDiscount = figures.itemDiscount;
    t.tax = figures.tax;
    t.grandTotal = figures.total;
    t.total = lineAmounts;
    // The subtotal is checked separately because it is computed here, outside the document's
    // figures.
    t.fitsStorage = figures.fitsStorage() && std::abs(t.subtotalBeforeDiscount) <= kLargestStoredTotal;
    return t;
}

}  // namespace orvo
