// The figures of one report run over documents already chosen: metrics, top
// products, top customers and the purchase report. Pure functions over plain
// values; the report service calls them on its worker.
#pragma once

#include "app/features/reports/services/purchase_metrics.h"
#include "app/features/reports/services/report_document.h"
#include "app/features/reports/services/sales_metrics.h"

#include <vector>

namespace orvo {

class SalesFigures {
public:
    static constexpr std::size_t kTopListSize = 10;

    [[nodiscard]] static BasicMetrics basicMetrics(const std::vector<ReportDocument>& documents);
    // `expensesUsd`: the expenses dated within the range, US dollars.
    [[nodiscard]] static SalesMetrics salesMetrics(const std::vector<ReportDocument>& documents,
                                                   double expensesUsd);
    [[nodiscard]] static std::vector<SalesDetail> topSellingProducts(const std::vector<ReportDocument>& documents);
    [[nodiscard]] static std::vector<CustomerSalesSummary> topCustomers(const std::vector<ReportDocument>& documents);
    [[nodiscard]] static PurchaseReportData purchaseReport(const std::vector<ReportDocument>& orders);
};

}  // namespace orvo
