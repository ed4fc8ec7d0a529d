/*
 * Moves calendar rows both ways through one apply routine and one send routine. A pull reads the
 * server's rows in a single snapshot, closes that read, applies each row in a local transaction of
 * its own, and then moves the cursor if no row failed. A push selects local rows by flag or by the
 * last push time, gives each a server id if it lacks one, writes it, and asks for it to be marked
 * as sent. The two single-calendar calls reuse the same routines for one row and leave cursor,
 * watermark and progress alone. Local stamps are whole seconds since the epoch, while the server
 * is sent UTC date-times.
 */
#include "app/services/sync/postgres_calendar_sync_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "app/services/remote/named_query.h"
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

// The column order is a contract: _applyRemoteCalendar reads these by position, 0 for `id` up to 7
// for `deleted_at`, so a new column goes at the end. Callers append their own WHERE after the
// closing newline.
const char* const kCalendarSelect = "SELECT id, name, description, color, is_default, created_at, updated_at, deleted_at\n"
                                    "FROM public.calendars\n";

// By the reserved or known server id: a re-send after a lost acknowledgement,
// or after the server row went, writes the one row again.
const char* const kCalendarUpsert = "INSERT INTO public.calendars (id, name, description, color, is_default, deleted_at)\n"
                                    "VALUES (@id, @name, @description, @color, @is_default, @deleted_at)\n"
                                    "ON CONFLICT (id) DO UPDATE SET\n"
                                    "name = EXCLUDED.name,\n"
                                    "description = EXCLUDED.description,\n"
                                    "color = EXCLUDED.color,\n"
                                    "is_default = EXCLUDED.is_default,\n"
                                    "deleted_at = EXCLUDED.deleted_at";

// The default calendar is recognised by exactly these texts together with its flag. A default
// calendar that was renamed on one side no longer matches and is treated as an ordinary one.
const QString kDefaultName = QStringLiteral("My Calendar");
const QString kDefaultDescription = QStringLiteral("Default calendar");

// An empty string counts as filled; just a missing or null value does not.
bool calendarFilled(const QVariant& v)
{
    return v.isValid() && !v.isNull();
}

// No date becomes SQL NULL, which is what lets `coalesce(?, updated_at)` in the updates keep the
// stored stamp. Fractions of a second are dropped: 10:00:00.900 is stored as 10:00:00.
sql::SqlValue calendarStamp(const std::optional<QDateTime>& date)
{
    return date ? sql::SqlValue(qint64(date->toSecsSinceEpoch())) : sql::SqlValue();
}

// A calendar that is not deleted gives an empty value here, not an epoch date.
QVariant calendarUtc(const QVariant& local)
{
    const auto date = sync_values::localDate(local);
    return date ? QVariant(date->toUTC()) : QVariant();
}

bool isDefaultCalendar(const QVariant& name, const QVariant& description, bool isDefault)
{
    return isDefault && name.toString() == kDefaultName && description.toString() == kDefaultDescription;
}

// A remote value of the wrong kind fails the row.
QVariant expect(const QVariant& value, QMetaType::Type type, const char* column, bool nullable)
{
    if (!calendarFilled(value)) {
        // An allowed null comes back as an empty value for the caller to store; a forbidden one
        // throws, and the caller's transaction is then never committed.
        if (nullable) return {};
        throw std::runtime_error(std::string("remote calendar without ") + column);
    }
    // Compares the type instead of converting, because QVariant would turn a number into text
    // without complaint and the wrong value would be stored.
    if (value.typeId() != type && !(type == QMetaType::LongLong && value.typeId() == QMetaType::Int))
        throw std::runtime_error(std::string("remote calendar with a bad ") + column);
    return value;
}

}  // namespace

PostgresCalendarSyncService::PostgresCalendarSyncService(AppDatabase& db)
    : HandWrittenSyncService(db, QStringLiteral("calendars"),
                             {QStringLiteral("Skipping sync: no user logged in"), QStringLiteral("Calendar pull failed"),
                              QStringLiteral("Calendar push failed")})
{
}

