// Hand-written reads and writes of scheduled orders, tasks, the contacts
// linked to tasks, and calendars.
#pragma once

#include "app/data/tables/app_database_base.h"
#include "app/data/tables/planning_tables.h"
#include "app/data/tables/sales_tables.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace orvo {

class PlanningQueries {
public:
    explicit PlanningQueries(db::AppDatabaseBase& db) : db_(db) {}

    // Every scheduled order, deleted and cancelled ones included.
    [[nodiscard]] std::vector<db::OrderEvent> getAllOrderEvents() const;
    qint64 addOrderEvent(const db::OrderEventsCompanion& companion);
    // Writes the present columns; a companion that marks the row for push
    // without a time of its own moves updated_at to now (so does updateTask).
    int updateOrderEvent(qint64 id, db::OrderEventsCompanion companion);

    // Tasks that are not soft-deleted.
    [[nodiscard]] std::vector<db::Task> getAllTasks() const;
    [[nodiscard]] std::optional<db::Task> getTaskById(qint64 id) const;
    [[nodiscard]] std::vector<db::Task> getTasksByCalendar(qint64 calendarId) const;
    qint64 addTask(const db::TasksCompanion& companion);
    int updateTask(qint64 id, db::TasksCompanion companion);
    // Soft delete and unassigning, marked for both syncs with updated_at now.
    int deleteTask(qint64 id);
    int clearTaskStudentId(qint64 id);

    // Links are soft-deleted so a removal reaches the other devices; the
    // readers skip removed links, and linking a removed contact again revives
    // its row (a contact is linked to a task at most once).
    [[nodiscard]] std::vector<db::TaskContact> getTaskContacts(qint64 taskId) const;
    [[nodiscard]] std::vector<db::TaskContact> getContactTasks(const QString& contactId) const;
    qint64 addTaskContact(const db::TaskContactsCompanion& companion);
    int deleteTaskContact(qint64 taskId, const QString& contactId);
    int deleteAllTaskContacts(qint64 taskId);
    // One transaction: links of contacts still listed stay as they are,
    // others are removed, new ones added; contacts that do not exist are
    // skipped. Returns the contacts linked afterwards, in the given order.
    QStringList setTaskContacts(qint64 taskId, const QStringList& contactIds);

    [[nodiscard]] std::vector<db::Calendar> getAllCalendars() const;
    qint64 addCalendar(const db::CalendarsCompanion& companion);

private:
    db::AppDatabaseBase& db_;
};

}  // namespace orvo
