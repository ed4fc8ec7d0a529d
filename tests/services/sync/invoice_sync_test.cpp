// Invoices with their lines between two devices of one account on the test
// cluster, with the server's real stock triggers: a document and its lines
// keep their server ids through edits, receipts and options survive the push
// and the echo, removed lines and deleted documents travel, stock is booked
// once from either device, a re-send after lost marks writes nothing twice,
// a pull reports its progress and pages through thousands, missing customers
// and referenced documents are fetched (a reference chain ends), a backend
// killed inside a document's transaction leaves nothing half written, an older
// account's line columns are repaired once a process, and delivery orders
// follow their invoices.
#include "app/data/queries/stock_queries.h"
#include "app/services/sync/invoice_sync_columns.h"
#include "app/services/sync/postgres_invoice_sync_service.h"
#include "app/services/sync/postgres_product_sync_service.h"
#include "tests/services/sync/stock_test_support.h"

#include <QTest>

#include <ostream>

#include <pqxx/nontransaction>
#include <pqxx/transaction>

#include <algorithm>
#include <future>

namespace orvo::test {
namespace {

class InvoiceSyncTest : public ::testing::Test {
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
        account_->remoteExec("TRUNCATE public.invoices, public.invoice_lines, public.delivery_orders CASCADE");
        account_->remoteExec("INSERT INTO public.warehouses (id, name, code) VALUES (" + q(warehouse_) + ", 'Main', 'M')");
        account_->remoteExec("INSERT INTO public.products (id, name) VALUES (" + q(product_) + ", 'Box')");
        account_->remoteExec("INSERT INTO public.contacts (id, name) VALUES (" + q(customer_) + ", 'Customer')");
        account_->remoteExec("INSERT INTO public.warehouse_stock (warehouse_id, product_id, stock_quantity) VALUES (" +
                             q(warehouse_) + ", " + q(product_) + ", 10)");
    }
    void prepare(const Device& d) const
    {
        addLocalProduct(d, product_, QStringLiteral("Box"));
        localExec(d, "INSERT INTO contacts (id, name, updated_at, is_pushed) VALUES (?, 'Customer', ?, 1)",
                  {customer_, sql::SqlValue(nowSecs())});
        runStockSteps(d);
    }
    // A local invoice of `type` with one line per quantity; returns its local id.
    qint64 addInvoice(const Device& d, const char* type, const std::vector<int>& quantities, int received = 0) const
    {
        const qint64 at = nowSecs();
        qint64 id = 0;
        d.run([&](AppDatabase& db) {
            auto& c = db.connection();
            c.execute("INSERT INTO invoices (date, subtotal, tax, total, order_type, warehouse_id, customer_id, updated_at, "
                      "is_pushed) VALUES (?, 10, 0, 10, ?, ?, ?, ?, 0)",
                      {sql::SqlValue(at), QString::fromLatin1(type), warehouse_, customer_, sql::SqlValue(at)});
            id = c.queryValue("SELECT last_insert_rowid()")->integer();
            for (int quantity : quantities)
                c.execute("INSERT INTO invoice_lines (invoice_id, product_id, product_name, quantity, received_quantity, "
                          "price, taxes, line_total, attribute_options, updated_at) VALUES (?, ?, 'Box', ?, ?, 1, 0, ?, "
                          "'[\"red\"]', ?)",
                          {sql::SqlValue(id), product_, quantity, received, quantity, sql::SqlValue(at)});
        });
        return id;
    }
    static void step(const Device& d) { runStep(d, "invoices"); }
    static QString remote(const std::string& sql) { return account_->remote(sql); }
    QString serverStock() const
    {
        return remote("SELECT stock_quantity::text FROM public.warehouse_stock WHERE warehouse_id = " + q(warehouse_) +
                      " AND product_id = " + q(product_));
    }

    QString warehouse_ = newUuid();
    QString product_ = newUuid();
    QString customer_ = newUuid();
    static StockAccount* account_;
};

StockAccount* InvoiceSyncTest::account_ = nullptr;

TEST_F(InvoiceSyncTest, ADocumentKeepsItsServerIdsReceiptsAndOptionsThroughEditsEchoesAndDeletion)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    prepare(a);
    prepare(b);
    const qint64 id = addInvoice(a, "purchaseOrder", {10, 1}, 4);
    localExec(a, "UPDATE invoice_lines SET received_quantity = 0 WHERE quantity = 1");
    step(a);
    EXPECT_EQ(serverStock(), QStringLiteral("14"));
    const QString invoiceId = remote("SELECT id::text FROM public.invoices");
    const QString lineIds = remote("SELECT string_agg(id::text, ',' ORDER BY quantity DESC) FROM public.invoice_lines");
    EXPECT_EQ(localText(a, "SELECT remote_id FROM invoices"), invoiceId);
    // Changed and sent again: the same remote document and lines.
    localExec(a, "UPDATE invoices SET notes = 'checked', updated_at = ?, is_pushed = 0", {sql::SqlValue(nowSecs() + 60)});
    step(a);
    EXPECT_EQ(remote("SELECT id::text || ' ' || notes FROM public.invoices"), invoiceId + QStringLiteral(" checked"));
    EXPECT_EQ(remote("SELECT string_agg(id::text, ',' ORDER BY quantity DESC) FROM public.invoice_lines"), lineIds);
    // A line removed here goes remotely; the other keeps its id, receipt and options, also after the echo.
    localExec(a, "DELETE FROM invoice_lines WHERE quantity = 1");
    localExec(a, "UPDATE invoices SET updated_at = ?, is_pushed = 0", {sql::SqlValue(nowSecs() + 120)});
    step(a);
    step(a);
    EXPECT_EQ(remote("SELECT string_agg(id::text, ',') FROM public.invoice_lines"), lineIds.section(QLatin1Char(','), 0, 0));
    EXPECT_EQ(remote("SELECT received_quantity || ' ' || attribute_options FROM public.invoice_lines"),
              QStringLiteral("4 [\"red\"]"));
    EXPECT_EQ(localText(a, "SELECT count(*) || ' ' || max(received_quantity) || ' ' || max(attribute_options) FROM invoice_lines"),
              QStringLiteral("1 4 [\"red\"]"));
    EXPECT_EQ(serverStock(), QStringLiteral("14"));
    step(b);
    EXPECT_EQ(localText(b, "SELECT remote_id || ' ' || notes || ' ' || order_type FROM invoices"),
              invoiceId + QStringLiteral(" checked purchaseOrder"));
    EXPECT_EQ(localText(b, "SELECT received_quantity || ' ' || attribute_options FROM invoice_lines"),
              QStringLiteral("4 [\"red\"]"));
    // Soft-deleted here: deleted on the server (its stock given back) and on B.
    localExec(a, "UPDATE invoices SET deleted_at = ?, updated_at = ?, is_pushed = 0 WHERE id = ?",
              {sql::SqlValue(nowSecs() + 180), sql::SqlValue(nowSecs() + 180), sql::SqlValue(id)});
    step(a);
    EXPECT_EQ(remote("SELECT count(*) FROM public.invoices WHERE deleted_at IS NOT NULL"), QStringLiteral("1"));
    EXPECT_EQ(serverStock(), QStringLiteral("10"));
    step(b);
    EXPECT_EQ(localText(b, "SELECT deleted_at IS NOT NULL FROM invoices"), QStringLiteral("1"));
}

