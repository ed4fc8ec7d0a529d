// The rows a push reads, the statement sent for each, and the referenced rows
// pushed first so a reference arrives with its server id.
#include "app/services/sync/base_sync_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/table_info.h"
#include "app/services/sync/push_copy.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/sync_sql.h"
#include "app/services/sync/sync_run.h"

#include <QMap>
#include <QMutex>

#include <pqxx/connection>
#include <pqxx/transaction>

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace orvo {

namespace {

// Guards the map below, which every service in the process shares, from lookup through scan to
// insert.
QMutex dateCacheMutex;
// Keyed by local table name. An empty set is stored as well, so a table without date columns is
// scanned only once.
QMap<QString, QSet<QString>> dateColumnsCache;

// Rows whose push is under way on this thread ("table|id"): a reference
// cycle among unpushed rows ends here instead of recursing.
thread_local QSet<QString> rowsInFlight;

// Holds a row's key in the set for the guard's lifetime, and drops it on an exception too, so a
// failed push can't leave the row blocked. The set keeps no count: a second guard on the same key
// would clear it early, and so would a copy, hence the deleted copy operations.
class InFlight {
public:
    explicit InFlight(QString key) : key_(std::move(key)) { rowsInFlight.insert(key_); }
    ~InFlight() { rowsInFlight.remove(key_); }
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;

private:
    QString key_;
};

// Binary values come in two shapes, a byte array or a list of numbers, one per byte.
bool isBytes(const QVariant& v)
{
    return v.typeId() == QMetaType::QByteArray || v.typeId() == QMetaType::QVariantList;
}

// Each list element is narrowed to one byte, so the list 1, 2, 255 becomes 01 02 FF.
QByteArray bytesOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
    QByteArray out;
    for (const QVariant& b : v.toList()) out.append(char(b.toInt()));
    return out;
}

}  // namespace

std::vector<SyncRow> BaseSyncService::getLocalRecordsToPush(const std::optional<QDateTime>& pushWatermark)
{
    if (!config_) return {};
    // Dropping the watermark selects the shorter query below, so only rows with is_pushed = 0 are
    // read, however recently the others changed.
    const std::optional<QDateTime> watermark = config_->pushesUnsentOnly ? std::nullopt : pushWatermark;
    // Without a watermark (a first push) a row marked pushed came from the
    // server or went up before: sending it back would only mark it changed
    // there, and every other device would pull it again.
    const qint64 since = watermark ? watermark->toSecsSinceEpoch() : 0;
    // Both comparisons are strict and in whole seconds: with a watermark of 1000, a pushed row
    // stamped 1000 stays out and one stamped 1001 is read. Unpushed rows are read whatever their
    // stamp.
    auto statement = db_.connection().prepare(
        "SELECT * FROM " + config_->localTableName.toStdString() +
        (watermark ? " WHERE is_pushed = 0 OR updated_at > ? OR (deleted_at IS NOT NULL AND deleted_at > ?)"
                   : " WHERE is_pushed = 0"));
    // Only the watermark form has placeholders, two of them, both taking the same value.
    if (watermark) statement->bindAll({sql::SqlValue(since), sql::SqlValue(since)});
    std::vector<SyncRow> out;
    QStringList names;
    // The columns in the map's own order, so each goes in at the end without a search.
    std::vector<int> order;
    while (statement->step()) {
        // Names and order are worked out once, on the first row, and reused for the rest. Columns
        // id, name, age sort to age, id, name, so order becomes 0, 2, 1 after starting from the
        // positions age = 2, id = 0, name = 1: read it as 2, 0, 1.
        if (names.isEmpty()) {
            for (int i = 0; i < statement->columnCount(); ++i) names << statement->columnName(i);
            order.resize(std::size_t(names.size()));
            std::iota(order.begin(), order.end(), 0);
            std::sort(order.begin(), order.end(), [&names](int a, int b) { return names[a] < names[b]; });
        }
        SyncRow row;
        for (const int i : order) row.insert(row.cend(), names[i], sync_values::fromLocal(statement->columnValue(i)));
        if (isUnchangedPull(row)) continue;
        out.push_back(std::move(row));
    }
    return out;
}

