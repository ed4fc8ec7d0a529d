// Attendance subjects and event subject links of
// PostgresAttendanceEventsSyncService: their pulls and pushes, and the
// translation of their references through the referenced tables' `remote_id`.
#include "app/services/sync/postgres_attendance_events_sync_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/queries/local_day.h"
#include "app/services/sync/school_sync_services.h"
#include "app/services/sync/group_sync_service.h"
#include "app/services/sync/order_sync_services.h"
#include "app/services/sync/school_sync_support.h"
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_sql.h"
#include "app/services/sync/sync_values.h"
#include "base/sqlite/statement.h"

#include <pqxx/except>
#include <pqxx/transaction>

namespace orvo {

namespace {

using Ref = PostgresAttendanceEventsSyncService::Ref;

// The applying code reads these columns by position: id at 0, the contact at 2, the four
// references at 3 to 6, the dates at 7 to 9. Moving or inserting a column means changing
// `kSubjectRefs` and the indexes in `_applyRemoteSubject` with it.
const PostgresAttendanceEventsSyncService::Table kSubjects{
    "attendance_subjects", QStringLiteral("public.attendance_subjects"),
    QStringLiteral("id, subject_type, individual_contact_id, student_id, group_id, student_group_id, subscription_id, "
                   "created_at, updated_at, deleted_at"),
    QStringLiteral("attendance subject")};
// Read by position too: event 1, subject 2, created 3, updated 4, deleted 5 and the starting day
// last at 6.
const PostgresAttendanceEventsSyncService::Table kEventLinks{
    "event_subject_links", QStringLiteral("public.event_subject_links"),
    QStringLiteral("id, event_id, subject_id, created_at, updated_at, deleted_at, starting_date"),
    QStringLiteral("event subject link")};

struct RefTable {
    const char* table;
    const char* noun;
};

// The table name is pasted into SQL text, so `groups` carries its own quotes: GROUPS is an SQLite
// keyword. The noun starts a log sentence as it stands and is lowercased where it falls inside
// one.
RefTable refTable(Ref ref)
{
    switch (ref) {
    case Ref::student: return {"students", "Student"};
    case Ref::group: return {"\"groups\"", "Group"};
    case Ref::studentGroup: return {"student_groups", "Student group"};
    case Ref::subscription: return {"subscriptions", "Subscription"};
    case Ref::event: return {"attendance_events", "Event"};
    case Ref::subject: return {"attendance_subjects", "Subject"};
    }
    // Reached only by a value outside the enum; each named reference returns from the switch.
    return {"", ""};
}

// A subject's references: the local column and its place in the pull's select.
struct SubjectRef {
    Ref ref;
    const char* column;
    int position;
};
// The order matters beyond the positions: both the pull and the push append one value per entry,
// null included, so it must match the order of these columns in the lists given to `writeLocal`
// and `upsert`.
const SubjectRef kSubjectRefs[] = {{Ref::student, "student_id", 3},
                                   {Ref::group, "group_id", 4},
                                   {Ref::studentGroup, "student_group_id", 5},
                                   {Ref::subscription, "subscription_id", 6}};

QVariant pulledValue(const pqxx::row& row, int i)
{
    return sync_values::fromRemote(row[i]);
}

// Accepts a 64-bit integer and nothing else. Null, a text such as "42" or a date gives none, which
// lets callers tell an id from a contact UUID and refuse a row whose id has the wrong type.
std::optional<qint64> integerOf(const QVariant& v)
{
    if (v.typeId() != QMetaType::LongLong) return std::nullopt;
    return v.toLongLong();
}

// The local row a pulled row lands on, read by "SELECT id, updated_at, deleted_at, is_pushed ...".
struct LocalRow {
    qint64 id = 0;
    sql::SqlValue updated;
    sql::SqlValue deleted;
    bool pushed = false;
};

// The first four columns of `sql` must be id, updated_at, deleted_at and is_pushed, in that order,
// since they are read by index. With several matches the first one wins, so the query's own ORDER
// BY decides.
std::optional<LocalRow> findLocal(sql::Connection& c, std::string_view sql, const sql::Args& args)
{
    auto statement = c.prepare(sql);
    statement->bindAll(args);
    if (!statement->step()) return std::nullopt;
    // Null or any value other than the integer 1 counts as not sent, so a row with an unclear mark
    // still has its dates compared before it is overwritten.
    return LocalRow{statement->columnInt64(0), statement->columnValue(1), statement->columnValue(2),
                    statement->columnType(3) == SQLITE_INTEGER && statement->columnInt64(3) == 1};
}

// Whether the local row's unsent change stands against the server's (newer wins).
bool localEditStands(const LocalRow& local, const std::optional<QDateTime>& updated,
                     const std::optional<QDateTime>& deleted)
{
    // A row already sent has nothing to lose, so the server's version replaces it whatever the
    // dates say.
    if (local.pushed) return false;
    // On both sides a change is dated by the later of update and deletion. A local row updated at
    // 10:00 and deleted at 10:05 counts as 10:05, so it stands against a server update of 10:03
    // and gives way to one of 10:06.
    const auto change = sync_values::maxDate(sync_values::localDate(sync_values::fromLocal(local.updated)),
                                             sync_values::localDate(sync_values::fromLocal(local.deleted)));
    return sync_values::unsentLocalEditWins(change, sync_values::maxDate(updated, deleted));
}

// A pulled starting day: a date-time by its UTC day, a text by its three "-"
// parts ("2024-3-5" as well as "2024-03-05").
std::optional<QDate> startingDay(const QVariant& value)
{
    if (!school_sync::filled(value)) return std::nullopt;
    // The UTC day is taken without going through local time: 2025-03-05 23:30 UTC stays March 5
    // even where the local clock already shows March 6.
    if (value.typeId() == QMetaType::QDateTime) return value.toDateTime().toUTC().date();
    const QStringList parts = value.toString().split(QLatin1Char('-'));
    // A text without exactly three parts gives no day and no warning. Three parts that are not all
    // numbers, as in "2024-03-05 00:00" whose last part is "05 00:00", are logged below. Either
    // way the link is still stored, with an empty starting date.
    if (parts.size() != 3) return std::nullopt;
    int numbers[3] = {};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        numbers[i] = parts[i].trimmed().toInt(&ok);
        if (!ok) {
            AppLogger::w(QStringLiteral("Error parsing starting_date: %1").arg(value.toString()));
            return std::nullopt;
        }
    }
    // Numbers that form no calendar day, such as 2024-02-30, are dropped rather than moved to a
    // neighbouring day.
    const QDate day(numbers[0], numbers[1], numbers[2]);
    if (!day.isValid()) return std::nullopt;
    return day;
}

sql::SqlValue localDateValue(const std::optional<QDateTime>& value)
{
    return value ? sync_values::toLocal(QVariant(*value)) : sql::SqlValue();
}

// Inserts the pulled row or overwrites the local one `localId`; `columns` lead `values`, then remote_id.
void writeLocal(sql::Connection& c, const char* table, const QStringList& columns, sql::Args values, qint64 remoteId,
                const std::optional<qint64>& localId)
{
    // The server id follows the column values in both statements, and the update adds the row's
    // own id after it. `values` must therefore hold exactly one entry per column when it arrives
    // here.
    values.push_back(sql::SqlValue(remoteId));
    if (!localId) {
        // For columns a and b this builds "(a, b, remote_id, is_pushed) VALUES (?, ?, ?, 1)". The
        // row is marked as sent at once because it holds what the server has; otherwise the next
        // push would send it straight back.
        c.execute(QStringLiteral("INSERT INTO %1 (%2, remote_id, is_pushed) VALUES (%3?, 1)")
                      .arg(QString::fromLatin1(table), columns.join(QStringLiteral(", ")),
                           QStringLiteral("?, ").repeated(columns.size()))
                      .toStdString(),
                  values);
        return;
    }
    values.push_back(sql::SqlValue(*localId));
    // Joining with " = ?, " leaves the last column open for the " = ?" in the pattern: a and b
    // become "SET a = ?, b = ?, remote_id = ?". Setting remote_id also ties a link found by its
    // pair to the server row.
    c.execute(QStringLiteral("UPDATE %1 SET %2 = ?, remote_id = ?, is_pushed = 1 WHERE id = ?")
                  .arg(QString::fromLatin1(table), columns.join(QStringLiteral(" = ?, ")))
                  .toStdString(),
              values);
}

}  // namespace