// The number the till gave a sale goes up with it and is the same on the
// other device; an edit there sends it back unchanged.
TEST_F(InvoiceSyncTest, TheTillsNumberOfASaleIsTheSameOnTheOtherDevice)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    prepare(a);
    prepare(b);
    const qint64 id = addInvoice(a, "posOrder", {1});
    localExec(a, "UPDATE invoices SET order_number = 'S01-004' WHERE id = ?", {sql::SqlValue(id)});
    step(a);
    EXPECT_EQ(remote("SELECT order_number FROM public.invoices"), QStringLiteral("S01-004"));
    step(b);
    EXPECT_EQ(localText(b, "SELECT order_number FROM invoices"), QStringLiteral("S01-004"));
    localExec(b, "UPDATE invoices SET notes = 'seen', updated_at = ?, is_pushed = 0", {sql::SqlValue(nowSecs() + 60)});
    step(b);
    EXPECT_EQ(remote("SELECT order_number || ' ' || notes FROM public.invoices"), QStringLiteral("S01-004 seen"));
    step(a);
    EXPECT_EQ(localText(a, "SELECT order_number || ' ' || notes FROM invoices"), QStringLiteral("S01-004 seen"));
}

// Two devices edit one document apart: fields changed on one side only are
// both kept on the server and on both devices; one field changed on both
// keeps the later edit and records the other.
TEST_F(InvoiceSyncTest, TwoDevicesEditingOneDocumentKeepBothEditsOrTheLaterOne)
{
    struct Case {
        const char* what;
        const char* editA;  // SET list on A (earlier)
        const char* editB;  // SET list on B (later)
        const char* expected;
        int conflicts;
    };
    const Case cases[] = {
        {"a payment here, a note there", "payment_status = 'paid', amount_paid = 10", "notes = 'call first'",
         "paid 10.00 call first", 0},
        {"one note on both", "notes = 'from a'", "notes = 'from b'", "unpaid 0.00 from b", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        account_->remoteExec("TRUNCATE public.invoices, public.invoice_lines CASCADE");
        const Device a = account_->newDevice();
        const Device b = account_->newDevice();
        prepare(a);
        prepare(b);
        (void)addInvoice(a, "salesOrder", {1});
        step(a);
        step(b);
        // Both edit before either syncs again; B's edit is the later one.
        step(a);  // the tracking is in place before the edits, as after any sync
        localExec(a, std::string("UPDATE invoices SET ") + c.editA + ", updated_at = ?, is_pushed = 0",
                  {sql::SqlValue(nowSecs() - 20)});
        localExec(b, std::string("UPDATE invoices SET ") + c.editB + ", updated_at = ?, is_pushed = 0",
                  {sql::SqlValue(nowSecs() - 10)});
        step(b);
        step(a);
        step(b);
        step(a);
        const std::string what = "payment_status || ' ' || to_char(amount_paid, 'FM990.00') || ' ' || coalesce(notes, '')";
        EXPECT_EQ(remote("SELECT " + what + " FROM public.invoices"), QString::fromLatin1(c.expected));
        const std::string local = "SELECT payment_status || ' ' || printf('%.2f', amount_paid) || ' ' || coalesce(notes, '') "
                                  "|| '|' || is_pushed FROM invoices";
        EXPECT_EQ(localText(a, local), QString::fromLatin1(c.expected) + QStringLiteral("|1")) << "device A";
        EXPECT_EQ(localText(b, local), QString::fromLatin1(c.expected) + QStringLiteral("|1")) << "device B";
        EXPECT_EQ(localText(a, "SELECT count(*) FROM sync_conflicts WHERE table_name = 'invoices'"),
                  QString::number(c.conflicts));
    }
}

// Local stamps are whole seconds, the server's have milliseconds: an edit made
// in the second of the server's last stamp must not lose to that stamp's echo.
TEST_F(InvoiceSyncTest, AnEditMadeInTheSecondOfTheServersLastStampIsKeptAndSent)
{
    const Device a = account_->newDevice();
    prepare(a);
    addInvoice(a, "salesOrder", {1});
    step(a);
    const qint64 second = remote("SELECT floor(extract(epoch FROM updated_at))::bigint::text FROM public.invoices").toLongLong();
    ASSERT_GT(second, 0);
    localExec(a, "UPDATE invoices SET notes = 'edited here', updated_at = ?, is_pushed = 0", {sql::SqlValue(second)});
    step(a);
    EXPECT_EQ(localText(a, "SELECT notes || ' ' || is_pushed FROM invoices"), QStringLiteral("edited here 1"));
    EXPECT_EQ(remote("SELECT notes FROM public.invoices"), QStringLiteral("edited here"));
}

TEST_F(InvoiceSyncTest, SalesFromTwoDevicesAreBookedOnceAndEachDocumentArrivesOnce)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    prepare(a);
    prepare(b);
    (void)addInvoice(a, "posOrder", {2});
    (void)addInvoice(b, "posOrder", {3});
    for (const Device* d : {&a, &b, &a}) step(*d);
    EXPECT_EQ(serverStock(), QStringLiteral("5"));
    EXPECT_EQ(remote("SELECT count(*) FROM public.invoices"), QStringLiteral("2"));
    for (const Device* d : {&a, &b}) {
        EXPECT_EQ(localText(*d, "SELECT count(*) || ' ' || count(DISTINCT remote_id) FROM invoices"), QStringLiteral("2 2"));
        EXPECT_EQ(localText(*d, "SELECT count(*) FROM invoice_lines"), QStringLiteral("2"));
        runStockSteps(*d);
        EXPECT_EQ(localText(*d, "SELECT stock_quantity FROM warehouse_stock WHERE warehouse_id = ? AND product_id = ?",
                            {warehouse_, product_}),
                  QStringLiteral("5"));
    }
}

