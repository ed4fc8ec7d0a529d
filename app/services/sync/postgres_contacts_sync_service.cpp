/*
 * Adapts the shared sync engine to contacts, whose group reference uses different ids on the two
 * sides and whose phone number or username can clash with another contact on the server. The
 * settings are put together once, at construction, as column lists and callbacks that hold a
 * pointer to this service and run later, during a sync. On the way out a local group id is
 * replaced by the group's server id, and on the way in mapPulledGroup does the reverse. When the
 * server refuses a duplicate, the clash rule supplies the question, the possible corrections and
 * the "keep both" step, which clears the shared values from one of the two contacts.
 */
#include "app/services/sync/postgres_contacts_sync_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service/contact_data_service.h"
#include "base/sqlite/connection.h"
#include "app/data/tables/contacts_tables.h"
#include "app/services/remote/named_query.h"
#include "app/services/sync/integer_server_ids.h"
#include "app/services/sync/sync_sql.h"
#include "app/services/sync/sync_conflict_records.h"
#include "app/services/sync/sync_values.h"
#include "app/services/sync/sync_refusals.h"

#include <pqxx/transaction>

namespace orvo {

using sync_values::nonBlank;
using sync_values::present;

// makeConfig(this) runs before the base class and the members exist. It may therefore only store
// the pointer in callbacks; calling db() or reading groupLinks_ directly in it would touch an
// object not yet built.
PostgresContactsSyncService::PostgresContactsSyncService(AppDatabase& db, ServiceResolver getSyncServiceForEntity,
                                                         SyncClashResolver contactConflictResolver)
    : BaseSyncService(db, QStringLiteral("contacts"), makeConfig(this), std::move(getSyncServiceForEntity))
{
    setClashResolver(std::move(contactConflictResolver));
}

SyncTableConfig PostgresContactsSyncService::makeConfig(PostgresContactsSyncService* self)
{
    SyncTableConfig c;
    c.remoteTable = QStringLiteral("public.contacts");
    c.localTable = &db::ContactsTable::info();
    c.localTableName = QStringLiteral("contacts");
    // Each entry is a table and column holding a contact id, and a table can appear twice, as
    // `students` does. A new column that refers to contacts belongs in this list.
    c.childKeys = childKeys({"contact_notes.contact_id", "students.parent_contact_id", "students.contact_id",
                             "product_vendors.contact_id", "task_contacts.contact_id",
                             "attendance_subjects.individual_contact_id", "invoices.customer_id", "employees.contact_id",
                             "subscriptions.customer_id", "order_events.customer_id"});
    // The entry with the equals sign pairs two names for the picture column; the second, `avatar`,
    // is the one named in `base64Columns` below.
    c.columns = syncColumns({"id", "name", "username", "phone_number", "address", "type", "business_type", "email",
                             "company", "position", "avatar_b64=avatar", "group_id", "is_customer", "is_vendor",
                             "created_at", "updated_at", "deleted_at"});
    c.insertOnlyColumns = QStringList{QStringLiteral("created_at")};
    // Groups keep the server's id apart (`remote_id`): the value sent is the
    // group's server id, the group pushed first when it has none yet.
    ForeignKeyRef group;
    group.entityName = QStringLiteral("group");
    group.heldBackUntilSent = true;
    // No table here: the engine's "pushed" test does not apply, a group is
    // usable as soon as it has a server id.
    group.tableQuery = [self](const QVariant& id) -> std::optional<SyncRow> {
        // Groups are looked up by an integer id, so a value of another type is answered with "no
        // such group" before any query.
        if (id.typeId() != QMetaType::LongLong && id.typeId() != QMetaType::Int) return std::nullopt;
        const auto rows = self->db().connection().query("SELECT * FROM \"groups\" WHERE id = ?", {id.toLongLong()});
        if (rows.empty()) return std::nullopt;
        return sync_sql::toSyncRow(rows.front());
    };
    // Looks up the server id in two steps. Local group 3 with `remote_id` 41 that has been sent
    // gives 41 at once; if it has not been sent, group 3 is pushed first and 41 is read
    // afterwards. An empty result means the group cannot be referred to yet.
    group.getId = [self](const SyncRow& referenced) -> QVariant {
        const sql::SqlValue id = sync_sql::localId(referenced.value(QStringLiteral("id")));
        // A group holds its server id before it first goes: usable once it went.
        const auto serverId = [&](const char* sqlText) -> QVariant {
            const auto value = self->db().connection().queryValue(sqlText, {id});
            // A missing group and a group whose `remote_id` is still NULL both come out as an
            // empty value.
            if (!value || value->type() != sql::SqlValue::Type::integer) return {};
            return QVariant::fromValue(value->integer());
        };
        QVariant value = serverId("SELECT remote_id FROM \"groups\" WHERE id = ? AND is_pushed = 1");
        // pushGroup is optional; when it is not set, a group that was never sent simply stays
        // without a usable id.
        if (!value.isValid() && self->groupLinks_.pushGroup && id.type() == sql::SqlValue::Type::integer) {
            AppLogger::w(QStringLiteral("group (ID: %1) is not on the server yet - attempting to push...").arg(id.integer()));
            // This second read drops the `is_pushed` test on purpose: the push that just succeeded
            // is the proof, whether or not the flag has been set by then.
            if (self->groupLinks_.pushGroup(id.integer())) value = serverId("SELECT remote_id FROM \"groups\" WHERE id = ?");
        }
        return value;
    };
    // The map key is the contact column whose value gets replaced.
    c.foreignKeys.emplace(QStringLiteral("group_id"), std::move(group));
    c.base64Columns = QSet<QString>{QStringLiteral("avatar")};
    // A refusal no clash answer mends is set aside; the rest of the sync goes on.
    c.onPushRecordError = SyncRefusals::setAsideHook(QStringLiteral("contacts"));
    c.uniqueClash = clashRule(self);
    // Runs on pulled rows; an empty result holds the contact back.
    c.mapRemoteRow = [self](const SyncRow& row) { return self->mapPulledGroup(row); };
    c.pushesUnsentOnly = true;
    c.alignsIdsFirst = true;
    return c;
}

PushStatement PostgresContactsSyncService::buildContactPush(const SyncRow& row, const SyncRow& foreignKeys)
{
    // The engine's: stamps in UTC, the picture as base64, the group's server
    // id, created_at only when known (and then never in the update).
    return _buildPushSql(row, foreignKeys);
}

// Turns the server's group id into the local one: server group 41 becomes local group 3 if that
// row carries 41 as its `remote_id`. Storing 41 unchanged could point the contact at an unrelated
// local group.
std::optional<SyncRow> PostgresContactsSyncService::mapPulledGroup(const SyncRow& row)
{
    const QVariant remoteGroup = row.value(QStringLiteral("group_id"));
    // A contact without a group needs no mapping and passes unchanged.
    if (!present(remoteGroup)) return row;
    const qint64 remoteId = remoteGroup.toLongLong();
    // Quoted: a keyword in SQL.
    const auto localGroupFor = [&] { return integer_ids::localIdOf(db().connection(), QStringLiteral("\"groups\""), remoteId); };
    auto local = localGroupFor();
    if (!local && groupLinks_.fetchGroup) {
        try {
            // A successful fetch is not enough by itself: the local id is looked up again, and if
            // it is still missing the contact is held back.
            if (groupLinks_.fetchGroup(remoteId)) local = localGroupFor();
        } catch (const std::exception& error) {
            // A fetch that throws is treated like one that found nothing, so it costs this contact
            // and not the whole pull.
            AppLogger::w(QStringLiteral("Error fetching group with remote_id %1: %2").arg(remoteId).arg(QString::fromUtf8(error.what())));
        }
    }
    if (!local) {
        // Held back: the contact comes again once its group is here.
        AppLogger::w(QStringLiteral("Contact %1 refers to group %2, not here yet - held back")
                         .arg(row.value(QStringLiteral("id")).toString())
                         .arg(remoteId));
        return std::nullopt;
    }
    SyncRow mapped = row;
    mapped.insert(QStringLiteral("group_id"), QVariant::fromValue(*local));
    return mapped;
}

PushErrorAction PostgresContactsSyncService::_handleContactPushError(pqxx::connection& remote, const SyncRow& row,
                                                                     const std::exception& error)
{
    // No result from settleClash means it did not settle the error, and the record then counts as
    // failed.
    return settleClash(remote, row, error, clashResolver()).value_or(PushErrorAction::fail);
}

UniqueClashRule PostgresContactsSyncService::clashRule(PostgresContactsSyncService* self)
{
    // Phone corrections are tied to the side that was answered for, while username corrections are
    // accepted with any of the four answers. With "changedLocalPhone", for instance, a new local
    // phone and new usernames count, but a new remote phone does not.
    const QStringList phoneAnswers{QStringLiteral("changedLocalPhone"), QStringLiteral("changedRemotePhone"),
                                   QStringLiteral("changedBoth")};
    const QStringList anyAnswer = phoneAnswers + QStringList{QStringLiteral("keepBoth")};
    UniqueClashRule rule;
    rule.columns = QStringList{QStringLiteral("phone_number"), QStringLiteral("username")};
    rule.shown = QStringList{QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("email"),
                             QStringLiteral("phone_number"), QStringLiteral("username")};
    // A one-side phone answer without a number means the dialog's field was
    // emptied: the number goes, or the same clash is asked at every sync.
    // ("changedBoth" without numbers also means only usernames changed.)
    rule.revisions = {{QStringLiteral("newLocalPhone"), false, QStringLiteral("phone_number"),
                       {QStringLiteral("changedLocalPhone"), QStringLiteral("changedBoth")},
                       {QStringLiteral("changedLocalPhone")}},
                      {QStringLiteral("newLocalUsername"), false, QStringLiteral("username"), anyAnswer},
                      {QStringLiteral("newRemotePhone"), true, QStringLiteral("phone_number"),
                       {QStringLiteral("changedRemotePhone"), QStringLiteral("changedBoth")},
                       {QStringLiteral("changedRemotePhone")}},
                      {QStringLiteral("newRemoteUsername"), true, QStringLiteral("username"), anyAnswer}};
    rule.question = [self](const SyncRow& row, const QString&, const SyncRow& other) -> std::optional<QVariantMap> {
        // Loaded afresh from the local database because the question shows the whole contact, not
        // just the columns being pushed.
        const auto local = ContactDataService(self->db()).loadContact(row.value(QStringLiteral("id")).toString());
        if (!local) return std::nullopt;  // gone from the file meanwhile
        // Blank server values are passed on as absent, so a field of spaces is not shown as a
        // value.
        const auto text = [&](const char* column) { return nonBlank(other.value(QLatin1String(column))); };
        const bool phone = nonBlank(row.value(QStringLiteral("phone_number"))).has_value();
        const bool username = nonBlank(row.value(QStringLiteral("username"))).has_value();
        ContactConflictInfo info;
        info.localContact = *local;
        info.remoteName = text("name").value_or(QString());
        info.remoteEmail = text("email");
        // Follows from which of the two fields `row` has filled; the values in `other` are not
        // compared here. A row with a phone number and no username gives "phone".
        info.conflictType = phone && username ? QStringLiteral("phone and username")
                            : phone            ? QStringLiteral("phone")
                                               : QStringLiteral("username");
        // Shows the server contact's number when the local row has none.
        info.phoneNumber = phone ? row.value(QStringLiteral("phone_number")).toString() : text("phone_number").value_or(QString());
        info.remoteUsername = text("username");
        info.message = QStringLiteral("Another contact on the server has the same ") + info.conflictType + QLatin1Char('.');
        return info.toVariantMap();
    };
    rule.keepBoth = [self](pqxx::connection& remote, const SyncRow& row, const QString&, const SyncRow& other) {
        return self->keepBoth(remote, row, other.value(QStringLiteral("id")));
    };
    return rule;
}

// Decides by pupils which contact gives up the shared values. No pupil on the server's contact:
// that one gives them up. A pupil there but none on the local contact: the local one does. Pupils
// on both: nothing is changed. After a change the answer is retry, since the values no longer
// collide.
PushErrorAction PostgresContactsSyncService::keepBoth(pqxx::connection& remote, const SyncRow& row, const QVariant& remoteId)
{
    // A blank value becomes NULL in the statements below. Comparing with NULL is never true in
    // SQL, so that column takes the ELSE branch and keeps its content; binding an empty string
    // instead could match a stored empty one.
    const auto phone = nonBlank(row.value(QStringLiteral("phone_number")));
    const auto username = nonBlank(row.value(QStringLiteral("username")));
    const QVariant localId = row.value(QStringLiteral("id"));
    // Only the values that clash leave a contact (a phone-only clash keeps
    // its username), and they leave the one no pupil is linked to: a pupil's
    // parent keeps the number the school reaches them on.
    if (!hasPupil(remote, remoteId)) {
        // Opened after hasPupil has returned, because that check runs a transaction of its own on
        // the same connection.
        pqxx::work tx(remote);
        NamedQuery(QStringLiteral("UPDATE public.contacts\n"
                                  "SET phone_number = CASE WHEN phone_number = @phone THEN NULL ELSE phone_number END,\n"
                                  "username = CASE WHEN username = @username THEN NULL ELSE username END,\n"
                                  "updated_at = now()\nWHERE id = @id"))
            .bind(QStringLiteral("phone"), phone ? QVariant(*phone) : QVariant())
            .bind(QStringLiteral("username"), username ? QVariant(*username) : QVariant())
            .bind(QStringLiteral("id"), remoteId)
            .exec(tx);
        tx.commit();
        return PushErrorAction::retry;
    }
    if (hasPupil(remote, localId)) {
        AppLogger::w(QStringLiteral("Keep Both left the clash as it is: pupils are linked to both contacts, and neither "
                                    "gives up the number"));
        // Skip instead of retry: with both contacts unchanged, sending again would meet the same
        // refusal.
        return PushErrorAction::skip;
    }
    // The same CASE as on the server: with a shared phone number and different usernames, only the
    // number goes. Setting `is_pushed` to 0 and a new stamp keeps the contact due for sending with
    // its changed values.
    db().connection().execute(
        "UPDATE contacts SET phone_number = CASE WHEN phone_number = ? THEN NULL ELSE phone_number END, "
        "username = CASE WHEN username = ? THEN NULL ELSE username END, updated_at = ?, is_pushed = 0 WHERE id = ?",
        {phone ? sql::SqlValue(*phone) : sql::SqlValue(), username ? sql::SqlValue(*username) : sql::SqlValue(),
         sql::SqlValue(QDateTime::currentSecsSinceEpoch()), sync_sql::localId(localId)});
    return PushErrorAction::retry;
}

// True as soon as either side knows a pupil who is not deleted. Both are asked because a pupil may
// so far exist on one side only, and missing one could take the number from a contact the school
// needs.
bool PostgresContactsSyncService::hasPupil(pqxx::connection& remote, const QVariant& contactId)
{
    const QString contact = contactId.toString();
    if (contact.isEmpty()) return false;
    // A pupil can be tied to a contact as their parent or as their own contact record, so both
    // columns count.
    const auto here = db().connection().queryValue(
        "SELECT count(*) FROM students WHERE deleted_at IS NULL AND (parent_contact_id = ? OR contact_id = ?)",
        {contact, contact});
    // A local hit settles it and saves the round trip to the server.
    if (here && here->integer() > 0) return true;
    pqxx::read_transaction tx(remote);
    // The id columns are cast to text so that the comparison with a text parameter works whatever
    // type they have.
    return tx.exec_params1("SELECT EXISTS (SELECT 1 FROM public.students WHERE deleted_at IS NULL AND "
                           "(parent_contact_id::text = $1 OR contact_id::text = $1))",
                           contact.toStdString())[0]
        .as<bool>();
}

}  // namespace orvo

#include "moc_postgres_contacts_sync_service.cpp"
