/*
 * Tries each due parked row once more, one at a time: the server read is committed before the
 * local transaction opens, and a failure only moves that row's next try.
 */
#include "app/services/sync/parked_retry.h"

#include "app/core/app_logger.h"
#include "app/services/sync/parked_rows.h"
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_sql.h"
#include "base/sqlite/transaction.h"

#include <pqxx/transaction>

namespace orvo {

void retryParkedRows(pqxx::connection& remote, sql::Connection& local, ParkedRows& parked, const QString& entity,
                     const QStringList& due, const QString& select, const std::function<void(const pqxx::row&)>& apply,
                     const QString& failure)
{
    for (const QString& id : due) {
        pqxx::result again;
        {
            pqxx::work tx(remote);
            again = sync_sql::exec(tx, select, {id.toStdString()});
            tx.commit();
        }
        try {
            // Opened inside the try so that it is gone before a handler runs: the parking below is
            // then written outside the failed transaction.
            sql::Transaction transaction(local);
            if (again.empty())
                parked.release(entity, id);  // gone from the server
            else
                apply(again[0]);
            transaction.commit();
        } catch (const SyncRunEnded&) {
            // The end of the run is no failure of this row, so it passes on without a new parking.
            throw;
        } catch (const std::exception& error) {
            AppLogger::e(failure + QLatin1Char(' ') + id, error);
            parked.park(entity, id, QString::fromUtf8(error.what()));  // the next try waits longer
        }
        SyncRun::checkpoint();
    }
}

}  // namespace orvo
