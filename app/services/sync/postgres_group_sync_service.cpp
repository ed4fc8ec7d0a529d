/*
 * Exchanges groups with the server, either all changed ones in a run or a single one on request
 * from another service. Both pull paths end in applyRemoteGroup, and both push paths go through
 * sendGroup and then markSent. Groups and contacts refer to each other, since a group has a coach
 * and a contact has a group, so either sync may call back into the other. fetching_ and inFlight_
 * hold the groups being worked on and break that circle. A group whose coach cannot go yet is sent
 * without it and stays unsent until a later push completes it.
 */
#include "app/services/sync/postgres_group_sync_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "app/services/remote/named_query.h"
#include "app/services/sync/base_sync_service.h"
#include "app/services/sync/pull_cursor.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_sql.h"
#include "app/services/sync/sync_values.h"
#include "app/services/sync/watermark_store.h"
#include "app/services/sync/push_mark.h"

#include <pqxx/transaction>

namespace orvo {

namespace {

// applyRemoteGroup reads these columns by position, 0 for id to 9 for deleted_at, so the order
// must not change alone. The text ends with a newline because the callers append their WHERE or
// ORDER BY.
const char* const kSelect = "SELECT id, name, description, group_type, capacity, coach_user_id,\n"
                            "image_b64, created_at, updated_at, deleted_at\n"
                            "FROM public.groups\n";

// A group whose name is already on the server takes over that row, and RETURNING hands back the
// existing id. created_at is not sent.
const char* const kInsert = "INSERT INTO public.groups (\n"
                            "name, description, group_type, capacity, coach_user_id,\n"
                            "image_b64, updated_at, deleted_at\n"
                            ")\n"
                            "VALUES (\n"
                            "@name, @description, @group_type, @capacity, @coach_user_id,\n"
                            "@image_b64, @updated_at, @deleted_at\n"
                            ")\n"
                            "ON CONFLICT (name) DO UPDATE SET\n"
                            "description = EXCLUDED.description,\n"
                            "group_type = EXCLUDED.group_type,\n"
                            "capacity = EXCLUDED.capacity,\n"
                            "coach_user_id = EXCLUDED.coach_user_id,\n"
                            "image_b64 = EXCLUDED.image_b64,\n"
                            "updated_at = EXCLUDED.updated_at,\n"
                            "deleted_at = EXCLUDED.deleted_at\n"
                            "RETURNING id";

// Returns no row when the server has no group with this id; sendGroup relies on that to fall back
// to the insert.
const char* const kUpdate = "UPDATE public.groups SET\n"
                            "name = @name,\n"
                            "description = @description,\n"
                            "group_type = @group_type,\n"
                            "capacity = @capacity,\n"
                            "coach_user_id = @coach_user_id,\n"
                            "image_b64 = @image_b64,\n"
                            "updated_at = @updated_at,\n"
                            "deleted_at = @deleted_at\n"
                            "WHERE id = @id\n"
                            "RETURNING id";

QString quoted(const QVariant& name)
{
    return QLatin1Char('"') + name.toString() + QLatin1Char('"');
}

// An empty text or a zero still counts as filled, so callers that mind an empty value, as with the
// image, test for it themselves.
bool filled(const QVariant& v)
{
    return v.isValid() && !v.isNull();
}

// Seconds since the epoch, as the local table keeps them; no date becomes null.
sql::SqlValue stamp(const std::optional<QDateTime>& date)
{
    return date ? sql::SqlValue(qint64(date->toSecsSinceEpoch())) : sql::SqlValue();
}

// A missing or unreadable date becomes null. For deleted_at that clears the mark on the server, so
// a restored group is restored there too.
QVariant utc(const QVariant& local)
{
    const auto date = sync_values::localDate(local);
    return date ? QVariant(date->toUTC()) : QVariant();
}

}  // namespace

// The contacts service may be null. Both uses test for it, and without it a missing coach is
// neither fetched nor pushed.
PostgresGroupSyncService::PostgresGroupSyncService(AppDatabase& db, BaseSyncService* contactsSyncService)
    : HandWrittenSyncService(db, QStringLiteral("groups"),
                             {QStringLiteral("Skipping group sync: no user logged in"),
                              QStringLiteral("Group pull failed"), QStringLiteral("Group push failed")}),
      contacts_(contactsSyncService)
{
}

// Empty only when the server names no coach. Otherwise the id comes back unchanged, whether or not
// the contact could be fetched; the fetch merely tries to have the contact here as well.
std::optional<QString> PostgresGroupSyncService::localCoach(const QVariant& remoteCoach)
{
    if (!filled(remoteCoach)) return std::nullopt;
    const QString id = remoteCoach.toString();
    const auto find = [&] {
        return db().connection().queryValue("SELECT id FROM contacts WHERE id = ? LIMIT 1", {id}).has_value();
    };
    if (find()) return id;
    AppLogger::w(QStringLiteral("Contact %1 not found locally, attempting to fetch...").arg(id));
    try {
        // Fetching the contact may ask for its group, possibly this very one; pullSingleGroup
        // refuses a group it is already fetching. The table is checked again because only a
        // contact that is really here counts as fetched.
        if (contacts_ && contacts_->pullSingle(id) && find()) return id;
        AppLogger::w(QStringLiteral("Failed to fetch contact %1 - coach reference kept, the contact follows").arg(id));
    } catch (const SyncRunEnded&) {
        throw;
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Error fetching contact %1: %2 - coach reference kept, the contact follows")
                         .arg(id, QString::fromUtf8(error.what())));
    }
    // The id is the contact's own on both sides: dropped here, the coach would
    // be gone from this device's copy and from the server's at its next edit.
    return id;
}

