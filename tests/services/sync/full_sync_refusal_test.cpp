// A full sync with one row the server refuses: the row is set aside unsent
// and named in the run's result, and the later tables still sync in the same
// run; once the server takes it, the next run sends it.
#include "app/services/sync/core_synced_tables.h"
#include "app/services/sync/sync_chain_runner.h"
#include "app/services/sync/sync_progress_service.h"
#include "tests/services/sync/quiet_sync_environment.h"
#include "tests/services/sync/stock_test_support.h"

namespace orvo::test {
namespace {

// Runs a manual sync of a device whose file holds both rows the server takes and a row it refuses,
// then compares three places: the server's tables, the device's is_pushed flags and the refusals
// published by SyncProgressService. One server account serves the whole suite, so SetUp clears it
// and adds a constraint that refuses one contact name, and TearDown removes that constraint. Each
// test first pulls the warehouse, writes its unsent rows on the device, and then calls fullSync.
class FullSyncRefusalTest : public ::testing::Test {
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
        // The warehouse exists on the server alone at this point. A test has to run the warehouses
        // step on its device before it writes an invoice or a stock count that names it.
        account_->remoteExec("INSERT INTO public.warehouses (id, name, code) VALUES (" + q(warehouse_) + ", 'Main', 'M')");
        // Refuses exactly the rows named 'Refused' and lets other contacts through. The
        // constraint's name matters too, as the first test looks for it in the reported reason.
        account_->remoteExec("ALTER TABLE public.contacts ADD CONSTRAINT refuse_for_test CHECK (name <> 'Refused')");
    }
    // The account outlives the test, and a constraint left behind would make the next SetUp fail
    // on adding the same name. IF EXISTS is needed because the first test drops it itself.
    void TearDown() override { account_->remoteExec("ALTER TABLE public.contacts DROP CONSTRAINT IF EXISTS refuse_for_test"); }

    // The manual run over the table syncs of contacts, products, invoices,
    // warehouses and their stock, as the worker runs it: it publishes the result.
    static void fullSync(const Device& d)
    {
        // Owns the real steps. The wrappers registered below hold plain pointers into it, so it
        // has to live until the run has ended.
        SyncServiceRegistry all;
        addTableSyncSteps(all);
        SyncServiceRegistry registry(SyncOrder::of(coreSyncedTables()));
        for (const char* key : {"contacts", "products", "invoices", "warehouses", "warehouse_stock"}) {
            SyncStep* step = all.service(QString::fromLatin1(key));
            registry.add(QString::fromLatin1(key),
                         std::make_unique<FunctionSyncStep>([step](const SyncProgressCallback& p, const SyncClashResolver& r) {
                             step->pullThenPush(p, r);
                         }));
        }
        d.run([&](AppDatabase& db) {
            // Kept alive around executeSync, since code inside a step reaches the run through
            // SyncRun::current().
            const SyncRun run(&db, {});
            QuietSyncEnvironment environment;
            SyncChainRunner(registry, environment)
                .executeSync({SyncRequestType::manual, SyncPriority::high, QStringLiteral("Manual sync"), std::nullopt});
        });
    }

    // GoogleTest builds a new fixture object for each test, so each test gets its own warehouse
    // id, ready before SetUp inserts it.
    QString warehouse_ = newUuid();
    static StockAccount* account_;
};

StockAccount* FullSyncRefusalTest::account_ = nullptr;

TEST_F(FullSyncRefusalTest, OneRefusedContactIsSetAsideAndProductsAndInvoicesStillSync)
{
    const Device d = account_->newDevice();
    runStep(d, "warehouses");
    const QString refused = newUuid();
    const QString customer = newUuid();
    const QString product = newUuid();
    const sql::SqlValue at(nowSecs());
    d.run([&](AppDatabase& db) {
        auto& c = db.connection();
        // is_pushed = 0 marks the row as not yet sent, which is what makes the push try it.
        c.execute("INSERT INTO contacts (id, name, updated_at, is_pushed) VALUES (?, 'Refused', ?, 0)", {refused, at});
        c.execute("INSERT INTO contacts (id, name, updated_at, is_pushed) VALUES (?, 'Customer', ?, 0)", {customer, at});
        c.execute("INSERT INTO products (id, name, price, cost, updated_at, is_pushed) VALUES (?, 'Box', 1, 1, ?, 0)",
                  {product, at});
        // The sale names the accepted customer and the accepted product, so nothing it depends on
        // is held back by the refused contact.
        c.execute("INSERT INTO invoices (date, subtotal, tax, total, order_type, warehouse_id, customer_id, updated_at, "
                  "is_pushed) VALUES (?, 1, 0, 1, 'sale', ?, ?, ?, 0)",
                  {at, warehouse_, customer, at});
        // The line takes its invoice's id from lastInsertRowId(), so no other insert may come
        // between these two statements.
        c.execute("INSERT INTO invoice_lines (invoice_id, product_id, product_name, quantity, price, taxes, line_total, "
                  "updated_at) VALUES (?, ?, 'Box', 1, 1, 0, 1, ?)",
                  {sql::SqlValue(c.lastInsertRowId()), product, at});
    });
    // A refused row is an outcome of the run and not an exception.
    ASSERT_NO_THROW(fullSync(d));

    // Both contacts were waiting in the same table, so finding exactly "Customer" shows the
    // refusal cost its neighbour nothing.
    EXPECT_EQ(account_->remote("SELECT string_agg(name, ',' ORDER BY name) FROM public.contacts").toStdString(), "Customer");
    EXPECT_EQ(account_->remote("SELECT count(*) FROM public.products").toStdString(), "1");
    EXPECT_EQ(account_->remote("SELECT count(*) FROM public.invoices").toStdString(), "1");
    // Still unsent on the device, which is what lets the second run below pick the row up again.
    EXPECT_EQ(localText(d, "SELECT is_pushed FROM contacts WHERE id = ?", {refused}).toStdString(), "0");
    const auto refusals = SyncProgressService::instance().lastRefusals();
    // Asserted, not just expected, because front() on an empty list is undefined.
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals.front().entity.toStdString(), "contacts");
    EXPECT_EQ(refusals.front().id, refused);
    EXPECT_TRUE(refusals.front().reason.contains(QStringLiteral("refuse_for_test"))) << refusals.front().reason.toStdString();
    const auto progress = SyncProgressService::instance().lastProgress();
    ASSERT_TRUE(progress.has_value());
    EXPECT_TRUE(progress->message.contains(refused)) << progress->message.toStdString();