// Made on first need and then kept, so a run that lacks no student builds no student service.
StudentSyncService& PostgresAttendanceEventsSyncService::students()
{
    if (!students_) students_ = std::make_unique<StudentSyncService>(db());
    return *students_;
}

sql::SqlValue PostgresAttendanceEventsSyncService::dayStart(const std::optional<QDate>& day)
{
    // No day is stored as null, not as 0, which would read as a moment in 1970.
    if (!day) return {};
    // The day's first moment needs the zone rules (midnight may be skipped); links share few days, so each is worked out once a run.
    auto found = dayStarts_.constFind(day->toJulianDay());
    if (found == dayStarts_.constEnd())
        found = dayStarts_.insert(day->toJulianDay(), LocalDay::startOf(*day).toSecsSinceEpoch());
    return sql::SqlValue(*found);
}

// One query reads the whole table, sparing a lookup per reference of each pulled row. The entry
// exists even when the table has no server ids, so an empty table is not read again. Rows stored
// after this load are absent from the map until `localOf` adds them.
void PostgresAttendanceEventsSyncService::loadRemoteIds(Ref ref)
{
    if (localIds_.contains(int(ref))) return;
    auto& ids = localIds_[int(ref)];
    auto statement = db().connection().prepare(std::string("SELECT remote_id, id FROM ") + refTable(ref).table +
                                               " WHERE remote_id IS NOT NULL");
    while (statement->step()) ids.insert(statement->columnInt64(0), statement->columnInt64(1));
}