// Ends in one of four ways: links the local default calendar, keeps a local change, inserts, or
// updates (a deletion being an update of the stamps). The values are all read and checked before
// the first write, so a bad one throws with the table untouched. It opens no transaction itself;
// both callers wrap it in one.
bool PostgresCalendarSyncService::_applyRemoteCalendar(const pqxx::row& row)
{
    const qint64 remoteId = row[0].as<long long>();
    const QVariant name = expect(sync_values::fromRemote(row[1]), QMetaType::QString, "name", false);
    const QVariant description = expect(sync_values::fromRemote(row[2]), QMetaType::QString, "description", true);
    const QVariant color = sync_values::fromRemote(row[3]);
    // Checked by hand because either integer width is accepted, depending on how the value was
    // read. A null colour fails the row.
    if (!calendarFilled(color) || (color.typeId() != QMetaType::LongLong && color.typeId() != QMetaType::Int))
        throw std::runtime_error("remote calendar with a bad color");
    const bool isDefault = expect(sync_values::fromRemote(row[4]), QMetaType::Bool, "is_default", false).toBool();
    const auto created = sync_values::parseRemoteDate(sync_values::fromRemote(row[5]));
    const auto updated = sync_values::parseRemoteDate(sync_values::fromRemote(row[6]));
    const auto deleted = sync_values::parseRemoteDate(sync_values::fromRemote(row[7]));
    auto& c = db().connection();
    // Rows deleted here are found too, since the query does not filter on `deleted_at`. Leaving
    // them out would insert a second row with the same server id.
    const auto local = c.query("SELECT id, updated_at, deleted_at, is_pushed FROM calendars WHERE remote_id = ? LIMIT 1",
                               {sql::SqlValue(remoteId)});
    // Linking is tried only while no local row carries this server id, so one id cannot end up on
    // two rows. A default calendar deleted on the server is not linked either.
    if (local.empty() && !deleted && isDefaultCalendar(name, description, isDefault)) {
        const auto own = c.queryValue("SELECT id FROM calendars WHERE name = ? AND description = ? AND is_default = 1 "
                                      "AND remote_id IS NULL LIMIT 1",
                                      {kDefaultName, kDefaultDescription});
        if (own) {
            // Takes the server's stamp along with the id, so later comparisons start from the
            // server's change time.
            c.execute("UPDATE calendars SET remote_id = ?, updated_at = ?, is_pushed = 1 WHERE id = ?",
                      {sql::SqlValue(remoteId), calendarStamp(updated), *own});
            AppLogger::d(QStringLiteral("Merged local default calendar with remote calendar ID: %1").arg(remoteId));
            return true;
        }
    }
    if (!local.empty()) {
        const auto& l = local.front();
        // The later of edit and deletion stands for the local change. Edited at 100 and deleted at
        // 200 gives 200, which beats a server row stamped 150; looking at the edit alone would
        // lose the deletion.
        const auto localChange =
            sync_values::maxDate(sync_values::localDate(sync_values::fromLocal(l.value(QStringLiteral("updated_at")))),
                                 sync_values::localDate(sync_values::fromLocal(l.value(QStringLiteral("deleted_at")))));
        const bool pushed = l.value(QStringLiteral("is_pushed")).integer() == 1;
        // Without a server stamp there is nothing to compare, and the server's row is applied.
        // Returning false is no error: the pull still commits and its cursor still moves on.
        if (!pushed && updated && sync_values::unsentLocalEditWins(localChange, updated))
            return false;  // the local change is as new or newer: the push sends it
    }
    // A row the server already deleted is inserted as well, with its deletion stamp. Missing
    // created or updated stamps fall back to the present time.
    if (local.empty()) {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        c.execute("INSERT INTO calendars (remote_id, name, description, color, is_default, created_at, updated_at, "
                  "deleted_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                  {sql::SqlValue(remoteId), name.toString(), sync_values::toLocal(description),
                   sql::SqlValue(color.toLongLong()), sql::SqlValue(isDefault), calendarStamp(created ? created : now),
                   calendarStamp(updated ? updated : now), calendarStamp(deleted)});
        AppLogger::d(deleted ? QStringLiteral("Inserted and marked deleted calendar: %1").arg(name.toString())
                             : QStringLiteral("Inserted calendar: %1").arg(name.toString()));
    } else if (!deleted) {
        // Clearing `deleted_at` brings back a calendar that was deleted here when the server's
        // live row wins. `created_at` is not touched.
        c.execute("UPDATE calendars SET name = ?, description = ?, color = ?, is_default = ?, "
                  "updated_at = coalesce(?, updated_at), is_pushed = 1, deleted_at = NULL WHERE remote_id = ?",
                  {name.toString(), sync_values::toLocal(description),
                   sql::SqlValue(color.toLongLong()), sql::SqlValue(isDefault), calendarStamp(updated),
                   sql::SqlValue(remoteId)});
        AppLogger::d(QStringLiteral("Updated calendar: %1").arg(name.toString()));
    } else {
        // Only the stamps change, so the name and colour stay as they were last known here.
        c.execute("UPDATE calendars SET deleted_at = ?, updated_at = coalesce(?, updated_at) WHERE remote_id = ?",
                  {calendarStamp(deleted), calendarStamp(updated), sql::SqlValue(remoteId)});
        AppLogger::d(QStringLiteral("Soft deleted calendar: %1").arg(name.toString()));
    }
    return true;
}

