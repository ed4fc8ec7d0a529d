// The guarded side of BaseSyncService: what a pushed row is based on, the
// field-by-field merge of a row the server changed since, the conflict
// records, and the pull's keeping of unsent local fields.
#include "app/services/sync/base_sync_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/services/sync/push_copy.h"
#include "app/services/sync/push_mark.h"
#include "app/services/sync/sync_conflict_store.h"
#include "app/services/sync/sync_merge_rules.h"
#include "app/services/sync/sync_sql.h"
#include "base/sqlite/transaction.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <pqxx/transaction>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace orvo {

using namespace sync_merge;

namespace {

QString textArray(const QStringList& names)
{
    QStringList quoted;
    for (const QString& n : names) quoted << QLatin1Char('"') + n + QLatin1Char('"');
    return QLatin1Char('{') + quoted.join(QLatin1Char(',')) + QLatin1Char('}');
}

// A field a new row was made without: nothing, or blank text. A column's
// declared default is a value like any other (a switch off, a draft): taking
// the server's in its place would undo what this device chose.
bool unset(const sql::SqlValue& value)
{
    if (value.type() == sql::SqlValue::Type::null) return true;
    return value.type() == sql::SqlValue::Type::text && value.text().trimmed().isEmpty();
}

QStringList localNames(const QList<SyncColumn>& columns)
{
    QStringList names;
    for (const SyncColumn& c : columns) names << c.local;
    return names;
}

QVariantList rowValues(const pqxx::row& r, int width)
{
    QVariantList values;
    for (int i = 0; i < width; ++i) values << sync_values::fromRemote(r[i]);
    return values;
}

// The record of a field both sides changed: the value `push` says won, the other kept beside it.
SyncConflict conflictOf(const QString& table, const QString& id, const QString& column, bool push,
                        const sql::SqlValue& mine, const sql::SqlValue& theirs, qint64 mineAt, qint64 theirsAt,
                        const FieldEdit& edit, const SyncDevice& device)
{
    SyncConflict conflict;
    conflict.table = table;
    conflict.rowId = id;
    conflict.column = column;
    const QString otherName = edit.name.isEmpty() ? QStringLiteral("another device") : edit.name;
    conflict.keptValue = shown(push ? mine : theirs);
    conflict.lostValue = shown(push ? theirs : mine);
    conflict.keptDevice = push ? device.name : otherName;
    conflict.lostDevice = push ? otherName : device.name;
    conflict.keptAt = fromMs(push ? mineAt : theirsAt);
    conflict.lostAt = fromMs(push ? theirsAt : mineAt);
    return conflict;
}

// A row deleted on one side while the other side edited it. The two are
// weighed as one field both changed would be: the later on the server's
// clock wins (at the same instant the one already on the server stays), and
// the other is kept in a conflict record on the row's deletion. Either way
// the edited fields stay on the row, so an undeletion brings them back.
struct DeletionMeeting {
    bool met = false;
    bool mineDeletes = false;  // this device deletes it; the server holds another device's edit
    bool deletionWins = true;
    sql::SqlValue deletedAt;   // the deletion's stamp, as the local row keeps it
    qint64 deleteAtMs = 0;
    qint64 editAtMs = 0;
    FieldEdit other;           // the other side's change
};

const QString kDeletedAt = QStringLiteral("deleted_at");

// One field of a row both sides hold: what each side has, whether the server
// changed it too, and when each side last did.
struct FieldCall {
    sql::SqlValue mine;
    sql::SqlValue theirs;
    bool equal = false;  // nothing to merge: the two hold one value
    bool skip = false;
    bool changedThere = false;
    qint64 mineAt = 0;
    qint64 theirsAt = 0;
    FieldEdit edit;
};

// Columns merged as one (SyncTableConfig::mergedTogether): a change recorded
// for one member is a change of them all, at its time, from the values the
// row holds.
PendingRow withGroups(PendingRow pending, const QList<QStringList>& groups, const SyncRow& row)
{
    for (const QStringList& group : groups) {
        std::optional<qint64> at;
        for (const QString& column : group)
            if (const auto change = pending.fields.constFind(column); change != pending.fields.constEnd())
                at = std::max(at.value_or(change->changedAt), change->changedAt);
        if (!at) continue;
        for (const QString& column : group)
            if (!pending.fields.contains(column) && row.contains(column))
                pending.fields.insert(column, FieldChange{sync_values::toLocal(row.value(column)), *at});
    }
    return pending;
}

// Where the server changed a member of a group, one side's values go whole:
// every member that differs is weighed at the group's latest times.
void weighTogether(QHash<QString, FieldCall>& calls, const QList<QStringList>& groups)
{
    for (const QStringList& group : groups) {
        bool changedThere = false;
        qint64 mineAt = 0;
        qint64 theirsAt = 0;
        for (const QString& column : group) {
            const auto call = calls.constFind(column);
            if (call == calls.constEnd() || call->equal) continue;
            changedThere = changedThere || (!call->skip && call->changedThere);
            mineAt = std::max(mineAt, call->mineAt);
            theirsAt = std::max(theirsAt, call->theirsAt);
        }
        if (!changedThere) continue;
        for (const QString& column : group) {
            const auto call = calls.find(column);
            if (call == calls.end() || call->equal) continue;
            call->skip = false;
            call->changedThere = true;
            call->mineAt = mineAt;
            call->theirsAt = theirsAt;
        }
    }
}

DeletionMeeting meetDeletion(const QList<SyncColumn>& columns, const QStringList& tracked, const SyncRow& row,
                             const PushStatement& statement, const SyncRow& server, const PendingRow& pending,
                             const QJsonObject& edits, qint64 serverUpdatedMs, const QString& deviceId)
{
    const QStringList& keep = statement.keepOnUpdate;
    DeletionMeeting m;
    const auto deletion = std::find_if(columns.begin(), columns.end(), [](const SyncColumn& c) { return c.local == kDeletedAt; });
    if (pending.empty() || deletion == columns.end() || !tracked.contains(kDeletedAt)) return m;
    const sql::SqlValue mine = sync_values::toLocal(row.value(kDeletedAt));
    const sql::SqlValue theirs = sync_values::toLocal(server.value(kDeletedAt));
    if (unset(mine) == unset(theirs)) return m;
    const auto change = pending.fields.constFind(kDeletedAt);
    m.mineDeletes = !unset(mine);
    if (m.mineDeletes != (change != pending.fields.constEnd())) return m;
    const auto mineOwn = [&deviceId](const FieldEdit& e) { return !e.by.isEmpty() && e.by == deviceId; };
    if (!m.mineDeletes && mineOwn(editOf(edits, deletion->remote))) return m;
    for (int i = 0; i < columns.size(); ++i) {
        const SyncColumn& c = columns[i];
        if (c.local == kDeletedAt || !tracked.contains(c.local) || keep.contains(c.remote)) continue;
        // As the merge compares: the local value, or the form it is sent in.
        const sql::SqlValue theirs = sync_values::toLocal(server.value(c.local));
        if (same(sync_values::toLocal(row.value(c.local)), theirs) ||
            same(sync_values::toLocal(statement.params.value(i)), theirs))
            continue;
        const auto here = pending.fields.constFind(c.local);
        // The edit is the other side's: one this device did not make (deleting), or made (the other deleted).
        if (m.mineDeletes == (here != pending.fields.constEnd())) continue;
        // Only another device's recorded edit: not what the server works out itself (a product's stock).
        const FieldEdit e = editOf(edits, c.remote);
        if (m.mineDeletes && (e.by.isEmpty() || mineOwn(e))) continue;
        const qint64 at = m.mineDeletes ? e.at.value_or(serverUpdatedMs) : onServerMs(here->changedAt);
        if (!m.met || at > m.editAtMs) {
            m.editAtMs = at;
            if (m.mineDeletes) m.other = e;
        }
        m.met = true;
    }
    if (!m.met) return m;
    if (m.mineDeletes) {
        m.deletedAt = mine;
        m.deleteAtMs = onServerMs(change->changedAt);
        m.deletionWins = m.deleteAtMs > m.editAtMs;
    } else {
        m.deletedAt = theirs;
        m.other = editOf(edits, deletion->remote);
        m.deleteAtMs = m.other.at.value_or(serverUpdatedMs);
        m.deletionWins = m.deleteAtMs >= m.editAtMs;
    }
    return m;
}

// The record of a deletion met by an edit: the side that won kept, the other beside it.
SyncConflict deletionConflict(const QString& table, const QString& id, const DeletionMeeting& m, const SyncDevice& device)
{
    const bool mineWins = m.mineDeletes == m.deletionWins;
    const sql::SqlValue live;
    if (m.mineDeletes)
        return conflictOf(table, id, kDeletedAt, mineWins, m.deletedAt, live, m.deleteAtMs, m.editAtMs, m.other, device);
    return conflictOf(table, id, kDeletedAt, mineWins, live, m.deletedAt, m.editAtMs, m.deleteAtMs, m.other, device);
}

}  // namespace