// Looks in the loaded map first, then tries to fetch the row, then asks the table itself. None
// means that the caller's row has to wait.
std::optional<qint64> PostgresAttendanceEventsSyncService::localOf(Ref ref, qint64 remoteId)
{
    loadRemoteIds(ref);
    auto& ids = localIds_[int(ref)];
    if (const auto found = ids.constFind(remoteId); found != ids.constEnd()) return *found;
    // The prefix keeps this apart from the "push:" keys of `remoteOf`, whose numbers are local
    // ids: server id 7 and local id 7 are usually different rows. The key is stored before the
    // attempt, so a failed fetch is not repeated for each row that needs it.
    const QString key = QStringLiteral("pull:%1:%2").arg(int(ref)).arg(remoteId);
    if (triedThisRun_.contains(key)) return std::nullopt;
    triedThisRun_.insert(key);
    try {
        switch (ref) {
        case Ref::student: students().syncSingleStudentByRemoteId(remoteId); break;
        case Ref::group: (void)GroupSyncService(db(), nullptr).pullSingleGroup(remoteId); break;
        case Ref::studentGroup: (void)StudentGroupSyncService(db()).pullSingle(remoteId); break;
        case Ref::subscription: SubscriptionSyncService(db()).syncSingleSubscriptionByRemoteId(remoteId); break;
        // These two are not fetched alone, so events and subjects must be pulled before links. The
        // query after the switch still finds those stored since the map was loaded.
        case Ref::event:
        case Ref::subject: break;  // pulled earlier in this run
        }
    } catch (const SyncRunEnded&) {
        // The end of the run has to leave this method, so it is passed on before the general
        // handler can turn it into a mere warning.
        throw;
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Error fetching %1 with remote_id %2: %3")
                         .arg(QString::fromLatin1(refTable(ref).noun).toLower())
                         .arg(remoteId)
                         .arg(QString::fromUtf8(error.what())));
    }
    // The table decides, not the outcome of the fetch: a row that was stored although the fetch
    // then threw is still found.
    const auto local = school_sync::localInteger(
        db().connection(), (std::string("SELECT id FROM ") + refTable(ref).table + " WHERE remote_id = ?").c_str(),
        sql::SqlValue(remoteId));
    if (local) ids.insert(remoteId, *local);
    return local;
}

// Ids are collected in a set first: fifty rows naming the same absent student cause one fetch.
// Null and non-integer values are passed over here and left to the apply step. A fetch that fails
// leaves its key in `triedThisRun_`, so applying the rows does not ask the server again.
void PostgresAttendanceEventsSyncService::fetchMissing(Ref ref, const pqxx::result& rows, int column)
{
    loadRemoteIds(ref);
    const auto& known = localIds_[int(ref)];
    QSet<qint64> missing;
    for (const auto& row : rows) {
        const auto id = integerOf(pulledValue(row, column));
        if (id && !known.contains(*id)) missing.insert(*id);
    }
    for (const qint64 id : missing) {
        (void)localOf(ref, id);
        SyncRun::checkpoint();
    }
}