// Returns false when an unsent local edit was kept, true when the server's version was written. It
// opens no transaction itself: _pull wraps each call in one.
bool PostgresGroupSyncService::applyRemoteGroup(const pqxx::row& row)
{
    const qint64 remoteId = row[0].as<long long>();
    const QVariant name = sync_values::fromRemote(row[1]);
    // Without a name the group can neither be matched nor stored. In _pull the exception keeps the
    // cursor back, so the row is read again next time.
    if (name.typeId() != QMetaType::QString) throw std::runtime_error("remote group without a text name");
    const auto updated = sync_values::parseRemoteDate(sync_values::fromRemote(row[8]));
    auto& c = db().connection();
    // The group already linked, else a local group of that name not yet sent.
    auto local = c.query("SELECT id, updated_at, is_pushed FROM \"groups\" WHERE remote_id = ? LIMIT 1",
                         {sql::SqlValue(remoteId)});
    if (local.empty())
        local = c.query("SELECT id, updated_at, is_pushed FROM \"groups\" WHERE name = ? AND remote_id IS NULL LIMIT 1",
                        {name.toString()});
    if (!local.empty()) {
        const auto& l = local.front();
        const auto localDate = sync_values::localDate(sync_values::fromLocal(l.value(QStringLiteral("updated_at"))));
        const bool pushed = l.value(QStringLiteral("is_pushed")).integer() == 1;
        // The local version is kept only when it is unsent and the server's row has a readable
        // date to compare with. Even then the server id is stored, so the coming push updates that
        // group by id and does not depend on the name.
        if (!pushed && updated && sync_values::unsentLocalEditWins(localDate, updated)) {
            // A local edit as new or newer is kept; it goes with the push.
            c.execute("UPDATE \"groups\" SET remote_id = ? WHERE id = ?",
                      {sql::SqlValue(remoteId), l.value(QStringLiteral("id"))});
            // A normal return, so _pull still commits the link just written.
            return false;
        }
    }
    // Stays empty for a missing image and for text that is not valid base64. The latter is only
    // logged: an exception would hold back the whole pull's cursor for one picture.
    std::optional<QByteArray> image;
    const QVariant b64 = sync_values::fromRemote(row[6]);
    if (filled(b64) && !b64.toString().isEmpty()) {
        const auto decoded = QByteArray::fromBase64Encoding(b64.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded)
            image = *decoded;
        else
            AppLogger::w(QStringLiteral("Failed to decode image for group %1: invalid base64 text").arg(quoted(name)));
    }
    const QVariant type = sync_values::fromRemote(row[3]);
    const QVariant capacity = sync_values::fromRemote(row[4]);
    const auto coach = localCoach(sync_values::fromRemote(row[5]));
    const auto created = sync_values::parseRemoteDate(sync_values::fromRemote(row[7]));
    const auto deleted = sync_values::parseRemoteDate(sync_values::fromRemote(row[9]));
    // These eight values open both statements below in the same order. Each branch then appends
    // its own tail: created and updated for the INSERT, those two and the local id for the UPDATE.
    sql::Args args{sql::SqlValue(remoteId), name.toString(),
                   sync_values::toLocal(sync_values::fromRemote(row[2])),
                   filled(type) ? type.toString() : QStringLiteral("custom"),
                   sync_values::toLocal(capacity),
                   coach ? sql::SqlValue(*coach) : sql::SqlValue(),
                   image ? sql::SqlValue(*image) : sql::SqlValue(),
                   stamp(deleted)};
    if (local.empty()) {
        // The two stamps of a new row fall back to the current time when the server sends none.
        args.push_back(stamp(created ? created : QDateTime::currentDateTimeUtc()));
        args.push_back(stamp(updated ? updated : QDateTime::currentDateTimeUtc()));
        c.execute("INSERT INTO \"groups\" (remote_id, name, description, group_type, capacity, coach_user_id, image, "
                  "deleted_at, created_at, updated_at, is_pushed) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)",
                  args);
        AppLogger::i(QStringLiteral("Pulled new group: %1 (remote_id: %2)").arg(quoted(name)).arg(remoteId));
    } else {
        // Here a missing date stays null, and coalesce in the UPDATE then keeps the date the local
        // row already has.
        args.push_back(stamp(created));
        args.push_back(stamp(updated));
        args.push_back(local.front().value(QStringLiteral("id")));
        c.execute("UPDATE \"groups\" SET remote_id = ?, name = ?, description = ?, group_type = ?, capacity = ?, "
                  "coach_user_id = ?, image = ?, deleted_at = ?, created_at = coalesce(?, created_at), "
                  "updated_at = coalesce(?, updated_at), is_pushed = 1 WHERE id = ?",
                  args);
        AppLogger::i(QStringLiteral("Updated group: %1 (remote_id: %2)").arg(quoted(name)).arg(remoteId));
    }
    return true;
}