void PostgresCalendarSyncService::_pull(const ProgressCallback& onProgress)
{
    AppLogger::i(QStringLiteral("=== CALENDAR PULL SYNC START ==="));
    const std::optional<PullCursor> cursor = watermarks().pullCursor();
    const auto remote = openTenantConnection();
    // Has to come before the read: the filter below relies on `sync_xid`, and the transaction that
    // follows is read-only.
    SyncConnection::ensureChangeMarks(*remote, QStringLiteral("public.calendars"));
    pqxx::result rows;
    qint64 xmin = 0;
    {
        // One snapshot: its xmin is where the next pull starts.
        pqxx::transaction<pqxx::isolation_level::repeatable_read, pqxx::readwrite_policy::read_only> tx(*remote);
        // The xmin is the oldest transaction still running when the snapshot was taken. If 100 is
        // still open while 105 has committed, xmin is 100: the next pull asks for `sync_xid >=
        // 100`, so it finds the rows of 100 once they commit and merely sees those of 105 again.
        // Storing 105 would skip 100 for good.
        xmin = tx.exec1("SELECT pg_snapshot_xmin(pg_current_snapshot())::text::bigint")[0].as<long long>();
        sync_sql::RemoteParams params;
        QString filter;
        // Without a cursor there is no filter, so the first pull reads the whole table, deleted
        // rows included.
        if (cursor) {
            filter = QStringLiteral("WHERE sync_xid >= $1::bigint\n");
            params.push_back(std::to_string(cursor->mark));
        }
        rows = sync_sql::exec(tx, QString::fromLatin1(kCalendarSelect) + filter + QStringLiteral("ORDER BY updated_at ASC"),
                              params);
    }
    // The result holds its own data, so the rows stay readable after the server transaction has
    // closed, and no snapshot is held open during the local writes.
    const int n = int(rows.size());
    if (n > 0) {
        AppLogger::i(QStringLiteral("Starting to pull %1 calendars from remote").arg(n));
        if (onProgress) onProgress(SyncOperation::pull, 0, n, std::nullopt, QStringLiteral("Processing calendars..."));
    }
    bool failed = false;
    int count = 0;
    for (const auto& row : rows) {
        // Counted before the attempt, so progress still reaches the total when a row fails.
        ++count;
        // This text is just a label for progress. A row with a null name still fails in
        // _applyRemoteCalendar, which requires one.
        const QString name = row[1].is_null() ? QStringLiteral("Unknown Calendar") : QString::fromUtf8(row[1].c_str());
        try {
            // One transaction per row: a bad row loses only its own writes, and the rows before it
            // stay committed.
            sql::Transaction transaction(db().connection());
            _applyRemoteCalendar(row);
            transaction.commit();
            if (onProgress) onProgress(SyncOperation::pull, count, n, name, QStringLiteral("Pulled: ") + name);
        } catch (const SyncRunEnded&) {
            // Caught ahead of the general handler so that the end of a run leaves the loop, with
            // the cursor not stored, instead of being counted as a bad row.
            throw;
        } catch (const std::exception& error) {
            failed = true;
            AppLogger::e(QStringLiteral("Error applying remote calendar"), error);
            if (onProgress) onProgress(SyncOperation::pull, count, n, name, QStringLiteral("Error pulling: ") + name);
        }
    }
    if (n > 0) AppLogger::i(QStringLiteral("Successfully pulled %1 calendars from remote").arg(n));
    // A failing row keeps the cursor where it was: the next pull retries it.
    if (!failed) watermarks().storePullCursor({xmin, std::nullopt});
    AppLogger::i(QStringLiteral("=== CALENDAR PULL SYNC END ==="));
}

