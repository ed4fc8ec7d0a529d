// What the reports screen asks of the report service: the range, the period
// and grouping, and the two switches. Plain values, any thread.
#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace orvo {

enum class ReportPeriod { daily, weekly, monthly, yearly, custom };

enum class ReportGroupBy { date, product, contact, category, paymentMethod, orderType, order };

// "daily", "weekly" ...: the end of the date report's title.
[[nodiscard]] QString reportPeriodName(ReportPeriod period);
// "date", "paymentMethod" ...: the start of a nested item's key.
[[nodiscard]] QString reportGroupByName(ReportGroupBy groupBy);

struct SalesReportFilters {
    // First instant taken; none: no lower bound.
    std::optional<QDateTime> startDate;
    // Its calendar day is the last one taken, up to 23:59:59.999 local time.
    std::optional<QDateTime> endDate;
    ReportPeriod period = ReportPeriod::monthly;
    ReportGroupBy groupBy = ReportGroupBy::date;
    bool includeCancelledOrders = false;
    bool includeUnpaidOrders = false;

    // Each given value replaces its field; absent ones keep theirs.
    [[nodiscard]] SalesReportFilters copyWith(std::optional<std::optional<QDateTime>> startDate = std::nullopt,
                                              std::optional<std::optional<QDateTime>> endDate = std::nullopt,
                                              std::optional<ReportGroupBy> groupBy = std::nullopt,
                                              std::optional<ReportPeriod> period = std::nullopt,
                                              std::optional<bool> includeCancelledOrders = std::nullopt,
                                              std::optional<bool> includeUnpaidOrders = std::nullopt) const;
    // The bounds as whole Unix seconds of the stored dates, both ends taken.
    [[nodiscard]] std::optional<qint64> firstSecond() const;
    [[nodiscard]] std::optional<qint64> lastSecond() const;

    bool operator==(const SalesReportFilters&) const = default;
};

// One condition of a drill-down path: a label of an outer level.
struct ParentFilter {
    ReportGroupBy groupBy = ReportGroupBy::date;
    QString value;
    bool operator==(const ParentFilter&) const = default;
};

}  // namespace orvo
