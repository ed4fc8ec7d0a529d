/*
 * Carries a parent row and its child rows between the local SQLite tables and the server's
 * PostgreSQL tables as one unit. For a push, reserveIds fills in missing server ids, sendChildren
 * writes the children inside the caller's remote transaction, and markSent settles the local rows.
 * The ids must be there first, because sendChildren reads each child's remote_id. For a pull,
 * localParent decides how much of an unsent local edit survives, and updateParent and
 * storeChildren write the rest. Both directions share the is_pushed flags and the parent's change
 * mark in sync_row_marks, which tells whether the server's row is still the one this device last
 * stored.
 */
#include "app/services/sync/child_tables.h"

#include "app/core/app_logger.h"
#include "app/services/sync/change_tracking.h"
#include "app/services/sync/integer_server_ids.h"
#include "app/services/sync/push_mark.h"
#include "app/services/sync/sync_device.h"
#include "app/services/sync/sync_merge_rules.h"
#include "app/services/sync/sync_values.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace orvo::child_tables {

namespace {

// An absent id becomes an empty optional, so it is bound as SQL NULL and not as an empty string,
// which a bigint column would refuse.
std::optional<std::string> idParam(const QVariant& id)
{
    if (!id.isValid() || id.isNull()) return std::nullopt;
    return id.toString().toStdString();
}

// Children as multi-row upserts: a few hundred to a statement, well under the
// server's limit of parameters. Unless `overwrite`, one the server has stays as it is there.
void writeChildren(pqxx::transaction_base& tx, const ChildTable& table, const QVariant& serverId,
                   const std::vector<const SyncRow*>& children, const ChildColumns& columns, bool overwrite)
{
    if (children.empty()) return;
    // 1200 children go out as three statements of 500, 500 and 200 rows.
    constexpr std::size_t kChildrenPerStatement = 500;
    QStringList names{QStringLiteral("id"), table.parentColumn};
    // columns.values must append exactly one parameter for each of these names, in the same order,
    // since the placeholders below are numbered from the list's size.
    names << columns.names;
    QStringList updates;
    // The id is the conflict key and is left out of the updates. The parent column is not, so an
    // overwritten child also takes the parent it has here.
    for (const QString& n : names.mid(1)) updates << n + QStringLiteral(" = EXCLUDED.") + n;
    const QString head =
        QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table.remoteTable, names.join(QStringLiteral(", ")));
    const QString tail = overwrite ? QStringLiteral(" ON CONFLICT (id) DO UPDATE SET %1").arg(updates.join(QStringLiteral(", ")))
                                   : QStringLiteral(" ON CONFLICT (id) DO NOTHING");
    const std::size_t width = std::size_t(names.size());
    for (std::size_t first = 0; first < children.size(); first += kChildrenPerStatement) {
        const std::size_t end = std::min(children.size(), first + kChildrenPerStatement);
        sync_sql::RemoteParams params;
        params.reserve((end - first) * width);
        QString values;
        for (std::size_t i = first; i < end; ++i) {
            values += i == first ? QStringLiteral("(") : QStringLiteral(", (");
            for (std::size_t k = 0; k < width; ++k) {
                if (k > 0) values += QStringLiteral(", ");
                // params still ends at the previous child while this child's placeholders are
                // written. With four columns the first child gets $1 to $4, and the second, with
                // params.size() at 4, gets $5 to $8. Appending the values before this loop would
                // shift every number.
                values += QLatin1Char('$') + QString::number(params.size() + k + 1);
            }
            values += QLatin1Char(')');
            const SyncRow& child = *children[i];
            params.push_back(idParam(child.value(QStringLiteral("remote_id"))));
            params.push_back(idParam(serverId));
            columns.values(child, params);
        }
        sync_sql::exec(tx, head + values + tail, params);
    }
}

