// The rules an order must pass before the till stores it, the same for the
// checkout dialog and the quick order: a cash session when the business
// requires one for selling, a table for a dine-in order when the restaurant
// requires one, a customer for an order scheduled for later. Plain functions
// over the tab and what the till knows; any thread.
#pragma once

#include "app/features/pos/models/cart_session.h"

#include <QDateTime>
#include <QString>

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
    };
    Kind kind;
    QString message;  // English; the till shows the Arabic text by kind when Arabic is active

    bool operator==(const CheckoutRefusal&) const = default;
};

class CheckoutRules {
public:
    // The session and table rules of a new order; an edit of a stored
    // document sells nothing new and binds no table, so it passes.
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
