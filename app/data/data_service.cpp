#include "app/data/data_service.h"

#include <QtConcurrent/QtConcurrentRun>

namespace orvo {

QFuture<std::vector<Product>> DataService::loadProductsOnWorker(const QString& databasePath)
{
    return QtConcurrent::run([databasePath] {
        const auto db = AppDatabase::open(databasePath);
        auto products = ProductDataService(*db).loadProducts();
        db->connection().close();
        return products;
    });
}

}  // namespace orvo
