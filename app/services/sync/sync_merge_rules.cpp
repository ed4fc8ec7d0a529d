/*
 * Decides when two stored values count as equal, puts local edit stamps on the server's clock, and
 * carries conflict records to and from public.sync_conflicts. recordOnServer writes inside the
 * caller's transaction, so a record is kept or dropped with the work around it. fetchRecords reads
 * in a transaction of its own and stores what it finds in one local transaction. It first calls
 * the clean-up of false records, which a mutex-guarded set of database names limits to one pass
 * per process.
 */
#include "app/services/sync/sync_merge_rules.h"

#include "app/core/app_logger.h"
#include "app/data/upgrade/false_conflicts.h"
#include "app/services/sync/sync_sql.h"
#include "app/services/sync/sync_values.h"
#include "base/sqlite/transaction.h"

#include <QJsonDocument>
#include <QMutex>
#include <QSet>
#include <QUuid>

#include <pqxx/transaction>

#include <algorithm>
#include <cmath>

namespace orvo::sync_merge {

namespace {

bool numeric(const sql::SqlValue& v)
{
    return v.type() == sql::SqlValue::Type::integer || v.type() == sql::SqlValue::Type::real;
}

double numberOf(const sql::SqlValue& v)
{
    return v.type() == sql::SqlValue::Type::integer ? double(v.integer()) : v.real();
}

// A list or object kept as JSON text: the server's JSON columns print it
// their own way ("[\"a\", \"b\"]" for the "[\"a\",\"b\"]" a page wrote).
std::optional<QJsonDocument> jsonOf(const sql::SqlValue& v)
{
    if (v.type() != sql::SqlValue::Type::text) return std::nullopt;
    // The first character is tested so that ordinary text never reaches the parser. Text that
    // opens like JSON but does not parse gives nullopt, and same() then treats it as plain text.
    const QString text = v.text().trimmed();
    if (!text.startsWith(QLatin1Char('[')) && !text.startsWith(QLatin1Char('{'))) return std::nullopt;
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) return std::nullopt;
    return document;
}

}  // namespace

bool same(const sql::SqlValue& a, const sql::SqlValue& b)
{
    if (a == b) return true;
    if (numeric(a) && numeric(b)) {
        const double x = numberOf(a), y = numberOf(b);
        // The allowed gap is 1e-9 for amounts up to 1 and grows with larger ones: at 1000 it is
        // 0.000001. So 0.1 + 0.2 equals 0.3, while 10.00 and 10.01 differ.
        return std::fabs(x - y) <= 1e-9 * std::max(1.0, std::fabs(x));
    }
    if (const auto x = jsonOf(a)) {
        const auto y = jsonOf(b);
        // Both sides must parse, so a list against null or plain text is a difference. The order
        // inside a list still counts: [1,2] is not [2,1].
        return y && *x == *y;
    }
    return false;
}

QString shown(const sql::SqlValue& v)
{
    switch (v.type()) {
    case sql::SqlValue::Type::null: return {};
    case sql::SqlValue::Type::integer: return QString::number(v.integer());
    // Fifteen significant digits drop binary rounding noise: 0.1 + 0.2 shows as 0.3, not
    // 0.30000000000000004.
    case sql::SqlValue::Type::real: return QString::number(v.real(), 'g', 15);
    case sql::SqlValue::Type::text: return v.text();
    case sql::SqlValue::Type::bytes: return QStringLiteral("(%1 bytes)").arg(v.bytes().size());
    }
    return {};
}

qint64 serverNowMs()
{
    // The offset is in seconds and the clock in milliseconds, so an offset of 3 adds 3000.
    return sync_values::deviceNowMs() + sync_values::serverOffsetSeconds() * 1000;
}

qint64 onServerMs(qint64 localStamp)
{
    const qint64 ms = sync_values::onServerClock(sync_values::fromLocalInteger(localStamp)).toMSecsSinceEpoch();
    // The cap keeps a stamp that lies in the future, say from a device clock since set back, from
    // outranking edits made after it.
    return std::min(ms, serverNowMs());
}

QDateTime fromMs(std::optional<qint64> ms)
{
    // No time becomes an invalid QDateTime, which recordOnServer stores as NULL.
    return ms ? QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC) : QDateTime();
}

FieldEdit editOf(const QJsonObject& edits, const QString& remoteColumn)
{
    // A column without a record reads as an empty object, so the result has no `at` and empty
    // names instead of an error.
    const QJsonObject e = edits.value(remoteColumn).toObject();
    FieldEdit out;
    // Tested with contains() so that an unknown time stays apart from 0, which would mean 1970.
    // JSON numbers are doubles, exact for whole milliseconds up to 2^53.
    if (e.contains(QStringLiteral("at"))) out.at = qint64(e.value(QStringLiteral("at")).toDouble());
    out.by = e.value(QStringLiteral("by")).toString();
    out.name = e.value(QStringLiteral("name")).toString();
    return out;
}

QJsonObject editBy(qint64 at, const QString& deviceId, const QString& deviceName)
{
    return QJsonObject{{QStringLiteral("at"), double(at)}, {QStringLiteral("by"), deviceId}, {QStringLiteral("name"), deviceName}};
}

namespace {

// Guards clearedDatabases; held for the set's lookup and change only, not while the server is
// asked.
QMutex clearedMutex;
QSet<QString> clearedDatabases;

}  // namespace

void forgetClearedRecordsForTesting()
{
    QMutexLocker lock(&clearedMutex);
    clearedDatabases.clear();
}

