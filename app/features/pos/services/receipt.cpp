/*
 * Works out what a receipt prints: its refund wording, its money figures and the text form of its
 * amounts and times. ReceiptFigures::of turns the items into invoice lines, has DocumentFigures
 * compute them, and then fits the result to a stored document's total where there is one. The
 * layouts pass those figures on to ReceiptFormat, which takes the currency from MoneySettings, so
 * figures and settings must come from the same receipt.
 */
#include "app/features/pos/services/receipt.h"

#include "app/features/pos/services/twelve_hour_clock.h"
#include "app/models/document_figures.h"
#include "app/models/order_type.h"
#include "app/services/money/currency_service.h"

#include <cmath>

namespace orvo {

namespace {

bool receiptIsUsd(const QString& currency)
{
    return currency == QLatin1String("USD");
}

}  // namespace

bool Receipt::isRefund() const
{
    const auto kind = orderType ? orderTypeFromName(*orderType) : std::nullopt;
    return kind && isRefundKind(*kind);
}

// A missing or unknown type gives an empty title, as a sale does. Past that guard, the default
// case covers the refund kinds other than the two returns.
QString Receipt::kindTitle() const
{
    const auto kind = orderType ? orderTypeFromName(*orderType) : std::nullopt;
    if (!kind || !isRefundKind(*kind)) return {};
    switch (*kind) {
    case OrderType::salesReturn: return QStringLiteral("RETURN");
    case OrderType::purchaseReturn: return QStringLiteral("PURCHASE RETURN");
    default: return QStringLiteral("CREDIT NOTE");
    }
}

QString Receipt::totalLabel() const
{
    if (!isRefund()) return QStringLiteral("TOTAL");
    // A rest set against the balance was credited, not handed back.
    return remainingBalance.value_or(0) > 0.01 ? QStringLiteral("CREDITED") : QStringLiteral("REFUNDED");
}

QString Receipt::paidLabel() const
{
    return isRefund() ? QStringLiteral("Paid back") : QStringLiteral("Amount Paid");
}

QString Receipt::balanceLabel() const
{
    return isRefund() ? QStringLiteral("Set against balance") : QStringLiteral("Remaining Balance");
}

ReceiptFigures ReceiptFigures::of(const Receipt& r)
{
    const MoneySettings& m = r.money;
    const OrderType type =
        r.orderType && *r.orderType == QLatin1String("purchaseOrder") ? OrderType::purchaseOrder : OrderType::posOrder;
    std::vector<InvoiceLine> lines;
    lines.reserve(r.items.size());
    for (const CartItem& item : r.items) lines.push_back(item.toInvoiceLine(type, m));
    DocumentFigures d = DocumentFigures::of(lines, r.orderDiscountPercent, m);
    // A stored document shows its own stored total, its lines following a
    // rounding's difference (one stored before amounts were rounded).
    const bool followed = r.documentTotal && d.followStoredTotal(*r.documentTotal, m);

    ReceiptFigures f;
    // Runs after followStoredTotal, so the printed lines carry whatever it changed in `d`. Both
    // lists are read by the same index.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const DocumentLineFigures& line = d.lines[i];
        const double percent = lines[i].discountPercent;
        // Left unrounded: a price of 10 at 15% off gives 8.5, and unitMoney decides the places
        // when it is written.
        const double unit = lines[i].price * (percent > 0 ? 1.0 - percent / 100.0 : 1.0);
        f.lines.push_back({lines[i].price, unit, line.net, m.taxIncluded ? line.net : line.amount});
    }
    f.grossSubtotal = d.subtotal;
    f.itemDiscount = d.itemDiscount;
    f.orderDiscount = d.orderDiscount;
    f.net = d.net;
    f.tax = d.tax;
    f.totalShown = d.total;
    // A total further off than a rounding is still the one printed.
    if (r.documentTotal && !followed) {
        // With tax added, the tax takes up the difference: a net of 100 and a stored total of 112
        // print a tax of 12, so the rows still add up. With tax included, the computed tax stays.
        f.totalShown = m.round(*r.documentTotal);
        if (!m.taxIncluded) f.tax = m.round(f.totalShown - f.net);
    }
    // Derived from the tax rather than the rate, so that subtotal and tax give the net again: 111
    // holding 11 of tax reads 100.
    f.subtotal = m.taxIncluded ? m.round(f.net - f.tax) : f.net;
    const double rate = m.taxPercentage / 100.0;
    // The tax taken once over the whole net, to compare with the lines' taxes. At 10% added and
    // rounding to cents, three lines of 0.06 give 0.01 each, 0.03 together, but 0.02 over their
    // 0.18. The 1e-9 absorbs floating-point noise.
    const double overSubtotal = m.round(m.taxIncluded ? f.net - f.net / (1.0 + rate) : f.net * rate);
    f.taxByLine = f.tax > 0 && std::abs(overSubtotal - f.tax) > 1e-9;
    f.showsSecondary = m.hasExchangeRate();
    // The rate is the other currency's units per dollar: at 90000, 10 USD becomes 900000, and
    // 900000 in another main currency becomes 10 USD.
    if (f.showsSecondary)
        f.secondaryTotal = receiptIsUsd(m.mainCurrency) ? f.totalShown * m.exchangeRate : f.totalShown / m.exchangeRate;
    return f;
}

QString ReceiptFormat::money(const MoneySettings& m, double amount)
{
    return CurrencyService::formatCurrency(m.mainCurrency, amount);
}

QString ReceiptFormat::unitMoney(const MoneySettings& m, double amount)
{
    return CurrencyService::formatUnitPrice(m.mainCurrency, amount);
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
    return at.date().toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char(' ') + twelveHourClock(at.time());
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
    return part + QStringLiteral(" at ") + twelveHourClock(at.time());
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
