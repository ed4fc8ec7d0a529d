// Warehouses and stock per warehouse between two devices of one account on
// the test cluster: the one default warehouse adopted under the server's id
// (with every child column), deletions carried, stock never sent as a figure,
// a stocktake's count records, and stock pulled before its product.
#include "app/data/app_database.h"
#include "app/data/queries/stock_queries.h"
#include "app/services/sync/warehouse_stock_sync_service.h"
#include "app/services/sync/warehouse_sync_service.h"
#include "base/sqlite/transaction.h"
#include "tests/services/sync/stock_test_support.h"

#include <functional>

namespace orvo::test {
namespace {

class WarehouseSyncTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { account_ = new StockAccount(); }
    static void TearDownTestSuite()
    {
        delete account_;
        account_ = nullptr;
    }
    void SetUp() override { account_->resetStock(); }

    static void push(const Device& d)
    {
        d.run([](AppDatabase& db) { WarehouseSyncService(db).push(); });
    }
    // A local default warehouse A with a row in each of the six child columns.
    static void defaultWithChildren(const Device& d, const QString& a)
    {
        addLocalWarehouse(d, a, QStringLiteral("DEFAULT_WAREHOUSE-") + a, true);
        addLocalProduct(d, QStringLiteral("p-1"), QStringLiteral("Soap"));
        localExec(d, "INSERT INTO warehouse_stock (id, warehouse_id, product_id, stock_quantity) VALUES ('s-1', ?, 'p-1', 3)",
                  {a});
        localExec(d, "INSERT INTO transfer_orders (id, transfer_number, source_warehouse_id, destination_warehouse_id) "
                     "VALUES ('t-1', 'T-1', ?, ?)",
                  {a, a});
        localExec(d, "INSERT INTO settings (default_warehouse_id) VALUES (?)", {a});
        localExec(d, "INSERT INTO contacts (id, name) VALUES ('c-1', 'Walk-in')");
        localExec(d, "INSERT INTO invoices (date, customer_id, subtotal, tax, total, warehouse_id) "
                     "VALUES (0, 'c-1', 1, 0, 1, ?)",
                  {a});
        localExec(d, "INSERT INTO invoice_lines (invoice_id, quantity, price, taxes, line_total, warehouse_id) "
                     "VALUES ((SELECT max(id) FROM invoices), 1, 1, 0, 1, ?)",
                  {a});
        // The sale's move, waiting here until the sale goes up.
        localExec(d, "INSERT INTO sync_unbooked_stock (document, warehouse_id, product_id, quantity) VALUES "
                     "('invoices:' || (SELECT max(id) FROM invoices), ?, 'p-1', -1)",
                  {a});
    }
    static QString children(const Device& d)
    {
        return localText(d, "SELECT (SELECT warehouse_id FROM warehouse_stock) || '|' || "
                            "(SELECT source_warehouse_id || '/' || destination_warehouse_id FROM transfer_orders) || '|' || "
                            "(SELECT default_warehouse_id FROM settings) || '|' || "
                            "(SELECT warehouse_id FROM invoices) || '/' || (SELECT warehouse_id FROM invoice_lines) || "
                            "'|' || (SELECT warehouse_id FROM sync_unbooked_stock)");
    }

