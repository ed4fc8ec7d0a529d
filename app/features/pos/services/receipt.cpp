#include "app/features/pos/services/receipt.h"

#include "app/services/money/currency_service.h"

namespace orvo {

namespace {

bool receiptIsUsd(const QString& currency)
{
    return currency == QLatin1String("USD");
}

QString clockTime(const QTime& t)
{
    const int h12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(h12)
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

}  // namespace

ReceiptFigures ReceiptFigures::of(const Receipt& r)
{
    const MoneySettings& m = r.money;
    ReceiptFigures f;
    for (const CartItem& item : r.items) {
        const double percent = item.discountPercent.value_or(0);
        if (percent > 0) f.itemDiscount += item.basePrice(m) * item.quantity * percent / 100;
    }
    const double orderPercent = r.orderDiscountPercent.value_or(0);
    f.orderDiscount = orderPercent > 0 ? r.total * orderPercent / 100 : 0;
    f.net = r.total - f.orderDiscount;
    const double rate = m.taxPercentage / 100;
    if (m.taxIncluded) {
        f.tax = f.net - f.net / (1 + rate);
        f.subtotal = f.net - f.tax;
        f.totalShown = f.net;
    } else {
        f.subtotal = f.net;
        f.tax = rate * f.net;
        f.totalShown = f.net + f.tax;
    }
    const double withTax = m.taxIncluded ? f.net : f.net + f.tax;
    f.secondaryTotal = receiptIsUsd(m.mainCurrency) ? withTax * m.exchangeRate : withTax / m.exchangeRate;
    return f;
}

QString ReceiptFormat::money(const MoneySettings& m, double amount)
{
    return CurrencyService::formatCurrency(m.mainCurrency, amount);
}

QString ReceiptFormat::secondaryMoney(const MoneySettings& m, double amount)
{
    return CurrencyService::formatCurrency(receiptIsUsd(m.mainCurrency) ? QStringLiteral("LBP") : QStringLiteral("USD"),
                                           amount);
}

QString ReceiptFormat::oneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

QString ReceiptFormat::dateTime(const QDateTime& at)
{
    return at.date().toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char(' ') + clockTime(at.time());
}

QString ReceiptFormat::scheduledTime(const QDateTime& at, const QDateTime& now)
{
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate day = at.date();
    QString part;
    if (day == now.date()) {
        part = QStringLiteral("Today");
    } else if (day == now.addSecs(24 * 3600).date()) {
        part = QStringLiteral("Tomorrow");
    } else {
        part = QLatin1String(months[day.month() - 1]) + QLatin1Char(' ') + QString::number(day.day());
    }
    return part + QStringLiteral(" at ") + clockTime(at.time());
}

QString ReceiptFormat::footerTime(const QDateTime& at)
{
    return at.toString(QStringLiteral("MM/dd/yyyy HH:mm:ss"));
}

QString ReceiptFormat::isoDate(const QDateTime& at)
{
    return at.toString(QStringLiteral("yyyy-MM-dd"));
}

}  // namespace orvo