// True when the row is marked pushed and its updated_at still equals the stamp held for its id.
// The query can pick up such a row because its stamp is past the watermark; a later edit that
// moves the stamp makes it count as changed again.
bool BaseSyncService::isUnchangedPull(const SyncRow& row) const
{
    if (pulledStamps_.isEmpty()) return false;
    const QVariant pushed = row.value(QStringLiteral("is_pushed"));
    if (!pushed.isValid() || pushed.toLongLong() != 1) return false;
    const auto stamp = pulledStamps_.constFind(row.value(QStringLiteral("id")).toString());
    if (stamp == pulledStamps_.constEnd()) return false;
    // Converted back to the local storage form so that it compares with the held stamp as an
    // integer. A row whose updated_at is missing or not an integer is treated as changed and gets
    // sent.
    const sql::SqlValue updated = sync_values::toLocal(row.value(QStringLiteral("updated_at")));
    return updated.type() == sql::SqlValue::Type::integer && updated.integer() == *stamp;
}

// Resolves the references first, which can push other rows through their own services, then builds
// the statement from the ids obtained. The guard covers that whole recursion and ends when the
// statement is ready, before it is sent. A configured builder replaces the default one but
// receives the same resolved ids.
PushStatement BaseSyncService::statementFor(const SyncRow& row)
{
    const InFlight guard(rowKey(row.value(QStringLiteral("id"))));
    const SyncRow foreignKeys = _buildForeignKeyMapForRecord(row);
    return config_->buildPushSql ? config_->buildPushSql(row, foreignKeys) : _buildPushSql(row, foreignKeys);
}

// Returns local column names. No table definition and no date columns both give nullopt, which
// makes pushSql() fall back to its two default stamps.
std::optional<QSet<QString>> BaseSyncService::_getDateColumnsFromSchema()
{
    if (!config_) return std::nullopt;
    QMutexLocker lock(&dateCacheMutex);
    auto cached = dateColumnsCache.constFind(config_->localTableName);
    if (cached == dateColumnsCache.constEnd()) {
        // Nothing is cached on this path, so a later call looks for the definition again.
        if (!config_->localTable) {
            AppLogger::e(QStringLiteral("Failed to auto-detect date columns for %1, using defaults")
                             .arg(config_->localTableName),
                         QStringLiteral("no local table definition"));
            return std::nullopt;
        }
        QSet<QString> found;
        for (const SyncColumn& c : config_->columns) {
            for (const sql::ColumnInfo& info : config_->localTable->columns) {
                // A column counts only if it is both synced and declared as a date-time in the
                // local table.
                if (c.local == QLatin1String(info.name) && info.kind == sql::ColumnKind::dateTime) found.insert(c.local);
            }
        }
        cached = dateColumnsCache.insert(config_->localTableName, found);
        if (!found.isEmpty()) {
            QStringList names(found.begin(), found.end());
            names.sort();
            AppLogger::i(QStringLiteral("Auto-detected date columns for %1 (from the local table definition): %2")
                             .arg(config_->localTableName, names.join(QStringLiteral(", "))));
        }
    }
    if (cached->isEmpty()) return std::nullopt;
    // The set is copied while the lock is still held, so the caller never reads the shared map.
    return *cached;
}

// Built on first use and kept for the life of the service, so later changes to the configuration
// don't reach it. Date columns come from the configuration, else from the table definition, else
// the two change stamps.
const BaseSyncService::PushSql& BaseSyncService::pushSql()
{
    if (pushSql_) return *pushSql_;
    PushSql p;
    if (config_->dateColumns)
        p.dates = *config_->dateColumns;
    else if (const auto detected = _getDateColumnsFromSchema())
        p.dates = *detected;
    else
        p.dates = {QStringLiteral("updated_at"), QStringLiteral("deleted_at")};
    p.base64 = config_->base64Columns.value_or(QSet<QString>{});
    p.defaults = config_->pushDefaults.value_or(QVariantMap{});
    QStringList holders, assignments;
    // One pass keeps names and placeholders in declared order, so $n belongs to columns[n - 1];
    // _buildPushSql fills its parameters by that rule. Columns id and name give "(id, name) VALUES
    // ($1, $2)" with "name = excluded.name" as the update.
    for (const SyncColumn& c : config_->columns) {
        p.remoteNames << c.remote;
        holders << QLatin1Char('$') + QString::number(holders.size() + 1);
        // The id is the conflict key, so on an update it is equal already and needs no assignment.
        if (c.remote != QLatin1String("id")) assignments << c.remote + QStringLiteral(" = excluded.") + c.remote;
    }
    p.sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (id) DO UPDATE SET %4")
                .arg(config_->remoteTable, p.remoteNames.join(QStringLiteral(", ")), holders.join(QStringLiteral(", ")),
                     assignments.join(QStringLiteral(", ")));
    p.assignments = assignments.join(QStringLiteral(", "));
    pushSql_ = std::move(p);
    return *pushSql_;
}

