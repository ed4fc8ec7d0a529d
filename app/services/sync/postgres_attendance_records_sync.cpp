// Attendance records of PostgresAttendanceEventsSyncService: what the event
// attendance page takes (check-in, check-out, absence) between the local
// `attendance_records` and `public.attendance_records`. A record names its
// event and subject by local id here and by server id there. A pulled record
// whose event or subject is not here is parked (sync_parked_rows) so the
// cursor moves on, and read again by id when its retry is due.
#include "app/services/sync/postgres_attendance_events_sync_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/services/sync/parked_rows.h"
#include "app/services/sync/school_sync_services.h"
#include "app/services/sync/pull_cursor.h"
#include "app/services/sync/school_sync_support.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_sql.h"
#include "app/services/sync/sync_values.h"
#include "app/services/sync/watermark_store.h"
#include "base/sqlite/transaction.h"

#include <pqxx/except>
#include <pqxx/transaction>

namespace orvo {

namespace {

using Ref = PostgresAttendanceEventsSyncService::Ref;

// Keys both the pull cursor in WatermarkStore and the entries in ParkedRows, so a changed string
// would find neither the stored cursor nor the rows already parked.
const QString kRecordsEntity = QStringLiteral("attendance_records");

// _applyRemoteRecord reads the selected columns by position, from 0 for id to 13 for deleted_at. A
// column added or moved here needs the same change to its indexes and to its loop bound of 14.
const PostgresAttendanceEventsSyncService::Table kRecords{
    "attendance_records", QStringLiteral("public.attendance_records"),
    QStringLiteral("id, event_id, subject_id, attendance_date, check_in_time, check_out_time, status, notes, "
                   "checked_in_by, checked_out_by, is_bonus_session, created_at, updated_at, deleted_at"),
    QStringLiteral("attendance record")};

// The columns written locally from a pulled record, in the order of recordValues().
const QStringList kLocalRecordColumns = {
    QStringLiteral("event_id"),       QStringLiteral("subject_id"),    QStringLiteral("attendance_date"),
    QStringLiteral("check_in_time"),  QStringLiteral("check_out_time"), QStringLiteral("status"),
    QStringLiteral("notes"),          QStringLiteral("checked_in_by"), QStringLiteral("checked_out_by"),
    QStringLiteral("is_bonus_session"), QStringLiteral("created_at"),  QStringLiteral("updated_at"),
    QStringLiteral("deleted_at")};

// The columns sent, after the server's id.
const QStringList kRemoteRecordColumns = {
    QStringLiteral("event_id"),      QStringLiteral("subject_id"),    QStringLiteral("attendance_date"),
    QStringLiteral("check_in_time"), QStringLiteral("check_out_time"), QStringLiteral("status"),
    QStringLiteral("notes"),         QStringLiteral("checked_in_by"), QStringLiteral("checked_out_by"),
    QStringLiteral("is_bonus_session"), QStringLiteral("deleted_at")};

// Accepts a value that arrived as a 64-bit integer and nothing else. A null or a text gives none,
// where a bare toLongLong() would give 0 and pass for an id.
std::optional<qint64> recordInteger(const QVariant& v)
{
    if (v.typeId() != QMetaType::LongLong) return std::nullopt;
    return v.toLongLong();
}

// A null or unreadable time becomes an empty SqlValue instead of an error, so a record without a
// check-out is still stored.
sql::SqlValue recordMoment(const QVariant& remote)
{
    const auto moment = sync_values::parseRemoteDate(remote);
    return moment ? sync_values::toLocal(QVariant(*moment)) : sql::SqlValue();
}

// The server's live record of the event, subject and day other than `except`, or none.
std::optional<qint64> liveRemoteRecord(pqxx::connection& remote, qint64 event, qint64 subject, const QVariant& day,
                                       qint64 except)
{
    // The lookup has its own transaction, finished before returning: a pqxx connection carries one
    // transaction at a time, and the callers go on to reserve an id or upsert on the same
    // connection.
    pqxx::work tx(remote);
    const auto rows = sync_sql::exec(tx,
                                     QStringLiteral("SELECT id FROM public.attendance_records WHERE event_id = $1 AND "
                                                    "subject_id = $2 AND attendance_date = $3::date AND deleted_at IS "
                                                    "NULL AND id <> $4 LIMIT 1"),
                                     {std::to_string(event), std::to_string(subject), day.toString().toStdString(),
                                      std::to_string(except)});
    tx.commit();
    if (rows.empty()) return std::nullopt;
    return rows[0][0].as<long long>();
}

}  // namespace

// Returns none when the row is dealt with, whether stored or outweighed by a local edit, and a
// reason text when its event or subject is not known here. Unreadable ids or an unreadable day
// throw. _pullAttendanceRecords parks the row for a reason and for an exception alike.
std::optional<QString> PostgresAttendanceEventsSyncService::_applyRemoteRecord(const pqxx::row& row)
{
    QVariantList v;
    for (int i = 0; i < 14; ++i) v << sync_values::fromRemote(row[i]);
    const auto remoteId = recordInteger(v[0]);
    const auto remoteEvent = recordInteger(v[1]);
    const auto remoteSubject = recordInteger(v[2]);
    // Checked before any lookup, since each of the three ids is dereferenced further down.
    if (!remoteId || !remoteEvent || !remoteSubject) throw std::runtime_error("remote attendance record without integer ids");
    const auto day = AttendanceSyncService::dayFromRemote(v[3]);
    if (!day) throw std::runtime_error("remote attendance record without a readable day");
    // Both references are resolved before attendance_records is touched, so a row that has to wait
    // leaves no half-written record behind.
    const auto event = localOf(Ref::event, *remoteEvent);
    if (!event) return QStringLiteral("its event %1 is not here").arg(*remoteEvent);
    const auto subject = localOf(Ref::subject, *remoteSubject);
    if (!subject) return QStringLiteral("its subject %1 is not here").arg(*remoteSubject);
    const auto updated = sync_values::parseRemoteDate(v[12]);
    const auto deleted = sync_values::parseRemoteDate(v[13]);
    // The same value serves the lookup by day and the stored column. The lookup compares with
    // plain equality, so the two must be built the same way.
    const sql::SqlValue dayValue = dayStart(day->date());
    auto& c = db().connection();
    const char* read = "SELECT id, updated_at, deleted_at, is_pushed FROM attendance_records ";
    // The server id comes first: it still finds the record when its event, subject or day was
    // changed on the server.
    auto local = c.query(std::string(read) + "WHERE remote_id = ? LIMIT 1", {sql::SqlValue(*remoteId)});
    // A record of the same subject and day taken here and not sent yet is this one.
    if (local.empty() && !deleted)
        local = c.query(std::string(read) +
                            "WHERE remote_id IS NULL AND deleted_at IS NULL AND event_id = ? AND subject_id = ? AND "
                            "attendance_date = ? ORDER BY id DESC LIMIT 1",
                        {sql::SqlValue(*event), sql::SqlValue(*subject), dayValue});
    // Stays empty when neither lookup found a row, which selects the INSERT further down.
    std::optional<qint64> localId;
    if (!local.empty()) {
        const auto& l = local.front();
        localId = l.valueAt(0).integer();
        // Anything but the integer 1, a null included, counts as not sent, so the local edit still
        // gets its comparison.
        const bool sent = l.valueAt(3).type() == sql::SqlValue::Type::integer && l.valueAt(3).integer() == 1;
        // The deletion time takes part beside the edit time, so deleting a record here counts as a
        // local change.
        const auto change = sync_values::maxDate(sync_values::localDate(sync_values::fromLocal(l.valueAt(1))),
                                                 sync_values::localDate(sync_values::fromLocal(l.valueAt(2))));
        // When the unsent local edit wins, the row takes the server id and nothing else. Its own
        // values stay and is_pushed is left as it was, so a later push sends them to that same
        // server row.
        if (!sent && sync_values::unsentLocalEditWins(change, sync_values::maxDate(updated, deleted))) {
            c.execute("UPDATE attendance_records SET remote_id = ? WHERE id = ?",
                      {sql::SqlValue(*remoteId), sql::SqlValue(*localId)});
            return std::nullopt;
        }
    }
    // Read once, so a row lacking both created_at and updated_at gets the same instant in both.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // These 13 values must follow kLocalRecordColumns one for one, as the statements below are
    // built from that list. A missing status is stored as "present", a missing bonus flag as 0,
    // and an absent deleted_at as an empty value, which makes the local row live again.
    sql::Args values{sql::SqlValue(*event),
                     sql::SqlValue(*subject),
                     dayValue,
                     recordMoment(v[4]),
                     recordMoment(v[5]),
                     sql::SqlValue(school_sync::filled(v[6]) ? v[6].toString() : QStringLiteral("present")),
                     sync_values::toLocal(v[7]),
                     sync_values::toLocal(v[8]),
                     sync_values::toLocal(v[9]),
                     sql::SqlValue(qint64(school_sync::filled(v[10]) && v[10].toBool() ? 1 : 0)),
                     sync_values::toLocal(QVariant(sync_values::parseRemoteDate(v[11]).value_or(now))),
                     sync_values::toLocal(QVariant(updated.value_or(now))),
                     deleted ? sync_values::toLocal(QVariant(*deleted)) : sql::SqlValue()};
    // The 14th value: both statements name remote_id straight after the listed columns.
    values.push_back(sql::SqlValue(*remoteId));
    if (!localId) {
        // The repeat gives 13 times "?, " and the literal adds one more "?", which makes 14
        // placeholders for the 13 columns and remote_id. is_pushed is written as 1 because the row
        // now equals the server's.
        c.execute(QStringLiteral("INSERT INTO attendance_records (%1, remote_id, is_pushed) VALUES (%2?, 1)")
                      .arg(kLocalRecordColumns.join(QStringLiteral(", ")),
                           QStringLiteral("?, ").repeated(kLocalRecordColumns.size()))
                      .toStdString(),
                  values);
        return std::nullopt;
    }
    // The 15th value, used by the UPDATE alone for its WHERE clause.
    values.push_back(sql::SqlValue(*localId));
    // Joining with " = ?, " gives every column but the last its placeholder. The " = ?" after %1
    // supplies the one for deleted_at.
    c.execute(QStringLiteral("UPDATE attendance_records SET %1 = ?, remote_id = ?, is_pushed = 1 WHERE id = ?")
                  .arg(kLocalRecordColumns.join(QStringLiteral(" = ?, ")))
                  .toStdString(),
              values);
    return std::nullopt;
}

// Returns true when nothing is left to send for the record and false when its event or subject has
// no server id yet; other failures throw. The server id is settled and stored locally first, then
// the whole row is upserted under it.
bool PostgresAttendanceEventsSyncService::_pushRecordToRemote(pqxx::connection& remote, const SyncRow& record)
{
    auto& c = db().connection();
    const qint64 id = record.value(QStringLiteral("id")).toLongLong();
    const QVariant stored = record.value(QStringLiteral("remote_id"));
    const QVariant deleted = record.value(QStringLiteral("deleted_at"));
    if (!school_sync::filled(stored) && school_sync::filled(deleted)) return true;  // never left here
    // The subject is looked up once the event is known to the server. The warning below therefore
    // names the event when that is missing, and the subject otherwise.
    const auto event = remoteOf(remote, Ref::event, record.value(QStringLiteral("event_id")).toLongLong());
    const auto subject = event ? remoteOf(remote, Ref::subject, record.value(QStringLiteral("subject_id")).toLongLong())
                               : std::nullopt;
    if (!event || !subject) {
        AppLogger::w(QStringLiteral("Cannot push attendance record %1 yet: its %2 is not on the server")
                         .arg(id)
                         .arg(event ? QStringLiteral("subject") : QStringLiteral("event")));
        return false;
    }
    const QVariant day = AttendanceSyncService::dayText(record.value(QStringLiteral("attendance_date")));
    // The day is part of the key that liveRemoteRecord searches by, so a record without one cannot
    // be matched to a server row.
    if (!day.isValid()) throw std::runtime_error("attendance record without a day");
    // Stores the server id here before the upsert that uses it. If the upsert succeeds but its
    // answer is lost, the next push finds remote_id filled and writes the same server row again
    // instead of creating a second one.
    const auto keep = [&](qint64 remoteId) {
        c.execute("UPDATE attendance_records SET remote_id = ? WHERE id = ?", {sql::SqlValue(remoteId), sql::SqlValue(id)});
        return remoteId;
    };
    // An empty remote_id gives 0 here, which the branch below replaces before it is used.
    qint64 remoteId = stored.toLongLong();
    if (!school_sync::filled(stored)) {
        // Another device took this subject's attendance for the day first: that row is this record.
        const auto live = liveRemoteRecord(remote, *event, *subject, day, 0);
        // With live record 57 on the server for this event, subject and day, this record takes id
        // 57 and the upsert writes over that row. Without one, a fresh id is reserved. The 0
        // passed above stands for no record to leave out.
        remoteId = keep(live ? *live : school_sync::reserveId(remote, kRecords.remote));
    }
    const QVariant bonus = record.value(QStringLiteral("is_bonus_session"));
    // Same order as kRemoteRecordColumns. The event and subject are the server's ids here, not
    // those held in the record.
    const QVariantList values{QVariant::fromValue(*event),
                              QVariant::fromValue(*subject),
                              day,
                              school_sync::utc(record.value(QStringLiteral("check_in_time"))),
                              school_sync::utc(record.value(QStringLiteral("check_out_time"))),
                              record.value(QStringLiteral("status")),
                              record.value(QStringLiteral("notes")),
                              record.value(QStringLiteral("checked_in_by")),
                              record.value(QStringLiteral("checked_out_by")),
                              QVariant(school_sync::filled(bonus) && bonus.toLongLong() != 0),
                              school_sync::utc(deleted)};
    // The check for a live record and the write are separate transactions, and a record that
    // already had a server id skipped the check, so another live row can still hold the same key.
    try {
        school_sync::upsert(remote, kRecords.remote, remoteId, kRemoteRecordColumns, values);
    } catch (const pqxx::unique_violation&) {
        // The day got a live record meanwhile: take that one over.
        const auto live = liveRemoteRecord(remote, *event, *subject, day, remoteId);
        // No other live record means the violation has a different cause, which taking over an id
        // would not cure.
        if (!live) throw;
        // keep() runs before the second upsert, so the local row already points at the record
        // taken over if that write fails. A violation here is outside the try and reaches the
        // caller.
        school_sync::upsert(remote, kRecords.remote, keep(*live), kRemoteRecordColumns, values);
    }
    return true;
}

void PostgresAttendanceEventsSyncService::_pushAttendanceRecords(const ProgressCallback& onProgress)
{
    pushTable(
        kRecords, [this](pqxx::connection& remote, const SyncRow& r) { return _pushRecordToRemote(remote, r); },
        [](const SyncRow& r) { return QStringLiteral("Attendance #") + r.value(QStringLiteral("id")).toString(); },
        onProgress);
}

// Applies the changed rows, stores the cursor, then retries the parked rows that were due. The
// cursor is stored whatever became of single rows, because a failed one is remembered by its
// parked entry.
void PostgresAttendanceEventsSyncService::_pullAttendanceRecords(const ProgressCallback& onProgress)
{
    WatermarkStore marks(db(), kRecordsEntity);
    const auto cursor = marks.pullCursor();
    const auto remote = openTenantConnection();
    SyncConnection::ensureChangeMarks(*remote, kRecords.remote);
    const auto pulled = school_sync::readChanged(*remote, kRecords.remote, kRecords.select,
                                                 cursor ? std::optional<qint64>(cursor->mark) : std::nullopt);
    AppLogger::i(QStringLiteral("Received %1 %2s from PostgreSQL").arg(pulled.rows.size()).arg(kRecords.noun));
    auto& local = db().connection();
    ParkedRows parked(local);
    // Taken before this pull parks anything: a row parked now waits for the next run.
    const QStringList due = parked.due(kRecordsEntity);
    // A record that cannot be stored yet is parked: it never holds the cursor.
    const auto applyOrPark = [&](const pqxx::row& r) {
        // The server id as text is the key of the parked entry; the retry loop turns it back into
        // a number.
        const QString id = QString::fromUtf8(r[0].c_str());
        std::optional<QString> reason;
        {
            // One savepoint for each row, so a row that throws does not take the others of its
            // batch with it. The block closes before park() is called, which keeps the parked
            // entry outside the savepoint of the failed row.
            sql::Savepoint savepoint(local);
            try {
                reason = _applyRemoteRecord(r);
                savepoint.release();
            } catch (const SyncRunEnded&) {
                // Caught ahead of std::exception so that the end of the run stops the pull and is
                // not parked as a fault of this row.
                throw;
            } catch (const std::exception& error) {
                AppLogger::e(QStringLiteral("Error applying remote attendance record"), error);
                reason = QString::fromUtf8(error.what());
            }
        }
        // Releasing after a success clears an entry that an earlier run may have left for the same
        // id.
        if (reason)
            parked.park(kRecordsEntity, id, *reason);
        else
            parked.release(kRecordsEntity, id);
        // A parked row counts as handled too. That is why the result of applyInBatches is
        // discarded and the cursor below needs no condition.
        return true;
    };
    (void)school_sync::applyInBatches(
        local, pulled.rows, applyOrPark, [](const pqxx::row& r) { return QStringLiteral("Attendance #") + QString::fromUtf8(r[0].c_str()); },
        onProgress, QStringLiteral("Error applying remote attendance record"));
    {
        // Comes after the rows are stored or parked. A run that stops earlier keeps the old cursor
        // and reads them again, and the lookup by remote_id then finds those already stored.
        sql::Transaction transaction(local);
        marks.storePullCursor({pulled.xmin, std::nullopt});
        transaction.commit();
    }
    // Parked records whose retry is due are read again by id.
    for (const QString& id : due) {
        bool ok = false;
        const qint64 remoteId = id.toLongLong(&ok);
        // An id that is not a number is treated like a row gone from the server: its entry is
        // released.
        const auto row = ok ? school_sync::readOne(*remote, kRecords.remote, kRecords.select, remoteId) : std::nullopt;
        // Opened after the server has answered, so the read does not hold a local transaction
        // open. It makes the applied record and the change to its parked entry one step.
        sql::Transaction transaction(local);
        if (row)
            (void)applyOrPark(*row);
        else
            parked.release(kRecordsEntity, id);  // gone from the server
        transaction.commit();
        // Reached after the commit, so a run that ends here keeps the row just retried.
        SyncRun::checkpoint();
    }
}

}  // namespace orvo