void clearFalseRecordsOnce(pqxx::connection& remote)
{
    QMutex& mutex = clearedMutex;
    QSet<QString>& cleared = clearedDatabases;
    const QString database = QString::fromUtf8(remote.dbname());
    {
        QMutexLocker lock(&mutex);
        if (cleared.contains(database)) return;
        // Entered under the same lock as the lookup, so of two threads arriving together for one
        // database only one goes on to the server.
        cleared.insert(database);
    }
    pqxx::work tx(remote);
    // to_regclass gives NULL for a table that does not exist instead of raising an error, so a
    // database without conflict records is left here with nothing changed.
    if (tx.exec1("SELECT to_regclass('public.sync_conflicts') IS NOT NULL")[0].as<bool>() == false) return;
    std::vector<std::string> ids;
    const auto text = [](const pqxx::field& f) { return f.is_null() ? QString() : QString::fromUtf8(f.c_str()); };
    // isFalse runs in this process, not in SQL, so every record is fetched and the ids are
    // gathered before the deletes.
    for (const auto& r : tx.exec("SELECT id, kept_value, lost_value, kept_device, lost_device FROM public.sync_conflicts"))
        if (FalseConflicts::isFalse(text(r[1]), text(r[2]), text(r[3]), text(r[4]))) ids.emplace_back(r[0].c_str());
    for (const std::string& id : ids) tx.exec_params0("DELETE FROM public.sync_conflicts WHERE id = $1", id);
    tx.commit();
    if (!ids.empty()) AppLogger::i(QStringLiteral("Cleared %1 conflict records no two values made").arg(ids.size()));
}

void recordOnServer(pqxx::transaction_base& tx, SyncConflict& conflict)
{
    // One already kept here keeps its id, so the copy every device fetches is the same record.
    if (conflict.id.isEmpty()) conflict.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const auto at = [](const QDateTime& t) {
        return t.isValid() ? std::optional<std::string>(sync_values::watermarkChars(t)) : std::nullopt;
    };
    // The id is set on the caller's object, so sending the same conflict again repeats the id and
    // DO NOTHING leaves the first record as it was.
    sync_sql::exec(tx,
                   QStringLiteral("INSERT INTO public.sync_conflicts (id, table_name, row_id, column_name, kept_value, "
                                  "lost_value, kept_device, lost_device, kept_at, lost_at) VALUES ($1, $2, $3, $4, $5, "
                                  "$6, $7, $8, $9, $10) ON CONFLICT (id) DO NOTHING"),
                   {conflict.id.toStdString(), conflict.table.toStdString(), conflict.rowId.toStdString(),
                    conflict.column.toStdString(), conflict.keptValue.toStdString(), conflict.lostValue.toStdString(),
                    conflict.keptDevice.toStdString(), conflict.lostDevice.toStdString(), at(conflict.keptAt),
                    at(conflict.lostAt)});
    AppLogger::i(QStringLiteral("Sync conflict on %1 %2.%3: kept %4 (%5), replaced %6 (%7)")
                     .arg(conflict.table, conflict.rowId, conflict.column, conflict.keptValue, conflict.keptDevice,
                          conflict.lostValue, conflict.lostDevice));
}

void fetchRecords(pqxx::connection& remote, sql::Connection& here, const QString& table,
                  const std::function<std::optional<QString>(const QString& serverId)>& localRowId)
{
    clearFalseRecordsOnce(remote);
    // With no record for this table max() is NULL and the fetch starts from 0, taking them all.
    // Otherwise it starts ten minutes (600,000 ms) before the newest, so records already held can
    // come back under the same id.
    const auto newest = here.queryValue("SELECT max(recorded_at) FROM sync_conflicts WHERE table_name = ?", {table});
    // A record is stamped when its transaction began: a margin takes those that committed late.
    const qint64 since = newest && newest->type() == sql::SqlValue::Type::integer ? newest->integer() - 600'000 : 0;
    pqxx::read_transaction tx(remote);
    const pqxx::result rows = sync_sql::exec(
        tx,
        QStringLiteral("SELECT id, row_id, column_name, kept_value, lost_value, kept_device, lost_device, "
                       "(extract(epoch FROM kept_at) * 1000)::bigint, (extract(epoch FROM lost_at) * 1000)::bigint, "
                       "(extract(epoch FROM recorded_at) * 1000)::bigint FROM public.sync_conflicts "
                       "WHERE table_name = $1 AND recorded_at >= to_timestamp($2::bigint / 1000.0)"),
        {table.toStdString(), std::to_string(since)});
    if (rows.empty()) return;
    const auto text = [](const pqxx::field& f) { return f.is_null() ? QString() : QString::fromUtf8(f.c_str()); };
    const auto ms = [](const pqxx::field& f) { return f.is_null() ? std::optional<qint64>() : f.as<long long>(); };
    // One transaction covers all rows: the next fetch starts from the newest recorded_at here, so
    // a partly stored batch could move that mark past records that were not stored.
    sql::Transaction local(here);
    SyncConflictStore store(here);
    for (const auto& r : rows) {
        SyncConflict c;
        c.id = text(r[0]);
        c.table = table;
        c.rowId = text(r[1]);
        if (localRowId) {
            const auto local = localRowId(c.rowId);
            if (!local) continue;  // a row this device does not hold
            c.rowId = *local;
        }
        c.column = text(r[2]);
        c.keptValue = text(r[3]);
        c.lostValue = text(r[4]);
        c.keptDevice = text(r[5]);
        c.lostDevice = text(r[6]);
        c.keptAt = fromMs(ms(r[7]));
        c.lostAt = fromMs(ms(r[8]));
        c.recordedAt = fromMs(ms(r[9]));
        store.record(c);
    }
    local.commit();
}

}  // namespace orvo::sync_merge
