// Pulled rows that cannot be stored here no longer hold the pull cursor: a
// stock row of a product not here yet, a table order of a document this
// device does not hold, a contact whose group cannot be fetched. Each is
// parked with its reason, the cursor moves past it, the next run tries it
// again, later tries wait, and once it can apply a due try stores it and
// takes it off the list.
#include "app/services/sync/declared_table_sync_services.h"
#include "app/services/sync/parked_rows.h"
#include "app/services/sync/postgres_contacts_sync_service.h"
#include "app/services/sync/pull_cursor.h"
#include "app/services/sync/watermark_store.h"
#include "tests/services/sync/stock_test_support.h"

namespace orvo::test {
namespace {

struct ParkCase {
    const char* name;
    const char* entity;  // the parked rows' entity and watermark key
    // Puts on the server (and here) a row that cannot be stored; returns its server id.
    std::function<QString(StockAccount&, const Device&)> arrange;
    std::function<void(const Device&)> pull;
    // Makes the row storable here.
    std::function<void(StockAccount&, const Device&)> mend;
    const char* storedSql;  // counts the stored row here
    const char* remoteTable;
};

void PrintTo(const ParkCase& c, std::ostream* out)
{
    *out << c.name;
}

std::vector<ParkedRow> parkedOf(const Device& d)
{
    std::vector<ParkedRow> rows;
    d.run([&](AppDatabase& db) { rows = ParkedRows(db.connection()).all(); });
    return rows;
}

std::optional<PullCursor> cursorOf(const Device& d, const char* entity)
{
    std::optional<PullCursor> cursor;
    d.run([&](AppDatabase& db) { cursor = WatermarkStore(db, QString::fromLatin1(entity)).pullCursor(); });
    return cursor;
}

class ParkedRowsSyncTest : public ::testing::TestWithParam<ParkCase> {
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
    }
    static StockAccount* account_;
};

StockAccount* ParkedRowsSyncTest::account_ = nullptr;

TEST_P(ParkedRowsSyncTest, ARowThatCannotApplyIsParkedTheCursorMovesOnAndADueRetryStoresIt)
{
    const ParkCase& param = GetParam();
    const Device d = account_->newDevice();
    const QString id = param.arrange(*account_, d);
    param.pull(d);

    const auto parked = parkedOf(d);
    ASSERT_EQ(parked.size(), 1u);
    EXPECT_EQ(parked.front().entity.toStdString(), param.entity);
    EXPECT_EQ(parked.front().rowId, id);
    EXPECT_FALSE(parked.front().reason.isEmpty());
    const qint64 mark = account_->remote(std::string("SELECT sync_xid FROM ") + param.remoteTable + " WHERE id::text = '" +
                                         id.toStdString() + "'")
                            .toLongLong();
    const auto cursor = cursorOf(d, param.entity);
    ASSERT_TRUE(cursor.has_value()) << "the parked row holds the cursor";
    EXPECT_GT(cursor->mark, mark) << "the next run would read the parked row again";

    // The next run tries it again at once; failing again, it waits a minute.
    param.pull(d);
    ASSERT_EQ(parkedOf(d).size(), 1u);
    EXPECT_EQ(parkedOf(d).front().attempts, 1);
    // Not due yet: a run leaves it parked even once it could apply.
    param.mend(*account_, d);
    param.pull(d);
    ASSERT_EQ(parkedOf(d).size(), 1u);
    EXPECT_EQ(parkedOf(d).front().attempts, 1);
    EXPECT_EQ(localText(d, param.storedSql).toStdString(), "0");

    localExec(d, "UPDATE sync_parked_rows SET next_retry_at = 0");
    param.pull(d);
    EXPECT_TRUE(parkedOf(d).empty());
    EXPECT_EQ(localText(d, param.storedSql).toStdString(), "1");
}

// The stock of a product archived here is stored at once: an archived
// product never comes back as a live one, so parking its stock would keep
// it waiting for good.
TEST_F(ParkedRowsSyncTest, StockOfAProductArchivedHereIsStoredNotParked)
{
    const Device d = account_->newDevice();
    const QString warehouse = newUuid(), product = newUuid(), stock = newUuid();
    account_->remoteExec("INSERT INTO public.warehouses (id, name, code) VALUES (" + q(warehouse) + ", 'Main', 'M')");
    account_->remoteExec("INSERT INTO public.products (id, name) VALUES (" + q(product) + ", 'Box')");
    account_->remoteExec("INSERT INTO public.warehouse_stock (id, warehouse_id, product_id, stock_quantity) VALUES (" +
                         q(stock) + ", " + q(warehouse) + ", " + q(product) + ", 5)");
    localExec(d, "INSERT INTO products (id, name, price, cost, updated_at, deleted_at, is_pushed) VALUES (?, 'Box', 1, 1, ?, ?, 1)",
              {product, sql::SqlValue(nowSecs()), sql::SqlValue(nowSecs())});
    runStockSteps(d);
    EXPECT_TRUE(parkedOf(d).empty());
    EXPECT_EQ(localText(d, "SELECT count(*) FROM warehouse_stock WHERE stock_quantity = 5").toStdString(), "1");
}

void runCatalogue(const Device& d, const std::function<void(CatalogueSyncServices&)>& work)
{
    withServices(d, work);
}

INSTANTIATE_TEST_SUITE_P(
    EachKind, ParkedRowsSyncTest,
    ::testing::Values(
        ParkCase{"stock_of_a_product_not_here_yet", "warehouse_stock",
                 [](StockAccount& account, const Device&) {
                     const QString warehouse = newUuid(), product = newUuid(), stock = newUuid();
                     account.remoteExec("INSERT INTO public.warehouses (id, name, code) VALUES (" + q(warehouse) + ", 'Main', 'M')");
                     account.remoteExec("INSERT INTO public.products (id, name) VALUES (" + q(product) + ", 'Box')");
                     account.remoteExec("INSERT INTO public.warehouse_stock (id, warehouse_id, product_id, stock_quantity) "
                                        "VALUES (" + q(stock) + ", " + q(warehouse) + ", " + q(product) + ", 5)");
                     return stock;
                 },
                 [](const Device& d) { runStockSteps(d); },
                 [](StockAccount& account, const Device& d) {
                     localExec(d, "INSERT INTO products (id, name, price, cost, updated_at, is_pushed) VALUES (?, 'Box', 1, 1, ?, 1)",
                               {account.remote("SELECT id::text FROM public.products"), sql::SqlValue(nowSecs())});
                 },
                 "SELECT count(*) FROM warehouse_stock WHERE stock_quantity = 5", "public.warehouse_stock"},
        ParkCase{"table_order_of_a_document_not_here", "table_orders",
                 [](StockAccount& account, const Device&) {
                     const QString floor = newUuid(), section = newUuid(), table = newUuid(), order = newUuid();
                     account.remoteExec("INSERT INTO public.floors (id, name) VALUES (" + q(floor) + ", 'F')");
                     account.remoteExec("INSERT INTO public.sections (id, floor_id, name) VALUES (" + q(section) + ", " +
                                        q(floor) + ", 'S')");
                     account.remoteExec("INSERT INTO public.restaurant_tables (id, section_id, name) VALUES (" + q(table) +
                                        ", " + q(section) + ", 'T1')");
                     const QString invoice = account.remote(
                         "INSERT INTO public.invoices (order_type, customer_id) VALUES ('sale', NULL) RETURNING id");
                     account.remoteExec("INSERT INTO public.table_orders (id, table_id, invoice_id) VALUES (" + q(order) +
                                        ", " + q(table) + ", " + invoice.toStdString() + ")");
                     return order;
                 },
                 [](const Device& d) { runCatalogue(d, [](CatalogueSyncServices& s) { s.restaurant().pullThenPush(); }); },
                 [](StockAccount&, const Device& d) { runStep(d, "invoices"); },
                 "SELECT count(*) FROM table_orders", "public.table_orders"},
        ParkCase{"contact_whose_group_cannot_be_fetched", "contacts",
                 [](StockAccount& account, const Device& d) {
                     const QString contact = newUuid();
                     const QString group = account.remote("INSERT INTO public.groups (name) VALUES ('Blocked') RETURNING id");
                     account.remoteExec("INSERT INTO public.contacts (id, name, group_id) VALUES (" + q(contact) +
                                        ", 'Member', " + group.toStdString() + ")");
                     localExec(d, "CREATE TRIGGER refuse_group BEFORE INSERT ON \"groups\" WHEN NEW.name = 'Blocked' "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END");
                     return contact;
                 },
                 [](const Device& d) { runCatalogue(d, [](CatalogueSyncServices& s) { s.contacts().pullThenPush(); }); },
                 [](StockAccount&, const Device& d) { localExec(d, "DROP TRIGGER refuse_group"); },
                 "SELECT count(*) FROM contacts WHERE name = 'Member' AND group_id IS NOT NULL", "public.contacts"}),
    [](const ::testing::TestParamInfo<ParkCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvo::test
