// What the till's completion benchmarks share: a business file with 30
// products in stock in the default warehouse, the walk-in customer, a signed-in
// session and no sync behind it.
#pragma once

#include "app/core/service_locator.h"
#include "app/core/user_session.h"
#include "app/data/app_database.h"
#include "app/data/data_service.h"
#include "app/data/queries/stock_queries.h"
#include "app/data/queries/warehouse_queries.h"
#include "app/data/tables/app_database_base.h"
#include "app/data/tables/catalogue_tables.h"
#include "app/services/money/money_settings_loader.h"
#include "bench/quiet_sync_triggers.h"

#include <QCoreApplication>
#include <QFuture>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace orvo::bench {

inline constexpr int kTillLines = 30;

struct SeededTill {
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
    std::vector<Product> products;
    QString warehouseId;
    QuietSyncTriggers sync;

    explicit SeededTill(const QString& fileName)
    {
        db = AppDatabase::open(dir.filePath(fileName));
        sl().resetForTesting();
        (void)SyncTriggers::bind(&sync);
        UserSession::begin(QStringLiteral("bench"));
        MoneySettingsLoader::load(*db);
        warehouseId = WarehouseQueries(*db).getDefaultWarehouse().id;
        (void)DataService(*db).contacts().getOrCreateWalkInCustomer();
        for (int i = 0; i < kTillLines; ++i) {
            Product p;
            p.id = QStringLiteral("p%1").arg(i);
            p.name = QStringLiteral("Product %1").arg(i);
            p.barcode = QStringLiteral("590%1").arg(i);
            p.price = 1.5 + i;
            p.cost = 1.0;
            auto row = db::ProductsCompanion::insert(p.id, p.name, p.price, p.cost);
            row.barcode = p.barcode;
            db->products().insert(row);
            StockQueries(*db).setDisplayStock(p.id, warehouseId, 1'000'000);
            products.push_back(p);
        }
    }
    ~SeededTill()
    {
        sl().resetForTesting();
        UserSession::end();
    }
    SeededTill(const SeededTill&) = delete;
    SeededTill& operator=(const SeededTill&) = delete;
};

// The tabs finish their futures on this thread: run its events until done.
template <typename T>
void awaitFuture(const QFuture<T>& future)
{
    while (!future.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace orvo::bench
