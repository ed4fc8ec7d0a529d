#include "app/services/sync/postgres_contacts_sync_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service/contact_data_service.h"
#include "base/sqlite/connection.h"
#include "app/data/tables/contacts_tables.h"
#include "app/services/remote/named_query.h"
#include "app/services/sync/integer_server_ids.h"
#include "app/services/sync/sync_sql.h"
#include "app/services/sync/sync_values.h"
#include "app/services/sync/sync_refusals.h"

#include <pqxx/transaction>

namespace orvo {

using sync_values::nonBlank;
using sync_values::present;

PostgresContactsSyncService::PostgresContactsSyncService(AppDatabase& db, ServiceResolver getSyncServiceForEntity,
                                                         SyncClashResolver contactConflictResolver)
    : BaseSyncService(db, QStringLiteral("contacts"), makeConfig(this), std::move(getSyncServiceForEntity)),
      resolver_(std::move(contactConflictResolver))
{
}

SyncTableConfig PostgresContactsSyncService::makeConfig(PostgresContactsSyncService* self)
{
    SyncTableConfig c;
    c.remoteTable = QStringLiteral("public.contacts");
    c.localTable = &db::ContactsTable::info();
    c.localTableName = QStringLiteral("contacts");
    c.columns = syncColumns({"id", "name", "username", "phone_number", "address", "type", "business_type", "email",
                             "company", "position", "avatar_b64=avatar", "group_id", "is_customer", "is_vendor",
                             "created_at", "updated_at", "deleted_at"});
    c.buildPushSql = [self](const SyncRow& row, const SyncRow& fks) { return self->buildContactPush(row, fks); };
    // Groups keep the server's id apart (`remote_id`): the value sent is the
    // group's server id, the group pushed first when it has none yet.
    ForeignKeyRef group;
    group.entityName = QStringLiteral("group");
    // No table here: the engine's "pushed" test does not apply, a group is
    // usable as soon as it has a server id.
    group.tableQuery = [self](const QVariant& id) -> std::optional<SyncRow> {
        if (id.typeId() != QMetaType::LongLong && id.typeId() != QMetaType::Int) return std::nullopt;
        const auto rows = self->db().connection().query("SELECT * FROM \"groups\" WHERE id = ?", {id.toLongLong()});
        if (rows.empty()) return std::nullopt;
        return sync_sql::toSyncRow(rows.front());
    };
    group.getId = [self](const SyncRow& referenced) -> QVariant {
        const sql::SqlValue id = sync_sql::localId(referenced.value(QStringLiteral("id")));
        // A group holds its server id before it first goes: usable once it went.
        const auto serverId = [&](const char* sqlText) -> QVariant {
            const auto value = self->db().connection().queryValue(sqlText, {id});
            if (!value || value->type() != sql::SqlValue::Type::integer) return {};
            return QVariant::fromValue(value->integer());
        };
        QVariant value = serverId("SELECT remote_id FROM \"groups\" WHERE id = ? AND is_pushed = 1");
        if (!value.isValid() && self->groupLinks_.pushGroup && id.type() == sql::SqlValue::Type::integer) {
            AppLogger::w(QStringLiteral("group (ID: %1) is not on the server yet - attempting to push...").arg(id.integer()));
            if (self->groupLinks_.pushGroup(id.integer())) value = serverId("SELECT remote_id FROM \"groups\" WHERE id = ?");
        }
        return value;
    };
    c.foreignKeys.emplace(QStringLiteral("group_id"), std::move(group));
    c.dateColumns = QSet<QString>{QStringLiteral("created_at"), QStringLiteral("updated_at"), QStringLiteral("deleted_at")};
    c.base64Columns = QSet<QString>{QStringLiteral("avatar")};
    c.onPushRecordError = [self](pqxx::connection& remote, const SyncRow& row, const std::exception& error,
                                 const QString&) -> std::optional<PushErrorAction> {
        const PushErrorAction action = self->_handleContactPushError(remote, row, error);
        // A refusal no clash answer mends is set aside; the rest of the sync goes on.
        if (action == PushErrorAction::fail) return SyncRefusals::setAside(QStringLiteral("contacts"), row, error);
        return action;
    };
    c.mapRemoteRow = [self](const SyncRow& row) { return self->mapPulledGroup(row); };
    c.pushesUnsentOnly = true;
    c.alignsIdsFirst = true;
    return c;
}

PushStatement PostgresContactsSyncService::buildContactPush(const SyncRow& row, const SyncRow& foreignKeys)
{
    // The engine's values (stamps in UTC, the picture as base64, the group's
    // server id), in a statement of its own: created_at goes only when known
    // (else the server stamps it) and an update never overwrites it.
    const PushStatement values = _buildPushSql(row, foreignKeys);
    const QList<SyncColumn>& columns = config()->columns;
    // Never the local id: a group not on the server yet goes as none and the
    // contact stays unpushed, so the link is sent next time.
    const bool holdGroup = present(row.value(QStringLiteral("group_id"))) && !present(foreignKeys.value(QStringLiteral("group_id")));
    if (holdGroup)
        AppLogger::w(QStringLiteral("Contact %1: its group %2 has no server id yet - sent without group, pushed again next run")
                         .arg(row.value(QStringLiteral("id")).toString(), row.value(QStringLiteral("group_id")).toString()));
    QStringList names, holders, assignments;
    PushStatement statement;
    for (int i = 0; i < columns.size(); ++i) {
        const QString& remote = columns[i].remote;
        const QVariant value = holdGroup && remote == QLatin1String("group_id") ? QVariant() : values.params[i];
        if (remote == QLatin1String("created_at") && !present(value)) continue;
        names << remote;
        holders << QLatin1Char('$') + QString::number(names.size());
        if (remote != QLatin1String("id") && remote != QLatin1String("created_at"))
            assignments << remote + QStringLiteral(" = excluded.") + remote;
        statement.params << value;
    }
    statement.sql = QStringLiteral("INSERT INTO public.contacts (%1) VALUES (%2) ON CONFLICT (id) DO UPDATE SET %3")
                        .arg(names.join(QStringLiteral(", ")), holders.join(QStringLiteral(", ")),
                             assignments.join(QStringLiteral(", ")));
    if (holdGroup) statement.heldBack << QStringLiteral("group_id");
    else statement.pushId = row.value(QStringLiteral("id"));
    // Every column in the declared order: the engine may guard and merge it like its own.
    statement.generic = !holdGroup && names.size() == columns.size();
    return statement;
}

std::optional<SyncRow> PostgresContactsSyncService::mapPulledGroup(const SyncRow& row)
{
    const QVariant remoteGroup = row.value(QStringLiteral("group_id"));
    if (!present(remoteGroup)) return row;
    const qint64 remoteId = remoteGroup.toLongLong();
    // Quoted: a keyword in SQL.
    const auto localGroupFor = [&] { return integer_ids::localIdOf(db().connection(), QStringLiteral("\"groups\""), remoteId); };
    auto local = localGroupFor();
    if (!local && groupLinks_.fetchGroup) {
        try {
            if (groupLinks_.fetchGroup(remoteId)) local = localGroupFor();
        } catch (const std::exception& error) {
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

std::optional<QList<ChildKeyRef>> PostgresContactsSyncService::uuidSyncChildFkRefs() const
{
    return QList<ChildKeyRef>{{QStringLiteral("contact_id"), QStringLiteral("contact_notes")},
                              {QStringLiteral("parent_contact_id"), QStringLiteral("students")},
                              {QStringLiteral("contact_id"), QStringLiteral("students")},
                              {QStringLiteral("contact_id"), QStringLiteral("product_vendors")},
                              {QStringLiteral("contact_id"), QStringLiteral("task_contacts")},
                              {QStringLiteral("individual_contact_id"), QStringLiteral("attendance_subjects")},
                              {QStringLiteral("customer_id"), QStringLiteral("invoices")},
                              {QStringLiteral("contact_id"), QStringLiteral("employees")},
                              {QStringLiteral("customer_id"), QStringLiteral("subscriptions")},
                              {QStringLiteral("customer_id"), QStringLiteral("order_events")}};
}

PushErrorAction PostgresContactsSyncService::_handleContactPushError(pqxx::connection& remote, const SyncRow& row,
                                                                     const std::exception& error)
{
    if (!SyncRefusals::isUniqueClash(error)) return PushErrorAction::fail;
    const auto phone = nonBlank(row.value(QStringLiteral("phone_number")));
    const auto username = nonBlank(row.value(QStringLiteral("username")));
    if (!phone && !username) return PushErrorAction::fail;
    try {
        pqxx::result found;
        {
            pqxx::work tx(remote);
            found = sync_sql::exec(tx,
                                   QStringLiteral("SELECT id, name, email, phone_number, username\n"
                                                  "FROM public.contacts\n"
                                                  "WHERE id != $3\n"
                                                  "AND ((phone_number = $1 AND $1 IS NOT NULL AND $1 != '')\n"
                                                  "OR (username = $2 AND $2 IS NOT NULL AND $2 != ''))\n"
                                                  "LIMIT 1"),
                                   {phone ? std::optional<std::string>(phone->toStdString()) : std::nullopt,
                                    username ? std::optional<std::string>(username->toStdString()) : std::nullopt,
                                    sync_values::toRemoteParam(row.value(QStringLiteral("id")))});
            tx.commit();
        }
        if (found.empty()) return PushErrorAction::fail;
        const auto field = [&](int i) { return sync_values::fromRemote(found[0][i]); };
        const auto text = [&](int i) { return present(field(i)) ? std::optional(field(i).toString()) : std::nullopt; };
        const auto local = ContactDataService(db()).loadContact(row.value(QStringLiteral("id")).toString());
        if (!local) return PushErrorAction::skip;  // gone from the file meanwhile
        ContactConflictInfo info;
        info.localContact = *local;
        info.remoteName = text(1).value_or(QString());
        info.remoteEmail = text(2);
        info.conflictType = phone && username ? QStringLiteral("phone and username")
                            : phone            ? QStringLiteral("phone")
                                               : QStringLiteral("username");
        info.phoneNumber = phone ? row.value(QStringLiteral("phone_number")).toString()
                                 : text(3).value_or(QString());
        info.remoteUsername = text(4);
        info.message = QStringLiteral("Another contact on the server has the same ") + info.conflictType +
                       QLatin1Char('.');
        const std::optional<QVariantMap> answer = resolver_ ? resolver_(info.toVariantMap()) : std::nullopt;
        if (!answer) return PushErrorAction::skip;
        const auto parsed = ContactConflictResolutionResult::fromVariantMap(*answer);
        if (!parsed) return PushErrorAction::skip;
        const ContactConflictResolutionResult& result = *parsed;
        if (result.resolution == ContactConflictResolution::cancelled) return PushErrorAction::skip;
        if (!present(row.value(QStringLiteral("id")))) return PushErrorAction::skip;
        if (!applyResolution(remote, row, field(0), result, phone, username)) return PushErrorAction::skip;
        return PushErrorAction::retry;
    } catch (const SyncRunEnded&) {
        throw;
    } catch (const std::exception& failure) {
        AppLogger::e(QStringLiteral("Contact conflict resolution failed"), failure);
        return PushErrorAction::fail;
    }
}

bool PostgresContactsSyncService::applyResolution(pqxx::connection& remote, const SyncRow& row,
                                                  const QVariant& remoteId,
                                                  const ContactConflictResolutionResult& result,
                                                  const std::optional<QString>& phone,
                                                  const std::optional<QString>& username)
{
    using R = ContactConflictResolution;
    const R r = result.resolution;
    const QVariant localId = row.value(QStringLiteral("id"));
    if ((r == R::changedLocalPhone || r == R::changedBoth) && result.newLocalPhone)
        reviseLocalRow(localId, QStringLiteral("phone_number"), *result.newLocalPhone);
    if (result.newLocalUsername) reviseLocalRow(localId, QStringLiteral("username"), *result.newLocalUsername);
    if ((r == R::changedRemotePhone || r == R::changedBoth) && result.newRemotePhone)
        reviseServerRow(remote, remoteId, QStringLiteral("phone_number"), *result.newRemotePhone);
    if (result.newRemoteUsername) reviseServerRow(remote, remoteId, QStringLiteral("username"), *result.newRemoteUsername);
    if (r != R::keepBoth) return true;
    // Only the values that clash leave a contact (a phone-only clash keeps
    // its username), and they leave the one no pupil is linked to: a pupil's
    // parent keeps the number the school reaches them on.
    if (!hasPupil(remote, remoteId)) {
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
        return true;
    }
    if (hasPupil(remote, localId)) {
        AppLogger::w(QStringLiteral("Keep Both left the clash as it is: pupils are linked to both contacts, and neither "
                                    "gives up the number"));
        return false;
    }
    db().connection().execute(
        "UPDATE contacts SET phone_number = CASE WHEN phone_number = ? THEN NULL ELSE phone_number END, "
        "username = CASE WHEN username = ? THEN NULL ELSE username END, updated_at = ?, is_pushed = 0 WHERE id = ?",
        {phone ? sql::SqlValue(*phone) : sql::SqlValue(), username ? sql::SqlValue(*username) : sql::SqlValue(),
         sql::SqlValue(QDateTime::currentSecsSinceEpoch()), sync_sql::localId(localId)});
    return true;
}

bool PostgresContactsSyncService::hasPupil(pqxx::connection& remote, const QVariant& contactId)
{
    const QString contact = contactId.toString();
    if (contact.isEmpty()) return false;
    const auto here = db().connection().queryValue(
        "SELECT count(*) FROM students WHERE deleted_at IS NULL AND (parent_contact_id = ? OR contact_id = ?)",
        {contact, contact});
    if (here && here->integer() > 0) return true;
    pqxx::read_transaction tx(remote);
    return tx.exec_params1("SELECT EXISTS (SELECT 1 FROM public.students WHERE deleted_at IS NULL AND "
                           "(parent_contact_id::text = $1 OR contact_id::text = $1))",
                           contact.toStdString())[0]
        .as<bool>();
}

}  // namespace orvo

#include "moc_postgres_contacts_sync_service.cpp"
