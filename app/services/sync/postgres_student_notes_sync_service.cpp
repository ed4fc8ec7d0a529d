#include "app/services/sync/postgres_student_notes_sync_service.h"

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

namespace orvo {

namespace {

const QString kNoteTable = QStringLiteral("public.student_notes");
const QString kNoteSelect = QStringLiteral(
    "id, student_id, note, created_at, updated_at, created_by, attachment_names, attachment_data, attachment_types, "
    "deleted_at");
const QStringList kNotePushColumns = {
    QStringLiteral("student_id"),       QStringLiteral("note"),            QStringLiteral("created_at"),
    QStringLiteral("updated_at"),       QStringLiteral("created_by"),      QStringLiteral("attachment_names"),
    QStringLiteral("attachment_data"),  QStringLiteral("attachment_types"), QStringLiteral("deleted_at")};

std::optional<qint64> noteStudent(sql::Connection& c, qint64 remoteStudentId)
{
    // A deleted student still holds its notes; only a student never seen here is missing.
    return school_sync::localInteger(c, "SELECT id FROM students WHERE remote_id = ?", sql::SqlValue(remoteStudentId));
}

}  // namespace

PostgresStudentNotesSyncService::PostgresStudentNotesSyncService(AppDatabase& db)
    : HandWrittenSyncService(db, QStringLiteral("student_notes"),
                             {QStringLiteral("Skipping sync: no user logged in"),
                              QStringLiteral("Student notes pull failed"), QStringLiteral("Student notes push failed")})
{
}

PostgresStudentNotesSyncService::~PostgresStudentNotesSyncService() = default;

bool PostgresStudentNotesSyncService::_applyRemoteNote(const pqxx::row& row)
{
    QVariantList v;
    for (int i = 0; i < 10; ++i) v << sync_values::fromRemote(row[i]);
    if (v[0].typeId() != QMetaType::LongLong || v[1].typeId() != QMetaType::LongLong)
        throw std::runtime_error("remote note without integer ids");
    const qint64 remoteId = v[0].toLongLong();
    const qint64 remoteStudent = v[1].toLongLong();
    auto& c = db().connection();
    auto student = noteStudent(c, remoteStudent);
    if (!student) {
        AppLogger::w(QStringLiteral("Note references student with remote_id %1 not found locally - fetching it first")
                         .arg(remoteStudent));
        StudentSyncService(db()).syncSingleStudentByRemoteId(remoteStudent);
        student = noteStudent(c, remoteStudent);
        if (!student) {
            AppLogger::w(QStringLiteral("Note %1 waits for its student %2").arg(remoteId).arg(remoteStudent));
            return false;
        }
    }
    const auto created = sync_values::parseRemoteDate(v[3]);
    const auto updated = sync_values::parseRemoteDate(v[4]);
    const auto deleted = sync_values::parseRemoteDate(v[9]);
    const auto local = c.query("SELECT id, updated_at, deleted_at FROM student_notes WHERE remote_id = ? LIMIT 1",
                               {sql::SqlValue(remoteId)});
    const QDateTime now = QDateTime::currentDateTimeUtc();
    sql::Args args{sql::SqlValue(remoteId), sql::SqlValue(*student), sql::SqlValue(v[2].toString()),
                   sync_values::toLocal(created.value_or(now)), sync_values::toLocal(updated.value_or(now)),
                   sync_values::toLocal(v[5]), sync_values::toLocal(v[6]), sync_values::toLocal(v[7]),
                   sync_values::toLocal(v[8]), sync_values::toLocal(deleted ? QVariant(*deleted) : QVariant())};
    if (local.empty()) {
        c.execute("INSERT INTO student_notes (remote_id, student_id, note, created_at, updated_at, created_by, "
                  "attachment_names, attachment_data, attachment_types, deleted_at, is_pushed) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)",
                  args);
        return true;
    }
    const auto& l = local.front();
    const auto localChange =
        sync_values::maxDate(sync_values::localDate(sync_values::fromLocal(l.value(QStringLiteral("updated_at")))),
                             sync_values::localDate(sync_values::fromLocal(l.value(QStringLiteral("deleted_at")))));
    const auto remoteChange = sync_values::maxDate(updated, deleted);
    // Only a strictly later server change replaces the note (local stamps are whole seconds).
    if (!remoteChange || (localChange && remoteChange->toSecsSinceEpoch() <= localChange->toSecsSinceEpoch()))
        return true;
    args.push_back(l.value(QStringLiteral("id")));
    c.execute("UPDATE student_notes SET remote_id = ?, student_id = ?, note = ?, created_at = ?, updated_at = ?, "
              "created_by = ?, attachment_names = ?, attachment_data = ?, attachment_types = ?, deleted_at = ?, "
              "is_pushed = 1 WHERE id = ?",
              args);
    return true;
}

void PostgresStudentNotesSyncService::_pull(const ProgressCallback& onProgress)
{
    if (!signedIn()) {
        AppLogger::w(QStringLiteral("Skipping pull: no user logged in"));
        return;
    }
    AppLogger::i(QStringLiteral("=== STUDENT NOTES PULL SYNC START ==="));
    const auto cursor = watermarks().pullCursor();
    const auto remote = openTenantConnection();
    SyncConnection::ensureChangeMarks(*remote, kNoteTable);
    const auto pulled = school_sync::readChanged(*remote, kNoteTable, kNoteSelect,
                                                 cursor ? std::optional<qint64>(cursor->mark) : std::nullopt);
    if (!pulled.rows.empty()) AppLogger::i(QStringLiteral("Starting to pull %1 notes from remote").arg(pulled.rows.size()));
    const bool complete = school_sync::applyInBatches(
        db().connection(), pulled.rows, [this](const pqxx::row& r) { return _applyRemoteNote(r); },
        [](const pqxx::row& r) { return QStringLiteral("Note ") + QString::fromUtf8(r[0].c_str()); }, onProgress,
        QStringLiteral("Error applying remote note"));
    if (complete) watermarks().storePullCursor({pulled.xmin, std::nullopt});
    AppLogger::i(QStringLiteral("=== STUDENT NOTES PULL SYNC END ==="));
}

bool PostgresStudentNotesSyncService::_pushNoteToRemote(pqxx::connection& remote, const SyncRow& note)
{
    auto& c = db().connection();
    const qint64 id = note.value(QStringLiteral("id")).toLongLong();
    const qint64 studentId = note.value(QStringLiteral("student_id")).toLongLong();
    const char* findStudent = "SELECT remote_id FROM students WHERE id = ?";
    if (!c.queryValue("SELECT id FROM students WHERE id = ?", {sql::SqlValue(studentId)})) {
        AppLogger::w(QStringLiteral("Note %1 references non-existent student %2 - skipping").arg(id).arg(studentId));
        return false;
    }
    auto remoteStudent = school_sync::localInteger(c, findStudent, sql::SqlValue(studentId));
    // An unsent student may hold a reserved id the server never received: it goes first.
    const auto sent = school_sync::localInteger(c, "SELECT is_pushed FROM students WHERE id = ?", sql::SqlValue(studentId));
    if (!remoteStudent || sent != 1) {
        AppLogger::w(QStringLiteral("Note %1 references student %2 that is not synced yet - pushing student first...")
                         .arg(id)
                         .arg(studentId));
        try {
            StudentSyncService(db()).pushSingleStudent(studentId);
        } catch (const SyncRunEnded&) {
            throw;
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Failed to push missing student to remote"), error);
        }
        remoteStudent = school_sync::localInteger(c, findStudent, sql::SqlValue(studentId));
        if (!remoteStudent) {
            AppLogger::w(QStringLiteral("Student %1 still has no remote ID after push - skipping note").arg(studentId));
            return false;
        }
    }
    auto remoteId = school_sync::localInteger(c, "SELECT remote_id FROM student_notes WHERE id = ?", sql::SqlValue(id));
    if (!remoteId) {
        if (school_sync::filled(note.value(QStringLiteral("deleted_at")))) return true;  // never left: nothing to delete
        remoteId = school_sync::reserveId(remote, kNoteTable);
        // Stored before the insert: a lost acknowledgement re-sends the same row.
        c.execute("UPDATE student_notes SET remote_id = ? WHERE id = ?", {sql::SqlValue(*remoteId), sql::SqlValue(id)});
    }
    QVariantList values{QVariant::fromValue(*remoteStudent), note.value(QStringLiteral("note")),
                        school_sync::utc(note.value(QStringLiteral("created_at"))),
                        school_sync::utc(note.value(QStringLiteral("updated_at"))),
                        note.value(QStringLiteral("created_by")), note.value(QStringLiteral("attachment_names")),
                        note.value(QStringLiteral("attachment_data")), note.value(QStringLiteral("attachment_types")),
                        school_sync::utc(note.value(QStringLiteral("deleted_at")))};
    // The server keeps the note's first created_at.
    if (!values[2].isValid()) values[2] = QDateTime::currentDateTimeUtc();
    school_sync::upsert(remote, kNoteTable, *remoteId, kNotePushColumns, values, {QStringLiteral("created_at")});
    return true;
}

void PostgresStudentNotesSyncService::_push(const ProgressCallback& onProgress)
{
    if (!signedIn()) {
        AppLogger::w(QStringLiteral("Skipping push: no user logged in"));
        return;
    }
    AppLogger::i(QStringLiteral("=== STUDENT NOTES PUSH SYNC START ==="));
    const QDateTime start = QDateTime::currentDateTimeUtc();
    auto& c = db().connection();
    const auto rows = c.query("SELECT * FROM student_notes WHERE is_pushed = 0 ORDER BY updated_at ASC LIMIT " +
                              std::to_string(kPushLimit));
    if (rows.empty()) {
        AppLogger::i(QStringLiteral("No student notes to push to PostgreSQL"));
        return;
    }
    const int n = int(rows.size());
    AppLogger::i(QStringLiteral("Found %1 student notes to push").arg(n));
    const auto remote = openTenantConnection();
    int processed = 0, skipped = 0;
    for (const auto& r : rows) {
        const SyncRow note = sync_sql::toSyncRow(r);
        const QString label = QStringLiteral("Note ") + note.value(QStringLiteral("id")).toString();
        if (onProgress) onProgress(SyncOperation::push, processed, n, label, QStringLiteral("Pushing note to PostgreSQL..."));
        try {
            if (_pushNoteToRemote(*remote, note)) {
                school_sync::markPushed(c, "student_notes", note);
                ++processed;
            } else {
                ++skipped;
            }
        } catch (const SyncRunEnded&) {
            throw;
        } catch (const std::exception& error) {
            if (!remote->is_open()) throw;
            AppLogger::e(QStringLiteral("Error pushing note to PostgreSQL"), error);
            ++skipped;
        }
        SyncRun::checkpoint();
    }
    watermarks().update(WatermarkStore::Kind::push, start);
    AppLogger::i(QStringLiteral("Student notes push complete: %1 processed, %2 skipped").arg(processed).arg(skipped));
}

}  // namespace orvo

#include "moc_postgres_student_notes_sync_service.cpp"