// Works in two steps: first the row gets a server id, by linking or by reserving, then the upsert
// writes it under that id. Failures are thrown to the caller, and a server id stored by then stays
// stored.
std::optional<qint64> PostgresCalendarSyncService::_pushCalendarToRemote(pqxx::connection& remote,
                                                                         const SyncRow& calendar)
{
    auto& c = db().connection();
    const QVariant localId = calendar.value(QStringLiteral("id"));
    const QVariant name = calendar.value(QStringLiteral("name"));
    const QVariant description = calendar.value(QStringLiteral("description"));
    const bool isDefault = calendar.value(QStringLiteral("is_default")).toLongLong() != 0;
    const bool deleted = calendarFilled(calendar.value(QStringLiteral("deleted_at")));
    // Read again: a task's single push may have given the row its server id meanwhile.
    const auto stored = c.queryValue("SELECT remote_id FROM calendars WHERE id = ?", {sync_sql::localId(localId)});
    QVariant remoteId = stored && !stored->isNull() ? QVariant(stored->integer()) : QVariant();
    if (!calendarFilled(remoteId)) {
        // Made and deleted here before it ever left: the server never needs it.
        if (deleted) return std::nullopt;
        // Covers just the lookup and the reservation. It must be finished before the upsert opens
        // its own, since a pqxx connection runs one transaction at a time.
        pqxx::work tx(remote);
        if (isDefaultCalendar(name, description, isDefault)) {
            // The order by id makes the choice repeatable: with matching defaults 4 and 9 on the
            // server, every file links to 4.
            const auto found = sync_sql::exec(tx, QStringLiteral("SELECT id FROM public.calendars WHERE name = $1 AND "
                                                                 "description = $2 AND is_default = true "
                                                                 "AND deleted_at IS NULL ORDER BY id LIMIT 1"),
                                              {kDefaultName.toStdString(), kDefaultDescription.toStdString()});
            if (!found.empty()) {
                tx.commit();
                const qint64 id = found[0][0].as<long long>();
                // Returns without the upsert, so linking leaves the server's row as it is.
                c.execute("UPDATE calendars SET remote_id = ? WHERE id = ?", {sql::SqlValue(id), sync_sql::localId(localId)});
                AppLogger::d(QStringLiteral("Merged with existing remote default calendar ID: %1").arg(id));
                return id;
            }
        }
        // A sequence value is never handed out twice, even after a rollback, so an insert that
        // does not follow only leaves a gap in the ids.
        const qint64 reserved =
            tx.exec1("SELECT nextval(pg_get_serial_sequence('public.calendars', 'id'))")[0].as<long long>();
        tx.commit();
        // Must precede the upsert. Say 57 is reserved and the connection drops during the insert:
        // the next attempt reads 57 back, skips this block and writes row 57.
        c.execute("UPDATE calendars SET remote_id = ? WHERE id = ?", {sql::SqlValue(reserved), sync_sql::localId(localId)});
        remoteId = reserved;
        AppLogger::d(QStringLiteral("Created remote calendar with ID: %1 for local calendar: %2")
                         .arg(reserved)
                         .arg(name.toString()));
    }
    // The statement carries no created or updated stamp; those of the local row are not sent.
    NamedQuery upsert{QString::fromLatin1(kCalendarUpsert)};
    upsert.bind(QStringLiteral("id"), remoteId)
        .bind(QStringLiteral("name"), name)
        .bind(QStringLiteral("description"), description)
        .bind(QStringLiteral("color"), calendar.value(QStringLiteral("color")))
        .bind(QStringLiteral("is_default"), isDefault)
        .bind(QStringLiteral("deleted_at"), calendarUtc(calendar.value(QStringLiteral("deleted_at"))));
    pqxx::work tx(remote);
    upsert.exec(tx);
    tx.commit();
    return remoteId.toLongLong();
}

