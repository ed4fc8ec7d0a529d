// The one place the task screens read and write tasks (`tasks` with their
// contact links in `task_contacts`). Every write happens whole in one
// transaction (a savepoint inside the caller's), marks the rows for both
// syncs and moves `updated_at`, so a newer-wins pull on another device does
// not overwrite it. Listings leave the attachment contents unread (names and
// types are there); `attachmentData` reads them when a file is saved, and an
// update from a listed task keeps them. Stateless over the database it is
// given; used on that database's thread.
#pragma once

#include "app/features/calendar/models/task.h"
#include "app/data/tables/planning_tables.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace orvo {

class AppDatabase;

class TaskService {
public:
    explicit TaskService(AppDatabase& db) : db_(db) {}

    // Tasks not deleted, in the database's order, with their contacts.
    // `storage` may be an emptied vector whose capacity the listing fills,
    // so a reload writes into memory already mapped.
    [[nodiscard]] std::vector<Task> getAllTasks(std::vector<Task> storage = {}) const;
    [[nodiscard]] std::vector<Task> getTasksByCalendar(qint64 calendarId, std::vector<Task> storage = {}) const;
    // One task not deleted, attachment contents included.
    [[nodiscard]] std::optional<Task> getTask(qint64 id) const;
    // The same as a listing reads it (contents unread), for a shown task to follow its row.
    [[nodiscard]] std::optional<Task> getListedTask(qint64 id) const;
    // The task as stored now, as a listing reads it: what a whole write-back
    // starts from, so an edit stored since a screen loaded is kept. Throws
    // "Task not found: <id>" when it is gone.
    [[nodiscard]] Task currentTask(qint64 id) const;
    // The stored attachment contents (Base64), none when the task has none.
    [[nodiscard]] std::optional<QStringList> attachmentData(qint64 id) const;

    // Stores the task and links its contacts (contacts that do not exist are
    // skipped); answers the row id. The task's own id is not stored.
    qint64 addTask(const Task& task);
    // Rewrites the row named by `task.id`; links of contacts still assigned
    // stay, removed ones are soft-deleted, new ones added, missing ones skipped.
    void updateTask(const Task& task);
    // Soft-deletes the task and its links.
    void deleteTask(qint64 id);
    // Every task of the series `key` (members and the task whose id is the key).
    void deleteRecurringTaskSeries(const QString& key);
    // A daily, weekly or monthly series of `count` tasks from `base.dateTime`
    // sharing one new series key; all stored or none. Answers the row ids.
    std::vector<qint64> createSeries(const Task& base, const QString& frequency, int count,
                                     const std::optional<QDateTime>& endDate = std::nullopt);
    // The weekday series of `base` (keyed by `base.id`); all stored or none.
    std::vector<qint64> createRecurringTasks(const Task& base, const std::optional<QDateTime>& endDate,
                                             std::optional<int> weeks, const std::vector<int>& weekdays);
    // Moves the task to `when` in place with a dated history line, marked
    // postponed when its day changes; answers its id. The row stays the one
    // task on every device: its links and assignees stay on it, and a move
    // or an assignee made on another device meanwhile merges into it (a
    // postponed copy with the original deleted made two tasks of one moved
    // on two devices, and lost what the other device added to the original).
    // Throws BusinessRuleError "Task not found: <id>" when no task has the id.
    QString postponeTask(qint64 id, const QDateTime& when, const QDateTime& now = QDateTime::currentDateTime());

    void addContactToTask(qint64 taskId, const QString& contactId);
    void removeContactFromTask(qint64 taskId, const QString& contactId);

    // Microseconds since the epoch: in-memory ids of tasks not stored yet and series keys.
    [[nodiscard]] static qint64 generateTaskId();
    [[nodiscard]] static Task convertDbTaskToTask(const db::Task& row, std::vector<Contact> contacts);
    // Every column but id, remote_id, updated_at, deleted_at and the sync
    // flags; absent values write NULL. A task whose contents were not read
    // leaves attachment_data out, so the stored contents stay.
    [[nodiscard]] static db::TasksCompanion convertTaskToDbTask(const Task& task);

private:
    [[nodiscard]] std::vector<Task> listed(const QString& where, const sql::Args& args,
                                           std::vector<Task> storage = {}) const;
    qint64 insertTask(const Task& task);
    void linkContacts(qint64 taskId, const std::vector<Contact>& contacts);
    [[nodiscard]] db::Task requireTask(qint64 id) const;

    AppDatabase& db_;
};

}  // namespace orvo
