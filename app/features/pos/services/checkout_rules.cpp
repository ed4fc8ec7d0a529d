/*
 * Decides whether an order may be placed, and deals with cart lines whose product has left the
 * catalogue. The product rule reads marks stored on the lines, so markUnavailable() has to run
 * before check() for it to see the catalogue's present state. A refused line is then either
 * dropped or turned into a custom line, after which check() can be asked again. Custom lines are
 * exempt throughout, and an empty refusal means the order may go ahead.
 */
#include "app/features/pos/services/checkout_rules.h"

#include "app/features/pos/services/cart_totals.h"

#include <QStringList>

namespace orvo {

CartLines CheckoutRules::unavailableLines(const CartSession& tab)
{
    CartLines out;
    for (const CartLine& line : tab.cart)
        if (line && line->productUnavailable && !line->isCustom()) out.push_back(line);
    return out;
}

bool CheckoutRules::markUnavailable(CartSession& tab, const std::function<bool(const QString&)>& available)
{
    bool changed = false;
    for (CartLine& line : tab.cart) {
        if (!line || line->isCustom()) continue;
        const bool gone = !available(line->product.id);
        // Works in both directions: a product that is offered again loses its mark.
        if (gone == line->productUnavailable) continue;
        // Lines are shared pointers, so the change is made on a copy and the pointer swapped;
        // another holder of the old item doesn't see it change.
        auto marked = std::make_shared<CartItem>(*line);
        marked->productUnavailable = gone;
        line = marked;
        changed = true;
    }
    return changed;
}

void CheckoutRules::removeUnavailable(CartSession& tab)
{
    std::erase_if(tab.cart, [](const CartLine& line) { return line && line->productUnavailable && !line->isCustom(); });
}

void CheckoutRules::sellUnavailableAsCustom(CartSession& tab, const MoneySettings& money)
{
    for (CartLine& line : tab.cart)
        if (line && line->productUnavailable && !line->isCustom()) line = line->asCustomLine(money);
}

std::optional<CheckoutRefusal> CheckoutRules::check(const CartSession& tab, const TillState& till)
{
    // Comes before the exit for edits because an edited document must fit storage as well. The
    // order of the tests also decides which refusal is shown when several apply.
    if (!CartTotals::of(tab).fitsStorage) {
        return CheckoutRefusal{CheckoutRefusal::Kind::totalTooLarge,
                               QStringLiteral("The order's total is too large. Lower a quantity or a price.")};
    }
    if (tab.isEditTab()) return std::nullopt;
    if (const CartLines gone = unavailableLines(tab); !gone.empty()) {
        QStringList names;
        for (const CartLine& line : gone) names << line->displayName();
        return CheckoutRefusal{CheckoutRefusal::Kind::unavailableProducts,
                               QStringLiteral("No longer in the catalogue: %1. Remove these lines or sell them as "
                                              "custom lines.")
                                   .arg(names.join(QStringLiteral(", ")))};
    }
    // The session and table rules below bind POS orders only; the tests above cover the other
    // order types too.
    if (tab.orderType != OrderType::posOrder) return std::nullopt;
    if (till.requirePosSessionBeforeSelling && !till.openPosSessionId) {
        return CheckoutRefusal{CheckoutRefusal::Kind::needsPosSession,
                               QStringLiteral("Open a cash session before selling.")};
    }
    if (till.tablesEnabled && till.requireTableForDineIn && !tab.selectedTableId) {
        return CheckoutRefusal{CheckoutRefusal::Kind::needsTable,
                               QStringLiteral("Please select a table for this dine-in order.")};
    }
    return std::nullopt;
}

CheckoutRules::QuickCheckoutPlan CheckoutRules::quickCheckout(const CartSession& tab, const TillState& till,
                                                              const std::optional<QDateTime>& scheduledTime,
                                                              const QDateTime& now)
{
    QuickCheckoutPlan plan;
    // Strictly later: at 10:00, a time of 10:00 is completed now and 10:01 is scheduled. No time
    // at all also means now.
    plan.schedule = scheduledTime && *scheduledTime > now;
    if (plan.schedule) {
        if (!tab.customer) {
            plan.refusal = CheckoutRefusal{CheckoutRefusal::Kind::needsCustomerToSchedule,
                                           QStringLiteral("Select a customer to schedule this order")};
        }
        return plan;
    }
    plan.refusal = check(tab, till);
    return plan;
}

}  // namespace orvo
