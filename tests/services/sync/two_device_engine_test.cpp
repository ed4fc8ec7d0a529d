// Two devices of one account on the test cluster, where what a device did
// itself must not come back to it as another device's edit: a push sent again
// because its acknowledgement was lost (and a push of 5,000 rows whose process
// was killed with SIGKILL while they arrived) records nothing and writes every
// row once; a row the other device merely pulled is no conflict when it is
// edited again.
#include "app/core/env_config.h"
#include "app/data/upgrade/false_conflicts.h"
#include "app/services/remote/postgres_service.h"
#include "app/data/queries/stock_queries.h"
#include "app/services/sync/postgres_product_sync_service.h"
#include "app/services/sync/sync_conflict_store.h"
#include "app/services/sync/sync_merge_rules.h"
#include "app/services/sync/sync_refusals.h"
#include "tests/services/sync/stock_test_support.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <csignal>

namespace orvo::test {
namespace {

constexpr int kKilledRows = 5000;

class TwoDeviceEngineTest : public ::testing::Test {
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
        account_->remoteExec("DO $$ BEGIN IF to_regclass('public.sync_conflicts') IS NOT NULL THEN "
                             "TRUNCATE public.sync_conflicts; END IF; END $$");
    }
    static void syncProducts(const Device& d)
    {
        withServices(d, [](CatalogueSyncServices& s) { s.products().pullThenPush({}, {}); });
    }
    static void addProducts(const Device& d, int count)
    {
        d.run([&](AppDatabase& db) {
            auto& c = db.connection();
            c.execute("BEGIN");
            for (int i = 0; i < count; ++i)
                c.execute("INSERT INTO products (id, name, price, cost, stock_qty, display_stock_qty, updated_at, "
                          "is_pushed) VALUES (?, ?, 1.1, 0.35, 0, 0, ?, 0)",
                          {newUuid(), QStringLiteral("P%1").arg(i), sql::SqlValue(nowSecs())});
            c.execute("COMMIT");
        });
    }
    static QString conflicts(const Device& d)
    {
        return localText(d, "SELECT count(*) FROM sync_conflicts");
    }
    static QString remote(const std::string& sql) { return account_->remote(sql); }

    static StockAccount* account_;
};

StockAccount* TwoDeviceEngineTest::account_ = nullptr;

// The state a push leaves when its process ends between the server's commit
// and the local marks: every row unsent here, no mark of the server's version.
void loseAcknowledgements(const Device& d)
{
    localExec(d, "UPDATE products SET is_pushed = 0");
    localExec(d, "DELETE FROM sync_row_marks");
    localExec(d, "UPDATE sync_states SET last_pushed_at = NULL WHERE entity = 'products'");
}

TEST_F(TwoDeviceEngineTest, APushSentAgainAfterItsAcknowledgementWasLostRecordsNoConflict)
{
    const Device a = account_->newDevice();
    addProducts(a, 300);
    syncProducts(a);
    ASSERT_EQ(remote("SELECT count(*) FROM public.products"), QStringLiteral("300"));
    // Once as first sent, once after an edit here was sent and its acknowledgement lost.
    for (const char* when : {"after the first push", "after an edit"}) {
        SCOPED_TRACE(when);
        if (std::string(when) == "after an edit")
            localExec(a, "UPDATE products SET price = 2.2, updated_at = ?, is_pushed = 0", {sql::SqlValue(nowSecs())});
        syncProducts(a);
        loseAcknowledgements(a);
        syncProducts(a);
        EXPECT_EQ(remote("SELECT count(*) || ' ' || count(DISTINCT name) FROM public.products"), QStringLiteral("300 300"));
        EXPECT_EQ(remote("SELECT count(*) FROM public.sync_conflicts"), QStringLiteral("0"));
        EXPECT_EQ(conflicts(a), QStringLiteral("0"));
        EXPECT_EQ(localText(a, "SELECT count(*) FROM products WHERE is_pushed = 0"), QStringLiteral("0"));
    }
}

TEST_F(TwoDeviceEngineTest, ARowTheOtherDeviceOnlyPulledIsNoConflictWhenEditedAgain)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    const QString id = newUuid();
    localExec(a, "INSERT INTO products (id, name, price, cost, stock_qty, display_stock_qty, updated_at, is_pushed) "
                 "VALUES (?, 'Tea', 10.45, 0.1, 0, 0, ?, 0)",
              {id, sql::SqlValue(nowSecs() - 60)});
    syncProducts(a);
    for (const double price : {10.7, 10.45, 12.3}) {
        syncProducts(b);  // B only reads
        localExec(a, "UPDATE products SET price = ?, updated_at = ?, is_pushed = 0 WHERE id = ?",
                  {sql::SqlValue(price), sql::SqlValue(nowSecs()), id});
        syncProducts(a);
    }
    syncProducts(b);
    EXPECT_EQ(localText(b, "SELECT printf('%g', price) FROM products"), QStringLiteral("12.3"));
    EXPECT_EQ(remote("SELECT count(*) FROM public.sync_conflicts"), QStringLiteral("0"));
    EXPECT_EQ(conflicts(a), QStringLiteral("0"));
    EXPECT_EQ(conflicts(b), QStringLiteral("0"));
}

