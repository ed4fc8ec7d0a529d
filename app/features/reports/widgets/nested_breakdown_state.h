// What the drill-down of the reports screen holds between rebuilds: which
// report items and nested items are open and by which grouping, which lists
// were received (empty ones too), which requests run and which sections show
// all their items. Keys as "product_Espresso", "product_Espresso_date",
// "product_Espresso/date_2024-03-05_contact". Plain values; UI thread.
#pragma once

#include "app/features/reports/services/sales_report.h"
#include "app/features/reports/services/sales_report_filters.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace orvo {

struct NestedBreakdownState {
    static constexpr int kSectionLimit = 10;

    // What a list was asked with, so that a refresh can ask again.
    struct Request {
        ReportGroupBy groupBy = ReportGroupBy::date;
        QString value;
        ReportGroupBy second = ReportGroupBy::date;
    };
    struct NestedRequest {
        NestedBreakdownItem item;
        ReportGroupBy third = ReportGroupBy::date;
        ReportGroupBy parentGroupBy = ReportGroupBy::date;
        QString parentValue;
    };

    QHash<QString, ReportGroupBy> expandedItems;
    QHash<QString, bool> nestedLoading;
    QHash<QString, std::vector<NestedBreakdownItem>> nestedBreakdownCache;
    QHash<QString, bool> nestedShowAll;
    QHash<QString, ReportGroupBy> expandedNestedItems;
    QHash<QString, bool> nestedNestedLoading;
    QHash<QString, std::vector<NestedBreakdownItem>> nestedNestedBreakdownCache;
    QHash<QString, bool> nestedNestedShowAll;
    QHash<QString, Request> requests;              // by nested cache key
    QHash<QString, NestedRequest> nestedRequests;  // by nested-nested cache key

    void reset() { *this = NestedBreakdownState{}; }

    [[nodiscard]] static QString expandedItemKey(ReportGroupBy groupBy, const QString& value);
    [[nodiscard]] static QString nestedCacheKey(ReportGroupBy groupBy, const QString& value, ReportGroupBy second);
    // A nested item under its report item: the same day or customer under two
    // products is two items with figures of their own.
    [[nodiscard]] static QString nestedItemKey(ReportGroupBy groupBy, const QString& value, const QString& itemKey);
    [[nodiscard]] static QString nestedNestedCacheKey(const QString& nestedItemKey, ReportGroupBy third);

    [[nodiscard]] bool isItemExpanded(ReportGroupBy groupBy, const QString& value) const;
    [[nodiscard]] std::optional<ReportGroupBy> selectedSecondary(ReportGroupBy groupBy, const QString& value) const;
    [[nodiscard]] bool isNestedLoading(ReportGroupBy groupBy, const QString& value) const;
    [[nodiscard]] const std::vector<NestedBreakdownItem>* nestedBreakdown(ReportGroupBy groupBy, const QString& value,
                                                                          ReportGroupBy second) const;

    // Groupings offered to open a report item, in the fixed order, without its own.
    [[nodiscard]] static std::vector<ReportGroupBy> secondaryOptions(ReportGroupBy own);
    // For a nested item: a single order splits only by products and category.
    [[nodiscard]] static std::vector<ReportGroupBy> nestedSecondaryOptions(ReportGroupBy own);
    // "Products", "Customer" ... in English, or the Arabic name.
    [[nodiscard]] static QString displayName(ReportGroupBy groupBy, bool english);
    [[nodiscard]] static char16_t icon(ReportGroupBy groupBy);
};

}  // namespace orvo