// What the server's edit record of a row holds of other devices' edits.
struct OthersEdits {
    bool recorded = false;             // the row has a record of edits at all
    std::optional<qint64> latestMs;    // their latest edit (a merge's own stamp is none)
    QString name;                      // the device that made it
    bool childrenChanged = false;      // they changed the children since `baseXmin`
};

OthersEdits othersEdits(sql::Connection& local, const ChildTable& table, const QByteArray& text,
                        std::optional<qint64> baseXmin)
{
    OthersEdits out;
    const QJsonObject edits = QJsonDocument::fromJson(text).object();
    if (edits.isEmpty()) return out;
    out.recorded = true;
    const QString me = SyncDevice::of(local).id;
    for (auto it = edits.constBegin(); it != edits.constEnd(); ++it) {
        const sync_merge::FieldEdit e = sync_merge::editOf(edits, it.key());
        // An entry without a device id counts as another device's, so an unattributed edit is
        // still weighed. An entry without a time cannot be weighed and is passed over.
        if (it.key() == QLatin1String("_merged") || !e.at || (!e.by.isEmpty() && e.by == me)) continue;
        if (!out.latestMs || *e.at > *out.latestMs) {
            out.latestMs = *e.at;
            out.name = e.name;
        }
        if (it.key() != table.editKey) continue;
        // The transaction id that sendChildren put beside the edit. JSON numbers are read as
        // doubles, hence the cast.
        const qint64 xid = qint64(it.value().toObject().value(QStringLiteral("xid")).toDouble());
        // Everything below baseXmin had been pulled when the edit here began, so an equal id
        // already counts as unseen: with baseXmin 900, xid 900 or 905 means changed and 880 does
        // not. Without a base nothing is known to have been pulled, so the children count as
        // changed.
        out.childrenChanged = !baseXmin || xid >= *baseXmin;
    }
    return out;
}

// The mark the local parent was last stored or pushed at; none when there is no entry or it is not
// an integer. The table name is looked up unquoted, as ChangeTracking names its tables.
std::optional<qint64> storedMark(sql::Connection& local, const ChildTable& table, qint64 id)
{
    const auto mark = local.queryValue("SELECT mark FROM sync_row_marks WHERE table_name = ? AND row_id = ?",
                                       {ChangeTracking::plainName(table.localParentTable), QString::number(id)});
    if (!mark || mark->type() != sql::SqlValue::Type::integer) return std::nullopt;
    return mark->integer();
}

}  // namespace

// Records the server mark that the local copy now corresponds to. localParent compares it with the
// mark of a later pull to see whether the server's row has moved since.
void storedFrom(sql::Connection& local, const ChildTable& table, qint64 id, qint64 mark)
{
    ChangeTracking(local, table.localParentTable).noteMark(QString::number(id), mark);
}

// Moves the stored mark on after a push, but only if it is still the one the caller saw before. If
// a different mark was stored meanwhile, it is left alone and the answer is false. Two absent
// marks compare equal, so a parent never stored before gets its first one here. An `after` of 0 is
// what sendChildren answers when it has no mark.
bool pushedOver(sql::Connection& local, const ChildTable& table, qint64 id, std::optional<qint64> before, qint64 after)
{
    if (after == 0 || storedMark(local, table, id) != before) return false;
    storedFrom(local, table, id, after);
    return true;
}

