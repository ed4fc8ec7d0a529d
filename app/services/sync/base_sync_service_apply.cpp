// Applying a pulled row here: the plain and mapped upserts, and the local
// rows not yet sent that a pulled row must not overwrite or duplicate.
#include "app/services/sync/base_sync_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/sql_error.h"
#include "base/sqlite/transaction.h"
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_sql.h"

#include <QSet>

#include <stdexcept>

namespace orvo {

std::optional<QDateTime> BaseSyncService::_applyRemoteRow(const QVariantList& values)
{
    if (!config_) return std::nullopt;
    std::optional<QDateTime> changed;
    applyRow(values, &changed);
    return changed;
}

BaseSyncService::ApplyOutcome BaseSyncService::applyRow(const QVariantList& values,
                                                        std::optional<QDateTime>* changeDate)
{
    if (!config_->mapRemoteRow && (!config_->base64Columns || config_->base64Columns->isEmpty()))
        return applyPlainRow(values, changeDate);
    SyncRow row;
    for (int i = 0; i < config_->columns.size(); ++i) {
        const SyncColumn& column = config_->columns[i];
        QVariant value = i < values.size() ? values[i] : QVariant();
        if (value.typeId() == QMetaType::QString && config_->base64Columns &&
            config_->base64Columns->contains(column.local)) {
            // Line breaks are the server's own encode() layout, not a fault of the text.
            const auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1().replace('\n', QByteArray()).replace('\r', QByteArray()),
                                                                QByteArray::AbortOnBase64DecodingErrors);
            if (decoded) {
                value = *decoded;
            } else {
                AppLogger::w(QStringLiteral("Failed to decode base64 for %1: invalid base64 text").arg(column.local));
                value = QVariant();
            }
        }
        row.insert(column.local, value);
    }
    SyncRow chosen = row;
    if (config_->mapRemoteRow) {
        const auto mapped = config_->mapRemoteRow(row);
        *changeDate = sync_values::changeDate(row);
        if (!mapped) {
            // Held back (a parent not here yet): the next pull offers it again.
            AppLogger::i(QStringLiteral("Remote %1 row held back by its mapping; retried next pull").arg(entityName_));
            return ApplyOutcome::heldBack;
        }
        chosen = *mapped;
    }
    *changeDate = sync_values::changeDate(chosen);
    if (!config_->mapRemoteRow && !pullingIntoEmpty_ && adoptUnsentByKey(chosen)) return ApplyOutcome::skipped;
    const QVariant id = chosen.value(QStringLiteral("id"));
    const auto remoteDate = sync_values::parseRemoteDate(chosen.value(QStringLiteral("updated_at")));
    if (const auto kept = keepUnsent(chosen, id, remoteDate)) return *kept;
    applyMappedRow(chosen);
    return ApplyOutcome::stored;
}

const BaseSyncService::PlainColumns& BaseSyncService::plainColumns()
{
    if (plain_) return *plain_;
    PlainColumns p;
    const auto last = [this](const QString& local) {
        int at = -1;
        for (int i = 0; i < config_->columns.size(); ++i)
            if (config_->columns[i].local == local) at = i;
        return at;
    };
    p.id = last(QStringLiteral("id"));
    p.updatedAt = last(QStringLiteral("updated_at"));
    p.deletedAt = last(QStringLiteral("deleted_at"));
    for (const QString& n : upsertSql().names) p.argument.push_back(last(n));
    plain_ = std::move(p);
    return *plain_;
}

