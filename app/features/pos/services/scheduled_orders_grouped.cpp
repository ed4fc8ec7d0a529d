/*
 * Splits pending orders into three lists by calendar day, sorts each by time, and can flatten them
 * into one list that marks where each group starts.
 */
#include "app/features/pos/services/scheduled_orders_grouped.h"

#include <algorithm>

namespace orvo {

ScheduledOrdersGrouped ScheduledOrdersGrouped::group(const std::vector<OrderEvent>& orders, const QDateTime& now)
{
    ScheduledOrdersGrouped grouped;
    const QDate today = now.date();
    // The day's first moment: where the clocks skip midnight, 00:00 is no
    // valid moment and every order compared as not before it.
    const QDateTime midnight = today.startOfDay();
    for (const OrderEvent& order : orders) {
        if (!order.isPending()) continue;
        // The day decides, not the hour. With now at 15:00 on the 10th, an order for 09:00 that
        // day is still today's, one for 23:00 on the 9th is overdue and one for 00:00 on the 11th
        // is future.
        if (order.dateTime.date() == today) {
            grouped.today.push_back(order);
        } else if (order.dateTime < midnight) {
            grouped.overdue.push_back(order);
        } else {
            grouped.future.push_back(order);
        }
    }
    // The sorts are stable, so orders due at the same moment keep their order from the input.
    const auto byTime = [](const OrderEvent& a, const OrderEvent& b) { return a.dateTime < b.dateTime; };
    std::stable_sort(grouped.today.begin(), grouped.today.end(), byTime);
    std::stable_sort(grouped.overdue.begin(), grouped.overdue.end(), byTime);
    std::stable_sort(grouped.future.begin(), grouped.future.end(), byTime);
    return grouped;
}

std::vector<ScheduledOrderEntry> ScheduledOrdersGrouped::ordersWithGroupInfo() const
{
    std::vector<ScheduledOrderEntry> entries;
    entries.reserve(static_cast<size_t>(totalCount()));
    // An empty list adds no entry, so a group without orders leaves no first mark.
    const auto add = [&entries](const std::vector<OrderEvent>& list, ScheduledOrderGroup group) {
        for (size_t i = 0; i < list.size(); ++i) entries.push_back({group, i == 0, list[i]});
    };
    add(today, ScheduledOrderGroup::today);
    add(overdue, ScheduledOrderGroup::overdue);
    add(future, ScheduledOrderGroup::future);
    return entries;
}

}  // namespace orvo
