/*
 * Moves tasks between the local SQLite file and the server's `public.tasks`, swapping local and
 * server ids in each reference to another task, a student or a calendar. The pull reads rows
 * changed since the stored cursor from one snapshot, applies them in short local transactions,
 * parks those whose student or calendar could not be fetched, and then retries parked rows that
 * were due. The push reserves a server id, records it locally and upserts the row under it. A
 * missing referenced task is fetched or sent through the same methods, so they call themselves;
 * `fetching_` and `sending_` hold the ids in progress to stop circles and limit depth. Both
 * directions finish with the contact links, which need their tasks in place.
 */
#include "app/services/sync/postgres_task_sync_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "app/services/remote/named_query.h"
#include "app/services/sync/parked_retry.h"
#include "app/services/sync/parked_rows.h"
#include "app/services/sync/calendar_sync_service.h"
#include "app/services/sync/pull_cursor.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_sql.h"
#include "app/services/sync/sync_values.h"
#include "app/services/sync/watermark_store.h"
#include "app/services/sync/push_mark.h"

#include <QElapsedTimer>

#include <pqxx/transaction>

namespace orvo {

namespace {

const QString kTasksEntity = QStringLiteral("tasks");

// A pulled task naming a calendar or student that could not be fetched: parked, tried again later.
struct ReferenceNotFetched : std::runtime_error {
    // A type of its own lets applyOrPark tell a row that should wait from one that failed. Only
    // the second kind keeps the pull cursor from moving.
    explicit ReferenceNotFetched(const QString& why) : std::runtime_error(why.toStdString()) {}
};


// Read by position in _applyRemoteTask: `id` is 0, the columns of kTaskColumns are 1 to 22,
// `created_at` is 23, `updated_at` 24 and `deleted_at` 25. A new column has to go into both lists
// at the same place. The closing line break lets callers append a WHERE clause directly.
const char* const kTaskSelect =
    "SELECT id, title, description, task_date_time, is_completed, is_cancelled, color, priority, category,\n"
    "assigned_student_id, is_postponed, original_task_id, postponed_from_task_id, duration_minutes, is_recurring,\n"
    "recurring_days, recurring_occurrences, recurring_end_date, recurring_parent_id, attachment_names,\n"
    "attachment_data, attachment_types, calendar_id, created_at, updated_at, deleted_at\n"
    "FROM public.tasks\n";

// The 22 task columns, in select-list order from position 1.
const QStringList kTaskColumns = {
    QStringLiteral("title"), QStringLiteral("description"), QStringLiteral("task_date_time"),
    QStringLiteral("is_completed"), QStringLiteral("is_cancelled"), QStringLiteral("color"),
    QStringLiteral("priority"), QStringLiteral("category"), QStringLiteral("assigned_student_id"),
    QStringLiteral("is_postponed"), QStringLiteral("original_task_id"), QStringLiteral("postponed_from_task_id"),
    QStringLiteral("duration_minutes"), QStringLiteral("is_recurring"), QStringLiteral("recurring_days"),
    QStringLiteral("recurring_occurrences"), QStringLiteral("recurring_end_date"), QStringLiteral("recurring_parent_id"),
    QStringLiteral("attachment_names"), QStringLiteral("attachment_data"), QStringLiteral("attachment_types"),
    QStringLiteral("calendar_id")};

// A zero counts as filled, so a caller for which 0 is no id has to test that itself, as
// localCalendar does.
bool taskFilled(const QVariant& v)
{
    return v.isValid() && !v.isNull();
}

// No date becomes SQL NULL, which the deletion update in _applyRemoteTask turns into "keep the old
// `updated_at`" through its coalesce.
sql::SqlValue taskStamp(const std::optional<QDateTime>& date)
{
    return date ? sql::SqlValue(qint64(date->toSecsSinceEpoch())) : sql::SqlValue();
}

// Gives an empty value when there is no date, which reaches the server as NULL; a task that is not
// deleted sends its `deleted_at` this way.
QVariant taskUtc(const QVariant& local)
{
    const auto date = sync_values::localDate(local);
    return date ? QVariant(date->toUTC()) : QVariant();
}

// Task references travel as text, so they are parsed here: " 42 " gives 42, while an empty value,
// "abc" or a number too large for 64 bits gives no id.
std::optional<qint64> taskRefId(const QVariant& value)
{
    if (!taskFilled(value)) return std::nullopt;
    bool ok = false;
    const qint64 id = value.toString().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

// Built from kTaskColumns so that insert, values and update cannot drift apart: `title` yields
// `@title` and `title = EXCLUDED.title`. `id` is left out of the update, being the conflict key.
// `_pushTaskToRemote` has to bind each name used here, the added `id` and `deleted_at` included.
QString upsertSql()
{
    QStringList names = kTaskColumns;
    names.prepend(QStringLiteral("id"));
    names.append(QStringLiteral("deleted_at"));
    QStringList values, sets;
    for (const QString& n : names) {
        values << QLatin1Char('@') + n;
        if (n != QLatin1String("id")) sets << n + QStringLiteral(" = EXCLUDED.") + n;
    }
    return QStringLiteral("INSERT INTO public.tasks (%1) VALUES (%2) ON CONFLICT (id) DO UPDATE SET %3")
        .arg(names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")), sets.join(QStringLiteral(", ")));
}

// A local id bound back as an integer.
std::optional<qint64> lookupId(sql::Connection& c, const char* sqlText, qint64 key)
{
    const auto v = c.queryValue(sqlText, {sql::SqlValue(key)});
    // A NULL column reads like a missing row. Where the difference matters, as in remoteTaskRef,
    // the row is asked for separately.
    if (!v || v->isNull()) return std::nullopt;
    return v->integer();
}

}  // namespace

// The student hooks may be empty and are tested before use. The links get a watermark store of
// their own, so a failed link holds back only the link cursor and not the one for tasks.
PostgresTaskSyncService::PostgresTaskSyncService(AppDatabase& db, StudentLinks students)
    : HandWrittenSyncService(db, QStringLiteral("tasks"),
                             {QStringLiteral("Skipping sync: no user logged in"), QStringLiteral("Task pull failed"),
                              QStringLiteral("Task push failed")}),
      students_(std::move(students)),
      linkMarks_(std::make_unique<WatermarkStore>(db, QStringLiteral("task_contacts")))
{
}

// Defined here, where WatermarkStore is a complete type, which the owning pointer needs in order
// to delete it.
PostgresTaskSyncService::~PostgresTaskSyncService() = default;

// Turns a server task id into the local one, as text, fetching the task when it is not here. The
// result is empty when there is no reference or the task cannot be had, and the caller then stores
// its row without that reference.
QVariant PostgresTaskSyncService::localTaskRef(const QVariant& remoteRef)
{
    const auto id = taskRefId(remoteRef);
    if (!id) return {};
    auto& c = db().connection();
    const char* find = "SELECT id FROM tasks WHERE remote_id = ?";
    auto local = lookupId(c, find, *id);
    // If task 5 names 9 and 9 names 5, applying 5 puts 5 into `fetching_` and fetches 9; the
    // reference back to 5 is found there and not fetched again. The size test limits how long a
    // chain of different tasks may nest.
    if (!local && !fetching_.contains(*id) && fetching_.size() < kMaxReferenceDepth) {
        AppLogger::w(QStringLiteral("Local task not found for remote task %1, fetching from remote...").arg(*id));
        try {
            _fetchMissingTaskFromRemote(*id);
        } catch (const SyncRunEnded&) {
            throw;
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Failed to fetch missing task from remote"), error);
        }
        // Asked again whatever the fetch did, because it reports neither a task the server lacks
        // nor a local edit that was kept.
        local = lookupId(c, find, *id);
    }
    return local ? QVariant(QString::number(*local)) : QVariant();
}

// `failure` is filled when the fetch throws, which makes the caller park the task. When the fetch
// ends normally but leaves no calendar, the result is just empty and the task is stored without
// one. Zero and negative ids mean no calendar.
QVariant PostgresTaskSyncService::localCalendar(const QVariant& remoteId, QString& failure)
{
    if (!taskFilled(remoteId) || remoteId.toLongLong() <= 0) return {};
    const qint64 id = remoteId.toLongLong();
    const char* find = "SELECT id FROM calendars WHERE remote_id = ?";
    auto local = lookupId(db().connection(), find, id);
    if (!local) {
        AppLogger::w(QStringLiteral("Local calendar not found for remote_calendar_id: %1, fetching from remote...").arg(id));
        try {
            CalendarSyncService(db()).syncSingleCalendarByRemoteId(id);
        } catch (const SyncRunEnded&) {
            throw;
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Failed to fetch missing calendar from remote"), error);
            failure = QStringLiteral("calendar %1 could not be fetched: %2").arg(id).arg(QString::fromUtf8(error.what()));
        }
        local = lookupId(db().connection(), find, id);
    }
    return local ? QVariant(*local) : QVariant();
}

// Works like localCalendar, but through a hook that may be unset, in which case a missing student
// is simply left out.
QVariant PostgresTaskSyncService::localStudent(const QVariant& remoteId, QString& failure)
{
    if (!taskFilled(remoteId)) return {};
    const qint64 id = remoteId.toLongLong();
    const char* find = "SELECT id FROM students WHERE remote_id = ?";
    auto local = lookupId(db().connection(), find, id);
    if (!local && students_.fetchSingle) {
        try {
            // True from the hook with still no local row means the student exists but could not be
            // stored, so the task has to wait. False drops the reference and does not hold the
            // task back.
            if (students_.fetchSingle(id) && !lookupId(db().connection(), find, id))
                failure = QStringLiteral("student %1 could not be stored yet").arg(id);
        } catch (const SyncRunEnded&) {
            throw;
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Failed to fetch missing student from remote"), error);
            failure = QStringLiteral("student %1 could not be fetched: %2").arg(id).arg(QString::fromUtf8(error.what()));
        }
        local = lookupId(db().connection(), find, id);
    }
    return local ? QVariant(*local) : QVariant();
}

// Stores one server row over the local task with the same `remote_id`, or inserts it. False means
// an unsent local edit was kept. Throws ReferenceNotFetched when the row should be parked, and
// other exceptions when it failed. It can be entered again for another task while references are
// being resolved.
bool PostgresTaskSyncService::_applyRemoteTask(const pqxx::row& row)
{
    const qint64 remoteId = row[0].as<long long>();
    QVariantList v;
    // `v[i]` holds column i + 1 and matches `kTaskColumns[i]`: 0 is the title, 2 the date, 8 the
    // student, 10, 11 and 17 the task references and 21 the calendar.
    for (int i = 1; i <= 22; ++i) v << sync_values::fromRemote(row[i]);
    const auto updated = sync_values::parseRemoteDate(sync_values::fromRemote(row[24]));
    const auto deleted = sync_values::parseRemoteDate(sync_values::fromRemote(row[25]));
    if (v[0].typeId() != QMetaType::QString || !sync_values::parseRemoteDate(v[2]))
        throw std::runtime_error("remote task without title or date");
    auto& c = db().connection();
    const auto local = c.query("SELECT id, updated_at, deleted_at, is_pushed FROM tasks WHERE remote_id = ? LIMIT 1",
                               {sql::SqlValue(remoteId)});
    std::optional<QDateTime> localDeleted;
    if (!local.empty()) {
        const auto& l = local.front();
        localDeleted = sync_values::localDate(sync_values::fromLocal(l.value(QStringLiteral("deleted_at"))));
        const auto localChange = sync_values::maxDate(
            sync_values::localDate(sync_values::fromLocal(l.value(QStringLiteral("updated_at")))), localDeleted);
        const bool pushed = l.value(QStringLiteral("is_pushed")).integer() == 1;
        // Deleted here at 10:05, last changed on the server at 10:00: the deletion stays and the
        // other fields are taken from the server. Had the server changed at 10:10, the task would
        // come back. This holds even for a deletion already marked as pushed.
        const bool keepsDeletion = localDeleted && !deleted && updated && *updated <= *localDeleted;
        if (!keepsDeletion && !pushed && updated && sync_values::unsentLocalEditWins(localChange, updated))
            return false;  // the local change is as new or newer: the push sends it
        // Only the dates change, and no references are resolved, so a deletion of a known task
        // does not have to wait for a missing student or calendar.
        if (deleted) {
            c.execute("UPDATE tasks SET deleted_at = ?, updated_at = coalesce(?, updated_at), is_pushed_to_supabase = 0 "
                      "WHERE remote_id = ?",
                      {taskStamp(deleted), taskStamp(updated), sql::SqlValue(remoteId)});
            return true;
        }
        // From here on a filled `localDeleted` means a deletion to be kept; the choice of flags at
        // the end depends on it.
        if (!keepsDeletion) localDeleted.reset();
    }
    // Entered before the references are resolved, so that one leading back here is recognised. The
    // guard takes the id out again on exceptions too; left behind, it would block later fetches of
    // this task.
    fetching_.insert(remoteId);
    struct Release {
        QSet<qint64>& set;
        qint64 id;
        ~Release() { set.remove(id); }
    } release{fetching_, remoteId};
    // Shared by the student and the calendar lookup. Either one is enough to park the task, and if
    // both fail the calendar's reason is the one kept.
    QString failure;
    v[8] = localStudent(v[8], failure);
    v[10] = localTaskRef(v[10]);
    v[11] = localTaskRef(v[11]);
    v[17] = localTaskRef(v[17]);
    v[21] = localCalendar(v[21], failure);
    // Stored without it, the task would be marked sent and a later local edit
    // would erase the reference on the server too.
    if (!failure.isEmpty()) throw ReferenceNotFetched(failure);
    // The order has to match the placeholders of both statements below: 22 column values,
    // `remote_id`, `updated_at`, then `deleted_at` for the insert or the local id for the update,
    // 25 in all.
    sql::Args args;
    for (const QVariant& value : v) args.push_back(sync_values::toLocal(value));
    args.push_back(sql::SqlValue(remoteId));
    // A server row without a change date is stamped with the current time.
    args.push_back(taskStamp(updated.value_or(QDateTime::currentDateTimeUtc())));
    // A fetch for a reference may have stored this task meanwhile.
    const auto now = lookupId(c, "SELECT id FROM tasks WHERE remote_id = ?", remoteId);
    // The earlier result cannot decide this, since a reference leading back here may have inserted
    // the row; inserting again would give a second task for one server id.
    if (!now) {
        args.push_back(taskStamp(deleted));
        QStringList marks;
        for (int i = 0; i < 25; ++i) marks << QStringLiteral("?");
        // Stored as the server has it: marked sent, so a later pull of the same
        // row (one fetched early for a reference) is not held back as a local edit.
        c.execute(QStringLiteral("INSERT INTO tasks (%1, remote_id, updated_at, deleted_at, is_pushed) VALUES (%2, 1)")
                      .arg(kTaskColumns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))
                      .toStdString(),
                  args);
        return true;
    }
    // An absent remote value is stored as NULL: an open-ended series stays open.
    QStringList sets;
    for (const QString& n : kTaskColumns) sets << n + QStringLiteral(" = ?");
    args.push_back(sql::SqlValue(*now));
    // A kept deletion is flagged unsent so that the push carries it to the server. Otherwise the
    // row now equals the server's, and an older local deletion is cleared.
    const QString flags = localDeleted ? QStringLiteral("is_pushed = 0, is_pushed_to_supabase = 0")
                                       : QStringLiteral("is_pushed = 1, is_pushed_to_supabase = 0, deleted_at = NULL");
    c.execute(QStringLiteral("UPDATE tasks SET %1, remote_id = ?, updated_at = ?, %2 WHERE id = ?")
                  .arg(sets.join(QStringLiteral(", ")), flags)
                  .toStdString(),
              args);
    return true;
}

// Inside a pull this uses the pull's connection, elsewhere it opens one. A task the server lacks
// is only logged, so callers must look it up again afterwards.
void PostgresTaskSyncService::_fetchMissingTaskFromRemote(qint64 remoteId)
{
    const auto remote = pullRemote_ ? pullRemote_ : openTenantConnection();
    pqxx::result rows;
    {
        // Closed before the row is applied: applying may fetch a further task over the same
        // connection, and pqxx allows one open transaction on a connection at a time.
        pqxx::work tx(*remote);
        rows = sync_sql::exec(tx, QString::fromLatin1(kTaskSelect) + QStringLiteral("WHERE id = $1"),
                              {std::to_string(remoteId)});
        tx.commit();
    }
    if (rows.empty()) {
        AppLogger::w(QStringLiteral("Task not found in remote database: remote_task_id=%1").arg(remoteId));
        return;
    }
    _applyRemoteTask(rows[0]);
    AppLogger::i(QStringLiteral("Fetched and applied missing task: remote_task_id=%1").arg(remoteId));
}

void PostgresTaskSyncService::_pull(const ProgressCallback& onProgress)
{
    AppLogger::i(QStringLiteral("=== TASK PULL SYNC START ==="));
    const std::optional<PullCursor> cursor = watermarks().pullCursor();
    const auto remote = openTenantConnection();
    SyncConnection::ensureChangeMarks(*remote, QStringLiteral("public.tasks"));
    pqxx::result rows;
    qint64 xmin = 0;
    {
        // Mark and rows share one snapshot. The mark is the oldest transaction still open, so a
        // change that commits after this read is at or above it and is found by the next pull. The
        // block ends before any row is applied, which frees the connection for reference fetches.
        pqxx::transaction<pqxx::isolation_level::repeatable_read, pqxx::readwrite_policy::read_only> tx(*remote);
        xmin = tx.exec1("SELECT pg_snapshot_xmin(pg_current_snapshot())::text::bigint")[0].as<long long>();
        sync_sql::RemoteParams params;
        QString filter;
        if (cursor) {
            // "At or above" and not "above": the transaction with exactly this number had not
            // finished when the mark was taken. Some rows are therefore read twice.
            filter = QStringLiteral("WHERE sync_xid >= $1::bigint\n");
            params.push_back(std::to_string(cursor->mark));
        }
        rows = sync_sql::exec(tx, QString::fromLatin1(kTaskSelect) + filter + QStringLiteral("ORDER BY updated_at ASC, id ASC"),
                              params);
    }
    const int n = int(rows.size());
    if (n > 0 && onProgress) onProgress(SyncOperation::pull, 0, n, std::nullopt, QStringLiteral("Starting pull operation..."));
    bool failed = false;
    // Fetches of referenced tasks reuse this connection instead of opening one each.
    pullRemote_ = remote;
    // Empties the slot on every way out, exceptions included, so a fetch outside a pull opens its
    // own connection. It lives until the contact links are pulled, whose missing tasks are thus
    // fetched over this connection as well.
    struct Drop {
        std::shared_ptr<pqxx::connection>& slot;
        ~Drop() { slot.reset(); }
    } drop{pullRemote_};
    ParkedRows parked(db().connection());
    // Listed before new rows are applied, so a task parked in this run waits for a later one.
    const QStringList due = parked.due(kTasksEntity);
    const auto applyOrPark = [&](const pqxx::row& row) {
        const QString id = QString::fromUtf8(row[0].c_str());
        try {
            // When a reference is missing, the savepoint is undone before the handler runs. The
            // parked entry is then written in the surrounding transaction and survives, while
            // whatever was stored for this row is gone.
            sql::Savepoint savepoint(db().connection());
            _applyRemoteTask(row);
            savepoint.release();
            parked.release(kTasksEntity, id);
            return true;
        } catch (const ReferenceNotFetched& why) {
            parked.park(kTasksEntity, id, QString::fromUtf8(why.what()));
            return false;
        }
    };
    // Short local transactions (200 rows or a few milliseconds), each row in a
    // savepoint of its own, so a failing row is undone alone and a write on
    // the UI thread never waits long behind the pull.
    int position = 0;
    while (position < n) {
        QElapsedTimer held;
        held.start();
        sql::Transaction transaction(db().connection());
        const int first = position;
        // The first row of a batch is taken without looking at the clock, so each batch moves
        // forward even when a single row uses up the time.
        for (; position < n && position - first < kPullBatchRows && (position == first || held.elapsed() < kPullBatchMs);
             ++position) {
            const auto row = rows[position];
            const QString label = row[2].is_null() ? QStringLiteral("Unknown Task") : QString::fromUtf8(row[2].c_str());
            try {
                const bool stored = applyOrPark(row);
                if (onProgress)
                    onProgress(SyncOperation::pull, position + 1, n, label,
                               (stored ? QStringLiteral("Pulled: ") : QStringLiteral("Parked: ")) + label);
            } catch (const SyncRunEnded&) {
                // Leaves before the commit, so the open batch is undone. The cursor has not moved
                // either, and the next pull reads these rows again.
                throw;
            } catch (const std::exception& error) {
                // The batch goes on and its other rows are committed; the flag only keeps the
                // cursor where it was, so the failed row is read again.
                failed = true;
                AppLogger::e(QStringLiteral("Error applying remote task"), error);
                if (onProgress)
                    onProgress(SyncOperation::pull, position + 1, n, label, QStringLiteral("Error pulling: ") + label);
            }
        }
        transaction.commit();
    }
    // Stored after the last batch is committed. Moved earlier, an interrupted run would skip the
    // rows it had not yet written.
    if (!failed) watermarks().storePullCursor({xmin, std::nullopt});
    retryParkedRows(*remote, db().connection(), parked, kTasksEntity, due,
                    QString::fromLatin1(kTaskSelect) + QStringLiteral("WHERE id = $1::bigint"),
                    [&](const pqxx::row& row) { (void)applyOrPark(row); }, QStringLiteral("Error applying remote task"));
    AppLogger::i(QStringLiteral("=== TASK PULL SYNC END ==="));
    _pullTaskContacts(onProgress);
}

// The counterpart of localTaskRef: gives the server id as text and sends the referenced task first
// if it has none. What that send throws passes through, so the naming task fails and stays queued
// and does not go up without its reference.
QVariant PostgresTaskSyncService::remoteTaskRef(const QVariant& localRef)
{
    const auto id = taskRefId(localRef);
    if (!id) return {};
    const char* find = "SELECT remote_id FROM tasks WHERE id = ?";
    // Tells a task that is gone from one that has no server id yet; only the second can be sent.
    if (!db().connection().queryValue(find, {sql::SqlValue(*id)})) return {};
    auto remoteId = lookupId(db().connection(), find, *id);
    // If two unsent tasks name each other, the second finds the first in `sending_` and goes up
    // without it, which ends the circle. The size test limits the depth of longer chains.
    if (!remoteId && !sending_.contains(*id) && sending_.size() < kMaxReferenceDepth) {
        pushSingleTask(*id);
        remoteId = lookupId(db().connection(), find, *id);
    }
    return remoteId ? QVariant(QString::number(*remoteId)) : QVariant();
}

QVariant PostgresTaskSyncService::remoteCalendar(const QVariant& localId)
{
    if (!taskFilled(localId)) return {};
    const char* find = "SELECT remote_id FROM calendars WHERE id = ?";
    auto remoteId = lookupId(db().connection(), find, localId.toLongLong());
    // The extra lookup separates a calendar that is not here from one that was never sent, so only
    // an existing one is pushed.
    if (!remoteId && db().connection().queryValue("SELECT id FROM calendars WHERE id = ?", {sql::SqlValue(localId.toLongLong())})) {
        CalendarSyncService(db()).pushSingleCalendar(localId.toLongLong());
        remoteId = lookupId(db().connection(), find, localId.toLongLong());
    }
    return remoteId ? QVariant(*remoteId) : QVariant();
}

// Without the hook, or when the hook leaves the student without a server id, the result is empty
// and the task goes up with no student.
QVariant PostgresTaskSyncService::remoteStudent(const QVariant& localId)
{
    if (!taskFilled(localId)) return {};
    const char* find = "SELECT remote_id FROM students WHERE id = ?";
    auto remoteId = lookupId(db().connection(), find, localId.toLongLong());
    if (!remoteId && students_.pushSingle) {
        students_.pushSingle(localId.toLongLong());
        remoteId = lookupId(db().connection(), find, localId.toLongLong());
    }
    return remoteId ? QVariant(*remoteId) : QVariant();
}

// Sends one task, its references first. It does not touch `is_pushed`; _push does that after a
// normal return, which includes the early one for a task deleted before it was ever sent.
void PostgresTaskSyncService::_pushTaskToRemote(pqxx::connection& remote, const SyncRow& task)
{
    auto& c = db().connection();
    const qint64 localId = task.value(QStringLiteral("id")).toLongLong();
    // Read from the file and not from `task`, which may be out of date: an earlier task in the
    // same push may have sent this one as its reference.
    auto remoteId = lookupId(c, "SELECT remote_id FROM tasks WHERE id = ?", localId);
    if (!remoteId && taskFilled(task.value(QStringLiteral("deleted_at")))) {
        AppLogger::w(QStringLiteral("Skipping insert of soft-deleted task: %1").arg(localId));
        return;
    }
    // Must precede the reference lookups, which use this set to notice that they have come back to
    // a task being sent. The guard removes the id even when the send throws.
    sending_.insert(localId);
    struct Release {
        QSet<qint64>& set;
        qint64 id;
        ~Release() { set.remove(id); }
    } release{sending_, localId};
    // A copy in which only the references are replaced by server ids. `task` keeps the local
    // values.
    SyncRow values = task;
    for (const char* ref : {"original_task_id", "postponed_from_task_id", "recurring_parent_id"})
        values[QString::fromLatin1(ref)] = remoteTaskRef(task.value(QString::fromLatin1(ref)));
    values[QStringLiteral("calendar_id")] = remoteCalendar(task.value(QStringLiteral("calendar_id")));
    values[QStringLiteral("assigned_student_id")] = remoteStudent(task.value(QStringLiteral("assigned_student_id")));
    // A referenced task pushed just now may have led back to this one.
    remoteId = lookupId(c, "SELECT remote_id FROM tasks WHERE id = ?", localId);
    if (!remoteId) {
        pqxx::work tx(remote);
        // The number is reserved and saved here before the row is sent. If 812 is reserved and the
        // reply to the upsert is lost, the next push writes 812 again and not a second row. So a
        // filled `remote_id` does not prove that the server has the task. A number never used just
        // leaves a gap, as sequences do not roll back.
        remoteId = tx.exec1("SELECT nextval(pg_get_serial_sequence('public.tasks', 'id'))")[0].as<long long>();
        tx.commit();
        c.execute("UPDATE tasks SET remote_id = ? WHERE id = ?", {sql::SqlValue(*remoteId), sql::SqlValue(localId)});
    }
    NamedQuery upsert{upsertSql()};
    upsert.bind(QStringLiteral("id"), *remoteId);
    for (const QString& n : kTaskColumns) {
        QVariant value = values.value(n);
        // Dates go up in UTC. The `is_` columns are numbers in the local file and booleans on the
        // server, so 0 or an empty value becomes false and anything else true.
        if (n == QLatin1String("task_date_time") || n == QLatin1String("recurring_end_date")) value = taskUtc(value);
        if (n.startsWith(QLatin1String("is_"))) value = value.toLongLong() != 0;
        upsert.bind(n, value);
    }
    upsert.bind(QStringLiteral("deleted_at"), taskUtc(task.value(QStringLiteral("deleted_at"))));
    pqxx::work tx(remote);
    upsert.exec(tx);
    tx.commit();
}

void PostgresTaskSyncService::_push(const ProgressCallback& onProgress)
{
    // Taken before the tasks are read. With a start at 12:00:00, an edit made at 12:00:05 while
    // the push is running is later than the stored mark, so the next push finds it by date as
    // well.
    const QDateTime start = QDateTime::currentDateTimeUtc();
    AppLogger::i(QStringLiteral("=== TASK PUSH SYNC START ==="));
    // With a mark, tasks changed since then go up too, whatever their flag says. Deleted ones are
    // chosen by the flag alone.
    const auto watermark = watermarks().last(WatermarkStore::Kind::push);
    auto& c = db().connection();
    // Before the first push there is no mark: every pulled copy would look changed and go back
    // up, rewriting each server row and sending it to every other device again. Only rows
    // changed here go then.
    const auto rows = watermark ? c.query("SELECT * FROM tasks WHERE is_pushed = 0 OR (updated_at > ? AND deleted_at IS NULL) "
                                          "ORDER BY updated_at ASC",
                                          {sql::SqlValue(watermark->toSecsSinceEpoch())})
                                : c.query("SELECT * FROM tasks WHERE is_pushed = 0 ORDER BY updated_at ASC");
    if (rows.empty()) {
        AppLogger::i(QStringLiteral("No tasks to push"));
        // Links can be waiting when no task is, so they are pushed on this path as well.
        _pushTaskContacts(onProgress);
        return;
    }
    const int n = int(rows.size());
    const auto remote = openTenantConnection();
    int done = 0;
    for (const auto& r : rows) {
        const SyncRow task = sync_sql::toSyncRow(r);
        const QString title = task.value(QStringLiteral("title")).toString();
        if (onProgress) onProgress(SyncOperation::push, done, n, title, QStringLiteral("Pushing task: ") + title);
        try {
            _pushTaskToRemote(*remote, task);
            // Skipped when the send throws, so a task flagged unsent stays queued while the loop
            // goes on with the next one.
            push_mark::markIfUnchanged(c, QStringLiteral("tasks"), task);
            ++done;
        } catch (const SyncRunEnded&) {
            throw;
        } catch (const std::exception& error) {
            // Without a connection the remaining tasks cannot succeed. Leaving here also keeps the
            // old mark and skips the contact links.
            if (!remote->is_open()) throw;
            AppLogger::e(QStringLiteral("Failed to push task %1").arg(task.value(QStringLiteral("id")).toString()), error);
        }
        // Outside the try, so an exception from it ends the whole push and is not logged as one
        // failed task.
        SyncRun::checkpoint();
    }
    watermarks().update(WatermarkStore::Kind::push, start);
    AppLogger::i(QStringLiteral("=== TASK PUSH SYNC END ==="));
    _pushTaskContacts(onProgress);
}

// Sends one task over a connection of its own, for the references and contact links that need its
// server id. The task is not marked as pushed here, so an unsent one goes up again with the next
// _push, onto the same server row.
void PostgresTaskSyncService::pushSingleTask(qint64 localId)
{
    const auto rows = db().connection().query("SELECT * FROM tasks WHERE id = ?", {sql::SqlValue(localId)});
    if (rows.empty()) {
        AppLogger::w(QStringLiteral("Task not found: %1").arg(localId));
        return;
    }
    const auto remote = openTenantConnection();
    _pushTaskToRemote(*remote, sync_sql::toSyncRow(rows.front()));
}

}  // namespace orvo

#include "moc_postgres_task_sync_service.cpp"
