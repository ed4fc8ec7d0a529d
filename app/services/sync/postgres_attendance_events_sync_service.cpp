/*
 * Syncs attendance events with their subjects, links and records, and holds the pull and push
 * loops for such tables. pullTable reads what changed since the stored cursor, applies it in
 * batches and moves the cursor only when every row was stored. pushTable sends the rows with
 * is_pushed = 0 one by one and marks each when it is through. The event functions plug into these
 * loops: _applyRemoteEvent merges a server row into the local table, _pushEventToRemote writes a
 * local one to the server. Pull goes from events to records, push the other way round.
 */
#include "app/services/sync/postgres_attendance_events_sync_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/services/sync/school_sync_services.h"
#include "app/services/sync/pull_cursor.h"
#include "app/services/sync/school_sync_support.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_sql.h"
#include "app/services/sync/sync_values.h"
#include "app/services/sync/watermark_store.h"

#include <algorithm>

namespace orvo {

namespace {

// The select's order is a contract: _applyRemoteEvent and localEventValue read it by position, 0
// for the id, 18 to 20 for created, updated and deleted, 21 for the color. A column put in the
// middle shifts all these numbers; one added at the end still needs the count of 22 raised.
const PostgresAttendanceEventsSyncService::Table kEvents{
    "attendance_events", QStringLiteral("public.attendance_events"),
    QStringLiteral("id, name, description, event_type, location_type, location_name, location_address, location_url, "
                   "start_time, end_time, is_open_time, capacity, requires_checkout, recurrence_pattern, created_by, "
                   "event_date, recurrence_start_date, recurrence_end_date, created_at, updated_at, deleted_at, color"),
    QStringLiteral("attendance event")};
// Columns 1..17 and 21 of the select, as written locally and sent.
const QStringList kEventColumns = {
    QStringLiteral("name"),          QStringLiteral("description"),       QStringLiteral("event_type"),
    QStringLiteral("location_type"), QStringLiteral("location_name"),     QStringLiteral("location_address"),
    QStringLiteral("location_url"),  QStringLiteral("start_time"),        QStringLiteral("end_time"),
    QStringLiteral("is_open_time"),  QStringLiteral("capacity"),          QStringLiteral("requires_checkout"),
    QStringLiteral("recurrence_pattern"), QStringLiteral("created_by"),   QStringLiteral("event_date"),
    QStringLiteral("recurrence_start_date"), QStringLiteral("recurrence_end_date"), QStringLiteral("color")};

// One hook for the whole process, shared by all instances and empty until set.
std::function<void(qint64)>& afterEventWrite()
{
    static std::function<void(qint64)> hook;
    return hook;
}

// Anything but the integer 1 counts as unsent, a null too, so in doubt the local row is treated as
// an edit worth keeping.
bool eventSent(const sql::ResultRow& row)
{
    const auto v = row.value(QStringLiteral("is_pushed"));
    return v.type() == sql::SqlValue::Type::integer && v.integer() == 1;
}

bool isIn(int i, std::initializer_list<int> set)
{
    return std::find(set.begin(), set.end(), i) != set.end();
}

// The pulled value of select column `i` as stored locally.
sql::SqlValue localEventValue(const QVariantList& v, int i)
{
    // Start and end time. A value that is missing or cannot be read as a moment is passed on
    // empty, not raised as an error.
    if (isIn(i, {8, 9})) {
        const auto moment = sync_values::parseRemoteDate(v[i]);
        return sync_values::toLocal(moment ? QVariant(*moment) : QVariant());
    }
    if (isIn(i, {15, 16, 17})) {
        const auto day = AttendanceSyncService::dayFromRemote(v[i]);
        return sync_values::toLocal(day ? QVariant(*day) : QVariant());
    }
    // The two flags become 1 or 0; a null from the server is stored as 0.
    if (isIn(i, {10, 12})) return sql::SqlValue(qint64(school_sync::filled(v[i]) && v[i].toBool() ? 1 : 0));
    // Column 3 is event_type: an event that comes without one is stored as "one_time".
    if (i == 3 && !school_sync::filled(v[i])) return sql::SqlValue(QStringLiteral("one_time"));
    return sync_values::toLocal(v[i]);
}

}  // namespace

PostgresAttendanceEventsSyncService::PostgresAttendanceEventsSyncService(AppDatabase& db)
    : HandWrittenSyncService(db, QStringLiteral("attendance_events"),
                             {QStringLiteral("Skipping attendance events sync: no user logged in"),
                              QStringLiteral("Attendance events pull failed"),
                              QStringLiteral("Attendance events push failed")})
{
}

PostgresAttendanceEventsSyncService::~PostgresAttendanceEventsSyncService() = default;

void PostgresAttendanceEventsSyncService::setAfterRemoteWriteForTesting(std::function<void(qint64)> hook)
{
    afterEventWrite() = std::move(hook);
}

// Stores one server row, matched by remote_id. An unknown one is inserted and a known one
// overwritten, unless it holds an unsent edit that wins. A deletion comes as a filled deleted_at
// and is stored like any other value; the local row stays. Applying the same row twice gives the
// same result, which pullTable needs when it reads rows again.
void PostgresAttendanceEventsSyncService::_applyRemoteEvent(const pqxx::row& row)
{
    QVariantList v;
    for (int i = 0; i < 22; ++i) v << sync_values::fromRemote(row[i]);
    // Without an integer id the row cannot be matched, so it is refused before any local write.
    if (v[0].typeId() != QMetaType::LongLong) throw std::runtime_error("remote event without an integer id");
    const qint64 remoteId = v[0].toLongLong();
    const auto updated = sync_values::parseRemoteDate(v[19]);
    const auto deleted = sync_values::parseRemoteDate(v[20]);
    auto& c = db().connection();
    const auto local =
        c.query("SELECT id, updated_at, deleted_at, is_pushed FROM attendance_events WHERE remote_id = ? LIMIT 1",
                {sql::SqlValue(remoteId)});
    if (!local.empty()) {
        const auto& l = local.front();
        // Each side is dated by the later of its change and its deletion, so a deletion competes
        // with an edit on equal terms. The dates matter only for an unsent local row; a sent one
        // takes the server's values without comparison.
        const auto localChange =
            sync_values::maxDate(sync_values::localDate(sync_values::fromLocal(l.value(QStringLiteral("updated_at")))),
                                 sync_values::localDate(sync_values::fromLocal(l.value(QStringLiteral("deleted_at")))));
        if (!eventSent(l) && sync_values::unsentLocalEditWins(localChange, sync_values::maxDate(updated, deleted)))
            return;
    }
    // The arguments must follow the order of `columns` below: the 17 values from name to
    // recurrence_end_date, the color, then the three timestamps. The insert adds the remote id at
    // the end, the update the local id.
    sql::Args args;
    for (int i = 1; i <= 17; ++i) args.push_back(localEventValue(v, i));
    args.push_back(localEventValue(v, 21));
    const auto created = sync_values::parseRemoteDate(v[18]);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // A missing or unreadable creation or update time falls back to the present moment, while a
    // missing deletion time stays empty.
    args.push_back(sync_values::toLocal(created.value_or(now)));
    args.push_back(sync_values::toLocal(updated.value_or(now)));
    args.push_back(sync_values::toLocal(deleted ? QVariant(*deleted) : QVariant()));
    const QString columns = kEventColumns.join(QStringLiteral(", ")) + QStringLiteral(", created_at, updated_at, deleted_at");
    if (local.empty()) {
        args.push_back(sql::SqlValue(remoteId));
        QString marks;
        // 18 columns and 3 timestamps give 21 marks, each with a trailing comma; the statement
        // adds the last "?" for remote_id, so 22 arguments are bound.
        for (int i = 0; i < kEventColumns.size() + 3; ++i) marks += QStringLiteral("?, ");
        c.execute(QStringLiteral("INSERT INTO attendance_events (%1, remote_id, is_pushed) VALUES (%2?, 1)")
                      .arg(columns, marks)
                      .toStdString(),
                  args);
        return;
    }
    args.push_back(local.front().value(QStringLiteral("id")));
    // Joining with " = ?, " puts a mark after each name but the last, deleted_at, which gets its
    // own from the template.
    c.execute(QStringLiteral("UPDATE attendance_events SET %1 = ?, is_pushed = 1 WHERE id = ?")
                  .arg(columns.split(QStringLiteral(", ")).join(QStringLiteral(" = ?, ")))
                  .toStdString(),
              args);
}

// Sends one event under a server id that is fixed before the first write, so a repeated push hits
// the same row and not a second one.
void PostgresAttendanceEventsSyncService::_pushEventToRemote(pqxx::connection& remote, const SyncRow& event)
{
    auto& c = db().connection();
    const qint64 id = event.value(QStringLiteral("id")).toLongLong();
    auto remoteId = school_sync::localInteger(c, "SELECT remote_id FROM attendance_events WHERE id = ?", sql::SqlValue(id));
    // Returning here still counts as done for the caller, which marks the row as pushed; an event
    // made and deleted before its first push is thus not looked at again.
    if (!remoteId && school_sync::filled(event.value(QStringLiteral("deleted_at")))) return;  // never left here
    if (!remoteId) {
        remoteId = school_sync::reserveId(remote, kEvents.remote);
        // Stored before the write: a lost acknowledgement re-sends the same row.
        c.execute("UPDATE attendance_events SET remote_id = ? WHERE id = ?", {sql::SqlValue(*remoteId), sql::SqlValue(id)});
    }
    // Built in the order of kEventColumns, since the upsert pairs names and values by position.
    // The column's name picks the conversion: moments as UTC, the three "_date" columns as day
    // text, the "is_" and "requires_" flags from 0/1 to a boolean with null as false.
    QVariantList values;
    for (const QString& column : kEventColumns) {
        const QVariant local = event.value(column);
        if (column == QLatin1String("start_time") || column == QLatin1String("end_time"))
            values << school_sync::utc(local);
        else if (column.endsWith(QLatin1String("_date")))
            values << AttendanceSyncService::dayText(local);
        else if (column.startsWith(QLatin1String("is_")) || column.startsWith(QLatin1String("requires_")))
            values << QVariant(school_sync::filled(local) && local.toLongLong() != 0);
        else
            values << local;
    }
    // The nineteenth value, matching the name added to the column list below: a deletion travels
    // as a timestamp on the row.
    values << school_sync::utc(event.value(QStringLiteral("deleted_at")));
    school_sync::upsert(remote, kEvents.remote, *remoteId, kEventColumns + QStringList{QStringLiteral("deleted_at")},
                        values);
    // Runs after the server write but before pushTable marks the row, the gap in which an
    // interrupted push would leave it.
    if (afterEventWrite()) afterEventWrite()(id);
}

void PostgresAttendanceEventsSyncService::pullTable(const Table& table,
                                                    const std::function<void(const pqxx::result&)>& prepare,
                                                    const RowApply& apply,
                                                    const std::function<QString(const pqxx::row&)>& label,
                                                    const ProgressCallback& onProgress)
{
    WatermarkStore marks(db(), QString::fromLatin1(table.local));
    const auto cursor = marks.pullCursor();
    const auto remote = openTenantConnection();
    // Must come before the read, which selects by these change marks.
    SyncConnection::ensureChangeMarks(*remote, table.remote);
    const auto pulled = school_sync::readChanged(*remote, table.remote, table.select,
                                                 cursor ? std::optional<qint64>(cursor->mark) : std::nullopt);
    AppLogger::i(QStringLiteral("Received %1 %2s from PostgreSQL").arg(pulled.rows.size()).arg(table.noun));
    // Gets the whole result before the first row is applied, so it can look up in one go what the
    // rows need; events pass none.
    if (prepare) prepare(pulled.rows);
    pqxx::connection& connection = *remote;
    // One false from `apply` or one failed row makes the whole pull incomplete. The rows that did
    // apply are then read and applied again next time, so each `apply` must bear repetition.
    const bool complete = school_sync::applyInBatches(
        db().connection(), pulled.rows, [&](const pqxx::row& r) { return apply(connection, r); }, label, onProgress,
        QStringLiteral("Error applying remote ") + table.noun);
    // A row that failed or waits keeps the cursor where it was: the next run reads it again.
    if (complete) marks.storePullCursor({pulled.xmin, std::nullopt});
}

void PostgresAttendanceEventsSyncService::pushTable(const Table& table, const RowPush& push,
                                                    const std::function<QString(const SyncRow&)>& label,
                                                    const ProgressCallback& onProgress)
{
    // Taken before the rows are read, so an edit made during the push is later than the stored
    // mark.
    const QDateTime start = QDateTime::currentDateTimeUtc();
    auto& c = db().connection();
    const auto rows = c.query(std::string("SELECT * FROM ") + table.local + " WHERE is_pushed = 0 ORDER BY updated_at ASC");
    if (rows.empty()) return;
    const int n = int(rows.size());
    AppLogger::i(QStringLiteral("Found %1 %2s to push").arg(n).arg(table.noun));
    const auto remote = openTenantConnection();
    const QString message = QStringLiteral("Pushing %1s to server").arg(table.noun);
    int done = 0;
    for (const auto& r : rows) {
        SyncRow row = sync_sql::toSyncRow(r);
        if (onProgress) onProgress(SyncOperation::push, done, n, label(row), message);
        // Each row has its own try: one that fails keeps is_pushed = 0 and is found again by the
        // next run, while the rest go on.
        try {
            // An earlier row may have sent this one as its reference.
            const auto now = c.query(std::string("SELECT * FROM ") + table.local + " WHERE id = ? AND is_pushed = 0",
                                     {sql::SqlValue(row.value(QStringLiteral("id")).toLongLong())});
            if (!now.empty()) {
                // The fresh copy replaces the one from the list, so an edit made since the list
                // was read is sent as well.
                row = sync_sql::toSyncRow(now.front());
                if (push(*remote, row)) school_sync::markPushed(c, table.local, row);
            }
            // Also counts rows an earlier one had already sent and rows for which `push` returned
            // false; only those that threw are left out.
            ++done;
        } catch (const SyncRunEnded&) {
            throw;
        } catch (const std::exception& error) {
            // With the connection closed every further row would fail as well, so the error ends
            // the push instead of being logged row by row.
            if (!remote->is_open()) throw;
            AppLogger::e(QStringLiteral("Error pushing %1 %2").arg(table.noun, row.value(QStringLiteral("id")).toString()),
                         error);
        }
        SyncRun::checkpoint();
    }
    AppLogger::i(QStringLiteral("Successfully pushed %1 %2s").arg(done).arg(table.noun));
    // Reached even when single rows failed. That loses none of them, because rows are chosen by
    // is_pushed and not by this mark.
    WatermarkStore(db(), QString::fromLatin1(table.local)).update(WatermarkStore::Kind::push, start);
}

void PostgresAttendanceEventsSyncService::_pull(const ProgressCallback& onProgress)
{
    if (!signedIn()) {
        AppLogger::w(QStringLiteral("Skipping attendance events pull: no user logged in"));
        return;
    }
    // Emptied before the four pulls, so nothing held from an earlier run is used in this one.
    localIds_.clear();
    // Events and subjects first: the links of the same run find them here.
    _pullAttendanceEvents(onProgress);
    _pullAttendanceSubjects(onProgress);
    _pullEventSubjectLinks(onProgress);
    _pullAttendanceRecords(onProgress);
}

void PostgresAttendanceEventsSyncService::_push(const ProgressCallback& onProgress)
{
    if (!signedIn()) {
        AppLogger::w(QStringLiteral("Skipping attendance events push: no user logged in"));
        return;
    }
    // Records and links first: each sends its event and subject when the server lacks them.
    _pushAttendanceRecords(onProgress);
    _pushEventSubjectLinks(onProgress);
    _pushAttendanceSubjects(onProgress);
    _pushAttendanceEvents(onProgress);
}

void PostgresAttendanceEventsSyncService::_pullAttendanceEvents(const ProgressCallback& onProgress)
{
    pullTable(
        kEvents, {},
        [this](pqxx::connection&, const pqxx::row& r) {
            _applyRemoteEvent(r);
            // An event waits for no other row, so it reports stored unless an exception is thrown.
            return true;
        },
        [](const pqxx::row& r) {
            return r[1].is_null() ? QStringLiteral("Unknown Event") : QString::fromUtf8(r[1].c_str());
        },
        onProgress);
}

void PostgresAttendanceEventsSyncService::_pushAttendanceEvents(const ProgressCallback& onProgress)
{
    pushTable(
        kEvents,
        [this](pqxx::connection& remote, const SyncRow& event) {
            _pushEventToRemote(remote, event);
            return true;
        },
        [](const SyncRow& event) { return event.value(QStringLiteral("name")).toString(); }, onProgress);
}

}  // namespace orvo

#include "moc_postgres_attendance_events_sync_service.cpp"