// A sale here moves the shelf at once; the server books it only when its
// document goes up. A pull in between (here after another till's sale made the
// server's figure the newer one) keeps it, and once booked it counts once.
TEST_F(InvoiceSyncTest, AStockMoveMadeHereStaysThroughPullsUntilTheServerBooksItThenCountsOnce)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    prepare(a);
    prepare(b);
    const qint64 sale = addInvoice(a, "posOrder", {2});
    a.run([&](AppDatabase& db) {
        StockQueries(db)
            .forDocument(StockQueries::unbookedDocument(QStringLiteral("invoices"), QString::number(sale)))
            .addDisplayStock(product_, warehouse_, -2);
    });
    (void)addInvoice(b, "posOrder", {3});
    step(b);
    ASSERT_EQ(serverStock(), QStringLiteral("7"));
    const auto shelf = [&](const Device& d) {
        return localText(d, "SELECT display_stock_quantity FROM warehouse_stock WHERE warehouse_id = ? AND product_id = ?",
                         {warehouse_, product_}) +
               QLatin1Char('/') + localText(d, "SELECT display_stock_qty FROM products WHERE id = ?", {product_});
    };
    const auto pullBoth = [](const Device& d) {
        runStockSteps(d);
        d.run([](AppDatabase& db) { PostgresProductSyncService(db).pull(); });
    };
    const QString productBooked = remote("SELECT stock_qty::text FROM public.products WHERE id = " + q(product_));
    pullBoth(a);
    EXPECT_EQ(shelf(a), QStringLiteral("5/%1").arg(productBooked.toLongLong() - 2));
    step(a);
    EXPECT_EQ(serverStock(), QStringLiteral("5"));
    EXPECT_EQ(localText(a, "SELECT count(*) FROM sync_unbooked_stock"), QStringLiteral("0"));
    const QString productAfter = remote("SELECT stock_qty::text FROM public.products WHERE id = " + q(product_));
    for (const Device* d : {&a, &b}) {
        pullBoth(*d);
        EXPECT_EQ(shelf(*d), QStringLiteral("5/") + productAfter);
    }
}

TEST_F(InvoiceSyncTest, ASendAgainAfterLostMarksWritesOneDocumentAndBooksStockOnce)
{
    const Device a = account_->newDevice();
    prepare(a);
    (void)addInvoice(a, "posOrder", {2, 1});
    step(a);
    // The server has it but the local marks never happened; edited since.
    localExec(a, "UPDATE invoices SET is_pushed = 0, updated_at = ?", {sql::SqlValue(nowSecs() + 60)});
    localExec(a, "UPDATE invoice_lines SET is_pushed = 0");
    step(a);
    EXPECT_EQ(remote("SELECT count(*) || ' ' || (SELECT count(*) FROM public.invoice_lines) FROM public.invoices"),
              QStringLiteral("1 2"));
    EXPECT_EQ(serverStock(), QStringLiteral("7"));
}

TEST_F(InvoiceSyncTest, APullReportsItsProgressInTens)
{
    const Device a = account_->newDevice();
    prepare(a);
    account_->remoteExec("INSERT INTO public.invoices (order_type, warehouse_id, customer_id) SELECT 'quote', " +
                         q(warehouse_) + ", " + q(customer_) + " FROM generate_series(1, 25)");
    std::vector<int> done;
    a.run([&](AppDatabase& db) {
        const SyncRun run(&db, {});
        PostgresInvoiceSyncService(db).pullThenPush(
            [&](SyncOperation op, int count, int, const std::optional<QString>&, const QString&) {
                if (op == SyncOperation::pull) done.push_back(count);
            });
    });
    EXPECT_EQ(done, (std::vector<int>{0, 10, 20, 25}));
    EXPECT_EQ(localText(a, "SELECT count(*) FROM invoices"), QStringLiteral("25"));
}

TEST_F(InvoiceSyncTest, ThousandsOfChangedDocumentsArriveOverSeveralPagesAndALaterChangeAlone)
{
    const Device a = account_->newDevice();
    prepare(a);
    account_->remoteExec("INSERT INTO public.invoices (order_type, warehouse_id, customer_id) SELECT 'quote', " +
                         q(warehouse_) + ", " + q(customer_) + " FROM generate_series(1, 5200)");
    step(a);
    EXPECT_EQ(localText(a, "SELECT count(*) || ' ' || count(DISTINCT remote_id) FROM invoices"), QStringLiteral("5200 5200"));
    account_->remoteExec("UPDATE public.invoices SET notes = 'late' WHERE id = (SELECT max(id) FROM public.invoices)");
    std::vector<int> totals;
    a.run([&](AppDatabase& db) {
        const SyncRun run(&db, {});
        PostgresInvoiceSyncService(db).pullThenPush(
            [&](SyncOperation op, int, int total, const std::optional<QString>&, const QString&) {
                if (op == SyncOperation::pull) totals.push_back(total);
            });
    });
    // Alone, unless a transaction open elsewhere on the cluster (another test's)
    // held the first run's cursor before these marks: then they are read again.
    ASSERT_FALSE(totals.empty());
    EXPECT_TRUE(totals == (std::vector<int>{1, 1}) || totals.front() == 5200) << totals.front();
    EXPECT_EQ(localText(a, "SELECT count(*) FROM invoices WHERE notes = 'late'"), QStringLiteral("1"));
    EXPECT_EQ(localText(a, "SELECT count(*) FROM invoices"), QStringLiteral("5200"));
}

