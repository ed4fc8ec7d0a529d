#include "app/services/sync/postgres_student_group_sync_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "base/sqlite/transaction.h"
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

const QString kGroupTable = QStringLiteral("public.student_groups");
const QString kGroupSelect = QStringLiteral(
    "id, name, description, teacher_name, coach_user_id, capacity, age_range, schedule, is_active, created_at, "
    "updated_at, deleted_at, image_b64");
// Sent as stored, in this order, after the id.
const QStringList kGroupPushColumns = {
    QStringLiteral("name"),     QStringLiteral("description"), QStringLiteral("teacher_name"),
    QStringLiteral("coach_user_id"), QStringLiteral("capacity"), QStringLiteral("age_range"),
    QStringLiteral("schedule"), QStringLiteral("is_active"),   QStringLiteral("updated_at"),
    QStringLiteral("deleted_at"), QStringLiteral("image_b64")};

bool groupPushed(const sql::ResultRow& row)
{
    const auto v = row.value(QStringLiteral("is_pushed"));
    return v.type() == sql::SqlValue::Type::integer && v.integer() == 1;
}

}  // namespace

PostgresStudentGroupSyncService::PostgresStudentGroupSyncService(AppDatabase& db)
    : HandWrittenSyncService(db, QStringLiteral("student_groups"),
                             {QStringLiteral("Skipping student group sync: no user logged in"),
                              QStringLiteral("Student group pull failed"), QStringLiteral("Student group push failed")})
{
}

PostgresStudentGroupSyncService::~PostgresStudentGroupSyncService() = default;

bool PostgresStudentGroupSyncService::_applyRemoteGroup(const pqxx::row& row)
{
    QVariantList v;
    for (int i = 0; i < 13; ++i) v << sync_values::fromRemote(row[i]);
    if (v[0].typeId() != QMetaType::LongLong) throw std::runtime_error("remote class without an integer id");
    if (v[1].typeId() != QMetaType::QString) throw std::runtime_error("remote class without a name");
    const qint64 remoteId = v[0].toLongLong();
    const QString name = v[1].toString();
    const auto updated = sync_values::parseRemoteDate(v[10]);
    const auto deleted = sync_values::parseRemoteDate(v[11]);
    if (school_sync::filled(v[4]))
        AppLogger::i(QStringLiteral("Syncing group \"%1\" with coach_user_id: %2. User reference will be validated "
                                    "when group is displayed.")
                         .arg(name, v[4].toString()));
    auto& c = db().connection();
    const auto matches = c.query("SELECT id, updated_at, deleted_at, is_pushed FROM student_groups "
                                 "WHERE remote_id = ? OR name = ?",
                                 {sql::SqlValue(remoteId), sql::SqlValue(name)});
    if (matches.size() > 1)
        throw std::runtime_error("two local classes match the remote class by id and by name: " + name.toStdString());
    const auto image = school_sync::fromBase64(v[12]);
    sql::Args args{sql::SqlValue(remoteId), sql::SqlValue(name)};
    for (int i : {2, 3, 4, 5, 6, 7}) args.push_back(sync_values::toLocal(v[i]));
    args.push_back(sql::SqlValue(school_sync::filled(v[8]) ? v[8].toBool() : true));
    args.push_back(sync_values::toLocal(updated.value_or(QDateTime::currentDateTimeUtc())));
    args.push_back(sync_values::toLocal(deleted ? QVariant(*deleted) : QVariant()));
    if (matches.empty()) {
        args.push_back(image ? sql::SqlValue(*image) : sql::SqlValue());
        c.execute("INSERT INTO student_groups (remote_id, name, description, teacher_name, coach_user_id, capacity, "
                  "age_range, schedule, is_active, updated_at, deleted_at, image, is_pushed) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)",
                  args);
        AppLogger::i(QStringLiteral("Created student group: %1 (local: %2)").arg(name).arg(c.lastInsertRowId()));
        return true;
    }
    const auto& local = matches.front();
    const qint64 localId = local.value(QStringLiteral("id")).integer();
    const auto remoteChange = sync_values::maxDate(updated, deleted);
    if (!remoteChange) return true;  // a row without dates tells nothing newer
    const auto localChange =
        sync_values::maxDate(sync_values::localDate(sync_values::fromLocal(local.value(QStringLiteral("updated_at")))),
                             sync_values::localDate(sync_values::fromLocal(local.value(QStringLiteral("deleted_at")))));
    if (!groupPushed(local) && sync_values::unsentLocalEditWins(localChange, remoteChange)) {
        AppLogger::i(QStringLiteral("Keeping local change of student group %1 (newer than the server's)").arg(name));
        return true;
    }
    args.push_back(image ? sql::SqlValue(*image) : sql::SqlValue());
    args.push_back(sql::SqlValue(localId));
    c.execute("UPDATE student_groups SET remote_id = ?, name = ?, description = ?, teacher_name = ?, coach_user_id = ?, "
              "capacity = ?, age_range = ?, schedule = ?, is_active = ?, updated_at = ?, deleted_at = ?, "
              "image = coalesce(?, image), is_pushed = 1 WHERE id = ?",
              args);
    AppLogger::i(QStringLiteral("Updated student group: %1 (local: %2)").arg(name).arg(localId));
    return true;
}