// Reads all changed groups in one query, then applies them one by one. The cursor is stored once
// at the end, and only if no group failed; applying a group again is harmless because it is
// matched by its server id.
void PostgresGroupSyncService::_pull(const ProgressCallback& onProgress)
{
    AppLogger::i(QStringLiteral("=== GROUP PULL SYNC START ==="));
    const std::optional<PullCursor> cursor = watermarks().pullCursor();
    const auto remote = openTenantConnection();
    // Comes before the query because its filter needs the sync_xid column.
    SyncConnection::ensureChangeMarks(*remote, QStringLiteral("public.groups"));
    pqxx::result rows;
    qint64 xmin = 0;
    {
        // One snapshot: its xmin is where the next pull starts, so a group
        // committed late, whatever its stamp, is not passed over.
        pqxx::transaction<pqxx::isolation_level::repeatable_read, pqxx::readwrite_policy::read_only> tx(*remote);
        // The oldest transaction still running at this snapshot. If 90 is open while 95 has
        // committed, xmin is 90: the next pull reads from 90 on, sees 95 a second time and catches
        // 90 once it has committed.
        xmin = tx.exec1("SELECT pg_snapshot_xmin(pg_current_snapshot())::text::bigint")[0].as<long long>();
        sync_sql::RemoteParams params;
        QString filter;
        // Without a cursor there is no filter and the whole table is read, deleted groups
        // included.
        if (cursor) {
            filter = QStringLiteral("WHERE sync_xid >= $1::bigint\n");
            params.push_back(std::to_string(cursor->mark));
        }
        rows = sync_sql::exec(tx, QString::fromLatin1(kSelect) + filter + QStringLiteral("ORDER BY updated_at ASC"), params);
    }
    const int n = int(rows.size());
    if (n > 0) {
        AppLogger::i(QStringLiteral("Pulled %1 groups from remote").arg(n));
        if (onProgress) onProgress(SyncOperation::pull, 0, n, std::nullopt, QStringLiteral("Processing groups..."));
    }
    bool failed = false;
    int count = 0;
    for (const auto& row : rows) {
        ++count;
        const QString name = QString::fromUtf8(row[1].c_str());
        try {
            // One transaction per group, so a failure undoes that group alone and the ones before
            // it stay applied.
            sql::Transaction transaction(db().connection());
            applyRemoteGroup(row);
            transaction.commit();
            if (onProgress) onProgress(SyncOperation::pull, count, n, name, QStringLiteral("Pulled: ") + name);
        } catch (const SyncRunEnded&) {
            throw;
        } catch (const std::exception& error) {
            failed = true;
            AppLogger::e(QStringLiteral("Error applying remote group"), error);
            if (onProgress) onProgress(SyncOperation::pull, count, n, name, QStringLiteral("Error pulling: ") + name);
        }
    }
    if (n > 0) AppLogger::i(QStringLiteral("Successfully pulled %1 groups").arg(n));
    // A group that failed keeps the cursor where it was: the next pull retries it.
    if (!failed) watermarks().storePullCursor({xmin, std::nullopt});
    AppLogger::i(QStringLiteral("=== GROUP PULL SYNC END ==="));
}