// A transaction open elsewhere on the server keeps every new mark at or above
// the pull's xmin: the pull still reads every page in one run, and its cursor
// stays before those marks, so the next pull reads them again.
TEST_F(InvoiceSyncTest, ATransactionOpenElsewhereNeitherStopsNorStallsThePull)
{
    const Device a = account_->newDevice();
    prepare(a);
    const auto elsewhere = account_->connect();
    pqxx::work open(*elsewhere);
    (void)open.exec1("SELECT txid_current()");
    account_->remoteExec("INSERT INTO public.invoices (order_type, warehouse_id, customer_id) SELECT 'quote', " +
                         q(warehouse_) + ", " + q(customer_) + " FROM generate_series(1, 1200)");
    step(a);
    EXPECT_EQ(localText(a, "SELECT count(*) || ' ' || count(DISTINCT remote_id) FROM invoices"), QStringLiteral("1200 1200"));
    account_->remoteExec("UPDATE public.invoices SET notes = 'later' WHERE id = (SELECT max(id) FROM public.invoices)");
    step(a);
    EXPECT_EQ(localText(a, "SELECT count(*) FROM invoices WHERE notes = 'later'"), QStringLiteral("1"));
    EXPECT_EQ(localText(a, "SELECT count(*) FROM invoices"), QStringLiteral("1200"));
    open.abort();
}

TEST_F(InvoiceSyncTest, AMissingCustomerAndReferredDocumentsAreFetchedFirstAndAReferenceChainEnds)
{
    const Device a = account_->newDevice();
    addLocalProduct(a, product_, QStringLiteral("Box"));
    runStockSteps(a);
    // A return naming itself; two returns naming each other, the first met fetching the second.
    const auto insert = [](const std::string& type) {
        return account_->remote("INSERT INTO public.invoices (order_type, customer_id) SELECT '" + type +
                                "', id FROM public.contacts RETURNING id::text");
    };
    const QString self = insert("return");
    account_->remoteExec("UPDATE public.invoices SET original_invoice_id = id WHERE id = " + self.toStdString());
    const QString first = insert("return");
    const QString second = insert("return");
    account_->remoteExec("UPDATE public.invoices SET original_invoice_id = " + first.toStdString() + " WHERE id = " +
                         second.toStdString());
    account_->remoteExec("UPDATE public.invoices SET original_invoice_id = " + second.toStdString() + ", notes = 'x' WHERE id = " +
                         first.toStdString());
    step(a);
    EXPECT_EQ(localText(a, "SELECT name FROM contacts WHERE id = ?", {customer_}), QStringLiteral("Customer"));
    const auto link = [&](const QString& remoteId) {
        return localText(a, "SELECT coalesce((SELECT r.remote_id FROM invoices r WHERE r.id = i.original_invoice_id), 'none') "
                            "FROM invoices i WHERE i.remote_id = ?",
                         {sql::SqlValue(remoteId.toLongLong())});
    };
    EXPECT_EQ(link(self), QStringLiteral("none"));
    EXPECT_EQ(link(first), second);
    EXPECT_EQ(link(second), first);
    EXPECT_EQ(localText(a, "SELECT count(*) FROM invoices"), QStringLiteral("3"));
}

TEST_F(InvoiceSyncTest, ABackendKilledInsideADocumentsTransactionLeavesNothingAndTheNextRunPushesItOnce)
{
    const Device a = account_->newDevice();
    prepare(a);
    step(a);  // the column repair has run
    (void)addInvoice(a, "posOrder", {2, 1});
    // The document's line writes wait behind this lock; its backend is ended while they wait.
    auto blocker = account_->connect();
    pqxx::work lock(*blocker);
    lock.exec("LOCK TABLE public.invoice_lines IN EXCLUSIVE MODE");
    auto run = std::async(std::launch::async, [&] { step(a); });
    auto watcher = account_->connect();
    // Only this test's database: the same test runs at once through the poolers, on the same cluster.
    const auto waiting = [&] {
        pqxx::nontransaction look(*watcher);
        return look.exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() "
                         "AND wait_event_type = 'Lock' AND query LIKE 'INSERT INTO public.invoice_lines%'")
                   .size() == 1;
    };
    EXPECT_TRUE(QTest::qWaitFor(waiting, 30000));
    lock.abort();
    EXPECT_ANY_THROW(run.get());
    EXPECT_EQ(remote("SELECT count(*) FROM public.invoices"), QStringLiteral("0"));
    EXPECT_EQ(localText(a, "SELECT is_pushed FROM invoices"), QStringLiteral("0"));
    EXPECT_EQ(serverStock(), QStringLiteral("10"));
    step(a);
    EXPECT_EQ(remote("SELECT count(*) || ' ' || (SELECT count(*) FROM public.invoice_lines) FROM public.invoices"),
              QStringLiteral("1 2"));
    EXPECT_EQ(serverStock(), QStringLiteral("7"));
    EXPECT_EQ(localText(a, "SELECT is_pushed FROM invoices"), QStringLiteral("1"));
}

