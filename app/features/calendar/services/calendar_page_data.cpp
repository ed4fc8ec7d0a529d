#include "app/features/calendar/services/calendar_page_data.h"

#include <algorithm>
#include <limits>

namespace orvo {

namespace {

bool searching(const QString& text)
{
    return !text.trimmed().isEmpty();
}

// An invalid moment sorts first, as it compares below every valid one.
qint64 dueTime(const QDateTime& when)
{
    return when.isValid() ? when.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

}  // namespace

const std::vector<Task>& CalendarPageData::visibleTasks(const TaskFilters& filters, const QString& searchText) const
{
    if (searching(searchText)) return searchResults;
    return filters.any() ? filteredTasks : allTasks;
}

void CalendarPageData::derive(const TaskFilters& filters, const QString& searchText)
{
    filteredTasks = filters.any() ? calendar_filters::apply(allTasks, filters) : std::vector<Task>{};
    deriveSearch(filters, searchText);
}

void CalendarPageData::deriveSearch(const TaskFilters& filters, const QString& searchText)
{
    searchResults = searching(searchText) ? calendar_filters::search(allTasks, searchText) : std::vector<Task>{};
    const std::vector<Task>& tasks = visibleTasks(filters, searchText);
    indexedTasks = &tasks == &searchResults ? IndexedTasks::searched
                   : &tasks == &filteredTasks ? IndexedTasks::filtered
                                              : IndexedTasks::all;
    dayIndex = CalendarDayIndex(orderEvents, tasks);
}

std::vector<OrderEvent> CalendarPageData::eventsFor(const QDate& day) const
{
    const std::vector<Task>& tasks = indexedTasks == IndexedTasks::searched  ? searchResults
                                     : indexedTasks == IndexedTasks::filtered ? filteredTasks
                                                                             : allTasks;
    return dayIndex.eventsFor(day, orderEvents, tasks);
}

void CalendarPageData::deriveDueTimes()
{
    openDueTimes.clear();
    for (const OrderEvent& order : orderEvents)
        if (!order.isCompleted && !order.isCancelled && !order.isPostponed) openDueTimes.push_back(dueTime(order.dateTime));
    for (const Task& task : allTasks)
        if (!task.isCompleted && !task.isCancelled) openDueTimes.push_back(dueTime(task.dateTime));
    std::sort(openDueTimes.begin(), openDueTimes.end());
}

std::size_t CalendarPageData::overdueCount(const QDateTime& now) const
{
    const auto end = std::lower_bound(openDueTimes.begin(), openDueTimes.end(), dueTime(now));
    return std::size_t(end - openDueTimes.begin());
}

}  // namespace orvo
