// The sending half of PostgresStudentSyncService: the batch push and the
// single-student push other syncs call for a student the server lacks.
#include "app/services/sync/postgres_student_sync_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/services/sync/catalogue_sync_services.h"
#include "app/services/sync/postgres_contacts_sync_service.h"
#include "app/services/sync/postgres_student_group_sync_service.h"
#include "app/services/sync/school_sync_support.h"
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_sql.h"
#include "app/services/sync/watermark_store.h"

#include <pqxx/transaction>

namespace orvo {

namespace {

const QString kStudentPushTable = QStringLiteral("public.students");
// The columns sent, in order, after the id; the remote stamps updated_at itself.
const QStringList kStudentPushColumns = {
    QStringLiteral("student_id"), QStringLiteral("first_name"), QStringLiteral("last_name"),
    QStringLiteral("date_of_birth"), QStringLiteral("gender"), QStringLiteral("blood_type"),
    QStringLiteral("nationality"), QStringLiteral("photo_b64"), QStringLiteral("parent_contact_id"),
    QStringLiteral("contact_id"), QStringLiteral("parent_name"), QStringLiteral("parent_phone"),
    QStringLiteral("parent_email"), QStringLiteral("parent_address"), QStringLiteral("parent_occupation"),
    QStringLiteral("emergency_contact_name"), QStringLiteral("emergency_contact_phone"),
    QStringLiteral("emergency_contact_relation"), QStringLiteral("medical_info"), QStringLiteral("allergies"),
    QStringLiteral("medications"), QStringLiteral("dietary_restrictions"), QStringLiteral("doctor_name"),
    QStringLiteral("doctor_phone"), QStringLiteral("pickup_authorized_persons"), QStringLiteral("enrollment_date"),
    QStringLiteral("class_group_id"), QStringLiteral("status"), QStringLiteral("notes"), QStringLiteral("deleted_at")};

std::function<void(qint64)>& afterRemoteWrite()
{
    static std::function<void(qint64)> hook;
    return hook;
}

// As progress shows it; the log quotes it (studentName).
QString displayName(const SyncRow& row)
{
    return row.value(QStringLiteral("first_name")).toString() + QLatin1Char(' ') +
           row.value(QStringLiteral("last_name")).toString();
}

QString studentName(const SyncRow& row)
{
    return QLatin1Char('"') + displayName(row) + QLatin1Char('"');
}

}  // namespace

void PostgresStudentSyncService::setAfterRemoteWriteForTesting(std::function<void(qint64)> hook)
{
    afterRemoteWrite() = std::move(hook);
}

std::optional<QVariant> PostgresStudentSyncService::remoteGroup(const QVariant& localGroupId, const QString& name)
{
    if (!school_sync::filled(localGroupId)) return QVariant();
    const qint64 groupId = localGroupId.toLongLong();
    auto& c = db().connection();
    if (!c.queryValue("SELECT id FROM student_groups WHERE id = ?", {sql::SqlValue(groupId)})) return QVariant();
    const char* find = "SELECT remote_id FROM student_groups WHERE id = ?";
    auto remoteId = school_sync::localInteger(c, find, sql::SqlValue(groupId));
    // An unsent class may hold a reserved id the server never received: it goes first.
    const auto sent = school_sync::localInteger(c, "SELECT is_pushed FROM student_groups WHERE id = ?", sql::SqlValue(groupId));
    if (remoteId && sent == 1) return QVariant::fromValue(*remoteId);
    AppLogger::w(QStringLiteral("Student %1 has group (ID: %2) that is not synced yet - syncing group first...")
                     .arg(name)
                     .arg(groupId));
    try {
        PostgresStudentGroupSyncService(db()).pushSingleGroup(groupId);
    } catch (const SyncRunEnded&) {
        throw;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Failed to sync group %1").arg(groupId), error);
        AppLogger::w(QStringLiteral("Skipping student %1 - group sync failed").arg(name));
        waitReason_ = QStringLiteral("Skipped - group sync failed");
        return std::nullopt;
    }
    remoteId = school_sync::localInteger(c, find, sql::SqlValue(groupId));
    if (!remoteId) {
        AppLogger::w(QStringLiteral("Group %1 still not synced after group sync - skipping student").arg(groupId));
        waitReason_ = QStringLiteral("Skipped - group not synced");
        return std::nullopt;
    }
    AppLogger::i(QStringLiteral("Successfully synced group: local_id=%1, remote_id=%2").arg(groupId).arg(*remoteId));
    return QVariant::fromValue(*remoteId);
}

std::optional<QVariant> PostgresStudentSyncService::remoteContact(pqxx::connection& remote, const QVariant& localContactId)
{
    if (!school_sync::filled(localContactId)) return QVariant();
    const QString id = localContactId.toString();
    if (!db().connection().queryValue("SELECT id FROM contacts WHERE id = ?", {sql::SqlValue(id)})) {
        AppLogger::w(QStringLiteral("Student references non-existent contact ID: %1").arg(id));
        return QVariant();
    }
    const auto onServer = [&] {
        pqxx::work tx(remote);
        const bool found = !sync_sql::exec(tx, QStringLiteral("SELECT 1 FROM public.contacts WHERE id::text = $1"),
                                           {id.toStdString()})
                                .empty();
        tx.commit();
        return found;
    };
    if (onServer()) return QVariant(id);
    AppLogger::w(QStringLiteral("Student has contact (ID: %1) that is not synced yet - pushing contact first...").arg(id));
    if (!catalogue().contacts().pushSingle(id) || !onServer()) {
        AppLogger::w(QStringLiteral("Contact %1 still has no remote ID after push - cannot push student").arg(id));
        waitReason_ = QStringLiteral("Skipped - contact not synced");
        return std::nullopt;
    }
    AppLogger::i(QStringLiteral("Successfully pushed missing contact: local_id=%1").arg(id));
    return QVariant(id);
}

bool PostgresStudentSyncService::_pushStudentToRemote(pqxx::connection& remote, const SyncRow& student)
{
    auto& c = db().connection();
    const qint64 localId = student.value(QStringLiteral("id")).toLongLong();
    const QString name = studentName(student);
    auto remoteId = school_sync::localInteger(c, "SELECT remote_id FROM students WHERE id = ?", sql::SqlValue(localId));
    if (!remoteId && school_sync::filled(student.value(QStringLiteral("deleted_at")))) {
        AppLogger::w(QStringLiteral("Skipping insert of deleted student %1").arg(localId));
        return true;
    }
    const auto group = remoteGroup(student.value(QStringLiteral("class_group_id")), name);
    if (!group) return false;
    const auto parent = remoteContact(remote, student.value(QStringLiteral("parent_contact_id")));
    const auto contact = remoteContact(remote, student.value(QStringLiteral("contact_id")));
    if (!parent || !contact) return false;
    if (!remoteId) {
        const QString ownId = student.value(QStringLiteral("student_id")).toString();
        if (!ownId.isEmpty()) {
            // The server already has this student under its own number: adopt that row.
            pqxx::work tx(remote);
            const auto same = sync_sql::exec(tx, QStringLiteral("SELECT id FROM public.students WHERE student_id = $1"),
                                             {ownId.toStdString()});
            tx.commit();
            if (!same.empty()) remoteId = same[0][0].as<long long>();
        }
        if (!remoteId) remoteId = school_sync::reserveId(remote, kStudentPushTable);
        // Stored before the insert: a lost acknowledgement re-sends the same row.
        c.execute("UPDATE students SET remote_id = ?, student_id = ? WHERE id = ?",
                  {sql::SqlValue(*remoteId), sql::SqlValue(QString::number(*remoteId)), sql::SqlValue(localId)});
        AppLogger::i(QStringLiteral("Student %1 (local ID: %2) got PostgreSQL ID: %3").arg(name).arg(localId).arg(*remoteId));
    }
    QVariantList values;
    for (const QString& column : kStudentPushColumns) {
        if (column == QLatin1String("student_id"))
            values << QString::number(*remoteId);
        else if (column == QLatin1String("photo_b64"))
            values << school_sync::base64(student.value(QStringLiteral("photo")));
        else if (column == QLatin1String("parent_contact_id"))
            values << *parent;
        else if (column == QLatin1String("contact_id"))
            values << *contact;
        else if (column == QLatin1String("class_group_id"))
            values << *group;
        else if (column == QLatin1String("date_of_birth") || column == QLatin1String("enrollment_date") ||
                 column == QLatin1String("deleted_at"))
            values << school_sync::utc(student.value(column));
        else
            values << student.value(column);
    }
    school_sync::upsert(remote, kStudentPushTable, *remoteId, kStudentPushColumns, values);
    if (afterRemoteWrite()) afterRemoteWrite()(localId);
    return true;
}

void PostgresStudentSyncService::_push(const ProgressCallback& onProgress)
{
    if (!signedIn()) {
        AppLogger::w(QStringLiteral("Skipping push: no user logged in"));
        return;
    }
    const QDateTime start = QDateTime::currentDateTimeUtc();
    AppLogger::i(QStringLiteral("=== STUDENT PUSH SYNC START ==="));
    auto& c = db().connection();
    // Only students changed here: a pulled copy sent back would only rewrite the server's row.
    const auto rows = c.query("SELECT * FROM students WHERE is_pushed = 0 ORDER BY updated_at ASC");
    if (rows.empty()) {
        AppLogger::i(QStringLiteral("No local students to push - all students are up to date"));
        return;
    }
    const int n = int(rows.size());
    const auto remote = openTenantConnection();
    if (onProgress) onProgress(SyncOperation::push, 0, n, std::nullopt, QStringLiteral("Starting push operation..."));
    int position = 0;
    for (const auto& r : rows) {
        ++position;
        const qint64 id = r.value(QStringLiteral("id")).integer();
        const auto now = c.query("SELECT * FROM students WHERE id = ?", {sql::SqlValue(id)});
        if (now.empty()) {
            AppLogger::w(QStringLiteral("Student %1 no longer exists, skipping...").arg(id));
            if (onProgress)
                onProgress(SyncOperation::push, position, n, QStringLiteral("Student %1").arg(id),
                           QStringLiteral("Student no longer exists, skipping..."));
            continue;
        }
        const SyncRow student = sync_sql::toSyncRow(now.front());
        const QString name = displayName(student);
        try {
            waitReason_ = QStringLiteral("Skipped - references not synced");
            if (_pushStudentToRemote(*remote, student)) {
                school_sync::markPushed(c, "students", student);
                if (onProgress) onProgress(SyncOperation::push, position, n, name, QStringLiteral("Successfully pushed: ") + name);
            } else if (onProgress) {
                onProgress(SyncOperation::push, position, n, name, waitReason_);
            }
        } catch (const SyncRunEnded&) {
            throw;
        } catch (const std::exception& error) {
            if (!remote->is_open()) throw;
            AppLogger::e(QStringLiteral("Error pushing student %1").arg(id), error);
            if (onProgress) onProgress(SyncOperation::push, position, n, name, QStringLiteral("Error pushing: ") + name);
        }
        SyncRun::checkpoint();
    }
    watermarks().update(WatermarkStore::Kind::push, start);
    AppLogger::i(QStringLiteral("=== STUDENT PUSH SYNC END ==="));
}

void PostgresStudentSyncService::pushSingleStudent(qint64 localId)
{
    const auto rows = db().connection().query("SELECT * FROM students WHERE id = ?", {sql::SqlValue(localId)});
    if (rows.empty()) {
        AppLogger::w(QStringLiteral("Student not found: %1").arg(localId));
        return;
    }
    const SyncRow student = sync_sql::toSyncRow(rows.front());
    const auto remote = openTenantConnection();
    if (_pushStudentToRemote(*remote, student)) school_sync::markPushed(db().connection(), "students", student);
}

}  // namespace orvo