// Gives each parent and child without a server id one from the server, and writes it both to the
// local tables and to the caller's rows. With the id stored before the push, a push tried again
// sends the same id and meets its own row in the upsert instead of making a second one.
void reserveIds(pqxx::connection& remote, sql::Connection& local, const ChildTable& table, std::vector<Family>& families)
{
    // Counted first, so one request covers all the families: two parents of which one is new, with
    // three and two new children, ask for 1 parent id and 5 child ids. The loop below must pick
    // rows by the same tests, or it would run past the ids given.
    std::size_t parents = 0;
    std::size_t fresh = 0;
    for (const Family& f : families) {
        parents += f.serverId->isNull() ? 1 : 0;
        for (const SyncRow& child : *f.children) fresh += child.value(QStringLiteral("remote_id")).isNull() ? 1 : 0;
    }
    if (parents == 0 && fresh == 0) return;
    const auto ids = integer_ids::reserveIds(remote, {{table.remoteParentTable, parents}, {table.remoteTable, fresh}});
    const std::string setParent = "UPDATE " + table.localParentTable.toStdString() + " SET remote_id = ? WHERE id = ?";
    const std::string setChild = "UPDATE " + table.localTable.toStdString() + " SET remote_id = ? WHERE id = ?";
    const std::string forgetMark = "DELETE FROM sync_row_marks WHERE table_name = ? AND row_id = ?";
    // Opened only after the server has answered, so no local write transaction is held during the
    // network call.
    sql::Transaction tx(local);
    std::size_t nextParent = 0;
    std::size_t nextChild = 0;
    for (Family& f : families) {
        if (f.serverId->isNull()) {
            // ids[0] holds the parents' ids and ids[1] the children's, in the order of the request
            // above.
            const qint64 given = ids[0][nextParent++];
            *f.serverId = qlonglong(given);
            local.execute(setParent, {sql::SqlValue(given), sql::SqlValue(f.localId)});
            // A local id used before by a row since gone stored nothing of this one.
            local.execute(forgetMark, {ChangeTracking::plainName(table.localParentTable), QString::number(f.localId)});
        }
        for (SyncRow& child : *f.children) {
            if (!child.value(QStringLiteral("remote_id")).isNull()) continue;
            const qint64 given = ids[1][nextChild++];
            local.execute(setChild, {sql::SqlValue(given), sync_sql::localId(child.value(QStringLiteral("id")))});
            child.insert(QStringLiteral("remote_id"), qlonglong(given));
        }
    }
    tx.commit();
}

// Builds the edit entry that sendChildren stores under table.editKey: who changed the children,
// and when by the server's clock. The time is the latest stamp of the parent and its unsent
// children. Children already pushed are left out, as their stamps are not part of this edit.
std::string childrenEdit(const SyncRow& parent, const std::vector<SyncRow>& children, const QString& deviceId,
                         const QString& deviceName)
{
    // Device clock, ms (a local stamp is seconds or ms).
    const auto stamp = [](const SyncRow& row) -> qint64 {
        const sql::SqlValue v = sync_values::toLocal(row.value(QStringLiteral("updated_at")));
        return v.type() == sql::SqlValue::Type::integer ? sync_values::fromLocalInteger(v.integer()).toMSecsSinceEpoch() : 0;
    };
    qint64 latest = stamp(parent);
    for (const SyncRow& child : children)
        if (child.value(QStringLiteral("is_pushed")).toLongLong() != 1) latest = std::max(latest, stamp(child));
    // With no usable stamp at all the edit is dated now, since a time of 0 would lose to every
    // other edit.
    const qint64 at = latest > 0 ? sync_merge::onServerMs(latest) : sync_merge::serverNowMs();
    return QJsonDocument(sync_merge::editBy(at, deviceId, deviceName)).toJson(QJsonDocument::Compact).toStdString();
}

