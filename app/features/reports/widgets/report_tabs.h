// The six tab views of the reports screen and the drill-down inside three of
// them, built afresh from the page's state at each rebuild (only the tab on
// show is built). Overview in report_tabs_overview.cpp, Profitability and
// Trends in report_tabs_profit.cpp, Products, Customers and Purchases in
// report_tabs_lists.cpp, the drill-down in report_tabs_nested.cpp. UI thread.
#pragma once

#include "app/features/reports/services/sales_report.h"
#include "app/features/reports/services/sales_report_filters.h"

#include <QColor>
#include <QString>

class QWidget;

namespace orvo {

class SalesReportPage;

class ReportTabs {
public:
    // `width`: the width the tab has, which chooses side by side or stacked.
    [[nodiscard]] static QWidget* overview(SalesReportPage& page, int width);
    [[nodiscard]] static QWidget* profitability(SalesReportPage& page, int width);
    [[nodiscard]] static QWidget* trends(SalesReportPage& page);
    [[nodiscard]] static QWidget* products(SalesReportPage& page);
    [[nodiscard]] static QWidget* customers(SalesReportPage& page);
    [[nodiscard]] static QWidget* purchases(SalesReportPage& page);

    // The open/close control of a report item and the section it opens.
    [[nodiscard]] static QWidget* expandButton(SalesReportPage& page, bool expanded, const QString& value,
                                               ReportGroupBy groupBy);
    [[nodiscard]] static QWidget* nestedSection(SalesReportPage& page, bool loading, const QString& value,
                                                ReportGroupBy groupBy, ReportGroupBy second);
    // The section under a report item when it is open, else null.
    [[nodiscard]] static QWidget* nestedSectionIfOpen(SalesReportPage& page, const QString& value,
                                                      ReportGroupBy groupBy);

    // "Margin $25.00 (20.0%)", or "Margin $0.00" for a value of 0 or less.
    [[nodiscard]] static QString marginText(SalesReportPage& page, double value, double cost);
    // "12.50%": two decimals, any sign.
    [[nodiscard]] static QString percentText(double value);
};

}  // namespace orvo