// What earlier releases recorded: the false records go, once, from the
// business file (its upgrade step) and from the account database (the
// engine's first look at it in a process); real ones stay on both.
TEST_F(TwoDeviceEngineTest, FalseRecordsOfEarlierReleasesAreClearedAndRealOnesKept)
{
    struct Record {
        const char* kept;
        const char* lost;
        const char* keptDevice;
        const char* lostDevice;
        bool real;
    };
    const Record records[] = {
        {"", "", "till (ab12)", "another device", false},          // a re-sent push against itself
        {"[]", "", "another device", "till (ab12)", false},        // an empty list's push default
        {"10.45", "10.4499999999", "another device", "till (ab12)", false},  // rounded by the server
        {"3", "3", "till (ab12)", "till (cd34)", false},
        {"Tea", "Green tea", "till (ab12)", "till (ab12)", false},  // a device against itself
        {"12.3", "10.45", "till (ab12)", "another device", true},
        {"10.45", "10.46", "till (ab12)", "till (cd34)", true},
        {"", "call first", "till (ab12)", "till (cd34)", true},
        // One list as the server's JSON column prints it and as a page wrote it.
        {"[\"v1\", \"v2\"]", "[\"v1\",\"v2\"]", "till (ab12)", "till (cd34)", false},
        {"{\"a\": 1, \"b\": [2]}", "{\"b\":[2],\"a\":1}", "till (ab12)", "till (cd34)", false},
        {"[\"v1\"]", "[\"v1\",\"v2\"]", "till (ab12)", "till (cd34)", true},
    };
    const Device a = account_->newDevice();
    syncProducts(a);  // the file and the server's table exist
    auto server = account_->connect();
    int n = 0;
    for (const Record& r : records) {
        const QString id = QStringLiteral("c%1").arg(++n, 2, 10, QLatin1Char('0'));
        localExec(a, "INSERT INTO sync_conflicts (id, table_name, row_id, column_name, kept_value, lost_value, kept_device, "
                     "lost_device, recorded_at) VALUES (?, 'products', 'p', 'price', ?, ?, ?, ?, 0)",
                  {id, QString::fromLatin1(r.kept), QString::fromLatin1(r.lost), QString::fromLatin1(r.keptDevice),
                   QString::fromLatin1(r.lostDevice)});
        pqxx::work tx(*server);
        tx.exec_params0("INSERT INTO public.sync_conflicts (id, table_name, row_id, column_name, kept_value, lost_value, "
                        "kept_device, lost_device, recorded_at) VALUES ($1, 'orders', 'p', 'price', $2, $3, $4, $5, "
                        "now() - interval '1 day')",
                        id.toStdString(), r.kept, r.lost, r.keptDevice, r.lostDevice);
        tx.commit();
    }
    QStringList real;
    n = 0;
    for (const Record& r : records) {
        ++n;
        if (r.real) real << QStringLiteral("c%1").arg(n, 2, 10, QLatin1Char('0'));
    }
    a.run([](AppDatabase& db) { (void)FalseConflicts::clearLocal(db.connection()); });
    EXPECT_EQ(localText(a, "SELECT group_concat(id, ' ') FROM (SELECT id FROM sync_conflicts ORDER BY id)"), real.join(' '));
    sync_merge::forgetClearedRecordsForTesting();
    syncProducts(a);
    EXPECT_EQ(remote("SELECT string_agg(id, ' ' ORDER BY id) FROM public.sync_conflicts"), real.join(' '));
}

