// Goods of one purchase order line received on two devices of one account
// while apart, through the real receiving write and the real invoice step on
// the test cluster. A line's received quantity went up whole, so the later
// push's figure stood and the other device's receipt was gone from the
// server and, at the next pull, from the device that made it. Now each
// device's receipts add up on the server and a sum over the ordered quantity
// is held on its device, named with its reason, and nothing of it is lost.
#include "app/data/data_service/delivery_data_service.h"
#include "app/models/invoice_line.h"
#include "app/services/sync/sync_refusals.h"
#include "tests/services/sync/stock_test_support.h"

namespace orvo::test {
namespace {

class SharedReceiptSyncTest : public ::testing::Test {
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
        account_->remoteExec("INSERT INTO public.contacts (id, name) VALUES (" + q(supplier_) + ", 'Supplier')");
        account_->remoteExec("INSERT INTO public.products (id, name, price, cost) VALUES (" + q(product_) +
                             ", 'Rice', 1, 1)");
        account_->remoteExec("INSERT INTO public.warehouses (id, name, code, is_default) VALUES (" + q(warehouse_) +
                             ", 'W M', 'M', true)");
    }
    Device ready() const
    {
        Device d = account_->newDevice();
        localExec(d, "INSERT INTO contacts (id, name, updated_at, is_pushed) VALUES (?, 'Supplier', ?, 1)",
                  {supplier_, sql::SqlValue(nowSecs())});
        localExec(d, "INSERT INTO products (id, name, price, cost, updated_at, is_pushed) VALUES (?, 'Rice', 1, 1, ?, 1)",
                  {product_, sql::SqlValue(nowSecs())});
        addLocalWarehouse(d, warehouse_, QStringLiteral("M"), true, true);
        return d;
    }
    // A purchase order of one line of 10, nothing received; its local id.
    qint64 addOrder(const Device& d) const
    {
        qint64 id = 0;
        d.run([&](AppDatabase& db) {
            auto& c = db.connection();
            c.execute("INSERT INTO invoices (date, subtotal, tax, total, order_type, customer_id, warehouse_id, updated_at, "
                      "is_pushed) VALUES (?, 10, 0, 10, 'purchaseOrder', ?, ?, ?, 0)",
                      {sql::SqlValue(nowSecs()), supplier_, warehouse_, sql::SqlValue(nowSecs())});
            id = c.lastInsertRowId();
            c.execute("INSERT INTO invoice_lines (invoice_id, product_id, product_name, quantity, received_quantity, price, "
                      "taxes, line_total, updated_at, is_pushed) VALUES (?, ?, 'Rice', 10, 0, 1, 0, 10, ?, 0)",
                      {sql::SqlValue(id), product_, sql::SqlValue(nowSecs())});
        });
        return id;
    }
    // Receives `more` of the order's first line through the receiving write, as the purchase page does.
    void receive(const Device& d, qint64 invoice, qint64 more) const
    {
        d.run([&](AppDatabase& db) {
            auto& c = db.connection();
            const auto row = c.query("SELECT id, received_quantity FROM invoice_lines WHERE invoice_id = ? ORDER BY id LIMIT 1",
                                     {sql::SqlValue(invoice)});
            ASSERT_EQ(row.size(), 1u);
            InvoiceLine before;
            before.id = row[0].value(QStringLiteral("id")).integer();
            before.product.id = product_;
            before.quantity = 10;
            before.receivedQuantity = row[0].value(QStringLiteral("received_quantity")).integer();
            InvoiceLine after = before;
            after.receivedQuantity += more;
            DeliveryDataService(db).updatePurchaseOrderReceivedQuantities(invoice, {before}, {after}, warehouse_);
        });
    }
    static void step(const Device& d) { runStep(d, "invoices"); }