// Fetches one group for a caller that needs it locally. False means the server has no such group,
// the fetch failed, or it is already under way further up the call chain; errors are logged and
// not passed on, except the end of the run.
bool PostgresGroupSyncService::pullSingleGroup(qint64 remoteId)
{
    // A coach in their own group: the group's coach fetch asks for the group again.
    if (fetching_.contains(remoteId)) return false;
    fetching_.insert(remoteId);
    // Takes the id out again on each way out, exceptions included. An id left behind would make
    // later fetches of this group return false.
    const struct Done {
        QSet<qint64>& set;
        qint64 id;
        ~Done() { set.remove(id); }
    } done{fetching_, remoteId};
    try {
        const auto remote = openTenantConnection();
        pqxx::result rows;
        {
            pqxx::work tx(*remote);
            rows = sync_sql::exec(tx, QString::fromLatin1(kSelect) + QStringLiteral("WHERE id = $1"),
                                  {std::to_string(remoteId)});
            // The server transaction is finished before the group is applied, since applying may
            // go on to fetch the coach.
            tx.commit();
        }
        if (rows.empty()) return false;
        applyRemoteGroup(rows[0]);
        // True also when applyRemoteGroup kept the local version: the group exists here and is
        // linked, which is what the caller asked for.
        return true;
    } catch (const SyncRunEnded&) {
        throw;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error fetching group with remote_id %1").arg(remoteId), error);
        return false;
    }
}