// The child: the real push of a device file, in a process of its own that the test kills.
TEST_F(TwoDeviceEngineTest, ChildPushesTheFileItIsGiven)
{
    const QString file = qEnvironmentVariable("ORVO_KILLED_PUSH_FILE");
    if (file.isEmpty()) GTEST_SKIP() << "started by the killed-push test only";
    EnvConfig::setCurrent(EnvConfig::fromText(qEnvironmentVariable("ORVO_KILLED_PUSH_ENV")));
    const AuthResult signedIn = PostgresService::instance().authenticateUserWithDetails(
        qEnvironmentVariable("ORVO_KILLED_PUSH_USER"), qEnvironmentVariable("ORVO_KILLED_PUSH_PASSWORD"));
    ASSERT_TRUE(signedIn.success);
    std::printf("pushing\n");
    std::fflush(stdout);
    syncProducts(Device(file));
    std::printf("done\n");
    std::fflush(stdout);
}

TEST_F(TwoDeviceEngineTest, APushKilledWhileItsRowsArriveLosesNoneDoublesNoneAndRecordsNoConflict)
{
    const Device a = account_->newDevice();
    addProducts(a, kKilledRows);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ORVO_KILLED_PUSH_FILE"), a.path());
    environment.insert(QStringLiteral("ORVO_KILLED_PUSH_ENV"), account_->envText());
    environment.insert(QStringLiteral("ORVO_KILLED_PUSH_USER"), QString::fromLatin1(SyncAccount::kUser));
    environment.insert(QStringLiteral("ORVO_KILLED_PUSH_PASSWORD"), QString::fromLatin1(SyncAccount::kPassword));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=TwoDeviceEngineTest.ChildPushesTheFileItIsGiven")});
    ASSERT_TRUE(child.waitForStarted());
    // Killed as soon as the server holds some of the rows and not yet all.
    auto server = account_->connect();
    const auto arrived = [&] {
        pqxx::work tx(*server);
        return tx.exec1("SELECT count(*) FROM public.products")[0].as<long long>();
    };
    bool killed = false;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const long long n = arrived();
            if (n > 0 && n < kKilledRows) {
                killed = ::kill(pid_t(child.processId()), SIGKILL) == 0;
                return true;
            }
            return n >= kKilledRows || child.state() == QProcess::NotRunning;
        },
        240000));
    ASSERT_TRUE(killed) << "the push ended before it could be killed (" << arrived() << " rows)";
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    // The restart: the same file synced again.
    syncProducts(a);
    EXPECT_EQ(remote("SELECT count(*) || ' ' || count(DISTINCT name) FROM public.products"),
              QStringLiteral("%1 %1").arg(kKilledRows));
    EXPECT_EQ(localText(a, "SELECT count(*) || ' ' || sum(is_pushed) FROM products"), QStringLiteral("%1 %1").arg(kKilledRows));
    EXPECT_EQ(remote("SELECT count(*) FROM public.sync_conflicts"), QStringLiteral("0"));
    EXPECT_EQ(conflicts(a), QStringLiteral("0"));
}

