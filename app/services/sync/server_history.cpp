#include "app/services/sync/server_history.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/services/remote/remote_schema.h"
#include "app/services/sync/pull_cursor.h"
#include "base/sqlite/transaction.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

#include <pqxx/except>
#include <pqxx/nontransaction>
#include <pqxx/result>
#include <pqxx/transaction>

namespace orvo {

namespace {

// Server key types whose values a local id can be read as.
const QSet<QString> kHistoryKeyTypes = {QStringLiteral("uuid"), QStringLiteral("text"), QStringLiteral("integer"),
                                 QStringLiteral("bigint"), QStringLiteral("character varying")};

struct ServerKeyedTable {
    QString keyType;
    QString sequence;  // empty: none
};

// A synced local table the server has under the same name.
struct HistoryHeldTable {
    QString name;
    QString localKey;  // "remote_id" where the server's ids are its own, else "id"
    ServerKeyedTable remote;
};

QString historyQuoted(const QString& name)
{
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

std::map<QString, ServerKeyedTable> serverKeyedTables(pqxx::connection& remote)
{
    pqxx::nontransaction tx(remote);
    std::map<QString, ServerKeyedTable> out;
    for (const auto& row : tx.exec(
             "SELECT c.relname, format_type(a.atttypid, a.atttypmod), "
             "pg_get_serial_sequence(format('public.%I', c.relname), 'id') FROM pg_class c "
             "JOIN pg_namespace n ON n.oid = c.relnamespace "
             "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attname = 'id' AND NOT a.attisdropped "
             "WHERE n.nspname = 'public' AND c.relkind IN ('r', 'p')"))
        out[QString::fromUtf8(row[0].c_str())] =
            ServerKeyedTable{QString::fromUtf8(row[1].c_str()), row[2].is_null() ? QString() : QString::fromUtf8(row[2].c_str())};
    return out;
}

std::vector<HistoryHeldTable> heldTablesOf(sql::Connection& local, const std::map<QString, ServerKeyedTable>& remote)
{
    std::vector<HistoryHeldTable> out;
    for (const auto& row : local.query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                                       "ORDER BY name")) {
        const QString name = row.value(QStringLiteral("name")).text();
        const auto there = remote.find(name);
        if (there == remote.end() || !kHistoryKeyTypes.contains(there->second.keyType)) continue;
        QSet<QString> columns;
        for (const auto& c : local.query(QStringLiteral("PRAGMA table_info(%1)").arg(historyQuoted(name)).toStdString()))
            columns << c.value(QStringLiteral("name")).text();
        if (!columns.contains(QStringLiteral("is_pushed")) || !columns.contains(QStringLiteral("id"))) continue;
        // The server's own integer ids are kept in remote_id; a table keyed by
        // the device's ids (a UUID) keeps a remote_id of an older layout, if any.
        const bool integerKey = there->second.keyType == QLatin1String("integer") ||
                                there->second.keyType == QLatin1String("bigint");
        const bool ownIds = integerKey && columns.contains(QStringLiteral("remote_id"));
        out.push_back(HistoryHeldTable{name, ownIds ? QStringLiteral("remote_id") : QStringLiteral("id"), there->second});
    }
    return out;
}

QString historyKeyText(const sql::SqlValue& value)
{
    if (value.type() == sql::SqlValue::Type::integer) return QString::number(value.integer());
    if (value.type() == sql::SqlValue::Type::text) return value.text();
    return {};
}

// Every id sequence of the account moved on, once per history, by the
// owner's function (whichever device meets the history first): past the
// largest id held here and by a million, so no id the lost history handed
// out, to this device or to one not connected yet, is handed out again.
long long moveHistorySequences(sql::Connection& local, pqxx::connection& remote,
                               const std::vector<HistoryHeldTable>& held, const QString& history)
{
    QJsonObject floors;
    for (const HistoryHeldTable& t : held) {
        if (t.localKey != QLatin1String("remote_id")) continue;
        const auto top = local.queryValue(
            QStringLiteral("SELECT max(CAST(remote_id AS INTEGER)) FROM %1").arg(historyQuoted(t.name)).toStdString());
        if (top && top->type() == sql::SqlValue::Type::integer) floors.insert(t.name, double(top->integer()));
    }
    pqxx::work tx(remote);
    const auto moved = tx.exec_params1("SELECT public.orvo_history_move_ids($1, $2::jsonb)", history.toStdString(),
                                       QJsonDocument(floors).toJson(QJsonDocument::Compact).toStdString())[0]
                           .as<long long>();
    tx.commit();
    if (moved > 0) AppLogger::i(QStringLiteral("Server ids of %1 tables moved on for the new history").arg(moved));
    return moved;
}

// Rows held as sent that the server does not have: marked unsent, in batches.
long long resendLostRows(sql::Connection& local, pqxx::connection& remote, const HistoryHeldTable& t)
{
    const QString table = historyQuoted(t.name);
    long long missingCount = 0;
    std::optional<sql::SqlValue> after;
    for (;;) {
        const QString select =
            QStringLiteral("SELECT id, %1 AS k FROM %2 WHERE is_pushed = 1 AND %1 IS NOT NULL%3 ORDER BY id LIMIT %4")
                .arg(t.localKey, table, after ? QStringLiteral(" AND id > ?") : QString())
                .arg(ServerHistory::kBatchSize);
        const auto rows = after ? local.query(select.toStdString(), {*after}) : local.query(select.toStdString());
        if (rows.empty()) break;
        after = rows.back().value(QStringLiteral("id"));
        std::map<QString, sql::SqlValue> byKey;
        QStringList keys;
        for (const auto& row : rows) {
            const QString key = historyKeyText(row.value(QStringLiteral("k")));
            if (key.isEmpty()) continue;
            byKey.emplace(key, row.value(QStringLiteral("id")));
            keys << key;
        }
        if (keys.isEmpty()) continue;
        pqxx::result missing;
        try {
            pqxx::nontransaction tx(remote);
            // The key type comes from the server's own catalogue (one of kHistoryKeyTypes), never from input.
            const std::string sql = "SELECT k FROM unnest(string_to_array($1, E'\\n')) k WHERE NOT EXISTS (SELECT 1 FROM " +
                                    tx.quote_name("public") + "." + tx.quote_name(t.name.toStdString()) +
                                    " t WHERE t.id = k::" + t.remote.keyType.toStdString() + ")";
            missing = tx.exec_params(sql, keys.join(QLatin1Char('\n')).toStdString());
        } catch (const pqxx::data_exception&) {
            // Local ids of another kind than the server's (a table keyed otherwise there): not this check's.
            AppLogger::w(QStringLiteral("%1 is not keyed by the same ids here and on the server; not re-checked").arg(t.name));
            return missingCount;
        }
        if (missing.empty()) continue;
        sql::Transaction write(local);
        for (const auto& m : missing) {
            const auto id = byKey.find(QString::fromUtf8(m[0].c_str()));
            if (id == byKey.end()) continue;
            local.execute(QStringLiteral("UPDATE %1 SET is_pushed = 0 WHERE id = ?").arg(table).toStdString(), {id->second});
            ++missingCount;
        }
        write.commit();
    }
    return missingCount;
}

// The largest server transaction id any cursor of the file names.
qint64 furthestHistoryCursor(sql::Connection& local)
{
    qint64 furthest = 0;
    for (const auto& row : local.query("SELECT last_pulled_at FROM sync_states WHERE entity <> ?", {ServerHistory::kEntity})) {
        const auto value = row.value(QStringLiteral("last_pulled_at"));
        if (value.type() != sql::SqlValue::Type::text) continue;
        if (const auto cursor = PullCursor::parse(value.text())) furthest = std::max(furthest, cursor->mark);
    }
    return furthest;
}

std::optional<QString> recordedHistory(sql::Connection& local)
{
    const auto value = local.queryValue("SELECT last_pulled_at FROM sync_states WHERE entity = ?", {ServerHistory::kEntity});
    if (!value || value->type() != sql::SqlValue::Type::text) return std::nullopt;
    return value->text();
}

void recordHistory(sql::Connection& local, const QString& identity)
{
    local.execute("INSERT INTO sync_states (entity, last_pulled_at, last_pushed_at) VALUES (?, ?, NULL) "
                  "ON CONFLICT (entity) DO UPDATE SET last_pulled_at = excluded.last_pulled_at",
                  {ServerHistory::kEntity, identity});
}

}  // namespace

namespace {

// The history and the counter in one round trip where the schema has the
// history record whole (the usual case); nullopt otherwise.
std::optional<std::pair<QString, qint64>> readAtOnce(pqxx::connection& remote)
{
    try {
        pqxx::nontransaction tx(remote);
        const auto r = tx.exec1(
            "SELECT CASE WHEN to_regprocedure('public.orvo_history_move_ids(text,jsonb)') IS NOT NULL "
            "THEN public.orvo_history() END, pg_snapshot_xmax(pg_current_snapshot())::text::bigint");
        if (r[0].is_null()) return std::nullopt;
        return std::pair{QString::fromUtf8(r[0].c_str()), r[1].as<qint64>()};
    } catch (const pqxx::sql_error&) {
        // A schema of an earlier release, without the history function at all.
        return std::nullopt;
    }
}

}  // namespace

std::optional<QString> ServerHistory::read(pqxx::connection& remote)
{
    if (const auto atOnce = readAtOnce(remote)) return atOnce->first;
    bool present = false;
    {
        pqxx::nontransaction tx(remote);
        present = tx.exec1("SELECT to_regprocedure('public.orvo_history_move_ids(text,jsonb)') IS NOT NULL")[0].as<bool>();
    }
    if (!present) {
        // An account schema of an earlier release: its owner's session makes it now.
        try {
            pqxx::work make(remote);
            make.exec("SELECT pg_advisory_xact_lock(hashtext('sync_history'))");
            make.exec0(RemoteSchema::script(RemoteSchema::part("31_server_history.sql")).toStdString());
            make.commit();
        } catch (const pqxx::sql_error& error) {
            AppLogger::w(QStringLiteral("The server keeps no history record yet (its administrator's upgrade makes it): "
                                        "a failover or a restore would not be noticed: ") +
                         QString::fromUtf8(error.what()));
            return std::nullopt;
        }
    }
    pqxx::nontransaction tx(remote);
    return QString::fromUtf8(tx.exec1("SELECT public.orvo_history()")[0].c_str());
}

qint64 ServerHistory::counter(pqxx::connection& remote)
{
    pqxx::nontransaction tx(remote);
    return tx.exec1("SELECT pg_snapshot_xmax(pg_current_snapshot())::text::bigint")[0].as<qint64>();
}

std::optional<ServerHistory::Reconciled> ServerHistory::check(AppDatabase& db, pqxx::connection& remote)
{
    auto& local = db.connection();
    auto atOnce = readAtOnce(remote);
    if (!atOnce) {
        const auto read = ServerHistory::read(remote);
        if (!read) return std::nullopt;
        atOnce = std::pair{*read, counter(remote)};
    }
    QString identity = atOnce->first;
    const auto before = recordedHistory(local);
    const qint64 furthest = furthestHistoryCursor(local);
    const qint64 now = atOnce->second;
    QString why;
    if (before && *before != identity)
        why = QStringLiteral("the server's history changed (%1, was %2)").arg(identity, *before);
    else if (furthest > now)
        why = QStringLiteral("the server's transaction counter (%1) is behind this device's cursors (%2)").arg(now).arg(furthest);
    if (why.isEmpty()) {
        if (!before) recordHistory(local, identity);
        return std::nullopt;
    }
    AppLogger::w(QStringLiteral("=== SERVER HISTORY CHANGED: ") + why + QStringLiteral(" ==="));
    Reconciled done;
    done.why = why;
    // Under an unchanged identity only this device saw the loss: a new epoch
    // makes every other device re-check at its next connection.
    if (before && *before == identity) {
        pqxx::work tx(remote);
        identity = QString::fromUtf8(tx.exec1("SELECT public.orvo_history_renew()")[0].c_str());
        tx.commit();
    }
    const auto remoteList = serverKeyedTables(remote);
    const auto tables = heldTablesOf(local, remoteList);
    QStringList names;
    for (const HistoryHeldTable& t : tables) names << t.name;
    AppLogger::i(QStringLiteral("Re-checking what this device holds as sent in: ") + names.join(QStringLiteral(", ")));
    done.sequences = moveHistorySequences(local, remote, tables, identity);
    for (const HistoryHeldTable& t : tables) {
        const long long resent = resendLostRows(local, remote, t);
        if (resent == 0) continue;
        AppLogger::w(QStringLiteral("%1 rows of %2 held as sent are not on the server: sent again").arg(resent).arg(t.name));
        done.tables << t.name;
        // A sale's lines go with it: counted once, as the sale.
        if (t.name == QLatin1String("invoices"))
            done.sales += resent;
        else if (t.name != QLatin1String("invoice_lines"))
            done.others += resent;
    }
    // Cursors and marks of the old history mean nothing on this one: the
    // pull starts over, and a push is guarded by merging instead of by marks.
    sql::Transaction forget(local);
    local.execute("UPDATE sync_states SET last_pulled_at = NULL WHERE entity <> ?", {kEntity});
    local.execute("DELETE FROM sync_row_marks");
    local.execute("UPDATE sync_changes SET base_mark = NULL, base_xmin = NULL");
    recordHistory(local, identity);
    local.execute("UPDATE sync_states SET last_pushed_at = ? WHERE entity = ?",
                  {QStringLiteral("notice:%1:%2").arg(done.sales).arg(done.others), kEntity});
    forget.commit();
    AppLogger::w(noticeText(done));
    return done;
}

std::optional<ServerHistory::Notice> ServerHistory::takeNotice(AppDatabase& db)
{
    auto& local = db.connection();
    const auto value = local.queryValue("SELECT last_pushed_at FROM sync_states WHERE entity = ?", {kEntity});
    if (!value || value->type() != sql::SqlValue::Type::text) return std::nullopt;
    const QStringList parts = value->text().split(QLatin1Char(':'));
    local.execute("UPDATE sync_states SET last_pushed_at = NULL WHERE entity = ?", {kEntity});
    if (parts.size() != 3 || parts[0] != QLatin1String("notice")) return std::nullopt;
    return Notice{parts[1].toLongLong(), parts[2].toLongLong()};
}

QString ServerHistory::noticeText(const Reconciled& reconciled)
{
    QString text = QStringLiteral("The server was restored or replaced by its replica.");
    if (reconciled.sales == 0 && reconciled.others == 0)
        return text + QStringLiteral(" It had everything this device sent; nothing was lost.");
    text += QStringLiteral(" It no longer had");
    if (reconciled.sales > 0) text += QStringLiteral(" %1 sales").arg(reconciled.sales);
    if (reconciled.sales > 0 && reconciled.others > 0) text += QStringLiteral(" and");
    if (reconciled.others > 0) text += QStringLiteral(" %1 other changes").arg(reconciled.others);
    return text + QStringLiteral(" this device had sent: they are sent again, with their own numbers.");
}

}  // namespace orvo