// Answers from the local row when it can, otherwise sends that row and reads it again. Sending a
// subject comes back here for the subject's own references; those are never events or subjects, so
// a link leads to its subject and from there to a student or group, and no further.
std::optional<qint64> PostgresAttendanceEventsSyncService::remoteOf(pqxx::connection& remote, Ref ref, qint64 localId)
{
    const RefTable t = refTable(ref);
    const std::string read = std::string("SELECT remote_id, is_pushed FROM ") + t.table + " WHERE id = ?";
    // An event, subject or group not sent yet goes first: a reserved id may not be on the server.
    const bool ownTable = ref == Ref::event || ref == Ref::subject || ref == Ref::group;
    const auto onServer = [&]() -> std::optional<qint64> {
        const auto rows = db().connection().query(read, {sql::SqlValue(localId)});
        if (rows.empty()) return std::nullopt;
        const auto id = rows.front().valueAt(0);
        const auto pushed = rows.front().valueAt(1);
        if (id.type() != sql::SqlValue::Type::integer) return std::nullopt;
        // Example: a group with remote_id 300 and is_pushed 0 gives none here, as 300 may only be
        // reserved, and a link or subject naming it would point at nothing. A student with
        // remote_id 300 is accepted whatever its mark.
        if (ownTable && !(pushed.type() == sql::SqlValue::Type::integer && pushed.integer() == 1)) return std::nullopt;
        return id.integer();
    };
    if (const auto id = onServer()) return id;
    // Tells a row that is gone from one that is merely unsent. The cases below take the front of a
    // query result, which needs the row to exist.
    if (db().connection().query(read, {sql::SqlValue(localId)}).empty()) {
        AppLogger::w(QStringLiteral("%1 with local_id %2 not found").arg(QString::fromLatin1(t.noun)).arg(localId));
        return std::nullopt;
    }
    const QString key = QStringLiteral("push:%1:%2").arg(int(ref)).arg(localId);
    // A second request for a row that failed earlier ends here, after `onServer` has looked again,
    // so a row that got through in the meantime is still found.
    if (triedThisRun_.contains(key)) return std::nullopt;
    triedThisRun_.insert(key);
    AppLogger::w(QStringLiteral("%1 with local_id %2 has no remote_id, pushing it first...")
                     .arg(QString::fromLatin1(t.noun))
                     .arg(localId));
    try {
        auto& c = db().connection();
        switch (ref) {
        case Ref::student: students().pushSingleStudent(localId); break;
        case Ref::group: (void)GroupSyncService(db(), nullptr).pushSingleGroup(localId); break;
        case Ref::studentGroup: (void)StudentGroupSyncService(db()).pushSingle(localId); break;
        case Ref::subscription: {
            SubscriptionSyncService(db()).pushSingleSubscription(localId);
            break;
        }
        case Ref::event: {
            const SyncRow event = sync_sql::toSyncRow(c.query("SELECT * FROM attendance_events WHERE id = ?",
                                                              {sql::SqlValue(localId)})
                                                          .front());
            _pushEventToRemote(remote, event);
            school_sync::markPushed(c, "attendance_events", event);
            break;
        }
        case Ref::subject: {
            const SyncRow subject = sync_sql::toSyncRow(c.query("SELECT * FROM attendance_subjects WHERE id = ?",
                                                                {sql::SqlValue(localId)})
                                                            .front());
            // The mark is set only when the subject went out. If one of its own references is
            // missing it stays unsent, and the final `onServer` then gives none.
            if (_pushSubjectToRemote(remote, subject)) school_sync::markPushed(c, "attendance_subjects", subject);
            break;
        }
        }
    } catch (const SyncRunEnded&) {
        throw;
    } catch (const std::exception& error) {
        // With the connection closed every further row would fail as well, so the error goes up.
        // On an open connection only this reference is lost and the caller's row waits.
        if (!remote.is_open()) throw;
        AppLogger::e(QStringLiteral("Failed to push missing %1 to remote").arg(QString::fromLatin1(t.noun).toLower()),
                     error);
    }
    // Read again instead of trusting the calls above, whose results are partly discarded: the
    // stored remote_id and mark show whether the row arrived.
    return onServer();
}

