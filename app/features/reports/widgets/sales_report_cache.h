// The last full report of the reports screen, kept for the next opening of
// the page. It is a part of the signed-in user's session, so it ends with the
// session at sign-out and never shows one user's figures to the next. UI thread.
#pragma once

#include "app/features/reports/services/sales_metrics.h"
#include "app/features/reports/services/sales_report_filters.h"

#include <QString>

#include <memory>
#include <optional>

namespace orvo {

struct SalesReportCache {
    std::optional<SalesReport> report;
    std::optional<SalesMetrics> metrics;
    std::vector<SalesDetail> topProducts;
    std::vector<CustomerSalesSummary> topCustomers;
    std::vector<SalesDataPoint> salesTrend;
    std::optional<QString> cacheKey;
    std::optional<BasicMetrics> basicMetrics;
    SalesReportFilters filters;  // of the report held: the dates its export names

    [[nodiscard]] bool holdsReport() const { return report && metrics; }
    void clear() { *this = SalesReportCache{}; }

    // The signed-in user's cache, made on first use; null while nobody is signed in.
    [[nodiscard]] static std::shared_ptr<SalesReportCache> forCurrentUser();
    // "<start ms>_<end ms>_<period>_<grouping>_<cancelled>_<unpaid>".
    [[nodiscard]] static QString keyOf(const SalesReportFilters& filters);
};

}  // namespace orvo
