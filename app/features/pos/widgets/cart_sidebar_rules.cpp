/*
 * Decides what the cart panel may do and say, from values passed in, with no state kept between
 * calls. The current time is a parameter too, so a given input gives the same answer whenever it
 * is asked. The placing rule and the missing-customer warning share isScheduleActive but list the
 * customer-bound order types separately, so a new type has to be added to both. Price comparisons
 * first bring the product's dollar amount into the main currency, because a line's hand-set price
 * is already in it.
 */
#include "app/features/pos/widgets/cart_sidebar_rules.h"

#include "app/features/pos/services/cart_totals.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <set>

namespace orvo {

namespace {

// With a main currency other than USD and a rate of 90000, 2 dollars become 180000; with USD as
// main currency the rate is not applied.
double sidebarFromUsd(const MoneySettings& money, double usd)
{
    return money.mainCurrency == QLatin1String("USD") ? usd : usd * money.exchangeRate;
}

}  // namespace

CartSidebarFigures CartSidebarFigures::of(const CartLines& cart, OrderType type,
                                          std::optional<double> orderDiscountPercent, const MoneySettings& money)
{
    // A scratch session carries just the cart, type and discount into CartTotals, so these figures
    // come from the same calculation as the document's.
    CartSession tab(QString{});
    tab.cart = cart;
    tab.orderType = type;
    tab.orderDiscountPercent = orderDiscountPercent;
    const CartTotals totals = CartTotals::of(tab, money);
    CartSidebarFigures f;
    f.lineDiscount = totals.lineDiscount;
    f.orderDiscount = totals.orderDiscountAmount;
    f.taxes = totals.tax;
    f.grandTotal = totals.grandTotal;
    return f;
}

namespace CartSidebarRules {

bool needsCustomer(OrderType type)
{
    switch (type) {
    case OrderType::salesOrder:
    case OrderType::quotation:
    case OrderType::purchaseOrder:
    case OrderType::subscriptionOrder:
    case OrderType::deliveryOrder: return true;
    default: return false;
    }
}

bool isScheduleActive(const std::optional<QDateTime>& scheduled, const QDateTime& now)
{
    // Strictly later: a time equal to now has already lapsed.
    return scheduled && scheduled->isValid() && *scheduled > now;
}

bool canPlaceOrder(const CartLines& cart, OrderType type, bool hasCustomer,
                   const std::optional<QDateTime>& scheduled, const QDateTime& now)
{
    if (cart.empty()) return false;
    // One line with a quantity other than 0 is enough. The empty cart is tested separately above,
    // though all_of would also be true for it.
    if (std::all_of(cart.begin(), cart.end(), [](const CartLine& l) { return l->quantity == 0; })) return false;
    if (needsCustomer(type)) return hasCustomer;
    // For the remaining types a customer matters only while a schedule is pending: a lapsed time
    // no longer blocks the order.
    return !isScheduleActive(scheduled, now) || hasCustomer;
}

std::optional<QString> customerRequiredText(OrderType type, bool hasCustomer,
                                            const std::optional<QDateTime>& scheduled, const QDateTime& now,
                                            bool arabic)
{
    if (hasCustomer) return std::nullopt;
    const auto pick = [arabic](const char* en, const char* ar) {
        return arabic ? QString::fromUtf8(ar) : QString::fromUtf8(en);
    };
    // The order type is looked at before the schedule, so a scheduled delivery order without a
    // customer gets the delivery text. These cases must match needsCustomer, or an order could be
    // blocked without a reason shown.
    switch (type) {
    case OrderType::salesOrder: return pick("Customer required for sales orders", "العميل مطلوب لطلبات البيع");
    case OrderType::quotation: return pick("Customer required for quotations", "العميل مطلوب لعروض الأسعار");
    case OrderType::purchaseOrder:
        return pick("Customer required for purchase orders", "العميل مطلوب لطلبات الشراء");
    case OrderType::subscriptionOrder: return pick("Customer required for subscriptions", "العميل مطلوب للاشتراكات");
    case OrderType::deliveryOrder:
        return pick("Customer required for delivery orders", "العميل مطلوب لطلبات التوصيل");
    default: break;
    }
    if (!isScheduleActive(scheduled, now)) return std::nullopt;
    return pick("Customer required for scheduled orders", "العميل مطلوب للطلبات المجدولة");
}

QString scheduleChipText(const QDateTime& when, const QDateTime& now, bool arabic)
{
    const QString time = when.toString(QStringLiteral("HH:mm"));
    const QDate day = when.date();
    // Calendar days are compared, not hours: at 23:50 a time twenty minutes ahead already reads
    // "Tomorrow 00:10".
    if (day == now.date()) return time;
    if (day == now.date().addDays(1)) return (arabic ? QString::fromUtf8("غداً") : QStringLiteral("Tomorrow")) + QLatin1Char(' ') + time;
    const QLocale locale(arabic ? QLocale::Arabic : QLocale::English);
    const QString date = locale.toString(day, day.year() == now.date().year() ? QStringLiteral("d MMM") : QStringLiteral("d MMM yyyy"));
    return date + QLatin1Char(' ') + time;
}

QString elapsedText(const QDateTime& openedAt, const QDateTime& now)
{
    // Whole minutes, rounded down, and never below 0 if the opening time lies ahead of now. 59
    // seconds give "0m", 3600 seconds "1h 0m".
    const qint64 minutes = std::max<qint64>(0, openedAt.secsTo(now) / 60);
    const qint64 h = minutes / 60;
    const qint64 m = minutes % 60;
    return h == 0 ? QStringLiteral("%1m").arg(m) : QStringLiteral("%1h %2m").arg(h).arg(m);
}

CartItemEditState editState(const CartItem& line, const std::map<QString, OriginalCartItem>& originals)
{
    // No snapshot means no stored document is being edited, so nothing is marked as a change.
    if (originals.empty()) return CartItemEditState::original;
    const auto it = originals.find(line.product.id);
    if (it == originals.end()) return CartItemEditState::added;
    const OriginalCartItem& snap = it->second;
    if (line.quantity != snap.quantity) return CartItemEditState::modified;
    // A line without a hand-set price never matches the snapshot's. With a snapshot of quantity 2
    // at price 5 and no discount, a line of 2 with hand-set 5 and no discount is original; a
    // quantity of 3 makes it modified.
    const bool samePrice = line.overridePrice && *line.overridePrice == snap.price;
    if (samePrice && line.discountPercent == snap.discountPercent) return CartItemEditState::original;
    return CartItemEditState::modified;
}

bool hasCustomPricing(const CartItem& line, const MoneySettings& money)
{
    if (line.discountPercent && *line.discountPercent > 0) return true;
    // A hand-set price equal to the converted list price is not custom: for a 2 dollar product at
    // rate 90000, 180000 is not, 170000 is.
    return line.overridePrice && *line.overridePrice != sidebarFromUsd(money, line.product.price);
}

std::vector<QString> deletedProductIds(const CartLines& cart, const std::map<QString, OriginalCartItem>& originals)
{
    std::vector<QString> ids;
    if (originals.empty()) return ids;
    // Several lines may carry one product; the set keeps each id once. A line with quantity 0
    // still counts as present.
    std::set<QString> present;
    for (const CartLine& line : cart) present.insert(line->product.id);
    for (const auto& [id, snap] : originals) {
        if (!present.count(id)) ids.push_back(id);
    }
    return ids;
}

double purchaseCost(const CartItem& line, const MoneySettings& money)
{
    // The hand-set price is used as it is; only the product's cost goes through the conversion.
    return line.overridePrice ? *line.overridePrice : sidebarFromUsd(money, line.product.cost);
}

bool differsFromProductCost(const CartItem& line, const MoneySettings& money)
{
    // The tolerance absorbs rounding from the conversion: against a cost of 10, a hand-set 10.005
    // does not differ and 10.02 does. Without a hand-set price the answer is false.
    return line.overridePrice && std::abs(*line.overridePrice - sidebarFromUsd(money, line.product.cost)) > 0.01;
}

}  // namespace CartSidebarRules

}  // namespace orvo