void PostgresCalendarSyncService::_push(const ProgressCallback& onProgress)
{
    // Taken before the rows are read. An edit made while the push runs is then later than the
    // stored watermark and is picked up next time.
    const QDateTime start = QDateTime::currentDateTimeUtc();
    AppLogger::i(QStringLiteral("=== CALENDAR PUSH SYNC START ==="));
    const auto watermark = watermarks().last(WatermarkStore::Kind::push);
    auto& c = db().connection();
    // With a watermark, rows changed since the last push are taken even if flagged as sent; before
    // the first push the flag alone decides.
    const auto rows =
        watermark ? c.query("SELECT * FROM calendars WHERE is_pushed = 0 OR updated_at > ? ORDER BY updated_at ASC",
                            {sql::SqlValue(qint64(watermark->toSecsSinceEpoch()))})
                  : c.query("SELECT * FROM calendars WHERE is_pushed = 0 ORDER BY updated_at ASC");
    // With nothing to send, the watermark still advances and no server connection is opened.
    if (rows.empty()) {
        AppLogger::i(QStringLiteral("No calendars to push"));
        watermarks().update(WatermarkStore::Kind::push, start);
        return;
    }
    const int n = int(rows.size());
    AppLogger::i(QStringLiteral("Found %1 calendars to push").arg(n));
    const auto remote = openTenantConnection();
    int done = 0;
    for (const auto& r : rows) {
        const SyncRow calendar = sync_sql::toSyncRow(r);
        const QString name = calendar.value(QStringLiteral("name")).toString();
        if (onProgress) onProgress(SyncOperation::push, done, n, name, QStringLiteral("Pushing calendar: ") + name);
        try {
            (void)_pushCalendarToRemote(*remote, calendar);
            // Marked only when unchanged since read.
            push_mark::markIfUnchanged(c, QStringLiteral("calendars"), calendar);
            // Counts rows handled without an error, including one that was made and deleted here
            // and so had nothing to send. A failed row does not raise it.
            ++done;
        } catch (const SyncRunEnded&) {
            throw;
        } catch (const std::exception& error) {
            // A closed connection would fail all the remaining rows too, so the error ends the
            // push before the watermark moves. With the connection still open, the trouble belongs
            // to this row and the next one is tried.
            if (!remote->is_open()) throw;
            AppLogger::e(QStringLiteral("Failed to push calendar %1").arg(calendar.value(QStringLiteral("id")).toString()),
                         error);
        }
        // Stands outside the try block, so whatever it throws leaves the loop between two rows,
        // never in the middle of one.
        SyncRun::checkpoint();
    }
    // Also moves after single rows failed: a failed row whose `is_pushed` is 0 is selected again
    // by that flag, whatever the watermark says.
    watermarks().update(WatermarkStore::Kind::push, start);
    AppLogger::i(QStringLiteral("=== CALENDAR PUSH SYNC END ==="));
    AppLogger::i(QStringLiteral("Processed %1 calendars").arg(n));
}

// Errors reach the caller here, unlike in _push. A row still flagged as unsent goes again with the
// next full push, under the same server id.
void PostgresCalendarSyncService::pushSingleCalendar(qint64 localId)
{
    AppLogger::d(QStringLiteral("Pushing single calendar: %1").arg(localId));
    const auto rows = db().connection().query("SELECT * FROM calendars WHERE id = ?", {sql::SqlValue(localId)});
    if (rows.empty()) {
        AppLogger::w(QStringLiteral("Calendar not found: %1").arg(localId));
        return;
    }
    const auto remote = openTenantConnection();
    (void)_pushCalendarToRemote(*remote, sync_sql::toSyncRow(rows.front()));
}

void PostgresCalendarSyncService::syncSingleCalendarByRemoteId(qint64 remoteId)
{
    AppLogger::i(QStringLiteral("Syncing single calendar by remote_id: %1").arg(remoteId));
    const auto remote = openTenantConnection();
    pqxx::result rows;
    {
        pqxx::work tx(*remote);
        rows = sync_sql::exec(tx, QString::fromLatin1(kCalendarSelect) + QStringLiteral("WHERE id = $1 LIMIT 1"),
                              {std::to_string(remoteId)});
        // The server read is finished before the local transaction starts, so the two are never
        // open together.
        tx.commit();
    }
    if (rows.empty()) {
        AppLogger::w(QStringLiteral("Calendar with remote_id %1 not found in PostgreSQL").arg(remoteId));
        return;
    }
    sql::Transaction transaction(db().connection());
    // The same rules apply as in a pull: an unsent local change that is as new or newer survives
    // even this direct request.
    _applyRemoteCalendar(rows[0]);
    transaction.commit();
    AppLogger::i(QStringLiteral("Successfully synced calendar with remote_id %1").arg(remoteId));
}

}  // namespace orvo

#include "moc_postgres_calendar_sync_service.cpp"