ChangeTracking BaseSyncService::tracking() const
{
    return ChangeTracking(db_.connection(), config_->localTableName);
}

void BaseSyncService::ensureTracking()
{
    if (trackingEnsured_ || !localColumns().contains(QStringLiteral("is_pushed"))) return;
    QStringList columns;
    for (const SyncColumn& c : config_->columns)
        if (localColumns().contains(c.local)) columns << c.local;
    tracking().ensure(entityName_, columns);
    trackingEnsured_ = true;
}

push_copy::RowGuard BaseSyncService::guardFor(const PushItem& item) const
{
    push_copy::RowGuard guard;
    const QString id = item.row.value(QStringLiteral("id")).toString();
    const auto pending = pending_.constFind(id);
    if (pending != pending_.constEnd() && !pending->empty()) {
        guard.mark = pending->baseMark;
        guard.xmin = pending->baseXmin;
        const std::string edits = editsJson(item.row, *pending);
        if (!edits.empty()) guard.edits = edits;
    } else if (const auto mark = marks_.constFind(id); mark != marks_.constEnd()) {
        // Unsent with no field recorded: over this device's own last push only.
        guard.mark = *mark;
    }
    if (!item.statement.keepOnUpdate.isEmpty()) guard.keep = textArray(item.statement.keepOnUpdate).toStdString();
    return guard;
}

