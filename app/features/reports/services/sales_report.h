// A grouped report, its points and the items of a drill-down: plain values
// the report service builds on its worker and the screen reads. Amounts in
// US dollars, signed (returns and credit notes count negative).
#pragma once

#include "app/features/reports/services/sales_report_filters.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace orvo {

struct SalesDataPoint {
    QString label;
    double value = 0.0;
    qint64 count = 0;
    std::optional<QString> subtitle;  // orders only: "<customer> • <YYYY-MM-DD>"
    std::optional<double> cost;       // orders only: cost of goods
    // Orders only: the document. Its number is shown, but numbers start
    // again each day, so the drill-down names the document itself.
    std::optional<qint64> documentId;
    bool operator==(const SalesDataPoint&) const = default;
};

struct SalesReport {
    QString title;
    std::vector<SalesDataPoint> dataPoints;

    [[nodiscard]] static SalesReport noData() { return {QStringLiteral("No Data"), {}}; }
    bool operator==(const SalesReport&) const = default;
};

struct NestedBreakdownItem {
    QString key;  // "<grouping name>_<label>", or "order_<id>"
    QString label;
    double value = 0.0;
    qint64 count = 0;  // distinct documents
    qint64 quantity = 0;
    std::optional<QString> subtitle;
    ReportGroupBy groupBy = ReportGroupBy::date;
    std::optional<QDateTime> date;  // orders only
    bool operator==(const NestedBreakdownItem&) const = default;
};

}  // namespace orvo