void PostgresStudentGroupSyncService::_pull(const ProgressCallback& onProgress)
{
    AppLogger::i(QStringLiteral("=== STUDENT GROUP PULL SYNC START ==="));
    const auto cursor = watermarks().pullCursor();
    const auto remote = openTenantConnection();
    SyncConnection::ensureChangeMarks(*remote, kGroupTable);
    const auto pulled = school_sync::readChanged(*remote, kGroupTable, kGroupSelect,
                                                 cursor ? std::optional<qint64>(cursor->mark) : std::nullopt);
    if (!pulled.rows.empty()) AppLogger::i(QStringLiteral("Pulled %1 student groups from remote").arg(pulled.rows.size()));
    const bool complete = school_sync::applyInBatches(
        db().connection(), pulled.rows, [this](const pqxx::row& r) { return _applyRemoteGroup(r); },
        [](const pqxx::row& r) { return QString::fromUtf8(r[1].c_str()); }, onProgress,
        QStringLiteral("Error applying remote student group"), QStringLiteral("Processing student groups..."));
    // A row that failed keeps the cursor where it was: the next run reads it again.
    if (complete) watermarks().storePullCursor({pulled.xmin, std::nullopt});
    AppLogger::i(QStringLiteral("=== STUDENT GROUP PULL SYNC END ==="));
}

void PostgresStudentGroupSyncService::_pushGroupToRemote(pqxx::connection& remote, const SyncRow& group)
{
    auto& c = db().connection();
    const qint64 localId = group.value(QStringLiteral("id")).toLongLong();
    const QString name = group.value(QStringLiteral("name")).toString();
    auto remoteId = school_sync::localInteger(c, "SELECT remote_id FROM student_groups WHERE id = ?", sql::SqlValue(localId));
    if (!remoteId && school_sync::filled(group.value(QStringLiteral("deleted_at")))) {
        AppLogger::w(QStringLiteral("Skipping insert of deleted student group: %1").arg(name));
        return;
    }
    // A class of the same name on the server is this one: adopt its id (also in
    // place of an id reserved earlier whose insert the name then refused).
    const auto reserved = remoteId;
    {
        pqxx::work tx(remote);
        const auto same = sync_sql::exec(
            tx,
            QStringLiteral("SELECT id FROM public.student_groups WHERE name = $1 AND ($2::bigint IS NULL OR "
                           "(id <> $2::bigint AND NOT EXISTS (SELECT 1 FROM public.student_groups WHERE id = $2::bigint)))"),
            {name.toStdString(), remoteId ? std::optional<std::string>(std::to_string(*remoteId)) : std::nullopt});
        tx.commit();
        if (!same.empty()) remoteId = same[0][0].as<long long>();
    }
    if (!remoteId) remoteId = school_sync::reserveId(remote, kGroupTable);
    // Stored before the insert: a lost acknowledgement re-sends the same row.
    if (remoteId != reserved)
        c.execute("UPDATE student_groups SET remote_id = ? WHERE id = ?", {sql::SqlValue(*remoteId), sql::SqlValue(localId)});
    const QVariant active = group.value(QStringLiteral("is_active"));
    school_sync::upsert(remote, kGroupTable, *remoteId, kGroupPushColumns,
                        {name, group.value(QStringLiteral("description")), group.value(QStringLiteral("teacher_name")),
                         group.value(QStringLiteral("coach_user_id")), group.value(QStringLiteral("capacity")),
                         group.value(QStringLiteral("age_range")), group.value(QStringLiteral("schedule")),
                         school_sync::filled(active) ? QVariant(active.toLongLong() != 0) : QVariant(true),
                         school_sync::utc(group.value(QStringLiteral("updated_at"))),
                         school_sync::utc(group.value(QStringLiteral("deleted_at"))),
                         school_sync::base64(group.value(QStringLiteral("image")))});
    AppLogger::i(QStringLiteral("Pushed student group: %1 (local: %2, remote: %3)").arg(name).arg(localId).arg(*remoteId));
}