// Documents of two devices: a sale, its returns, a quotation.
class TwoDeviceDocumentsTest : public ::testing::Test {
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
        account_->remoteExec("INSERT INTO public.warehouses (id, name, code) VALUES (" + q(warehouse_) + ", 'Main', 'M')");
        account_->remoteExec("INSERT INTO public.products (id, name) VALUES (" + q(product_) + ", 'Box')");
        account_->remoteExec("INSERT INTO public.contacts (id, name) VALUES (" + q(customer_) + ", 'Customer')");
        account_->remoteExec("INSERT INTO public.warehouse_stock (warehouse_id, product_id, stock_quantity) VALUES (" +
                             q(warehouse_) + ", " + q(product_) + ", 10)");
        (void)SyncRefusals::take();
        for (const Device* d : {&a_, &b_}) {
            addLocalProduct(*d, product_, QStringLiteral("Box"));
            localExec(*d, "INSERT INTO contacts (id, name, updated_at, is_pushed) VALUES (?, 'Customer', ?, 1)",
                      {customer_, sql::SqlValue(nowSecs())});
            runStockSteps(*d);
        }
    }
    // A local document of one line; returns its local id.
    qint64 addDocument(const Device& d, const char* type, int quantity, double price,
                       std::optional<qint64> original = std::nullopt) const
    {
        const qint64 at = nowSecs();
        qint64 id = 0;
        d.run([&](AppDatabase& db) {
            auto& c = db.connection();
            const double total = quantity * price;
            c.execute("INSERT INTO invoices (date, subtotal, tax, total, order_type, warehouse_id, customer_id, "
                      "original_invoice_id, payment_status, amount_paid, updated_at, is_pushed) "
                      "VALUES (?, ?, 0, ?, ?, ?, ?, ?, 'paid', ?, ?, 0)",
                      {sql::SqlValue(at), total, total, QString::fromLatin1(type), warehouse_, customer_,
                       original ? sql::SqlValue(*original) : sql::SqlValue(), total, sql::SqlValue(at)});
            id = c.queryValue("SELECT last_insert_rowid()")->integer();
            c.execute("INSERT INTO invoice_lines (invoice_id, product_id, product_name, quantity, received_quantity, "
                      "price, taxes, line_total, updated_at) VALUES (?, ?, 'Box', ?, 0, ?, 0, ?, ?)",
                      {sql::SqlValue(id), product_, quantity, price, quantity * price, sql::SqlValue(at)});
        });
        return id;
    }
    // A local document of one line per (quantity, price), all of the box; returns its local id.
    qint64 addLines(const Device& d, const char* type, const std::vector<std::pair<int, double>>& lines,
                    std::optional<qint64> original = std::nullopt) const
    {
        double total = 0;
        for (const auto& [quantity, price] : lines) total += quantity * price;
        const qint64 id = addDocument(d, type, lines.front().first, lines.front().second, original);
        localExec(d, "UPDATE invoices SET subtotal = ?, total = ?, amount_paid = ? WHERE id = ?",
                  {total, total, total, sql::SqlValue(id)});
        for (std::size_t i = 1; i < lines.size(); ++i)
            localExec(d, "INSERT INTO invoice_lines (invoice_id, product_id, product_name, quantity, received_quantity, "
                         "price, taxes, line_total, updated_at) VALUES (?, ?, 'Box', ?, 0, ?, 0, ?, ?)",
                      {sql::SqlValue(id), product_, lines[i].first, lines[i].second, lines[i].first * lines[i].second,
                       sql::SqlValue(nowSecs())});
        return id;
    }
    static void step(const Device& d) { runStep(d, "invoices"); }
    static QString remote(const std::string& sql) { return account_->remote(sql); }
    QString serverStock() const
    {
        return remote("SELECT stock_quantity::text FROM public.warehouse_stock WHERE warehouse_id = " + q(warehouse_) +
                      " AND product_id = " + q(product_));
    }
    // The local id of the document the other device knows by the server id `remoteId`.
    static qint64 localIdOf(const Device& d, const QString& remoteId)
    {
        return localText(d, "SELECT id FROM invoices WHERE remote_id = ?", {remoteId}).toLongLong();
    }

    QString warehouse_ = newUuid();
    QString product_ = newUuid();
    QString customer_ = newUuid();
    Device a_ = account_->newDevice();
    Device b_ = account_->newDevice();
    static StockAccount* account_;
};

StockAccount* TwoDeviceDocumentsTest::account_ = nullptr;

