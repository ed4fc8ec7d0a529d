// What the Services page shows of its loaded lists: the products tab's
// filter, the subscriptions tab's search, status filter and grouping, the
// subscribe dialog's customer search, and the products grid's column rule.
// Pure functions over the page's lists; any thread.
#pragma once

#include "app/features/recurring/models/subscription.h"

#include <QString>

#include <utility>
#include <vector>

namespace orvo {

struct SubscriptionGroup {
    QString key;
    std::vector<const SubscriptionWithDetails*> entries;
};

class RecurringPageFilters {
public:
    static constexpr int kCardSpacing = 12;
    static constexpr double kCardTarget = 212.0;
    static constexpr double kCardMinimum = 200.0;

    // status "active", "inactive" or anything else for all; query lower-cased.
    [[nodiscard]] static std::vector<Product> filteredProducts(const std::vector<Product>& products,
                                                               const QString& status, const QString& query);
    [[nodiscard]] static std::vector<const SubscriptionWithDetails*> filteredSubscriptions(
        const std::vector<SubscriptionWithDetails>& subscriptions, const QString& status, const QString& query);
    // groupBy "service", "plan" or "customer": groups in code-unit order of
    // their keys; anything else: one group with the empty key.
    [[nodiscard]] static std::vector<SubscriptionGroup> grouped(
        const std::vector<const SubscriptionWithDetails*>& entries, const QString& groupBy);
    [[nodiscard]] static QString groupKey(const SubscriptionWithDetails& entry, const QString& groupBy);
    // "Sam Lee", empty without a student.
    [[nodiscard]] static QString studentName(const SubscriptionWithDetails& entry);

    // Name or user name containing the lower-cased text, or the phone as stored.
    [[nodiscard]] static bool customerMatches(const Contact& contact, const QString& text);

    // Columns and card width of the products grid `width` wide.
    [[nodiscard]] static std::pair<int, double> gridColumns(double width);
};

}  // namespace orvo