// Contacts need no id translation when the server sends a text: the same UUID is the key on both
// sides. An integer is turned into that UUID through the server's contacts, then through the local
// `remote_id`. The result is given only if the contact exists locally.
std::optional<QString> PostgresAttendanceEventsSyncService::localContact(pqxx::connection& remote, const QVariant& value)
{
    std::optional<QString> id;
    if (value.typeId() == QMetaType::QString) {
        id = value.toString();
    } else if (const auto old = integerOf(value)) {
        // A contact id of an older account: its server row keeps the number as `old_id`.
        try {
            pqxx::work tx(remote);
            const auto rows = sync_sql::exec(tx, QStringLiteral("SELECT id::text FROM public.contacts WHERE old_id = $1 "
                                                                "LIMIT 1"),
                                             {std::to_string(*old)});
            tx.commit();
            if (!rows.empty()) id = QString::fromUtf8(rows[0][0].c_str());
        } catch (const pqxx::sql_error& error) {
            // A failed query is only logged, because the local lookup below may still know the
            // contact. Other errors are not caught here.
            AppLogger::e(QStringLiteral("Failed to query cloud contacts for old_id %1").arg(*old), error);
        }
        if (!id) {
            const auto local = db().connection().queryValue("SELECT id FROM contacts WHERE remote_id = ? LIMIT 1",
                                                            {sql::SqlValue(*old)});
            if (local && local->type() == sql::SqlValue::Type::text) id = local->text();
        }
    }
    if (!id) {
        AppLogger::w(QStringLiteral("Could not resolve contact ID from %1, skipping subject sync").arg(value.toString()));
        return std::nullopt;
    }
    // Applies to ids from each of the paths above. Without it a subject could be stored naming a
    // contact that is not here yet; returning none makes the subject wait instead.
    if (!db().connection().queryValue("SELECT 1 FROM contacts WHERE id = ?", {*id})) {
        AppLogger::w(QStringLiteral("Contact with UUID %1 not found locally, skipping subject sync").arg(*id));
        return std::nullopt;
    }
    return id;
}

// Builds `values` in the column order given to `writeLocal` at the end: type, contact, four
// references, three dates. Returning false means nothing was written and the row must come again;
// true also covers a row passed over because the local edit is newer.
bool PostgresAttendanceEventsSyncService::_applyRemoteSubject(pqxx::connection& remote, const pqxx::row& row)
{
    QVariantList v;
    for (int i = 0; i < 10; ++i) v << pulledValue(row, i);
    const auto remoteId = integerOf(v[0]);
    if (!remoteId) throw std::runtime_error("remote attendance subject without an integer id");
    // A row without a type is stored as "individual".
    sql::Args values{sql::SqlValue(school_sync::filled(v[1]) ? v[1].toString() : QStringLiteral("individual"))};
    if (school_sync::filled(v[2])) {
        const auto contact = localContact(remote, v[2]);
        if (!contact) return false;
        values.push_back(sql::SqlValue(*contact));
    } else {
        values.push_back({});
    }
    for (const SubjectRef& r : kSubjectRefs) {
        if (!school_sync::filled(v[r.position])) {
            // An empty reference still takes its place as null; leaving it out would shift each
            // later value into the wrong column.
            values.push_back({});
            continue;
        }
        const auto id = integerOf(v[r.position]);
        if (!id) throw std::runtime_error("remote attendance subject with a reference that is not an integer");
        const auto local = localOf(r.ref, *id);
        if (!local) {
            AppLogger::w(QStringLiteral("%1 with remote_id %2 not found locally, skipping subject sync")
                             .arg(QString::fromLatin1(refTable(r.ref).noun))
                             .arg(*id));
            return false;
        }
        values.push_back(sql::SqlValue(*local));
    }
    const auto updated = sync_values::parseRemoteDate(v[8]);
    const auto deleted = sync_values::parseRemoteDate(v[9]);
    auto& c = db().connection();
    const auto local = findLocal(
        c, "SELECT id, updated_at, deleted_at, is_pushed FROM attendance_subjects WHERE remote_id = ? LIMIT 1",
        {sql::SqlValue(*remoteId)});
    // Counts as handled: the local change goes out with a later push, and waiting for this row
    // would only hold back the cursor.
    if (local && localEditStands(*local, updated, deleted)) return true;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The current time fills in only for a missing created or updated date. The comparison above
    // used the dates as they came, so a row without dates does not pass for a fresh change.
    values.push_back(localDateValue(sync_values::parseRemoteDate(v[7]).value_or(now)));
    values.push_back(localDateValue(updated.value_or(now)));
    values.push_back(localDateValue(deleted));
    writeLocal(c, kSubjects.local,
               {QStringLiteral("subject_type"), QStringLiteral("individual_contact_id"), QStringLiteral("student_id"),
                QStringLiteral("group_id"), QStringLiteral("student_group_id"), QStringLiteral("subscription_id"),
                QStringLiteral("created_at"), QStringLiteral("updated_at"), QStringLiteral("deleted_at")},
               std::move(values), *remoteId, local ? std::optional<qint64>(local->id) : std::nullopt);
    return true;
}

