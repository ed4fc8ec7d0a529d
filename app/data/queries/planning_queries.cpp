/*
 * Stores scheduled orders, tasks, calendars and the links between tasks and contacts. Updates to
 * orders and tasks pass through markedForPush, while deletions and link changes reset the push
 * flags in their own SQL. Links are never erased here: removing one stamps deleted_at, and adding
 * it again clears that stamp. setTaskContacts builds on the single-link methods to bring a task to
 * a given list.
 */
#include "app/data/queries/planning_queries.h"

#include "app/data/queries/push_marks.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "app/data/tables/planning_tables.h"
#include "app/data/tables/sales_tables.h"

#include <utility>

namespace orvo {

std::vector<db::OrderEvent> PlanningQueries::getAllOrderEvents() const
{
    return db_.orderEvents().select();
}

qint64 PlanningQueries::addOrderEvent(const db::OrderEventsCompanion& companion)
{
    return db_.orderEvents().insert(companion);
}

int PlanningQueries::updateOrderEvent(qint64 id, db::OrderEventsCompanion companion)
{
    // The id argument replaces any id in the companion, so the update hits the row the caller
    // named.
    companion.id = id;
    return db_.orderEvents().updateByKey(markedForPush(std::move(companion)));
}

std::vector<db::Task> PlanningQueries::getAllTasks() const
{
    return db_.tasks().select(QStringLiteral("WHERE deleted_at IS NULL"));
}

std::optional<db::Task> PlanningQueries::getTaskById(qint64 id) const
{
    // Unlike the list readers, this has no deleted_at test, so a soft-deleted task is still found
    // by its id.
    return db_.tasks().findByKey(id);
}

std::vector<db::Task> PlanningQueries::getTasksByCalendar(qint64 calendarId) const
{
    return db_.tasks().select(QStringLiteral("WHERE calendar_id = ? AND deleted_at IS NULL"), {calendarId});
}

qint64 PlanningQueries::addTask(const db::TasksCompanion& companion)
{
    return db_.tasks().insert(companion);
}

int PlanningQueries::updateTask(qint64 id, db::TasksCompanion companion)
{
    companion.id = id;
    return db_.tasks().updateByKey(markedForPush(std::move(companion)));
}

int PlanningQueries::deleteTask(qint64 id)
{
    // One reading of the clock serves both columns, so the deletion and update times are equal.
    const sql::DateTime now = sql::DateTime::currentDateTime();
    return db_.connection().execute(
        "UPDATE tasks SET deleted_at = ?, updated_at = ?, is_pushed = 0, is_pushed_to_supabase = 0 WHERE id = ?",
        {now, now, id});
}

int PlanningQueries::clearTaskStudentId(qint64 id)
{
    return db_.connection().execute("UPDATE tasks SET assigned_student_id = NULL, updated_at = ?, is_pushed = 0, "
                                    "is_pushed_to_supabase = 0 WHERE id = ?",
                                    {sql::DateTime::currentDateTime(), id});
}

std::vector<db::TaskContact> PlanningQueries::getTaskContacts(qint64 taskId) const
{
    return db_.taskContacts().select(QStringLiteral("WHERE task_id = ? AND deleted_at IS NULL"), {taskId});
}

std::vector<db::TaskContact> PlanningQueries::getContactTasks(const QString& contactId) const
{
    return db_.taskContacts().select(QStringLiteral("WHERE contact_id = ? AND deleted_at IS NULL"), {contactId});
}

qint64 PlanningQueries::addTaskContact(const db::TaskContactsCompanion& companion)
{
    // Without both ids there is no pair to look up, so the companion goes straight to the insert.
    if (!companion.taskId.present() || !companion.contactId.present()) return db_.taskContacts().insert(companion);
    auto& c = db_.connection();
    sql::Transaction transaction(c);
    // Looks only for a removed link. The lookup and the write share a transaction, so they act on
    // the same state of the pair.
    const auto removed = c.queryValue("SELECT id FROM task_contacts WHERE task_id = ? AND contact_id = ? AND "
                                      "deleted_at IS NOT NULL",
                                      {companion.taskId.value(), companion.contactId.value()});
    qint64 id = 0;
    if (removed && !removed->isNull()) {
        id = removed->integer();
        // Reviving changes only the deletion, the update time and the push flag; other columns of
        // the companion are not written.
        c.execute("UPDATE task_contacts SET deleted_at = NULL, updated_at = ?, is_pushed = 0 WHERE id = ?",
                  {sql::DateTime::currentDateTime(), id});
    } else {
        id = db_.taskContacts().insert(companion);
    }
    transaction.commit();
    return id;
}

int PlanningQueries::deleteTaskContact(qint64 taskId, const QString& contactId)
{
    const sql::DateTime now = sql::DateTime::currentDateTime();
    // The deleted_at test keeps the time of an earlier removal and lets the result be 0 when no
    // live link was left.
    return db_.connection().execute("UPDATE task_contacts SET deleted_at = ?, updated_at = ?, is_pushed = 0 "
                                    "WHERE task_id = ? AND contact_id = ? AND deleted_at IS NULL",
                                    {now, now, taskId, contactId});
}

int PlanningQueries::deleteAllTaskContacts(qint64 taskId)
{
    const sql::DateTime now = sql::DateTime::currentDateTime();
    return db_.connection().execute("UPDATE task_contacts SET deleted_at = ?, updated_at = ?, is_pushed = 0 "
                                    "WHERE task_id = ? AND deleted_at IS NULL",
                                    {now, now, taskId});
}

// Works out the valid wanted contacts first, then removes, then adds. With A and B linked and the
// list B, C, C, X, where X has no contact row, linked becomes B, C; A is removed, B is left alone,
// C is added, and B, C is returned. An empty list removes every live link.
QStringList PlanningQueries::setTaskContacts(qint64 taskId, const QStringList& contactIds)
{
    auto& c = db_.connection();
    sql::Transaction transaction(c);
    QStringList linked;
    for (const QString& contactId : contactIds) {
        // A repeated id is taken once, at its first position.
        if (linked.contains(contactId)) continue;
        if (!c.queryValue("SELECT 1 FROM contacts WHERE id = ?", {contactId})) continue;
        linked.push_back(contactId);
    }
    // getTaskContacts returns a finished vector, so removing links inside the loop does not
    // disturb the iteration.
    for (const auto& link : getTaskContacts(taskId)) {
        if (!linked.contains(link.contactId)) deleteTaskContact(taskId, link.contactId);
    }
    for (const QString& contactId : linked) {
        const bool active = c.queryValue("SELECT 1 FROM task_contacts WHERE task_id = ? AND contact_id = ? AND "
                                         "deleted_at IS NULL",
                                         {taskId, contactId})
                                .has_value();
        // Links already live are passed over, so their update time and push flag do not change and
        // they are not sent again.
        if (!active) addTaskContact(db::TaskContactsCompanion::insert(taskId, contactId));
    }
    transaction.commit();
    return linked;
}

std::vector<db::Calendar> PlanningQueries::getAllCalendars() const
{
    return db_.calendars().select();
}

qint64 PlanningQueries::addCalendar(const db::CalendarsCompanion& companion)
{
    return db_.calendars().insert(companion);
}

}  // namespace orvo
