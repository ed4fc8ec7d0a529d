/*
 * Syncs contact groups through the shared engine, adding hooks for the coach a group refers to. On
 * a push the engine looks the coach up with row and asks serverId for the value to send, which may
 * push the contact first; on a pull fetchMissing brings in a coach that is not here. Contacts and
 * groups can each set off a sync of the other, so the service keeps the ids being fetched in two
 * sets, and the pushCoach_ flag, to end such circles.
 */
#include "app/services/sync/group_sync_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/tables/contacts_tables.h"
#include "app/services/sync/integer_server_ids.h"
#include "app/services/sync/sync_refusals.h"
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_sql.h"
#include "base/sqlite/connection.h"

namespace orvo {

namespace {

const QString kCoach = QStringLiteral("coach_user_id");

// Null, invalid and the empty string count as not filled; a number 0 counts as filled.
bool filled(const QVariant& v)
{
    return v.isValid() && !v.isNull() && !(v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

}  // namespace

// The coach hooks, with the service's own state.
struct GroupCoach {
    // The coach as the server takes it: the contact's id once the server has it, else none.
    static QVariant serverId(GroupSyncService& s, const SyncRow& coach)
    {
        const QString id = coach.value(QStringLiteral("id")).toString();
        // A coach this file never held came with the group from the server.
        if (!coach.contains(QStringLiteral("is_pushed"))) return id;
        // Asked of the table each time, not of the row passed in, because the contact push below
        // can change the mark. A missing contact or a null mark reads as not pushed.
        const auto pushed = [&] {
            const auto v = s.db().connection().queryValue("SELECT is_pushed FROM contacts WHERE id = ?", {id});
            return v && v->type() == sql::SqlValue::Type::integer && v->integer() == 1;
        };
        if (pushed()) return id;
        // An invalid value means no coach can be sent now.
        if (!s.pushCoach_ || !s.contacts_) return {};
        AppLogger::w(QStringLiteral("Group coach %1 is not on the server yet - pushing the contact first").arg(id));
        // A push that reports success is not enough: the contact must also be marked as pushed
        // before its id is used.
        return s.contacts_->pushSingle(id) && pushed() ? QVariant(id) : QVariant();
    }

    // For a contact that is not here the row holds the id alone. The absent is_pushed is what
    // tells serverId to send that id unchanged, so the key must not be added with a default.
    static std::optional<SyncRow> row(GroupSyncService& s, const QVariant& id)
    {
        const QString coach = id.toString();
        const auto rows = s.db().connection().query("SELECT id, is_pushed FROM contacts WHERE id = ?", {coach});
        if (!rows.empty()) return sync_sql::toSyncRow(rows.front());
        return SyncRow{{QStringLiteral("id"), coach}};
    }

    // A pulled group's coach missing here is fetched; the id stays either way (it is the server's key).
    static SyncRow fetchMissing(GroupSyncService& s, SyncRow row)
    {
        const QString coach = row.value(kCoach).toString();
        auto& c = s.db().connection();
        // Nothing to fetch when the group names no coach, no contacts service was given, the same
        // coach is already being fetched further up the call chain, or the contact is here.
        if (!filled(coach) || !s.contacts_ || s.fetchingCoach_.contains(coach) ||
            c.queryValue("SELECT 1 FROM contacts WHERE id = ?", {coach}))
            return row;
        s.fetchingCoach_.insert(coach);
        try {
            if (!s.contacts_->pullSingle(coach))
                AppLogger::w(QStringLiteral("Coach %1 could not be fetched yet - kept, the contact follows").arg(coach));
        } catch (const SyncRunEnded&) {
            // The end of the run has to reach the caller, so it is caught ahead of the general
            // handler, which would log a failure and carry on. The mark goes first, or later pulls
            // would skip this coach.
            s.fetchingCoach_.remove(coach);
            throw;
        } catch (const std::exception& error) {
            AppLogger::w(QStringLiteral("Error fetching coach %1: %2 - kept, the contact follows")
                             .arg(coach, QString::fromUtf8(error.what())));
        }
        s.fetchingCoach_.remove(coach);
        // The coach's own group may be this one, stored meanwhile by that fetch.
        const auto here = c.queryValue("SELECT id FROM \"groups\" WHERE remote_id = ?",
                                       {sql::SqlValue(row.value(QStringLiteral("remote_id")).toLongLong())});
        // Taking over the local id of that stored group makes this row stand for it. For example,
        // if the fetch stored server group 7 as local row 3, the row goes on with id 3.
        if (here && here->type() == sql::SqlValue::Type::integer) row.insert(QStringLiteral("id"), here->integer());
        return row;
    }

    static SyncTableConfig config(AppDatabase& db, GroupSyncService* self)
    {
        SyncTableConfig c;
        c.localTableName = QStringLiteral("\"groups\"");
        c.remoteTable = QStringLiteral("public.groups");
        c.localTable = &db::GroupsTable::info();
        for (const char* name : {"name", "description", "group_type", "capacity", "coach_user_id"})
            c.columns << SyncColumn{QString::fromLatin1(name), QString::fromLatin1(name)};
        // The server's id lands in remote_id; the local id is a separate number and is not among
        // the columns sent.
        c.columns.prepend(SyncColumn{QStringLiteral("id"), QStringLiteral("remote_id")});
        c.columns << SyncColumn{QStringLiteral("image_b64"), QStringLiteral("image")}
                  << SyncColumn{QStringLiteral("created_at"), QStringLiteral("created_at")}
                  << SyncColumn{QStringLiteral("updated_at"), QStringLiteral("updated_at")}
                  << SyncColumn{QStringLiteral("deleted_at"), QStringLiteral("deleted_at")};
        c.base64Columns = QSet<QString>{QStringLiteral("image")};
        c.dateColumns = QSet<QString>{QStringLiteral("created_at"), QStringLiteral("updated_at"), QStringLiteral("deleted_at")};
        c.pushDefaults = QVariantMap{{QStringLiteral("group_type"), QStringLiteral("custom")}};
        c.keptWhilePulling = QSet<QString>{QStringLiteral("idx_groups_remote_id")};
        c.onPushRecordError = SyncRefusals::setAsideHook(QStringLiteral("groups"));
        ForeignKeyRef coach;
        coach.entityName = QStringLiteral("coach");
        coach.tableQuery = [self](const QVariant& id) { return row(*self, id); };
        coach.getId = [self](const SyncRow& referenced) { return serverId(*self, referenced); };
        // A coach not on the server yet: the group goes without it, unmarked, and sends it next time.
        coach.heldBackUntilSent = true;
        c.foreignKeys.emplace(kCoach, std::move(coach));
        integer_ids::apply(c, db, {c.remoteTable, c.localTableName, {QStringLiteral("name")}, {}, {}},
                           [self](const SyncRow& pulled) -> std::optional<SyncRow> {
                               SyncRow out = fetchMissing(*self, pulled);
                               // Covers a pulled group whose type is missing, null or empty;
                               // pushDefaults gives the same value for the other direction.
                               if (!filled(out.value(QStringLiteral("group_type"))))
                                   out.insert(QStringLiteral("group_type"), QStringLiteral("custom"));
                               return out;
                           });
        // Assigned after integer_ids::apply, so this builder is the one that stays in the
        // configuration.
        c.buildPushSql = integer_ids::holdBackUnsentReferences(
            [self](const SyncRow& r, const SyncRow& fks) { return self->_buildPushSql(r, fks); }, {});
        return c;
    }
};

// The configuration is built before contacts_, pushCoach_ and the two sets are initialised. It may
// therefore only store the service pointer in its hooks, not read those members while it is being
// built.
GroupSyncService::GroupSyncService(AppDatabase& db, BaseSyncService* contacts)
    : BaseSyncService(db, QStringLiteral("groups"), GroupCoach::config(db, this)), contacts_(contacts)
{
}

bool GroupSyncService::pushSingleGroup(qint64 localId, bool pushCoach)
{
    // The choice reaches serverId through the member, since the engine's hooks take no such
    // argument. Once the push returns, the earlier value comes back instead of plain true, so a
    // call nested in another leaves the outer one's choice as it was.
    const bool was = pushCoach_;
    pushCoach_ = pushCoach;
    const bool sent = pushSingle(QVariant(localId));
    pushCoach_ = was;
    return sent;
}

bool GroupSyncService::pullSingleGroup(qint64 remoteId)
{
    // A coach in their own group: the coach's fetch asks for the group again.
    if (fetching_.contains(remoteId)) return false;
    fetching_.insert(remoteId);
    bool here = false;
    try {
        // A failure other than the end of the run is logged and leaves the result false, so the
        // caller can go on without the group.
        here = integer_ids::pullOne(*this, db(), remoteId);
    } catch (const SyncRunEnded&) {
        fetching_.remove(remoteId);
        throw;
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Group %1 could not be stored here yet: %2").arg(remoteId).arg(QString::fromUtf8(error.what())));
    }
    fetching_.remove(remoteId);
    return here;
}

}  // namespace orvo

#include "moc_group_sync_service.cpp"
