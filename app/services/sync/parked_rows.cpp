/*
 * Keeps the book of pulled rows that could not be stored, one per entity and row id in
 * sync_parked_rows. Parking writes the reason and the time of the next try, due() reads by that
 * time, and release() ends the entry.
 */
#include "app/services/sync/parked_rows.h"

#include "app/core/app_logger.h"

#include <QDateTime>

#include <algorithm>

namespace orvo {

void ParkedRows::park(const QString& entity, const QString& rowId, const QString& reason)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const auto attempts = c_.queryValue("SELECT attempts FROM sync_parked_rows WHERE entity = ? AND row_id = ?",
                                        {entity, rowId});
    // A row not parked yet starts at 0, each later failure adds one. The wait is then 60 s for 1,
    // 120 s for 2, 1920 s for 6; 7 gives 3840, cut to 3600. The shift stops at 6, so a large count
    // cannot overflow it.
    const int tries = attempts && !attempts->isNull() ? int(attempts->integer()) + 1 : 0;
    // The first try again comes with the next run (a parent may come with the
    // next step); then a minute, twice as long after each failure, at most an hour.
    const qint64 wait = tries == 0 ? 0 : std::min(kLongestRetrySeconds, kFirstRetrySeconds << std::min(tries - 1, 6));
    // On a clash parked_at is left out of the update: it keeps the time of the first parking, by
    // which all() sorts.
    c_.execute("INSERT INTO sync_parked_rows (entity, row_id, reason, parked_at, attempts, next_retry_at) VALUES "
               "(?, ?, ?, ?, ?, ?) ON CONFLICT (entity, row_id) DO UPDATE SET reason = excluded.reason, "
               "attempts = excluded.attempts, next_retry_at = excluded.next_retry_at",
               {entity, rowId, reason, sql::SqlValue(now), sql::SqlValue(qint64(tries)), sql::SqlValue(now + wait)});
    if (tries == 0)
        AppLogger::w(QStringLiteral("Parked remote %1 row %2 (%3); the pull goes on and tries it again later")
                         .arg(entity, rowId, reason));
}

void ParkedRows::release(const QString& entity, const QString& rowId)
{
    // Releasing a row that was not parked deletes nothing and logs nothing.
    if (c_.execute("DELETE FROM sync_parked_rows WHERE entity = ? AND row_id = ?", {entity, rowId}) > 0)
        AppLogger::i(QStringLiteral("Parked remote %1 row %2 applied").arg(entity, rowId));
}

QStringList ParkedRows::due(const QString& entity)
{
    QStringList ids;
    // A first parking has a wait of 0, so it is due at once.
    for (const auto& r : c_.query("SELECT row_id FROM sync_parked_rows WHERE entity = ? AND next_retry_at <= ? ORDER BY row_id",
                                  {entity, sql::SqlValue(QDateTime::currentSecsSinceEpoch())}))
        ids << r.valueAt(0).text();
    return ids;
}

std::vector<ParkedRow> ParkedRows::all()
{
    std::vector<ParkedRow> out;
    for (const auto& r : c_.query("SELECT entity, row_id, reason, parked_at, attempts, next_retry_at FROM sync_parked_rows "
                                  "ORDER BY parked_at, entity, row_id")) {
        out.push_back({r.valueAt(0).text(), r.valueAt(1).text(), r.valueAt(2).text(), r.valueAt(3).integer(),
                       int(r.valueAt(4).integer()), r.valueAt(5).integer()});
    }
    return out;
}

}  // namespace orvo