TEST_F(TwoDeviceDocumentsTest, AOneUnitSaleReturnedOnBothDevicesOfflineIsRefundedOnceAndTheOtherReturnHeld)
{
    const qint64 saleOnA = addDocument(a_, "posOrder", 1, 10);
    step(a_);
    step(b_);
    const QString saleRemote = localText(a_, "SELECT remote_id FROM invoices WHERE id = ?", {sql::SqlValue(saleOnA)});
    const qint64 saleOnB = localIdOf(b_, saleRemote);
    ASSERT_GT(saleOnB, 0);
    ASSERT_EQ(serverStock(), QStringLiteral("9"));
    // Both offline: each till allows the one unit against its own copy.
    (void)addDocument(a_, "salesReturn", 1, 10, saleOnA);
    const qint64 returnOnB = addDocument(b_, "salesReturn", 1, 10, saleOnB);
    // B's return puts its unit back on B's shelf, as the return dialog does.
    const auto shelfOfB = [&] {
        return localText(b_, "SELECT display_stock_quantity FROM warehouse_stock WHERE warehouse_id = ? AND product_id = ?",
                         {warehouse_, product_});
    };
    runStep(b_, "warehouse_stock");
    b_.run([&](AppDatabase& db) {
        StockQueries(db.connection())
            .forDocument(StockQueries::unbookedDocument(QStringLiteral("invoices"), QString::number(returnOnB)))
            .addDisplayStock(product_, warehouse_, 1);
    });
    ASSERT_EQ(shelfOfB(), QStringLiteral("10"));
    step(a_);
    (void)SyncRefusals::take();
    step(b_);
    const std::vector<SyncRefusal> held = SyncRefusals::take();
    step(b_);  // tried again: still held, nothing doubled
    EXPECT_EQ(remote("SELECT count(*) || ' ' || sum(total)::int FROM public.invoices WHERE order_type = 'salesReturn'"),
              QStringLiteral("1 10"));
    EXPECT_EQ(serverStock(), QStringLiteral("10"));
    EXPECT_EQ(localText(b_, "SELECT is_pushed FROM invoices WHERE id = ?", {sql::SqlValue(returnOnB)}), QStringLiteral("0"));
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].entity, QStringLiteral("invoices"));
    EXPECT_EQ(held[0].id, QString::number(returnOnB));
    EXPECT_TRUE(held[0].reason.contains(QStringLiteral("refundable"))) << held[0].reason.toStdString();
    // The document itself says so on the device that made it.
    EXPECT_EQ(localText(b_, "SELECT reason FROM sync_holds WHERE table_name = 'invoices' AND row_id = ?",
                        {QString::number(returnOnB)}),
              held[0].reason);
    EXPECT_EQ(localText(a_, "SELECT count(*) FROM sync_holds"), QStringLiteral("0"));
    // Held, its unit is off B's shelf until decided, and a stock pull does not put it back.
    EXPECT_EQ(shelfOfB(), QStringLiteral("9"));
    runStep(b_, "warehouse_stock");
    EXPECT_EQ(shelfOfB(), serverStock());
    // Once A's return is removed, B's goes up and its hold is lifted.
    localExec(a_, "UPDATE invoices SET deleted_at = ?, updated_at = ?, is_pushed = 0 WHERE order_type = 'salesReturn'",
              {sql::SqlValue(nowSecs()), sql::SqlValue(nowSecs())});
    step(a_);
    step(b_);
    EXPECT_EQ(localText(b_, "SELECT is_pushed FROM invoices WHERE id = ?", {sql::SqlValue(returnOnB)}), QStringLiteral("1"));
    EXPECT_EQ(localText(b_, "SELECT count(*) FROM sync_holds"), QStringLiteral("0"));
    runStep(b_, "warehouse_stock");
    EXPECT_EQ(serverStock(), QStringLiteral("10"));
    EXPECT_EQ(shelfOfB(), serverStock());
}

// Each return rounds on its own: returns of a sale taken one unit at a time
// may together pass its total by a rounding unit each, as the till allows,
// and the last of them still goes up. 2 x 9.50 at 11 % is 21.09, one unit
// 10.55; three units of 333,500 LBP make 1,001,000 (1,000 steps), one unit
// 334,000.
TEST_F(TwoDeviceDocumentsTest, ReturnsOfTheLastUnitsGoUpOverTheirRoundingWithoutAHold)
{
    const struct {
        const char* currency;
        int units;
        double saleTotal;
        double returnTotal;
    } cases[] = {{"USD", 2, 21.09, 10.55}, {"LBP", 3, 1001000, 334000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.currency);
        const qint64 sale = addDocument(a_, "posOrder", c.units, 1);
        localExec(a_, "UPDATE invoices SET total = ?, amount_paid = ?, historical_main_currency = ? WHERE id = ?",
                  {c.saleTotal, c.saleTotal, QString::fromLatin1(c.currency), sql::SqlValue(sale)});
        step(a_);
        for (int i = 0; i < c.units; ++i) {
            const qint64 back = addDocument(a_, "salesReturn", 1, 1, sale);
            localExec(a_, "UPDATE invoices SET total = ?, amount_paid = ?, historical_main_currency = ? WHERE id = ?",
                      {c.returnTotal, c.returnTotal, QString::fromLatin1(c.currency), sql::SqlValue(back)});
            step(a_);
        }
        EXPECT_EQ(localText(a_, "SELECT count(*) FROM invoices WHERE original_invoice_id = ? AND is_pushed = 1",
                            {sql::SqlValue(sale)}),
                  QString::number(c.units));
        EXPECT_EQ(localText(a_, "SELECT count(*) FROM sync_holds"), QStringLiteral("0"));
    }
    // One more than was sold is still held, whatever the rounding allows.
    const qint64 sale = addDocument(a_, "posOrder", 1, 10);
    step(a_);
    (void)addDocument(a_, "salesReturn", 1, 10, sale);
    step(a_);
    (void)SyncRefusals::take();
    const qint64 extra = addDocument(a_, "salesReturn", 1, 0.01, sale);
    step(a_);
    EXPECT_EQ(localText(a_, "SELECT is_pushed FROM invoices WHERE id = ?", {sql::SqlValue(extra)}), QStringLiteral("0"));
    EXPECT_EQ(SyncRefusals::take().size(), 1u);
}