// Gives the coach id that may be written to the server now. Empty means either that the group has
// no coach or that the coach cannot be referenced yet; sendGroup tells the two apart.
std::optional<QString> PostgresGroupSyncService::remoteCoach(pqxx::connection& remote, const QString& groupName,
                                                             const QVariant& coachId)
{
    if (!filled(coachId)) return std::nullopt;
    const QString id = coachId.toString();
    // The contact's id is its server key: usable once the server has it, also
    // before the contact itself has reached this device.
    const auto onServer = [&] {
        // Committed within the check, because a pqxx connection allows one transaction at a time
        // and sendGroup opens its own on the same connection afterwards.
        pqxx::work tx(remote);
        const bool found = !sync_sql::exec(tx, QStringLiteral("SELECT 1 FROM public.contacts WHERE id = $1"),
                                           {id.toStdString()}).empty();
        tx.commit();
        return found;
    };
    if (onServer()) return id;
    // Looks for the coach here only after the server turned out not to have it. With no local
    // contact either, there is nothing to push.
    const auto coachGroup = db().connection().query("SELECT group_id FROM contacts WHERE id = ?", {id});
    if (coachGroup.empty()) {
        AppLogger::w(QStringLiteral("Group %1 references non-existent coach contact ID: %2").arg(quoted(groupName), id));
        return std::nullopt;
    }
    // A coach in a group being sent: pushed from here, the contact would go
    // without that group (not on the server yet). The group goes first
    // without its coach and stays unsent; the contact follows with its group.
    const sql::SqlValue& group = coachGroup.front().valueAt(0);
    // Say group 5 has a coach who is in group 5. inFlight_ already holds 5, so the group goes
    // without a coach and stays unsent. Once the contact has been pushed with its group, the next
    // push finds the coach on the server and sends the complete group. A coach without a group has
    // a null here and passes on to the push below.
    if (group.type() == sql::SqlValue::Type::integer && inFlight_.contains(group.integer())) {
        AppLogger::w(QStringLiteral("Group %1: coach contact %2 belongs to a group being sent - the coach follows next push")
                         .arg(quoted(groupName), id));
        return std::nullopt;
    }
    AppLogger::w(QStringLiteral("Group %1 has coach contact (ID: %2) that is not synced yet - pushing contact first...")
                     .arg(quoted(groupName), id));
    try {
        // With pushCoach_ off, only a coach the server already has is referenced. After the push
        // the server is asked again, so the reference is used only if the contact is really there.
        if (pushCoach_ && contacts_ && contacts_->pushSingle(id) && onServer()) {
            AppLogger::i(QStringLiteral("Successfully pushed missing coach contact: %1").arg(id));
            return id;
        }
    } catch (const SyncRunEnded&) {
        throw;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Failed to push missing coach contact to remote"), error);
    }
    AppLogger::w(QStringLiteral("Cannot push group: coach contact %1 could not be pushed - continuing without coach "
                                "reference").arg(id));
    return std::nullopt;
}

// Writes one group to the server and reports its server id and whether the coach went along. It
// leaves the group's own local row alone; markSent does that afterwards. Callers put the group
// into inFlight_ first, as remoteCoach depends on it.
PostgresGroupSyncService::Sent PostgresGroupSyncService::sendGroup(pqxx::connection& remote, const SyncRow& group)
{
    const QVariant name = group.value(QStringLiteral("name"));
    // Has to be settled before the transaction below is opened: the check runs transactions of its
    // own on this connection, and pushing the contact takes a while.
    const auto coach = remoteCoach(remote, name.toString(), group.value(QStringLiteral("coach_user_id")));
    const QVariant image = group.value(QStringLiteral("image"));
    const QVariant remoteId = group.value(QStringLiteral("remote_id"));
    // Update and insert share these eight parameters; @id exists only in the update and is bound
    // there.
    const auto bindAll = [&](NamedQuery& q) {
        q.bind(QStringLiteral("name"), name)
            .bind(QStringLiteral("description"), group.value(QStringLiteral("description")))
            .bind(QStringLiteral("group_type"), group.value(QStringLiteral("group_type")))
            .bind(QStringLiteral("capacity"), group.value(QStringLiteral("capacity")))
            .bind(QStringLiteral("coach_user_id"), coach ? QVariant(*coach) : QVariant())
            .bind(QStringLiteral("image_b64"), image.typeId() == QMetaType::QByteArray && !image.toByteArray().isEmpty()
                                                   ? QVariant(QString::fromLatin1(image.toByteArray().toBase64()))
                                                   : QVariant())
            .bind(QStringLiteral("updated_at"), utc(group.value(QStringLiteral("updated_at"))))
            .bind(QStringLiteral("deleted_at"), utc(group.value(QStringLiteral("deleted_at"))));
    };
    pqxx::work tx(remote);
    pqxx::result result;
    if (filled(remoteId)) {
        // By its server id, so a rename stays the same remote group.
        NamedQuery update{QString::fromLatin1(kUpdate)};
        bindAll(update);
        update.bind(QStringLiteral("id"), remoteId);
        result = update.exec(tx);
    }
    // Reached with an empty result in two cases: the group had no server id, or the update found
    // no row. With a remote_id of 12 that the server no longer has, the insert may return 30, and
    // markSent then stores 30.
    if (result.empty()) {
        NamedQuery insert{QString::fromLatin1(kInsert)};
        bindAll(insert);
        result = insert.exec(tx);
    }
    tx.commit();
    Sent sent;
    if (!result.empty()) sent.remoteId = result[0][0].as<long long>();
    // True when the coach was sent or the group has none. False when the group names a coach but
    // remoteCoach returned nothing.
    sent.complete = coach.has_value() || !filled(group.value(QStringLiteral("coach_user_id")));
    return sent;
}