bool PostgresAttendanceEventsSyncService::_applyRemoteLink(const pqxx::row& row)
{
    QVariantList v;
    for (int i = 0; i < 7; ++i) v << pulledValue(row, i);
    const auto remoteId = integerOf(v[0]);
    const auto remoteEvent = integerOf(v[1]);
    const auto remoteSubject = integerOf(v[2]);
    if (!remoteId || !remoteEvent || !remoteSubject) throw std::runtime_error("remote event subject link without integer ids");
    // Both ends must already be here, because `localOf` does not fetch events or subjects alone.
    // If either is absent the link is not written.
    const auto event = localOf(Ref::event, *remoteEvent);
    if (!event) {
        AppLogger::w(QStringLiteral("Event with remote_id %1 not found locally, skipping link sync").arg(*remoteEvent));
        return false;
    }
    const auto subject = localOf(Ref::subject, *remoteSubject);
    if (!subject) {
        AppLogger::w(QStringLiteral("Subject with remote_id %1 not found locally, skipping link sync").arg(*remoteSubject));
        return false;
    }
    const auto updated = sync_values::parseRemoteDate(v[4]);
    const auto deleted = sync_values::parseRemoteDate(v[5]);
    auto& c = db().connection();
    // The server id is tried first; the pair is a fallback for a link created on both sides. A
    // deleted server row skips the fallback, or an old deletion could claim a link of the same
    // pair newly made here.
    auto local = findLocal(
        c, "SELECT id, updated_at, deleted_at, is_pushed FROM event_subject_links WHERE remote_id = ? LIMIT 1",
        {sql::SqlValue(*remoteId)});
    // A link of the same pair made here and not sent yet is this one.
    if (!local && !deleted)
        local = findLocal(c,
                          "SELECT id, updated_at, deleted_at, is_pushed FROM event_subject_links WHERE remote_id IS "
                          "NULL AND deleted_at IS NULL AND event_id = ? AND subject_id = ? ORDER BY id DESC LIMIT 1",
                          {sql::SqlValue(*event), sql::SqlValue(*subject)});
    const std::optional<qint64> localId = local ? std::optional<qint64>(local->id) : std::nullopt;
    // The local edit is kept but takes the server id, and is_pushed stays as it is. The next push
    // then writes to the server's row instead of creating a second link for the pair.
    if (localId && localEditStands(*local, updated, deleted)) {
        c.execute("UPDATE event_subject_links SET remote_id = ? WHERE id = ?", {sql::SqlValue(*remoteId), sql::SqlValue(*localId)});
        return true;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    writeLocal(c, kEventLinks.local,
               {QStringLiteral("event_id"), QStringLiteral("subject_id"), QStringLiteral("starting_date"),
                QStringLiteral("created_at"), QStringLiteral("updated_at"), QStringLiteral("deleted_at")},
               {sql::SqlValue(*event), sql::SqlValue(*subject), dayStart(startingDay(v[6])),
                localDateValue(sync_values::parseRemoteDate(v[3]).value_or(now)), localDateValue(updated.value_or(now)),
                localDateValue(deleted)},
               *remoteId, localId);
    return true;
}

// Resolves the references first and reserves an id last, so a subject that has to wait uses up no
// server id. True means nothing is left to send, which includes a subject deleted before it ever
// had a server id.
bool PostgresAttendanceEventsSyncService::_pushSubjectToRemote(pqxx::connection& remote, const SyncRow& subject)
{
    auto& c = db().connection();
    const qint64 id = subject.value(QStringLiteral("id")).toLongLong();
    const QVariant stored = subject.value(QStringLiteral("remote_id"));
    if (!school_sync::filled(stored) && school_sync::filled(subject.value(QStringLiteral("deleted_at"))))
        return true;  // never left here
    // The contact's UUID goes out as stored. The four references that follow hold local ids and
    // are translated one by one, in the order of the column list at the end.
    QVariantList values{subject.value(QStringLiteral("subject_type")), subject.value(QStringLiteral("individual_contact_id"))};
    for (const SubjectRef& r : kSubjectRefs) {
        const QVariant local = subject.value(QString::fromLatin1(r.column));
        if (!school_sync::filled(local)) {
            values << QVariant();
            continue;
        }
        const auto serverId = remoteOf(remote, r.ref, local.toLongLong());
        if (!serverId) {
            AppLogger::w(QStringLiteral("Cannot push attendance subject %1 yet: %2 %3 is not on the server")
                             .arg(id)
                             .arg(QString::fromLatin1(refTable(r.ref).noun).toLower())
                             .arg(local.toLongLong()));
            return false;
        }
        values << QVariant::fromValue(*serverId);
    }
    values << school_sync::utc(subject.value(QStringLiteral("deleted_at")));
    // An empty remote_id reads as 0 here and is replaced just below, before it is used.
    qint64 remoteId = stored.toLongLong();
    if (!school_sync::filled(stored)) {
        remoteId = school_sync::reserveId(remote, kSubjects.remote);
        // Stored before the write: a lost acknowledgement re-sends the same row.
        c.execute("UPDATE attendance_subjects SET remote_id = ? WHERE id = ?", {sql::SqlValue(remoteId), sql::SqlValue(id)});
    }
    // A row whose id was stored by an earlier attempt comes here with that same id, whether or not
    // the insert had reached the server, so the repeat cannot produce a second subject.
    school_sync::upsert(remote, kSubjects.remote, remoteId,
                        {QStringLiteral("subject_type"), QStringLiteral("individual_contact_id"),
                         QStringLiteral("student_id"), QStringLiteral("group_id"), QStringLiteral("student_group_id"),
                         QStringLiteral("subscription_id"), QStringLiteral("deleted_at")},
                        values);
    return true;
}

namespace {

// The server's live link of the pair other than `except`, or none.
std::optional<qint64> liveRemoteLink(pqxx::connection& remote, qint64 event, qint64 subject, qint64 except)
{
    // A short transaction of its own, committed before the caller writes. Another device may
    // therefore add the pair between this look and the write, which is why the caller also handles
    // a unique violation.
    pqxx::work tx(remote);
    const auto rows = sync_sql::exec(tx,
                                     QStringLiteral("SELECT id FROM public.event_subject_links WHERE event_id = $1 AND "
                                                    "subject_id = $2 AND deleted_at IS NULL AND id <> $3 LIMIT 1"),
                                     {std::to_string(event), std::to_string(subject), std::to_string(except)});
    tx.commit();
    if (rows.empty()) return std::nullopt;
    return rows[0][0].as<long long>();
}

}  // namespace

bool PostgresAttendanceEventsSyncService::_pushLinkToRemote(pqxx::connection& remote, const SyncRow& link)
{
    auto& c = db().connection();
    const qint64 id = link.value(QStringLiteral("id")).toLongLong();
    const QVariant stored = link.value(QStringLiteral("remote_id"));
    const QVariant deleted = link.value(QStringLiteral("deleted_at"));
    if (!school_sync::filled(stored) && school_sync::filled(deleted)) return true;  // never left here
    // The event is settled first and the subject is not tried without it, so the warning below can
    // name the end that is missing.
    const auto event = remoteOf(remote, Ref::event, link.value(QStringLiteral("event_id")).toLongLong());
    const auto subject = event ? remoteOf(remote, Ref::subject, link.value(QStringLiteral("subject_id")).toLongLong())
                               : std::nullopt;
    if (!event || !subject) {
        AppLogger::w(QStringLiteral("Cannot push event subject link %1 yet: its %2 is not on the server")
                         .arg(id)
                         .arg(event ? QStringLiteral("subject") : QStringLiteral("event")));
        return false;
    }
    // Stores the id locally and hands it back, so the choice of id is on disk before the server
    // write that uses it.
    const auto keep = [&](qint64 remoteId) {
        c.execute("UPDATE event_subject_links SET remote_id = ? WHERE id = ?", {sql::SqlValue(remoteId), sql::SqlValue(id)});
        return remoteId;
    };
    qint64 remoteId = stored.toLongLong();
    // Example: the pair has server ids 40 and 70 and the server holds live link 900 for it. This
    // link stores 900 and the write below updates that row; without a live link it stores a newly
    // reserved id. The 0 stands for no link to leave out.
    if (!school_sync::filled(stored)) {
        // The server already links the pair (another device): that row is this link.
        const auto live = liveRemoteLink(remote, *event, *subject, 0);
        remoteId = keep(live ? *live : school_sync::reserveId(remote, kEventLinks.remote));
        if (live) AppLogger::i(QStringLiteral("Adopted event subject link, remote_id: %1").arg(*live));
    }
    const QStringList columns{QStringLiteral("event_id"), QStringLiteral("subject_id"), QStringLiteral("starting_date"),
                              QStringLiteral("deleted_at")};
    const QVariantList values{QVariant::fromValue(*event), QVariant::fromValue(*subject),
                              AttendanceSyncService::dayText(link.value(QStringLiteral("starting_date"))),
                              school_sync::utc(deleted)};
    // Example: 901 was reserved and stored, but its insert was lost and another device linked the
    // pair as 900. Writing 901 breaks the unique rule, the search leaving out 901 finds 900, and
    // this link stores 900 and writes there.
    try {
        school_sync::upsert(remote, kEventLinks.remote, remoteId, columns, values);
    } catch (const pqxx::unique_violation&) {
        // Our reserved row never landed and the pair got a live link meanwhile: take that one over.
        const auto live = liveRemoteLink(remote, *event, *subject, remoteId);
        // No other live link explains the violation, so there is nothing to take over. The error
        // goes on and the link is not reported as sent.
        if (!live) throw;
        school_sync::upsert(remote, kEventLinks.remote, keep(*live), columns, values);
    }
    return true;
}

// References are fetched for the whole batch before a row is applied. The connection is passed on
// to the apply step because a contact's old number may have to be looked up on the server.
void PostgresAttendanceEventsSyncService::_pullAttendanceSubjects(const ProgressCallback& onProgress)
{
    pullTable(
        kSubjects,
        [this](const pqxx::result& rows) {
            // Each missing reference is fetched once, outside the apply's local transactions.
            for (const SubjectRef& r : kSubjectRefs) fetchMissing(r.ref, rows, r.position);
        },
        [this](pqxx::connection& remote, const pqxx::row& r) { return _applyRemoteSubject(remote, r); },
        [](const pqxx::row& r) { return QStringLiteral("Subject #") + QString::fromUtf8(r[0].c_str()); }, onProgress);
}

// There is nothing to prepare: a link refers only to events and subjects, which are not fetched
// alone. This pull belongs after those two.
void PostgresAttendanceEventsSyncService::_pullEventSubjectLinks(const ProgressCallback& onProgress)
{
    pullTable(
        kEventLinks, {}, [this](pqxx::connection&, const pqxx::row& r) { return _applyRemoteLink(r); },
        [](const pqxx::row& r) { return QStringLiteral("Link #") + QString::fromUtf8(r[0].c_str()); }, onProgress);
}

// Progress shows the local id, as a new subject has no server id yet; the pulls show the server's.
void PostgresAttendanceEventsSyncService::_pushAttendanceSubjects(const ProgressCallback& onProgress)
{
    pushTable(
        kSubjects, [this](pqxx::connection& remote, const SyncRow& s) { return _pushSubjectToRemote(remote, s); },
        [](const SyncRow& s) { return QStringLiteral("Subject #") + s.value(QStringLiteral("id")).toString(); },
        onProgress);
}

// An event or subject still unsent does not block its links: `remoteOf` sends it first, on the
// same connection, and the link follows in the same pass.
void PostgresAttendanceEventsSyncService::_pushEventSubjectLinks(const ProgressCallback& onProgress)
{
    pushTable(
        kEventLinks, [this](pqxx::connection& remote, const SyncRow& l) { return _pushLinkToRemote(remote, l); },
        [](const SyncRow& l) { return QStringLiteral("Link #") + l.value(QStringLiteral("id")).toString(); },
        onProgress);
}

}  // namespace orvo
