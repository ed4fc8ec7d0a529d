/*
 * Builds the two configs the shared sync engine runs on, and adds the references from one task to
 * another. On a pull the three reference columns turn from server ids into local ids, and a task
 * naming one that has not arrived is parked; once the pull is over, parked tasks are read again
 * from the server and settled. So if task 12 names task 15 and 15 comes later in the same pull, 12
 * is completed at the end of it. On a push the columns are turned back into server ids after the
 * statement is built.
 */
#include "app/services/sync/task_sync_services.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/tables/planning_tables.h"
#include "app/services/sync/calendar_sync_service.h"
#include "app/services/sync/catalogue_sync_services.h"
#include "app/services/sync/integer_server_ids.h"
#include "app/services/sync/parked_rows.h"
#include "app/services/sync/postgres_contacts_sync_service.h"
#include "app/services/sync/school_sync_services.h"
#include "app/services/sync/school_sync_support.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/sync_refusals.h"
#include "app/services/sync/sync_sql.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"

#include <pqxx/transaction>

namespace orvo {

namespace {

// The columns holding another task's id as decimal text.
const QStringList kTaskReferences = {QStringLiteral("original_task_id"), QStringLiteral("postponed_from_task_id"),
                                     QStringLiteral("recurring_parent_id")};

// A task id kept as text; "", 0 and "abc" name no task.
std::optional<qint64> taskNumber(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return std::nullopt;
    // " 42 " gives 42, while "-3" parses but fails the test for a positive number. A microsecond
    // stamp such as 1700000000000000 fits qint64 and passes too, so callers still have to look the
    // row up.
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    return ok && n > 0 ? std::optional<qint64>(n) : std::nullopt;
}

// Maps a server id to this file's own row id. An empty result means that no task with that server
// id is stored here.
std::optional<qint64> localTask(sql::Connection& c, qint64 serverId)
{
    return school_sync::localInteger(c, "SELECT id FROM tasks WHERE remote_id = ? LIMIT 1", sql::SqlValue(serverId));
}

// The series key names a task only sometimes: the creation dialog keys a
// series by a microsecond stamp that is no row's id. A key that names no
// task travels as it is; sent or pulled as a reference it became NULL at the
// first sync, and the series fell apart into single tasks on every device.
const QString kSeriesKey = QStringLiteral("recurring_parent_id");

// What stands in a column whose reference did not resolve: the series key as it is, nothing for the others.
QVariant unresolved(const QString& column, const QVariant& value)
{
    // An empty result becomes NULL in the column. A filled series key is carried on as text, so a
    // stamp comes out digit for digit.
    if (column != kSeriesKey || !value.isValid() || value.isNull() || value.toString().isEmpty()) return {};
    return value.toString();
}

// A pulled task's references as local ids; one to a task not here yet is left empty and noted.
SyncRow localTaskReferences(sql::Connection& c, SyncRow row)
{
    // One flag serves the whole row: the note is kept per task, not per column, and settling reads
    // all three references again.
    bool waiting = false;
    for (const QString& column : kTaskReferences) {
        const auto server = taskNumber(row.value(column));
        const auto local = server ? localTask(c, *server) : std::nullopt;
        if (server && !local) waiting = true;
        // A task with server id 50 that is row 7 here puts "7" in the column. The insert runs for
        // each of the three columns, so a text that names no task, such as "abc", is cleared
        // unless it is the series key.
        row.insert(column, local ? QVariant(QString::number(*local)) : unresolved(column, row.value(column)));
    }
    // Parked under the server's id, because settleWaitingReferences asks the server by that id. A
    // series stamp is parked as well: it reads as a number and has no row here, and only the
    // settling learns that the server holds no such task.
    if (waiting)
        ParkedRows(c).park(QString::fromLatin1(TaskSyncService::kWaitingReferences),
                           row.value(QStringLiteral("remote_id")).toString(), QStringLiteral("a task it names is not here yet"));
    return row;
}

// A local task reference as the server's id of that task (every task to be
// sent holds one already); a series key that names no task goes as it is.
QVariant serverTaskReference(sql::Connection& c, const QString& column, const QVariant& local)
{
    const auto id = taskNumber(local);
    if (!id) return unresolved(column, local);
    // A stamp gets past taskNumber, so the row's existence decides. With no task of that id here,
    // the series key goes out unchanged and the other two columns go out empty.
    if (!c.queryValue("SELECT 1 FROM tasks WHERE id = ?", {sql::SqlValue(*id)})) return unresolved(column, local);
    const auto server = school_sync::localInteger(c, "SELECT remote_id FROM tasks WHERE id = ?", sql::SqlValue(*id));
    // A task here that has no server id gives an empty value. Its local id must not go out
    // instead, as the same number can belong to another task on the server.
    return server ? QVariant(QString::number(*server)) : QVariant();
}

// Runs in the constructor's initializer list, before the base is built, so `self` may only be
// stored in the hooks here, not called. The steps are ordered too: the reference positions are
// taken and buildPushSql is set after integer_ids::apply has worked on the config.
SyncTableConfig taskConfig(AppDatabase& db, BaseSyncService* self)
{
    SyncTableConfig c;
    c.localTableName = QStringLiteral("tasks");
    c.remoteTable = QStringLiteral("public.tasks");
    c.localTable = &db::TasksTable::info();
    c.columns = syncColumns({"id=remote_id", "title", "description", "task_date_time", "is_completed", "is_cancelled",
                           "color", "priority", "category", "assigned_student_id", "is_postponed", "original_task_id",
                           "postponed_from_task_id", "duration_minutes", "is_recurring", "recurring_days",
                           "recurring_occurrences", "recurring_end_date", "recurring_parent_id", "attachment_names",
                           "attachment_data", "attachment_types", "calendar_id", "updated_at", "deleted_at"});
    c.dateColumns = QSet<QString>{QStringLiteral("task_date_time"), QStringLiteral("recurring_end_date"),
                                  QStringLiteral("updated_at"), QStringLiteral("deleted_at")};
    c.onPushRecordError = SyncRefusals::setAsideHook(c.localTableName);
    // The three attachment lists pair by position.
    c.mergedTogether = {{QStringLiteral("attachment_names"), QStringLiteral("attachment_data"),
                         QStringLiteral("attachment_types")}};
    c.foreignKeys.emplace(QStringLiteral("assigned_student_id"), foreignKeyRef("student", "students"));
    c.foreignKeys.emplace(QStringLiteral("calendar_id"), foreignKeyRef("calendar", "calendars"));
    // The hooks outlive this call and keep this pointer, so the AppDatabase has to outlive the
    // service.
    AppDatabase* database = &db;
    integer_ids::apply(c, db,
                       {c.remoteTable, c.localTableName, {}, {},
                        {{QStringLiteral("assigned_student_id"), QStringLiteral("students")},
                         {QStringLiteral("calendar_id"), QStringLiteral("calendars")}}},
                       [database](const SyncRow& row) -> std::optional<SyncRow> {
                           return localTaskReferences(database->connection(), row);
                       });
    // Where the reference columns stand in the column list: 11, 12 and 18 as listed above, counted
    // from 0. The same numbers index the statement's params, so this relies on _buildPushSql
    // giving each column one parameter in list order.
    std::vector<std::pair<QString, int>> at;
    for (int i = 0; i < c.columns.size(); ++i)
        if (kTaskReferences.contains(c.columns[i].local)) at.emplace_back(c.columns[i].local, i);
    // A task whose calendar or pupil cannot reach the server waits, unsent.
    c.buildPushSql = [database, at,
                      build = integer_ids::holdBackUnsentReferences(
                          [self](const SyncRow& row, const SyncRow& fks) { return self->_buildPushSql(row, fks); },
                          {QStringLiteral("assigned_student_id"), QStringLiteral("calendar_id")})](const SyncRow& row,
                                                                                                   const SyncRow& fks) {
        PushStatement statement = build(row, fks);
        // A row held back comes as an empty statement, so there are no parameters to replace.
        if (statement.sql.isEmpty()) return statement;
        // The server id is worked out from the row's local value and then written over the
        // parameter the engine had put there.
        for (const auto& [column, index] : at)
            statement.params[index] = serverTaskReference(database->connection(), column, row.value(column));
        return statement;
    };
    return c;
}

// Like taskConfig, this runs before the base is built and may only store `self`.
SyncTableConfig linkConfig(AppDatabase& db, BaseSyncService* self)
{
    SyncTableConfig c;
    c.localTableName = QStringLiteral("task_contacts");
    c.remoteTable = QStringLiteral("public.task_contacts");
    c.localTable = &db::TaskContactsTable::info();
    c.columns = syncColumns({"id=remote_id", "task_id", "contact_id", "created_at", "updated_at", "deleted_at"});
    c.dateColumns = QSet<QString>{QStringLiteral("created_at"), QStringLiteral("updated_at"), QStringLiteral("deleted_at")};
    c.onPushRecordError = SyncRefusals::setAsideHook(c.localTableName);
    c.foreignKeys.emplace(QStringLiteral("task_id"), foreignKeyRef("task", "tasks"));
    c.foreignKeys.emplace(QStringLiteral("contact_id"), foreignKeyRef("contact", "contacts"));
    AppDatabase* database = &db;
    const QString task = QStringLiteral("task_id"), contact = QStringLiteral("contact_id");
    // Only the task is listed for id mapping. The contact id is looked up below just as it was
    // pulled, so it has to be the same on the server and in this file.
    integer_ids::apply(c, db, {c.remoteTable, c.localTableName, {task, contact}, {}, {{task, QStringLiteral("tasks")}}},
                       [database, contact](const SyncRow& row) -> std::optional<SyncRow> {
                           const QString id = row.value(contact).toString();
                           if (!database->connection().queryValue("SELECT 1 FROM contacts WHERE id = ?", {id})) {
                               AppLogger::w(QStringLiteral("Task link waits for its contact %1").arg(id));
                               return std::nullopt;
                           }
                           return row;
                       });
    // Set after integer_ids::apply, so this builder is the one that stays in the config. The
    // wrapper keeps back a link whose task or contact has no server side yet.
    c.buildPushSql = integer_ids::holdBackUnsentReferences(
        [self, task, contact](const SyncRow& row, const SyncRow& fks) {
            PushStatement statement = self->_buildPushSql(row, fks);
            // A link's task and contact are what it is: an update never moves it.
            statement.keepOnUpdate = QStringList{task, contact};
            return statement;
        },
        {task, contact});
    return c;
}

}  // namespace

// The last argument finds the service for a referenced table. It is a lambda because the members
// serviceFor fills do not exist yet while the base is being built.
TaskSyncService::TaskSyncService(AppDatabase& db)
    : BaseSyncService(db, QStringLiteral("tasks"), taskConfig(db, this), [this](const QString& key) { return serviceFor(key); })
{
}

// Defined here, where the calendar and pupil services are complete types: unique_ptr cannot delete
// what the header only declares.
TaskSyncService::~TaskSyncService() = default;

// Each service is made on first use and kept, so a pull and the push after it share one. Any other
// key gives nullptr.
BaseSyncService* TaskSyncService::serviceFor(const QString& entityKey)
{
    if (entityKey == QLatin1String("calendars")) {
        if (!calendars_) calendars_ = std::make_unique<CalendarSyncService>(db());
        return calendars_.get();
    }
    if (entityKey == QLatin1String("students")) {
        if (!students_) students_ = std::make_unique<StudentSyncService>(db());
        return students_.get();
    }
    return nullptr;
}

void TaskSyncService::pull()
{
    // A task made on another device names its calendar and pupil: they come first.
    if (SyncConnection::signedInDatabase()) {
        // Neither pointer is checked because serviceFor answers both keys; a key renamed there has
        // to be renamed here.
        serviceFor(QStringLiteral("calendars"))->pull();
        serviceFor(QStringLiteral("students"))->pull();
    }
    BaseSyncService::pull();
    // Asked again because the answer may have changed during a long pull, and settling opens a
    // server connection of its own.
    if (SyncConnection::signedInDatabase()) settleWaitingReferences();
}

// The references are read again from the server, since the row here may have been stored without
// them. Each parked task then has one of two ends: its note is released, or it is parked again for
// a later pull.
void TaskSyncService::settleWaitingReferences()
{
    auto& c = db().connection();
    ParkedRows parked(c);
    const QString entity = QString::fromLatin1(kWaitingReferences);
    const QStringList ids = parked.due(entity);
    if (ids.isEmpty()) return;
    const auto remote = SyncConnection::open();
    // The server is read to the end and its transaction closed before the local one opens, so no
    // local transaction stays open while the network is waited for.
    pqxx::read_transaction tx(*remote);
    // Field 0 is the task's id, 1 to 3 are the references in the order of kTaskReferences, and 4
    // lists those of them the server holds. Parked ids 12 and 15 go out as the one array parameter
    // {12,15}.
    const auto rows = sync_sql::exec(tx,
                                     QStringLiteral("SELECT t.id::text, t.original_task_id, t.postponed_from_task_id, "
                                                    "t.recurring_parent_id, ARRAY(SELECT r.id::text FROM public.tasks r "
                                                    "WHERE r.id::text IN (t.original_task_id, t.postponed_from_task_id, "
                                                    "t.recurring_parent_id))::text FROM public.tasks t "
                                                    "WHERE t.id::text = ANY($1::text[])"),
                                     {(QLatin1Char('{') + ids.join(QLatin1Char(',')) + QLatin1Char('}')).toStdString()});
    tx.commit();
    QSet<QString> found;
    sql::Transaction transaction(c);
    for (const auto& row : rows) {
        const QString id = QString::fromUtf8(row[0].c_str());
        found.insert(id);
        const QString held = QString::fromUtf8(row[4].c_str());
        // The array arrives as text: "{15,18}" loses its braces and splits into 15 and 18, and
        // "{}" gives an empty list.
        const QStringList onServer = held.mid(1, held.size() - 2).split(QLatin1Char(','), Qt::SkipEmptyParts);
        sql::Args args;
        bool waiting = false;
        // Field i, kTaskReferences[i - 1] and the i-th placeholder of the UPDATE all mean the same
        // column; reordering one means reordering all three.
        for (int i = 1; i <= 3; ++i) {
            const QVariant value = row[i].is_null() ? QVariant() : QVariant(QString::fromUtf8(row[i].c_str()));
            const auto server = taskNumber(value);
            const auto local = server ? localTask(c, *server) : std::nullopt;
            // A task the server does not hold names none; one it holds that is not here yet still waits.
            if (server && !local && onServer.contains(QString::number(*server))) waiting = true;
            // A stamp unknown to the server is kept as text here, while the other two columns
            // become NULL. Once a reference waits the values no longer matter, because the UPDATE
            // is skipped.
            const QVariant kept = unresolved(kTaskReferences[i - 1], value);
            args.push_back(local  ? sql::SqlValue(QString::number(*local))
                           : kept.isValid() && !waiting ? sql::SqlValue(kept.toString())
                                                        : sql::SqlValue());
        }
        args.push_back(sql::SqlValue(id.toLongLong()));
        // A task edited here meanwhile waits for its push; written as the sync writes, not as an edit.
        const bool stored = !waiting && c.execute("UPDATE tasks SET original_task_id = ?, postponed_from_task_id = ?, "
                                                  "recurring_parent_id = ?, is_pushed = 1 WHERE remote_id = ? AND is_pushed = 1",
                                                  args) > 0;
        if (stored)
            parked.release(entity, id);
        else
            parked.park(entity, id, QStringLiteral("a task it names is not here yet"));
    }
    // A parked task the server did not return no longer exists there, so its note has nothing left
    // to wait for.
    for (const QString& id : ids)
        if (!found.contains(id)) parked.release(entity, id);
    transaction.commit();
    // Sent after the commit, so a list that reads again on this signal finds the settled ids.
    emit tablesChanged({QStringLiteral("tasks")});
}

TaskContactSyncService::TaskContactSyncService(AppDatabase& db)
    : BaseSyncService(db, QStringLiteral("task_contacts"), linkConfig(db, this),
                      [this](const QString& key) { return serviceFor(key); })
{
}

TaskContactSyncService::~TaskContactSyncService() = default;

BaseSyncService* TaskContactSyncService::serviceFor(const QString& entityKey)
{
    // This is not the instance the tasks step builds. Pulling through it also pulls calendars and
    // pupils and settles waiting references.
    if (entityKey == QLatin1String("tasks")) {
        if (!tasks_) tasks_ = std::make_unique<TaskSyncService>(db());
        return tasks_.get();
    }
    // The contacts service belongs to catalogue_, so the returned pointer is good for as long as
    // this service lives.
    if (entityKey == QLatin1String("contacts")) {
        if (!catalogue_) catalogue_ = std::make_unique<CatalogueSyncServices>(db(), SyncClashResolver{});
        return &catalogue_->contacts();
    }
    return nullptr;
}

}  // namespace orvo

#include "moc_task_sync_services.cpp"
