// A new device's first full sync: every table's pull reports how far its rows
// have come (n of the server's m, page by page), a sale made on the device
// while the catalogue or the sales history is still coming in is kept and
// sent afterwards, the file keeps every index it had, and the till sells
// under the business's own rules before the catalogue comes in.
#include "app/features/pos/services/cash_session_service.h"
#include "app/features/pos/services/checkout_rules.h"
#include "app/services/sync/core_synced_tables.h"
#include "app/services/sync/sync_chain_runner.h"
#include "app/services/sync/sync_progress_service.h"
#include "tests/services/sync/quiet_sync_environment.h"
#include "tests/services/sync/stock_test_support.h"

#include <QSignalSpy>
#include <QTest>

namespace orvo::test {
namespace {

constexpr int kServerProducts = 2500;

class FirstSyncProgressTest : public ::testing::Test {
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
        account_->remoteExec("INSERT INTO public.products (id, name, price, cost, barcode) SELECT gen_random_uuid(), "
                             "'Product ' || g, 2, 1, 'B' || g FROM generate_series(1, " +
                             std::to_string(kServerProducts) + ") g");
    }

    // The run over the settings, contacts, products, invoices, warehouses and
    // their stock as the worker runs it; `during` is called on the worker at
    // each report of `table`.
    static void fullSync(const Device& d, std::function<void(long long done, long long total)> during = {},
                         const QString& table = QStringLiteral("products"))
    {
        SyncServiceRegistry all;
        addTableSyncSteps(all);
        SyncServiceRegistry registry(SyncOrder::of(coreSyncedTables()));
        for (const char* key : {"settings", "contacts", "products", "invoices", "warehouses", "warehouse_stock"}) {
            SyncStep* step = all.service(QString::fromLatin1(key));
            registry.add(QString::fromLatin1(key),
                         std::make_unique<FunctionSyncStep>(
                             [step, table, during](const SyncProgressCallback& p, const SyncClashResolver& r) {
                                 SyncRun* run = SyncRun::current();
                                 const SyncRun::RowProgress listener = run->rowProgress();
                                 if (during)
                                     run->setRowProgress([&](const QString& reported, long long done, long long total) {
                                         if (reported == table) during(done, total);
                                         if (listener) listener(reported, done, total);
                                     });
                                 step->pullThenPush(p, r);
                                 run->setRowProgress(listener);
                             }));
        }
        d.run([&](AppDatabase& db) {
            const SyncRun run(&db, {});
            QuietSyncEnvironment environment;
            SyncChainRunner(registry, environment)
                .executeSync({SyncRequestType::manual, SyncPriority::high, QStringLiteral("Manual sync"), std::nullopt});
        });
    }

