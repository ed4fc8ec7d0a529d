/*
 * Turns a session summary into labelled, formatted rows in one fixed order. The amounts arrive
 * already computed; only the discrepancy is worked out here, and only when a count is given. Each
 * row also carries a tone, so a view can style it without reading the text.
 */
#include "app/features/pos/services/cash_session_rows.h"

#include "app/services/money/currency_service.h"

#include <cmath>

namespace orvo {

QString CashSessionRows::text(bool arabic, const char* english, const char* arabicText)
{
    // The literals are read as UTF-8, which the Arabic texts need to come out intact.
    return QString::fromUtf8(arabic ? arabicText : english);
}

std::vector<CashSessionRow> CashSessionRows::of(const CashSessionSummary& s, bool arabic,
                                                const std::optional<CashSessionCount>& count)
{
    using Tone = CashSessionRow::Tone;
    const auto money = [](double v) { return CurrencyService::formatMainCurrency(v); };
    const auto t = [arabic](const char* en, const char* ar) { return text(arabic, en, ar); };
    // A flow carries its sign only when there is one.
    const auto plus = [&](double v) { return (v > 0 ? QStringLiteral("+") : QString()) + money(v); };
    // The summary holds money out as a positive amount, so the minus is added here: 50 taken out
    // reads as "-" before the formatted 50, and zero has no sign.
    const auto minus = [&](double v) { return (v > 0 ? QStringLiteral("-") : QString()) + money(v); };
    std::vector<CashSessionRow> rows;
    rows.push_back({t("Opening balance", "الرصيد الافتتاحي"), money(s.session.openingBalance), Tone::plain});
    rows.push_back({t("Total sales", "إجمالي المبيعات"), money(s.totalSales), Tone::plain});
    rows.push_back({t("Orders", "الطلبات"), QString::number(s.ordersCount), Tone::plain});
    if (s.returnsCount > 0) {
        rows.push_back({QStringLiteral("%1 (%2)").arg(t("Returns", "مرتجعات")).arg(s.returnsCount),
                        money(s.returnsTotal), Tone::plain});
    }
    // The drawer's own flows: opening + these = expected, row by row.
    rows.push_back({t("Cash sales", "المبيعات النقدية"), plus(s.cashSales), s.cashSales > 0 ? Tone::added : Tone::plain});
    // Leaving this row out at zero does not disturb the sum of the rows.
    if (s.laterCashPayments > 0) {
        rows.push_back({t("Cash paid on earlier orders", "دفعات نقدية لطلبات سابقة"),
                        plus(s.laterCashPayments), s.laterCashPayments > 0 ? Tone::added : Tone::plain});
    }
    rows.push_back({t("Cash In", "إيداع نقدي"), plus(s.cashIn), s.cashIn > 0 ? Tone::added : Tone::plain});
    rows.push_back({t("Cash Out", "صرف نقدي"), minus(s.cashOut), s.cashOut > 0 ? Tone::taken : Tone::plain});
    rows.push_back({t("Cash refunds", "المبالغ المستردة نقدًا"), minus(s.cashRefunds), s.cashRefunds > 0 ? Tone::taken : Tone::plain});
    rows.push_back({t("Expected closing balance", "الرصيد المتوقع عند الإغلاق"), money(s.expectedClosingBalance),
                    Tone::balance});
    if (count) {
        rows.push_back({t("Actual closing balance", "الرصيد الفعلي عند الإغلاق"), money(count->counted), Tone::balance});
        // discrepancy answers nothing when both amounts round to the same value, which becomes a
        // gap of 0 and a row without a sign.
        const double gap = CashSessionSummary::discrepancy(count->counted, s.expectedClosingBalance).value_or(0.0);
        const QString sign = gap > 0 ? QStringLiteral("+") : gap < 0 ? QStringLiteral("-") : QString();
        // The sign is written separately, so the amount is made positive first: 95 counted against
        // 100 expected is a gap of -5, shown with a single minus.
        rows.push_back({t("Discrepancy", "الفرق"), sign + money(std::abs(gap)), Tone::gap});
    }
    return rows;
}

}  // namespace orvo