BaseSyncService::ApplyOutcome BaseSyncService::applyPlainRow(const QVariantList& values,
                                                             std::optional<QDateTime>* changeDate)
{
    // A row stored as received: its values go to the statement by position,
    // without the name-keyed row the mapped path builds (most of a pulled
    // row's cost before its write).
    const PlainColumns& at = plainColumns();
    static const QVariant none;
    const auto value = [&](int i) -> const QVariant& { return i >= 0 && i < values.size() ? values[i] : none; };
    const auto remoteDate = sync_values::parseRemoteDate(value(at.updatedAt));
    if (changeDate) *changeDate = sync_values::maxDate(remoteDate, sync_values::parseRemoteDate(value(at.deletedAt)));
    const QVariant& id = value(at.id);
    if (!pullingIntoEmpty_ && config_->localConflictColumns) {
        SyncRow row;
        for (int i = 0; i < config_->columns.size(); ++i) row.insert(config_->columns[i].local, value(i));
        if (adoptUnsentByKey(row)) return ApplyOutcome::skipped;
    }
    if (!pullingIntoEmpty_ && localRowUnsent(id)) {
        SyncRow row;
        for (int i = 0; i < config_->columns.size(); ++i) row.insert(config_->columns[i].local, value(i));
        if (const auto kept = keepUnsent(row, id, remoteDate)) return *kept;
        applyMappedRow(row);
        return ApplyOutcome::stored;
    }
    sql::Args args;
    args.reserve(at.argument.size());
    for (const int i : at.argument) args.push_back(sync_values::toLocal(value(i)));
    try {
        db_.connection().execute(upsertSql().upsert, args);
    } catch (const sql::SqlError&) {
        // The rare refusals (a clash on another unique key) take the named path.
        SyncRow row;
        for (int i = 0; i < config_->columns.size(); ++i) row.insert(config_->columns[i].local, value(i));
        applyMappedRow(row);
        return ApplyOutcome::stored;
    }
    if (upsertSql().mark && keepPulledStamps_) {
        const sql::SqlValue stamp = sync_values::toLocal(value(at.updatedAt));
        if (stamp.type() == sql::SqlValue::Type::integer) pulledStamps_.insert(id.toString(), stamp.integer());
    }
    return ApplyOutcome::stored;
}

bool BaseSyncService::localRowUnsent(const QVariant& id)
{
    if (!id.isValid() || id.isNull() || !localColumns().contains(QStringLiteral("is_pushed"))) return false;
    const auto value = db_.connection().queryValue(
        "SELECT is_pushed FROM " + config_->localTableName.toStdString() + " WHERE id = ?", {sync_sql::localId(id)});
    return value && value->type() == sql::SqlValue::Type::integer && value->integer() == 0;
}

bool BaseSyncService::adoptUnsentByKey(const SyncRow& pulled)
{
    if (!config_->localConflictColumns || !localColumns().contains(QStringLiteral("is_pushed"))) return false;
    const QVariant id = pulled.value(QStringLiteral("id"));
    if (!id.isValid() || id.isNull()) return false;
    const std::string table = config_->localTableName.toStdString();
    QStringList where;
    sql::Args args;
    for (const QString& column : *config_->localConflictColumns) {
        if (column == QLatin1String("id")) return false;
        const QVariant value = pulled.value(column);
        if (!value.isValid() || value.isNull()) return false;
        where << column + QStringLiteral(" = ?");
        args.push_back(sync_values::toLocal(value));
    }
    sql::Connection& c = db_.connection();
    const auto held = c.queryValue("SELECT id FROM " + table + " WHERE " + where.join(QStringLiteral(" AND ")).toStdString() +
                                       " AND is_pushed = 0 LIMIT 1",
                                   args);
    if (!held || held->type() == sql::SqlValue::Type::null) return false;
    const QString old = held->text();
    const sql::SqlValue localId = sync_sql::localId(id);
    if (localId.type() != sql::SqlValue::Type::text) return false;
    const QString target = localId.text();
    if (old == target || c.queryValue("SELECT 1 FROM " + table + " WHERE id = ?", {target})) return false;
    // The key's row is one row on both sides: what this device saved under
    // its own id is an edit of the server's row. Nothing recorded of its
    // fields stays, so the merge weighs it as a new row meeting another: a
    // field filled in on one side only is kept, and one filled in
    // differently on both is the later edit, the other recorded. A row other
    // rows refer to by its local id keeps it, as before.
    for (const ChildKeyRef& child : uuidSyncChildFkRefs().value_or(QList<ChildKeyRef>{}))
        if (c.queryValue("SELECT 1 FROM " + child.table.toStdString() + " WHERE " + child.column.toStdString() +
                             " = ? LIMIT 1",
                         {old}))
            return false;
    sql::Savepoint savepoint(c);
    try {
        c.execute("UPDATE " + table + " SET id = ? WHERE id = ?", {target, old});
    } catch (const sql::SqlError& error) {
        AppLogger::w(QStringLiteral("Local %1 row %2 keeps its id: %3")
                         .arg(config_->localTableName, old, QString::fromUtf8(error.what())));
        return false;
    }
    const QString name = ChangeTracking::plainName(config_->localTableName);
    c.execute("DELETE FROM sync_changes WHERE table_name = ? AND row_id IN (?, ?)", {name, old, target});
    c.execute("DELETE FROM sync_row_marks WHERE table_name = ? AND row_id = ?", {name, old});
    savepoint.release();
    AppLogger::i(QStringLiteral("Local %1 row %2 holds the key of the server's %3; merged as that row")
                     .arg(config_->localTableName, old, target));
    return true;
}