std::string BaseSyncService::editsJson(const SyncRow& row, const PendingRow& recorded) const
{
    const PendingRow pending = withGroups(recorded, config_->mergedTogether, row);
    QJsonObject edits;
    for (const SyncColumn& c : config_->columns) {
        const auto change = pending.fields.constFind(c.local);
        if (change == pending.fields.constEnd()) continue;
        edits.insert(c.remote, editBy(onServerMs(change->changedAt), device_ ? device_->id : QString(),
                                      device_ ? device_->name : QString()));
    }
    if (edits.isEmpty()) return {};
    return QJsonDocument(edits).toJson(QJsonDocument::Compact).toStdString();
}

SyncRow BaseSyncService::remoteRowMap(const QVariantList& values) const
{
    SyncRow row;
    for (int i = 0; i < config_->columns.size(); ++i) {
        const SyncColumn& column = config_->columns[i];
        QVariant value = i < values.size() ? values[i] : QVariant();
        if (value.typeId() == QMetaType::QString && config_->base64Columns && config_->base64Columns->contains(column.local)) {
            const auto decoded =
                QByteArray::fromBase64Encoding(value.toString().toLatin1().replace('\n', QByteArray()).replace('\r', QByteArray()),
                                               QByteArray::AbortOnBase64DecodingErrors);
            value = decoded ? QVariant(*decoded) : QVariant();
        }
        row.insert(column.local, value);
    }
    return row;
}

