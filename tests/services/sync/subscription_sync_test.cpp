// Subscriptions between two devices of one account on the test cluster: a
// customer and product the server lacks go up first, the customer's UUID links
// the pulled row to the contact, a re-send after a lost acknowledgement writes
// no second row, a newer unpushed edit survives an older echo, deletions
// travel, a pull of more rows than one page brings them all, and a pupil the
// server lacks goes first or holds the subscription back.
#include "app/services/sync/order_sync_services.h"
#include "app/services/sync/sync_conflict_store.h"
#include "tests/services/sync/stock_test_support.h"

namespace orvo::test {
namespace {

class SubscriptionSyncTest : public ::testing::Test {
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
        account_->remoteExec("TRUNCATE public.subscriptions CASCADE");
    }
    void addLocalCustomer(const Device& d) const
    {
        localExec(d, "INSERT INTO contacts (id, name, updated_at, is_pushed) VALUES (?, 'Customer', ?, 0)",
                  {customer_, sql::SqlValue(nowSecs())});
    }
    // A product made here waits to be sent, as the product form leaves it.
    void addUnsentProduct(const Device& d) const
    {
        addLocalProduct(d, product_, QStringLiteral("Box"));
        localExec(d, "UPDATE products SET is_pushed = 0 WHERE id = ?", {product_});
    }
    void addSubscription(const Device& d, int quantity, qint64 at = nowSecs()) const
    {
        localExec(d, "INSERT INTO subscriptions (customer_id, product_id, start_date, quantity, notes, created_at, "
                     "updated_at, is_pushed) VALUES (?, ?, ?, ?, 'weekly', ?, ?, 0)",
                  {customer_, product_, sql::SqlValue(at), quantity, sql::SqlValue(at), sql::SqlValue(at)});
    }
    static QString remote(const std::string& sql) { return account_->remote(sql); }

    QString customer_ = newUuid();
    QString product_ = newUuid();
    static StockAccount* account_;
};

StockAccount* SubscriptionSyncTest::account_ = nullptr;

TEST_F(SubscriptionSyncTest, ASubscriptionMadeHereGoesUpWithItsCustomerAndReachesTheOtherDeviceOnce)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    addLocalCustomer(a);
    addUnsentProduct(a);
    addSubscription(a, 3);
    runStep(a, "subscriptions");
    EXPECT_EQ(remote("SELECT count(*) FROM public.contacts WHERE id = " + q(customer_)), QStringLiteral("1"));
    EXPECT_EQ(remote("SELECT customer_id::text || ' ' || quantity || ' ' || notes FROM public.subscriptions"),
              customer_ + QStringLiteral(" 3 weekly"));
    const QString remoteId = remote("SELECT id::text FROM public.subscriptions");
    EXPECT_EQ(localText(a, "SELECT remote_id FROM subscriptions"), remoteId);
    EXPECT_EQ(localText(a, "SELECT is_pushed FROM subscriptions"), QStringLiteral("1"));
    // B has neither the customer nor the product: both are fetched, the row links to the contact.
    for (int run = 0; run < 2; ++run) runStep(b, "subscriptions");
    EXPECT_EQ(localText(b, "SELECT count(*) FROM subscriptions"), QStringLiteral("1"));
    EXPECT_EQ(localText(b, "SELECT c.name FROM subscriptions s JOIN contacts c ON c.id = s.customer_id"),
              QStringLiteral("Customer"));
    EXPECT_EQ(localText(b, "SELECT remote_id || ' ' || quantity || ' ' || is_pushed FROM subscriptions"),
              remoteId + QStringLiteral(" 3 1"));
    // A deletion on B reaches the server and A.
    localExec(b, "UPDATE subscriptions SET deleted_at = ?, updated_at = ?, is_pushed = 0",
              {sql::SqlValue(nowSecs() + 5), sql::SqlValue(nowSecs() + 5)});
    runStep(b, "subscriptions");
    EXPECT_EQ(remote("SELECT count(*) FROM public.subscriptions WHERE deleted_at IS NOT NULL"), QStringLiteral("1"));
    runStep(a, "subscriptions");
    EXPECT_EQ(localText(a, "SELECT deleted_at IS NOT NULL FROM subscriptions"), QStringLiteral("1"));
    EXPECT_EQ(remote("SELECT count(*) FROM public.subscriptions"), QStringLiteral("1"));
}

TEST_F(SubscriptionSyncTest, ASendAgainAfterTheMarksWereLostWritesTheSameRemoteRow)
{
    const Device a = account_->newDevice();
    addLocalCustomer(a);
    addUnsentProduct(a);
    addSubscription(a, 1);
    runStep(a, "subscriptions");
    const QString remoteId = remote("SELECT id::text FROM public.subscriptions");
    // The server wrote the row but the local marks never happened; edited since.
    localExec(a, "UPDATE subscriptions SET is_pushed = 0, quantity = 2, updated_at = ?", {sql::SqlValue(nowSecs() + 60)});
    runStep(a, "subscriptions");
    EXPECT_EQ(remote("SELECT string_agg(id::text || ':' || quantity, ',') FROM public.subscriptions"),
              remoteId + QStringLiteral(":2"));
    // This device's own earlier push is no other device's edit: nothing to record.
    int conflicts = -1;
    a.run([&](AppDatabase& db) {
        conflicts = int(SyncConflictStore(db.connection())
                            .forRow(QStringLiteral("subscriptions"), localText(a, "SELECT id FROM subscriptions"))
                            .size());
    });
    EXPECT_EQ(conflicts, 0);
}

