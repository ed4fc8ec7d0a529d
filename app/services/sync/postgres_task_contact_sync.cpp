// The contact links of PostgresTaskSyncService: pulled after the tasks,
// pushed after them, under their own sync state "task_contacts".
#include "app/services/sync/postgres_task_sync_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "app/services/sync/parked_retry.h"
#include "app/services/sync/parked_rows.h"
#include "app/services/sync/pull_cursor.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_sql.h"
#include "app/services/sync/sync_values.h"
#include "app/services/sync/watermark_store.h"
#include "app/services/sync/push_mark.h"

#include <pqxx/transaction>

namespace orvo {

namespace {

// Key of the parked links, kept apart from the parked tasks, so the same number used as a task id
// and as a link id does not collide.
const QString kLinksEntity = QStringLiteral("task_contacts");

// Whole seconds since the epoch, so one minute past it is stored as 60. No date becomes SQL NULL,
// which the update in _applyRemoteTaskContact relies on to keep the old `updated_at`.
sql::SqlValue linkStamp(const std::optional<QDateTime>& date)
{
    return date ? sql::SqlValue(qint64(date->toSecsSinceEpoch())) : sql::SqlValue();
}

// A missing row and a NULL column both come back empty, so for a caller asking for `remote_id` a
// task that was never sent looks the same as one that is not here.
std::optional<qint64> linkLookup(sql::Connection& c, const char* sqlText, const sql::Args& args)
{
    const auto v = c.queryValue(sqlText, args);
    if (!v || v->isNull()) return std::nullopt;
    return v->integer();
}

}  // namespace

// Stores one server link and returns why it must wait, or nothing when it is settled, which
// includes a link that was skipped or whose local edit was kept. Columns are read by position (id,
// task, contact, created, updated, deleted), so both selects in _pullTaskContacts must keep that
// order.
std::optional<QString> PostgresTaskSyncService::_applyRemoteTaskContact(const pqxx::row& row)
{
    const qint64 remoteId = row[0].as<long long>();
    const qint64 remoteTask = row[1].as<long long>();
    const QVariant contact = sync_values::fromRemote(row[2]);
    const auto updated = sync_values::parseRemoteDate(sync_values::fromRemote(row[4]));
    const auto deleted = sync_values::parseRemoteDate(sync_values::fromRemote(row[5]));
    auto& c = db().connection();
    const char* findTask = "SELECT id FROM tasks WHERE remote_id = ?";
    auto task = linkLookup(c, findTask, {sql::SqlValue(remoteTask)});
    if (!task) {
        AppLogger::w(QStringLiteral("Local task not found for remote_task_id: %1, fetching from remote...").arg(remoteTask));
        // The fetch returns nothing, even when the server has no such task, so the lookup is
        // repeated to learn the outcome. An exception from it passes through to the caller and
        // counts as a failed link, not a parked one.
        _fetchMissingTaskFromRemote(remoteTask);
        task = linkLookup(c, findTask, {sql::SqlValue(remoteTask)});
        if (!task) {
            AppLogger::w(QStringLiteral("Cannot sync task contact: failed to fetch task with remote_task_id: %1")
                             .arg(remoteTask));
            return QStringLiteral("its task is not here");
        }
        AppLogger::i(QStringLiteral("Successfully fetched missing task: remote_task_id=%1, local_task_id=%2")
                         .arg(remoteTask)
                         .arg(*task));
    }
    const QString contactId = contact.toString();
    // A link without a contact counts as settled: it is not parked, because waiting for a contact
    // cannot complete it.
    if (contactId.isEmpty()) {
        AppLogger::w(QStringLiteral("Contact ID is null - skipping task contact"));
        return std::nullopt;
    }
    if (!c.queryValue("SELECT id FROM contacts WHERE id = ?", {contactId})) {
        AppLogger::w(QStringLiteral("Contact with UUID %1 not found locally - will be synced in next contacts sync")
                         .arg(contactId));
        return QStringLiteral("its contact is not here");
    }
    // By its server id, else the same task and contact linked here and not yet sent.
    auto local = c.query("SELECT id, updated_at, deleted_at, is_pushed FROM task_contacts WHERE remote_id = ? LIMIT 1",
                         {sql::SqlValue(remoteId)});
    // Link made here for task 7 and contact X, with no `remote_id`, while another device sent the
    // same pair and the server calls it 40: the search for 40 finds nothing, the search by pair
    // finds the local row, and that row takes id 40 instead of a second one being inserted.
    if (local.empty())
        local = c.query("SELECT id, updated_at, deleted_at, is_pushed FROM task_contacts WHERE task_id = ? AND "
                        "contact_id = ? LIMIT 1",
                        {sql::SqlValue(*task), contactId});
    // Inserted as already pushed, so the next push does not send the server its own row. A link
    // deleted on the server is stored too, with its deletion date.
    if (local.empty()) {
        c.execute("INSERT INTO task_contacts (task_id, contact_id, remote_id, created_at, updated_at, deleted_at, "
                  "is_pushed) VALUES (?, ?, ?, ?, ?, ?, 1)",
                  {sql::SqlValue(*task), contactId, sql::SqlValue(remoteId),
                   linkStamp(sync_values::parseRemoteDate(sync_values::fromRemote(row[3]))), linkStamp(updated),
                   linkStamp(deleted)});
        return std::nullopt;
    }
    const auto& l = local.front();
    // The later of the two dates counts, so removing a link is weighed as a change of its own
    // against the server's date.
    const auto localChange =
        sync_values::maxDate(sync_values::localDate(sync_values::fromLocal(l.value(QStringLiteral("updated_at")))),
                             sync_values::localDate(sync_values::fromLocal(l.value(QStringLiteral("deleted_at")))));
    const bool pushed = l.value(QStringLiteral("is_pushed")).integer() == 1;
    // `is_pushed` stays 0 here. With `remote_id` filled in, a link removed on this device also no
    // longer looks like one that never left, which the push would drop without telling the server.
    if (!pushed && updated && sync_values::unsentLocalEditWins(localChange, updated)) {
        // The local change is as new or newer: adopt the server's row, the push sends the change.
        c.execute("UPDATE task_contacts SET remote_id = ? WHERE id = ?", {sql::SqlValue(remoteId), l.value(QStringLiteral("id"))});
        return std::nullopt;
    }
    // The server's version wins. `deleted_at` is overwritten even by NULL, so a link restored
    // there comes back here, while a missing `updated_at` leaves the local date in place.
    c.execute("UPDATE task_contacts SET remote_id = ?, updated_at = coalesce(?, updated_at), deleted_at = ?, "
              "is_pushed = 1 WHERE id = ?",
              {sql::SqlValue(remoteId), linkStamp(updated), linkStamp(deleted), l.value(QStringLiteral("id"))});
    return std::nullopt;
}

void PostgresTaskSyncService::_pullTaskContacts(const ProgressCallback& onProgress)
{
    AppLogger::i(QStringLiteral("=== TASK CONTACTS PULL SYNC START ==="));
    const std::optional<PullCursor> cursor = linkMarks_->pullCursor();
    const auto remote = openTenantConnection();
    SyncConnection::ensureChangeMarks(*remote, QStringLiteral("public.task_contacts"));
    pqxx::result rows;
    qint64 xmin = 0;
    {
        // Mark and rows must come from one snapshot, which repeatable read gives. The mark is the
        // oldest transaction still open: if 500 is open while 503 has committed, the rows of 503
        // are read now and 500 is stored. The next pull starts at 500, sees what that transaction
        // wrote and reads 503 once more.
        pqxx::transaction<pqxx::isolation_level::repeatable_read, pqxx::readwrite_policy::read_only> tx(*remote);
        xmin = tx.exec1("SELECT pg_snapshot_xmin(pg_current_snapshot())::text::bigint")[0].as<long long>();
        sync_sql::RemoteParams params;
        QString filter;
        if (cursor) {
            filter = QStringLiteral("WHERE sync_xid >= $1::bigint\n");
            params.push_back(std::to_string(cursor->mark));
        }
        rows = sync_sql::exec(tx,
                              QStringLiteral("SELECT id, task_id, contact_id::text, created_at, updated_at, deleted_at "
                                             "FROM public.task_contacts\n") +
                                  filter + QStringLiteral("ORDER BY updated_at ASC, id ASC"),
                              params);
    }
    const int n = int(rows.size());
    if (n > 0) AppLogger::i(QStringLiteral("Pulling %1 task contacts from remote").arg(n));
    if (n > 0 && onProgress)
        onProgress(SyncOperation::pull, 0, n, std::nullopt, QStringLiteral("Starting task contacts pull..."));
    // A link whose task or contact is not here yet is parked, so the cursor
    // moving past it does not lose it: it is read again on the parked rows' schedule.
    ParkedRows parked(db().connection());
    // Taken before the loop, so a link parked in this run is not tried again in the same run.
    const QStringList due = parked.due(kLinksEntity);
    // Parking and releasing go through the connection that holds the loop's transaction, so a link
    // and its parked entry are committed or undone together.
    const auto applyOrPark = [&](const pqxx::row& row) {
        const QString remoteId = QString::fromUtf8(row[0].c_str());
        if (const auto reason = _applyRemoteTaskContact(row))
            parked.park(kLinksEntity, remoteId, *reason);
        else
            parked.release(kLinksEntity, remoteId);
    };
    bool failed = false;
    int count = 0;
    for (const auto& row : rows) {
        const QString remoteId = QString::fromUtf8(row[0].c_str());
        try {
            // One transaction for each link: a failure undoes that link, and a task fetched for
            // it, without touching the links before it.
            sql::Transaction transaction(db().connection());
            applyOrPark(row);
            transaction.commit();
            // Parked links are counted as well, since parking returns normally.
            ++count;
            if (onProgress && (count % 10 == 0 || count == n))
                onProgress(SyncOperation::pull, count, n, QStringLiteral("Task Contact ") + remoteId,
                           QStringLiteral("Pulled %1 of %2 task contacts").arg(count).arg(n));
        } catch (const SyncRunEnded&) {
            // Caught ahead of the general handler, or the end of the run would be logged as one
            // bad link and the loop would go on.
            throw;
        } catch (const std::exception& error) {
            failed = true;
            AppLogger::e(QStringLiteral("Failed to apply remote task contact ") + remoteId, error);
        }
    }
    // After a failure the old cursor stays, so the next pull reads the failed link again. A parked
    // link does not hold the cursor back, because it has its own schedule.
    if (!failed) linkMarks_->storePullCursor({xmin, std::nullopt});
    retryParkedRows(*remote, db().connection(), parked, kLinksEntity, due,
                    QStringLiteral("SELECT id, task_id, contact_id::text, created_at, updated_at, deleted_at "
                                   "FROM public.task_contacts WHERE id = $1::bigint"),
                    applyOrPark, QStringLiteral("Failed to apply remote task contact"));
    AppLogger::i(QStringLiteral("=== TASK CONTACTS PULL SYNC COMPLETE ==="));
    AppLogger::i(QStringLiteral("Processed %1 task contacts").arg(count));
}

// Sends one link and stores the id the server gave it. `is_pushed` is left to the caller, which
// also marks a link that returns early here, so it is not picked up by the next push.
void PostgresTaskSyncService::_pushTaskContactToRemote(pqxx::connection& remote, const SyncRow& link)
{
    auto& c = db().connection();
    const qint64 localTask = link.value(QStringLiteral("task_id")).toLongLong();
    const bool deleted = link.value(QStringLiteral("deleted_at")).isValid() && !link.value(QStringLiteral("deleted_at")).isNull();
    const bool known = link.value(QStringLiteral("remote_id")).isValid() && !link.value(QStringLiteral("remote_id")).isNull();
    if (deleted && !known) return;  // removed before it ever left
    const char* find = "SELECT remote_id FROM tasks WHERE id = ?";
    auto remoteTask = linkLookup(c, find, {sql::SqlValue(localTask)});
    // pushSingleTask stores the new `remote_id` itself but returns quietly for a task that is gone
    // or was deleted before it was ever sent, hence the second lookup. The exception leaves the
    // link queued.
    if (!remoteTask) {
        pushSingleTask(localTask);
        remoteTask = linkLookup(c, find, {sql::SqlValue(localTask)});
        if (!remoteTask) throw std::runtime_error("the link's task is not on the server");
    }
    // The task and contact pair is the server's key: a link it already has is
    // adopted, and a re-send after a lost acknowledgement writes the same row.
    const auto deletedAt = sync_values::localDate(link.value(QStringLiteral("deleted_at")));
    pqxx::work tx(remote);
    // An update on conflict, not a skipped insert, because PostgreSQL returns no id for a row it
    // skips and `result[0]` would be missing. An empty deletion date brings back a link the server
    // had as deleted.
    const auto result = sync_sql::exec(
        tx,
        QStringLiteral("INSERT INTO public.task_contacts (task_id, contact_id, deleted_at) VALUES ($1, $2::uuid, $3) "
                       "ON CONFLICT (task_id, contact_id) DO UPDATE SET deleted_at = EXCLUDED.deleted_at RETURNING id"),
        {std::to_string(*remoteTask), link.value(QStringLiteral("contact_id")).toString().toStdString(),
         sync_values::toRemoteParam(deletedAt ? QVariant(deletedAt->toUTC()) : QVariant())});
    tx.commit();
    // Written after the server's commit, so the local row does not get an id from a transaction
    // that was rolled back.
    c.execute("UPDATE task_contacts SET remote_id = ? WHERE id = ?",
              {sql::SqlValue(qint64(result[0][0].as<long long>())), sync_sql::localId(link.value(QStringLiteral("id")))});
}

void PostgresTaskSyncService::_pushTaskContacts(const ProgressCallback& onProgress)
{
    AppLogger::i(QStringLiteral("=== TASK CONTACTS PUSH SYNC START ==="));
    auto& c = db().connection();
    // Read before the connection is opened, so a run with nothing to send does not contact the
    // server.
    const auto rows = c.query("SELECT * FROM task_contacts WHERE is_pushed = 0 ORDER BY updated_at ASC");
    if (rows.empty()) {
        AppLogger::i(QStringLiteral("No task contacts to push"));
        return;
    }
    const int n = int(rows.size());
    const auto remote = openTenantConnection();
    int done = 0;
    for (const auto& r : rows) {
        const SyncRow link = sync_sql::toSyncRow(r);
        const QString label = QStringLiteral("Task Contact %1-%2")
                                  .arg(link.value(QStringLiteral("task_id")).toString(),
                                       link.value(QStringLiteral("contact_id")).toString());
        if (onProgress) onProgress(SyncOperation::push, done, n, label, QStringLiteral("Pushing task contact..."));
        try {
            _pushTaskContactToRemote(*remote, link);
            // Reached only when the send did not throw; otherwise the link keeps `is_pushed = 0`
            // and the next push takes it up.
            push_mark::markIfUnchanged(c, QStringLiteral("task_contacts"), link);
            ++done;
        } catch (const SyncRunEnded&) {
            throw;
        } catch (const std::exception& error) {
            // With the connection gone every remaining link would fail the same way, so the push
            // stops here and the mark below is not moved.
            if (!remote->is_open()) throw;
            AppLogger::e(QStringLiteral("Failed to push task contact ") + label, error);
        }
        // Stands outside the try, so what it throws ends the push and is not logged as a failed
        // link.
        SyncRun::checkpoint();
    }
    // The query above picks links by `is_pushed` alone, so this date does not narrow the next
    // push.
    linkMarks_->update(WatermarkStore::Kind::push, QDateTime::currentDateTimeUtc());
    AppLogger::i(QStringLiteral("=== TASK CONTACTS PUSH SYNC COMPLETE ==="));
}

}  // namespace orvo