// A day of documents goes up several to a server transaction; one the server
// refuses is rolled back alone (its stock too) and goes once it is accepted.
TEST_F(InvoiceSyncTest, DocumentsGoUpSeveralToATransactionAndOneRefusedStaysBehindAlone)
{
    const Device a = account_->newDevice();
    prepare(a);
    step(a);  // the column repair has run
    constexpr int kDocuments = 120;
    std::vector<qint64> ids;
    for (int i = 0; i < kDocuments; ++i) ids.push_back(addInvoice(a, "purchaseOrder", {1}, 1));
    localExec(a, "UPDATE invoices SET notes = 'refuse' WHERE id = ?", {sql::SqlValue(ids[kDocuments / 2])});
    account_->schemaExec("ALTER TABLE public.invoices ADD CONSTRAINT test_refused CHECK (notes IS DISTINCT FROM 'refuse')");
    step(a);
    account_->schemaExec("ALTER TABLE public.invoices DROP CONSTRAINT test_refused");
    EXPECT_EQ(remote("SELECT count(*) || ' ' || (SELECT count(*) FROM public.invoice_lines) FROM public.invoices"),
              QStringLiteral("119 119"));
    EXPECT_EQ(serverStock(), QString::number(10 + kDocuments - 1));
    EXPECT_EQ(localText(a, "SELECT group_concat(id) FROM invoices WHERE is_pushed = 0"), QString::number(ids[kDocuments / 2]));
    // Fewer server transactions than documents (each stamps its rows with its own mark).
    EXPECT_LE(remote("SELECT count(DISTINCT sync_xid) FROM public.invoices").toInt(), 3);
    step(a);
    EXPECT_EQ(remote("SELECT count(*) || ' ' || (SELECT count(*) FROM public.invoice_lines) FROM public.invoices"),
              QStringLiteral("120 120"));
    EXPECT_EQ(serverStock(), QString::number(10 + kDocuments));
    EXPECT_EQ(localText(a, "SELECT count(*) FROM invoices WHERE is_pushed = 0"), QStringLiteral("0"));
}

// An account whose lines lack columns of a later program (an older server):
// the user's device may not change the schema, so it pushes without them, and
// the administrator's upgrade brings them; the next push fills them.
TEST_F(InvoiceSyncTest, AnOlderAccountsDocumentsGoUpWithoutItsMissingLineColumnsUntilTheUpgradeAddsThem)
{
    const Device a = account_->newDevice();
    prepare(a);
    account_->schemaExec("ALTER TABLE public.invoice_lines DROP COLUMN IF EXISTS notes, DROP COLUMN IF EXISTS cost");
    (void)addInvoice(a, "kept", {1});
    localExec(a, "UPDATE invoice_lines SET cost = 3, notes = 'n'");
    PostgresInvoiceSyncService::resetColumnRepairForTesting();
    step(a);
    const auto lineColumns = [] {
        return remote("SELECT string_agg(column_name, ',' ORDER BY column_name) FROM information_schema.columns WHERE "
                      "table_name = 'invoice_lines' AND column_name IN ('notes', 'cost')");
    };
    EXPECT_EQ(lineColumns(), QString()) << "a user's device changed the schema";
    EXPECT_EQ(remote("SELECT count(*) FROM public.invoice_lines l JOIN public.invoices i ON i.id = l.invoice_id "
                     "WHERE i.order_type = 'kept'"),
              QStringLiteral("1"));
    EXPECT_EQ(localText(a, "SELECT group_concat(is_pushed) FROM invoices"), QStringLiteral("1"));

    account_->upgrade();
    EXPECT_EQ(lineColumns(), QStringLiteral("cost,notes"));
    localExec(a, "UPDATE invoice_lines SET updated_at = ?, is_pushed = 0", {sql::SqlValue(nowSecs() + 60)});
    localExec(a, "UPDATE invoices SET is_pushed = 0, updated_at = ?", {sql::SqlValue(nowSecs() + 60)});
    step(a);
    EXPECT_EQ(remote("SELECT notes || ' ' || cost::float8 FROM public.invoice_lines"), QStringLiteral("n 3"));
}

TEST_F(InvoiceSyncTest, ADeliveryOrderTakesItsInvoiceAlongAndItsDeletionAndStatusReachTheOtherDevice)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    prepare(a);
    prepare(b);
    const qint64 invoice = addInvoice(a, "salesOrder", {1});
    localExec(a, "INSERT INTO delivery_orders (invoice_id, address2, delivery_status, updated_at, is_pushed) VALUES (?, "
                 "'Gate 4', 'packed', ?, 0)",
              {sql::SqlValue(invoice), sql::SqlValue(nowSecs())});
    runStep(a, "delivery_orders");
    const QString remoteInvoice = remote("SELECT id::text FROM public.invoices");
    EXPECT_EQ(localText(a, "SELECT remote_id FROM invoices"), remoteInvoice);
    EXPECT_EQ(remote("SELECT invoice_id || ' ' || address2 || ' ' || delivery_status FROM public.delivery_orders"),
              remoteInvoice + QStringLiteral(" Gate 4 packed"));
    // B has not pulled the invoice yet: it comes first.
    account_->remoteExec("UPDATE public.delivery_orders SET delivery_status = 'weird'");
    runStep(b, "delivery_orders");
    EXPECT_EQ(localText(b, "SELECT d.address2 || ' ' || d.delivery_status || ' ' || i.remote_id FROM delivery_orders d "
                           "JOIN invoices i ON i.id = d.invoice_id"),
              QStringLiteral("Gate 4 new ") + remoteInvoice);
    localExec(a, "UPDATE delivery_orders SET deleted_at = ?, updated_at = ?, is_pushed = 0",
              {sql::SqlValue(nowSecs() + 60), sql::SqlValue(nowSecs() + 60)});
    runStep(a, "delivery_orders");
    EXPECT_EQ(remote("SELECT count(*) FROM public.delivery_orders WHERE deleted_at IS NOT NULL"), QStringLiteral("1"));
    runStep(b, "delivery_orders");
    EXPECT_EQ(localText(b, "SELECT deleted_at IS NOT NULL FROM delivery_orders"), QStringLiteral("1"));
    EXPECT_EQ(remote("SELECT count(*) FROM public.delivery_orders"), QStringLiteral("1"));
}

