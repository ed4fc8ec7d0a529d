// The plain English text of the report on screen, as the export button puts
// it on the clipboard; and the money rule every amount of the screen follows.
// Pure functions; any thread (the money rule reads the user's money settings).
#pragma once

#include "app/features/reports/services/sales_metrics.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace orvo {

// What the text is made of: the fields of the page's report.
struct ReportTextInput {
    QString title;
    std::optional<QDate> startDate;
    std::optional<QDate> endDate;
    std::optional<SalesMetrics> metrics;
    std::vector<SalesDetail> topProducts;
    std::vector<CustomerSalesSummary> topCustomers;
    bool showInUsd = false;
};

class ReportTextExport {
public:
    // An amount held in US dollars: in dollars when `showInUsd`, else
    // converted into the main currency.
    [[nodiscard]] static QString money(double usd, bool showInUsd);
    [[nodiscard]] static QString generate(const ReportTextInput& input);
};

}  // namespace orvo