void PostgresStudentGroupSyncService::_push(const ProgressCallback& onProgress)
{
    AppLogger::i(QStringLiteral("=== STUDENT GROUP PUSH SYNC START ==="));
    const QDateTime start = QDateTime::currentDateTimeUtc();
    auto& c = db().connection();
    // Only classes changed here: a pulled copy sent back would only rewrite the server's row.
    const auto rows = c.query("SELECT * FROM student_groups WHERE is_pushed = 0 ORDER BY updated_at ASC LIMIT 1000");
    const int n = int(rows.size());
    if (n > 0) {
        AppLogger::i(QStringLiteral("Found %1 unpushed student groups to push").arg(n));
        if (onProgress) onProgress(SyncOperation::push, 0, n, std::nullopt, QStringLiteral("Pushing student groups..."));
        const auto remote = openTenantConnection();
        int position = 0;
        for (const auto& r : rows) {
            const SyncRow group = sync_sql::toSyncRow(r);
            const QString name = group.value(QStringLiteral("name")).toString();
            ++position;
            try {
                _pushGroupToRemote(*remote, group);
                school_sync::markPushed(c, "student_groups", group);
                if (onProgress) onProgress(SyncOperation::push, position, n, name, QStringLiteral("Pushed: ") + name);
            } catch (const SyncRunEnded&) {
                throw;
            } catch (const std::exception& error) {
                if (!remote->is_open()) throw;
                AppLogger::e(QStringLiteral("Error pushing student group %1").arg(name), error);
                if (onProgress) onProgress(SyncOperation::push, position, n, name, QStringLiteral("Error pushing: ") + name);
            }
            SyncRun::checkpoint();
        }
    }
    watermarks().update(WatermarkStore::Kind::push, start);
    AppLogger::i(QStringLiteral("=== STUDENT GROUP PUSH SYNC END ==="));
}

void PostgresStudentGroupSyncService::syncSingleGroupByRemoteId(qint64 remoteId)
{
    AppLogger::i(QStringLiteral("Syncing single student group by remote_id: %1").arg(remoteId));
    const auto remote = openTenantConnection();
    const auto row = school_sync::readOne(*remote, kGroupTable, kGroupSelect, remoteId);
    if (!row) {
        AppLogger::w(QStringLiteral("Student group with remote_id %1 not found in PostgreSQL").arg(remoteId));
        return;
    }
    sql::Transaction transaction(db().connection());
    if (_applyRemoteGroup(*row)) transaction.commit();
    AppLogger::i(QStringLiteral("Successfully synced student group with remote_id %1").arg(remoteId));
}

void PostgresStudentGroupSyncService::pushSingleGroup(qint64 localId)
{
    const auto rows = db().connection().query("SELECT * FROM student_groups WHERE id = ?", {sql::SqlValue(localId)});
    if (rows.empty()) {
        AppLogger::w(QStringLiteral("Student group not found: %1").arg(localId));
        return;
    }
    const SyncRow group = sync_sql::toSyncRow(rows.front());
    const auto remote = openTenantConnection();
    _pushGroupToRemote(*remote, group);
    school_sync::markPushed(db().connection(), "student_groups", group);
}

}  // namespace orvo

#include "moc_postgres_student_group_sync_service.cpp"
