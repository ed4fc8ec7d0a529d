// The figures of the filtered sales documents: metrics, top products, top
// customers and everything one report run answers. Plain values; amounts in
// US dollars.
#pragma once

#include "app/features/reports/services/report_document.h"
#include "app/features/reports/services/sales_report.h"
#include "app/models/contact.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace orvo {

struct SalesMetrics {
    double totalRevenue = 0.0;  // before tax
    double taxCollected = 0.0;
    double totalCost = 0.0;
    double grossProfit = 0.0;
    double grossProfitMargin = 0.0;
    double totalExpenses = 0.0;
    double netProfit = 0.0;
    double netProfitMargin = 0.0;
    qint64 totalOrders = 0;
    qint64 itemsSold = 0;
    double averageOrderValue = 0.0;
    double averageItemPrice = 0.0;
    qint64 uniqueCustomers = 0;
    qint64 uniqueProducts = 0;
    bool operator==(const SalesMetrics&) const = default;
};

// One product of the top-selling list; products are told apart by name.
struct SalesDetail {
    QString productName;
    std::optional<QString> category;
    qint64 quantitySold = 0;
    double totalRevenue = 0.0;
    double averagePrice = 0.0;
    qint64 orderCount = 0;
    std::optional<double> profitMargin;
    double cost = 0.0;  // unit cost of the first line, US dollars like every stored cost
    bool operator==(const SalesDetail&) const = default;
};

struct CustomerSalesSummary {
    Contact customer;  // id and name of the first document's customer
    double totalSpent = 0.0;
    qint64 orderCount = 0;
    double averageOrderValue = 0.0;
    QDateTime lastOrderDate;
    bool operator==(const CustomerSalesSummary&) const = default;
};

// The screen's first quick figures.
struct BasicMetrics {
    double totalRevenue = 0.0;
    double totalOrders = 0.0;
    double averageOrderValue = 0.0;
    bool operator==(const BasicMetrics&) const = default;
};

// One full report run.
struct AllReportData {
    SalesReport report = SalesReport::noData();
    SalesMetrics metrics;
    std::vector<SalesDetail> topProducts;            // at most 10
    std::vector<CustomerSalesSummary> topCustomers;  // at most 10
    std::vector<SalesDataPoint> trends;
    // The documents the figures were made of: the report's drill-downs group
    // these instead of reading the file again, and so agree with the report.
    std::shared_ptr<const std::vector<ReportDocument>> documents;
};

}  // namespace orvo
