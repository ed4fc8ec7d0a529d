// The rules an order must pass before the till stores it, the same for the
// checkout dialog and the quick order: a cash session when the business
// requires one for selling, a table for a dine-in order when the restaurant
// requires one, a customer for an order scheduled for later, and no line of a
// product archived or removed since it was added. Plain functions
// over the tab and what the till knows; any thread.
#pragma once

#include "app/features/pos/models/cart_session.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace orvo {

// What the till knows about its setting when an order is placed.
struct TillState {
    std::optional<QString> openPosSessionId;
    bool requirePosSessionBeforeSelling = false;
    bool tablesEnabled = false;
    bool requireTableForDineIn = false;
    bool kitchenDisplayEnabled = false;
};

struct CheckoutRefusal {
    enum class Kind {
        needsPosSession,
        needsTable,
        needsCustomerToSchedule,
        invalidDeliveryCustomer,
        needsDeliveryDetails,
        unavailableProducts,
        totalTooLarge,
        stockTooLarge,  // the moves would take a stock figure past what the server holds
    };
    Kind kind;
    QString message;  // English; the till shows the Arabic text by kind when Arabic is active

    bool operator==(const CheckoutRefusal&) const = default;
};

class CheckoutRules {
public:
    // The tab's lines marked as selling a product no longer in the catalogue.
    [[nodiscard]] static CartLines unavailableLines(const CartSession& tab);
    // Marks each catalogue line by whether `available` still offers its
    // product; true when a mark changed. Changed lines are new objects.
    static bool markUnavailable(CartSession& tab, const std::function<bool(const QString& productId)>& available);
    // What the cashier chose for the unavailable lines: they go, or stay as custom lines.
    static void removeUnavailable(CartSession& tab);
    static void sellUnavailableAsCustom(CartSession& tab, const MoneySettings& money);

    // The product, session and table rules of a new order; an edit of a
    // stored document sells nothing new and binds no table, so it passes
    // them. Any document whose amounts would not fit what is stored is refused.
    [[nodiscard]] static std::optional<CheckoutRefusal> check(const CartSession& tab, const TillState& till);

    // A quick order: scheduled when `scheduledTime` lies after `now` (it then
    // needs a customer), otherwise completed now under the rules of check().
    struct QuickCheckoutPlan {
        bool schedule = false;
        std::optional<CheckoutRefusal> refusal;
    };
    [[nodiscard]] static QuickCheckoutPlan quickCheckout(const CartSession& tab, const TillState& till,
                                                         const std::optional<QDateTime>& scheduledTime,
                                                         const QDateTime& now = QDateTime::currentDateTime());
};

}  // namespace orvo
