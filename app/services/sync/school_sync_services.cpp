/*
 * Maps the classes, students, notes and attendance tables to their server tables and adds the
 * hooks that let rows refer to each other across devices. Each config function lists the columns
 * and references, hands them to integer_ids::apply, then wraps the service's own _buildPushSql so
 * that a row waits while something it names is unsent. Pulls follow the references: notes and
 * attendance pull students first, and students pull classes and contacts first, but only with a
 * signed-in database. The services for those referenced tables are made on first use over the same
 * AppDatabase and kept by the service that needs them.
 */
#include "app/services/sync/school_sync_services.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/queries/local_day.h"
#include "app/data/tables/attendance_tables.h"
#include "app/data/tables/school_tables.h"
#include "app/services/sync/catalogue_sync_services.h"
#include "app/services/sync/integer_server_ids.h"
#include "app/services/sync/postgres_contacts_sync_service.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/sync_refusals.h"
#include "app/services/sync/sync_sql.h"
#include "app/services/sync/sync_values.h"
#include "base/sqlite/connection.h"

namespace orvo {

namespace {

// One hook shared by all student syncs of the process, built on first use. It starts empty, so
// checkpoint() tests it before calling it.
std::function<void()>& afterRemoteWrite()
{
    static std::function<void()> hook;
    return hook;
}

// Runs while the base class of `self` is still being constructed, so `self` may be stored here but
// not called. The push lambda uses it later. The same holds for the other config functions.
SyncTableConfig groupConfig(AppDatabase& db, BaseSyncService* self)
{
    // An entry such as "id=remote_id" names the server column first and the local one second; a
    // plain name is the same on both sides.
    SyncTableConfig c = SyncRefusals::engineTable("student_groups", db::StudentGroupsTable::info(),
                                    syncColumns({"id=remote_id", "name", "description", "teacher_name", "coach_user_id",
                                               "capacity", "age_range", "schedule", "is_active", "image_b64=image",
                                               "updated_at", "deleted_at"}),
                                    {"updated_at", "deleted_at"});
    // Listed by its local name: the bytes of `image` travel as text in the server's image_b64.
    c.base64Columns = QSet<QString>{QStringLiteral("image")};
    // A class is one row by its name on every device (the server's names are unique).
    integer_ids::apply(c, db, {c.remoteTable, c.localTableName, {QStringLiteral("name")}, {}, {}});
    // The list of references is empty because a class names no row that has to reach the server
    // before it.
    c.buildPushSql = integer_ids::holdBackUnsentReferences(
        [self](const SyncRow& row, const SyncRow& fks) { return self->_buildPushSql(row, fks); }, {});
    return c;
}

// Where a pulled student's own values must give way to the row here.
std::optional<SyncRow> keepWhatThePullLacks(sql::Connection& c, SyncRow row)
{
    // The contacts are checked before anything else, so even a student already stored here waits
    // when the server's row names a contact this file does not hold.
    for (const char* contact : {"parent_contact_id", "contact_id"}) {
        const QString column = QString::fromLatin1(contact);
        const QVariant id = row.value(column);
        if (!id.isValid() || id.isNull()) continue;
        if (!c.queryValue("SELECT 1 FROM contacts WHERE id = ?", {sql::SqlValue(id.toString())})) {
            AppLogger::w(QStringLiteral("Student waits for its contact %1").arg(id.toString()));
            return std::nullopt;
        }
    }
    // `id` is the local id. Without one the student is new here: there is nothing to keep, and
    // only a missing status is filled in.
    const QVariant local = row.value(QStringLiteral("id"));
    if (!local.isValid() || local.isNull()) {
        if (row.value(QStringLiteral("status")).isNull()) row.insert(QStringLiteral("status"), QStringLiteral("active"));
        return row;
    }
    const auto rows = c.query("SELECT * FROM students WHERE id = ?", {sql::SqlValue(local.toLongLong())});
    if (rows.empty()) return row;
    const SyncRow here = sync_sql::toSyncRow(rows.front());
    // A row without dates tells nothing newer.
    if (row.value(QStringLiteral("updated_at")).isNull() && row.value(QStringLiteral("deleted_at")).isNull()) return here;
    // Null, missing and zero-length photos are treated alike, so a photo removed on another device
    // stays on this one.
    const QVariant photo = row.value(QStringLiteral("photo"));
    if (photo.isNull() || photo.toByteArray().isEmpty()) row.insert(QStringLiteral("photo"), here.value(QStringLiteral("photo")));
    if (row.value(QStringLiteral("status")).isNull()) row.insert(QStringLiteral("status"), QStringLiteral("active"));
    return row;
}

// Beyond the column list, a student needs three references resolved and a check of each pulled row
// against the one stored here.
SyncTableConfig studentConfig(AppDatabase& db, BaseSyncService* self)
{
    SyncTableConfig c = SyncRefusals::engineTable(
        "students", db::StudentsTable::info(),
        syncColumns({"id=remote_id", "student_id", "first_name", "last_name", "date_of_birth", "gender", "blood_type",
                   "nationality", "photo_b64=photo", "parent_contact_id", "contact_id", "parent_name", "parent_phone",
                   "parent_email", "parent_address", "parent_occupation", "emergency_contact_name",
                   "emergency_contact_phone", "emergency_contact_relation", "medical_info", "allergies", "medications",
                   "dietary_restrictions", "doctor_name", "doctor_phone", "pickup_authorized_persons", "enrollment_date",
                   "class_group_id", "status", "notes", "updated_at", "deleted_at"}),
        {"date_of_birth", "enrollment_date", "updated_at", "deleted_at"});
    c.base64Columns = QSet<QString>{QStringLiteral("photo")};
    // The second name of each reference is a key that serviceFor() answers to; a new reference
    // needs a branch there too.
    c.foreignKeys.emplace(QStringLiteral("class_group_id"), foreignKeyRef("group", "student_groups"));
    c.foreignKeys.emplace(QStringLiteral("parent_contact_id"), foreignKeyRef("parent contact", "contacts"));
    c.foreignKeys.emplace(QStringLiteral("contact_id"), foreignKeyRef("contact", "contacts"));
    // The pull hook runs long after this function returns, so it keeps the database's address and
    // asks for the connection on each row. The database must outlive the service.
    AppDatabase* database = &db;
    // Students are matched across devices by student_id. Only class_group_id is listed as an
    // integer reference to translate; the contact columns are looked up as text in
    // keepWhatThePullLacks().
    integer_ids::apply(c, db,
                       {c.remoteTable, c.localTableName, {QStringLiteral("student_id")}, QStringLiteral("student_id"),
                        {{QStringLiteral("class_group_id"), QStringLiteral("student_groups")}}},
                       [database](const SyncRow& row) { return keepWhatThePullLacks(database->connection(), row); });
    // A student whose class or contact cannot reach the server waits, unsent.
    c.buildPushSql = integer_ids::holdBackUnsentReferences(
        [self](const SyncRow& row, const SyncRow& fks) { return self->_buildPushSql(row, fks); },
        {QStringLiteral("class_group_id"), QStringLiteral("parent_contact_id"), QStringLiteral("contact_id")});
    return c;
}

SyncTableConfig notesConfig(AppDatabase& db, BaseSyncService* self)
{
    SyncTableConfig c = SyncRefusals::engineTable("student_notes", db::StudentNotesTable::info(),
                                    syncColumns({"id=remote_id", "student_id", "note", "created_at", "updated_at",
                                               "created_by", "attachment_names", "attachment_data", "attachment_types",
                                               "deleted_at"}),
                                    {"created_at", "updated_at", "deleted_at"});
    c.foreignKeys.emplace(QStringLiteral("student_id"), foreignKeyRef("student", "students"));
    // The three lists pair by position: mixed from two edits they would drop or mismatch files.
    c.mergedTogether = {{QStringLiteral("attachment_names"), QStringLiteral("attachment_data"),
                         QStringLiteral("attachment_types")}};
    // No key columns are given: two notes of one student may read exactly the same and still be
    // two notes, so their content cannot pair a local row with a server row.
    integer_ids::apply(c, db,
                       {c.remoteTable, c.localTableName, {}, {}, {{QStringLiteral("student_id"), QStringLiteral("students")}}});
    c.buildPushSql = integer_ids::holdBackUnsentReferences(
        [self](const SyncRow& row, const SyncRow& fks) { return self->_buildPushSql(row, fks); },
        {QStringLiteral("student_id")});
    return c;
}

// The day is stored here as a local date-time but is a plain calendar date on the server. It is
// therefore converted in three places: on pulled rows, in key lookups and in the push parameters.
// A change to one needs the other two to match.
SyncTableConfig attendanceConfig(AppDatabase& db, BaseSyncService* self)
{
    // attendance_date is left out of the date list below: it is a calendar day, not an instant,
    // and has its own conversion.
    SyncTableConfig c = SyncRefusals::engineTable("student_attendance", db::StudentAttendanceTable::info(),
                                    syncColumns({"id=remote_id", "student_id", "attendance_date", "check_in_time",
                                               "check_out_time", "status", "notes", "checked_in_by", "checked_out_by",
                                               "updated_at", "deleted_at"}),
                                    {"check_in_time", "check_out_time", "updated_at", "deleted_at"});
    c.foreignKeys.emplace(QStringLiteral("student_id"), foreignKeyRef("student", "students"));
    const QString day = QStringLiteral("attendance_date");
    integer_ids::Keys keys{c.remoteTable, c.localTableName, {QStringLiteral("student_id"), day}, {},
                           {{QStringLiteral("student_id"), QStringLiteral("students")}}};
    // At most one live record of a student's day, here as on the server.
    keys.keyCondition = QStringLiteral("deleted_at IS NULL");
    // Turns the server's day into the local start of that day, the form the local key is compared
    // in. A day that cannot be read becomes null.
    keys.fromRemote = [day](SyncRow row) {
        const auto midnight = AttendanceSyncService::dayFromRemote(row.value(day));
        row.insert(day, midnight ? QVariant(*midnight) : QVariant());
        return row;
    };
    // A lookup on the server by student and day must ask with the day's text; the student's id
    // passes through unchanged.
    keys.keyToRemote = [day](const QString& column, const QVariant& local) {
        return column == day ? AttendanceSyncService::dayText(local) : local;
    };
    // `keys` is moved away here, so its condition and conversions must be set before this call.
    integer_ids::apply(c, db, std::move(keys));
    // Finds the position of the day among the columns, so that reordering the list above needs no
    // change here. There is no end test: the loop relies on attendance_date being in that list.
    int at = 0;
    while (c.columns[at].local != day) ++at;
    c.buildPushSql = integer_ids::holdBackUnsentReferences(
        [self, at, day](const SyncRow& row, const SyncRow& fks) {
            // Parameters stand in the order of c.columns, so index `at` is the day's. Its text
            // replaces the stored date-time because an instant could change the day: at UTC+2,
            // midnight of 5 March is 22:00 on 4 March in UTC.
            PushStatement statement = self->_buildPushSql(row, fks);
            statement.params[at] = AttendanceSyncService::dayText(row.value(day));
            // A record's student and day are what it is: an update never moves it.
            statement.keepOnUpdate = QStringList{QStringLiteral("student_id"), day};
            return statement;
        },
        {QStringLiteral("student_id")});
    return c;
}

}  // namespace

// The base receives this lookup before students_ is constructed, so it may be called only once
// construction is over. Keys other than "students" give nullptr.
StudentNotesSyncService::StudentNotesSyncService(AppDatabase& db)
    : BaseSyncService(db, QStringLiteral("student_notes"), notesConfig(db, this),
                      [this](const QString& key) -> BaseSyncService* {
                          return key == QLatin1String("students") ? &students() : nullptr;
                      })
{
}

StudentNotesSyncService::~StudentNotesSyncService() = default;

// The one student service made here serves both pull() and the lookup given to the base, and lives
// as long as this object.
StudentSyncService& StudentNotesSyncService::students()
{
    if (!students_) students_ = std::make_unique<StudentSyncService>(db());
    return *students_;
}

// The student pull itself starts with classes and contacts, so the order is classes, contacts,
// students, notes. If an earlier pull throws, the notes are not pulled.
void StudentNotesSyncService::pull()
{
    if (SyncConnection::signedInDatabase()) students().pull();
    BaseSyncService::pull();
}

AttendanceSyncService::AttendanceSyncService(AppDatabase& db)
    : BaseSyncService(db, QStringLiteral("student_attendance"), attendanceConfig(db, this),
                      [this](const QString& key) -> BaseSyncService* {
                          return key == QLatin1String("students") ? &students() : nullptr;
                      })
{
}

AttendanceSyncService::~AttendanceSyncService() = default;

StudentSyncService& AttendanceSyncService::students()
{
    if (!students_) students_ = std::make_unique<StudentSyncService>(db());
    return *students_;
}

// A record is keyed by its student and day, so the student has to be here before a pulled record
// can be matched.
void AttendanceSyncService::pull()
{
    if (SyncConnection::signedInDatabase()) students().pull();
    BaseSyncService::pull();
}

// Takes the day in this device's time zone: at UTC+2 a stored 2025-03-04 22:00 UTC gives
// "2025-03-05". A value without a readable date gives a null variant.
QVariant AttendanceSyncService::dayText(const QVariant& local)
{
    const auto instant = sync_values::localDate(local);
    if (!instant) return {};
    const QDate day = instant->toLocalTime().date();
    return QStringLiteral("%1-%2-%3")
        .arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

std::optional<QDateTime> AttendanceSyncService::dayFromRemote(const QVariant& remote)
{
    if (!remote.isValid() || remote.isNull()) return std::nullopt;
    QDate day;
    // A date-time is read in UTC, not local time: midnight UTC of 5 March is still 4 March at
    // UTC-5. Other values are cut to ten characters, so "2025-03-05 00:00:00" reads as
    // "2025-03-05".
    if (remote.typeId() == QMetaType::QDateTime)
        day = remote.toDateTime().toUTC().date();
    else
        day = QDate::fromString(remote.toString().left(10), Qt::ISODate);
    if (!day.isValid()) return std::nullopt;
    // The day's first moment: where the clocks skip midnight, local midnight does not exist.
    return LocalDay::startOf(day);
}

StudentGroupSyncService::StudentGroupSyncService(AppDatabase& db)
    : BaseSyncService(db, QStringLiteral("student_groups"), groupConfig(db, this))
{
}

StudentSyncService::StudentSyncService(AppDatabase& db)
    : BaseSyncService(db, QStringLiteral("students"), studentConfig(db, this),
                      [this](const QString& key) { return serviceFor(key); })
{
}

// Defined here because the header only forward-declares CatalogueSyncServices, and unique_ptr
// needs the complete type to delete it.
StudentSyncService::~StudentSyncService() = default;

// The returned pointer belongs to this object. An unknown key gives nullptr; pull() uses the
// result unchecked because both keys it passes have a branch here.
BaseSyncService* StudentSyncService::serviceFor(const QString& entityKey)
{
    if (entityKey == QLatin1String("student_groups")) {
        if (!groups_) groups_ = std::make_unique<StudentGroupSyncService>(db());
        return groups_.get();
    }
    if (entityKey == QLatin1String("contacts")) {
        if (!catalogue_) catalogue_ = std::make_unique<CatalogueSyncServices>(db(), SyncClashResolver{});
        return &catalogue_->contacts();
    }
    return nullptr;
}

void StudentSyncService::pull()
{
    // A student made on another device names its class and contacts: they come first.
    const bool signedIn = SyncConnection::signedInDatabase().has_value();
    if (signedIn) {
        serviceFor(QStringLiteral("student_groups"))->pull();
        serviceFor(QStringLiteral("contacts"))->pull();
    }
    BaseSyncService::pull();
    // Must follow both pulls: the class's deletion arrives with the classes and the moved student
    // with the students, and only together do they show the clash. The push sends the revived
    // class in this same run.
    if (signedIn && reviveClassesWithStudents() > 0) serviceFor(QStringLiteral("student_groups"))->push();
}

// Deleted students do not count, and a class without a remote_id is left deleted. A second call
// finds nothing, as the first cleared deleted_at.
int StudentSyncService::reviveClassesWithStudents()
{
    // A class holding students is never deleted here; one device may still
    // delete it while another moves a student in. The deletion gives way: the
    // class comes back with its students rather than hiding them.
    auto& c = db().connection();
    const auto rows = c.query(
        "SELECT g.id, g.name FROM student_groups g WHERE g.deleted_at IS NOT NULL AND g.remote_id IS NOT NULL AND "
        "EXISTS (SELECT 1 FROM students s WHERE s.class_group_id = g.id AND s.deleted_at IS NULL)");
    for (const auto& row : rows) {
        // The new updated_at dates the revival after the deletion, and is_pushed = 0 queues the
        // class for the push that pull() starts.
        c.execute("UPDATE student_groups SET deleted_at = NULL, updated_at = ?, is_pushed = 0 WHERE id = ?",
                  {sql::SqlValue(QDateTime::currentSecsSinceEpoch()), row.valueAt(0)});
        AppLogger::w(QStringLiteral("Class \"%1\" comes back: it was deleted while another device moved students into it")
                         .arg(row.valueAt(1).text()));
    }
    return int(rows.size());
}

// Looks for the row first, so an id with no student ends in a warning and starts no push.
void StudentSyncService::pushSingleStudent(qint64 localId)
{
    if (!db().connection().queryValue("SELECT 1 FROM students WHERE id = ?", {sql::SqlValue(localId)})) {
        AppLogger::w(QStringLiteral("Student not found: %1").arg(localId));
        return;
    }
    (void)pushSingle(QVariant(localId));
}

bool StudentSyncService::syncSingleStudentByRemoteId(qint64 remoteId)
{
    AppLogger::i(QStringLiteral("Syncing single student by remote_id: %1").arg(remoteId));
    if (integer_ids::pullOne(*this, db(), remoteId)) return true;
    AppLogger::w(QStringLiteral("Student with remote_id %1 not found in PostgreSQL").arg(remoteId));
    return false;
}

// Passing an empty function removes the hook again.
void StudentSyncService::setAfterRemoteWriteForTesting(std::function<void()> hook)
{
    afterRemoteWrite() = std::move(hook);
}

// The hook runs ahead of the base's own checkpoint, so an exception it throws leaves a batch that
// is on the server but not yet marked here.
void StudentSyncService::checkpoint(Checkpoint point, int count, pqxx::connection& remote)
{
    if (point == Checkpoint::pushBatchSent && afterRemoteWrite()) afterRemoteWrite()();
    BaseSyncService::checkpoint(point, count, remote);
}

}  // namespace orvo

#include "moc_school_sync_services.cpp"