TEST_F(InvoiceSyncTest, APulledDeliveryOrderStoresOnlyKnownContentAndKeepsItsBarcodeWhenTheServerHasNone)
{
    const Device a = account_->newDevice();
    prepare(a);
    const qint64 invoice = addInvoice(a, "salesOrder", {1});
    localExec(a, "INSERT INTO delivery_orders (invoice_id, order_barcode, address2, delivery_status, updated_at, is_pushed) "
                 "VALUES (?, 'SHELF-7', 'Gate 4', 'new', ?, 0)",
              {sql::SqlValue(invoice), sql::SqlValue(nowSecs())});
    runStep(a, "delivery_orders");
    struct Case {
        const char* set;       // what the server's row is changed to
        const char* expected;  // type | attentions | barcode | status, as stored here
    };
    const Case cases[] = {
        {"delivery_type = 'Fast', attentions = '[\"Heavy\",\"Breakable\"]'", "Fast|[\"Heavy\",\"Breakable\"]|SHELF-7|new"},
        {"delivery_type = 'Teleport', attentions = '[\"Heavy\",\"Glowing\"]'", "-|[\"Heavy\"]|SHELF-7|new"},
        {"delivery_type = NULL, attentions = '[]', delivery_status = 'delivered'", "-|-|SHELF-7|delivered"},
        {"attentions = 'not json', order_barcode = NULL", "-|-|SHELF-7|delivered"},
        {"order_barcode = 'BOX-9', delivery_status = 'lost'", "-|-|BOX-9|new"},
    };
    for (const Case& k : cases) {
        account_->remoteExec(std::string("UPDATE public.delivery_orders SET ") + k.set + ", updated_at = now()");
        runStep(a, "delivery_orders");
        EXPECT_EQ(localText(a, "SELECT coalesce(delivery_type, '-') || '|' || coalesce(attentions, '-') || '|' || "
                               "order_barcode || '|' || delivery_status FROM delivery_orders"),
                  QString::fromUtf8(k.expected))
            << k.set;
    }
    // A new order with no barcode from the server gets the default one.
    const Device b = account_->newDevice();
    prepare(b);
    runStep(b, "delivery_orders");
    EXPECT_EQ(localText(b, "SELECT d.order_barcode = 'ORD-' || d.invoice_id FROM delivery_orders d"), QStringLiteral("0"));
    account_->remoteExec("UPDATE public.delivery_orders SET order_barcode = NULL, updated_at = now()");
    const Device c = account_->newDevice();
    prepare(c);
    runStep(c, "delivery_orders");
    EXPECT_EQ(localText(c, "SELECT d.order_barcode = 'ORD-' || d.invoice_id FROM delivery_orders d"), QStringLiteral("1"));
}

TEST_F(InvoiceSyncTest, ThousandsOfDeliveryOrdersArriveOverSeveralPages)
{
    const Device a = account_->newDevice();
    prepare(a);
    account_->remoteExec("INSERT INTO public.invoices (order_type, warehouse_id, customer_id) SELECT 'salesOrder', " +
                         q(warehouse_) + ", " + q(customer_) + " FROM generate_series(1, 1205)");
    account_->remoteExec("INSERT INTO public.delivery_orders (invoice_id, address2) SELECT id, 'Gate ' || id FROM public.invoices");
    step(a);
    runStep(a, "delivery_orders");
    EXPECT_EQ(localText(a, "SELECT count(*) || ' ' || min(is_pushed) || ' ' || count(DISTINCT remote_id) FROM delivery_orders"),
              QStringLiteral("1205 1 1205"));
    EXPECT_EQ(localText(a, "SELECT count(*) FROM delivery_orders d JOIN invoices i ON i.id = d.invoice_id WHERE d.address2 = "
                           "'Gate ' || i.remote_id"),
              QStringLiteral("1205"));
}

TEST_F(InvoiceSyncTest, AConfirmedOrderAndASubscriptionTravelAsServerIdsAndLinkTheOtherDevicesRows)
{
    account_->remoteExec("TRUNCATE public.subscriptions CASCADE");
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    prepare(a);
    prepare(b);
    localExec(a, "INSERT INTO subscriptions (customer_id, product_id, start_date, quantity, notes, created_at, updated_at, "
                 "is_pushed) VALUES (?, ?, ?, 1, 'weekly', ?, ?, 0)",
              {customer_, product_, sql::SqlValue(nowSecs()), sql::SqlValue(nowSecs()), sql::SqlValue(nowSecs())});
    // The order made from a quotation is written after it, so it goes up first and the ids differ on each side.
    const qint64 quote = addInvoice(a, "quote_CONFIRMED", {1});
    const qint64 order = addInvoice(a, "salesOrder", {1});
    localExec(a, "UPDATE invoices SET confirmed_sales_order_id = ?, subscription_id = (SELECT id FROM subscriptions) WHERE id = ?",
              {sql::SqlValue(order), sql::SqlValue(quote)});
    step(a);
    EXPECT_EQ(remote("SELECT (q.confirmed_sales_order_id = o.id) || ' ' || (q.subscription_id = s.id) FROM public.invoices q, "
                     "public.invoices o, public.subscriptions s WHERE q.order_type = 'quote_CONFIRMED' AND o.order_type = "
                     "'salesOrder'"),
              QStringLiteral("true true"));
    (void)addInvoice(b, "posOrder", {1});
    step(b);
    EXPECT_EQ(localText(b, "SELECT o.order_type || ' ' || s.notes FROM invoices q JOIN invoices o ON o.id = "
                           "q.confirmed_sales_order_id JOIN subscriptions s ON s.id = q.subscription_id WHERE q.order_type = "
                           "'quote_CONFIRMED'"),
              QStringLiteral("salesOrder weekly"));
}