qint64 sendChildren(pqxx::transaction_base& tx, const ChildTable& table, const QVariant& serverId,
                    const std::vector<SyncRow>& children, const ChildColumns& columns, const std::string& edit)
{
    // Another device may have changed a child this one did not (goods received, a note): it stays.
    std::vector<const SyncRow*> changed, unchanged;
    // A row without an is_pushed value reads as 0 and goes with the changed ones.
    for (const SyncRow& child : children)
        (child.value(QStringLiteral("is_pushed")).toLongLong() == 1 ? unchanged : changed).push_back(&child);
    writeChildren(tx, table, serverId, changed, columns, true);
    writeChildren(tx, table, serverId, unchanged, columns, false);
    QStringList sent;
    // Every child is listed, changed or not, because the statement below deletes the server's
    // children of this parent that are missing from the list. An empty list deletes them all.
    for (const SyncRow& child : children) sent << QString::number(child.value(QStringLiteral("remote_id")).toLongLong());
    // One statement: children gone here go there, and the parent's row changes
    // where its children did (a child's updated_at is restamped with the
    // transaction's now() only where its values changed). The stamp is the
    // edit's own time, so a pull elsewhere weighs it against an edit made there.
    // It answers the parent's change mark after the push's writes (this
    // statement's, else the one the earlier statements of `tx` left).
    const pqxx::result r = sync_sql::exec(
        tx,
        QStringLiteral("WITH gone AS (DELETE FROM %1 WHERE %2 = $1 AND NOT (id = ANY($2::bigint[])) RETURNING 1), "
                       "stamped AS (UPDATE %3 SET sync_edits = coalesce(sync_edits, '{}'::jsonb) || jsonb_build_object('%4', "
                       "$3::jsonb || jsonb_build_object('xid', pg_current_xact_id()::text::bigint)) "
                       "WHERE id = $1 AND (EXISTS "
                       "(SELECT 1 FROM gone) OR EXISTS (SELECT 1 FROM %1 WHERE %2 = $1 AND updated_at = now())) "
                       "RETURNING sync_xid) "
                       "SELECT coalesce((SELECT sync_xid FROM stamped), (SELECT sync_xid FROM %3 WHERE id = $1))")
            .arg(table.remoteTable, table.parentColumn, table.remoteParentTable, table.editKey),
        {serverId.toString().toStdString(), ("{" + sent.join(QLatin1Char(',')) + "}").toStdString(), edit});
    // The parent's mark comes from RETURNING when the row was stamped, because a plain SELECT in
    // the same statement still sees the row as it was before the update. 0 stands for no mark, and
    // pushedOver then stores nothing.
    return r.empty() || r[0][0].is_null() ? 0 : r[0][0].as<long long>();
}

// Both statements take their parameters in one order: the names' values, the parent's local id,
// the child's server id. For names a and b the update reads "a = ?, b = ?, is_pushed = 1 WHERE"
// and so on, and the insert has 2 + 2 placeholders followed by the literal 1.
PullStatements pullStatements(const ChildTable& table, QStringList names)
{
    PullStatements p;
    const QString t = table.localTable;
    p.update = ("UPDATE " + t + " SET " + names.join(QStringLiteral(" = ?, ")) + " = ?, is_pushed = 1 WHERE " +
                table.parentColumn + " = ? AND remote_id = ?")
                   .toStdString();
    p.insert = ("INSERT INTO " + t + " (" + names.join(QStringLiteral(", ")) + ", " + table.parentColumn +
                ", remote_id, is_pushed) VALUES (" + QStringList(names.size() + 2, QStringLiteral("?")).join(QStringLiteral(", ")) +
                ", 1)")
                   .toStdString();
    p.names = std::move(names);
    return p;
}

