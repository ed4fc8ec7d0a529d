// Grouped reports and the drill-down over documents already chosen: the date
// keys of each period, the seven groupings, the matching of a document
// against a drill-down path. Pure functions over plain values; the report
// service calls them on its worker.
#pragma once

#include "app/features/reports/services/report_document.h"
#include "app/features/reports/services/sales_report.h"
#include "app/features/reports/services/sales_report_filters.h"

#include <QDate>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace orvo {

class ReportGrouping {
public:
    // "2024-03-05", "2024-W9", "2024-03", "2024"; custom keys by day.
    [[nodiscard]] static QString dateKey(const QDate& day, ReportPeriod period);
    // The first day of the period `day` falls in: points sort by it.
    [[nodiscard]] static QDate periodStart(const QDate& day, ReportPeriod period);
    // Whole days from 1 January of its year to `weekStart`, over 7, rounded
    // up: a week starting on 1 January is week 0.
    [[nodiscard]] static int weekNumber(const QDate& weekStart);
    // "POS Order", "Sales Order" ...
    [[nodiscard]] static QString orderTypeLabel(OrderType type);
    // "order_<id>": the value that opens one document's order group.
    [[nodiscard]] static QString orderValue(qint64 documentId);
    // The value a report point or a nested item is opened by: its label, or
    // for an order the document's own value (numbers repeat across days).
    [[nodiscard]] static QString drillValue(const SalesDataPoint& point);
    [[nodiscard]] static QString drillValue(const NestedBreakdownItem& item);

    [[nodiscard]] static SalesReport groupedReport(const std::vector<ReportDocument>& documents,
                                                   const SalesReportFilters& filters);
    // One point per period in order of the periods' start, which the trend
    // shows too.
    [[nodiscard]] static SalesReport dateReport(const std::vector<ReportDocument>& documents, ReportPeriod period);

    // Whether `document` has the label `value` of grouping `groupBy`; for
    // product and category, whether any of its lines has.
    [[nodiscard]] static bool matches(const ReportDocument& document, ReportGroupBy groupBy, const QString& value,
                                      ReportPeriod period);
    // The first and last local day of the documents a date label of `period`
    // can match, when it names a day, or a month or year of its period; none
    // for a week's label or any other text.
    [[nodiscard]] static std::optional<std::pair<QDate, QDate>> daysOf(const QString& value, ReportPeriod period);
    // The sub-groups by `secondary` of the documents that satisfy every
    // condition of `path` (outer levels first, the opened group last).
    [[nodiscard]] static std::vector<NestedBreakdownItem> nestedBreakdown(
        const std::vector<ReportDocument>& documents, const SalesReportFilters& filters,
        const std::vector<ParentFilter>& path, ReportGroupBy secondary);
};

}  // namespace orvo
