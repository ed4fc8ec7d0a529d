// What the calendar page shows from one load: the rows and everything made of
// them (the filtered tasks, the search results, the per-day index and the due
// times that can turn overdue). A load builds it whole on its worker so the UI
// thread only swaps it in; a filter or search change rebuilds the derived part
// on the UI thread. A plain value; any thread.
#pragma once

#include "app/features/calendar/services/calendar_page_filters.h"
#include "app/features/calendar/services/calendar_page_items.h"

#include <QDateTime>

#include <optional>
#include <vector>

namespace orvo {

struct CalendarPageData {
    std::vector<OrderEvent> orderEvents;
    std::vector<Task> allTasks;
    std::vector<Task> filteredTasks;
    std::vector<Task> searchResults;
    // Over the orders and the tasks named by `indexedTasks`.
    CalendarDayIndex dayIndex;
    enum class IndexedTasks { all, filtered, searched } indexedTasks = IndexedTasks::all;
    // When each open order or task falls due (ms since the epoch), ascending;
    // an order that was postponed never turns overdue.
    std::vector<qint64> openDueTimes;

    // The search results while `searchText` holds more than blanks, else the
    // filtered tasks when a filter is set, else all.
    [[nodiscard]] const std::vector<Task>& visibleTasks(const TaskFilters& filters, const QString& searchText) const;
    // The day's orders, then its tasks, from the rows the day index was built over.
    [[nodiscard]] std::vector<OrderEvent> eventsFor(const QDate& day) const;
    // Rebuilds the filtered tasks, the search results and the day index.
    void derive(const TaskFilters& filters, const QString& searchText);
    // Rebuilds the search results and the day index (the filters are unchanged).
    void deriveSearch(const TaskFilters& filters, const QString& searchText);
    // Rebuilds the due times from the rows.
    void deriveDueTimes();
    // How many open items fell due before `now`.
    [[nodiscard]] std::size_t overdueCount(const QDateTime& now) const;
    // When the next open item not yet overdue at `now` falls due (ms since the epoch).
    [[nodiscard]] std::optional<qint64> nextDueAfter(const QDateTime& now) const;
};

}  // namespace orvo
