/*
 * Runs two bulk actions with opposite failure rules: archiving carries on past a product that
 * fails and collects its error, while a category move stops at the first failure and rethrows it.
 */
#include "app/features/inventory/services/inventory_bulk_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service.h"
#include "base/sqlite/date_time.h"
#include "base/sqlite/transaction.h"

namespace orvo {

BulkArchiveResult InventoryBulkService::archiveProducts(const QStringList& ids, const QStringList& names)
{
    BulkArchiveResult result;
    ProductDataService products = DataService(db_).products();
    for (qsizetype i = 0; i < ids.size(); ++i) {
        try {
            products.softDeleteProduct(ids[i]);
            ++result.archived;
        } catch (const std::exception& error) {
            // Falls back to the id when `names` is shorter than `ids`, so a failure can still be
            // traced to its product.
            result.failures << names.value(i, ids[i]) + QStringLiteral(": ") + QString::fromUtf8(error.what());
        }
    }
    return result;
}

int InventoryBulkService::moveToCategory(const QStringList& ids, const QString& categoryName)
{
    int changed = 0;
    try {
        sql::Transaction tx(db_.connection());
        // One timestamp for the whole batch. An id listed twice is updated and counted twice; an
        // empty list returns 0.
        const sql::DateTime now = sql::DateTime::currentDateTime();
        for (const QString& id : ids) {
            changed += db_.connection().execute(
                "UPDATE products SET category_name = ?, updated_at = ?, is_pushed = 0 WHERE id = ?",
                {categoryName, now, id});
        }
        tx.commit();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error moving products to category ") + categoryName, error);
        // The transaction was destroyed uncommitted on leaving the try block, before the error was
        // logged.
        throw;
    }
    return changed;
}

}  // namespace orvo
