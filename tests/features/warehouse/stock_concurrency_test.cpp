// Stock movements from two threads, each on its own connection to one file:
// every movement is one atomic statement, so none is lost.
#include "app/data/app_database.h"
#include "app/features/warehouse/services/warehouse_stock_service.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

using namespace orvo;

TEST(StockConcurrencyTest, TwoThreadsOfAThousandMovementsEachLoseNone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("app_stock.db"));
    auto setup = AppDatabase::open(path);
    setup->connection().exec("INSERT INTO warehouses (id, name, code) VALUES ('w', 'W', 'W')");
    setup->connection().exec(
        "INSERT INTO warehouse_stock (id, warehouse_id, product_id, display_stock_quantity) VALUES ('s', 'w', 'p', 0)");

    auto mover = [&path] {
        auto db = AppDatabase::open(path);
        WarehouseStockService stock(*db);
        for (int i = 0; i < 1000; ++i) stock.addToDisplayStock(QStringLiteral("p"), QStringLiteral("w"), 1);
        db->connection().close();
    };
    std::thread first(mover);
    std::thread second(mover);
    first.join();
    second.join();
    EXPECT_EQ(WarehouseStockService(*setup).getWarehouseStock(QStringLiteral("p"), QStringLiteral("w")), 2000);
}