TEST_F(SubscriptionSyncTest, ANewerUnpushedEditIsKeptOverAnOlderEchoAndSent)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    addLocalCustomer(a);
    addUnsentProduct(a);
    addSubscription(a, 1);
    runStep(a, "subscriptions");
    runStep(b, "subscriptions");
    // B changes it on the server first; A's later edit is newer than that change.
    localExec(b, "UPDATE subscriptions SET quantity = 5, updated_at = ?, is_pushed = 0", {sql::SqlValue(nowSecs())});
    runStep(b, "subscriptions");
    localExec(a, "UPDATE subscriptions SET quantity = 7, updated_at = ?, is_pushed = 0", {sql::SqlValue(nowSecs() + 60)});
    runStep(a, "subscriptions");
    EXPECT_EQ(remote("SELECT quantity::text FROM public.subscriptions"), QStringLiteral("7"));
    runStep(b, "subscriptions");
    EXPECT_EQ(localText(b, "SELECT quantity FROM subscriptions"), QStringLiteral("7"));
    EXPECT_EQ(localText(a, "SELECT quantity || ' ' || is_pushed FROM subscriptions"), QStringLiteral("7 1"));
}

TEST_F(SubscriptionSyncTest, APullOfMoreThanOnePageBringsEveryRowOnce)
{
    const Device a = account_->newDevice();
    account_->remoteExec("INSERT INTO public.contacts (id, name) VALUES (" + q(customer_) + ", 'Customer')");
    account_->remoteExec("INSERT INTO public.products (id, name) VALUES (" + q(product_) + ", 'Box')");
    account_->remoteExec("INSERT INTO public.subscriptions (customer_id, product_id, start_date, quantity) SELECT " +
                         q(customer_) + ", " + q(product_) + ", now(), g FROM generate_series(1, 1205) g");
    runStep(a, "subscriptions");
    EXPECT_EQ(localText(a, "SELECT count(*) || ' ' || sum(quantity) || ' ' || min(is_pushed) || ' ' || count(DISTINCT remote_id) "
                           "FROM subscriptions"),
              QStringLiteral("1205 726615 1 1205"));
    // Nothing new: nothing is read again; one change comes alone.
    account_->remoteExec("UPDATE public.subscriptions SET quantity = 0 WHERE quantity = 1");
    runStep(a, "subscriptions");
    EXPECT_EQ(localText(a, "SELECT count(*) || ' ' || sum(quantity) FROM subscriptions"), QStringLiteral("1205 726614"));
    EXPECT_EQ(remote("SELECT count(*) FROM public.subscriptions"), QStringLiteral("1205"));
}

TEST_F(SubscriptionSyncTest, AFetchByServerIdStoresOneRowLinkedToItsContactAndKeepsANewerLocalEdit)
{
    const Device a = account_->newDevice();
    account_->remoteExec("INSERT INTO public.contacts (id, name) VALUES (" + q(customer_) + ", 'Customer')");
    account_->remoteExec("INSERT INTO public.products (id, name) VALUES (" + q(product_) + ", 'Box')");
    const qint64 remoteId =
        remote("INSERT INTO public.subscriptions (customer_id, product_id, start_date, quantity, notes, updated_at) VALUES (" +
               q(customer_) + ", " + q(product_) + ", now(), 4, 'monthly', now() - interval '1 hour') RETURNING id")
            .toLongLong();
    const auto fetch = [&](qint64 id) {
        a.run([&](AppDatabase& db) {
            const SyncRun run(&db, {});
            SubscriptionSyncService(db).syncSingleSubscriptionByRemoteId(id);
        });
    };
    // Neither the customer nor the product is here yet: both come first; a second fetch adds nothing.
    for (int time = 0; time < 2; ++time) fetch(remoteId);
    EXPECT_EQ(localText(a, "SELECT count(*) || ' ' || min(s.remote_id) || ' ' || min(s.quantity) || ' ' || min(c.name) || ' ' || "
                           "min(s.is_pushed) FROM subscriptions s JOIN contacts c ON c.id = s.customer_id"),
              QStringLiteral("1 %1 4 Customer 1").arg(remoteId));
    // An id the server does not have stores nothing and is no failure.
    fetch(remoteId + 1000);
    EXPECT_EQ(localText(a, "SELECT count(*) FROM subscriptions"), QStringLiteral("1"));
    // A's edit is newer than the server's row: the fetch keeps it and the next push sends it.
    localExec(a, "UPDATE subscriptions SET quantity = 9, updated_at = ?, is_pushed = 0", {sql::SqlValue(nowSecs() + 60)});
    fetch(remoteId);
    EXPECT_EQ(localText(a, "SELECT quantity || ' ' || is_pushed FROM subscriptions"), QStringLiteral("9 0"));
    runStep(a, "subscriptions");
    EXPECT_EQ(remote("SELECT string_agg(id || ':' || quantity, ',') FROM public.subscriptions"),
              QStringLiteral("%1:9").arg(remoteId));
}

