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
    if (const qsizetype comma = t.indexOf(QLatin1Char(',')); comma >= 0) t[comma] = QLatin1Char('.');
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

// The money rule: the currency's step, then its decimals, halves away from zero.
double rounded(const MoneySettings& money, double amount)
{
    const bool usd = money.mainCurrency == QLatin1String("USD");
    const double step = usd ? money.usdRoundingIncrement : money.lbpRoundingIncrement;
    const int decimals = usd ? money.usdDecimalPlaces : money.lbpDecimalPlaces;
    double value = step > 0 ? std::round(amount / step) * step : amount;
    const double scale = std::pow(10.0, decimals);
    value = std::round(value * scale) / scale;
    return value == 0.0 ? 0.0 : value;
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
    if (method == QLatin1String(kPayLater)) return {payLater(), {}};
    const double due = rounded(money, total);
    CheckoutPayment p;
    p.method = method;
    p.amountPaid = due;
    p.tendered = due;
    if (isCash(method) && !tenderedText.trimmed().isEmpty()) {
        const std::optional<double> tendered = readAmount(tenderedText);
        if (!tendered || *tendered < 0) return {std::nullopt, QStringLiteral("Enter the amount received")};
        if (rounded(money, *tendered) < due) {
            return {std::nullopt, QStringLiteral("The amount received is less than the total")};
        }
        p.tendered = rounded(money, *tendered);
        p.change = rounded(money, p.tendered - due);
    }
    return {p, {}};
}

CheckoutPaymentAnswer CheckoutPaymentRules::partial(double total, double amount, const QString& method,
                                                    const MoneySettings& money)
{
    const double due = rounded(money, total);
    const double paid = rounded(money, amount);
    if (!(paid > 0.0)) return {std::nullopt, QStringLiteral("Enter an amount above 0")};
    if (paid > due + 0.01) return {std::nullopt, QStringLiteral("The amount is more than the total")};
    if (method.trimmed().isEmpty() || method == QLatin1String(kPayLater)) {
        return {std::nullopt, QStringLiteral("Select a payment method")};
    }
    CheckoutPayment p;
    p.method = method;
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
