/*
 * Works out a stored document's signed US dollar figures: a line's amount is computed in the
 * document's currency, converted by toUsd(), then multiplied by sign().
 */
#include "app/features/reports/services/report_document.h"

#include "app/services/money/historical_currency_service.h"

namespace orvo {

double ReportDocument::sign() const
{
    switch (kind) {
    case OrderType::salesReturn:
    case OrderType::purchaseReturn:
    case OrderType::creditNote: return -1.0;
    default: return 1.0;
    }
}

bool ReportDocument::convertible() const
{
    // US dollar amounts need no rate, so a stored rate of 0 does not rule them out.
    return currency == QLatin1String("USD") || rate > 0.0;
}

double ReportDocument::toUsd(double amount) const
{
    if (!convertible()) return 0.0;
    return HistoricalCurrencyService::convertToUSD(currency, amount, rate);
}

double ReportDocument::signedLineUsd(const ReportLine& line) const
{
    // Price 10, quantity 3, 10 percent discount: 30 less 3 is 27; included taxes of 2, taken once
    // per line, leave 25, or -25 on a return.
    const double gross = line.price * static_cast<double>(line.quantity);
    double amount = gross;
    if (line.discountPercent > 0) amount -= line.discountPercent / 100.0 * gross;
    if (line.taxIncluded) amount -= line.taxes;
    return toUsd(amount) * sign();
}

double ReportDocument::signedLineCostUsd(const ReportLine& line) const
{
    return line.unitCostUsd * static_cast<double>(line.quantity) * sign();
}

qint64 ReportDocument::lineQuantitySum() const
{
    qint64 sum = 0;
    for (const auto& line : lines) sum += line.quantity;
    return sum;
}

QString ReportDocument::dayKey() const
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

}  // namespace orvo
