// The figures of the filtered purchase orders. Plain values; amounts in US
// dollars.
#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace orvo {

struct PurchaseMetrics {
    double totalPurchases = 0.0;
    qint64 totalOrders = 0;
    qint64 totalItems = 0;
    double averageOrderValue = 0.0;
    qint64 uniqueVendors = 0;
    qint64 uniqueProducts = 0;
    double unpaidAmount = 0.0;
    double paidAmount = 0.0;
    bool operator==(const PurchaseMetrics&) const = default;
};

struct VendorPurchaseSummary {
    QString vendorName;
    double totalAmount = 0.0;
    qint64 orderCount = 0;
    qint64 totalItems = 0;
    double averageOrderValue = 0.0;
    double unpaidAmount = 0.0;
};

// One purchased product; products are told apart by the id on the line.
struct ProductPurchaseSummary {
    QString productName;  // of the latest line
    std::optional<QString> category;
    qint64 totalQuantity = 0;
    double totalCost = 0.0;
    double averageUnitCost = 0.0;
};

struct PurchaseReportData {
    PurchaseMetrics metrics;
    std::vector<VendorPurchaseSummary> topVendors;      // at most 10
    std::vector<ProductPurchaseSummary> topProducts;    // at most 10
};

}  // namespace orvo