// A link set on a document already on the server (a quotation confirmed
// into an order, a return tied to its invoice afterwards) goes up with the
// edit and survives the next pull here and on another device: it used to be
// left out of the edit, and the pull wrote the server's none over it.
TEST_F(InvoiceSyncTest, ALinkSetOnADocumentAlreadyOnTheServerGoesUpAndStays)
{
    struct Case {
        const char* column;
        const char* document;
        const char* linked;
    };
    for (const Case c : {Case{"confirmed_sales_order_id", "quotation", "salesOrder"},
                         Case{"original_invoice_id", "salesReturn", "posOrder"}}) {
        SCOPED_TRACE(c.column);
        account_->remoteExec("TRUNCATE public.invoices, public.invoice_lines CASCADE");
        const Device a = account_->newDevice();
        const Device b = account_->newDevice();
        prepare(a);
        prepare(b);
        const qint64 document = addInvoice(a, c.document, {1});
        step(a);
        const qint64 linked = addInvoice(a, c.linked, {1});
        // As confirming does: other fields of the document change with the link.
        localExec(a, "UPDATE invoices SET " + std::string(c.column) + " = ?, notes = 'linked', updated_at = ?, is_pushed = 0 WHERE id = ?",
                  {sql::SqlValue(linked), sql::SqlValue(nowSecs() + 60), sql::SqlValue(document)});
        step(a);
        EXPECT_EQ(remote("SELECT (d." + std::string(c.column) + " = l.id)::text FROM public.invoices d, public.invoices l WHERE "
                         "d.order_type = '" + c.document + "' AND l.order_type = '" + c.linked + "'"),
                  QStringLiteral("true"));
        step(a);
        EXPECT_EQ(localText(a, "SELECT " + std::string(c.column) + " FROM invoices WHERE id = " + std::to_string(document)),
                  QString::number(linked));
        step(b);
        EXPECT_EQ(localText(b, "SELECT l.order_type FROM invoices d JOIN invoices l ON l.id = d." + std::string(c.column) +
                               " WHERE d.order_type = '" + c.document + "'"),
                  QString::fromLatin1(c.linked));
    }
}

// Lines go up several hundred a statement: a long document crosses that boundary.
TEST_F(InvoiceSyncTest, AnAccountWithoutTheSubscriptionColumnLeavesADocumentsSubscriptionHere)
{
    account_->remoteExec("TRUNCATE public.subscriptions CASCADE");
    const Device a = account_->newDevice();
    prepare(a);
    localExec(a, "INSERT INTO subscriptions (customer_id, product_id, start_date, quantity, created_at, updated_at, "
                 "is_pushed) VALUES (?, ?, ?, 1, ?, ?, 0)",
              {customer_, product_, sql::SqlValue(nowSecs()), sql::SqlValue(nowSecs()), sql::SqlValue(nowSecs())});
    const qint64 invoice = addInvoice(a, "salesOrder", {1});
    localExec(a, "UPDATE invoices SET subscription_id = (SELECT id FROM subscriptions) WHERE id = ?", {sql::SqlValue(invoice)});
    step(a);
    ASSERT_EQ(localText(a, "SELECT is_pushed FROM invoices"), QStringLiteral("1"));
    account_->schemaExec("ALTER TABLE public.invoices DROP COLUMN subscription_id");
    const struct Restore {
        ~Restore()
        {
            account_->schemaExec("ALTER TABLE public.invoices ADD COLUMN subscription_id BIGINT REFERENCES "
                                 "public.subscriptions (id) ON DELETE SET NULL");
        }
    } restore;
    account_->remoteExec("UPDATE public.invoices SET notes = 'changed there', updated_at = now() + interval '1 minute'");
    step(a);
    EXPECT_EQ(localText(a, "SELECT notes || ' ' || (subscription_id = (SELECT id FROM subscriptions)) FROM invoices"),
              QStringLiteral("changed there 1"));
}

TEST_F(InvoiceSyncTest, ADocumentOfManyHundredLinesGoesUpWholeAndKeepsItsLineIds)
{
    const Device a = account_->newDevice();
    prepare(a);
    (void)addInvoice(a, "purchaseOrder", std::vector<int>(1201, 1), 1);
    step(a);
    const auto sameIds = [&] {
        return localText(a, "SELECT count(remote_id) || ' ' || sum(remote_id) FROM invoice_lines") ==
               remote("SELECT count(*) || ' ' || sum(id) FROM public.invoice_lines");
    };
    EXPECT_EQ(remote("SELECT count(*) FROM public.invoice_lines"), QStringLiteral("1201"));
    EXPECT_TRUE(sameIds());
    EXPECT_EQ(serverStock(), QStringLiteral("1211"));
    // One line past the first statement's share removed: the rest keep their ids.
    localExec(a, "DELETE FROM invoice_lines WHERE id = (SELECT id FROM invoice_lines ORDER BY id LIMIT 1 OFFSET 700)");
    localExec(a, "UPDATE invoices SET updated_at = ?, is_pushed = 0", {sql::SqlValue(nowSecs() + 60)});
    step(a);
    EXPECT_EQ(remote("SELECT count(*) FROM public.invoice_lines"), QStringLiteral("1200"));
    EXPECT_TRUE(sameIds());
    EXPECT_EQ(serverStock(), QStringLiteral("1210"));
}

// The server's own tables refuse most of these (an integer quantity, NOT NULL rates), so they are read
// from literals: what an older or hand-edited account may still hold.
// A server document without a customer is kept under the walk-in customer (once, not every run),
// the server's row keeping none.
TEST_F(InvoiceSyncTest, ADocumentWithoutACustomerIsStoredUnderTheWalkInCustomer)
{
    const Device a = account_->newDevice();
    prepare(a);
    account_->remoteExec("INSERT INTO public.invoices (order_type, warehouse_id, customer_id, notes) VALUES ('sale', " +
                         q(warehouse_) + ", NULL, 'no customer')");
    step(a);
    step(a);
    EXPECT_EQ(localText(a, "SELECT count(*) FROM invoices"), QStringLiteral("1"));
    EXPECT_EQ(localText(a, "SELECT c.name FROM invoices i JOIN contacts c ON c.id = i.customer_id WHERE i.notes = 'no customer'"),
              QStringLiteral("Walk-in Customer"));
    EXPECT_EQ(localText(a, "SELECT is_pushed FROM invoices"), QStringLiteral("1"));
    EXPECT_EQ(remote("SELECT count(*) FROM public.invoices WHERE customer_id IS NULL"), QStringLiteral("1"));
}