// Makes the local children of one parent match the pulled ones: update by server id, insert where
// no row was updated, then delete what the server no longer has. Each child's values must come in
// the order of statements.names, as the two ids are appended behind them.
void storeChildren(sql::Connection& local, const ChildTable& table, const PullStatements& statements, qint64 parentId,
                   bool fresh, std::vector<PulledChild> children)
{
    const std::string t = table.localTable.toStdString();
    const std::string parent = table.parentColumn.toStdString();
    QStringList kept;
    for (PulledChild& child : children) {
        sql::Args& values = child.values;
        values.push_back(sql::SqlValue(parentId));
        values.push_back(sql::SqlValue(child.serverId));
        // A parent new here has no children here yet.
        if (fresh || local.execute(statements.update, values) == 0) local.execute(statements.insert, values);
        // Both statements above leave the row at is_pushed = 1, so the flag is taken back
        // afterwards. The parent is flagged too, or the child would not go up with the next push.
        if (child.keepsUnsent) {
            local.execute("UPDATE " + t + " SET is_pushed = 0 WHERE " + parent + " = ? AND remote_id = ?",
                          {sql::SqlValue(parentId), sql::SqlValue(child.serverId)});
            local.execute("UPDATE " + table.localParentTable.toStdString() + " SET is_pushed = 0 WHERE id = ?",
                          {sql::SqlValue(parentId)});
        }
        if (!fresh) kept << QString::number(child.serverId);
    }
    // Children made here and never sent have no server id: they stay.
    if (!fresh)
        local.execute("DELETE FROM " + t + " WHERE " + parent + " = ? AND remote_id IS NOT NULL" +
                          (kept.isEmpty() ? std::string()
                                          : " AND remote_id NOT IN (" + kept.join(QLatin1Char(',')).toStdString() + ")"),
                      {sql::SqlValue(parentId)});
}

// Decides what a pull may overwrite. An unknown parent gives no id, and one already pushed gives
// only the id. Otherwise the checks run from narrow to broad: keep single fields, keep the whole
// parent because the server's row has not moved, and last weigh the two edits by time.
LocalParent localParent(sql::Connection& local, const ChildTable& table, qint64 serverId,
                        const std::optional<QDateTime>& serverUpdated, const QByteArray& serverEdits,
                        std::optional<qint64> serverMark)
{
    const std::string parents = table.localParentTable.toStdString();
    const std::string children = table.localTable.toStdString();
    const std::string parent = table.parentColumn.toStdString();
    // The parent's edit time is the later of its own stamp and those of its unsent children.
    // SQLite's max of two arguments is null if either is, hence the coalesce around both.
    const auto rows = local.query("SELECT id, max(coalesce(updated_at, 0), coalesce((SELECT max(c.updated_at) FROM " + children +
                                      " c WHERE c." + parent + " = " + parents + ".id AND c.is_pushed = 0), 0)), is_pushed FROM " +
                                      parents + " WHERE remote_id = ? LIMIT 1",
                                  {sql::SqlValue(serverId)});
    LocalParent here;
    if (rows.empty()) return here;
    here.id = rows.front().valueAt(0).integer();
    if (rows.front().valueAt(2).integer() == 1) return here;
    const PendingRow pending = ChangeTracking(local, table.localParentTable).pendingFor(QString::number(*here.id));
    const bool unsentChildren = local.queryValue("SELECT count(*) FROM " + children + " WHERE " + parent +
                                                     " = ? AND is_pushed = 0",
                                                 {sql::SqlValue(*here.id)})
                                    ->integer() > 0;
    // Field by field is possible only when the parent's own fields are the whole edit. With unsent
    // children the parent and its children are kept or replaced together further down.
    if (!pending.empty() && !unsentChildren) {
        for (auto it = pending.fields.constBegin(); it != pending.fields.constEnd(); ++it) here.keepLocal.insert(it.key());
        // The local stamp stays with the kept fields, so the row still carries the time of the
        // unsent edit.
        here.keepLocal.insert(QStringLiteral("updated_at"));
        return here;
    }
    // The test for serverMark comes first because two absent marks would compare equal and keep
    // the local row with nothing to show for it.
    if (serverMark && storedMark(local, table, *here.id) == serverMark) {
        // The server's row is still the one stored here before the edit: made over it, not beside it.
        AppLogger::i(QStringLiteral("Kept the unsent edit of %1 %2: made over the server's version (mark %3).")
                         .arg(table.localParentTable)
                         .arg(*here.id)
                         .arg(*serverMark));
        here.keepWhole = true;
        return here;
    }
    const OthersEdits theirs = othersEdits(local, table, serverEdits, pending.baseXmin);
    const std::optional<qint64> serverEditedMs = theirs.latestMs;
    // Filled in before the outcome is known, so the caller learns of the other device's edit
    // whichever side wins.
    here.theirsMs = theirs.latestMs.value_or(0);
    here.childrenChangedThere = theirs.childrenChanged;
    here.theirsName = theirs.name;
    const auto localUpdated = sync_values::localDate(sync_values::fromLocal(rows.front().valueAt(1)));
    if (localUpdated) here.editedMs = sync_merge::onServerMs(localUpdated->toMSecsSinceEpoch());
    // As a field is weighed at a push: the later edit wins, at one instant the server's stays.
    const bool wins = theirs.recorded && localUpdated ? !serverEditedMs || here.editedMs > *serverEditedMs
                                                      : sync_values::unsentLocalEditWins(localUpdated, serverUpdated);
    if (!wins) {
        // Tells the caller that unsent children here are about to be replaced by the server's.
        here.replaced = unsentChildren;
        return here;
    }
    AppLogger::i(QStringLiteral("Skipped update for %1 %2: local version is newer (local: %3, remote: %4).")
                     .arg(table.localParentTable)
                     .arg(*here.id)
                     .arg(localUpdated->toUTC().toString(Qt::ISODate),
                          serverEditedMs ? QDateTime::fromMSecsSinceEpoch(*serverEditedMs, Qt::UTC).toString(Qt::ISODate)
                          : serverUpdated ? serverUpdated->toUTC().toString(Qt::ISODate)
                                          : QString()));
    here.keepWhole = true;
    return here;
}