std::optional<BaseSyncService::ApplyOutcome> BaseSyncService::keepUnsent(const SyncRow& pulled, const QVariant& id,
                                                                         const std::optional<QDateTime>& remoteDate)
{
    if (pullingIntoEmpty_ || !localRowUnsent(id)) return std::nullopt;
    // The fields changed here stay as they are; the rest takes the server's.
    if (rebaseUnsent(pulled)) return ApplyOutcome::stored;
    // A row this device made and never sent (a new row meeting the server's
    // of its id or key): every field it filled in is this device's edit, so
    // it stays unsent and the push weighs each one against the server's (one
    // side's only is kept; both, the later kept and the other recorded).
    // Taking the server's whole row here
    // would drop it without a trace, or not, by whether this pull saw it.
    if (!db_.connection().queryValue("SELECT 1 FROM sync_row_marks WHERE table_name = ? AND row_id = ?",
                                     {ChangeTracking::plainName(config_->localTableName), id.toString()}))
        return ApplyOutcome::skipped;
    // Nothing known of which fields changed (an edit from before the
    // tracking): the whole row as the later of the two, on the server's clock.
    if (remoteDate && sync_values::unsentLocalEditWins(getLocalUpdatedAt(id), remoteDate)) return ApplyOutcome::skipped;
    return std::nullopt;
}

std::optional<QDateTime> BaseSyncService::getLocalUpdatedAt(const QVariant& id)
{
    if (!config_ || !id.isValid() || id.isNull()) return std::nullopt;
    const auto value = db_.connection().queryValue(
        "SELECT updated_at FROM " + config_->localTableName.toStdString() + " WHERE id = ?", {sync_sql::localId(id)});
    if (!value) return std::nullopt;
    return sync_values::localDate(sync_values::fromLocal(*value));
}

bool BaseSyncService::isLocalRowPushed(const QVariant& id)
{
    if (!localColumns().contains(QStringLiteral("is_pushed"))) return false;
    return isRowPushedInTable(config_->localTableName, id);
}