    static StockAccount* account_;
};

StockAccount* WarehouseSyncTest::account_ = nullptr;

TEST_F(WarehouseSyncTest, TheLocalDefaultTakesTheServersIdWithItsChildren)
{
    struct Case {
        const char* what;
        const char* remoteCode;
        bool remoteDefault;
        bool byPull;  // the whole step instead of the push alone
    };
    const Case cases[] = {
        {"remote built-in met on push", "DEFAULT_WAREHOUSE", true, false},
        {"remote built-in met on pull", "DEFAULT_WAREHOUSE", true, true},
        {"another device's built-in met on pull", "DEFAULT_WAREHOUSE-x", true, true},
        {"no remote built-in, another remote default", "MAIN", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        account_->resetStock();
        const QString b = newUuid();
        account_->remoteExec("INSERT INTO public.warehouses (id, name, code, is_default, created_at) VALUES (" + q(b) +
                             ", 'Cloud', '" + c.remoteCode + "', " + (c.remoteDefault ? "true" : "false") +
                             ", now() - interval '1 day')");
        const Device d = account_->newDevice();
        const QString a = newUuid();
        defaultWithChildren(d, a);
        if (c.byPull)
            runStep(d, "warehouses");
        else
            push(d);
        EXPECT_EQ(localText(d, "SELECT group_concat(id || '/' || is_default || '/' || is_pushed) FROM warehouses "
                               "WHERE deleted_at IS NULL"),
                  b + QStringLiteral("/1/1"));
        EXPECT_EQ(children(d), QStringLiteral("%1|%1/%1|%1|%1/%1|%1").arg(b));
        EXPECT_EQ(account_->remote("SELECT count(*) FROM public.warehouses"), QStringLiteral("1"));
    }
}

TEST_F(WarehouseSyncTest, ALocalDefaultWithNoneOnTheServerIsSentUnderItsOwnId)
{
    const Device d = account_->newDevice();
    const QString a = newUuid();
    defaultWithChildren(d, a);
    runStep(d, "warehouses");
    EXPECT_EQ(account_->remote("SELECT id || '/' || is_default FROM public.warehouses"), a + QStringLiteral("/true"));
    EXPECT_EQ(localText(d, "SELECT is_pushed FROM warehouses WHERE id = ?", {a}), QStringLiteral("1"));
    // A second device adopts it instead of sending its own.
    const Device e = account_->newDevice();
    defaultWithChildren(e, newUuid());
    runStep(e, "warehouses");
    EXPECT_EQ(account_->remote("SELECT count(*) FROM public.warehouses"), QStringLiteral("1"));
    EXPECT_EQ(localText(e, "SELECT group_concat(id) FROM warehouses WHERE is_default = 1 AND deleted_at IS NULL"), a);
}

// The built-in default renamed on one device reaches the server and the other
// device (its push used to mark it sent without sending it), and the other
// device's edit of another field of it stays.
TEST_F(WarehouseSyncTest, TheDefaultWarehouseRenamedOnOneDeviceReachesTheOther)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    const QString w = newUuid();
    defaultWithChildren(a, w);
    runStep(a, "warehouses");
    defaultWithChildren(b, newUuid());
    runStep(b, "warehouses");
    ASSERT_EQ(localText(b, "SELECT group_concat(id) FROM warehouses WHERE is_default = 1 AND deleted_at IS NULL"), w);
    localExec(a, "UPDATE warehouses SET name = 'Main shop', updated_at = ?, is_pushed = 0 WHERE id = ?",
              {sql::SqlValue(nowSecs() - 20), w});
    localExec(b, "UPDATE warehouses SET address = 'Harbour road', updated_at = ?, is_pushed = 0 WHERE id = ?",
              {sql::SqlValue(nowSecs() - 10), w});
    for (int round = 0; round < 2; ++round) {
        runStep(a, "warehouses");
        runStep(b, "warehouses");
    }
    EXPECT_EQ(account_->remote("SELECT name || '/' || address FROM public.warehouses WHERE id = " + q(w)),
              QStringLiteral("Main shop/Harbour road"));
    for (const Device* d : {&a, &b})
        EXPECT_EQ(localText(*d, "SELECT name || '/' || address || '/' || is_pushed FROM warehouses WHERE id = ?", {w}),
                  QStringLiteral("Main shop/Harbour road/1"));
}

TEST_F(WarehouseSyncTest, APulledDefaultTakesTheFlagFromTheLocalOne)
{
    const QString remoteDefault = newUuid();
    account_->remoteExec("INSERT INTO public.warehouses (id, name, code, is_default) VALUES (" + q(remoteDefault) +
                         ", 'Cloud', 'CLOUD', true)");
    const Device d = account_->newDevice();
    addLocalWarehouse(d, QStringLiteral("w-local"), QStringLiteral("SHOP"), true, true);
    d.run([](AppDatabase& db) { WarehouseSyncService(db).pull(); });
    EXPECT_EQ(localText(d, "SELECT group_concat(id) FROM warehouses WHERE is_default = 1 AND deleted_at IS NULL"),
              remoteDefault);
    EXPECT_EQ(localText(d, "SELECT is_pushed FROM warehouses WHERE id = ?", {remoteDefault}), QStringLiteral("1"));
}

TEST_F(WarehouseSyncTest, ADeletionReachesTheServerAndTheOtherDevice)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    const QString w = newUuid();
    addLocalWarehouse(a, w, QStringLiteral("BACK"));
    runStep(a, "warehouses");
    runStep(b, "warehouses");
    ASSERT_EQ(localText(b, "SELECT deleted_at IS NULL FROM warehouses WHERE id = ?", {w}), QStringLiteral("1"));
    localExec(a, "UPDATE warehouses SET deleted_at = ?, updated_at = ?, is_pushed = 0 WHERE id = ?",
              {sql::SqlValue(nowSecs()), sql::SqlValue(nowSecs()), w});
    runStep(a, "warehouses");
    EXPECT_EQ(account_->remote("SELECT deleted_at IS NOT NULL FROM public.warehouses WHERE id = " + q(w)),
              QStringLiteral("t"));
    runStep(b, "warehouses");
    EXPECT_EQ(localText(b, "SELECT deleted_at IS NOT NULL FROM warehouses WHERE id = ?", {w}), QStringLiteral("1"));
    // Neither device sends the pulled copy back.
    runStep(a, "warehouses");
    EXPECT_EQ(localText(a, "SELECT count(*) FROM warehouses WHERE is_pushed = 0"), QStringLiteral("0"));
}

