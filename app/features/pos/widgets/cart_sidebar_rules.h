// The cart sidebar's decisions, kept apart from its drawing so they can be
// checked without a screen: when an order may be placed, when a customer is
// asked for, the money figures under the lines and how each line compares
// with the stored document it edits. Plain functions; any thread.
#pragma once

#include "app/features/pos/models/cart_item.h"
#include "app/features/pos/models/original_cart_item.h"
#include "app/models/money_settings.h"
#include "app/models/order_type.h"

#include <QDateTime>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace orvo {

// Declaration order picks the change tints: the second value is drawn orange, the third green.
enum class CartItemEditState { original, modified, added };

// The discounts, tax and grand total of the cart panel, main currency: the
// figures of the cart's own document (CartTotals), so the bar never shows
// another tax than the checkout, the receipt and what is stored.
struct CartSidebarFigures {
    double lineDiscount = 0.0;   // what the lines' discount percents take off
    double orderDiscount = 0.0;
    double taxes = 0.0;
    double grandTotal = 0.0;

    [[nodiscard]] double discountTotal() const { return lineDiscount + orderDiscount; }
    [[nodiscard]] static CartSidebarFigures of(const CartLines& cart, OrderType type,
                                               std::optional<double> orderDiscountPercent,
                                               const MoneySettings& money);
};

namespace CartSidebarRules {

// Kinds of document that always name a customer.
[[nodiscard]] bool needsCustomer(OrderType type);
// A scheduled time counts only while it is still ahead: a lapsed one is ignored.
[[nodiscard]] bool isScheduleActive(const std::optional<QDateTime>& scheduled, const QDateTime& now);
[[nodiscard]] bool canPlaceOrder(const CartLines& cart, OrderType type, bool hasCustomer,
                                 const std::optional<QDateTime>& scheduled, const QDateTime& now);
// The warning under the header when a customer is missing; nullopt when none is.
[[nodiscard]] std::optional<QString> customerRequiredText(OrderType type, bool hasCustomer,
                                                          const std::optional<QDateTime>& scheduled,
                                                          const QDateTime& now, bool arabic);
// The scheduled time's chip: "14:30" today, "Tomorrow 01:03", else "5 Mar 09:00"
// (with the year when it is not this year's).
[[nodiscard]] QString scheduleChipText(const QDateTime& when, const QDateTime& now, bool arabic);
// "45m", "2h 5m".
[[nodiscard]] QString elapsedText(const QDateTime& openedAt, const QDateTime& now);

[[nodiscard]] CartItemEditState editState(const CartItem& line, const std::map<QString, OriginalCartItem>& originals);
[[nodiscard]] bool hasCustomPricing(const CartItem& line, const MoneySettings& money);
// Snapshot products that no line carries any more, in the snapshot's order.
[[nodiscard]] std::vector<QString> deletedProductIds(const CartLines& cart,
                                                     const std::map<QString, OriginalCartItem>& originals);
// A purchase line's cost: its hand-set price, else the product's cost converted.
[[nodiscard]] double purchaseCost(const CartItem& line, const MoneySettings& money);
// A purchase line whose hand-set cost is more than a cent away from its product's.
[[nodiscard]] bool differsFromProductCost(const CartItem& line, const MoneySettings& money);

}  // namespace CartSidebarRules

}  // namespace orvo