// Writes the pulled values except the columns in `keepLocal` and `leave`; `values` runs parallel
// to `names`. Both sets skip a column, but only `keepLocal` means there is something left to send,
// so only it makes the row unsent again.
void updateParent(sql::Connection& local, const ChildTable& table, qint64 id, const QStringList& names,
                  const sql::Args& values, const QSet<QString>& keepLocal, const QSet<QString>& leave)
{
    QStringList sets;
    sql::Args kept;
    for (int i = 0; i < names.size(); ++i) {
        if (keepLocal.contains(names[i]) || leave.contains(names[i])) continue;
        sets << names[i] + QStringLiteral(" = ?");
        kept.push_back(values[std::size_t(i)]);
    }
    kept.push_back(sql::SqlValue(id));
    const std::string parents = table.localParentTable.toStdString();
    // Written with is_pushed = 1 so that change tracking takes it for the sync's own write and
    // does not record the server's values as local edits. The flag is lowered in a separate
    // statement that touches no synchronised column.
    local.execute("UPDATE " + parents + " SET " + sets.join(QStringLiteral(", ")).toStdString() + ", is_pushed = 1 WHERE id = ?",
                  kept);
    if (!keepLocal.isEmpty()) local.execute("UPDATE " + parents + " SET is_pushed = 0 WHERE id = ?", {sql::SqlValue(id)});
}

// Marks the rows as pushed where they are still as they were read, and returns the local ids of
// the children that are not. `parentMarked` must point to a bool, as it is always written.
QSet<QString> markSent(sql::Connection& local, const ChildTable& table, const SyncRow& parent,
                       const std::vector<SyncRow>& children, bool* parentMarked)
{
    // A child edited meanwhile keeps its parent unsent too, since only unsent parents are pushed.
    QSet<QString> unmarked;
    for (const SyncRow& child : children)
        if (!push_mark::markIfUnchanged(local, table.localTable, child)) unmarked.insert(child.value(QStringLiteral("id")).toString());
    *parentMarked = unmarked.isEmpty() && push_mark::markIfUnchanged(local, table.localParentTable, parent);
    if (!unmarked.isEmpty()) push_mark::keepUnsent(local, table.localParentTable, parent.value(QStringLiteral("id")));
    return unmarked;
}

}  // namespace orvo::child_tables
