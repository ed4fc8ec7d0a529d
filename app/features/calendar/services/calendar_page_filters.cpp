/*
 * Copies the tasks that pass the set filters, or that contain a query, into new lists; sort alone
 * reorders the list it is given. Filtering and searching are independent, so a search covers
 * whatever list is passed in. The two list choices are stored as enumerator numbers through one
 * shared reader and one shared writer. Both signal trouble by exceptions, which are caught and
 * logged before they reach the caller.
 */
#include "app/features/calendar/services/calendar_page_filters.h"

#include "app/core/app_logger.h"
#include "app/core/preferences.h"
#include "app/utils/search_text.h"

#include <QSettings>

#include <algorithm>
#include <stdexcept>

namespace orvo::calendar_filters {

namespace {

bool passes(const Task& task, const TaskFilters& filters)
{
    // none_of is true for an empty list, so a task without contacts fails once a contact is asked
    // for.
    if (filters.contactId
        && std::none_of(task.assignedContacts.begin(), task.assignedContacts.end(),
                        [&](const Contact& c) { return c.id == filters.contactId; }))
        return false;
    if (filters.studentId && task.assignedStudentId != filters.studentId) return false;
    if (filters.priority && task.priority != filters.priority) return false;
    if (filters.category && task.category != filters.category) return false;
    // The first test asks whether the filter is set, the second reads its value: a filter set to
    // false keeps the open tasks.
    if (filters.completed && task.isCompleted != *filters.completed) return false;
    return true;
}

// Expects a query already lower-cased and trimmed, as search passes it. Each text is tested alone,
// so a query cannot run from the title into the description.
bool matches(const Task& task, const QString& query)
{
    QStringList names;
    for (const Contact& c : task.assignedContacts) names << c.name;
    for (const QString& text : {task.title, task.description, task.category.value_or(QString()),
                                names.join(QLatin1Char(' '))})
        if (searchTextContains(text, query)) return true;
    return false;
}

// The stored index in [0, last]; throws on anything else.
int readIndex(const char* key, int last)
{
    const auto settings = Preferences::open();
    if (settings->status() != QSettings::NoError) throw std::runtime_error("The preference store cannot be read");
    const QVariant value = settings->value(QLatin1String(key));
    // With nothing stored the first enumerator is chosen, not the caller's current choice:
    // ascending, or no grouping.
    if (!value.isValid()) return 0;
    bool ok = false;
    const qint64 index = value.toString().trimmed().toLongLong(&ok);
    if (!ok || index < 0 || index > last)
        throw std::runtime_error("\"" + value.toString().toStdString() + "\" is not a stored choice");
    return int(index);
}

// The stored choice, or `current` (the failure logged) when it cannot be read.
template <typename Choice>
Choice loadChoice(const char* key, int last, Choice current, const char* errorMessage)
{
    try {
        // The cast relies on the range check in readIndex, so `last` must be the highest
        // enumerator; adding one means raising the limit passed by the loader.
        return Choice(readIndex(key, last));
    } catch (const std::exception& error) {
        AppLogger::e(QString::fromLatin1(errorMessage), error);
        return current;
    }
}

void writeIndex(const char* key, int index, const char* errorMessage)
{
    try {
        const auto settings = Preferences::open();
        settings->setValue(QLatin1String(key), index);
        // setValue may leave the change in memory; sync writes it out, so that status() can report
        // a failed write.
        settings->sync();
        if (settings->status() != QSettings::NoError) throw std::runtime_error("The preference store cannot be written");
    } catch (const std::exception& error) {
        AppLogger::e(QString::fromLatin1(errorMessage), error);
    }
}

}  // namespace

std::vector<Task> apply(const std::vector<Task>& tasks, const TaskFilters& filters)
{
    std::vector<Task> kept;
    std::copy_if(tasks.begin(), tasks.end(), std::back_inserter(kept),
                 [&](const Task& t) { return passes(t, filters); });
    return kept;
}

std::vector<Task> search(const std::vector<Task>& tasks, const QString& text)
{
    const QString query = text.trimmed().toLower();
    if (query.isEmpty()) return {};
    std::vector<Task> found;
    std::copy_if(tasks.begin(), tasks.end(), std::back_inserter(found),
                 [&](const Task& t) { return matches(t, query); });
    return found;
}

void sort(std::vector<Task>& tasks, TaskSortOrder order)
{
    // Descending swaps the operands instead of negating the result, which keeps the comparison
    // strict and leaves full ties in input order both ways. At the same time, titles A and B come
    // as A, B ascending and B, A descending.
    std::stable_sort(tasks.begin(), tasks.end(), [order](const Task& a, const Task& b) {
        const Task& x = order == TaskSortOrder::ascending ? a : b;
        const Task& y = order == TaskSortOrder::ascending ? b : a;
        if (x.dateTime != y.dateTime) return x.dateTime < y.dateTime;
        return x.title < y.title;
    });
}

TaskSortOrder loadSortOrder(TaskSortOrder current)
{
    return loadChoice(kSortOrderKey, 1, current, "Error loading sort preference");
}

TaskGroupingType loadGrouping(TaskGroupingType current)
{
    return loadChoice(kGroupingKey, 3, current, "Error loading grouping preference");
}

void saveSortOrder(TaskSortOrder order)
{
    writeIndex(kSortOrderKey, int(order), "Error saving sort preference");
}

void saveGrouping(TaskGroupingType grouping)
{
    writeIndex(kGroupingKey, int(grouping), "Error saving grouping preference");
}

std::vector<Contact> matchingContacts(const std::vector<Contact>& contacts, const QString& text)
{
    // Lower-cased but not trimmed, unlike the query in search.
    const QString query = text.toLower();
    std::vector<Contact> kept;
    for (const Contact& c : contacts)
        if (query.isEmpty() || searchTextContains(c.name, query) || searchTextContains(c.position.value_or(QString()), query)
            || searchTextContains(c.company.value_or(QString()), query))
            kept.push_back(c);
    return kept;
}

}  // namespace orvo::calendar_filters
