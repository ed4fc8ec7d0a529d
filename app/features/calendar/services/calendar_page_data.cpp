#include "app/features/calendar/services/calendar_page_data.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <optional>

namespace orvo {

namespace {

bool searching(const QString& text)
{
    return !text.trimmed().isEmpty();
}

// When moments fall due (ms since the epoch). Turning a local time into the
// epoch asks the C library, which checks the zone file each time; within a
// local day without a clock change one offset holds, so each such day is asked
// twice and its moments computed. An invalid moment sorts first, as it
// compares below every valid one.
class DueClock {
public:
    qint64 operator()(const QDateTime& when)
    {
        if (!when.isValid()) return std::numeric_limits<qint64>::min();
        if (when.timeSpec() != Qt::LocalTime) return when.toMSecsSinceEpoch();
        const QDate day = when.date();
        if (day != lastDay_) {  // rows mostly come in time order: the day before is the likely one
            auto found = offsets_.constFind(day);
            if (found == offsets_.constEnd()) found = offsets_.insert(day, steadyOffset(day));
            lastDay_ = day;
            lastOffset_ = *found;
        }
        if (!lastOffset_) return when.toMSecsSinceEpoch();
        return (day.toJulianDay() - kEpochDay) * kDayMs + when.time().msecsSinceStartOfDay() - qint64(*lastOffset_) * 1000;
    }

private:
    static constexpr qint64 kEpochDay = 2440588;  // 1 January 1970
    static constexpr qint64 kDayMs = 86400000;

    // The day's offset from UTC in seconds when it is the same from its first to its last moment.
    static std::optional<int> steadyOffset(const QDate& day)
    {
        const QDateTime first(day, QTime(0, 0));
        const QDateTime last(day, QTime(23, 59, 59, 999));
        if (!first.isValid() || !last.isValid() || first.offsetFromUtc() != last.offsetFromUtc()) return std::nullopt;
        return first.offsetFromUtc();
    }

    QHash<QDate, std::optional<int>> offsets_;
    QDate lastDay_;
    std::optional<int> lastOffset_;
};

qint64 dueTime(const QDateTime& when)
{
    return DueClock()(when);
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
    DueClock due;
    for (const OrderEvent& order : orderEvents)
        if (!order.isCompleted && !order.isCancelled && !order.isPostponed) openDueTimes.push_back(due(order.dateTime));
    for (const Task& task : allTasks)
        if (!task.isCompleted && !task.isCancelled) openDueTimes.push_back(due(task.dateTime));
    std::sort(openDueTimes.begin(), openDueTimes.end());
}

std::size_t CalendarPageData::overdueCount(const QDateTime& now) const
{
    const auto end = std::lower_bound(openDueTimes.begin(), openDueTimes.end(), dueTime(now));
    return std::size_t(end - openDueTimes.begin());
}

std::optional<qint64> CalendarPageData::nextDueAfter(const QDateTime& now) const
{
    const auto next = std::lower_bound(openDueTimes.begin(), openDueTimes.end(), dueTime(now));
    if (next == openDueTimes.end()) return std::nullopt;
    return *next;
}

}  // namespace orvo
