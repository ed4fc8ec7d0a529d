/*
 * Carries student attendance between the local student_attendance table and
 * public.student_attendance, in both directions. The pull reads the rows changed since the stored
 * cursor, matches each to a local row by server id or else by student and day, and moves the
 * cursor on when the whole set was applied. The push takes the rows with is_pushed = 0, sees that
 * the student has a server id, stores the record's own server id locally and then upserts it.
 * Students are named by local id here and by server id there, so both directions translate them. A
 * day travels as calendar text and is held locally as the first moment of that day.
 */
#include "app/services/sync/postgres_attendance_sync_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/queries/local_day.h"
#include "app/services/sync/school_sync_services.h"
#include "app/services/sync/pull_cursor.h"
#include "app/services/sync/school_sync_support.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_sql.h"
#include "app/services/sync/sync_values.h"
#include "app/services/sync/watermark_store.h"

#include <pqxx/transaction>

namespace orvo {

namespace {

const QString kAttendanceTable = QStringLiteral("public.student_attendance");
// Read by position in _upsertLocalAttendance, from 0 for id to 11 for deleted_at, so order and
// count must change together with the indexes there.
const QString kAttendanceSelect = QStringLiteral(
    "id, student_id, attendance_date, check_in_time, check_out_time, status, notes, checked_in_by, checked_out_by, "
    "created_at, updated_at, deleted_at");
// The value list at the end of _pushAttendanceRecord follows this order. The id is passed to the
// upsert separately, and created_at and updated_at are not sent.
const QStringList kAttendancePushColumns = {
    QStringLiteral("student_id"),    QStringLiteral("attendance_date"), QStringLiteral("check_in_time"),
    QStringLiteral("check_out_time"), QStringLiteral("status"),        QStringLiteral("notes"),
    QStringLiteral("checked_in_by"), QStringLiteral("checked_out_by"), QStringLiteral("deleted_at")};

// A null or a value of another type counts as not pushed, which lets a local edit be compared with
// the server's instead of being overwritten.
bool attendancePushed(const sql::ResultRow& row)
{
    const auto v = row.value(QStringLiteral("is_pushed"));
    return v.type() == sql::SqlValue::Type::integer && v.integer() == 1;
}

// The local student of a server student id (fetched first when missing), or none.
std::optional<qint64> attendanceStudent(AppDatabase& db, qint64 remoteStudent)
{
    const char* find = "SELECT id FROM students WHERE remote_id = ?";
    auto local = school_sync::localInteger(db.connection(), find, sql::SqlValue(remoteStudent));
    if (local) return local;
    AppLogger::w(QStringLiteral("Student with remote_id %1 not found locally - fetching it first").arg(remoteStudent));
    StudentSyncService(db).syncSingleStudentByRemoteId(remoteStudent);
    // The same lookup again, as the fetch may have brought no student. The result is then none and
    // the attendance row has to wait.
    return school_sync::localInteger(db.connection(), find, sql::SqlValue(remoteStudent));
}

}  // namespace

PostgresAttendanceSyncService::PostgresAttendanceSyncService(AppDatabase& db)
    : HandWrittenSyncService(db, QStringLiteral("student_attendance"),
                             {QStringLiteral("Skipping attendance sync: no user logged in"),
                              QStringLiteral("Attendance pull failed"), QStringLiteral("Attendance push failed")})
{
}

PostgresAttendanceSyncService::~PostgresAttendanceSyncService() = default;

// Gives the calendar day as year-month-day text, or an invalid QVariant when the stored value
// cannot be read as a date.
QVariant PostgresAttendanceSyncService::dayText(const QVariant& local)
{
    const auto instant = sync_values::localDate(local);
    if (!instant) return {};
    // The day is taken in local time because a day is stored as its local start. At UTC+2 the 5th
    // of a month starts at 22:00 UTC on the 4th, so the UTC date would be one day early.
    const QDate day = instant->toLocalTime().date();
    // Padded to 4, 2 and 2 digits, so month 3 and day 5 give "03-05", the form the ::date cast in
    // the push query reads.
    return QStringLiteral("%1-%2-%3")
        .arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

// Counterpart of dayText: turns the server's day into the instant at which that day starts here,
// or none when it is empty or unreadable.
std::optional<QDateTime> PostgresAttendanceSyncService::dayFromRemote(const QVariant& remote)
{
    if (!school_sync::filled(remote)) return std::nullopt;
    QDate day;
    // A date-time is cut to its day in UTC, not in local time: midnight UTC is 19:00 of the day
    // before at UTC-5. For text, the first ten characters hold the date and a time part after them
    // is ignored.
    if (remote.typeId() == QMetaType::QDateTime)
        day = remote.toDateTime().toUTC().date();
    else
        day = QDate::fromString(remote.toString().left(10), Qt::ISODate);
    if (!day.isValid()) return std::nullopt;
    // The day's first moment: where the clocks skip midnight, local midnight does not exist.
    return LocalDay::startOf(day);
}

// Returns true when the row was stored or merely linked to its local record, and false when its
// student could not be found here. Unusable ids, status or day throw before anything is written to
// student_attendance.
bool PostgresAttendanceSyncService::_upsertLocalAttendance(const pqxx::row& row)
{
    QVariantList v;
    for (int i = 0; i < 12; ++i) v << sync_values::fromRemote(row[i]);
    if (v[0].typeId() != QMetaType::LongLong || v[1].typeId() != QMetaType::LongLong)
        throw std::runtime_error("remote attendance without integer ids");
    // The status gets no default: a row without one is refused.
    if (v[5].typeId() != QMetaType::QString) throw std::runtime_error("remote attendance without a status");
    const auto day = dayFromRemote(v[2]);
    if (!day) throw std::runtime_error("remote attendance without a readable day");
    const qint64 remoteId = v[0].toLongLong();
    // May fetch the student from the server, so it runs before the local attendance row is looked
    // up and compared.
    const auto student = attendanceStudent(db(), v[1].toLongLong());
    if (!student) {
        AppLogger::w(QStringLiteral("Attendance %1 waits for its student %2").arg(remoteId).arg(v[1].toLongLong()));
        return false;
    }
    const auto updated = sync_values::parseRemoteDate(v[10]);
    const auto deleted = sync_values::parseRemoteDate(v[11]);
    auto& c = db().connection();
    const char* columns = "id, updated_at, deleted_at, is_pushed";
    // The server id is tried first, so a record whose student or day changed on the server still
    // finds its local row.
    auto local = c.query(std::string("SELECT ") + columns + " FROM student_attendance WHERE remote_id = ? LIMIT 1",
                         {sql::SqlValue(remoteId)});
    // A record made here for the same student and day, not sent yet, is this one.
    if (local.empty() && !deleted)
        local = c.query(std::string("SELECT ") + columns +
                            " FROM student_attendance WHERE remote_id IS NULL AND deleted_at IS NULL AND student_id = ? "
                            "AND attendance_date = ? LIMIT 1",
                        {sql::SqlValue(*student), sync_values::toLocal(*day)});
    if (!local.empty()) {
        const auto& l = local.front();
        // The later steps weigh edits and deletions together on both sides, so a deletion competes
        // with an edit by its time.
        const auto localChange =
            sync_values::maxDate(sync_values::localDate(sync_values::fromLocal(l.value(QStringLiteral("updated_at")))),
                                 sync_values::localDate(sync_values::fromLocal(l.value(QStringLiteral("deleted_at")))));
        const auto remoteChange = sync_values::maxDate(updated, deleted);
        // Two cases keep the local values and store just the server id: the server row has no
        // readable time to compare, or the local row is unsent and its edit wins. A row already
        // pushed gives way to any server row that has a time.
        if (!remoteChange ||
            (!attendancePushed(l) && sync_values::unsentLocalEditWins(localChange, remoteChange))) {
            c.execute("UPDATE student_attendance SET remote_id = ? WHERE id = ?",
                      {sql::SqlValue(remoteId), l.value(QStringLiteral("id"))});
            return true;
        }
    }
    // INSERT and UPDATE share these 11 values in one order: remote_id, student, day, two times,
    // four plain columns, updated_at, deleted_at.
    sql::Args args{sql::SqlValue(remoteId), sql::SqlValue(*student), sync_values::toLocal(*day)};
    // Columns 3 and 4 are the check-in and check-out times. They are parsed into moments, and an
    // empty or unreadable one is stored as null, while columns 5 to 8 pass through as they came.
    for (int i : {3, 4}) {
        const auto moment = sync_values::parseRemoteDate(v[i]);
        args.push_back(sync_values::toLocal(moment ? QVariant(*moment) : QVariant()));
    }
    for (int i : {5, 6, 7, 8}) args.push_back(sync_values::toLocal(v[i]));
    // A row that has only a deletion time still needs an updated_at, so the current time stands
    // in.
    args.push_back(sync_values::toLocal(updated.value_or(QDateTime::currentDateTimeUtc())));
    // A live server row writes null here, so a local deletion that lost the comparison is undone.
    args.push_back(sync_values::toLocal(deleted ? QVariant(*deleted) : QVariant()));
    if (local.empty()) {
        c.execute("INSERT INTO student_attendance (remote_id, student_id, attendance_date, check_in_time, "
                  "check_out_time, status, notes, checked_in_by, checked_out_by, updated_at, deleted_at, is_pushed) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)",
                  args);
        return true;
    }
    // The 12th value, for the WHERE clause of the UPDATE.
    args.push_back(local.front().value(QStringLiteral("id")));
    // remote_id is written as well, since the row may have been matched by student and day and
    // have no server id yet. The local student and day follow the server's.
    c.execute("UPDATE student_attendance SET remote_id = ?, student_id = ?, attendance_date = ?, check_in_time = ?, "
              "check_out_time = ?, status = ?, notes = ?, checked_in_by = ?, checked_out_by = ?, updated_at = ?, "
              "deleted_at = ?, is_pushed = 1 WHERE id = ?",
              args);
    return true;
}

// Reads the changed rows in one go and applies them in batches. Without a stored cursor no lower
// mark is passed to the read.
void PostgresAttendanceSyncService::_pull(const ProgressCallback& onProgress)
{
    if (!signedIn()) {
        AppLogger::w(QStringLiteral("Skipping attendance pull: no user logged in"));
        return;
    }
    AppLogger::i(QStringLiteral("=== ATTENDANCE PULL SYNC START ==="));
    const auto cursor = watermarks().pullCursor();
    const auto remote = openTenantConnection();
    SyncConnection::ensureChangeMarks(*remote, kAttendanceTable);
    const auto pulled = school_sync::readChanged(*remote, kAttendanceTable, kAttendanceSelect,
                                                 cursor ? std::optional<qint64>(cursor->mark) : std::nullopt);
    AppLogger::i(QStringLiteral("Received %1 attendance records from PostgreSQL").arg(pulled.rows.size()));
    const bool complete = school_sync::applyInBatches(
        db().connection(), pulled.rows, [this](const pqxx::row& r) { return _upsertLocalAttendance(r); },
        [](const pqxx::row& r) { return QStringLiteral("Attendance #") + QString::fromUtf8(r[0].c_str()); },
        onProgress, QStringLiteral("Error upserting attendance"));
    // The cursor stays put unless the whole set was applied, so a row waiting for its student is
    // read again by the next pull. Rows applied this time come again too and are found by their
    // remote_id.
    if (complete) watermarks().storePullCursor({pulled.xmin, std::nullopt});
    AppLogger::i(QStringLiteral("=== ATTENDANCE PULL SYNC COMPLETE ==="));
}

// Returns true when the record needs no more sending, false when its student is missing here or
// has no server id. The caller marks the record as pushed on true alone.
bool PostgresAttendanceSyncService::_pushAttendanceRecord(pqxx::connection& remote, const SyncRow& record)
{
    auto& c = db().connection();
    const qint64 id = record.value(QStringLiteral("id")).toLongLong();
    const qint64 studentId = record.value(QStringLiteral("student_id")).toLongLong();
    // Tells a student who does not exist here from one who merely has no server id; the second can
    // be pushed first, the first cannot.
    if (!c.queryValue("SELECT id FROM students WHERE id = ?", {sql::SqlValue(studentId)})) {
        AppLogger::w(QStringLiteral("Student with id %1 not found, skipping attendance push").arg(studentId));
        return false;
    }
    const char* findStudent = "SELECT remote_id FROM students WHERE id = ?";
    auto remoteStudent = school_sync::localInteger(c, findStudent, sql::SqlValue(studentId));
    const auto sent = school_sync::localInteger(c, "SELECT is_pushed FROM students WHERE id = ?", sql::SqlValue(studentId));
    // An empty is_pushed also differs from 1. A student with unsent changes is therefore pushed
    // first, even if a server id is already known.
    if (!remoteStudent || sent != 1) {
        try {
            StudentSyncService(db()).pushSingleStudent(studentId);
        } catch (const SyncRunEnded&) {
            throw;
        } catch (const std::exception& error) {
            // Logged and not passed on: what counts is whether the student has a server id
            // afterwards. One that had an id before can still carry the attendance record although
            // its own push failed.
            AppLogger::e(QStringLiteral("Failed to push missing student to remote"), error);
        }
        // Read again because the push may just have given the student an id.
        remoteStudent = school_sync::localInteger(c, findStudent, sql::SqlValue(studentId));
        if (!remoteStudent) {
            AppLogger::w(QStringLiteral("Student %1 still has no remote ID after push - cannot push attendance").arg(studentId));
            return false;
        }
    }
    const QVariant day = dayText(record.value(QStringLiteral("attendance_date")));
    // Taken from the table and not from the record, which is a copy read before the push loop
    // began.
    auto remoteId = school_sync::localInteger(c, "SELECT remote_id FROM student_attendance WHERE id = ?", sql::SqlValue(id));
    // A deleted record skips the search for a live one. It is sent under its own server id, so its
    // deletion does not fall on a live record made elsewhere.
    if (!school_sync::filled(record.value(QStringLiteral("deleted_at")))) {
        // The server's live record of this student and day, unless it is ours: ours then takes it over.
        pqxx::work tx(remote);
        // IS DISTINCT FROM matters when there is no server id yet: comparing with null by <> would
        // match no row at all, while this form then matches every id. With an own id of 41, row 41
        // is left out and another live row is still found.
        const auto live = sync_sql::exec(
            tx,
            QStringLiteral("SELECT id FROM public.student_attendance WHERE student_id = $1 AND attendance_date = $2::date "
                           "AND deleted_at IS NULL AND id IS DISTINCT FROM $3::bigint"),
            {std::to_string(*remoteStudent), day.toString().toStdString(),
             remoteId ? std::optional<std::string>(std::to_string(*remoteId)) : std::nullopt});
        // Ends the transaction before an id is reserved or the row is written, since the
        // connection can carry one transaction at a time.
        tx.commit();
        // The other live record's id replaces an own one as well. The upsert then writes there,
        // which avoids a second live row for the same student and day.
        if (!live.empty()) remoteId = live[0][0].as<long long>();
    } else if (!remoteId) {
        return true;  // never left this device: nothing to delete
    }
    // Reached without an id only by a live record that was never linked and has no counterpart on
    // the server.
    if (!remoteId) remoteId = school_sync::reserveId(remote, kAttendanceTable);
    // Stored before the write: a lost acknowledgement re-sends the same row.
    c.execute("UPDATE student_attendance SET remote_id = ? WHERE id = ?", {sql::SqlValue(*remoteId), sql::SqlValue(id)});
    // The values follow kAttendancePushColumns one for one, with the student's server id first. A
    // filled deleted_at carries a deletion over as an ordinary column.
    school_sync::upsert(remote, kAttendanceTable, *remoteId, kAttendancePushColumns,
                        {QVariant::fromValue(*remoteStudent), day,
                         school_sync::utc(record.value(QStringLiteral("check_in_time"))),
                         school_sync::utc(record.value(QStringLiteral("check_out_time"))),
                         record.value(QStringLiteral("status")), record.value(QStringLiteral("notes")),
                         record.value(QStringLiteral("checked_in_by")), record.value(QStringLiteral("checked_out_by")),
                         school_sync::utc(record.value(QStringLiteral("deleted_at")))});
    return true;
}

// Sends the unsent rows one by one over a single connection. A record that fails or has to wait
// keeps is_pushed = 0 and is picked up again by the next push.
void PostgresAttendanceSyncService::_push(const ProgressCallback& onProgress)
{
    if (!signedIn()) {
        AppLogger::w(QStringLiteral("Skipping attendance push: no user logged in"));
        return;
    }
    AppLogger::i(QStringLiteral("=== ATTENDANCE PUSH SYNC START ==="));
    // Taken before the rows are read, so the stored push time does not cover edits made while the
    // loop runs.
    const QDateTime start = QDateTime::currentDateTimeUtc();
    auto& c = db().connection();
    const auto rows = c.query("SELECT * FROM student_attendance WHERE is_pushed = 0 ORDER BY updated_at ASC");
    // Returns before a server connection is opened, and leaves the push time as it was.
    if (rows.empty()) {
        AppLogger::i(QStringLiteral("No attendance records to push"));
        return;
    }
    const int n = int(rows.size());
    AppLogger::i(QStringLiteral("Found %1 attendance records to push").arg(n));
    const auto remote = openTenantConnection();
    // Counts the records dealt with, not those tried, so progress does not advance on one that was
    // skipped or failed.
    int done = 0;
    for (const auto& r : rows) {
        const SyncRow record = sync_sql::toSyncRow(r);
        const QString label = QStringLiteral("Attendance #") + record.value(QStringLiteral("id")).toString();
        if (onProgress) onProgress(SyncOperation::push, done, n, label, QStringLiteral("Pushing attendance records to server"));
        try {
            if (_pushAttendanceRecord(*remote, record)) {
                // Comes after the server write has returned. If it fails, the row stays unsent and
                // the next push writes the same server row again.
                school_sync::markPushed(c, "student_attendance", record);
                ++done;
            }
        } catch (const SyncRunEnded&) {
            // The end of the run has to leave the loop and not be logged as the failure of one
            // record.
            throw;
        } catch (const std::exception& error) {
            // With the connection closed, every record after this one would fail as well, so the
            // push stops. On an open connection the error concerns this record alone and the loop
            // goes on.
            if (!remote->is_open()) throw;
            AppLogger::e(QStringLiteral("Error pushing attendance %1").arg(record.value(QStringLiteral("id")).toString()),
                         error);
        }
        // Placed after the record is marked, so a run that ends here does not lose what was
        // already sent.
        SyncRun::checkpoint();
    }
    AppLogger::i(QStringLiteral("Successfully pushed %1 attendance records").arg(done));
    // Updated even if some records failed: the rows to send are chosen by is_pushed, not by this
    // time, so none is passed over.
    watermarks().update(WatermarkStore::Kind::push, start);
    AppLogger::i(QStringLiteral("=== ATTENDANCE PUSH SYNC COMPLETE ==="));
}

}  // namespace orvo

#include "moc_postgres_attendance_sync_service.cpp"