void BaseSyncService::settleSent(const PushItem& item, std::optional<qint64> mark)
{
    settleMarked(item, markPushed(item), mark);
}

void BaseSyncService::settleMarked(const PushItem& item, bool marked, std::optional<qint64> mark)
{
    const QString id = item.row.value(QStringLiteral("id")).toString();
    if (marked) {
        if (pending_.contains(id))
            tracking().sent(id, mark);
        else if (mark)
            marksToNote_.emplace_back(id, *mark);  // noted together when the batch's marks commit
        return;
    }
    // Edited here while it went up: what was sent is the new base of what is still unsent.
    QHash<QString, sql::SqlValue> sent;
    const auto pending = pending_.constFind(id);
    if (pending != pending_.constEnd())
        for (auto it = pending->fields.constBegin(); it != pending->fields.constEnd(); ++it)
            sent.insert(it.key(), sync_values::toLocal(item.row.value(it.key())));
    tracking().rebased(id, sent, mark);
}

void BaseSyncService::mergeRow(pqxx::connection& remote, PushItem& item)
{
    const PushSql& p = pushSql();
    const int width = int(config_->columns.size());
    const int idAt = int(p.remoteNames.indexOf(QStringLiteral("id")));
    const QString id = item.statement.pushId->toString();
    const PendingRow pending = withGroups(tracking().pendingFor(id), config_->mergedTogether, item.row);
    if (!device_) device_ = SyncDevice::of(db_.connection());
    const QString columns = getSelectColumns() + QStringLiteral(", sync_xid, sync_edits::text");
    const auto valuesOf = [width](const pqxx::row& r) { return rowValues(r, width); };
    pqxx::work tx(remote);
    const pqxx::result current =
        sync_sql::exec(tx, QStringLiteral("SELECT %1 FROM %2 WHERE id = $1 FOR UPDATE").arg(columns, config_->remoteTable),
                       {sync_values::toRemoteParam(item.statement.params.value(idAt))});
    if (current.empty()) {
        insertMerged(tx, item, columns, pending);
        return;
    }
    QHash<QString, sql::SqlValue> sent;
    SyncRow server = remoteRowMap(valuesOf(current[0]));
    if (config_->serverValuesAsLocal) server = config_->serverValuesAsLocal(std::move(server));
    qint64 mark = current[0][width].as<long long>();
    const QJsonObject edits = current[0][width + 1].is_null()
                                  ? QJsonObject()
                                  : QJsonDocument::fromJson(QByteArray(current[0][width + 1].c_str())).object();
    const auto serverUpdated = sync_values::parseRemoteDate(server.value(QStringLiteral("updated_at")));
    const qint64 serverUpdatedMs = serverUpdated ? serverUpdated->toMSecsSinceEpoch() : 0;
    const sql::SqlValue localStamp = sync_values::toLocal(item.row.value(QStringLiteral("updated_at")));
    const qint64 localUpdated = localStamp.type() == sql::SqlValue::Type::integer ? localStamp.integer() : 0;
    const QStringList tracked = ChangeTracking::trackedColumns(localNames(config_->columns));
    // A row made here and never sent that meets the server's row of its id
    // (two devices made one row apart): the two have no common base, so a
    // field only one side filled in is that side's, and only a field both
    // filled in differently is a conflict.
    const QString plain = ChangeTracking::plainName(config_->localTableName);
    const bool bothNew = pending.empty() && !db_.connection().queryValue(
                                                "SELECT 1 FROM sync_row_marks WHERE table_name = ? AND row_id = ?", {plain, id});
    QStringList sets;
    sync_sql::RemoteParams params{sync_values::toRemoteParam(item.statement.params.value(idAt))};
    QJsonObject newEdits;
    std::vector<SyncConflict> conflicts;
    const DeletionMeeting deletion = meetDeletion(config_->columns, tracked, item.row, item.statement, server, pending,
                                                  edits, serverUpdatedMs, device_->id);
    // One field's side of the merge: what each side holds, whether the
    // server changed it too, and when each side last did.
    const auto assess = [&](int i) {
        const SyncColumn& c = config_->columns[i];
        FieldCall f;
        f.mine = sync_values::toLocal(item.row.value(c.local));
        f.theirs = sync_values::toLocal(server.value(c.local));
        // What this device sends (a push default for an empty field, the
        // server's text of a value) is what its own earlier push left there:
        // the same value, whatever form the local row keeps it in.
        f.equal = same(f.mine, f.theirs) || same(sync_values::toLocal(item.statement.params.value(i)), f.theirs);
        f.skip = f.equal;
        if (f.skip) return f;
        const auto change = pending.fields.constFind(c.local);
        const bool changedHere = change != pending.fields.constEnd();
        f.edit = editOf(edits, c.remote);
        const bool lastEditMine = !f.edit.by.isEmpty() && f.edit.by == device_->id;
        // Nothing recorded for the whole row (written before the tracking, or
        // sent before and its mark lost): every differing field is a change of both.
        f.skip = (!changedHere && !pending.empty()) || (bothNew && unset(f.mine));
        const bool filledHereOnly = bothNew && unset(f.theirs);
        f.changedThere = (!changedHere || !same(f.theirs, change->base)) && !lastEditMine && !filledHereOnly;
        f.mineAt = onServerMs(changedHere ? change->changedAt : localUpdated);
        f.theirsAt = f.edit.at.value_or(serverUpdatedMs);
        return f;
    };
    QHash<QString, FieldCall> calls;
    for (int i = 0; i < width; ++i) {
        const SyncColumn& c = config_->columns[i];
        if (!tracked.contains(c.local) || item.statement.keepOnUpdate.contains(c.remote)) continue;
        if (c.local == kDeletedAt && deletion.met) {
            // This side's action wins: its deletion goes up, or its edit undeletes the row.
            const bool mineWins = deletion.mineDeletes == deletion.deletionWins;
            if (mineWins) {
                sets << QStringLiteral("%1 = $%2").arg(c.remote).arg(params.size() + 1);
                params.push_back(deletion.mineDeletes ? sync_values::toRemoteParam(item.statement.params.value(i))
                                                      : std::optional<std::string>());
                sent.insert(c.local, deletion.mineDeletes ? deletion.deletedAt : sql::SqlValue());
                newEdits.insert(c.remote, editBy(deletion.mineDeletes ? deletion.deleteAtMs : deletion.editAtMs,
                                                 device_->id, device_->name));
            }
            conflicts.push_back(deletionConflict(plain, id, deletion, *device_));
            continue;
        }
        calls.insert(c.local, assess(i));
    }
    weighTogether(calls, config_->mergedTogether);
    for (int i = 0; i < width; ++i) {
        const SyncColumn& c = config_->columns[i];
        const auto call = calls.constFind(c.local);
        if (call == calls.constEnd() || call->skip) continue;
        bool push = true;
        if (call->changedThere) {
            // The later edit wins; at the same instant the one already on the server stays.
            push = call->mineAt > call->theirsAt;
            conflicts.push_back(conflictOf(plain, id, c.local, push, call->mine, call->theirs, call->mineAt,
                                           call->theirsAt, call->edit, *device_));
        }
        if (!push) continue;
        sets << QStringLiteral("%1 = $%2").arg(c.remote).arg(params.size() + 1);
        params.push_back(sync_values::toRemoteParam(item.statement.params.value(i)));
        sent.insert(c.local, call->mine);
        newEdits.insert(c.remote, editBy(call->mineAt, device_->id, device_->name));
    }
    // An edit brings the row back: what its deletion took comes back with it
    // on the server, where that went up already (before or in this push).
    const bool revived = deletion.met && !deletion.deletionWins;
    if (revived && config_->revivedOnServer) {
        std::optional<std::string> stamp;
        if (deletion.mineDeletes)
            for (int i = 0; i < width; ++i)
                if (config_->columns[i].local == kDeletedAt) stamp = sync_values::toRemoteParam(item.statement.params.value(i));
        config_->revivedOnServer(tx, sync_values::toRemoteParam(item.statement.params.value(idAt)).value_or(""), stamp);
    }
    QVariantList values = valuesOf(current[0]);
    if (!sets.isEmpty()) {
        sets << QStringLiteral("sync_edits = coalesce(sync_edits, '{}'::jsonb) || $%1::jsonb").arg(params.size() + 1);
        params.push_back(QJsonDocument(newEdits).toJson(QJsonDocument::Compact).toStdString());
        const pqxx::result updated = sync_sql::exec(
            tx, QStringLiteral("UPDATE %1 SET %2 WHERE id = $1 RETURNING %3").arg(config_->remoteTable, sets.join(QStringLiteral(", ")), columns),
            params);
        values = valuesOf(updated[0]);
        mark = updated[0][width].as<long long>();
    }
    // The server's record names the row by the server's id, which every device maps to its own.
    const QString serverId = QString::fromStdString(sync_values::toRemoteParam(item.statement.params.value(idAt)).value_or(""));
    for (SyncConflict& conflict : conflicts) {
        conflict.rowId = serverId;
        recordOnServer(tx, conflict);
        conflict.rowId = id;
    }
    tx.commit();
    sql::Transaction local(db_.connection());
    storeMerged(values, mark, item, sent);
    // The deletion made here lost: what it took here comes back before it goes up.
    if (revived && deletion.mineDeletes && config_->revivedHere) config_->revivedHere(id, deletion.deletedAt);
    SyncConflictStore store(db_.connection());
    for (const SyncConflict& conflict : conflicts) store.record(conflict);
    local.commit();
}

