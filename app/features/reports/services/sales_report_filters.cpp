/*
 * Gives the reports screen's choices the forms the report code works with: names for periods and
 * groupings, changed copies of a filter set, and a date range as whole Unix seconds.
 */
#include "app/features/reports/services/sales_report_filters.h"

#include <QTime>

namespace orvo {

QString reportPeriodName(ReportPeriod period)
{
    switch (period) {
    case ReportPeriod::daily: return QStringLiteral("daily");
    case ReportPeriod::weekly: return QStringLiteral("weekly");
    case ReportPeriod::monthly: return QStringLiteral("monthly");
    case ReportPeriod::yearly: return QStringLiteral("yearly");
    case ReportPeriod::custom: break;
    }
    return QStringLiteral("custom");
}

QString reportGroupByName(ReportGroupBy groupBy)
{
    switch (groupBy) {
    case ReportGroupBy::date: return QStringLiteral("date");
    case ReportGroupBy::product: return QStringLiteral("product");
    case ReportGroupBy::contact: return QStringLiteral("contact");
    case ReportGroupBy::category: return QStringLiteral("category");
    case ReportGroupBy::paymentMethod: return QStringLiteral("paymentMethod");
    case ReportGroupBy::orderType: return QStringLiteral("orderType");
    case ReportGroupBy::order: break;
    }
    return QStringLiteral("order");
}

// The dates are optional twice over: an absent outer value keeps the field, while a present outer
// value holding nothing clears the bound.
SalesReportFilters SalesReportFilters::copyWith(std::optional<std::optional<QDateTime>> start,
                                                std::optional<std::optional<QDateTime>> end,
                                                std::optional<ReportGroupBy> group, std::optional<ReportPeriod> per,
                                                std::optional<bool> cancelled, std::optional<bool> unpaid) const
{
    SalesReportFilters copy = *this;
    if (start) copy.startDate = *start;
    if (end) copy.endDate = *end;
    if (group) copy.groupBy = *group;
    if (per) copy.period = *per;
    if (cancelled) copy.includeCancelledOrders = *cancelled;
    if (unpaid) copy.includeUnpaidOrders = *unpaid;
    return copy;
}

std::optional<qint64> SalesReportFilters::firstSecond() const
{
    if (!startDate) return std::nullopt;
    // Stored dates are whole seconds: the first one not before the start.
    const qint64 ms = startDate->toMSecsSinceEpoch();
    // Rounds up: 1500 ms gives 2 and 1000 ms stays 1. Before 1970 the division already cuts
    // upwards, towards zero: -1500 ms gives -1.
    return ms / 1000 + (ms % 1000 > 0 ? 1 : 0);
}

std::optional<qint64> SalesReportFilters::lastSecond() const
{
    if (!endDate) return std::nullopt;
    // Only the local calendar day of the end date counts; its time of day is dropped.
    const QDateTime last(endDate->toLocalTime().date(), QTime(23, 59, 59, 999));
    const qint64 ms = last.toMSecsSinceEpoch();
    // Rounds down: 1999 ms gives 1, and -1 ms gives -1, where plain division would give 0, a
    // second too late.
    return ms / 1000 - (ms % 1000 < 0 ? 1 : 0);
}

}  // namespace orvo