// Sent without its pupil, a subscription would count as sent and the server
// would never learn the pupil: it waits until the pupil is there.
TEST_F(SubscriptionSyncTest, AStudentTheServerLacksGoesFirstOrHoldsTheRowBack)
{
    const Device a = account_->newDevice();
    addLocalCustomer(a);
    addUnsentProduct(a);
    localExec(a, "INSERT INTO students (first_name, last_name, date_of_birth, parent_name, parent_phone, "
                 "emergency_contact_name, emergency_contact_phone, updated_at) VALUES ('Sam', 'Lee', 0, 'P', '1', 'E', '2', ?)",
              {sql::SqlValue(nowSecs())});
    for (int i = 0; i < 2; ++i) addSubscription(a, 1);
    localExec(a, "UPDATE subscriptions SET student_id = (SELECT id FROM students)");
    // The server refuses the pupil for now: neither subscription goes.
    account_->remoteExec("CREATE OR REPLACE FUNCTION public.refuse_student() RETURNS trigger LANGUAGE plpgsql AS "
                         "$$ BEGIN RAISE EXCEPTION 'refused'; END $$");
    account_->remoteExec("CREATE TRIGGER refuse_student BEFORE INSERT ON public.students FOR EACH ROW EXECUTE FUNCTION "
                         "public.refuse_student()");
    runStep(a, "subscriptions");
    account_->remoteExec("DROP TRIGGER refuse_student ON public.students");
    EXPECT_EQ(remote("SELECT count(*) FROM public.subscriptions"), QStringLiteral("0"));
    EXPECT_EQ(localText(a, "SELECT sum(is_pushed) FROM subscriptions"), QStringLiteral("0"));
    // Once it can go, the pupil goes first, once for both, and both name it.
    runStep(a, "subscriptions");
    EXPECT_EQ(remote("SELECT count(*) || ' ' || count(s.student_id) || ' ' || min(t.first_name) FROM public.subscriptions s "
                     "JOIN public.students t ON t.id = s.student_id"),
              QStringLiteral("2 2 Sam"));
    EXPECT_EQ(remote("SELECT count(DISTINCT student_id)::text FROM public.subscriptions"), QStringLiteral("1"));
    EXPECT_EQ(localText(a, "SELECT remote_id FROM students"), remote("SELECT min(student_id)::text FROM public.subscriptions"));
    EXPECT_EQ(localText(a, "SELECT sum(is_pushed) FROM subscriptions"), QStringLiteral("2"));
}

// A pulled row naming a student not here yet fetches it, and is not kept without it while the student
// cannot be stored (it would count as sent, and its next edit would clear the student on the server).
TEST_F(SubscriptionSyncTest, APulledRowBringsItsStudentOrWaitsForIt)
{
    account_->remoteExec("INSERT INTO public.contacts (id, name) VALUES (" + q(customer_) + ", 'Customer')");
    account_->remoteExec("INSERT INTO public.products (id, name) VALUES (" + q(product_) + ", 'Box')");
    const QString student = remote("INSERT INTO public.students (first_name, last_name, date_of_birth, parent_name, "
                                   "parent_phone, emergency_contact_name, emergency_contact_phone) VALUES ('Sam', 'Lee', "
                                   "now(), 'P', '1', 'E', '2') RETURNING id");
    account_->remoteExec("INSERT INTO public.subscriptions (customer_id, product_id, start_date, quantity, student_id) VALUES (" +
                         q(customer_) + ", " + q(product_) + ", now(), 1, " + student.toStdString() + ")");
    const QString named = QStringLiteral("SELECT count(*) || ' ' || coalesce(min(t.remote_id), '-') FROM subscriptions s "
                                         "LEFT JOIN students t ON t.id = s.student_id");

    const Device a = account_->newDevice();
    runStep(a, "subscriptions");
    EXPECT_EQ(localText(a, named.toStdString()), QStringLiteral("1 ") + student);

    const Device b = account_->newDevice();
    localExec(b, "CREATE TRIGGER refuse_students BEFORE INSERT ON students BEGIN SELECT RAISE(ABORT, 'refused'); END");
    runStep(b, "subscriptions");
    EXPECT_EQ(localText(b, "SELECT count(*) FROM subscriptions"), QStringLiteral("0"));
    localExec(b, "DROP TRIGGER refuse_students");
    runStep(b, "subscriptions");
    EXPECT_EQ(localText(b, named.toStdString()), QStringLiteral("1 ") + student);
    EXPECT_EQ(remote("SELECT count(student_id) FROM public.subscriptions"), QStringLiteral("1"));
}

}  // namespace
}  // namespace orvo::test
