/*
 * Passes each finished import on to the signed-in user's database connection and then to the sync
 * queue. attach() ties refresh() to the broadcaster's signal; refresh() looks the database up anew
 * for each result, so it follows whoever is signed in at that time. Announcing comes before
 * queueing, and a failed announcement does not hold the sync back.
 */
#include "app/features/table_export/services/import_list_refresh.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/table_export/services/import_result.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"

#include <QObject>

#include <exception>

namespace orvo {

void ImportListRefresh::attach(QObject* owner, ImportBroadcaster& imports, SignedInFile file, QueueSync queueSync)
{
    // With the owner as context object, Qt drops the connection when the owner is destroyed. The
    // lambda keeps its own copies of both callbacks, so whatever they refer to must live as long
    // as the connection.
    QObject::connect(&imports, &ImportBroadcaster::importCompleted, owner,
                     [file = std::move(file), queueSync = std::move(queueSync)](const ImportResult& result) {
                         refresh(result, file, queueSync);
                     });
}

void ImportListRefresh::refresh(const ImportResult& result, const SignedInFile& file, const QueueSync& queueSync)
{
    // Updated rows count as imported too; a file whose products were all unchanged ends here and
    // queues no sync.
    if (result.importedCount <= 0) return;
    AppDatabase* db = nullptr;
    try {
        db = &file();
    } catch (const NoOpenDatabaseError&) {
        return;  // nobody signed in: no lists to tell
    }
    const bool products = result.tableName == QLatin1String("products");
    const QString lists = products ? QStringLiteral("products") : QStringLiteral("contacts");
    try {
        // The file was written on a worker's connection: the open lists hear of
        // it on this one, the imported stock rows with the products, in one announcement.
        auto& connection = db->connection();
        // Nothing is written in this transaction; it only groups the marks, so that products and
        // stock are announced together at the commit.
        sql::Transaction announce(connection, sql::Transaction::Mode::deferred);
        connection.markChanged(result.tableName);
        if (products) connection.markChanged(QStringLiteral("warehouse_stock"));
        announce.commit();
        AppLogger::i(QStringLiteral("%1 refreshed after CSV import: %2 imported, %3 skipped")
                         .arg(products ? QStringLiteral("Products") : QStringLiteral("Contacts"))
                         .arg(result.importedCount)
                         .arg(result.skippedCount));
    } catch (const std::exception& e) {
        AppLogger::e(QStringLiteral("Failed to refresh %1 after CSV import").arg(lists), e);
    }
    // Outside the try block, so it also runs after a logged failure. An empty callback means no
    // sync is queued.
    if (queueSync) queueSync(result.tableName);
}

}  // namespace orvo
