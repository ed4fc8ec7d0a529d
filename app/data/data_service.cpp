/*
 * Runs the product and contact loads as jobs on the shared worker pool; each opens its own
 * connection to the given path and hands back plain values through the future.
 */
#include "app/data/data_service.h"
#include "base/workers/worker_pool.h"

#include <QtConcurrent/QtConcurrentRun>

namespace orvo {

QFuture<std::vector<Product>> DataService::loadProductsOnWorker(const QString& databasePath)
{
    return QtConcurrent::run(orvo::workerPool(), [databasePath] {
        const auto db = AppDatabase::open(databasePath);
        auto products = ProductDataService(*db).loadProducts();
        // Closed only after the rows are copied into `products`, so the result needs no open
        // connection.
        db->connection().close();
        return products;
    });
}

QFuture<std::vector<Contact>> DataService::loadContactsOnWorker(const QString& databasePath)
{
    return QtConcurrent::run(orvo::workerPool(), [databasePath] {
        const auto db = AppDatabase::open(databasePath);
        auto contacts = ContactDataService(*db).loadContacts();
        db->connection().close();
        return contacts;
    });
}

}  // namespace orvo
