/*
 * Derives the actions a task offers from its flags and carries out completing, cancelling and
 * deleting through a TaskService made for each call. Completing and cancelling write a changed
 * copy of the stored task, while the messages they return follow the task as it was shown.
 */
#include "app/features/calendar/services/task_actions.h"

#include "app/features/calendar/services/task_date_format.h"
#include "app/features/calendar/services/task_service.h"

namespace orvo {

QStringList TaskActions::available(const Task& task)
{
    // Cancelled outweighs completed: a task with both flags offers deletion alone. An open task
    // offers four actions, a completed one deletion and reopening.
    QStringList actions;
    const bool open = !task.isCancelled && !task.isCompleted;
    if (open) actions << QStringLiteral("Cancel Task") << QStringLiteral("Postpone Task");
    actions << QStringLiteral("Delete Task");
    if (open) actions << QStringLiteral("Mark Complete");
    if (task.isCompleted && !task.isCancelled) actions << QStringLiteral("Mark Incomplete");
    return actions;
}

QString TaskActions::cancellationRecord(const QString& description, const QDateTime& now)
{
    return QStringLiteral("[%1] Cancelled\n").arg(TaskDateFormat::format(now, QStringLiteral("MMM d, h:mm a"))) +
           description;
}

QString TaskActions::toggleComplete(const Task& task)
{
    // The shown task decides which way; the write starts from the stored one,
    // which may hold an edit made since the task was shown.
    TaskService service(db_);
    service.updateTask(service.currentTask(task.id).copyWith({.isCompleted = !task.isCompleted}));
    return task.isCompleted ? QStringLiteral("Task marked as incomplete") : QStringLiteral("Task marked as complete");
}

QString TaskActions::cancel(const Task& task, const QDateTime& now)
{
    TaskService service(db_);
    // The record goes in front of the stored description, not the shown one, so text edited since
    // the task was shown is kept.
    const Task current = service.currentTask(task.id);
    service.updateTask(
        current.copyWith({.description = cancellationRecord(current.description, now), .isCancelled = true}));
    return QStringLiteral("Task \"%1\" has been cancelled").arg(task.title);
}

QString TaskActions::remove(const Task& task, DeleteScope scope)
{
    // asksForSeries() also guards the dereference below. A series request for a task without a key
    // falls through and deletes that task alone.
    if (scope == DeleteScope::series && asksForSeries(task)) {
        TaskService(db_).deleteRecurringTaskSeries(*task.recurringParentId);
        return QStringLiteral("All tasks in series deleted successfully");
    }
    TaskService(db_).deleteTask(task.id);
    return QStringLiteral("Task deleted successfully");
}

}  // namespace orvo
