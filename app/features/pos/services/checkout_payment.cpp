/*
 * Turns the cashier's answer at checkout into the payment stored with the order, or a refusal text
 * when it can't be accepted. Both full() and partial() round the total with the given money
 * settings before comparing, so amounts are judged in the currency's unit. A refused answer
 * carries no payment, so callers must test for one before reading it.
 */
#include "app/features/pos/services/checkout_payment.h"

#include <algorithm>
#include <cmath>

namespace orvo {

namespace {

// "12,5" reads as 12.5; anything that is not a finite number is none.
std::optional<double> readAmount(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    // Only the first comma becomes a point, so "1,250.50" turns into "1.250.50" and is rejected
    // rather than misread.
    if (const qsizetype comma = t.indexOf(QLatin1Char(',')); comma >= 0) t[comma] = QLatin1Char('.');
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

bool CheckoutPaymentRules::takesPayment(OrderType type, bool editing, bool scheduling)
{
    return !editing && !scheduling && (type == OrderType::posOrder || type == OrderType::salesOrder);
}

bool CheckoutPaymentRules::isCash(const QString& method)
{
    return method.trimmed().compare(QStringLiteral("cash"), Qt::CaseInsensitive) == 0;
}

CheckoutPaymentAnswer CheckoutPaymentRules::full(double total, const QString& method, const QString& tenderedText,
                                                 const MoneySettings& money)
{
    if (method.trimmed().isEmpty()) return {std::nullopt, QStringLiteral("Select a payment method")};
    // This choice is settled before any typed cash is read, so leftover text in that field can't
    // refuse it.
    if (method == QLatin1String(kPayLater)) return {payLater(), {}};
    const double due = money.round(total);
    CheckoutPayment p;
    p.method = method;
    p.amountPaid = due;
    p.tendered = due;
    if (isCash(method) && !tenderedText.trimmed().isEmpty()) {
        const std::optional<double> tendered = readAmount(tenderedText);
        if (!tendered || *tendered < 0) return {std::nullopt, QStringLiteral("Enter the amount received")};
        if (money.round(*tendered) < due) {
            return {std::nullopt, QStringLiteral("The amount received is less than the total")};
        }
        // For a total of 12.50 and "20" typed, tendered is 20.00 and change 7.50, while amountPaid
        // stays 12.50.
        p.tendered = money.round(*tendered);
        p.change = money.round(p.tendered - due);
    }
    return {p, {}};
}

CheckoutPaymentAnswer CheckoutPaymentRules::partial(double total, double amount, const QString& method,
                                                    const MoneySettings& money)
{
    const double due = money.round(total);
    const double paid = money.round(amount);
    // Tested after rounding, so an amount too small for the currency's unit is refused too.
    if (!(paid > 0.0)) return {std::nullopt, QStringLiteral("Enter an amount above 0")};
    if (paid > due + 0.01) return {std::nullopt, QStringLiteral("The amount is more than the total")};
    if (method.trimmed().isEmpty() || method == QLatin1String(kPayLater)) {
        return {std::nullopt, QStringLiteral("Select a payment method")};
    }
    CheckoutPayment p;
    p.method = method;
    // The cap drops the cent of tolerance, so the stored amount never exceeds the total. With
    // 10.00 due, 4.00 is partiallyPaid and 10.00 is paid.
    p.amountPaid = std::min(paid, due);
    p.tendered = p.amountPaid;
    p.status = p.amountPaid < due ? PaymentStatus::partiallyPaid : PaymentStatus::paid;
    return {p, {}};
}

CheckoutPayment CheckoutPaymentRules::payLater()
{
    CheckoutPayment p;
    p.status = PaymentStatus::unpaid;
    p.payLater = true;
    return p;
}

}  // namespace orvo
