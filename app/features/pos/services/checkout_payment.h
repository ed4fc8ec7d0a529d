// The payment step of the checkout: which orders take one, and what the
// cashier's answer (a method, the cash handed over, a part payment, or
// "Pay Later") means for the stored document: its amount paid, method and
// status, and the change due. Plain functions; any thread.
#pragma once

#include "app/models/money_settings.h"
#include "app/models/order_type.h"
#include "app/models/payment_status.h"

#include <QString>

#include <optional>

namespace orvo {

struct CheckoutPayment {
    std::optional<QString> method;  // none for "Pay Later"
    double amountPaid = 0.0;
    PaymentStatus status = PaymentStatus::paid;
    double tendered = 0.0;  // cash handed over (the amount paid when none was typed)
    double change = 0.0;
    bool payLater = false;

    bool operator==(const CheckoutPayment&) const = default;
};

struct CheckoutPaymentAnswer {
    std::optional<CheckoutPayment> payment;
    QString refusal;  // English, when `payment` is none
};

class CheckoutPaymentRules {
public:
    static constexpr char kPayLater[] = "Pay Later";

    // A new POS or sales order that is completed now; quotations, purchase,
    // delivery and scheduled orders and edits of stored documents take none.
    [[nodiscard]] static bool takesPayment(OrderType type, bool editing, bool scheduling);
    // A sales order may be left unpaid; a POS order is paid at the till.
    [[nodiscard]] static bool offersPayLater(OrderType type) { return type == OrderType::salesOrder; }
    [[nodiscard]] static bool isCash(const QString& method);

    // The whole `total` by `method`. For cash, `tenderedText` is what was
    // handed over (empty: the exact amount); less than the total is refused.
    [[nodiscard]] static CheckoutPaymentAnswer full(double total, const QString& method, const QString& tenderedText,
                                                    const MoneySettings& money = MoneySettings::current());
    // A part of `total` now: above 0 and at most the total (plus a cent);
    // the whole total reads as paid.
    [[nodiscard]] static CheckoutPaymentAnswer partial(double total, double amount, const QString& method,
                                                       const MoneySettings& money = MoneySettings::current());
    [[nodiscard]] static CheckoutPayment payLater();
};

}  // namespace orvo
