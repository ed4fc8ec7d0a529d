/*
 * Building blocks for syncing a table by hand: reading changed server rows, storing them in short
 * local transactions, and sending single rows. A pull reads with readChanged() and stores through
 * applyInBatches(). A push can take an id from reserveId(), write with upsert() and finish with
 * markPushed(). The rest converts values between their local and server forms.
 */
#include "app/services/sync/school_sync_support.h"

#include "app/core/app_logger.h"
#include "base/sqlite/transaction.h"
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_sql.h"
#include "app/services/sync/sync_values.h"
#include "app/services/sync/push_mark.h"

#include <QElapsedTimer>

#include <pqxx/transaction>

namespace orvo::school_sync {

PulledRows readChanged(pqxx::connection& remote, const QString& remoteTable, const QString& selectList,
                       std::optional<qint64> mark)
{
    PulledRows out;
    // Repeatable read gives both queries one snapshot, so the xmin below describes exactly the
    // rows that are read.
    pqxx::transaction<pqxx::isolation_level::repeatable_read, pqxx::readwrite_policy::read_only> tx(remote);
    // The oldest transaction still running, taken as the next mark. With 100 open and 105
    // committed this is 100: the next read asks from 100 and finds the late rows of 100, and those
    // of 105 again. Storing a row twice must therefore do no harm.
    out.xmin = tx.exec1("SELECT pg_snapshot_xmin(pg_current_snapshot())::text::bigint")[0].as<long long>();
    sync_sql::RemoteParams params;
    QString filter;
    if (mark) {
        filter = QStringLiteral(" WHERE sync_xid >= $1::bigint");
        params.push_back(std::to_string(*mark));
    }
    out.rows = sync_sql::exec(tx, QStringLiteral("SELECT %1 FROM %2%3 ORDER BY updated_at ASC NULLS FIRST, id ASC")
                                      .arg(selectList, remoteTable, filter),
                              params);
    return out;
}

// Returns true only when `apply` stored each row. One that returned false or threw makes the
// result false, but the rows after it are still tried.
bool applyInBatches(sql::Connection& local, const pqxx::result& rows,
                    const std::function<bool(const pqxx::row&)>& apply,
                    const std::function<QString(const pqxx::row&)>& label, const Progress& onProgress,
                    const QString& errorText, const QString& opening)
{
    constexpr int kBatchRows = 200;
    constexpr int kBatchMs = 8;
    const int n = int(rows.size());
    if (n > 0 && onProgress)
        onProgress(SyncOperation::pull, 0, n, std::nullopt, opening);
    bool complete = true;
    int position = 0;
    // Short transactions, so a write on the UI thread never waits long behind the pull.
    while (position < n) {
        QElapsedTimer held;
        held.start();
        sql::Transaction transaction(local);
        const int first = position;
        // A batch ends at 200 rows or after 8 ms, whichever comes first. Its first row is exempt
        // from the time limit, so a single slow row still moves the loop forward.
        for (; position < n && position - first < kBatchRows && (position == first || held.elapsed() < kBatchMs);
             ++position) {
            const auto row = rows[position];
            const QString name = label(row);
            try {
                // Each row has its own savepoint, so a failing one is undone alone and the rest of
                // the batch can still be committed.
                sql::Savepoint savepoint(local);
                const bool stored = apply(row);
                savepoint.release();
                complete = complete && stored;
                if (onProgress)
                    onProgress(SyncOperation::pull, position + 1, n, name,
                               (stored ? QStringLiteral("Pulled: ") : QStringLiteral("Waiting: ")) + name);
            } catch (const SyncRunEnded&) {
                // Caught ahead of std::exception, or the end of the run would be logged as a bad
                // row and the loop would go on.
                throw;
            } catch (const std::exception& error) {
                complete = false;
                AppLogger::e(errorText, error);
                if (onProgress) onProgress(SyncOperation::pull, position + 1, n, name, QStringLiteral("Error pulling: ") + name);
            }
        }
        transaction.commit();
        // Placed after the commit, so a run that ends here keeps the batch just stored.
        SyncRun::checkpoint();
    }
    return complete;
}

std::optional<pqxx::row> readOne(pqxx::connection& remote, const QString& remoteTable, const QString& selectList,
                                 qint64 id)
{
    pqxx::work tx(remote);
    const pqxx::result rows = sync_sql::exec(
        tx, QStringLiteral("SELECT %1 FROM %2 WHERE id = $1").arg(selectList, remoteTable), {std::to_string(id)});
    tx.commit();
    if (rows.empty()) return std::nullopt;
    return rows[0];
}

// A sequence value is not given back on rollback, so no two devices get the same id; an unused one
// leaves a gap. A table whose id has no sequence yields null, and the conversion throws.
qint64 reserveId(pqxx::connection& remote, const QString& remoteTable)
{
    pqxx::work tx(remote);
    const qint64 id = sync_sql::exec(tx, QStringLiteral("SELECT nextval(pg_get_serial_sequence($1, 'id'))"),
                                     {remoteTable.toStdString()})[0][0]
                          .as<long long>();
    tx.commit();
    return id;
}

// Sending the same row again updates it instead of failing, so a push can be repeated with its
// reserved id. `values` must match `columns` in order and number, and at least one column must not
// be in `insertOnly`, or the SET list would be empty.
void upsert(pqxx::connection& remote, const QString& remoteTable, qint64 id, const QStringList& columns,
            const QVariantList& values, const QStringList& insertOnly)
{
    QStringList marks{QStringLiteral("$1")}, sets;
    for (int i = 0; i < columns.size(); ++i) {
        // $1 is the id, so column 0 takes $2.
        marks << QStringLiteral("$%1").arg(i + 2);
        if (!insertOnly.contains(columns[i])) sets << columns[i] + QStringLiteral(" = EXCLUDED.") + columns[i];
    }
    const QString sql = QStringLiteral("INSERT INTO %1 (id, %2) VALUES (%3) ON CONFLICT (id) DO UPDATE SET %4")
                            .arg(remoteTable, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")),
                                 sets.join(QStringLiteral(", ")));
    QVariantList all{QVariant::fromValue(id)};
    all += values;
    pqxx::work tx(remote);
    sync_sql::exec(tx, sql, sync_sql::remoteParams(all));
    tx.commit();
}

void markPushed(sql::Connection& local, const char* table, const SyncRow& row)
{
    // A student's student_id is the copy of its server id the push keeps: no edit.
    const QStringList serverIds = qstrcmp(table, "students") == 0 ? QStringList{QStringLiteral("student_id")} : QStringList{};
    push_mark::markIfUnchanged(local, QString::fromLatin1(table), row, QStringLiteral("is_pushed = 1"), {}, serverIds);
}

QVariant utc(const QVariant& local)
{
    const auto date = sync_values::localDate(local);
    return date ? QVariant(date->toUTC()) : QVariant();
}

// Empty bytes become null, not an empty text.
QVariant base64(const QVariant& bytes)
{
    const QByteArray data = bytes.toByteArray();
    if (!filled(bytes) || data.isEmpty()) return {};
    return QString::fromLatin1(data.toBase64());
}

// Null and empty text give nullopt. Characters outside the alphabet are skipped by Qt's default
// decoding, so damaged text still gives bytes.
std::optional<QByteArray> fromBase64(const QVariant& text)
{
    if (!filled(text)) return std::nullopt;
    const QString s = text.toString();
    if (s.isEmpty()) return std::nullopt;
    return QByteArray::fromBase64(s.toLatin1());
}

// Zero and an empty string count as filled, which is why the two functions above test for
// emptiness themselves.
bool filled(const QVariant& value)
{
    return value.isValid() && !value.isNull();
}

std::optional<qint64> localInteger(sql::Connection& local, const char* sql, const sql::SqlValue& key)
{
    const auto v = local.queryValue(sql, {key});
    // No row, a null and a value of another type all give nullopt; the text "12" is not converted.
    if (!v || v->type() != sql::SqlValue::Type::integer) return std::nullopt;
    return v->integer();
}

}  // namespace orvo::school_sync
