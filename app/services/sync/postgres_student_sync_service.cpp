#include "app/services/sync/postgres_student_sync_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "base/sqlite/transaction.h"
#include "app/services/sync/catalogue_sync_services.h"
#include "app/services/sync/postgres_contacts_sync_service.h"
#include "app/services/sync/postgres_student_group_sync_service.h"
#include "app/services/sync/pull_cursor.h"
#include "app/services/sync/school_sync_support.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_values.h"
#include "app/services/sync/watermark_store.h"

namespace orvo {

namespace {

const QString kStudentTable = QStringLiteral("public.students");
const QString kStudentSelect = QStringLiteral(
    "id, student_id, first_name, last_name, date_of_birth, gender, blood_type, nationality, photo_b64, "
    "parent_contact_id, contact_id, parent_name, parent_phone, parent_email, parent_address, parent_occupation, "
    "emergency_contact_name, emergency_contact_phone, emergency_contact_relation, medical_info, allergies, "
    "medications, dietary_restrictions, doctor_name, doctor_phone, pickup_authorized_persons, enrollment_date, "
    "class_group_id, status, notes, created_at, updated_at, deleted_at");
// Text columns taken as received (position in the select list, local column).
const std::pair<int, const char*> kStudentTexts[] = {
    {5, "gender"}, {6, "blood_type"}, {7, "nationality"}, {13, "parent_email"}, {14, "parent_address"},
    {15, "parent_occupation"}, {18, "emergency_contact_relation"}, {19, "medical_info"}, {20, "allergies"},
    {21, "medications"}, {22, "dietary_restrictions"}, {23, "doctor_name"}, {24, "doctor_phone"},
    {25, "pickup_authorized_persons"}, {29, "notes"}};
// Required text columns: empty text when the server has none.
const std::pair<int, const char*> kStudentRequired[] = {{2, "first_name"},  {3, "last_name"},
                                                        {11, "parent_name"}, {12, "parent_phone"},
                                                        {16, "emergency_contact_name"}, {17, "emergency_contact_phone"}};

bool studentPushed(const sql::ResultRow& row)
{
    const auto v = row.value(QStringLiteral("is_pushed"));
    return v.type() == sql::SqlValue::Type::integer && v.integer() == 1;
}

QString studentLabel(const pqxx::row& row)
{
    return QString::fromUtf8(row[2].c_str()) + QLatin1Char(' ') + QString::fromUtf8(row[3].c_str());
}

}  // namespace

PostgresStudentSyncService::PostgresStudentSyncService(AppDatabase& db)
    : HandWrittenSyncService(db, QStringLiteral("students"),
                             {QStringLiteral("Skipping sync: no user logged in"), QStringLiteral("Student pull failed"),
                              QStringLiteral("Student push failed")})
{
}

PostgresStudentSyncService::~PostgresStudentSyncService() = default;

CatalogueSyncServices& PostgresStudentSyncService::catalogue()
{
    if (!catalogue_) catalogue_ = std::make_unique<CatalogueSyncServices>(db(), SyncClashResolver{});
    return *catalogue_;
}

QVariant PostgresStudentSyncService::localGroup(const QVariant& remoteGroupId)
{
    if (!school_sync::filled(remoteGroupId)) return {};
    const qint64 id = remoteGroupId.toLongLong();
    const char* find = "SELECT id FROM student_groups WHERE remote_id = ? AND deleted_at IS NULL";
    auto local = school_sync::localInteger(db().connection(), find, sql::SqlValue(id));
    if (!local) {
        AppLogger::w(QStringLiteral("Student references group with remote_id %1 not found locally - fetching from "
                                    "remote...")
                         .arg(id));
        // A failed fetch fails the row: stored without its class it would lose the link.
        PostgresStudentGroupSyncService(db()).syncSingleGroupByRemoteId(id);
        local = school_sync::localInteger(db().connection(), find, sql::SqlValue(id));
        if (!local) {
            AppLogger::w(QStringLiteral("Failed to fetch group %1 - continuing without group reference").arg(id));
            return {};
        }
        AppLogger::i(QStringLiteral("Successfully fetched missing group: remote_id=%1, local_id=%2").arg(id).arg(*local));
    }
    return QVariant::fromValue(*local);
}

std::optional<QVariant> PostgresStudentSyncService::localContact(const QVariant& remoteValue)
{
    if (!school_sync::filled(remoteValue) || remoteValue.typeId() == QMetaType::LongLong) return QVariant();
    const QString id = remoteValue.toString();
    auto& c = db().connection();
    const auto here = [&] { return c.queryValue("SELECT id FROM contacts WHERE id = ?", {sql::SqlValue(id)}).has_value(); };
    if (here()) return QVariant(id);
    AppLogger::w(QStringLiteral("Contact UUID %1 not found locally - fetching it first").arg(id));
    try {
        (void)catalogue().contacts().pullSingle(id);
    } catch (const SyncRunEnded&) {
        throw;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Failed to fetch missing contact from remote"), error);
    }
    if (here()) return QVariant(id);
    AppLogger::w(QStringLiteral("Contact UUID %1 is still missing - the student waits for a later run").arg(id));
    return std::nullopt;
}

bool PostgresStudentSyncService::_applyRemoteStudent(const pqxx::row& row)
{
    QVariantList v;
    for (int i = 0; i < 33; ++i) v << sync_values::fromRemote(row[i]);
    if (v[0].typeId() != QMetaType::LongLong) throw std::runtime_error("remote student without an integer id");
    for (const auto& [i, name] : kStudentTexts)
        if (school_sync::filled(v[i]) && v[i].typeId() != QMetaType::QString)
            throw std::runtime_error(std::string("remote student column is not text: ") + name);
    const qint64 remoteId = v[0].toLongLong();
    const auto updated = sync_values::parseRemoteDate(v[31]);
    const auto deleted = sync_values::parseRemoteDate(v[32]);
    auto& c = db().connection();
    const auto local = c.query("SELECT id, updated_at, deleted_at, is_pushed FROM students WHERE remote_id = ? LIMIT 1",
                               {sql::SqlValue(remoteId)});
    if (!local.empty()) {
        const auto remoteChange = sync_values::maxDate(updated, deleted);
        if (!remoteChange) return true;  // a row without dates tells nothing newer
        const auto& l = local.front();
        const auto localChange =
            sync_values::maxDate(sync_values::localDate(sync_values::fromLocal(l.value(QStringLiteral("updated_at")))),
                                 sync_values::localDate(sync_values::fromLocal(l.value(QStringLiteral("deleted_at")))));
        if (!studentPushed(l) && sync_values::unsentLocalEditWins(localChange, remoteChange)) {
            AppLogger::i(QStringLiteral("Keeping local change of student %1 (as new as the server's or newer)").arg(remoteId));
            return true;
        }
    }
    const auto parent = localContact(v[9]);
    const auto contact = localContact(v[10]);
    if (!parent || !contact) return false;
    const QVariant group = localGroup(v[27]);

    QStringList columns;
    sql::Args args;
    const auto put = [&](const char* column, sql::SqlValue value) {
        columns << QString::fromLatin1(column);
        args.push_back(std::move(value));
    };
    for (const auto& [i, name] : kStudentRequired) put(name, sql::SqlValue(v[i].toString()));
    for (const auto& [i, name] : kStudentTexts) put(name, sync_values::toLocal(v[i]));
    put("date_of_birth",
        sync_values::toLocal(sync_values::parseRemoteDate(v[4]).value_or(QDateTime::currentDateTimeUtc())));
    if (const auto photo = school_sync::fromBase64(v[8])) put("photo", sql::SqlValue(*photo));
    put("parent_contact_id", sync_values::toLocal(*parent));
    put("contact_id", sync_values::toLocal(*contact));
    if (const auto enrolled = sync_values::parseRemoteDate(v[26])) put("enrollment_date", sync_values::toLocal(*enrolled));
    put("class_group_id", sync_values::toLocal(group));
    put("status", sql::SqlValue(school_sync::filled(v[28]) ? v[28].toString() : QStringLiteral("active")));
    put("remote_id", sql::SqlValue(remoteId));
    put("student_id", sql::SqlValue(QString::number(remoteId)));
    put("updated_at", sync_values::toLocal(updated.value_or(QDateTime::currentDateTimeUtc())));
    put("deleted_at", sync_values::toLocal(deleted ? QVariant(*deleted) : QVariant()));
    put("is_pushed", sql::SqlValue(qint64(1)));
    if (local.empty()) {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
        c.execute(QStringLiteral("INSERT INTO students (%1) VALUES (%2)")
                      .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))
                      .toStdString(),
                  args);
    } else {
        args.push_back(local.front().value(QStringLiteral("id")));
        c.execute(QStringLiteral("UPDATE students SET %1 = ? WHERE id = ?")
                      .arg(columns.join(QStringLiteral(" = ?, ")))
                      .toStdString(),
                  args);
    }
    return true;
}

