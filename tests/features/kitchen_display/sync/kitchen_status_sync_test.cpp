// A status set on the board is pushed with its document by the invoice sync
// on the test cluster, the next pull keeps it rather than the server's older
// value, and another device's board drops the completed order.
#include "app/features/kitchen_display/services/kitchen_orders_service.h"
#include "tests/services/sync/stock_test_support.h"

#include <QTest>

namespace orvo::test {
namespace {

class KitchenStatusSyncTest : public ::testing::Test {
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
        account_->remoteExec("INSERT INTO public.warehouses (id, name, code) VALUES (" + q(warehouse_) + ", 'Main', 'M')");
        account_->remoteExec("INSERT INTO public.products (id, name) VALUES (" + q(product_) + ", 'Burger')");
        account_->remoteExec("INSERT INTO public.contacts (id, name) VALUES (" + q(customer_) + ", 'Guest')");
    }
    void prepare(const Device& d) const
    {
        addLocalProduct(d, product_, QStringLiteral("Burger"));
        localExec(d, "INSERT INTO contacts (id, name, updated_at, is_pushed) VALUES (?, 'Guest', ?, 1)",
                  {customer_, sql::SqlValue(nowSecs())});
        runStep(d, "warehouses");
    }
    // A till order sent to the kitchen, stamped `at`; returns its local id.
    qint64 addKitchenOrder(const Device& d, qint64 at) const
    {
        qint64 id = 0;
        d.run([&](AppDatabase& db) {
            auto& c = db.connection();
            c.execute("INSERT INTO invoices (date, subtotal, tax, total, order_type, warehouse_id, customer_id, "
                      "preparation_status, updated_at, is_pushed) VALUES (?, 5, 0, 5, 'posOrder', ?, ?, 'new', ?, 0)",
                      {sql::SqlValue(at), warehouse_, customer_, sql::SqlValue(at)});
            id = c.queryValue("SELECT last_insert_rowid()")->integer();
            c.execute("INSERT INTO invoice_lines (invoice_id, product_id, product_name, quantity, price, taxes, line_total, "
                      "updated_at) VALUES (?, ?, 'Burger', 2, 2.5, 0, 5, ?)",
                      {sql::SqlValue(id), product_, sql::SqlValue(at)});
        });
        return id;
    }
    static void step(const Device& d) { runStep(d, "invoices"); }
    // The invoice pull keeps a local edit only when its whole-second stamp is
    // after the server's stamp of the last push, so an edit is made once the
    // clock has passed that second, as a cook's tap after a sync would be.
    static void passServerStamp()
    {
        const qint64 stamp =
            account_->remote("SELECT COALESCE(max(floor(extract(epoch FROM updated_at))), 0)::bigint::text FROM public.invoices")
                .toLongLong();
        EXPECT_TRUE(QTest::qWaitFor([&] { return nowSecs() > stamp; }, 5000));
    }
    static QString remoteStatus() { return account_->remote("SELECT string_agg(preparation_status, ',') FROM public.invoices"); }
    static std::vector<qint64> boardIds(const Device& d)
    {
        std::vector<qint64> ids;
        d.run([&](AppDatabase& db) {
            for (const KitchenOrder& order : KitchenOrdersService(db.connection()).openOrders(true)) ids.push_back(order.id);
        });
        return ids;
    }

    QString warehouse_ = newUuid();
    QString product_ = newUuid();
    QString customer_ = newUuid();
    static StockAccount* account_;
};

StockAccount* KitchenStatusSyncTest::account_ = nullptr;

TEST_F(KitchenStatusSyncTest, ACompletionOnTheBoardReachesTheServerAndSurvivesLaterPulls)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    prepare(a);
    prepare(b);
    const qint64 id = addKitchenOrder(a, nowSecs() - 600);
    step(a);
    step(b);
    EXPECT_EQ(remoteStatus(), QStringLiteral("new"));
    EXPECT_EQ(boardIds(b).size(), 1U);

    passServerStamp();
    // Completed on A's board before any sync: the pull that starts the next
    // step sees the server's older "new" and must not bring it back.
    a.run([&](AppDatabase& db) { KitchenOrdersService(db.connection()).setStatus(id, QStringLiteral("completed")); });
    EXPECT_EQ(localText(a, "SELECT preparation_status || ' ' || is_pushed FROM invoices"), QStringLiteral("completed 0"));
    step(a);
    EXPECT_EQ(remoteStatus(), QStringLiteral("completed"));
    EXPECT_EQ(localText(a, "SELECT preparation_status || ' ' || is_pushed FROM invoices"), QStringLiteral("completed 1"));
    step(a);
    EXPECT_EQ(localText(a, "SELECT preparation_status FROM invoices"), QStringLiteral("completed"));
    EXPECT_TRUE(boardIds(a).empty());

    // The other device pulls the completion and its board no longer lists the order.
    step(b);
    EXPECT_EQ(localText(b, "SELECT preparation_status FROM invoices"), QStringLiteral("completed"));
    EXPECT_TRUE(boardIds(b).empty());
}

TEST_F(KitchenStatusSyncTest, ABulkChangeOnTheBoardReachesTheServerForEveryOrder)
{
    const Device a = account_->newDevice();
    prepare(a);
    const qint64 first = addKitchenOrder(a, nowSecs() - 600);
    const qint64 second = addKitchenOrder(a, nowSecs() - 590);
    const qint64 third = addKitchenOrder(a, nowSecs() - 580);
    step(a);
    passServerStamp();
    a.run([&](AppDatabase& db) {
        KitchenOrdersService(db.connection()).setStatusBulk({first, third}, QStringLiteral("ready"));
    });
    step(a);
    EXPECT_EQ(account_->remote("SELECT string_agg(preparation_status, ',' ORDER BY date) FROM public.invoices"),
              QStringLiteral("ready,new,ready"));
    step(a);
    EXPECT_EQ(localText(a, "SELECT group_concat(preparation_status, ',') FROM (SELECT preparation_status FROM invoices "
                           "ORDER BY id)"),
              QStringLiteral("ready,new,ready"));
    (void)second;
}

}  // namespace
}  // namespace orvo::test
