// The money figures of one cart tab, in the main currency of the settings
// given: the subtotal before discounts, the line and order discounts, the tax
// and the grand total, each rounded as the stored document will be
// (DocumentFigures), so the till's bar, the checkout, its receipt, the
// payment and what completing stores are one computation (docs/money.md).
// Any thread; a plain value computed from the tab.
#pragma once

#include "app/features/pos/models/cart_session.h"
#include "app/models/money_settings.h"

namespace orvo {

struct CartTotals {
    double subtotalBeforeDiscount = 0.0;  // hand-set or list prices x quantities, options left out
    double totalDiscount = 0.0;           // what line discounts take off, less option surcharges
    double orderDiscountAmount = 0.0;
    // What the line discounts take off the lines with their options, as the receipt shows it.
    double lineDiscount = 0.0;
    double tax = 0.0;                     // the document's tax (inside the total when prices include it)
    double grandTotal = 0.0;              // after discounts; tax added unless prices include it
    // The till's figure: the lines' amounts at their unit prices (for a
    // purchase order, at cost less a positive line discount), before tax.
    double total = 0.0;
    // Every figure the stored document would hold fits what it may hold (DocumentFigures::fitsStorage).
    bool fitsStorage = true;

    // Subtotal after line discounts, as the checkout shows it.
    [[nodiscard]] double subtotalAfterLineDiscounts() const { return subtotalBeforeDiscount - totalDiscount; }

    [[nodiscard]] static CartTotals of(const CartSession& tab, const MoneySettings& money);
    [[nodiscard]] static CartTotals of(const CartSession& tab) { return of(tab, MoneySettings::current()); }
};

}  // namespace orvo