// One product on two lines at two prices: the server limits each return by
// the line it copies, over what the other device returned. A second return of
// the 8.00 line is held though a unit of the product is still unreturned;
// that unit goes back on its own 10.00 line.
TEST_F(TwoDeviceDocumentsTest, ReturnsOfOneProductOnTwoLinesAreLimitedLineByLineOnTheServer)
{
    const qint64 saleOnA = addLines(a_, "posOrder", {{1, 10}, {1, 8}});
    step(a_);
    step(b_);
    const qint64 saleOnB =
        localIdOf(b_, localText(a_, "SELECT remote_id FROM invoices WHERE id = ?", {sql::SqlValue(saleOnA)}));
    ASSERT_GT(saleOnB, 0);
    (void)addLines(a_, "salesReturn", {{1, 8}}, saleOnA);
    const qint64 againOnB = addLines(b_, "salesReturn", {{1, 8}}, saleOnB);
    step(a_);
    (void)SyncRefusals::take();
    step(b_);
    const std::vector<SyncRefusal> held = SyncRefusals::take();
    EXPECT_EQ(localText(b_, "SELECT is_pushed FROM invoices WHERE id = ?", {sql::SqlValue(againOnB)}), QStringLiteral("0"))
        << "the 8.00 line was returned on A already";
    ASSERT_EQ(held.size(), 1u);
    EXPECT_TRUE(held[0].reason.contains(QStringLiteral("returnable"))) << held[0].reason.toStdString();

    const qint64 otherLineOnB = addLines(b_, "salesReturn", {{1, 10}}, saleOnB);
    step(b_);
    EXPECT_EQ(localText(b_, "SELECT is_pushed FROM invoices WHERE id = ?", {sql::SqlValue(otherLineOnB)}),
              QStringLiteral("1"));
    EXPECT_EQ(remote("SELECT count(*) || ' ' || sum(total)::int FROM public.invoices WHERE order_type = 'salesReturn'"),
              QStringLiteral("2 18"))
        << "each line returned once, never more than was sold";
}

TEST_F(TwoDeviceDocumentsTest, AQuotationTheOtherDeviceOnlyPulledIsNoConflictWhenEditedAgain)
{
    const qint64 quote = addDocument(a_, "quotation", 3, 3.4833333333);
    step(a_);
    for (const char* set : {"total = 10.45, subtotal = 10.45", "total = 11.2, subtotal = 11.2", "notes = 'call first'"}) {
        SCOPED_TRACE(set);
        step(b_);  // B only reads
        localExec(a_, std::string("UPDATE invoices SET ") + set + ", updated_at = ?, is_pushed = 0 WHERE id = ?",
                  {sql::SqlValue(nowSecs()), sql::SqlValue(quote)});
        step(a_);
    }
    step(b_);
    EXPECT_EQ(localText(b_, "SELECT printf('%.2f', total) || ' ' || notes FROM invoices"), QStringLiteral("11.20 call first"));
    EXPECT_EQ(remote("SELECT count(*) FROM public.sync_conflicts"), QStringLiteral("0"));
    EXPECT_EQ(localText(a_, "SELECT count(*) FROM sync_conflicts"), QStringLiteral("0"));
    EXPECT_EQ(localText(b_, "SELECT count(*) FROM sync_conflicts"), QStringLiteral("0"));
}

}  // namespace
}  // namespace orvo::test