class WarehouseStockSyncTest : public WarehouseSyncTest {
protected:
    void SetUp() override
    {
        WarehouseSyncTest::SetUp();
        account_->remoteExec("INSERT INTO public.products (id, name) VALUES (" + q(product_) + ", 'Soap')");
        account_->remoteExec("INSERT INTO public.warehouses (id, name, code) VALUES (" + q(warehouse_) +
                             ", 'Shop', 'SHOP')");
    }
    void prepare(const Device& d) const
    {
        addLocalProduct(d, product_, QStringLiteral("Soap"));
        runStep(d, "warehouses");
    }
    // A count by hand as the stock screens mark it.
    void count(const Device& d, int quantity, qint64 at = nowSecs()) const
    {
        localExec(d, "INSERT INTO warehouse_stock (id, warehouse_id, product_id, stock_quantity, display_stock_quantity, "
                     "updated_at, is_pushed, stock_manually_adjusted) VALUES (?, ?, ?, ?, ?, ?, 0, 1) "
                     "ON CONFLICT (warehouse_id, product_id) DO UPDATE SET stock_quantity = excluded.stock_quantity, "
                     "display_stock_quantity = excluded.display_stock_quantity, updated_at = excluded.updated_at, "
                     "is_pushed = 0, stock_manually_adjusted = 1",
                  {newUuid(), warehouse_, product_, quantity, quantity, sql::SqlValue(at)});
    }
    QString localStock(const Device& d) const
    {
        return localText(d, "SELECT stock_quantity || '/' || display_stock_quantity || '/' || stock_manually_adjusted || "
                            "'/' || is_pushed FROM warehouse_stock WHERE warehouse_id = ? AND product_id = ?",
                         {warehouse_, product_});
    }
    QString remoteStock() const
    {
        return account_->remote("SELECT coalesce(string_agg(stock_quantity::text, ','), '<none>') FROM "
                                "public.warehouse_stock WHERE product_id = " + q(product_));
    }

    QString product_ = newUuid();
    QString warehouse_ = newUuid();
};