// Needs pushSql() to have run, since it reads and completes the cached pushSql_. The remote types
// are looked up because unnest can't infer the element types of bare parameters.
void BaseSyncService::describeRemoteColumns(pqxx::connection& remote)
{
    // The batch sends one array per column, typed as the column is.
    const QStringList parts = config_->remoteTable.split(QLatin1Char('.'));
    // "sales.orders" is looked up as table orders in schema sales, plain "orders" in schema
    // public.
    const QString schema = parts.size() > 1 ? parts.first() : QStringLiteral("public");
    pqxx::work tx(remote);
    // Positive attnum leaves out the system columns. format_type keeps the modifier, so a type
    // comes back as numeric(10,2) and can go straight into a cast.
    const pqxx::result types = sync_sql::exec(
        tx,
        QStringLiteral("SELECT a.attname, format_type(a.atttypid, a.atttypmod) FROM pg_attribute a "
                       "JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
                       "WHERE n.nspname = $1 AND c.relname = $2 AND a.attnum > 0 AND NOT a.attisdropped"),
        {schema.toStdString(), parts.last().toStdString()});
    tx.commit();
    QMap<QString, QString> byName;
    for (const auto& row : types) byName.insert(QString::fromUtf8(row[0].c_str()), QString::fromUtf8(row[1].c_str()));
    QStringList arrays;
    for (int i = 0; i < pushSql_->remoteNames.size(); ++i) {
        const QString type = byName.value(pushSql_->remoteNames[i]);
        // Without a type no cast can be written, so a configured column that the remote table
        // lacks stops the batch here, by name.
        if (type.isEmpty()) throw std::runtime_error("remote column missing: " + pushSql_->remoteNames[i].toStdString());
        // The first column with type uuid becomes "$1::uuid[]".
        arrays << QStringLiteral("$%1::%2[]").arg(i + 1).arg(type);
    }
    // unnest turns the n-th element of every array into one row. SELECT * matches columns by
    // position alone, so the arrays must keep the order of remoteNames.
    pushSql_->batchSql = QStringLiteral("INSERT INTO %1 (%2) SELECT * FROM unnest(%3) ON CONFLICT (id) DO UPDATE SET %4")
                             .arg(config_->remoteTable, pushSql_->remoteNames.join(QStringLiteral(", ")),
                                  arrays.join(QStringLiteral(", ")), pushSql_->assignments);
}

