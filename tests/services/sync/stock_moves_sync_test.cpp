// Stock as moves between two devices of one account on the test cluster,
// through the real stock services and the real sync steps: moves made on both
// devices are both counted and both devices end on the server's figure; a
// pull never takes back a move not sent yet; two counts of one pair leave a
// conflict record; a new product's opening stock and a transfer reach the
// server and the other device as moves into warehouses.
#include "app/data/app_database.h"
#include "app/data/data_service/product_data_service.h"
#include "app/features/warehouse/services/transfer_service.h"
#include "app/features/warehouse/services/warehouse_stock_service.h"
#include "app/services/sync/sync_conflict_store.h"
#include "tests/services/sync/stock_test_support.h"

namespace orvo::test {
namespace {

class StockMovesSyncTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { account_ = new StockAccount(); }
    static void TearDownTestSuite()
    {
        delete account_;
        account_ = nullptr;
    }
    void SetUp() override
    {
        account_->resetCatalogue();
        account_->resetStock();
        account_->remoteExec("TRUNCATE public.invoices, public.invoice_lines CASCADE");
        account_->remoteExec("DO $$ BEGIN IF to_regclass('public.sync_conflicts') IS NOT NULL THEN "
                             "TRUNCATE public.sync_conflicts; END IF; END $$");
        account_->remoteExec("INSERT INTO public.warehouses (id, name, code, is_default) VALUES (" + q(warehouse_) +
                             ", 'Shop', 'DEFAULT_WAREHOUSE', true)");
        account_->remoteExec("INSERT INTO public.warehouses (id, name, code) VALUES (" + q(backRoom_) +
                             ", 'Back Room', 'BACK')");
        account_->remoteExec("INSERT INTO public.products (id, name) VALUES (" + q(product_) + ", 'Soap')");
        account_->remoteExec("INSERT INTO public.warehouse_stock (warehouse_id, product_id, stock_quantity) VALUES (" +
                             q(warehouse_) + ", " + q(product_) + ", 30)");
    }
    // A device that has pulled everything once.
    static Device ready()
    {
        Device d = account_->newDevice();
        sync(d);
        return d;
    }
    // One run of the steps stock depends on, in the chain's order.
    static void sync(const Device& d)
    {
        for (const char* key : {"contacts", "products", "warehouses", "invoices", "transfer_orders", "warehouses"})
            runStep(d, key);
    }
    static std::string shelf(const Device& d, const QString& product, const QString& warehouse)
    {
        std::string out;
        d.run([&](AppDatabase& db) {
            out = std::to_string(WarehouseStockService(db).getWarehouseStock(product, warehouse)) + "/" +
                  std::to_string(WarehouseStockService(db).getProductsWithAggregateStock().value(product));
        });
        return out;
    }
    std::string shelf(const Device& d) const { return shelf(d, product_, warehouse_); }
    // The server's figure of the pair and the product's total.
    static std::string server(const QString& product, const QString& warehouse)
    {
        return account_->remote("SELECT coalesce((SELECT stock_quantity::text FROM public.warehouse_stock WHERE "
                                "warehouse_id = " + q(warehouse) + " AND product_id = " + q(product) +
                                "), '<none>') || '/' || coalesce((SELECT stock_qty::text FROM public.products "
                                "WHERE id = " + q(product) + "), '<none>')")
            .toStdString();
    }
    std::string server() const { return server(product_, warehouse_); }
    std::string conflicts(const Device& d) const
    {
        QStringList out;
        d.run([&](AppDatabase& db) {
            for (const SyncConflict& c : SyncConflictStore(db.connection()).all())
                if (c.table == QLatin1String("warehouse_stock") && c.rowId == product_)
                    out << c.keptValue + QLatin1Char('>') + c.lostValue;
        });
        return out.join(QLatin1Char(',')).toStdString();
    }
    void adjust(const Device& d, qint64 change) const
    {
        d.run([&](AppDatabase& db) { WarehouseStockService(db).adjustStock(product_, warehouse_, change, "Broken"); });
    }
    void count(const Device& d, qint64 total) const
    {
        d.run([&](AppDatabase& db) {
            (void)WarehouseStockService(db).adjustStockToCount(product_, warehouse_, total, "Stocktake");
        });
    }