    QString supplier_ = newUuid();
    QString product_ = newUuid();
    QString warehouse_ = newUuid();
    static StockAccount* account_;
};

StockAccount* SharedReceiptSyncTest::account_ = nullptr;

TEST_F(SharedReceiptSyncTest, ReceiptsOfOneLineOnTwoDevicesAddUpOrTheOneOverTheOrderIsHeld)
{
    const struct {
        const char* what;
        qint64 onA, onB;
        const char* server;    // received on the server and on A after the runs
        const char* onBAfter;  // B's figure and whether its line went up ("|1")
        bool held;
    } cases[] = {
        {"two part receipts", 3, 4, "7", "7|1", false},
        {"together the whole order", 6, 4, "10", "10|1", false},
        {"together over the order", 6, 6, "6", "6|0", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        account_->remoteExec("TRUNCATE public.invoices, public.invoice_lines CASCADE");
        const Device a = ready();
        const Device b = ready();
        const qint64 onA = addOrder(a);
        step(a);
        step(b);
        const QString onB = localText(b, "SELECT id FROM invoices");
        ASSERT_NE(onB, QStringLiteral("<none>"));
        // Both receive goods before either syncs again.
        receive(a, onA, c.onA);
        receive(b, onB.toLongLong(), c.onB);
        (void)SyncRefusals::take();
        step(a);
        step(b);
        const std::vector<SyncRefusal> refused = SyncRefusals::take();
        step(a);
        step(b);
        EXPECT_EQ(account_->remote("SELECT received_quantity::text FROM public.invoice_lines").toStdString(), c.server);
        EXPECT_EQ(localText(a, "SELECT CAST(received_quantity AS TEXT) FROM invoice_lines").toStdString(), c.server);
        EXPECT_EQ(localText(b, "SELECT received_quantity || '|' || is_pushed FROM invoice_lines").toStdString(), c.onBAfter);
        EXPECT_EQ(localText(a, "SELECT count(*) FROM sync_conflicts") + localText(b, "SELECT count(*) FROM sync_conflicts"),
                  QStringLiteral("00"))
            << "receipts that add up are no conflict";
        const QString reason =
            localText(b, "SELECT coalesce(group_concat(reason), '') FROM sync_holds WHERE table_name = 'invoices'");
        if (c.held) {
            EXPECT_EQ(reason.toStdString(), "Receipts of other devices already received 6 of 10: this device's 6 would "
                                            "receive 12");
            ASSERT_EQ(refused.size(), 1u);
            EXPECT_EQ(refused[0].reason, reason);
        } else {
            EXPECT_TRUE(reason.isEmpty()) << reason.toStdString();
            EXPECT_TRUE(refused.empty());
        }
    }
}

// A receipt whose push reached the server but whose acknowledgement was lost
// (the device killed before it marked the line sent) goes again as it was:
// it is this device's own figure on the server, not another device's
// receipt to add to, so it is not counted twice.
TEST_F(SharedReceiptSyncTest, AReceiptSentAgainAfterItsAcknowledgementWasLostCountsOnce)
{
    const Device a = ready();
    const Device b = ready();
    const qint64 onA = addOrder(a);
    step(a);
    step(b);
    receive(a, onA, 3);
    step(a);
    ASSERT_EQ(account_->remote("SELECT received_quantity::text FROM public.invoice_lines"), QStringLiteral("3"));
    // The line as it was before the push was acknowledged: unsent, its receipt based on 0.
    const QString line = localText(a, "SELECT CAST(id AS TEXT) FROM invoice_lines");
    localExec(a, "UPDATE invoice_lines SET is_pushed = 0");
    localExec(a, "UPDATE invoices SET is_pushed = 0");
    localExec(a, "INSERT INTO sync_changes (table_name, row_id, column_name, base_value, changed_at) "
                 "VALUES ('invoice_lines', ?, 'received_quantity', 0, ?)",
              {line, sql::SqlValue(nowSecs())});
    step(a);
    EXPECT_EQ(account_->remote("SELECT received_quantity::text FROM public.invoice_lines"), QStringLiteral("3"));
    receive(b, localText(b, "SELECT id FROM invoices").toLongLong(), 4);
    step(b);
    step(a);
    EXPECT_EQ(account_->remote("SELECT received_quantity::text FROM public.invoice_lines"), QStringLiteral("7"));
    EXPECT_EQ(localText(a, "SELECT received_quantity || '|' || is_pushed FROM invoice_lines"), QStringLiteral("7|1"));
    EXPECT_EQ(localText(a, "SELECT count(*) FROM sync_conflicts") + localText(b, "SELECT count(*) FROM sync_conflicts"),
              QStringLiteral("00"));
}

// A device that had not pulled the other's receipt edits another line of the
// order, later: the line it did not change is not sent over the server's, so
// the receipt stays. Before, every line went up as this device held it and
// the receipt was gone from the server and, at the next pull, from both devices.
TEST_F(SharedReceiptSyncTest, AnotherLineEditedOnADeviceThatHadNotPulledLeavesTheReceipt)
{
    const Device a = ready();
    const Device b = ready();
    const qint64 onA = addOrder(a);
    localExec(a, "INSERT INTO invoice_lines (invoice_id, product_id, product_name, quantity, received_quantity, price, "
                 "taxes, line_total, updated_at, is_pushed) VALUES (?, ?, 'Rice', 5, 0, 1, 0, 5, ?, 0)",
              {sql::SqlValue(onA), product_, sql::SqlValue(nowSecs())});
    step(a);
    step(b);
    receive(a, onA, 3);
    step(a);
    const qint64 later = nowSecs() + 60;
    localExec(b, "UPDATE invoice_lines SET notes = 'checked', updated_at = ?, is_pushed = 0 WHERE quantity = 5",
              {sql::SqlValue(later)});
    localExec(b, "UPDATE invoices SET updated_at = ?, is_pushed = 0", {sql::SqlValue(later)});
    step(b);
    step(a);
    step(b);
    const std::string lines = "quantity || ':' || received_quantity || ':' || coalesce(notes, '-')";
    EXPECT_EQ(account_->remote("SELECT string_agg(" + lines + ", ',' ORDER BY quantity) FROM public.invoice_lines").toStdString(),
              "5:0:checked,10:3:-");
    for (const Device* d : {&a, &b})
        EXPECT_EQ(localText(*d, "SELECT group_concat(" + lines + " || ':' || is_pushed, ',') FROM "
                                "(SELECT * FROM invoice_lines ORDER BY quantity)")
                      .toStdString(),
                  "5:0:checked:1,10:3:-:1")
            << (d == &a ? "on A" : "on B");
}

}  // namespace
}  // namespace orvo::test