TEST_F(InvoiceSyncTest, OddServerValuesTakeTheLocalDefaults)
{
    namespace ic = invoice_columns;
    struct Case {
        const char* literal;
        const char* column;
        bool line;
        const char* stored;
    };
    const Case cases[] = {
        {"'2.7'::text", "quantity", true, "2"},
        {"'2.7'::numeric", "quantity", true, "2"},
        {"NULL::integer", "quantity", true, "1"},
        {"'1e30'::numeric", "quantity", true, "1"},
        {"'NaN'::numeric", "quantity", true, "1"},
        {"NULL::integer", "received_quantity", true, "0"},
        {"'abc'::text", "price", true, "0"},
        {"'12.50'::numeric", "price", true, "12.5"},
        {"NULL::numeric", "historical_tax_percentage", false, "10"},
        {"NULL::numeric", "historical_exchange_rate", false, "1"},
        {"'abc'::text", "order_discount_percent", false, "null"},
        {"'sale_CANCELLED'::text", "order_type", false, "'sale_CANCELLED'"},
    };
    auto c = account_->connect();
    pqxx::nontransaction tx(*c);
    for (const Case& k : cases) {
        const auto& columns = k.line ? ic::allLineColumns() : ic::invoiceColumns();
        const auto column = std::find_if(columns.begin(), columns.end(), [&](const ic::Column& col) {
            return qstrcmp(col.name, k.column) == 0;
        });
        ASSERT_NE(column, columns.end()) << k.column;
        const pqxx::result r = tx.exec(std::string("SELECT ") + k.literal);
        EXPECT_EQ(ic::toLocal(r[0][0], *column).toDebugString(), QString::fromLatin1(k.stored)) << k.literal << " " << k.column;
    }
}


// Both devices rewrite one document's lines offline, and A's push reaches the
// server first; the later edit (by when each device made it, not when it went
// up) is the document on the server and both devices: its lines and total
// agree, the stock of the edit that lost is undone on its device, nothing is
// left unsent, and the lines that lost are on record on both devices.
struct RewriteCase {
    const char* name;
    qint64 aAgo, bAgo;  // seconds before now each device made its edit
    int kept;           // the quantity of the edit that wins
};

void PrintTo(const RewriteCase& c, std::ostream* out)
{
    *out << c.name;
}

class InvoiceRewriteTest : public InvoiceSyncTest, public ::testing::WithParamInterface<RewriteCase> {};

TEST_P(InvoiceRewriteTest, LinesRewrittenOnBothDevicesEndAsTheLaterEditEverywhere)
{
    const RewriteCase& param = GetParam();
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    for (const Device* d : {&a, &b}) prepare(*d);
    (void)addInvoice(a, "salesOrder", {1});
    for (const Device* d : {&a, &b, &a}) step(*d);
    // What editing a document's lines does: the old lines deleted, the new ones added, the totals set, the stock moved.
    const auto rewrite = [this](const Device& d, int quantity, qint64 at) {
        localExec(d, "UPDATE invoice_lines SET deleted_at = ?, updated_at = ?, is_pushed = 0 WHERE deleted_at IS NULL",
                  {sql::SqlValue(at), sql::SqlValue(at)});
        localExec(d, "INSERT INTO invoice_lines (invoice_id, product_id, product_name, quantity, price, taxes, line_total, "
                     "updated_at) VALUES ((SELECT id FROM invoices), ?, 'Box', ?, 1, 0, ?, ?)",
                  {product_, quantity, quantity, sql::SqlValue(at)});
        localExec(d, "UPDATE invoices SET subtotal = ?, total = ?, updated_at = ?, is_pushed = 0",
                  {quantity, quantity, sql::SqlValue(at)});
        d.run([&](AppDatabase& db) {
            StockQueries(db)
                .forDocument(StockQueries::unbookedDocument(QStringLiteral("invoices"), localText(d, "SELECT id FROM invoices")))
                .addDisplayStock(product_, warehouse_, 1 - quantity);
        });
    };
    rewrite(a, 2, nowSecs() - param.aAgo);
    rewrite(b, 3, nowSecs() - param.bAgo);
    for (const Device* d : {&a, &b, &a, &b}) step(*d);

    const QString kept = QString::number(param.kept);
    EXPECT_EQ(remote("SELECT to_char(total, 'FM990') || ' ' || (SELECT string_agg(quantity::text, ',') FROM "
                     "public.invoice_lines WHERE deleted_at IS NULL) FROM public.invoices"),
              kept + QLatin1Char(' ') + kept)
        << remote("SELECT string_agg(quantity::text, ',') FROM public.invoice_lines WHERE deleted_at IS NULL").toStdString();
    const QString stock = serverStock();
    EXPECT_EQ(stock, QString::number(10 - param.kept));
    for (const Device* d : {&a, &b}) {
        const char* name = d == &a ? "A" : "B";
        EXPECT_EQ(localText(*d, "SELECT printf('%d', total) || ' ' || (SELECT group_concat(quantity) FROM invoice_lines "
                                "WHERE deleted_at IS NULL) FROM invoices"),
                  kept + QLatin1Char(' ') + kept)
            << name;
        EXPECT_EQ(localText(*d, "SELECT (SELECT count(*) FROM invoices WHERE is_pushed = 0) + (SELECT count(*) FROM "
                                "invoice_lines WHERE is_pushed = 0) + (SELECT count(*) FROM sync_unbooked_stock)"),
                  QStringLiteral("0"))
            << name;
        EXPECT_EQ(localText(*d, "SELECT kept_value || ' / ' || lost_value FROM sync_conflicts WHERE table_name = "
                                "'invoices' AND column_name = 'lines'"),
                  QStringLiteral("Box × %1 / Box × %2").arg(kept, param.kept == 2 ? QStringLiteral("3") : QStringLiteral("2")))
            << name;
        runStockSteps(*d);
        EXPECT_EQ(localText(*d, "SELECT display_stock_quantity FROM warehouse_stock WHERE warehouse_id = ? AND product_id = ?",
                            {warehouse_, product_}),
                  stock)
            << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Edits, InvoiceRewriteTest,
    ::testing::Values(RewriteCase{"later_edit_pushed_second", 20, 10, 3}, RewriteCase{"later_edit_pushed_first", 10, 20, 2}),
    [](const ::testing::TestParamInfo<RewriteCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvo::test
