#include "app/services/sync/postgres_contacts_sync_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "app/data/tables/contacts_tables.h"
#include "app/services/remote/named_query.h"
#include "app/services/sync/sync_sql.h"
#include "app/services/sync/sync_values.h"
#include "app/services/sync/sync_refusals.h"

#include <pqxx/transaction>

namespace orvo {

namespace {

const char* const kContactColumns[][2] = {
    {"id", "id"},           {"name", "name"},
    {"username", "username"}, {"phone_number", "phone_number"},
    {"address", "address"}, {"type", "type"},
    {"business_type", "business_type"}, {"email", "email"},
    {"company", "company"}, {"position", "position"},
    {"avatar_b64", "avatar"}, {"group_id", "group_id"},
    {"is_customer", "is_customer"}, {"is_vendor", "is_vendor"},
    {"created_at", "created_at"}, {"updated_at", "updated_at"},
    {"deleted_at", "deleted_at"}};

bool present(const QVariant& v)
{
    return v.isValid() && !v.isNull();
}

std::optional<QString> textOf(const QVariant& v)
{
    return present(v) ? std::optional<QString>(v.toString()) : std::nullopt;
}

// Present and not blank after trimming.
std::optional<QString> nonBlank(const QVariant& v)
{
    if (!present(v)) return std::nullopt;
    const QString t = v.toString().trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

QVariant dateParam(const QVariant& value)
{
    if (!present(value)) return {};
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
        return sync_values::fromLocalInteger(value.toLongLong());
    if (value.typeId() == QMetaType::QDateTime) return value.toDateTime().toUTC();
    return value;
}

QVariant base64Param(const QVariant& value)
{
    if (value.typeId() == QMetaType::QByteArray) return QString::fromLatin1(value.toByteArray().toBase64());
    if (value.typeId() == QMetaType::QVariantList) {
        QByteArray bytes;
        for (const QVariant& b : value.toList()) bytes.append(char(b.toInt()));
        return QString::fromLatin1(bytes.toBase64());
    }
    return value;
}

}  // namespace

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
    for (const auto& pair : kContactColumns)
        c.columns << SyncColumn{QString::fromLatin1(pair[0]), QString::fromLatin1(pair[1])};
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
    return c;
}

PushStatement PostgresContactsSyncService::buildContactPush(const SyncRow& row, const SyncRow& foreignKeys) const
{
    QStringList names, holders, assignments;
    PushStatement statement;
    bool holdMark = false;
    for (const auto& pair : kContactColumns) {
        const QString remote = QString::fromLatin1(pair[0]);
        const QString local = QString::fromLatin1(pair[1]);
        QVariant value = row.value(local);
        if (local == QLatin1String("group_id") && present(value)) {
            // Never the local id: a group not on the server yet goes as none
            // and the contact stays unpushed, so the link is sent next time.
            value = foreignKeys.value(local);
            if (!present(value)) {
                AppLogger::w(QStringLiteral("Contact %1: its group %2 has no server id yet - sent without group, "
                                            "pushed again next run")
                                 .arg(row.value(QStringLiteral("id")).toString(), row.value(local).toString()));
                holdMark = true;
                value = QVariant();
            }
        } else if (present(foreignKeys.value(local))) {
            value = foreignKeys.value(local);
        }
        if (present(value) && local == QLatin1String("avatar")) value = base64Param(value);
        if (local == QLatin1String("created_at") || local == QLatin1String("updated_at") ||
            local == QLatin1String("deleted_at"))
            value = dateParam(value);
        if (local == QLatin1String("created_at") && !present(value)) continue;
        names << remote;
        holders << QLatin1Char('$') + QString::number(names.size());
        if (remote != QLatin1String("id") && remote != QLatin1String("created_at"))
            assignments << remote + QStringLiteral(" = excluded.") + remote;
        statement.params << value;
    }
    statement.sql = QStringLiteral("INSERT INTO public.contacts (%1) VALUES (%2) ON CONFLICT (id) DO UPDATE SET %3")
                        .arg(names.join(QStringLiteral(", ")), holders.join(QStringLiteral(", ")),
                             assignments.join(QStringLiteral(", ")));
    if (!holdMark) statement.pushId = row.value(QStringLiteral("id"));
    else statement.heldBack << QStringLiteral("group_id");
    // Every column in the declared order: the engine may guard and merge it like its own.
    statement.generic = !holdMark && names.size() == qsizetype(std::size(kContactColumns));
    return statement;
}

std::optional<qint64> PostgresContactsSyncService::localGroupFor(qint64 remoteGroupId)
{
    const auto value = db().connection().queryValue("SELECT id FROM \"groups\" WHERE remote_id = ? LIMIT 1",
                                                    {sql::SqlValue(remoteGroupId)});
    if (!value || value->type() != sql::SqlValue::Type::integer) return std::nullopt;
    return value->integer();
}

std::optional<SyncRow> PostgresContactsSyncService::mapPulledGroup(const SyncRow& row)
{
    const QVariant remoteGroup = row.value(QStringLiteral("group_id"));
    if (!present(remoteGroup)) return row;
    const qint64 remoteId = remoteGroup.toLongLong();
    auto local = localGroupFor(remoteId);
    if (!local && groupLinks_.fetchGroup) {
        try {
            if (groupLinks_.fetchGroup(remoteId)) local = localGroupFor(remoteId);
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

void PostgresContactsSyncService::pullThenPush()
{
    try {
        if (isUuidSyncNeeded()) {
            AppLogger::i(QStringLiteral("UUID sync needed detected - automatically syncing UUIDs before normal sync"));
            syncUuidsFromCloud();
            AppLogger::i(QStringLiteral("UUID sync completed - proceeding with normal sync"));
        } else {
            AppLogger::d(QStringLiteral("UUID sync not needed - proceeding with normal sync"));
        }
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("UUID sync check failed, continuing with normal sync"), error);
    }
    BaseSyncService::pullThenPush();
}

bool PostgresContactsSyncService::verifyUuidMatching()
{
    AppLogger::i(QStringLiteral("Verifying UUID matching for contacts - checking records with remote_id = old_id"));
    const bool ok = BaseSyncService::verifyUuidMatching();
    if (!ok) AppLogger::w(QStringLiteral("UUID verification failed. Call syncUuidsFromCloud() to fix mismatches."));
    return ok;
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

std::vector<SyncRow> PostgresContactsSyncService::getLocalRecordsToPush(const std::optional<QDateTime>&)
{
    std::vector<SyncRow> rows;
    for (const auto& row : db().connection().query("SELECT * FROM contacts WHERE is_pushed = 0"))
        rows.push_back(sync_sql::toSyncRow(row));
    return rows;
}

std::optional<QDateTime> PostgresContactsSyncService::_parseDate(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDateTime) return value.toDateTime();
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
        return sync_values::fromLocalInteger(value.toLongLong());
    return std::nullopt;
}

Contact PostgresContactsSyncService::_contactFromRecord(const SyncRow& row)
{
    Contact c;
    c.id = textOf(row.value(QStringLiteral("id")));
    const QVariant remote = row.value(QStringLiteral("remote_id"));
    if (remote.typeId() == QMetaType::LongLong || remote.typeId() == QMetaType::Int) c.remoteId = remote.toLongLong();
    c.name = row.value(QStringLiteral("name")).toString();
    c.username = textOf(row.value(QStringLiteral("username")));
    c.phoneNumber = textOf(row.value(QStringLiteral("phone_number")));
    c.address = textOf(row.value(QStringLiteral("address")));
    c.type = textOf(row.value(QStringLiteral("type"))).value_or(QStringLiteral("individual"));
    c.businessType = textOf(row.value(QStringLiteral("business_type")));
    c.email = textOf(row.value(QStringLiteral("email")));
    c.company = textOf(row.value(QStringLiteral("company")));
    c.position = textOf(row.value(QStringLiteral("position")));
    const QVariant avatar = row.value(QStringLiteral("avatar"));
    if (avatar.typeId() == QMetaType::QByteArray || avatar.typeId() == QMetaType::QVariantList)
        c.image = base64Param(avatar).toString().isEmpty() ? QByteArray() : QByteArray::fromBase64(base64Param(avatar).toString().toLatin1());
    const QVariant group = row.value(QStringLiteral("group_id"));
    if (group.typeId() == QMetaType::LongLong || group.typeId() == QMetaType::Int) c.groupId = group.toLongLong();
    c.createdAt = _parseDate(row.value(QStringLiteral("created_at")));
    c.updatedAt = _parseDate(row.value(QStringLiteral("updated_at")));
    c.deletedAt = _parseDate(row.value(QStringLiteral("deleted_at")));
    const auto isOne = [&](const char* key) {
        const QVariant v = row.value(QLatin1String(key));
        return (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) && v.toLongLong() == 1;
    };
    c.isPushed = isOne("is_pushed");
    c.isCustomer = isOne("is_customer");
    c.isVendor = isOne("is_vendor");
    return c;
}

bool PostgresContactsSyncService::_isUniqueConstraintError(const std::exception& error)
{
    const QString text = QString::fromUtf8(error.what()).toLower();
    return text.contains(QLatin1String("unique")) || text.contains(QLatin1String("23505")) ||
           text.contains(QLatin1String("duplicate"));
}

PushErrorAction PostgresContactsSyncService::_handleContactPushError(pqxx::connection& remote, const SyncRow& row,
                                                                     const std::exception& error)
{
    if (!_isUniqueConstraintError(error)) return PushErrorAction::fail;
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
        ContactConflictInfo info;
        info.localContact = _contactFromRecord(row);
        info.remoteName = textOf(field(1)).value_or(QString());
        info.remoteEmail = textOf(field(2));
        info.conflictType = phone && username ? QStringLiteral("phone and username")
                            : phone            ? QStringLiteral("phone")
                                               : QStringLiteral("username");
        info.phoneNumber = phone ? row.value(QStringLiteral("phone_number")).toString()
                                 : textOf(field(3)).value_or(QString());
        info.remoteUsername = textOf(field(4));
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
    const sql::SqlValue id = sync_sql::localId(row.value(QStringLiteral("id")));
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    auto& local = db().connection();
    if ((r == R::changedLocalPhone || r == R::changedBoth) && result.newLocalPhone)
        local.execute("UPDATE contacts SET phone_number = ?, updated_at = ?, is_pushed = 0 WHERE id = ?",
                      {*result.newLocalPhone, sql::SqlValue(now), id});
    if (result.newLocalUsername)
        local.execute("UPDATE contacts SET username = ?, updated_at = ?, is_pushed = 0 WHERE id = ?",
                      {*result.newLocalUsername, sql::SqlValue(now), id});
    const auto send = [&](const QString& sql, const std::map<QString, QVariant>& values) {
        pqxx::work tx(remote);
        NamedQuery query(sql);
        for (const auto& [name, value] : values) query.bind(name, value);
        query.exec(tx);
        tx.commit();
    };
    if ((r == R::changedRemotePhone || r == R::changedBoth) && result.newRemotePhone)
        send(QStringLiteral("UPDATE public.contacts\nSET phone_number = @phone, updated_at = now()\nWHERE id = @id"),
             {{QStringLiteral("phone"), *result.newRemotePhone}, {QStringLiteral("id"), remoteId}});
    if (result.newRemoteUsername)
        send(QStringLiteral("UPDATE public.contacts\nSET username = @username, updated_at = now()\nWHERE id = @id"),
             {{QStringLiteral("username"), *result.newRemoteUsername}, {QStringLiteral("id"), remoteId}});
    if (r != R::keepBoth) return true;
    // Only the values that clash leave a contact (a phone-only clash keeps
    // its username), and they leave the one no pupil is linked to: a pupil's
    // parent keeps the number the school reaches them on.
    const QVariant phoneValue = phone ? QVariant(*phone) : QVariant();
    const QVariant usernameValue = username ? QVariant(*username) : QVariant();
    if (!hasPupil(remote, remoteId)) {
        send(QStringLiteral("UPDATE public.contacts\n"
                            "SET phone_number = CASE WHEN phone_number = @phone THEN NULL ELSE phone_number END,\n"
                            "username = CASE WHEN username = @username THEN NULL ELSE username END,\n"
                            "updated_at = now()\nWHERE id = @id"),
             {{QStringLiteral("phone"), phoneValue}, {QStringLiteral("username"), usernameValue}, {QStringLiteral("id"), remoteId}});
        return true;
    }
    if (hasPupil(remote, row.value(QStringLiteral("id")))) {
        AppLogger::w(QStringLiteral("Keep Both left the clash as it is: pupils are linked to both contacts, and neither "
                                    "gives up the number"));
        return false;
    }
    local.execute("UPDATE contacts SET phone_number = CASE WHEN phone_number = ? THEN NULL ELSE phone_number END, "
                  "username = CASE WHEN username = ? THEN NULL ELSE username END, updated_at = ?, is_pushed = 0 WHERE id = ?",
                  {phone ? sql::SqlValue(*phone) : sql::SqlValue(), username ? sql::SqlValue(*username) : sql::SqlValue(),
                   sql::SqlValue(now), id});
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