// Records the outcome locally in two steps: the sent mark depends on the row being unchanged, the
// server id does not.
void PostgresGroupSyncService::markSent(const SyncRow& group, const Sent& sent)
{
    if (!sent.remoteId) return;
    // Marked only when unchanged since read, and only when its coach went too.
    push_mark::markIfUnchanged(db().connection(), QStringLiteral("groups"), group, QStringLiteral("remote_id = ?, is_pushed = ?"),
                               {sql::SqlValue(*sent.remoteId), sql::SqlValue(sent.complete)});
    // Repeated without the condition, so a group edited during the send still gets its server id.
    // It stays unsent, and its next push updates the same server group even if the edit was a
    // rename.
    db().connection().execute("UPDATE \"groups\" SET remote_id = ? WHERE id = ?",
                              {sql::SqlValue(*sent.remoteId), sync_sql::localId(group.value(QStringLiteral("id")))});
}

// Sends the waiting groups in id order, each in its own server transaction. A failed group is
// logged and the rest continue, unless the connection is gone.
void PostgresGroupSyncService::_push(const ProgressCallback& onProgress)
{
    // Taken before the query, so the next push's updated_at test also covers edits made while this
    // one runs.
    const QDateTime start = QDateTime::currentDateTimeUtc();
    AppLogger::i(QStringLiteral("=== GROUP PUSH SYNC START ==="));
    const auto watermark = watermarks().last(WatermarkStore::Kind::push);
    std::vector<SyncRow> groups;
    // With an earlier push on record, groups stamped at or after it are sent as well, even when
    // marked as pushed. Sending one twice rewrites the same server row.
    const auto rows = watermark ? db().connection().query("SELECT * FROM \"groups\" WHERE is_pushed = 0 OR updated_at >= ? "
                                                          "ORDER BY id",
                                                          {sql::SqlValue(qint64(watermark->toSecsSinceEpoch()))})
                                : db().connection().query("SELECT * FROM \"groups\" WHERE is_pushed = 0 ORDER BY id");
    for (const auto& row : rows) groups.push_back(sync_sql::toSyncRow(row));
    const int n = int(groups.size());
    AppLogger::i(QStringLiteral("Query executed: found %1 groups matching filter criteria").arg(n));
    if (n == 0) {
        AppLogger::i(QStringLiteral("No local groups to push - all groups are up to date"));
        return;
    }
    const auto remote = openTenantConnection();
    if (onProgress) onProgress(SyncOperation::push, 0, n, std::nullopt, QStringLiteral("Starting push operation..."));
    // Rounds up: with chunks of 50, 120 groups give (120 + 49) / 50 = 3, and the last chunk holds
    // the remaining 20.
    const int chunks = (n + kPushChunk - 1) / kPushChunk;
    for (int k = 0; k < chunks; ++k) {
        const int first = k * kPushChunk;
        const int size = std::min(kPushChunk, n - first);
        if (n > kPushChunk)
            AppLogger::i(QStringLiteral("Processing push chunk %1/%2 (%3 groups)").arg(k + 1).arg(chunks).arg(size));
        for (int p = first; p < first + size; ++p) {
            const SyncRow& group = groups[std::size_t(p)];
            const QString name = group.value(QStringLiteral("name")).toString();
            try {
                const qint64 localId = group.value(QStringLiteral("id")).toLongLong();
                // Entered before the send, because pushing the coach may lead back to this group.
                // pushSingleGroup then returns false instead of sending it again in an endless
                // circle.
                inFlight_.insert(localId);
                Sent sent;
                try {
                    sent = sendGroup(*remote, group);
                } catch (...) {
                    // Without this, a group that failed would stay listed: pushSingleGroup would
                    // refuse it, and coaches belonging to it would be held back.
                    inFlight_.remove(localId);
                    throw;
                }
                inFlight_.remove(localId);
                markSent(group, sent);
                AppLogger::i(QStringLiteral("\u2705 Pushed group %1 (local: %2, remote: %3)")
                                 .arg(quoted(name), group.value(QStringLiteral("id")).toString())
                                 .arg(sent.remoteId.value_or(0)));
                if (onProgress) onProgress(SyncOperation::push, p + 1, n, name, QStringLiteral("Pushed: ") + name);
            } catch (const SyncRunEnded&) {
                throw;
            } catch (const std::exception& error) {
                // A closed connection fails the groups after this one too, so the push ends and
                // the watermark is not moved.
                if (!remote->is_open()) throw;
                AppLogger::e(QStringLiteral("Error pushing group %1").arg(quoted(name)), error);
                if (onProgress) onProgress(SyncOperation::push, p + 1, n, name, QStringLiteral("Error pushing: ") + name);
            }
        }
        // Called once per chunk, so a run is checked here between chunks and not between groups.
        SyncRun::checkpoint();
    }
    // Also reached when single groups failed or went without their coach; those still have
    // is_pushed = 0 and are selected next time.
    watermarks().update(WatermarkStore::Kind::push, start);
    AppLogger::i(QStringLiteral("=== GROUP PUSH SYNC END ==="));
}