// Produces one parameter per configured column, then adjusts the statement for references held
// back and for insert-only columns. Date, default and base64 settings are looked up by local name,
// the SQL uses remote names.
PushStatement BaseSyncService::_buildPushSql(const SyncRow& row, const SyncRow& foreignKeys)
{
    if (!config_) return {};
    const PushSql& p = pushSql();
    PushStatement statement;
    statement.params.reserve(config_->columns.size());
    for (const SyncColumn& c : config_->columns) {
        // Order of choice: resolved server id, the row's own value, the default. A reference that
        // resolved to null therefore falls back to the local value here; the loop further down
        // blanks it only for references marked heldBackUntilSent.
        QVariant value = foreignKeys.value(c.local);
        if (!value.isValid() || value.isNull()) value = row.value(c.local);
        if ((!value.isValid() || value.isNull()) && p.defaults.contains(c.local)) value = p.defaults.value(c.local);
        // Runs after the defaults, so blank text in such a column is sent as null and not replaced
        // by its default.
        if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty() && config_->blankAsNone.contains(c.local))
            value = QVariant();
        const bool present = value.isValid() && !value.isNull();
        // Only raw bytes are encoded, for example 01 02 03 to "AQID"; a value that is already text
        // goes through unchanged.
        if (present && p.base64.contains(c.local) && isBytes(value)) value = QString::fromLatin1(bytesOf(value).toBase64());
        // Local integers and date-times both end up as date-times. Only updated_at and deleted_at
        // are then moved to the server's clock; other dates keep their own time.
        if (present && p.dates.contains(c.local)) {
            if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
                value = sync_values::fromLocalInteger(value.toLongLong());
            else if (value.typeId() == QMetaType::QDateTime)
                value = value.toDateTime().toUTC();
            // Change stamps go on the server's clock, the one newest-wins reads.
            if (value.typeId() == QMetaType::QDateTime &&
                (c.local == QLatin1String("updated_at") || c.local == QLatin1String("deleted_at")))
                value = sync_values::onServerClock(value.toDateTime());
        }
        // Nulls are appended too: skipping one would shift every later value onto the wrong
        // placeholder.
        statement.params << value;
    }
    statement.sql = p.sql;
    // A set pushId tells the sender to settle the row as sent; it is cleared below when a
    // reference is held back.
    statement.pushId = row.value(QStringLiteral("id"));
    statement.generic = true;
    // A flag that is missing or anything but 1 puts the column on the keep list.
    for (const auto& [column, flag] : config_->keptOnUpdateUnless) {
        const QVariant set = row.value(flag);
        if (!sync_values::present(set) || set.toLongLong() != 1) statement.keepOnUpdate << column;
    }
    const auto given = [](const QVariant& v) {
        return sync_values::present(v) && !(v.typeId() == QMetaType::QString && v.toString().isEmpty());
    };
    for (const auto& [column, ref] : config_->foreignKeys) {
        // Held back only when the row names a reference and no server id was found for it. If the
        // row points to local row 7 and 7 could not be pushed, the parameter becomes null and the
        // column is listed in heldBack.
        if (!ref.heldBackUntilSent || !given(row.value(column)) || given(foreignKeys.value(column))) continue;
        AppLogger::w(QStringLiteral("%1 %2: its %3 %4 has no server id yet - sent without it, pushed again next run")
                         .arg(entityName_, row.value(QStringLiteral("id")).toString(), ref.entityName,
                              row.value(column).toString()));
        // Undoes the fallback to the local value made above, so the local id isn't sent as a
        // reference.
        for (int i = 0; i < config_->columns.size(); ++i)
            if (config_->columns[i].local == column) statement.params[i] = QVariant();
        statement.heldBack << column;
        // Clearing both keeps pushSingle off the merge path and makes it record the row as held
        // back instead of settling it as sent.
        statement.generic = false;
        statement.pushId.reset();
    }
    // Has to follow the loop above, which finds parameters by column index; this call may drop
    // some and renumber the rest. It also sees the values already blanked.
    if (!config_->insertOnlyColumns.isEmpty()) withInsertOnly(statement);
    return statement;
}

// Rebuilds the statement so insert-only columns are written when the row is new but never
// overwritten on conflict. They are matched by remote name.
void BaseSyncService::withInsertOnly(PushStatement& statement) const
{
    QStringList names, holders, assignments;
    QVariantList params;
    for (int i = 0; i < config_->columns.size(); ++i) {
        const QString& remote = config_->columns[i].remote;
        const bool insertOnly = config_->insertOnlyColumns.contains(remote);
        // Left out altogether instead of sent as null, so an insert takes the server's column
        // default.
        if (insertOnly && !sync_values::present(statement.params[i])) continue;
        names << remote;
        // Numbered by the columns kept so far, leaving no gaps: with id, code, name and an empty
        // insert-only code, name becomes $2.
        holders << QLatin1Char('$') + QString::number(names.size());
        if (remote != QLatin1String("id") && !insertOnly) assignments << remote + QStringLiteral(" = excluded.") + remote;
        params << statement.params[i];
    }
    statement.sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (id) DO UPDATE SET %4")
                        .arg(config_->remoteTable, names.join(QStringLiteral(", ")), holders.join(QStringLiteral(", ")),
                             assignments.join(QStringLiteral(", ")));
    // Every column in the declared order: the engine may still guard and merge it like its own.
    statement.generic = statement.generic && params.size() == statement.params.size();
    // Moved only after the size comparison above, which needs both lists intact.
    statement.params = std::move(params);
}

