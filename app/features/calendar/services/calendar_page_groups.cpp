/*
 * Turns orders and tasks into the rows of a grouped list in three steps: listedEntries picks the
 * entries, group gathers and sorts them, and rows flattens the groups. Tasks travel as order
 * items, so their kind is read back from the id prefix, and their category and assignees are
 * looked up by the number behind it.
 */
#include "app/features/calendar/services/calendar_page_groups.h"

#include "app/features/calendar/services/calendar_page_items.h"

#include <QHash>

#include <algorithm>

namespace orvo::calendar_groups {

namespace {

// The result refers either into the task list behind the map or to the static stand-by, which is
// why the latter must outlive the call. An id with no task in the map gets the stand-by and so
// groups under WORK by category.
const Task& taskBehind(const OrderEvent& entry, const QHash<qint64, const Task*>& tasks)
{
    static const Task standBy = [] {
        Task t;
        t.priority = QStringLiteral("medium");
        t.category = QStringLiteral("work");
        return t;
    }();
    // std::size counts the closing zero of the prefix array: for a prefix of five characters it
    // gives 6, and the number starts at position 5.
    const qint64 id = entry.id.mid(int(std::size(calendar_items::kTaskPrefix)) - 1).toLongLong();
    const Task* task = tasks.value(id, nullptr);
    return task ? *task : standBy;
}

// Looks at the local hour and not the day, so 9 AM entries of two different days share a band. A
// band includes its first hour and excludes its last: 12:00 is afternoon, 22:00 is night.
QString timeBand(const QDateTime& when)
{
    const int h = when.toLocalTime().time().hour();
    if (h >= 6 && h < 12) return QStringLiteral("Morning (6 AM - 12 PM)");
    if (h >= 12 && h < 18) return QStringLiteral("Afternoon (12 PM - 6 PM)");
    if (h >= 18 && h < 22) return QStringLiteral("Evening (6 PM - 10 PM)");
    return QStringLiteral("Night (10 PM - 6 AM)");
}

QString groupName(const OrderEvent& entry, TaskGroupingType grouping, const QHash<qint64, const Task*>& tasks)
{
    const bool attendance = entry.id.startsWith(QLatin1String(calendar_items::kAttendancePrefix));
    const bool task = entry.id.startsWith(QLatin1String(calendar_items::kTaskPrefix));
    switch (grouping) {
    case TaskGroupingType::none: return QStringLiteral("All Tasks");
    case TaskGroupingType::date: return timeBand(entry.dateTime);
    case TaskGroupingType::category:
        if (attendance) return QStringLiteral("ATTENDANCE EVENTS");
        if (task) return taskBehind(entry, tasks).category.value_or(QStringLiteral("work")).toUpper();
        return QStringLiteral("SCHEDULED ORDERS");
    case TaskGroupingType::contact:
        if (attendance) return QStringLiteral("Attendance Events");
        if (task) {
            const Task& t = taskBehind(entry, tasks);
            // A task with several assignees goes into one group named after all of them, not into
            // one group per person.
            const QString names = t.assignedContactNames();
            return t.assignedContacts.empty() || names.isEmpty() ? QStringLiteral("Unassigned Tasks") : names;
        }
        if (entry.customer && !entry.customer->name.isEmpty()) return entry.customer->name;
        return QStringLiteral("Unknown Customer");
    }
    return QStringLiteral("All Tasks");
}

}  // namespace

std::vector<OrderEvent> listedEntries(const std::vector<OrderEvent>& orders, const std::vector<Task>& visibleTasks,
                                      const QDate& fromDay)
{
    std::vector<OrderEvent> entries;
    for (const OrderEvent& order : orders)
        if (order.dateTime.toLocalTime().date() >= fromDay) entries.push_back(order);
    for (const Task& task : visibleTasks)
        if (task.dateTime.toLocalTime().date() >= fromDay) entries.push_back(calendar_items::taskItem(task));
    return entries;
}

std::vector<CalendarEntryGroup> group(const std::vector<OrderEvent>& entries, const std::vector<Task>& allTasks,
                                      TaskGroupingType grouping, TaskSortOrder order)
{
    QHash<qint64, const Task*> tasks;
    // The map points into `allTasks`, which must stay unchanged during the call. For a repeated id
    // the first task wins.
    for (const Task& t : allTasks)
        if (!tasks.contains(t.id)) tasks.insert(t.id, &t);
    std::vector<CalendarEntryGroup> groups;
    // Holds positions in `groups` rather than pointers, as push_back may move the groups. Names X,
    // Y, X give X position 0 and Y position 1, and the third entry joins position 0.
    QHash<QString, std::size_t> index;
    for (const OrderEvent& entry : entries) {
        const QString name = groupName(entry, grouping, tasks);
        auto found = index.constFind(name);
        if (found == index.constEnd()) {
            found = index.insert(name, groups.size());
            groups.push_back({name, {}});
        }
        groups[*found].entries.push_back(entry);
    }
    // Sorting comes after gathering, so the sort direction does not change the order of the groups
    // themselves.
    for (CalendarEntryGroup& g : groups)
        std::stable_sort(g.entries.begin(), g.entries.end(), [order](const OrderEvent& a, const OrderEvent& b) {
            const OrderEvent& x = order == TaskSortOrder::ascending ? a : b;
            const OrderEvent& y = order == TaskSortOrder::ascending ? b : a;
            if (x.dateTime != y.dateTime) return x.dateTime < y.dateTime;
            return x.title < y.title;
        });
    return groups;
}

std::vector<CalendarListRow> rows(const std::vector<CalendarEntryGroup>& groups)
{
    // Rows hold indices into `groups` and fit that list alone. Groups of two and one entries give
    // five rows: header 0, its entries 0 and 1, header 1, its entry 0.
    std::vector<CalendarListRow> list;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        list.push_back({true, int(g), -1});
        for (std::size_t e = 0; e < groups[g].entries.size(); ++e) list.push_back({false, int(g), int(e)});
    }
    return list;
}

}  // namespace orvo::calendar_groups
