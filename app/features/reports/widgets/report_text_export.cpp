/*
 * Builds the whole report as one string from data that is already computed. generate() gathers
 * lines in a list, sends amounts through money() so that the currency is chosen in one place, and
 * joins the lines at the end. The metrics block is left out when there are no metrics, while the
 * headings for products and customers are written even over empty lists.
 */
#include "app/features/reports/widgets/report_text_export.h"

#include "app/features/reports/widgets/report_date_range.h"
#include "app/services/money/currency_service.h"

#include <QStringList>

namespace orvo {

namespace {

QString percent(double value)
{
    // The value is already in percent and is not multiplied by 100: 12.5 gives "12.50%", and 0.125
    // would give "0.13%" or "0.12%", not 12.5.
    return QString::number(value, 'f', 2) + QLatin1Char('%');
}

QString dateOrBlank(const std::optional<QDate>& day)
{
    return day ? ReportDateRange::formatDate(*day) : QStringLiteral("-");
}

}  // namespace

QString ReportTextExport::money(double usd, bool showInUsd)
{
    if (showInUsd) return CurrencyService::formatCurrency(QStringLiteral("USD"), usd);
    // The currency code and the converted amount go together: formatting the unconverted `usd`
    // here would label dollars as the main currency.
    return CurrencyService::formatCurrency(CurrencyService::mainCurrency(), CurrencyService::convertFromUSD(usd));
}

QString ReportTextExport::generate(const ReportTextInput& in)
{
    const auto cash = [&](double usd) { return money(usd, in.showInUsd); };
    QStringList lines{QStringLiteral("SALES REPORT"), QString(12, QLatin1Char('=')), QString()};
    lines << QStringLiteral("Period: ") + in.title;
    // Both dates go in with one arg() call, which fills the two places in a single pass. With
    // neither date set the line reads "Date Range: - to -".
    lines << QStringLiteral("Date Range: %1 to %2").arg(dateOrBlank(in.startDate), dateOrBlank(in.endDate));
    lines << QString();
    // As long as the three headings it underlines, 13 characters each.
    const QString dashes13(13, QLatin1Char('-'));
    if (in.metrics) {
        const SalesMetrics& m = *in.metrics;
        lines << QStringLiteral("SALES METRICS") << dashes13;
        lines << QStringLiteral("Total Revenue: ") + cash(m.totalRevenue);
        lines << QStringLiteral("Tax Collected: ") + cash(m.taxCollected);
        lines << QStringLiteral("Total Orders: %1").arg(m.totalOrders);
        lines << QStringLiteral("Average Order Value: ") + cash(m.averageOrderValue);
        lines << QString();
        lines << QStringLiteral("PROFITABILITY") << dashes13;
        lines << QStringLiteral("Total Cost: ") + cash(m.totalCost);
        lines << QStringLiteral("Gross Profit: ") + cash(m.grossProfit);
        lines << QStringLiteral("Gross Profit Margin: ") + percent(m.grossProfitMargin);
        lines << QStringLiteral("Total Expenses: ") + cash(m.totalExpenses);
        lines << QStringLiteral("Net Profit: ") + cash(m.netProfit);
        lines << QStringLiteral("Net Profit Margin: ") + percent(m.netProfitMargin);
        lines << QString();
    }
    lines << QStringLiteral("TOP PRODUCTS (BY QUANTITY SOLD)") << QString(32, QLatin1Char('-'));
    for (const auto& p : in.topProducts) {
        // Joined, not substituted: a name holding "%1" would take the next value.
        lines << p.productName + QStringLiteral(": ") + QString::number(p.quantitySold) + QStringLiteral(" units sold - ") +
                     cash(p.totalRevenue);
    }
    lines << QString();
    lines << QStringLiteral("TOP CUSTOMERS") << dashes13;
    for (const auto& c : in.topCustomers) {
        lines << c.customer.name + QStringLiteral(": ") + cash(c.totalSpent) + QStringLiteral(" (") +
                     QString::number(c.orderCount) + QStringLiteral(" orders)");
    }
    // join() puts breaks only between lines, so the last one gets its own here.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

}  // namespace orvo