// Sends one row, with the rows it refers to going first. True means the row was sent, not that it
// is marked pushed: a row with a held-back reference also returns true, which is why
// validateForeignKey reads the flag again. Standard exceptions are logged and become false.
bool BaseSyncService::pushSingle(const QVariant& localId)
{
    if (!config_ || !localId.isValid() || localId.isNull()) return false;
    try {
        guardThread();
        // Runs before the row is read, so local changes the hook makes are part of what is sent.
        if (config_->beforePush) config_->beforePush(localId);
        const auto remote = SyncConnection::open();
        const auto row = localRow(config_->localTableName, localId);
        if (!row) return false;
        // Building the statement may push referenced rows over connections of their own. That
        // happens before this row's transaction opens, so their commits come first.
        PushItem item{*row, statementFor(*row), true};
        const PushStatement& statement = item.statement;
        if (statement.sql.isEmpty()) return false;
        // The merge path takes only statements that still carry every column, have an id to settle
        // and no afterPush hook, and whose column count plus 4 fits the limit. Everything else
        // goes out as a plain upsert.
        if (statement.generic && statement.pushId && !config_->afterPush &&
            int(config_->columns.size()) + 4 <= push_copy::kMaxColumns) {
            if (!device_) device_ = SyncDevice::of(db_.connection());
            SyncConnection::ensureChangeMarks(*remote, config_->remoteTable);
            ensureTracking();
            mergeRow(*remote, item);
            return true;
        }
        {
            // The block closes the transaction before the local bookkeeping. If sending or
            // committing throws, that bookkeeping is skipped and the row isn't settled as sent.
            pqxx::work tx(*remote);
            sync_sql::exec(tx, statement.sql, sync_sql::remoteParams(statement.params));
            tx.commit();
        }
        if (statement.pushId) {
            // The hook takes the place of settleSent; the two never both run.
            if (config_->afterPush)
                config_->afterPush(*statement.pushId);
            else
                settleSent(item, std::nullopt);
        } else {
            (void)noteHeldBack(item);
        }
        return true;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("pushSingle(%1 id=%2) failed").arg(entityName_, localId.toString()), error);
        return false;
    }
}

// Returns false when nothing was held back. Otherwise records the columns under the row's id along
// with its local updated_at, or 0 if that isn't an integer.
bool BaseSyncService::noteHeldBack(const PushItem& item)
{
    if (item.statement.heldBack.isEmpty()) return false;
    const sql::SqlValue updated = sync_values::toLocal(item.row.value(QStringLiteral("updated_at")));
    tracking().heldBack(item.row.value(QStringLiteral("id")).toString(), item.statement.heldBack,
                        updated.type() == sql::SqlValue::Type::integer ? updated.integer() : 0);
    return true;
}

std::optional<SyncRow> BaseSyncService::localRow(const QString& table, const QVariant& id)
{
    if (!id.isValid() || id.isNull()) return std::nullopt;
    // A table name can't be a bound parameter, so it is joined into the text; the id is bound.
    const auto rows = db_.connection().query("SELECT * FROM " + table.toStdString() + " WHERE id = ? LIMIT 1",
                                             {sync_sql::localId(id)});
    if (rows.empty()) return std::nullopt;
    return sync_sql::toSyncRow(rows.front());
}

// A missing row, a null flag or an empty table name all count as not pushed.
bool BaseSyncService::isRowPushedInTable(const QString& table, const QVariant& id)
{
    if (table.isEmpty()) return false;
    const auto value = db_.connection().queryValue(
        "SELECT is_pushed FROM " + table.toStdString() + " WHERE id = ? LIMIT 1", {sync_sql::localId(id)});
    return value && value->type() == sql::SqlValue::Type::integer && value->integer() == 1;
}