void BaseSyncService::insertMerged(pqxx::work& tx, PushItem& item, const QString& columns, const PendingRow& pending)
{
    const PushSql& p = pushSql();
    const int width = int(config_->columns.size());
    QStringList holders;
    for (int i = 0; i < width; ++i) holders << QLatin1Char('$') + QString::number(i + 1);
    const pqxx::result inserted = sync_sql::exec(
        tx, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (id) DO NOTHING RETURNING %4")
                .arg(config_->remoteTable, p.remoteNames.join(QStringLiteral(", ")), holders.join(QStringLiteral(", ")), columns),
        sync_sql::remoteParams(item.statement.params));
    if (inserted.empty()) throw std::runtime_error("the row was written on the server by another device meanwhile");
    const QVariantList values = rowValues(inserted[0], width);
    const qint64 mark = inserted[0][width].as<long long>();
    tx.commit();
    QHash<QString, sql::SqlValue> sent;
    for (auto it = pending.fields.constBegin(); it != pending.fields.constEnd(); ++it)
        sent.insert(it.key(), sync_values::toLocal(item.row.value(it.key())));
    storeMerged(values, mark, item, sent);
}

void BaseSyncService::storeMerged(const QVariantList& serverValues, qint64 mark, const PushItem& item,
                                  const QHash<QString, sql::SqlValue>& sent)
{
    const QString id = item.row.value(QStringLiteral("id")).toString();
    SyncRow row = remoteRowMap(serverValues);
    if (config_->mapRemoteRow) {
        const auto mapped = config_->mapRemoteRow(row);
        if (!mapped) {
            tracking().rebased(id, sent, mark);
            return;
        }
        row = *mapped;
    }
    // The local row takes the server's result only while it is as the push read it.
    const UpsertSql& u = upsertSql();
    QStringList sets;
    sql::Args args;
    for (const QString& n : u.names) {
        if (n == QLatin1String("id")) continue;
        sets << QLatin1Char('"') + n + QStringLiteral("\" = ?");
        args.push_back(sync_values::toLocal(row.value(n)));
    }
    if (u.mark) sets << QStringLiteral("is_pushed = 1");
    for (const QString& flag : config_->clearedAfterPush.value_or(QStringList{}))
        if (!u.names.contains(flag)) sets << QLatin1Char('"') + flag + QStringLiteral("\" = 0");
    QStringList where{QStringLiteral("id = ?")};
    args.push_back(sync_sql::localId(item.row.value(QStringLiteral("id"))));
    for (auto it = item.row.constBegin(); it != item.row.constEnd(); ++it) {
        if (it.key() == QLatin1String("id") || it.key() == QLatin1String("is_pushed")) continue;
        where << QLatin1Char('"') + it.key() + QStringLiteral("\" IS ?");
        args.push_back(sync_values::toLocal(it.value()));
    }
    push_mark::beforeMark(db_.connection(), ChangeTracking::plainName(config_->localTableName),
                          item.row.value(QStringLiteral("id")));
    const int written = db_.connection().execute(QStringLiteral("UPDATE \"%1\" SET %2 WHERE %3")
                                                     .arg(ChangeTracking::plainName(config_->localTableName),
                                                          sets.join(QStringLiteral(", ")),
                                                          where.join(QStringLiteral(" AND ")))
                                                     .toStdString(),
                                                 args);
    if (written > 0) {
        tracking().sent(id, mark);
        return;
    }
    tracking().rebased(id, sent, mark);
    if (item.row.contains(QStringLiteral("updated_at")))
        push_mark::keepUnsent(db_.connection(), ChangeTracking::plainName(config_->localTableName),
                              item.row.value(QStringLiteral("id")));
}

