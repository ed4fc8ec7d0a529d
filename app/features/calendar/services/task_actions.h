// What the task details offer and do: which actions a task shows, how a
// deletion is scoped, and the writes of completing, cancelling and
// deleting through TaskService. The dialogs ask and report; the texts here
// are the system's own, in English whatever the language.
#pragma once

#include "app/features/calendar/models/task.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace orvo {

class AppDatabase;

class TaskActions {
public:
    enum class DeleteScope { single, series };

    // Tooltips of the footer's action buttons, in their order.
    [[nodiscard]] static QStringList available(const Task& task);
    // An occurrence with a series key asks "This Task Only" or "Entire Series";
    // any other task (a recurring one without key too) is deleted alone.
    [[nodiscard]] static bool asksForSeries(const Task& task)
    {
        return task.isRecurring && task.recurringParentId.has_value();
    }
    // "[Mar 5, 9:12 AM] Cancelled", a line feed, then the old description.
    [[nodiscard]] static QString cancellationRecord(const QString& description, const QDateTime& now);

    explicit TaskActions(AppDatabase& db) : db_(db) {}
    // Each answers the success message the snackbar shows.
    QString toggleComplete(const Task& task);
    QString cancel(const Task& task, const QDateTime& now = QDateTime::currentDateTime());
    QString remove(const Task& task, DeleteScope scope = DeleteScope::single);

private:
    AppDatabase& db_;
};

}  // namespace orvo
