/*
 * Translates between local row ids and server ids in both directions of a sync. apply() installs
 * hooks in a table's configuration: before a push, unsent rows get a server id by natural key or
 * from the sequence; during a pull, server ids in the row and its references are turned into local
 * ids. The link between the two sides is the remote_id column, which both directions read and
 * write. holdBackUnsentReferences() and pullOne() cover references whose row is still missing on
 * one side.
 */
#include "app/services/sync/integer_server_ids.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/services/sync/base_sync_service.h"
#include "app/services/sync/change_tracking.h"
#include "app/services/sync/school_sync_support.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/sync_sql.h"
#include "app/services/sync/sync_values.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"

#include <pqxx/nontransaction>
#include <pqxx/transaction>

#include <memory>

namespace orvo::integer_ids {

namespace {

// Integers pass straight through; anything else is read as trimmed decimal text. " 42 " gives 42,
// while "4.5", an empty text and a null give none.
std::optional<qint64> integerOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) return v.toLongLong();
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// Zero counts as filled; an invalid or null value and an empty string do not.
bool filled(const QVariant& v)
{
    return v.isValid() && !v.isNull() && !(v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

// The arguments follow the placeholders: server id, the number text if the table has such a
// column, local id. Server id 57 writes remote_id 57 and number "57". is_pushed is not touched, so
// the row still counts as unsent.
void storeServerId(sql::Connection& c, const Keys& k, qint64 localId, qint64 serverId)
{
    const std::string number = k.numberColumn.isEmpty() ? std::string() : ", " + k.numberColumn.toStdString() + " = ?";
    sql::Args args{sql::SqlValue(serverId)};
    if (!k.numberColumn.isEmpty()) args.push_back(sql::SqlValue(QString::number(serverId)));
    args.push_back(sql::SqlValue(localId));
    c.execute("UPDATE " + k.localTable.toStdString() + " SET remote_id = ?" + number + " WHERE id = ?", args);
}

// The server row holding `row`'s natural key, unless a local row is that row already.
std::optional<qint64> serverRowOfKey(pqxx::connection& remote, sql::Connection& c, const Keys& k, const sql::ResultRow& row)
{
    if (k.naturalKey.isEmpty()) return std::nullopt;
    QStringList where;
    sync_sql::RemoteParams params;
    for (const QString& column : k.naturalKey) {
        QVariant value = sync_values::fromLocal(row.value(column));
        // The server knows the reference by its own id, so the local id is swapped for that row's
        // remote_id. If the referenced row has none yet, the value becomes null and the check
        // below ends the search.
        for (const Reference& ref : k.references)
            if (ref.column == column && filled(value))
                value = sync_values::fromLocal(
                    c.queryValue("SELECT remote_id FROM " + ref.table.toStdString() + " WHERE id = ?",
                                 {sql::SqlValue(value.toLongLong())})
                        .value_or(sql::SqlValue()));
        // A key with a gap identifies no row, and in SQL a comparison with null would not match
        // anyway.
        if (!filled(value)) return std::nullopt;
        if (k.keyToRemote) value = k.keyToRemote(column, value);
        where << QStringLiteral("%1 = $%2").arg(column).arg(params.size() + 1);
        // Added after its placeholder was numbered from the size of the list, so the first column
        // is $1 and the second $2.
        params.push_back(sync_values::toRemoteParam(value));
    }
    if (!k.keyCondition.isEmpty()) where << k.keyCondition;
    pqxx::read_transaction tx(remote);
    const auto found = sync_sql::exec(
        tx, QStringLiteral("SELECT id FROM %1 WHERE %2 LIMIT 1").arg(k.remoteTable, where.join(QStringLiteral(" AND "))),
        params);
    if (found.empty()) return std::nullopt;
    const qint64 id = found[0][0].as<long long>();
    // The server row already belongs to a local row. Returning none makes the caller reserve a
    // fresh id instead of giving two local rows the same one.
    if (localIdOf(c, k.localTable, id)) return std::nullopt;
    return id;
}

// Each unsent row without a server id gets one; one deleted before it was ever sent has nothing to send.
void assignIds(AppDatabase& db, const Keys& k, const std::optional<QVariant>& only)
{
    auto& c = db.connection();
    std::string sql = "SELECT * FROM " + k.localTable.toStdString() + " WHERE remote_id IS NULL AND is_pushed = 0";
    sql::Args args;
    if (only) {
        sql += " AND id = ?";
        args.push_back(sql::SqlValue(only->toLongLong()));
    }
    const auto rows = c.query(sql, args);
    std::shared_ptr<pqxx::connection> remote;
    // Rows of a table without a natural key match no server row: their ids come in one round trip.
    std::vector<qint64> unkeyed;
    for (const auto& row : rows) {
        const qint64 localId = row.value(QStringLiteral("id")).integer();
        if (row.value(QStringLiteral("deleted_at")).type() != sql::SqlValue::Type::null) {
            c.execute("UPDATE " + k.localTable.toStdString() + " SET is_pushed = 1 WHERE id = ?", {sql::SqlValue(localId)});
            // The change entry goes as well as the unsent mark, since both record something to
            // push. It is found by plain table name and local id as text.
            c.execute("DELETE FROM sync_changes WHERE table_name = ? AND row_id = ?",
                      {ChangeTracking::plainName(k.localTable), QString::number(localId)});
            continue;
        }
        if (k.naturalKey.isEmpty()) {
            unkeyed.push_back(localId);
            continue;
        }
        // Opened on first need, so a run that finds only deleted rows, or no rows, does not open a
        // connection here.
        if (!remote) remote = SyncConnection::open();
        // Each id is stored before the next row is looked at. If two local rows share the key of
        // server row 12, the first takes 12; the second then finds 12 taken and gets a reserved
        // id.
        std::optional<qint64> serverId = serverRowOfKey(*remote, c, k, row);
        if (!serverId) serverId = school_sync::reserveId(*remote, k.remoteTable);
        // Stored before the row goes: a lost acknowledgement sends the same row again.
        storeServerId(c, k, localId, *serverId);
        AppLogger::i(QStringLiteral("%1 %2 takes server id %3").arg(k.localTable).arg(localId).arg(*serverId));
    }
    if (unkeyed.empty()) return;
    if (!remote) remote = SyncConnection::open();
    // One table is asked for, so the front list is the whole answer. reserveIds() throws if the
    // count differs, which keeps ids[i] in range in the loop below.
    const std::vector<qint64> ids = reserveIds(*remote, {{k.remoteTable, unkeyed.size()}}).front();
    // Stored before the rows go, all or none.
    sql::Transaction tx(c);
    for (std::size_t i = 0; i < unkeyed.size(); ++i) storeServerId(c, k, unkeyed[i], ids[i]);
    tx.commit();
    AppLogger::i(QStringLiteral("%1: %2 rows take server ids %3..%4")
                     .arg(k.localTable)
                     .arg(unkeyed.size())
                     .arg(ids.front())
                     .arg(ids.back()));
}

// A local row holding a pulled row's natural key that is not yet that server row becomes it.
std::optional<qint64> adoptByKey(sql::Connection& c, const Keys& k, const SyncRow& pulled, qint64 serverId)
{
    // Without a natural key, a pulled row can only match through remote_id.
    if (k.naturalKey.isEmpty()) return std::nullopt;
    // A row deleted on the server holds no key: a live one here stays its own row.
    if (filled(pulled.value(QStringLiteral("deleted_at")))) return std::nullopt;
    QStringList where;
    sql::Args args;
    for (const QString& column : k.naturalKey) {
        const QVariant value = pulled.value(column);
        if (!filled(value)) return std::nullopt;
        where << column + QStringLiteral(" = ?");
        args.push_back(sync_values::toLocal(value));
    }
    if (!k.keyCondition.isEmpty()) where << k.keyCondition;
    // Candidates are rows without a server id and rows with unsent edits, even if those hold
    // another server id, which is then replaced. A row that has a server id and nothing unsent is
    // passed over.
    const auto local = c.query("SELECT id FROM " + k.localTable.toStdString() + " WHERE " +
                                   where.join(QStringLiteral(" AND ")).toStdString() +
                                   " AND (remote_id IS NULL OR is_pushed = 0) LIMIT 1",
                               args);
    if (local.empty()) return std::nullopt;
    const qint64 id = local.front().value(QStringLiteral("id")).integer();
    storeServerId(c, k, id, serverId);
    if (k.adoptedKeepsLocal) {
        // Stamped after the server row it becomes, so the merge that follows keeps it.
        const auto server = sync_values::parseRemoteDate(pulled.value(QStringLiteral("updated_at")));
        // One second past the server's stamp, so the edit is newer even if this device's clock is
        // behind: server 1000 and clock 990 give 1001, clock 1500 gives 1500. Without a server
        // date the clock decides.
        const qint64 after = server ? server->toSecsSinceEpoch() + 1 : 0;
        c.execute("UPDATE " + k.localTable.toStdString() + " SET updated_at = ?, is_pushed = 0 WHERE id = ?",
                  {sql::SqlValue(std::max(QDateTime::currentSecsSinceEpoch(), after)), sql::SqlValue(id)});
    }
    AppLogger::i(QStringLiteral("Local %1 %2 is the server's %3 (same key)").arg(k.localTable).arg(id).arg(serverId));
    return id;
}

}  // namespace

std::optional<qint64> localIdOf(sql::Connection& c, const QString& table, qint64 serverId)
{
    // The SQL text is a temporary that lives until the end of this statement, so the pointer is
    // valid only during the call.
    return school_sync::localInteger(c, ("SELECT id FROM " + table.toStdString() + " WHERE remote_id = ? LIMIT 1").c_str(),
                                     sql::SqlValue(serverId));
}

std::optional<qint64> serverIdOf(sql::Connection& c, const QString& table, qint64 localId)
{
    return school_sync::localInteger(c, ("SELECT remote_id FROM " + table.toStdString() + " WHERE id = ? LIMIT 1").c_str(),
                                     sql::SqlValue(localId));
}

// Two parallel arrays go out as text: two invoices and three lines become
// "{public.invoices,public.invoice_lines}" and "{2,3}". Names are not quoted inside the array, so
// they must hold no comma, brace or quote.
std::vector<std::vector<qint64>> reserveIds(pqxx::connection& remote, const std::vector<std::pair<QString, std::size_t>>& counts)
{
    QStringList tables, sizes;
    for (const auto& [table, count] : counts) {
        tables << table;
        sizes << QString::number(count);
    }
    // Sequences do not roll back: no transaction is needed. Each table's
    // sequence is looked up once and its ids come back as one array.
    pqxx::nontransaction tx(remote);
    // generate_series yields n rows for each table, and each row draws one nextval. OFFSET 0 keeps
    // the planner from merging the inner query, which would repeat the sequence lookup for every
    // id. i is the table's position, counted from 1.
    const pqxx::result rows = sync_sql::exec(
        tx,
        QStringLiteral("SELECT t.i, array_agg(nextval(t.seq)) FROM (SELECT i, n, pg_get_serial_sequence(name, 'id')::regclass "
                       "AS seq FROM unnest($1::text[], $2::int[]) WITH ORDINALITY AS u(name, n, i) OFFSET 0) t, "
                       "generate_series(1, t.n) GROUP BY t.i"),
        {(QLatin1Char('{') + tables.join(QLatin1Char(',')) + QLatin1Char('}')).toStdString(),
         (QLatin1Char('{') + sizes.join(QLatin1Char(',')) + QLatin1Char('}')).toStdString()});
    // A table asked for none has no row.
    std::vector<std::vector<qint64>> ids(counts.size());
    // The grouped rows have no promised order, so each is placed by its position i, less one for
    // the vector index.
    for (const auto& row : rows) {
        const QString text = QString::fromLatin1(row[1].c_str());
        std::vector<qint64>& table = ids.at(std::size_t(row[0].as<long long>() - 1));
        // The array arrives as text: "{12,13,14}" loses its braces and splits into three ids.
        for (const QString& part : text.mid(1, text.size() - 2).split(QLatin1Char(','), Qt::SkipEmptyParts))
            table.push_back(part.toLongLong());
    }
    // A table asked for zero ids passes, as its list stayed empty.
    for (std::size_t i = 0; i < counts.size(); ++i)
        if (ids[i].size() != counts[i].second) throw std::runtime_error("the server reserved fewer ids than asked");
    return ids;
}

void apply(SyncTableConfig& config, AppDatabase& db, Keys keys, SyncTableConfig::RowMapper then)
{
    // The hooks run long after this call returns. They share one copy of the keys but hold only a
    // pointer to the database, which must outlive the configuration.
    AppDatabase* database = &db;
    const auto k = std::make_shared<const Keys>(std::move(keys));
    QStringList extra = config.pulledLocalColumns.value_or(QStringList{});
    if (!extra.contains(QStringLiteral("id"))) extra << QStringLiteral("id");
    config.pulledLocalColumns = extra;
    // Each pulled row finds its local row by its server id, also while a pull fills the table.
    QSet<QString> kept = config.keptWhilePulling.value_or(QSet<QString>{});
    // The index is found by its name alone: table students must call it idx_students_remote_id for
    // this entry to match.
    kept.insert(QStringLiteral("idx_") + k->localTable + QStringLiteral("_remote_id"));
    config.keptWhilePulling = kept;
    if (k->fromRemote) config.serverValuesAsLocal = k->fromRemote;
    config.beforePush = [database, k](const std::optional<QVariant>& only) { assignIds(*database, *k, only); };
    // The server id comes and goes as text. One that is no integer, or that no local row holds,
    // gives none.
    config.localRowId = [database, k](const QString& serverId) -> std::optional<QString> {
        const auto remote = integerOf(serverId);
        const auto local = remote ? localIdOf(database->connection(), k->localTable, *remote) : std::nullopt;
        return local ? std::optional<QString>(QString::number(*local)) : std::nullopt;
    };
    config.mapRemoteRow = [database, k, then](const SyncRow& pulled) -> std::optional<SyncRow> {
        auto& c = database->connection();
        const auto serverId = integerOf(pulled.value(QStringLiteral("remote_id")));
        // Without this id the row could be neither matched nor linked, so it is an error and not a
        // row that waits.
        if (!serverId) throw std::runtime_error("a server row without an integer id");
        SyncRow row = k->fromRemote ? k->fromRemote(pulled) : pulled;
        for (const Reference& ref : k->references) {
            // Read from the pulled row, not from the converted one, so that the lookup works on
            // the server's own id even if fromRemote changed the column. An empty reference is
            // left as it is.
            const QVariant value = pulled.value(ref.column);
            if (!filled(value)) continue;
            const auto remoteRef = integerOf(value);
            const auto found = remoteRef ? localIdOf(c, ref.table, *remoteRef) : std::nullopt;
            if (!found) {
                AppLogger::w(QStringLiteral("%1 %2 waits for %3 %4").arg(k->localTable).arg(*serverId).arg(ref.table, value.toString()));
                // Leaving here, before any adoption by key, means a waiting row has changed
                // nothing in the local table.
                return std::nullopt;
            }
            row.insert(ref.column, *found);
        }
        auto local = localIdOf(c, k->localTable, *serverId);
        // Tried only after the server id finds nothing. It is given the converted row, whose
        // references are local ids by now, because it compares the key with local columns.
        if (!local) local = adoptByKey(c, *k, row, *serverId);
        row.insert(QStringLiteral("id"), local ? QVariant(*local) : QVariant());
        // A number sent by the server is kept. A missing one becomes the decimal server id, the
        // same text storeServerId() writes for rows created here.
        if (!k->numberColumn.isEmpty() && !filled(row.value(k->numberColumn)))
            row.insert(k->numberColumn, QString::number(*serverId));
        // Runs last, so the further mapping sees the local id, the local references and the number
        // in place.
        return then ? then(row) : std::optional<SyncRow>(row);
    };
}

SyncTableConfig::PushSqlBuilder holdBackUnsentReferences(std::function<PushStatement(const SyncRow&, const SyncRow&)> build,
                                                          QStringList columns)
{
    return [build = std::move(build), columns = std::move(columns)](const SyncRow& row, const SyncRow& fks) -> PushStatement {
        // No server id: a row deleted before it was ever sent has nothing to send.
        if (!filled(row.value(QStringLiteral("remote_id")))) return {};
        for (const QString& column : columns) {
            const QVariant local = row.value(column);
            const QVariant sent = fks.value(column);
            // Only a reference set here but without a server value holds the row back. One that is
            // empty on both sides is simply no reference and lets the row through.
            if (filled(local) && !filled(sent)) {
                AppLogger::w(QStringLiteral("Row %1 held back: its %2 %3 is not on the server yet")
                                 .arg(row.value(QStringLiteral("id")).toString(), column, local.toString()));
                return {};
            }
        }
        return build(row, fks);
    };
}

bool pullOne(BaseSyncService& service, AppDatabase& db, qint64 remoteId)
{
    const SyncTableConfig& c = *service.config();
    (void)service.pullSingle(QVariant(remoteId));
    // Success is judged by the local table and not by the result of the fetch, so a row that was
    // already here counts too.
    if (localIdOf(db.connection(), c.localTableName, remoteId)) return true;
    const auto remote = SyncConnection::open();
    pqxx::read_transaction tx(*remote);
    // Tells the two reasons for a missing local row apart: the server lacks it, which returns
    // false, or has it, which throws.
    const bool there =
        !sync_sql::exec(tx, QStringLiteral("SELECT 1 FROM %1 WHERE id = $1").arg(c.remoteTable), {std::to_string(remoteId)})
             .empty();
    tx.commit();
    if (there)
        throw std::runtime_error(c.localTableName.toStdString() + " " + std::to_string(remoteId) +
                                 " could not be stored here yet");
    return false;
}

}  // namespace orvo::integer_ids