    QString warehouse_ = newUuid();
    static StockAccount* account_;
};

StockAccount* FirstSyncProgressTest::account_ = nullptr;

TEST_F(FirstSyncProgressTest, EachPageOfTheFirstPullReportsItsTableAndRowsOfTheServersTotal)
{
    SyncProgressService& progress = SyncProgressService::instance();
    QSignalSpy reports(&progress, &SyncProgressService::tableRowsChanged);
    const Device d = account_->newDevice();
    ASSERT_NO_THROW(fullSync(d));

    std::vector<long long> done;
    const auto collect = [&] {
        done.clear();
        for (const auto& args : reports) {
            const auto rows = args.at(0).value<SyncProgressService::TableRows>();
            if (rows.table != QLatin1String("products")) continue;
            EXPECT_EQ(rows.total, kServerProducts) << "at " << rows.done;
            done.push_back(rows.done);
        }
        return !done.empty() && done.back() == kServerProducts;
    };
    EXPECT_TRUE(QTest::qWaitFor(collect, 30000)) << "no report of the products' last page";
    // One report a page: the small first page, then whole pages, each further than the last.
    ASSERT_EQ((long long)done.size(), pagesOf(kServerProducts));
    for (std::size_t i = 0; i < done.size(); ++i)
        EXPECT_EQ(done[i], std::min<long long>(rowsAfterPages(int(i) + 1), kServerProducts)) << "page " << i + 1;
    EXPECT_EQ(localText(d, "SELECT count(*) FROM products").toInt(), kServerProducts);
    // Between runs there is nothing to show.
    EXPECT_FALSE(progress.lastTableRows().has_value());
}

// A sale of one line of 2, stored as the till stores it, on a connection of its own.
void sellOne(const Device& d, const QString& warehouse, const QString& customer)
{
    d.run([&](AppDatabase& db) {
        auto& c = db.connection();
        const sql::SqlValue at(nowSecs());
        const QString product = c.queryValue("SELECT id FROM products LIMIT 1")->text();
        c.execute("INSERT INTO invoices (date, subtotal, tax, total, order_type, warehouse_id, customer_id, "
                  "updated_at, is_pushed) VALUES (?, 2, 0, 2, 'sale', ?, ?, ?, 0)",
                  {at, warehouse, customer, at});
        c.execute("INSERT INTO invoice_lines (invoice_id, product_id, product_name, quantity, price, taxes, "
                  "line_total, updated_at) VALUES (?, ?, 'Product', 1, 2, 0, 2, ?)",
                  {sql::SqlValue(c.lastInsertRowId()), product, at});
    });
}

QString indexesOf(const Device& d)
{
    return localText(d, "SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master WHERE type = 'index' "
                        "AND tbl_name IN ('invoices', 'invoice_lines', 'products') ORDER BY name)");
}

TEST_F(FirstSyncProgressTest, ASaleMadeWhileTheCatalogueIsStillComingInIsKeptAndSentAfterIt)
{
    const Device d = account_->newDevice();
    runStep(d, "warehouses");
    const QString customer = newUuid();
    localExec(d, "INSERT INTO contacts (id, name, updated_at, is_pushed) VALUES (?, 'Walk-in', ?, 0)",
              {customer, sql::SqlValue(nowSecs())});
    bool sold = false;
    long long soldAt = 0;
    ASSERT_NO_THROW(fullSync(d, [&](long long done, long long total) {
        if (sold || done >= total) return;
        sold = true;
        soldAt = done;
        // The till's own connection, between two of the pull's pages.
        sellOne(d, warehouse_, customer);
    }));
    ASSERT_TRUE(sold) << "the products' pull never reported a page before its last";
    EXPECT_LT(soldAt, kServerProducts);

    EXPECT_EQ(localText(d, "SELECT count(*) FROM products").toInt(), kServerProducts);
    EXPECT_EQ(localText(d, "SELECT count(*) || '/' || sum(is_pushed) FROM invoices").toStdString(), "1/1");
    EXPECT_EQ(account_->remote("SELECT count(*) FROM public.invoices WHERE total = 2").toStdString(), "1");
    EXPECT_EQ(account_->remote("SELECT count(*) FROM public.invoice_lines l JOIN public.invoices i ON i.id = "
                               "l.invoice_id WHERE i.total = 2").toStdString(),
              "1");
    EXPECT_EQ(localText(d, "SELECT count(*) FROM invoice_lines").toInt(), 1);
}

// A row already pulled and edited on the till while the products still come
// in (their indexes set aside, the table's change tracking made in the same
// commit): the edit is tracked at once and reaches the server, by the run's
// end or, its table's step being over, by the next run.
TEST_F(FirstSyncProgressTest, AnEditOfAPulledRowWhileTheCatalogueComesInIsTrackedAndSent)
{
    struct Case {
        const char* name;
        const char* table;
        const char* set;     // the edit, as the till's own connection makes it
        const char* remote;  // "t" once the server holds the edit of row ?
        int runs;            // the runs until it is sent
    };
    const Case cases[] = {
        {"a product of an earlier page", "products", "price = 7", "SELECT price = 7 FROM public.products WHERE id = ", 1},
        {"a contact, its step already over", "contacts", "name = 'Edited'",
         "SELECT name = 'Edited' FROM public.contacts WHERE id = ", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto ofTable = [&c](const char* sql) {
            return QString::fromLatin1(sql).arg(QLatin1String(c.table)).toStdString();
        };
        account_->remoteExec("TRUNCATE public.contacts CASCADE");
        account_->remoteExec("INSERT INTO public.contacts (id, name, is_customer) VALUES (gen_random_uuid(), 'Regular', "
                             "true)");
        const Device d = account_->newDevice();
        QString edited;
        long long tracked = -1;
        ASSERT_NO_THROW(fullSync(d, [&](long long done, long long total) {
            if (!edited.isEmpty() || done >= total) return;
            edited = localText(d, ofTable("SELECT id FROM %1 ORDER BY rowid LIMIT 1"));
            localExec(d, ofTable("UPDATE %1 SET ") + c.set + ", is_pushed = 0, updated_at = ? WHERE id = ?",
                      {sql::SqlValue(nowSecs() + 1), edited});
            tracked = localText(d, "SELECT count(*) FROM sync_changes WHERE table_name = ? AND row_id = ?",
                                {QString::fromLatin1(c.table), edited})
                          .toLongLong();
        }));
        ASSERT_FALSE(edited.isEmpty()) << "the products' pull never reported a page before its last";
        EXPECT_EQ(tracked, 1) << "the edit was recorded as this device's unsent change";
        for (int run = 1; run < c.runs; ++run) fullSync(d);
        EXPECT_EQ(account_->remote(std::string(c.remote) + q(edited)).toStdString(), "t");
        EXPECT_EQ(localText(d, ofTable("SELECT is_pushed FROM %1 WHERE id = ?"), {edited}).toStdString(), "1");
        EXPECT_EQ(localText(d, "SELECT count(*) FROM sync_changes").toStdString(), "0") << "nothing left unsent";
    }
}

TEST_F(FirstSyncProgressTest, ASaleMadeWhileTheSalesHistoryComesInIsKeptAndSentAndTheIndexesAreBack)
{
    // More documents than one page: their plain indexes are set aside meanwhile.
    constexpr int kDocuments = 1200;
    account_->remoteExec("INSERT INTO public.contacts (id, name, is_customer) VALUES (gen_random_uuid(), 'Regular', true)");
    account_->remoteExec("INSERT INTO public.invoices (order_type, warehouse_id, customer_id, subtotal, total) "
                         "SELECT 'sale', " + q(warehouse_) + ", (SELECT id FROM public.contacts LIMIT 1), 5, 5 "
                         "FROM generate_series(1, " + std::to_string(kDocuments) + ")");
    account_->remoteExec("INSERT INTO public.invoice_lines (invoice_id, product_id, product_name, quantity, price, "
                         "line_total) SELECT i.id, (SELECT id FROM public.products LIMIT 1), 'Line', 1, 5, 5 "
                         "FROM public.invoices i CROSS JOIN generate_series(1, 2)");
    const Device d = account_->newDevice();
    const QString indexes = indexesOf(d);
    runStep(d, "warehouses");
    const QString customer = newUuid();
    localExec(d, "INSERT INTO contacts (id, name, updated_at, is_pushed) VALUES (?, 'Walk-in', ?, 0)",
              {customer, sql::SqlValue(nowSecs())});
    bool sold = false;
    ASSERT_NO_THROW(fullSync(
        d,
        [&](long long done, long long total) {
            if (sold || done >= total) return;
            sold = true;
            sellOne(d, warehouse_, customer);
        },
        QStringLiteral("invoices")));
    ASSERT_TRUE(sold) << "the documents' pull never reported a page before its last";

    EXPECT_EQ(localText(d, "SELECT count(*) || '/' || sum(is_pushed) FROM invoices").toStdString(),
              std::to_string(kDocuments + 1) + "/" + std::to_string(kDocuments + 1));
    EXPECT_EQ(localText(d, "SELECT count(*) FROM invoice_lines").toInt(), 2 * kDocuments + 1);
    EXPECT_EQ(account_->remote("SELECT count(*) FROM public.invoices WHERE total = 2").toStdString(), "1");
    EXPECT_EQ(indexesOf(d).toStdString(), indexes.toStdString()) << "every index is there again";
    EXPECT_EQ(localText(d, "PRAGMA integrity_check").toStdString(), "ok");
}

// What the till answers a cash sale on the device's file now, read on a
// connection of its own as the till reads it: the refusal, or none.
std::optional<CheckoutRefusal::Kind> tillRefusal(const Device& d)
{
    std::optional<CheckoutRefusal::Kind> kind;
    d.run([&](AppDatabase& db) {
        const CashSessionService::State state = CashSessionService(db).loadState(std::nullopt);
        TillState till;
        till.requirePosSessionBeforeSelling = state.requireSession;
        if (state.openSession) till.openPosSessionId = state.openSession->id;
        if (const auto refusal = CheckoutRules::check(CartSession(QStringLiteral("Order 1")), till)) kind = refusal->kind;
    });
    return kind;
}

// The business's settings come before the catalogue: while the products are
// still coming in, the till of a new device already sells as the business
// says, not as a new file's defaults say (they ask for a cash session).
TEST_F(FirstSyncProgressTest, TheTillSellsUnderTheBusinessRuleWhileTheCatalogueComesIn)
{
    using Kind = CheckoutRefusal::Kind;
    struct Case {
        const char* name;
        bool requireSession;
        std::optional<Kind> refusal;
    };
    const Case cases[] = {
        {"no cash session required: sells without asking", false, std::nullopt},
        {"a cash session required: asks for one", true, Kind::needsPosSession},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        account_->remoteExec("TRUNCATE public.settings");
        account_->remoteExec(std::string("INSERT INTO public.settings (id, company_name, main_currency, exchange_rate, "
                                         "payment_methods, require_pos_session_before_selling) VALUES (1, 'Shop', "
                                         "'USD', 1, '[\"Cash\"]'::jsonb, ") +
                             (c.requireSession ? "true" : "false") + ")");
        const Device d = account_->newDevice();
        ASSERT_EQ(tillRefusal(d), Kind::needsPosSession) << "a new file's own default asks for a session";
        bool asked = false;
        std::optional<Kind> during;
        ASSERT_NO_THROW(fullSync(d, [&](long long done, long long total) {
            if (asked || done >= total) return;
            asked = true;
            during = tillRefusal(d);
        }));
        ASSERT_TRUE(asked) << "the products' pull never reported a page before its last";
        EXPECT_EQ(during, c.refusal) << "while the catalogue came in";
        EXPECT_EQ(tillRefusal(d), c.refusal) << "after the run";
    }
}

}  // namespace
}  // namespace orvo::test