// Sends one group now, whatever its is_pushed says, for a caller that needs its server id. False
// means it is already being sent, does not exist here or got no id. Other failures are thrown to
// the caller, unlike in pullSingleGroup.
bool PostgresGroupSyncService::pushSingleGroup(qint64 localId, bool pushCoach)
{
    AppLogger::d(QStringLiteral("Pushing single group: %1").arg(localId));
    if (inFlight_.contains(localId)) return false;
    // Calls can nest: an inner one with pushCoach false must not switch coach pushing off for the
    // outer one. Restore puts the old value back on return and on an exception.
    const bool wasPushingCoach = pushCoach_;
    pushCoach_ = pushCoach;
    const struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{pushCoach_, wasPushingCoach};
    const auto rows = db().connection().query("SELECT * FROM \"groups\" WHERE id = ?", {sql::SqlValue(localId)});
    if (rows.empty()) {
        AppLogger::w(QStringLiteral("Group not found: %1").arg(localId));
        return false;
    }
    const SyncRow group = sync_sql::toSyncRow(rows.front());
    inFlight_.insert(localId);
    try {
        const auto remote = openTenantConnection();
        const Sent sent = sendGroup(*remote, group);
        markSent(group, sent);
        inFlight_.remove(localId);
        // True also when the group went without its coach: it has a server id that others can
        // refer to, while markSent has left it unsent.
        return sent.remoteId.has_value();
    } catch (...) {
        inFlight_.remove(localId);
        throw;
    }
}

}  // namespace orvo

#include "moc_postgres_group_sync_service.cpp"
