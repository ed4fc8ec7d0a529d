// Two devices of one account renew one due subscription before either pulled
// the other's renewal: the server keeps the first that went up, the other is
// held on its device with the first named (not sent, so the customer is not
// billed twice), and what was taken on it stays there. The next period's
// renewal goes up as before.
#include "app/features/recurring/services/subscription_service.h"
#include "app/data/queries/sync_hold_queries.h"
#include "tests/services/sync/stock_test_support.h"

namespace orvo::test {
namespace {

class SubscriptionRenewalSyncTest : public StockAccountSuite {
protected:
    void SetUp() override
    {
        account_->resetCatalogue();
        account_->resetStock();
        account_->remoteExec("TRUNCATE public.invoices, public.invoice_lines, public.subscriptions CASCADE");
        account_->remoteExec("INSERT INTO public.warehouses (id, name, code) VALUES (" + q(warehouse_) + ", 'Main', 'M')");
        account_->remoteExec("INSERT INTO public.products (id, name) VALUES (" + q(product_) + ", 'Lessons')");
    }
    void prepare(const Device& d) const
    {
        addLocalProduct(d, product_, QStringLiteral("Lessons"));
        localExec(d, "INSERT INTO recurring_prices (id, product_id, period_value, period_unit, price_list, price, "
                     "updated_at, is_pushed) VALUES (?, ?, 1, 'months', 'Monthly', 20, ?, 1)",
                  {newUuid(), product_, sql::SqlValue(nowSecs())});
        runStockSteps(d);
    }
    // Renewed as the subscriptions tab renews it; the new invoice's id here.
    static qint64 renew(const Device& d)
    {
        const SignedIn signedIn(d, QStringLiteral("office"));
        SubscriptionService subscriptions(*signedIn.db);
        return subscriptions.renewSubscription(subscriptions.getAllSubscriptions().front().id);
    }
    static void step(const Device& d) { runStep(d, "invoices"); }

    QString warehouse_ = newUuid();
    QString product_ = newUuid();
    QString customer_ = newUuid();
};

TEST_F(SubscriptionRenewalSyncTest, TwoDevicesRenewingOneDuePeriodMakeOneRenewalAndTheOtherIsHeldWithTheFirstNamed)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    for (const Device* d : {&a, &b}) prepare(*d);
    // Due five days ago; its last invoice a month before that.
    const qint64 day = 24 * 3600;
    localExec(a, "INSERT INTO contacts (id, name, updated_at, is_pushed) VALUES (?, 'Customer', ?, 0)",
              {customer_, sql::SqlValue(nowSecs())});
    localExec(a, "INSERT INTO subscriptions (customer_id, product_id, start_date, last_invoice_date, next_invoice_date, "
                 "created_at, updated_at, is_pushed) VALUES (?, ?, ?, ?, ?, ?, ?, 0)",
              {customer_, product_, sql::SqlValue(nowSecs() - 40 * day), sql::SqlValue(nowSecs() - 35 * day),
               sql::SqlValue(nowSecs() - 5 * day), sql::SqlValue(nowSecs() - 40 * day), sql::SqlValue(nowSecs() - day)});
    runStep(a, "subscriptions");
    for (int run = 0; run < 2; ++run) runStep(b, "subscriptions");
    ASSERT_EQ(localText(b, "SELECT count(*) FROM subscriptions"), QStringLiteral("1"));

    const qint64 onA = renew(a);
    const qint64 onB = renew(b);
    // B takes the customer's payment on its renewal before it syncs.
    localExec(b, "UPDATE invoices SET amount_paid = total, payment_status = 'paid', is_pushed = 0 WHERE id = ?", {onB});
    step(a);
    step(b);

    EXPECT_EQ(account_->remote("SELECT count(*) FROM public.invoices WHERE subscription_id IS NOT NULL"),
              QStringLiteral("1"));
    EXPECT_EQ(localText(a, "SELECT is_pushed FROM invoices WHERE id = " + std::to_string(onA)), QStringLiteral("1"));
    // B's stays here, unsent, with its payment, and says why.
    EXPECT_EQ(localText(b, "SELECT is_pushed || ' ' || payment_status FROM invoices WHERE id = " + std::to_string(onB)),
              QStringLiteral("0 paid"));
    const QString number = localText(a, "SELECT order_number FROM invoices WHERE id = " + std::to_string(onA));
    QString reason;
    b.run([&](AppDatabase& db) {
        reason = SyncHoldQueries(db.connection()).reason(QStringLiteral("invoices"), QString::number(onB)).value_or(QString());
    });
    EXPECT_TRUE(reason.contains(QStringLiteral("already renewed on another device (invoice ") + number + QLatin1Char(')')))
        << reason.toStdString();
    // Another run changes nothing: still held, still one renewal there.
    step(b);
    EXPECT_EQ(account_->remote("SELECT count(*) FROM public.invoices WHERE subscription_id IS NOT NULL"),
              QStringLiteral("1"));
    EXPECT_EQ(localText(b, "SELECT count(*) FROM sync_holds WHERE row_id = '" + std::to_string(onB) + "'"),
              QStringLiteral("1"));

    // A's renewal reaches B; the next period, due later, is renewed once more and goes up.
    step(b);
    runStep(b, "subscriptions");
    EXPECT_EQ(localText(b, "SELECT count(*) FROM invoices WHERE subscription_id IS NOT NULL"), QStringLiteral("2"));
    localExec(a, "UPDATE subscriptions SET next_invoice_date = ?, is_pushed = 0", {sql::SqlValue(nowSecs() - day)});
    const qint64 next = renew(a);
    step(a);
    EXPECT_EQ(localText(a, "SELECT is_pushed FROM invoices WHERE id = " + std::to_string(next)), QStringLiteral("1"));
    EXPECT_EQ(account_->remote("SELECT count(*) FROM public.invoices WHERE subscription_id IS NOT NULL"),
              QStringLiteral("2"));
}

}  // namespace
}  // namespace orvo::test
