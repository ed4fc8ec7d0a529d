// Payments of one document taken on two devices of one account while apart,
// through the real payment write and the real invoice step on the test
// cluster. A document's paid amount is one field; before, both devices
// changing it met as a conflict and the later edit won, so one payment was
// lost from the document (a conflict record kept it) and two payments over
// the total were never noticed. Now each device's payments add up on the
// server, the status follows the sum, and a payment that would take the sum
// over the document's total is held on its device, named with its reason.
#include "app/data/data_service/document_data_service.h"
#include "app/services/sync/sync_refusals.h"
#include "tests/services/sync/stock_test_support.h"

namespace orvo::test {
namespace {

class SharedPaymentSyncTest : public ::testing::Test {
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
        account_->remoteExec("INSERT INTO public.contacts (id, name) VALUES (" + q(customer_) + ", 'Customer')");
    }
    Device ready() const
    {
        Device d = account_->newDevice();
        localExec(d, "INSERT INTO contacts (id, name, updated_at, is_pushed) VALUES (?, 'Customer', ?, 1)",
                  {customer_, sql::SqlValue(nowSecs())});
        return d;
    }
    // A sales order of 100, unpaid; its local id.
    qint64 addOrder(const Device& d) const
    {
        qint64 id = 0;
        d.run([&](AppDatabase& db) {
            db.connection().execute("INSERT INTO invoices (date, subtotal, tax, total, order_type, customer_id, "
                                    "updated_at, is_pushed) VALUES (?, 100, 0, 100, 'salesOrder', ?, ?, 0)",
                                    {sql::SqlValue(nowSecs()), customer_, sql::SqlValue(nowSecs())});
            id = db.connection().lastInsertRowId();
        });
        return id;
    }
    static void pay(const Device& d, qint64 invoice, double amount)
    {
        d.run([&](AppDatabase& db) { DocumentDataService(db).addPaymentToInvoice(invoice, QStringLiteral("cash"), amount); });
    }
    static void step(const Device& d) { runStep(d, "invoices"); }

    QString customer_ = newUuid();
    static StockAccount* account_;
};

StockAccount* SharedPaymentSyncTest::account_ = nullptr;

TEST_F(SharedPaymentSyncTest, PaymentsOfOneDocumentOnTwoDevicesAddUpOrTheOneOverTheTotalIsHeld)
{
    const struct {
        const char* what;
        double onA, onB;
        const char* server;  // status and paid amount on the server and on A after the run
        const char* onBAfter;  // B's copy and whether it went up ("|1")
        bool held;
    } cases[] = {
        {"two part payments", 40, 30, "partiallyPaid 70.00", "partiallyPaid 70.00|1", false},
        {"together the whole total", 60, 40, "paid 100.00", "paid 100.00|1", false},
        {"together over the total", 60, 60, "partiallyPaid 60.00", "partiallyPaid 60.00|0", true},
    };
    const std::string server =
        "SELECT payment_status || ' ' || to_char(amount_paid, 'FM990.00') FROM public.invoices";
    const std::string shown = "payment_status || ' ' || printf('%.2f', amount_paid)";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        account_->remoteExec("TRUNCATE public.invoices, public.invoice_lines CASCADE");
        const Device a = ready();
        const Device b = ready();
        const qint64 onA = addOrder(a);
        step(a);
        step(b);
        const QString onB = localText(b, "SELECT id FROM invoices");
        ASSERT_FALSE(onB.isEmpty());
        // Both take a payment before either syncs again.
        pay(a, onA, c.onA);
        pay(b, onB.toLongLong(), c.onB);
        (void)SyncRefusals::take();
        step(a);
        step(b);
        const std::vector<SyncRefusal> refused = SyncRefusals::take();
        step(a);
        step(b);
        EXPECT_EQ(account_->remote(server).toStdString(), c.server);
        EXPECT_EQ(localText(a, "SELECT " + shown + " FROM invoices").toStdString(), c.server);
        EXPECT_EQ(localText(b, "SELECT " + shown + " || '|' || is_pushed FROM invoices").toStdString(), c.onBAfter);
        EXPECT_EQ(localText(a, "SELECT count(*) FROM sync_conflicts") + localText(b, "SELECT count(*) FROM sync_conflicts"),
                  QStringLiteral("00"))
            << "payments that add up are no conflict";
        const QString reason = localText(b, "SELECT coalesce(group_concat(reason), '') FROM sync_holds WHERE table_name = 'invoices'");
        if (c.held) {
            EXPECT_EQ(reason.toStdString(), "Payments of other devices already paid 60.00 of 100.00: this device's "
                                            "60.00 would pay 120.00");
            ASSERT_EQ(refused.size(), 1u);
            EXPECT_EQ(refused[0].reason, reason);
        } else {
            EXPECT_TRUE(reason.isEmpty()) << reason.toStdString();
            EXPECT_TRUE(refused.empty());
        }
    }
}

}  // namespace
}  // namespace orvo::test
