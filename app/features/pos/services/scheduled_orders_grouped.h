// The pending scheduled orders split by their due day against today: due
// today, overdue (before today) and later, each by time, earliest first.
// A plain value; any thread.
#pragma once

#include "app/features/pos/services/order_event.h"

#include <QDateTime>

#include <vector>

namespace orvo {

enum class ScheduledOrderGroup { today, overdue, future };

struct ScheduledOrderEntry {
    ScheduledOrderGroup group = ScheduledOrderGroup::today;
    bool isFirstInGroup = false;
    OrderEvent order;
};

struct ScheduledOrdersGrouped {
    std::vector<OrderEvent> today;
    std::vector<OrderEvent> overdue;
    std::vector<OrderEvent> future;

    // Pending orders of `orders` (others are left out) by their day against `now`.
    [[nodiscard]] static ScheduledOrdersGrouped group(const std::vector<OrderEvent>& orders,
                                                      const QDateTime& now = QDateTime::currentDateTime());

    [[nodiscard]] int totalCount() const { return static_cast<int>(today.size() + overdue.size() + future.size()); }
    [[nodiscard]] bool isNotEmpty() const { return totalCount() > 0; }
    // Today's, then the overdue, then the later ones, the first of each group marked.
    [[nodiscard]] std::vector<ScheduledOrderEntry> ordersWithGroupInfo() const;
};

}  // namespace orvo