void PostgresStudentSyncService::_pull(const ProgressCallback& onProgress)
{
    if (!signedIn()) {
        AppLogger::w(QStringLiteral("Skipping pull: no user logged in"));
        return;
    }
    AppLogger::i(QStringLiteral("=== STUDENT PULL SYNC START ==="));
    const auto cursor = watermarks().pullCursor();
    const auto remote = openTenantConnection();
    SyncConnection::ensureChangeMarks(*remote, kStudentTable);
    const auto pulled = school_sync::readChanged(*remote, kStudentTable, kStudentSelect,
                                                 cursor ? std::optional<qint64>(cursor->mark) : std::nullopt);
    if (!pulled.rows.empty())
        AppLogger::i(QStringLiteral("Starting to pull %1 students from remote").arg(pulled.rows.size()));
    const bool complete = school_sync::applyInBatches(
        db().connection(), pulled.rows, [this](const pqxx::row& r) { return _applyRemoteStudent(r); }, &studentLabel,
        onProgress, QStringLiteral("Error applying remote student"));
    // A row that failed or waits keeps the cursor where it was: the next run reads it again.
    if (complete) watermarks().storePullCursor({pulled.xmin, std::nullopt});
    AppLogger::i(QStringLiteral("=== STUDENT PULL SYNC END ==="));
}

bool PostgresStudentSyncService::syncSingleStudentByRemoteId(qint64 remoteId)
{
    AppLogger::i(QStringLiteral("Syncing single student by remote_id: %1").arg(remoteId));
    const auto remote = openTenantConnection();
    const auto row = school_sync::readOne(*remote, kStudentTable, kStudentSelect, remoteId);
    if (!row) {
        AppLogger::w(QStringLiteral("Student with remote_id %1 not found in PostgreSQL").arg(remoteId));
        return false;
    }
    sql::Transaction transaction(db().connection());
    if (!_applyRemoteStudent(*row)) {
        AppLogger::w(QStringLiteral("Student with remote_id %1 could not be stored yet").arg(remoteId));
        return true;
    }
    transaction.commit();
    return true;
}

}  // namespace orvo

#include "moc_postgres_student_sync_service.cpp"
