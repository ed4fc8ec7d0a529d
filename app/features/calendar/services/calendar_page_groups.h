// The all-tasks list of the calendar page as data: the entries from the
// selected day on, gathered into named groups by the grouping choice and
// sorted inside each group, then flattened into header and entry rows.
// Pure functions over values; any thread.
#pragma once

#include "app/features/calendar/models/task.h"
#include "app/features/calendar/services/calendar_page_filters.h"
#include "app/features/pos/services/order_event.h"

#include <QDate>
#include <QString>

#include <vector>

namespace orvo {

struct CalendarEntryGroup {
    QString name;
    std::vector<OrderEvent> entries;
};

// A header row (group name and size) or an entry row (group and index in it).
struct CalendarListRow {
    bool isHeader = false;
    int group = 0;
    int entry = -1;
};

namespace calendar_groups {

// The orders, then the visible tasks as items, dated on or after `fromDay`.
[[nodiscard]] std::vector<OrderEvent> listedEntries(const std::vector<OrderEvent>& orders,
                                                    const std::vector<Task>& visibleTasks, const QDate& fromDay);
// Groups in the order their first members come; `allTasks` tells a task
// item's category and assignees.
[[nodiscard]] std::vector<CalendarEntryGroup> group(const std::vector<OrderEvent>& entries,
                                                    const std::vector<Task>& allTasks, TaskGroupingType grouping,
                                                    TaskSortOrder order);
[[nodiscard]] std::vector<CalendarListRow> rows(const std::vector<CalendarEntryGroup>& groups);

}  // namespace calendar_groups

}  // namespace orvo
