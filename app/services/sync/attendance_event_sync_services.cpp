/*
 * Describes four attendance tables to BaseSyncService and supplies the conversions their rows need
 * on the way. Each constructor builds a SyncTableConfig in attendance_engine and hands it to the
 * base with, except for events, a lookup for the services of referenced tables. Pulled rows pass
 * through the `fromRemote` hooks, which fill defaults and turn days into local midnights. Pushed
 * rows go through `_buildPushSql`, wrapped so that days leave as plain dates and a row with an
 * unsent reference is held back. syncAttendanceEvents runs the tables in dependency order, because
 * links and records name events and subjects.
 */
#include "app/services/sync/attendance_event_sync_services.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/queries/local_day.h"
#include "app/data/tables/attendance_tables.h"
#include "app/services/sync/catalogue_sync_services.h"
#include "app/services/sync/group_sync_service.h"
#include "app/services/sync/integer_server_ids.h"
#include "app/services/sync/order_sync_services.h"
#include "app/services/sync/postgres_contacts_sync_service.h"
#include "app/services/sync/school_sync_services.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/sync_refusals.h"
#include "app/services/sync/sync_sql.h"
#include "base/sqlite/connection.h"

#include <QUuid>

#include <pqxx/except>
#include <pqxx/transaction>

namespace orvo {

// Named, not anonymous: the sync layer's sources are compiled together in batches.
namespace attendance_engine {

QStringList namesOf(std::initializer_list<const char*> names)
{
    QStringList out;
    for (const char* name : names) out << QString::fromLatin1(name);
    return out;
}

// An empty text counts as missing, but false and 0 count as filled, so a flag the server has set
// to false is not taken for an absent one.
bool filled(const QVariant& v)
{
    return v.isValid() && !v.isNull() && !(v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

// A reference to a table synced outside the engine: its row's server id is its `remote_id`, `push` sends it.
ForeignKeyRef handWrittenReference(AppDatabase& db, const char* entity, const char* table,
                                   std::function<bool(qint64 localId)> push)
{
    // The lambda below keeps this pointer, not a copy, so the database must outlive every config
    // built with the reference.
    AppDatabase* database = &db;
    ForeignKeyRef ref;
    ref.entityName = QString::fromLatin1(entity);
    ref.fkTableName = QString::fromLatin1(table);
    // A row not yet on the server has no filled `remote_id`; that is the case `pushEntity` exists
    // for.
    ref.getId = [](const SyncRow& r) { return r.value(QStringLiteral("remote_id")); };
    ref.pushEntity = [push = std::move(push)](const QVariant& id) { return push(id.toLongLong()); };
    ref.tableQuery = [database, table = std::string(table)](const QVariant& id) -> std::optional<SyncRow> {
        // The table name is quoted because `groups` is also an SQL keyword, and it is joined into
        // the text because a name cannot be a bound parameter. Only fixed names from the configs
        // may be passed in; the id is bound.
        const auto rows = database->connection().query("SELECT * FROM \"" + table + "\" WHERE id = ?",
                                                       {sql::SqlValue(id.toLongLong())});
        if (rows.empty()) return std::nullopt;
        return sync_sql::toSyncRow(rows.front());
    };
    return ref;
}

// A server day as its local midnight: a date or date-time, or a text of three
// numbers ("2024-3-5": older accounts keep a link's starting day as text).
std::optional<QDateTime> dayOf(const QVariant& remote)
{
    // The shared reader goes first; the split below is only for texts it does not recognise.
    if (const auto day = AttendanceSyncService::dayFromRemote(remote)) return day;
    if (!filled(remote) || remote.typeId() == QMetaType::QDateTime) return std::nullopt;
    // "2024-3-5" gives the parts 2024, 3 and 5 and so the local midnight of 5 March 2024. "2024-3"
    // has too few parts, "2024-3-x" fails in toInt and "2024-2-30" fails isValid; each of them
    // gives no day.
    const QStringList parts = remote.toString().split(QLatin1Char('-'));
    if (parts.size() != 3) return std::nullopt;
    int numbers[3] = {};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        numbers[i] = parts[i].trimmed().toInt(&ok);
        if (!ok) return std::nullopt;
    }
    const QDate day(numbers[0], numbers[1], numbers[2]);
    if (!day.isValid()) return std::nullopt;
    return LocalDay::startOf(day);
}

// The calendar-day columns `days` of a table: pulled as the local midnight of the server's day, sent as that
// day ("2025-03-05"), matched by it where they are part of the row's key.
void travelAsDays(integer_ids::Keys& keys, const QStringList& days)
{
    // The hook already set is kept and run first, so a table's own defaults must be assigned
    // before this call. Assigned afterwards, they would replace the day conversion instead of
    // joining it.
    auto pulled = keys.fromRemote;
    keys.fromRemote = [days, pulled](SyncRow row) {
        if (pulled) row = pulled(std::move(row));
        for (const QString& day : days) {
            const auto midnight = dayOf(row.value(day));
            // A day that is missing or unreadable is stored as null; the raw server value never
            // reaches the local column.
            row.insert(day, midnight ? QVariant(*midnight) : QVariant());
        }
        return row;
    };
    // Key columns are compared in the server's form: a local midnight of 5 March 2025 is looked up
    // as "2025-03-05". Columns that are not days pass unchanged.
    keys.keyToRemote = [days](const QString& column, const QVariant& local) {
        return days.contains(column) ? AttendanceSyncService::dayText(local) : local;
    };
}

// `build` with the day columns sent as days and the key columns `kept` left as the server has them on an update.
SyncTableConfig::PushSqlBuilder withDays(const SyncTableConfig& c, const QStringList& days, const QStringList& kept,
                                         std::function<PushStatement(const SyncRow&, const SyncRow&)> build)
{
    // Pairs each day column with its position in `c.columns`. The positions are taken now and
    // reused for every row, so the columns must be final before this call and the built parameters
    // must follow the same order.
    std::vector<std::pair<int, QString>> at;
    for (int i = 0; i < c.columns.size(); ++i)
        if (days.contains(c.columns[i].local)) at.emplace_back(i, c.columns[i].local);
    return [build = std::move(build), at, kept](const SyncRow& row, const SyncRow& fks) {
        PushStatement statement = build(row, fks);
        // Without parameters there is no slot to overwrite, and indexing into the list would go
        // out of range.
        if (statement.params.isEmpty()) return statement;
        // The value is read again from the row, not from the built parameter, so whatever form the
        // builder gave the day is replaced by its date text.
        for (const auto& [index, column] : at) statement.params[index] = AttendanceSyncService::dayText(row.value(column));
        // What a link or record is (its event, subject, day) never moves on an update.
        statement.keepOnUpdate = kept;
        return statement;
    };
}

// One hook for the whole process, shared by all event services and empty until a test sets it.
std::function<void()>& afterEventWrite()
{
    static std::function<void()> hook;
    return hook;
}

SyncTableConfig eventConfig(AppDatabase& db, BaseSyncService* self)
{
    // "id=remote_id" ties the server's `id` to the local `remote_id`; the local `id` is a separate
    // number. The last list holds moments in time only: the three calendar days are left out of
    // it, since travelAsDays and withDays carry them.
    SyncTableConfig c = SyncRefusals::engineTable(
        "attendance_events", db::AttendanceEventsTable::info(),
        syncColumns({"id=remote_id", "name", "description", "event_type", "location_type", "location_name",
                   "location_address", "location_url", "start_time", "end_time", "is_open_time", "capacity",
                   "requires_checkout", "recurrence_pattern", "created_by", "event_date", "recurrence_start_date",
                   "recurrence_end_date", "color", "created_at", "updated_at", "deleted_at"}),
        {"start_time", "end_time", "created_at", "updated_at", "deleted_at"});
    const QStringList days = namesOf({"event_date", "recurrence_start_date", "recurrence_end_date"});
    integer_ids::Keys keys{c.remoteTable, c.localTableName};
    // A server event without a type or flags is a one-time event at fixed times.
    keys.fromRemote = [](SyncRow row) {
        // Only a missing or empty value is replaced, so a type the server does give is kept as it
        // is.
        if (!filled(row.value(QStringLiteral("event_type")))) row.insert(QStringLiteral("event_type"), QStringLiteral("one_time"));
        for (const char* flag : {"is_open_time", "requires_checkout"})
            if (!filled(row.value(QString::fromLatin1(flag)))) row.insert(QString::fromLatin1(flag), false);
        return row;
    };
    // Comes after the defaults hook, which it wraps, and before `apply`, which takes `keys` away
    // by move.
    travelAsDays(keys, days);
    integer_ids::apply(c, db, std::move(keys));
    // Both lists are empty: no event column is fixed on an update, so `event_date` can still be
    // changed, and no column makes an event wait for another row.
    c.buildPushSql = integer_ids::holdBackUnsentReferences(
        withDays(c, days, {}, [self](const SyncRow& row, const SyncRow& fks) { return self->_buildPushSql(row, fks); }),
        {});
    return c;
}

// The local contact an older account's subject names by number: the server contact keeping it as `old_id`,
// else the local contact with that server id.
std::optional<QString> contactByNumber(AppDatabase& db, qint64 number)
{
    // Opens a server connection for each lookup. Only an SQL error is logged and followed by the
    // local search; any other exception goes on to the caller.
    try {
        const auto remote = SyncConnection::open();
        pqxx::read_transaction tx(*remote);
        const auto rows = sync_sql::exec(tx, QStringLiteral("SELECT id::text FROM public.contacts WHERE old_id = $1 LIMIT 1"),
                                         {std::to_string(number)});
        tx.commit();
        if (!rows.empty()) return QString::fromUtf8(rows[0][0].c_str());
    } catch (const pqxx::sql_error& error) {
        AppLogger::e(QStringLiteral("Failed to query cloud contacts for old_id %1").arg(number), error);
    }
    // Reached when no server contact has the number as `old_id`, or when that query failed. Here
    // the number is read as a server id instead, so the `old_id` match wins if both exist.
    const auto local = db.connection().queryValue("SELECT id FROM contacts WHERE remote_id = ? LIMIT 1", {sql::SqlValue(number)});
    if (local && local->type() == sql::SqlValue::Type::text) return local->text();
    return std::nullopt;
}

// A pulled subject as stored here; none while its contact is not here (it waits).
std::optional<SyncRow> subjectHere(AppDatabase& db, SyncRow row)
{
    if (!filled(row.value(QStringLiteral("subject_type")))) row.insert(QStringLiteral("subject_type"), QStringLiteral("individual"));
    const QString column = QStringLiteral("individual_contact_id");
    const QVariant contact = row.value(column);
    if (!filled(contact)) return row;
    std::optional<QString> id;
    bool isNumber = false;
    // A UUID text is tested first and used as it stands; "17" is no UUID and goes to
    // contactByNumber. A text that is neither leaves `id` empty, and the subject waits.
    const qint64 number = contact.toString().toLongLong(&isNumber);
    if (!QUuid::fromString(contact.toString()).isNull())
        id = contact.toString();
    else if (isNumber)
        id = contactByNumber(db, number);
    // Finding an id is not enough: the server may know a contact that has not been pulled yet.
    // Storing the subject then would leave it pointing at no local row.
    if (!id || !db.connection().queryValue("SELECT 1 FROM contacts WHERE id = ?", {*id})) {
        AppLogger::w(QStringLiteral("Attendance subject waits for its contact %1").arg(contact.toString()));
        return std::nullopt;
    }
    row.insert(column, *id);
    return row;
}

SyncTableConfig subjectConfig(AppDatabase& db, BaseSyncService* self)
{
    // No column here is a calendar day, so subjects need neither travelAsDays nor withDays.
    SyncTableConfig c = SyncRefusals::engineTable("attendance_subjects", db::AttendanceSubjectsTable::info(),
                                    syncColumns({"id=remote_id", "subject_type", "individual_contact_id", "student_id",
                                               "group_id", "student_group_id", "subscription_id", "created_at",
                                               "updated_at", "deleted_at"}),
                                    {"created_at", "updated_at", "deleted_at"});
    AppDatabase* database = &db;
    // Contacts, students and classes use the plain reference, and serviceFor supplies the service
    // that sends them. Groups and subscriptions bring their own push function below, which is why
    // serviceFor has no branch for them.
    c.foreignKeys.emplace(QStringLiteral("individual_contact_id"), foreignKeyRef("contact", "contacts"));
    c.foreignKeys.emplace(QStringLiteral("student_id"), foreignKeyRef("student", "students"));
    c.foreignKeys.emplace(QStringLiteral("student_group_id"), foreignKeyRef("class", "student_groups"));
    c.foreignKeys.emplace(QStringLiteral("group_id"),
                          handWrittenReference(db, "group", "groups", [database](qint64 id) {
                              return GroupSyncService(*database, nullptr).pushSingleGroup(id);
                          }));
    c.foreignKeys.emplace(QStringLiteral("subscription_id"),
                          handWrittenReference(db, "subscription", "subscriptions", [database](qint64 id) {
                              SubscriptionSyncService(*database).pushSingleSubscription(id);
                              return true;
                          }));
    // Lists the columns whose server integer must be mapped to a local row.
    // `individual_contact_id` is absent because contacts have text ids; subjectHere, passed as the
    // last argument, resolves it and can make the row wait.
    integer_ids::apply(c, db,
                       {c.remoteTable,
                        c.localTableName,
                        {},
                        {},
                        {{QStringLiteral("student_id"), QStringLiteral("students")},
                         {QStringLiteral("group_id"), QStringLiteral("\"groups\"")},
                         {QStringLiteral("student_group_id"), QStringLiteral("student_groups")},
                         {QStringLiteral("subscription_id"), QStringLiteral("subscriptions")}}},
                       [database](const SyncRow& row) { return subjectHere(*database, row); });
    // A subject whose pupil, class, group, subscription or contact cannot reach the server waits, unsent.
    c.buildPushSql = integer_ids::holdBackUnsentReferences(
        [self](const SyncRow& row, const SyncRow& fks) { return self->_buildPushSql(row, fks); },
        namesOf({"individual_contact_id", "student_id", "group_id", "student_group_id", "subscription_id"}));
    return c;
}

// A link or record: names an event and a subject, one live row by `key` (with its days) on every device.
SyncTableConfig namingConfig(AppDatabase& db, BaseSyncService* self, SyncTableConfig c, const QStringList& key,
                             const QStringList& days)
{
    c.foreignKeys.emplace(QStringLiteral("event_id"), foreignKeyRef("event", "attendance_events"));
    c.foreignKeys.emplace(QStringLiteral("subject_id"), foreignKeyRef("subject", "attendance_subjects"));
    integer_ids::Keys keys{c.remoteTable, c.localTableName, key, {},
                           {{QStringLiteral("event_id"), QStringLiteral("attendance_events")},
                            {QStringLiteral("subject_id"), QStringLiteral("attendance_subjects")}}};
    // A deleted row does not hold its key, so the same event and subject can be linked again after
    // a deletion.
    keys.keyCondition = QStringLiteral("deleted_at IS NULL");
    travelAsDays(keys, days);
    integer_ids::apply(c, db, std::move(keys));
    // A pulled row looks for an unsent one of its key here by its event, also while a pull fills the table.
    QSet<QString> kept = c.keptWhilePulling.value_or(QSet<QString>{});
    // Adds to the indexes already kept instead of replacing them; for links the name is
    // `idx_event_subject_links_event_id`.
    kept.insert(QStringLiteral("idx_") + c.localTableName + QStringLiteral("_event_id"));
    c.keptWhilePulling = kept;
    // `key` is also the list left alone on an update. A link's `starting_date` is not in its key
    // and can be corrected later, while a record's `attendance_date` is and stays fixed.
    c.buildPushSql = integer_ids::holdBackUnsentReferences(
        withDays(c, days, key, [self](const SyncRow& row, const SyncRow& fks) { return self->_buildPushSql(row, fks); }),
        namesOf({"event_id", "subject_id"}));
    return c;
}

SyncTableConfig linkConfig(AppDatabase& db, BaseSyncService* self)
{
    return namingConfig(db, self,
                        SyncRefusals::engineTable("event_subject_links", db::EventSubjectLinksTable::info(),
                                    syncColumns({"id=remote_id", "event_id", "subject_id", "starting_date", "created_at",
                                               "updated_at", "deleted_at"}),
                                    {"created_at", "updated_at", "deleted_at"}),
                        namesOf({"event_id", "subject_id"}), namesOf({"starting_date"}));
}

SyncTableConfig recordConfig(AppDatabase& db, BaseSyncService* self)
{
    // The day is part of the key: one subject at one event on 5 and 6 March gives two records,
    // while two check-ins made on different devices for 5 March are one record.
    return namingConfig(
        db, self,
        SyncRefusals::engineTable("attendance_records", db::AttendanceRecordsTable::info(),
                    syncColumns({"id=remote_id", "event_id", "subject_id", "attendance_date", "check_in_time",
                               "check_out_time", "status", "notes", "checked_in_by", "checked_out_by", "is_bonus_session",
                               "created_at", "updated_at", "deleted_at"}),
                    {"check_in_time", "check_out_time", "created_at", "updated_at", "deleted_at"}),
        namesOf({"event_id", "subject_id", "attendance_date"}), namesOf({"attendance_date"}));
}

}  // namespace attendance_engine

AttendanceEventSyncService::AttendanceEventSyncService(AppDatabase& db)
    : BaseSyncService(db, QStringLiteral("attendance_events"), attendance_engine::eventConfig(db, this))
{
}

// The hook stays set for later runs until it is replaced; passing an empty function removes it.
void AttendanceEventSyncService::setAfterRemoteWriteForTesting(std::function<void()> hook)
{
    attendance_engine::afterEventWrite() = std::move(hook);
}

void AttendanceEventSyncService::checkpoint(Checkpoint point, int count, pqxx::connection& remote)
{
    // The hook runs before the base class sees the checkpoint, so a hook that throws keeps the
    // base step from running.
    if (point == Checkpoint::pushBatchSent && attendance_engine::afterEventWrite()) attendance_engine::afterEventWrite()();
    BaseSyncService::checkpoint(point, count, remote);
}

// `this` is handed out before the base is constructed. The config and the lambda only store it,
// and must not call through it until construction is over.
AttendanceSubjectSyncService::AttendanceSubjectSyncService(AppDatabase& db)
    : BaseSyncService(db, QStringLiteral("attendance_subjects"), attendance_engine::subjectConfig(db, this),
                      [this](const QString& key) { return serviceFor(key); })
{
}

// Defined here because the header only forward-declares the types its unique_ptr members own, and
// deleting them needs the full definitions.
AttendanceSubjectSyncService::~AttendanceSubjectSyncService() = default;

// Makes each service at first use and keeps it for later calls. The pointer returned belongs to
// this object and must not be deleted or kept beyond it; an unknown key gives null.
BaseSyncService* AttendanceSubjectSyncService::serviceFor(const QString& entityKey)
{
    if (entityKey == QLatin1String("students")) {
        if (!students_) students_ = std::make_unique<StudentSyncService>(db());
        return students_.get();
    }
    if (entityKey == QLatin1String("student_groups")) {
        if (!classes_) classes_ = std::make_unique<StudentGroupSyncService>(db());
        return classes_.get();
    }
    if (entityKey == QLatin1String("contacts")) {
        if (!catalogue_) catalogue_ = std::make_unique<CatalogueSyncServices>(db(), SyncClashResolver{});
        return &catalogue_->contacts();
    }
    return nullptr;
}

// The parents come first because a pulled subject is mapped to local rows, and its contact must
// already be here or subjectHere makes it wait. Without a signed-in database the parents' pull is
// skipped and only the base pull is called.
void AttendanceSubjectSyncService::pull()
{
    // The pupils' pull brings their classes and contacts along.
    if (SyncConnection::signedInDatabase()) serviceFor(QStringLiteral("students"))->pull();
    BaseSyncService::pull();
}

// `parents_` is constructed after the base, so the lookup lambda may run only once the constructor
// has finished.
EventSubjectLinkSyncService::EventSubjectLinkSyncService(AppDatabase& db)
    : BaseSyncService(db, QStringLiteral("event_subject_links"), attendance_engine::linkConfig(db, this),
                      [this](const QString& key) { return parents_.serviceFor(this->db(), key); })
{
}

EventSubjectLinkSyncService::~EventSubjectLinkSyncService() = default;

// The owner passes its database on each call, but only the first call for a key uses it; later
// calls return the service already made.
BaseSyncService* AttendanceParents::serviceFor(AppDatabase& db, const QString& entityKey)
{
    if (entityKey == QLatin1String("attendance_events")) {
        if (!events_) events_ = std::make_unique<AttendanceEventSyncService>(db);
        return events_.get();
    }
    if (entityKey == QLatin1String("attendance_subjects")) {
        if (!subjects_) subjects_ = std::make_unique<AttendanceSubjectSyncService>(db);
        return subjects_.get();
    }
    return nullptr;
}

AttendanceRecordSyncService::AttendanceRecordSyncService(AppDatabase& db)
    : BaseSyncService(db, QStringLiteral("attendance_records"), attendance_engine::recordConfig(db, this),
                      [this](const QString& key) { return parents_.serviceFor(this->db(), key); })
{
}

AttendanceRecordSyncService::~AttendanceRecordSyncService() = default;

// Each service is a temporary that ends with its statement, along with any parent services it
// made. An exception leaving one step skips the steps after it, so links and records are not tried
// when events or subjects threw.
void syncAttendanceEvents(AppDatabase& db)
{
    AttendanceEventSyncService(db).pullThenPush();
    AttendanceSubjectSyncService(db).pullThenPush();
    EventSubjectLinkSyncService(db).pullThenPush();
    AttendanceRecordSyncService(db).pullThenPush();
}

}  // namespace orvo

#include "moc_attendance_event_sync_services.cpp"
