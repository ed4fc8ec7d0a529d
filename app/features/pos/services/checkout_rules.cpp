#include "app/features/pos/services/checkout_rules.h"

namespace orvo {

std::optional<CheckoutRefusal> CheckoutRules::check(const CartSession& tab, const TillState& till)
{
    if (tab.isEditTab() || tab.orderType != OrderType::posOrder) return std::nullopt;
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