    QString warehouse_ = newUuid();
    QString backRoom_ = newUuid();
    QString product_ = newUuid();
    static StockAccount* account_;
};

StockAccount* StockMovesSyncTest::account_ = nullptr;

TEST_F(StockMovesSyncTest, MovesOnBothDevicesAreBothCountedAndBothDevicesShowTheServersFigure)
{
    const Device a = ready();
    const Device b = ready();
    ASSERT_EQ(shelf(a), "30/30");
    adjust(a, -2);
    adjust(b, -3);
    EXPECT_EQ(shelf(a), "28/28");
    for (const Device* d : {&a, &b, &a}) sync(*d);
    EXPECT_EQ(server(), "25/25");
    EXPECT_EQ(shelf(a), "25/25");
    EXPECT_EQ(shelf(b), "25/25");
    EXPECT_EQ(conflicts(a) + conflicts(b), "");
    // Nothing left waiting: the sync page may say everything is on the server.
    for (const Device* d : {&a, &b})
        EXPECT_EQ(localText(*d, "SELECT count(*) FROM sync_unbooked_stock"), QStringLiteral("0"));
}

TEST_F(StockMovesSyncTest, APullNeverTakesBackAMoveNotSentYet)
{
    const Device a = ready();
    const Device b = ready();
    adjust(b, -3);
    sync(b);
    ASSERT_EQ(server(), "27/27");
    adjust(a, 10);
    // Only the stock comes down: the move waits here and still counts.
    runStep(a, "warehouses");
    EXPECT_EQ(shelf(a), "37/37");
    sync(a);
    sync(b);
    EXPECT_EQ(server(), "37/37");
    EXPECT_EQ(shelf(a), "37/37");
    EXPECT_EQ(shelf(b), "37/37");
}

TEST_F(StockMovesSyncTest, TwoCountsOfOnePairAreBothMovesAndLeaveAConflictRecordOnBothDevices)
{
    const Device a = ready();
    const Device b = ready();
    count(a, 28);
    count(b, 27);
    for (const Device* d : {&a, &b, &a}) sync(*d);
    // Each count moved the stock by its difference from the figure its device showed.
    EXPECT_EQ(server(), "25/25");
    EXPECT_EQ(shelf(a), "25/25");
    EXPECT_EQ(shelf(b), "25/25");
    const std::string expected = "counted 27 (from 30)>counted 28 (from 30)";
    EXPECT_EQ(conflicts(a), expected);
    EXPECT_EQ(conflicts(b), expected);
    // A count after the other device's count was seen meets nothing.
    count(a, 20);
    for (const Device* d : {&a, &b}) sync(*d);
    EXPECT_EQ(server(), "20/20");
    EXPECT_EQ(shelf(b), "20/20");
    EXPECT_EQ(conflicts(b), expected);
}

TEST_F(StockMovesSyncTest, ANewProductsOpeningStockIsAMoveThatReachesTheServerAndTheOtherDevice)
{
    const Device a = ready();
    const Device b = ready();
    QString tea;
    a.run([&](AppDatabase& db) {
        Product p;
        p.name = QStringLiteral("Tea");
        p.price = 2;
        p.stockQuantity = 10;
        p.displayStockQuantity = 10;
        tea = ProductDataService(db).addProduct(p);
    });
    EXPECT_EQ(shelf(a, tea, warehouse_), "10/10");
    sync(a);
    EXPECT_EQ(server(tea, warehouse_), "10/10");
    adjust(a, 0);  // nothing: a change of 0 is no move
    sync(b);
    EXPECT_EQ(shelf(b, tea, warehouse_), "10/10");
}

TEST_F(StockMovesSyncTest, ATransferMovesStockBetweenWarehousesOnTheServerAndTheOtherDevice)
{
    const Device a = ready();
    const Device b = ready();
    a.run([&](AppDatabase& db) {
        TransferService transfers(db);
        (void)transfers.quickTransfer(warehouse_, backRoom_, product_, 12, QStringLiteral("Shelf"));
    });
    adjust(b, -1);
    for (const Device* d : {&a, &b, &a}) sync(*d);
    EXPECT_EQ(server(), "17/29");
    EXPECT_EQ(server(product_, backRoom_), "12/29");
    for (const Device* d : {&a, &b}) {
        EXPECT_EQ(shelf(*d), "17/29");
        EXPECT_EQ(shelf(*d, product_, backRoom_), "12/29");
    }
}

}  // namespace
}  // namespace orvo::test