    // The device's row is left untouched from here on, so the second run sends it purely because
    // it was kept as unsent.
    account_->remoteExec("ALTER TABLE public.contacts DROP CONSTRAINT refuse_for_test");
    fullSync(d);
    EXPECT_EQ(account_->remote("SELECT count(*) FROM public.contacts WHERE name = 'Refused'").toStdString(), "1");
    // The list describes the latest run: one without refusals leaves it empty and does not keep
    // the earlier entry.
    EXPECT_TRUE(SyncProgressService::instance().lastRefusals().empty());
}

// Products brought from an older file can keep an id that is no UUID: the
// server's key refuses it. Before, that one row failed the products' whole
// push (their vendors and prices with it) and stopped the run.
TEST_F(FullSyncRefusalTest, AProductWhoseIdTheServerRefusesIsSetAsideAndTheOthersSync)
{
    const Device d = account_->newDevice();
    runStep(d, "warehouses");
    // The device's file accepts this text as a product id, but it cannot be read as a UUID.
    const QString legacy = QStringLiteral("P-0001");
    const QString product = newUuid();
    const QString customer = newUuid();
    const sql::SqlValue at(nowSecs());
    d.run([&](AppDatabase& db) {
        auto& c = db.connection();
        c.execute("INSERT INTO contacts (id, name, updated_at, is_pushed) VALUES (?, 'Customer', ?, 0)", {customer, at});
        c.execute("INSERT INTO products (id, name, price, cost, updated_at, is_pushed) VALUES (?, 'Old box', 1, 1, ?, 0)",
                  {legacy, at});
        c.execute("INSERT INTO products (id, name, price, cost, updated_at, is_pushed) VALUES (?, 'Box', 1, 1, ?, 0)",
                  {product, at});
        c.execute("INSERT INTO invoices (date, subtotal, tax, total, order_type, warehouse_id, customer_id, updated_at, "
                  "is_pushed) VALUES (?, 1, 0, 1, 'sale', ?, ?, ?, 0)",
                  {at, warehouse_, customer, at});
        // One count for each product. Both counts have valid ids of their own, but the first
        // points at the legacy product, so the server refuses it as well.
        for (const QString& counted : {legacy, product})
            c.execute("INSERT INTO stock_counts (id, warehouse_id, product_id, counted, seen, counted_at) "
                      "VALUES (?, ?, ?, 4, 0, ?)",
                      {newUuid(), warehouse_, counted, at});
    });
    ASSERT_NO_THROW(fullSync(d));

    EXPECT_EQ(account_->remote("SELECT string_agg(name, ',' ORDER BY name) FROM public.products").toStdString(), "Box");
    // Casting and joining the rows checks number and content at once: exactly one count arrived,
    // for the accepted product, with the counted value 4.
    EXPECT_EQ(account_->remote("SELECT string_agg(product_id::text || '=' || counted::text, ',') FROM "
                               "public.stock_counts").toStdString(),
              (product + QStringLiteral("=4")).toStdString());
    EXPECT_EQ(account_->remote("SELECT count(*) FROM public.invoices").toStdString(), "1");
    EXPECT_EQ(localText(d, "SELECT is_pushed FROM products WHERE id = ?", {legacy}).toStdString(), "0");
    EXPECT_EQ(localText(d, "SELECT is_pushed FROM products WHERE id = ?", {product}).toStdString(), "1");
    QStringList refused;
    // Two refusals are expected, in the order the run met them: the product first, then the count
    // that refers to it. fullSync registers no stock_counts key, so the counts travel within one
    // of the steps it does register.
    for (const SyncRefusal& r : SyncProgressService::instance().lastRefusals()) refused << r.entity;
    EXPECT_EQ(refused.join(u',').toStdString(), "products,stock_counts");
    EXPECT_EQ(SyncProgressService::instance().lastRefusals().front().id, legacy);
}

}  // namespace
}  // namespace orvo::test
