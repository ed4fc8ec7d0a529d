// How the calendar page narrows, searches and orders its tasks, and the two
// stored list choices (sort order, grouping). Filters and search act on
// tasks only; orders and attendance items are never narrowed. Pure functions
// except the preference reads and writes (UI thread).
#pragma once

#include "app/features/calendar/models/task.h"

#include <QString>

#include <optional>
#include <vector>

namespace orvo {

enum class TaskGroupingType { none = 0, category = 1, date = 2, contact = 3 };
enum class TaskSortOrder { ascending = 0, descending = 1 };

// Each filter, when set, keeps only the tasks that pass it.
struct TaskFilters {
    std::optional<QString> contactId;
    std::optional<qint64> studentId;
    std::optional<QString> priority;  // exact, case-sensitive
    std::optional<QString> category;  // exact, case-sensitive
    std::optional<bool> completed;

    [[nodiscard]] bool any() const { return contactId || studentId || priority || category || completed; }
    bool operator==(const TaskFilters&) const = default;
};

namespace calendar_filters {

// The tasks that pass every set filter, in their order.
[[nodiscard]] std::vector<Task> apply(const std::vector<Task>& tasks, const TaskFilters& filters);
// The tasks whose title, description, category or assigned contact names
// (joined with single spaces) contain the trimmed text, ignoring case. A
// blank text finds nothing.
[[nodiscard]] std::vector<Task> search(const std::vector<Task>& tasks, const QString& text);
// The contacts whose name, position or company contains the text, ignoring
// case; a blank text keeps all.
[[nodiscard]] std::vector<Contact> matchingContacts(const std::vector<Contact>& contacts, const QString& text);
// By date-time, then title, in the order or its reverse; stable.
void sort(std::vector<Task>& tasks, TaskSortOrder order);

// The stored choices; an unreadable or unknown value is logged and `current` kept.
inline constexpr char kSortOrderKey[] = "task_sort_order";
inline constexpr char kGroupingKey[] = "task_grouping_type";
[[nodiscard]] TaskSortOrder loadSortOrder(TaskSortOrder current);
[[nodiscard]] TaskGroupingType loadGrouping(TaskGroupingType current);
// A failed write is logged, never thrown.
void saveSortOrder(TaskSortOrder order);
void saveGrouping(TaskGroupingType grouping);

}  // namespace calendar_filters

}  // namespace orvo