// Stock never goes up as a figure, not even a row an older file marked as
// counted by hand (its count went up as its adjustment document): the server's
// figure comes down over it, plus what moved here and is not booked there yet.
TEST_F(WarehouseStockSyncTest, AStockRowNeverGoesUpAsAFigureAndAPullTakesTheServersPlusWhatIsUnbookedHere)
{
    account_->remoteExec("INSERT INTO public.warehouse_stock (warehouse_id, product_id, stock_quantity) VALUES (" +
                         q(warehouse_) + ", " + q(product_) + ", 7)");
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    prepare(a);
    prepare(b);
    count(a, 40);
    localExec(a, "INSERT INTO sync_unbooked_stock (document, warehouse_id, product_id, quantity) VALUES "
                 "('invoices:1', ?, ?, -2)",
              {warehouse_, product_});
    const QString stamp = account_->remote("SELECT updated_at FROM public.warehouse_stock");
    runStockSteps(a);
    EXPECT_EQ(remoteStock(), QStringLiteral("7"));
    EXPECT_EQ(account_->remote("SELECT updated_at FROM public.warehouse_stock"), stamp);
    // Another till's sale is booked there.
    account_->remoteExec("UPDATE public.warehouse_stock SET stock_quantity = 6");
    runStockSteps(a);
    EXPECT_EQ(localStock(a), QStringLiteral("6/4/0/1"));
    runStockSteps(b);
    EXPECT_EQ(localStock(b), QStringLiteral("6/6/0/1"));
}

// A stocktake's count records go up in one server transaction; one the server
// refuses is rolled back alone, stays here and goes once accepted.
TEST_F(WarehouseStockSyncTest, AStocktakesCountsGoUpInOneTransactionAndOneRefusedStaysBehindAlone)
{
    const Device a = account_->newDevice();
    prepare(a);
    constexpr int kCounts = 150;
    constexpr int kRefused = 7777;
    a.run([&](AppDatabase& db) {
        sql::Transaction t(db.connection());
        for (int i = 0; i < kCounts; ++i) {
            db.connection().execute("INSERT INTO stock_counts (id, warehouse_id, product_id, counted, seen, counted_at) "
                                    "VALUES (?, ?, ?, ?, 0, ?)",
                                    {newUuid(), warehouse_, product_, i == kCounts / 2 ? kRefused : i + 1,
                                     sql::SqlValue(nowSecs())});
        }
        t.commit();
    });
    account_->remoteExec("ALTER TABLE public.stock_counts ADD CONSTRAINT test_refused CHECK (counted <> " +
                         std::to_string(kRefused) + ")");
    runStockSteps(a);
    account_->remoteExec("ALTER TABLE public.stock_counts DROP CONSTRAINT test_refused");
    EXPECT_EQ(account_->remote("SELECT count(*) FROM public.stock_counts WHERE product_id = " + q(product_)),
              QString::number(kCounts - 1));
    EXPECT_EQ(account_->remote("SELECT count(DISTINCT recorded_at) FROM public.stock_counts WHERE product_id = " +
                               q(product_)),
              QStringLiteral("1"));
    EXPECT_EQ(localText(a, "SELECT group_concat(counted) FROM stock_counts"), QString::number(kRefused));
    runStockSteps(a);
    EXPECT_EQ(account_->remote("SELECT count(*) FROM public.stock_counts WHERE product_id = " + q(product_)),
              QString::number(kCounts));
    EXPECT_EQ(localText(a, "SELECT count(*) FROM stock_counts"), QStringLiteral("0"));
}