// A column with no local reference gets no entry, while one that couldn't be resolved gets a null
// entry. _buildPushSql treats both as having no server id.
SyncRow BaseSyncService::_buildForeignKeyMapForRecord(const SyncRow& row)
{
    SyncRow map;
    if (!config_) return map;
    for (const auto& [column, ref] : config_->foreignKeys) {
        const QVariant value = row.value(column);
        if (!value.isValid() || value.isNull()) continue;
        BaseSyncService* target = nullptr;
        if (ref.fkEntityKey && !ref.fkEntityKey->isEmpty() && getSyncServiceForEntity_)
            target = getSyncServiceForEntity_(*ref.fkEntityKey);
        // The referenced entity's own service is preferred, since it knows its table, its id
        // column and how to push. The functions given in the reference itself serve only when
        // there is no such service.
        if (target && target->config() && !target->config()->localTableName.isEmpty()) {
            ForeignKeyRef resolved;
            const QString table = target->config()->localTableName;
            // The referenced row's server id: its local column sent as "id".
            QString serverId = QStringLiteral("id");
            for (const SyncColumn& c : target->config()->columns)
                if (c.remote == QLatin1String("id")) serverId = c.local;
            resolved.getId = [serverId](const SyncRow& r) { return r.value(serverId); };
            // This closes the recursion: the target's pushSingle resolves its own references in
            // turn, so a chain of unpushed rows is sent from the far end back.
            resolved.pushEntity = [target](const QVariant& id) { return target->pushSingle(id); };
            resolved.tableQuery = [this, table](const QVariant& id) { return localRow(table, id); };
            const auto v = validateForeignKey(ref.entityName, table, resolved, value);
            map.insert(column, v.value_or(QVariant()));
        } else if (ref.tableQuery && ref.getId) {
            const auto v = validateForeignKey(ref.entityName, ref.fkTableName, ref, value);
            map.insert(column, v.value_or(QVariant()));
        } else {
            AppLogger::w(QStringLiteral("Could not resolve FK params for %1 (fkEntityKey: %2) - skipping")
                             .arg(ref.entityName, ref.fkEntityKey.value_or(QStringLiteral("null"))));
            map.insert(column, QVariant());
        }
    }
    return map;
}

// Gives the server id to send for a local reference, pushing the referenced row first if needed.
// Every failure is logged and ends as nullopt, so a bad reference doesn't stop the row that holds
// it.
std::optional<QVariant> BaseSyncService::validateForeignKey(const QString& label, const QString& table,
                                                            const ForeignKeyRef& ref, const QVariant& value)
{
    const QString v = value.toString();
    try {
        const auto referenced = ref.tableQuery(value);
        if (!referenced) {
            AppLogger::w(QStringLiteral("Foreign key references non-existent %1 ID: %2").arg(label, v));
            return std::nullopt;
        }
        // With an empty table name the pushed check is skipped and the id is taken as it stands.
        if (!table.isEmpty() && !isRowPushedInTable(table, value)) {
            AppLogger::w(QStringLiteral("%1 (ID: %2) is not pushed in its table yet - attempting to push...").arg(label, v));
            if (!ref.pushEntity) {
                AppLogger::w(QStringLiteral("No pushEntity function provided for %1 %2 - continuing without reference")
                                 .arg(label, v));
                return std::nullopt;
            }
            // The key must have the form the guard in statementFor uses. If row 1 of a needs row 2
            // of b, which points back to row 1, "a|1" is in the set and row 2's statement is built
            // without that id.
            if (rowsInFlight.contains(table + QLatin1Char('|') + v)) {
                AppLogger::w(QStringLiteral("%1 %2 is being pushed already (reference cycle) - continuing without "
                                            "reference").arg(label, v));
                return std::nullopt;
            }
            bool pushed = false;
            // Caught here so the log names the failed push, not the check as a whole.
            try {
                pushed = ref.pushEntity(value);
            } catch (const std::exception& error) {
                AppLogger::e(QStringLiteral("Failed to push missing %1 to remote").arg(label), error);
                AppLogger::w(QStringLiteral("Cannot use %1 %2 - continuing without reference").arg(label, v));
                return std::nullopt;
            }
            // Both are needed: the push can report success while the row stays unmarked because
            // one of its own references was held back.
            if (pushed && isRowPushedInTable(table, value)) {
                // Read again: the push may have given the row its server id.
                const auto sent = ref.tableQuery(value);
                // Falls back to the copy read earlier if the row can no longer be found.
                const QVariant id = ref.getId(sent ? *sent : *referenced);
                AppLogger::i(QStringLiteral("Successfully pushed missing %1: id=%2").arg(label, id.toString()));
                return id;
            }
            AppLogger::w(QStringLiteral("%1 %2 still not pushed after attempt - continuing without reference").arg(label, v));
            return std::nullopt;
        }
        const QVariant id = ref.getId(*referenced);
        if (id.isValid() && !id.isNull()) return id;
        AppLogger::w(QStringLiteral("Foreign key %1 ID: %2 has no valid id from getId").arg(label, v));
        return std::nullopt;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error validating foreign key for %1 ID: %2").arg(label, v), error);
        return std::nullopt;
    }
}
}  // namespace orvo
