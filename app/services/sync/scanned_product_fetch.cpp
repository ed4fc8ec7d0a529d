/*
 * Asks the server which product carries a scanned barcode, then pulls that product into the local
 * database by its server id. False covers a blank code, an unknown one, a product not stored and a
 * failure, which is logged rather than thrown.
 */
#include "app/services/sync/scanned_product_fetch.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/services/sync/postgres_product_sync_service.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/sync_values.h"
#include "base/workers/worker_pool.h"

#include <QtConcurrent/QtConcurrentRun>

#include <pqxx/transaction>

namespace orvo {

bool ScannedProductFetch::fetch(const QString& databasePath, const QString& barcode)
{
    const QString code = barcode.trimmed();
    if (code.isEmpty()) return false;
    try {
        QVariant remoteId;
        {
            // The block ends the server transaction before the pull starts; only the id is carried
            // out of it.
            const auto remote = SyncConnection::open();
            pqxx::read_transaction tx(*remote);
            const pqxx::result found = tx.exec_params(
                "SELECT id FROM public.products WHERE barcode = $1 AND deleted_at IS NULL LIMIT 1", code.toStdString());
            if (found.empty()) return false;
            remoteId = sync_values::fromRemote(found[0][0]);
        }
        // Opened from the path for this call alone, so the worker shares no database object with
        // the caller, and closed again once the pull is done.
        const auto db = AppDatabase::open(databasePath);
        PostgresProductSyncService products(*db);
        const bool stored = products.pullSingle(remoteId);
        db->connection().close();
        if (stored) AppLogger::i(QStringLiteral("Scanned product fetched from the server: ") + remoteId.toString());
        return stored;
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Scanned barcode could not be asked of the server: ") +
                     QString::fromUtf8(error.what()));
        return false;
    }
}

QFuture<bool> ScannedProductFetch::fetchOnWorker(const QString& databasePath, const QString& barcode)
{
    // Both strings are captured by value, since the caller's may be gone when the worker starts.
    return QtConcurrent::run(orvo::workerPool(), [databasePath, barcode] { return fetch(databasePath, barcode); });
}

}  // namespace orvo