TEST_F(WarehouseStockSyncTest, StockOfAProductNotHereYetIsStoredOnceTheProductArrives)
{
    account_->remoteExec("INSERT INTO public.warehouse_stock (warehouse_id, product_id, stock_quantity) VALUES (" +
                         q(warehouse_) + ", " + q(product_) + ", 7)");
    const Device d = account_->newDevice();
    runStockSteps(d);
    EXPECT_EQ(localStock(d), QStringLiteral("<none>"));
    QString error;
    d.run([&](AppDatabase& db) {
        try {
            (void)WarehouseStockSyncService(db).mapRemoteRow(
                {{QStringLiteral("product_id"), product_}, {QStringLiteral("warehouse_id"), warehouse_}});
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
    });
    EXPECT_EQ(error, QStringLiteral("warehouse_stock pull: no local product for UUID ") + product_ +
                         QStringLiteral(" \u2014 retry after product sync"));
    addLocalProduct(d, product_, QStringLiteral("Soap"));
    runStockSteps(d);
    EXPECT_EQ(localStock(d), QStringLiteral("7/7/0/1"));
}

// The stock step with a hook after each page it stored.
class PausingStockService : public WarehouseStockSyncService {
public:
    PausingStockService(AppDatabase& db, std::function<void(int page)> hook)
        : WarehouseStockSyncService(db), hook_(std::move(hook))
    {
    }

protected:
    void checkpoint(Checkpoint point, int count, pqxx::connection&) override
    {
        if (point == Checkpoint::pullPageCommitted) hook_(count);
    }

private:
    std::function<void(int)> hook_;
};

// A sale made here (the till's own connection) while a pull is storing the
// pages before its row's is counted on the server's figure when that row
// comes, on the first pull into an empty table and on a later one; the
// figure read before the sale used to be written over it, the sale shown
// undone until it went up and a next pull came.
TEST_F(WarehouseStockSyncTest, ASaleMadeWhileAPullRunsIsNotWrittenOverByItsRow)
{
    constexpr int kOthers = 250;  // a first page holds 200: the sold pair's row comes in the second
    QStringList local, products, remote;
    for (int i = 0; i < kOthers; ++i) {
        const QString id = newUuid();
        local << QStringLiteral("('%1', 'Shelf', 1, 1, 0, 1)").arg(id);
        products << QStringLiteral("('%1', 'Shelf %2')").arg(id).arg(i);
        remote << QStringLiteral("('%1', '%2', 100)").arg(warehouse_, id);
    }
    account_->remoteExec("INSERT INTO public.products (id, name) VALUES " + products.join(QLatin1Char(',')).toStdString());
    account_->remoteExec("INSERT INTO public.warehouse_stock (warehouse_id, product_id, stock_quantity) VALUES " +
                         remote.join(QLatin1Char(',')).toStdString());
    // Written after the others and last by id too (rows marked only once a
    // pull first meets the table are read in id order), so pulled after them.
    account_->remoteExec("INSERT INTO public.warehouse_stock (id, warehouse_id, product_id, stock_quantity) VALUES "
                         "('ffffffff-ffff-4fff-bfff-ffffffffffff', " + q(warehouse_) + ", " + q(product_) + ", 40)");
    const Device d = account_->newDevice();
    prepare(d);
    localExec(d, "INSERT INTO products (id, name, price, cost, updated_at, is_pushed) VALUES " +
                     local.join(QLatin1Char(',')).toStdString());
    localExec(d, "UPDATE products SET stock_qty = 40, display_stock_qty = 40 WHERE id = ?", {product_});
    const auto pullSellingOne = [&](int sale) {
        d.run([&](AppDatabase& db) {
            const SyncRun run(&db, {});
            PausingStockService(db, [&](int page) {
                if (page != 1) return;
                d.run([&](AppDatabase& till) {
                    StockQueries(till)
                        .forDocument(StockQueries::unbookedDocument(QStringLiteral("invoices"), QString::number(sale)))
                        .addDisplayStock(product_, warehouse_, -1);
                });
            }).pullThenPush();
        });
    };
    pullSellingOne(1);
    EXPECT_EQ(localStock(d).toStdString(), "40/39/0/1") << "first pull";
    // Another till's sale of two is booked there; this one sells again while
    // the next pull brings every row again.
    account_->remoteExec("UPDATE public.warehouse_stock SET stock_quantity = 99 WHERE product_id <> " + q(product_));
    account_->remoteExec("UPDATE public.warehouse_stock SET stock_quantity = 38 WHERE product_id = " + q(product_));
    pullSellingOne(2);
    EXPECT_EQ(localStock(d).toStdString(), "38/36/0/1") << "later pull";
    EXPECT_EQ(localText(d, "SELECT count(*) FROM warehouse_stock WHERE display_stock_quantity = 99"),
              QString::number(kOthers));
}

}  // namespace
}  // namespace orvo::test