bool BaseSyncService::rebaseUnsent(const SyncRow& pulled)
{
    const QVariant id = pulled.value(QStringLiteral("id"));
    PendingRow pending = tracking().pendingFor(id.toString());
    if (pending.empty()) return false;
    const auto local = localRow(config_->localTableName, id);
    if (!local) return false;
    pending = withGroups(std::move(pending), config_->mergedTogether, *local);
    // Deleted here while edited elsewhere: the row stays as this device has
    // it, so its push sees the other side's edit and weighs it against the deletion.
    if (pending.fields.contains(kDeletedAt) && local->contains(kDeletedAt) &&
        !unset(sync_values::toLocal(local->value(kDeletedAt))) && unset(sync_values::toLocal(pulled.value(kDeletedAt))))
        return true;
    SyncRow row = pulled;
    for (auto it = pending.fields.constBegin(); it != pending.fields.constEnd(); ++it)
        if (local->contains(it.key())) row.insert(it.key(), local->value(it.key()));
    // Deleted elsewhere while edited here: not deleted here until the push
    // weighs the deletion against the edit.
    if (local->contains(kDeletedAt) && unset(sync_values::toLocal(local->value(kDeletedAt))))
        row.insert(kDeletedAt, local->value(kDeletedAt));
    applyMappedRow(row);
    // Still unsent: the push that follows merges it against the server's row.
    // What only this file keeps of the row (a count made by hand, the stock
    // shown) is this device's too: what the pull derived for it is undone.
    QSet<QString> synced;
    for (const SyncColumn& c : config_->columns) synced.insert(c.local);
    QStringList sets{QStringLiteral("is_pushed = 0")};
    sql::Args args;
    for (auto it = local->constBegin(); it != local->constEnd(); ++it) {
        if (synced.contains(it.key()) || it.key() == QLatin1String("is_pushed") || it.key() == QLatin1String("id") ||
            !localColumns().contains(it.key()))
            continue;
        sets << QLatin1Char('"') + it.key() + QStringLiteral("\" = ?");
        args.push_back(sync_values::toLocal(it.value()));
    }
    args.push_back(sync_sql::localId(id));
    db_.connection().execute(QStringLiteral("UPDATE \"%1\" SET %2 WHERE id = ?")
                                 .arg(ChangeTracking::plainName(config_->localTableName), sets.join(QStringLiteral(", ")))
                                 .toStdString(),
                             args);
    return true;
}

void BaseSyncService::fetchConflicts(pqxx::connection& remote)
{
    fetchRecords(remote, db_.connection(), ChangeTracking::plainName(config_->localTableName), config_->localRowId);
}

}  // namespace orvo
