/*
 * Marks a sent row as pushed with one UPDATE whose WHERE clause repeats the values that were read,
 * so no edit can slip between the comparison and the mark. When nothing matches, the row keeps its
 * flag and its stamp is moved up to the device's present time. A process-wide hook, guarded by a
 * mutex, runs before the comparing UPDATE; keepUnsent clears the flag and restamps without it.
 */
#include "app/services/sync/push_mark.h"

#include "app/services/sync/sync_sql.h"
#include "app/services/sync/sync_values.h"

#include <QMutex>

namespace orvo::push_mark {

namespace {

QMutex pmHookMutex;
BeforeMark pmHook;

void pmRunHook(sql::Connection& connection, const QString& table, const QVariant& id)
{
    // Copied under the lock and called after its release, so a hook that replaces itself through
    // setBeforeMarkForTesting does not deadlock.
    BeforeMark hook;
    {
        QMutexLocker lock(&pmHookMutex);
        hook = pmHook;
    }
    if (hook) hook(connection, table, id);
}

// An edit that raced the push may carry a stamp older than the server's copy
// of that push (whole seconds, a second boundary between them): it is
// restamped now, so the echo of the push never wins over it.
void pmStampAfterPush(sql::Connection& connection, const QString& table, const QVariant& id)
{
    const qint64 nowMs = sync_values::deviceNowMs();
    // The stamp keeps its own unit: milliseconds above the threshold, otherwise, NULL included,
    // whole seconds. With the clock at 5300 ms, a seconds stamp of 4 becomes 5 and one of 9 stays
    // 9, as max never moves it back.
    const QString sql = QStringLiteral("UPDATE \"%1\" SET updated_at = CASE WHEN updated_at > %2 THEN max(updated_at, ?) "
                                       "ELSE max(coalesce(updated_at, 0), ?) END WHERE id = ? AND is_pushed = 0 AND "
                                       "(updated_at IS NULL OR typeof(updated_at) = 'integer')")
                            .arg(table)
                            .arg(sync_values::kMillisecondThreshold);
    connection.execute(sql.toStdString(), {sql::SqlValue(nowMs), sql::SqlValue(nowMs / 1000), sync_sql::localId(id)});
}

}  // namespace

bool markIfUnchanged(sql::Connection& connection, const QString& table, const SyncRow& sent, const QString& sets,
                     const sql::Args& setArgs, const QStringList& ignored)
{
    const QVariant id = sent.value(QStringLiteral("id"));
    pmRunHook(connection, table, id);
    QString where = QStringLiteral("id = ?");
    // Values bind by position: those of SET come first, then the id, then the compared columns.
    sql::Args args = setArgs;
    args.reserve(setArgs.size() + size_t(sent.size()));
    args.push_back(sync_sql::localId(id));
    // The comparison uses IS because = would never match a NULL that was sent with the NULL still
    // stored.
    for (auto it = sent.constBegin(); it != sent.constEnd(); ++it) {
        const QString& name = it.key();
        if (name == QLatin1String("id") || name == QLatin1String("is_pushed") || name == QLatin1String("remote_id") ||
            ignored.contains(name))
            continue;
        where += QStringLiteral(" AND \"") + name + QStringLiteral("\" IS ?");
        args.push_back(sync_values::toLocal(it.value()));
    }
    const QString sql = QStringLiteral("UPDATE \"%1\" SET %2 WHERE %3").arg(table, sets, where);
    if (connection.execute(sql.toStdString(), args) > 0) return true;
    if (sent.contains(QStringLiteral("updated_at"))) pmStampAfterPush(connection, table, id);
    return false;
}

bool markIfUnchanged(sql::Connection& connection, const QString& table, const sql::ResultRow& sent)
{
    return markIfUnchanged(connection, table, sync_sql::toSyncRow(sent));
}

void beforeMark(sql::Connection& connection, const QString& table, const QVariant& id)
{
    pmRunHook(connection, table, id);
}

void keepUnsent(sql::Connection& connection, const QString& table, const QVariant& id)
{
    // The flag is cleared first because the restamp touches only rows with is_pushed = 0.
    connection.execute(QStringLiteral("UPDATE \"%1\" SET is_pushed = 0 WHERE id = ?").arg(table).toStdString(),
                       {sync_sql::localId(id)});
    pmStampAfterPush(connection, table, id);
}

void setBeforeMarkForTesting(BeforeMark hook)
{
    QMutexLocker lock(&pmHookMutex);
    pmHook = std::move(hook);
}

}  // namespace orvo::push_mark