const BaseSyncService::UpsertSql& BaseSyncService::upsertSql()
{
    if (upsert_) return *upsert_;
    UpsertSql u;
    for (const SyncColumn& c : config_->columns) u.names << c.local;
    for (const QString& extra : config_->pulledLocalColumns.value_or(QStringList{}))
        if (!u.names.contains(extra)) u.names << extra;
    // A row just received equals the server's: it is not pushed back.
    u.mark = localColumns().contains(QStringLiteral("is_pushed")) && !u.names.contains(QStringLiteral("is_pushed"));
    QStringList assignments, sets;
    for (const QString& n : u.names) {
        assignments << n + QStringLiteral(" = excluded.") + n;
        sets << n + QStringLiteral(" = ?");
    }
    const QString markSet = u.mark ? QStringLiteral(", is_pushed = 1") : QString();
    const QStringList target = config_->localConflictColumns.value_or(QStringList{QStringLiteral("id")});
    u.insert = QStringLiteral("INSERT INTO %1 (%2%3) VALUES (%4%5)")
                   .arg(config_->localTableName, u.names.join(QStringLiteral(", ")),
                        u.mark ? QStringLiteral(", is_pushed") : QString(),
                        QStringList(u.names.size(), QStringLiteral("?")).join(QStringLiteral(", ")),
                        u.mark ? QStringLiteral(", 1") : QString())
                   .toStdString();
    u.upsert = u.insert + QStringLiteral(" ON CONFLICT (%1) DO UPDATE SET %2%3")
                              .arg(target.join(QStringLiteral(", ")), assignments.join(QStringLiteral(", ")), markSet)
                              .toStdString();
    u.updateSets = sets.join(QStringLiteral(", ")) + markSet;
    upsert_ = std::move(u);
    return *upsert_;
}

void BaseSyncService::applyMappedRow(const SyncRow& row)
{
    if (!config_) return;
    const UpsertSql& u = upsertSql();
    sql::Args args;
    args.reserve(u.names.size());
    for (const QString& n : u.names) args.push_back(sync_values::toLocal(row.value(n)));
    try {
        db_.connection().execute(u.upsert, args);
        notePulled(row);
        return;
    } catch (const sql::SqlError& error) {
        const QString text = QString::fromUtf8(error.what());
        const QString lower = text.toLower();
        if (!lower.contains(QLatin1String("on conflict")) && !lower.contains(QLatin1String("primary key")) &&
            !lower.contains(QLatin1String("unique constraint")))
            throw;
        const QStringList match = config_->uuidMatchColumns.value_or(QStringList{});
        bool allPresent = !match.isEmpty();
        for (const QString& m : match) allPresent = allPresent && row.value(m).isValid() && !row.value(m).isNull();
        if (allPresent) {
            AppLogger::w(QStringLiteral("ON CONFLICT/UNIQUE failed for %1, applying UUID match (UPDATE by %2). Error: %3")
                             .arg(config_->localTableName, match.join(QStringLiteral(", ")), text));
            QStringList conditions;
            sql::Args updateArgs = args;
            for (const QString& m : match) {
                conditions << m + QStringLiteral(" = ?");
                updateArgs.push_back(sync_values::toLocal(row.value(m)));
            }
            db_.connection().execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                         .arg(config_->localTableName, u.updateSets, conditions.join(QStringLiteral(" AND ")))
                                         .toStdString(),
                                     updateArgs);
            notePulled(row);
            return;
        }
        AppLogger::w(QStringLiteral("ON CONFLICT failed for %1, falling back to DELETE + INSERT. Error: %2")
                         .arg(config_->localTableName, text));
        // Both or neither: a failed insert keeps the old row.
        sql::Savepoint savepoint(db_.connection());
        db_.connection().execute("DELETE FROM " + config_->localTableName.toStdString() + " WHERE id = ?",
                                 {sync_sql::localId(row.value(QStringLiteral("id")))});
        db_.connection().execute(u.insert, args);
        savepoint.release();
        notePulled(row);
    }
}

void BaseSyncService::notePulled(const SyncRow& row)
{
    if (!upsertSql().mark || !keepPulledStamps_) return;
    const sql::SqlValue stamp = sync_values::toLocal(row.value(QStringLiteral("updated_at")));
    if (stamp.type() != sql::SqlValue::Type::integer) return;
    // A new row of a table with its own local ids took one just now.
    const QVariant id = row.value(QStringLiteral("id"));
    pulledStamps_.insert(id.isValid() && !id.isNull() ? id.toString() : QString::number(db_.connection().lastInsertRowId()),
                         stamp.integer());
}

}  // namespace orvo
