// Products and the declared catalogue tables between two devices of one
// account on the test cluster: stock that the server books, manual counts,
// barcode and name clashes against the server's unique indexes, recurring
// price keys, expenses, the restaurant run and held-back table orders.
#include "app/services/sync/declared_table_sync_services.h"
#include "app/services/sync/postgres_contacts_sync_service.h"
#include "app/services/sync/postgres_product_sync_service.h"
#include "app/services/sync/sync_conflict_records.h"
#include "base/sqlite/transaction.h"
#include "tests/services/sync/catalogue_test_support.h"

#include <functional>

namespace orvo::test {
namespace {

using R = ProductConflictResolution;

// Runs the catalogue services against one server account shared by the suite, with a new local
// database for each device. A test seeds rows on a device as unsent or writes them straight to the
// server, runs a sync, then reads both ends back as text. The catalogue is reset before each test,
// and clashes are answered through a resolver passed into the products' run. Several tests depend
// on the order of runs, since one device's rows reach another only after the first has pushed and
// the other has pulled.
class ProductSyncTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { account_ = new CatalogueAccount(); }
    static void TearDownTestSuite()
    {
        delete account_;
        account_ = nullptr;
    }
    void SetUp() override { account_->resetCatalogue(); }

    // Opens a connection of its own for each query, so it sees what the sync has committed and not
    // the state of some open transaction.
    static QString remote(const std::string& sql)
    {
        auto c = account_->connect();
        return queryText(*c, sql);
    }
    static void remoteExec(const std::string& sql)
    {
        auto c = account_->connect();
        execute(*c, sql);
    }
    static void syncProducts(const Device& d, const SyncClashResolver& resolver = {})
    {
        withServices(d, [&](CatalogueSyncServices& s) { s.products().pullThenPush({}, resolver); });
    }
    // An invalid variant stores NULL as the barcode, while a text of spaces is stored as it is;
    // the clash cases need both. The stock goes into the booked and the displayed figure alike,
    // and the row starts unsent.
    static void addProduct(const Device& d, const QString& id, const QString& name, const QVariant& barcode,
                           qint64 stock = 0)
    {
        localExec(d, "INSERT INTO products (id, name, barcode, price, cost, stock_qty, display_stock_qty, updated_at, "
                     "is_pushed) VALUES (?, ?, ?, 1.5, 1.0, ?, ?, ?, 0)",
                  {id, name, barcode.isValid() ? sql::SqlValue(barcode.toString()) : sql::SqlValue(),
                   sql::SqlValue(stock), sql::SqlValue(stock), sql::SqlValue(nowSecs())});
    }
    // The last flag chooses which pair of fields the two values fill. With it set, a remote value
    // of "Green tea" becomes the new remote name and both barcode fields stay empty; without it
    // the values are barcodes.
    static QVariantMap answer(R resolution, std::optional<QString> localValue = {}, std::optional<QString> remoteValue = {},
                              bool names = false)
    {
        ProductConflictResolutionResult r{resolution};
        (names ? r.newLocalName : r.newLocalBarcode) = localValue;
        (names ? r.newRemoteName : r.newRemoteBarcode) = remoteValue;
        return r.toVariantMap();
    }

    static CatalogueAccount* account_;
};

CatalogueAccount* ProductSyncTest::account_ = nullptr;

// The server keeps a product's stock as the sum of its warehouse rows: a
// figure the product row carries (a new product's, a sale's, a count by hand)
// never sets it, and every device pulls the sum.
TEST_F(ProductSyncTest, AProductsServerStockIsItsWarehouseRowsSumWhateverItsPushCarries)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    const QString id = newUuid();
    addProduct(a, id, QStringLiteral("Soap"), QStringLiteral("S-1"), 10);
    syncProducts(a);  // new product: its opening stock travels as a move, not as this figure
    const std::string where = " FROM public.products WHERE id = '" + id.toStdString() + "'";
    // The device holds 10, yet the server shows 0, because no warehouse row exists for the product
    // so far.
    EXPECT_EQ(remote("SELECT stock_qty" + where), QStringLiteral("0"));
    const std::string warehouse = newUuid().toStdString();
    remoteExec("INSERT INTO public.warehouses (id, name, code) VALUES ('" + warehouse + "', 'Shop', '" + warehouse + "')");
    remoteExec("INSERT INTO public.warehouse_stock (warehouse_id, product_id, stock_quantity) VALUES ('" + warehouse +
               "', '" + id.toStdString() + "', 10)");
    // The test wrote only the warehouse row; the product's own figure followed from 0 to 10 on the
    // server.
    EXPECT_EQ(remote("SELECT stock_qty" + where), QStringLiteral("10"));
    // The server books a sale's line of 2 into the row.
    remoteExec("UPDATE public.warehouse_stock SET stock_quantity = stock_quantity - 2 WHERE product_id = '" +
               id.toStdString() + "'");
    EXPECT_EQ(remote("SELECT stock_qty" + where), QStringLiteral("8"));
    // This pull has to replace both local figures, which still hold the opening 10, with the
    // server's 8.
    syncProducts(a);
    EXPECT_EQ(localText(a, "SELECT stock_qty || '/' || display_stock_qty FROM products WHERE id = ?", {id}),
              QStringLiteral("8/8"));
    // A count by hand on the product row goes with the row, and moves nothing.
    localExec(a, "UPDATE products SET stock_qty = 40, display_stock_qty = 40, stock_manually_adjusted = 1, "
                 "updated_at = ?, is_pushed = 0 WHERE id = ?",
              {sql::SqlValue(nowSecs() + 1), id});
    syncProducts(a);
    EXPECT_EQ(remote("SELECT stock_qty" + where), QStringLiteral("8"));
    // The flag is cleared although the counted 40 did not change the server's 8, so the count is
    // not left waiting for a later run.
    EXPECT_EQ(localText(a, "SELECT stock_manually_adjusted FROM products WHERE id = ?", {id}), QStringLiteral("0"));
    syncProducts(b);
    // The second device gets the sum of 8 and not the counted 40. The row also arrives without the
    // manual flag and marked as sent, so it has nothing to push back.
    EXPECT_EQ(localText(b, "SELECT stock_qty || '/' || display_stock_qty || '/' || stock_manually_adjusted || '/' || "
                           "is_pushed FROM products WHERE id = ?",
                        {id}),
              QStringLiteral("8/8/0/1"));
}

// The products' step with a hook after each page it stored.
class PausingProductService : public PostgresProductSyncService {
public:
    PausingProductService(AppDatabase& db, std::function<void(int page)> hook)
        : PostgresProductSyncService(db, {}, nullptr, nullptr), hook_(std::move(hook))
    {
    }

protected:
    // Passes on just the point after a committed page and ignores the others. The count received
    // there serves the test as the page number, 1 after the first page.
    void checkpoint(Checkpoint point, int count, pqxx::connection&) override
    {
        if (point == Checkpoint::pullPageCommitted) hook_(count);
    }

private:
    std::function<void(int)> hook_;
};

// A first pull of a grown catalogue: a product the till fetched from the
// server by its scan and sold while the pages before it were stored keeps
// the sale when its own row comes; the figure read at the pull's start used
// to be written over it.
TEST_F(ProductSyncTest, AProductSoldWhileTheFirstPullRunsKeepsItsSaleWhenItsRowComes)
{
    constexpr int kOthers = 250;  // a first page holds 200: the sold product comes in the second
    remoteExec("INSERT INTO public.products (id, name) SELECT gen_random_uuid(), 'Shelf ' || g FROM generate_series(1, " +
               std::to_string(kOthers) + ") g");
    // Written after the others and last by id too (rows marked only once a
    // pull first meets the table are read in id order), so pulled after them.
    const QString id = QStringLiteral("ffffffff-ffff-4fff-bfff-ffffffffffff");
    const std::string warehouse = newUuid().toStdString();
    remoteExec("INSERT INTO public.warehouses (id, name, code) VALUES ('" + warehouse + "', 'Shop', '" + warehouse + "')");
    remoteExec("INSERT INTO public.products (id, name) VALUES ('" + id.toStdString() + "', 'Honey')");
    remoteExec("INSERT INTO public.warehouse_stock (warehouse_id, product_id, stock_quantity) VALUES ('" + warehouse +
               "', '" + id.toStdString() + "', 25)");
    // The end result is only meaningful if the server really starts at 25, so the test stops here
    // when the warehouse row did not reach the product's figure.
    ASSERT_EQ(remote("SELECT stock_qty FROM public.products WHERE id = '" + id.toStdString() + "'"), QStringLiteral("25"));
    const Device d = account_->newDevice();
    d.run([&](AppDatabase& db) {
        PausingProductService(db, [&](int page) {
            // The sale has to fall between the first page and the second. Acting on a later page
            // as well would insert the same product again.
            if (page != 1) return;
            // What the scan's fetch and the sale of one leave, on the till's own connection.
            d.run([&](AppDatabase& till) {
                // The product row and its unbooked movement are committed together, so the pull
                // cannot meet the lowered stock without the entry that explains it.
                sql::Transaction tx(till.connection());
                // The row carries 24 in both figures: the server's 25 less the one just sold.
                till.connection().execute("INSERT INTO products (id, name, price, cost, stock_qty, display_stock_qty, "
                                          "updated_at, is_pushed) VALUES (?, 'Honey', 7, 3, 24, 24, ?, 0)",
                                          {id, sql::SqlValue(nowSecs())});
                // The -1 is the part the server has not booked. It lets the pull take the server's
                // figure and still show the sale: 25 booked, 25 - 1 = 24 displayed.
                till.connection().execute("INSERT INTO sync_unbooked_stock (document, warehouse_id, product_id, quantity) "
                                          "VALUES ('invoices:1', ?, ?, -1)",
                                          {QString::fromStdString(warehouse), id});
                tx.commit();
            });
        }).pull();
    });
    // A result of 25/25 would mean the sale was lost from the display, and 24/24 that the pulled
    // row was not taken over.
    EXPECT_EQ(localText(d, "SELECT stock_qty || '/' || display_stock_qty FROM products WHERE id = ?", {id}).toStdString(),
              "25/24");
    // 250 others and the sold product make 251, so the row fetched early was updated and not
    // stored a second time.
    EXPECT_EQ(localText(d, "SELECT count(*) FROM products").toStdString(), std::to_string(kOthers + 1));
}

// A local product clashing with a remote one, answered in different ways.
TEST_F(ProductSyncTest, ClashAnswers)
{
    struct Case {
        const char* what;
        const char* remoteName;
        const char* remoteBarcode;  // nullptr: none
        const char* localBarcode;   // nullptr: none
        // An empty optional is a clash that gets no answer at all, which differs from the explicit
        // cancelled answer, though both must leave the two products as they were.
        std::optional<QVariantMap> answer;
        const char* kind;
        const char* remoteAfter;  // name|barcode of the other product after the run
        const char* localBarcodeAfter;
        // Tells whether a second run gets the local product onto the server. It is false where the
        // clash still stands after the answer.
        bool sentNextRun;
    };
    // The local product is named "Tea" in all the cases. A remote "Other" with the same barcode
    // 123 therefore clashes by barcode, and a remote "Tea" without a barcode clashes by name. The
    // first case also has spaces around 124, which must be trimmed before it is stored.
    const Case cases[] = {
        {"barcode clash, both changed", "Other", "123", "123", answer(R::changedBoth, QStringLiteral(" 124 "), QStringLiteral("125")),
         "barcode", "Other|125", "124", true},
        {"barcode clash, keep both clears the other barcode", "Other", "123", "123", answer(R::keepBoth), "barcode",
         "Other|<null>", "123", true},
        {"name clash, keep both writes nothing", "Tea", nullptr, nullptr, answer(R::keepBoth), "name", "Tea|<null>",
         "<null>", false},
        {"spaces are no barcode: looked up by name", "Tea", nullptr, "   ",
         answer(R::changedRemoteName, std::nullopt, QStringLiteral("Green tea"), true), "name", "Green tea|<null>",
         "   ", true},
        {"cancelled", "Other", "123", "123", answer(R::cancelled), "barcode", "Other|123", "123", false},
        {"no window", "Other", "123", "123", std::nullopt, "barcode", "Other|123", "123", false},
        {"a changed answer without text", "Other", "123", "123", answer(R::changedLocalBarcode, QStringLiteral("  ")),
         "barcode", "Other|123", "123", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases reuse the same names and barcodes, so a product left by the case before would
        // clash with the next one. The reset in SetUp covers only the first.
        account_->resetCatalogue();
        const QString other = newUuid();
        remoteExec("INSERT INTO public.products (id, name, barcode) VALUES ('" + other.toStdString() + "', '" +
                   c.remoteName + "', " + (c.remoteBarcode ? "'" + std::string(c.remoteBarcode) + "'" : "NULL") + ")");
        const Device a = account_->newDevice();
        const QString mine = newUuid();
        addProduct(a, mine, QStringLiteral("Tea"), c.localBarcode ? QVariant(QString::fromLatin1(c.localBarcode)) : QVariant());
        ScriptedResolver script;
        script.answers = {c.answer};
        syncProducts(a, script.resolver());
        // Checked before the second run, because that run uses the same script and may ask again
        // when the clash was not solved.
        ASSERT_EQ(script.asked.size(), 1u);
        const auto info = ProductConflictInfo::fromVariantMap(script.asked.front());
        EXPECT_EQ(info.conflictType, QLatin1String(c.kind));
        EXPECT_EQ(remote("SELECT name || '|' || coalesce(barcode, '<null>') FROM public.products WHERE id = '" +
                         other.toStdString() + "'"),
                  QLatin1String(c.remoteAfter));
        // Even a solved clash leaves the local product unsent in this run: the answer changes the
        // rows, and the product itself goes up with the next run.
        EXPECT_EQ(localText(a, "SELECT is_pushed FROM products WHERE id = ?", {mine}), QStringLiteral("0"));
        syncProducts(a, script.resolver());
        EXPECT_EQ(localText(a, "SELECT coalesce(barcode, '<null>') FROM products WHERE id = ?", {mine}),
                  QLatin1String(c.localBarcodeAfter));
        // Looked up by the local product's id, since by name or barcode the other product could be
        // counted instead.
        EXPECT_EQ(remote("SELECT count(*) FROM public.products WHERE id = '" + mine.toStdString() + "'"),
                  QLatin1String(c.sentNextRun ? "1" : "0"));
    }
}

// The names X and Y differ, so the shared barcode 9 is the only clash. With no resolver to ask,
// the run ends in an exception, unlike a resolver that returns no answer, after which both rows
// are left alone and the run finishes.
TEST_F(ProductSyncTest, ABareInstanceWithoutResolverFailsOnAClash)
{
    remoteExec("INSERT INTO public.products (id, name, barcode) VALUES ('" + newUuid().toStdString() + "', 'X', '9')");
    const Device a = account_->newDevice();
    addProduct(a, newUuid(), QStringLiteral("Y"), QStringLiteral("9"));
    EXPECT_THROW(a.run([](AppDatabase& db) { PostgresProductSyncService(db).pullThenPush({}, {}); }), std::exception);
}

TEST_F(ProductSyncTest, TwoTillsMakingTheSameBarcodeOfflineEndWithBoth)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    const QString pa = newUuid();
    const QString pb = newUuid();
    addProduct(a, pa, QStringLiteral("Cola"), QStringLiteral("123"));
    addProduct(b, pb, QStringLiteral("Cola zero"), QStringLiteral("123"));
    ScriptedResolver none;
    // The first till meets an empty server, so its 123 goes up without a question. The clash falls
    // on whichever till syncs second.
    syncProducts(a, none.resolver());
    EXPECT_TRUE(none.asked.empty());
    ScriptedResolver script;
    script.answers = {answer(R::changedLocalBarcode, QStringLiteral("124"))};
    syncProducts(b, script.resolver());
    ASSERT_EQ(script.asked.size(), 1u);
    // The first run on B only changed its own barcode to 124. This one sends the product, and A's
    // run after it brings it to the first till; without either, one device would lack a product.
    syncProducts(b, script.resolver());
    syncProducts(a);
    // The inner select sorts the barcodes, so the joined text does not depend on which product a
    // device stored first.
    for (const Device* d : {&a, &b})
        EXPECT_EQ(localText(*d, "SELECT group_concat(barcode, ',') FROM (SELECT barcode FROM products WHERE id IN (?, ?) "
                                "ORDER BY barcode)",
                            {pa, pb}),
                  QStringLiteral("123,124"));
}

TEST_F(ProductSyncTest, RecurringPriceTakesOverTheLocalIdOnlyWhenItsKeyIsComplete)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    const QString product = newUuid();
    addProduct(a, product, QStringLiteral("Gym"), QVariant());
    // The product has to be on the server and on B before the prices are written, because the
    // price rows at both ends name it by id.
    syncProducts(a);
    syncProducts(b);
    struct Case {
        const char* limit;
        const char* expectedIds;  // ids on B with that key after the pull
    };
    // The two cases use the price lists L5 and LNULL, so the rows of one are not counted in the
    // other. With a limit of 5 the two prices share a full key and one id survives. With NULL they
    // do not match, as NULL equals nothing in a unique key, and both stay.
    for (const Case& c : {Case{"5", "remote"}, Case{"NULL", "both"}}) {
        SCOPED_TRACE(c.limit);
        const QString localId = newUuid();
        const QString remoteId = newUuid();
        const sql::SqlValue limit = std::string(c.limit) == "NULL" ? sql::SqlValue() : sql::SqlValue(qint64(5));
        // The local price is stored as already sent and 100 seconds old. The push therefore has no
        // reason to send it, and the server's row is the newer of the two.
        localExec(b, "INSERT INTO recurring_prices (id, product_id, period_value, period_unit, price_list, price, "
                     "session_limit, updated_at, is_pushed) VALUES (?, ?, 1, 'months', 'L" + std::string(c.limit) +
                         "', 30, ?, ?, 1)",
                  {localId, product, limit, sql::SqlValue(nowSecs() - 100)});
        remoteExec("INSERT INTO public.recurring_prices (id, product_id, period_value, period_unit, price_list, price, "
                   "session_limit) VALUES ('" + remoteId.toStdString() + "', '" + product.toStdString() +
                   "', 1, 'months', 'L" + c.limit + "', 35, " + c.limit + ")");
        syncProducts(b);
        const QString ids = localText(b, "SELECT group_concat(id, ',') FROM recurring_prices WHERE price_list = ?",
                                      {QStringLiteral("L") + QLatin1String(c.limit)});
        // A single id equal to the server's proves that the local id was given up and no second
        // row was left under the key.
        if (std::string(c.expectedIds) == "remote")
            EXPECT_EQ(ids, remoteId);
        else
            EXPECT_EQ(ids.split(QLatin1Char(',')).size(), 2);
    }
}

// A vendor link and a recurring price keep a flag of their own on the
// server: a row another device pulls arrives there sent, so neither device
// sends it back, and rounds with no edit change nothing on the server.
TEST_F(ProductSyncTest, PulledVendorLinksAndPricesAreNotSentBack)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    const QString product = newUuid(), vendor = newUuid(), link = newUuid(), price = newUuid();
    localExec(a, "INSERT INTO contacts (id, name, updated_at, is_pushed) VALUES (?, 'Supplier', ?, 0)",
              {vendor, sql::SqlValue(nowSecs())});
    addProduct(a, product, QStringLiteral("Gym"), QVariant());
    localExec(a, "INSERT INTO product_vendors (id, product_id, contact_id, updated_at, is_pushed) VALUES (?, ?, ?, ?, 0)",
              {link, product, vendor, sql::SqlValue(nowSecs())});
    localExec(a, "INSERT INTO recurring_prices (id, product_id, period_value, period_unit, price_list, price, updated_at, "
                 "is_pushed) VALUES (?, ?, 1, 'months', 'L', 30, ?, 0)",
              {price, product, sql::SqlValue(nowSecs())});
    // Contacts go first because the vendor link names a contact: it has to exist at the receiving
    // end before the products' run handles the link.
    const auto round = [](const Device& d) {
        withServices(d, [](CatalogueSyncServices& s) {
            s.contacts().pullThenPush();
            s.products().pullThenPush({}, {});
        });
    };
    round(a);
    round(b);
    // Both marks are compared as one text, and a new write to either row is expected to change it.
    // PostgreSQL also refuses a scalar subselect that finds more than one row, so a duplicate link
    // or price fails here too.
    const auto marks = [] {
        return remote("SELECT (SELECT sync_xid FROM public.product_vendors) || '/' || "
                      "(SELECT sync_xid FROM public.recurring_prices)");
    };
    // Taken after A has sent and B has pulled, so the marks compared later belong to rows both
    // devices already hold.
    const QString settled = marks();
    for (const Device* d : {&a, &b}) {
        SCOPED_TRACE(d == &a ? "A" : "B");
        EXPECT_EQ(localText(*d, "SELECT (SELECT is_pushed FROM product_vendors) || '/' || "
                                "(SELECT is_pushed FROM recurring_prices)"),
                  QStringLiteral("1/1"));
    }
    // B goes first because it pulled the rows and would be the one to send them back. A then pulls
    // whatever B might have written, and B runs once more to show that nothing goes round in
    // circles.
    round(b);
    round(a);
    round(b);
    EXPECT_EQ(marks(), settled);
}

TEST_F(ProductSyncTest, ExpenseDateTimeLandsInItsLocalColumn)
{
    const Device a = account_->newDevice();
    remoteExec("INSERT INTO public.expenses (title, description, color, amount, category, date_time) VALUES ('Rent', 'd', 1, 100, 'r', "
               "'2023-11-14T22:13:20Z')");
    int reports = 0;
    withServices(a, [&](CatalogueSyncServices& s) {
        s.expenses().pullThenPush([&](SyncOperation, int, int, const std::optional<QString>&, const QString&) { ++reports; });
    });
    // The callback counts calls and ignores their arguments. One expense to pull and none to push
    // gives exactly four progress reports.
    EXPECT_EQ(reports, 4);
    // The server's timestamp 2023-11-14T22:13:20Z is 1700000000 as Unix seconds, the form the
    // local column holds. The column also has another name here than on the server.
    EXPECT_EQ(localText(a, "SELECT expense_date_time FROM expenses WHERE title = 'Rent'"), QStringLiteral("1700000000"));
}

TEST_F(ProductSyncTest, RestaurantRunPullsEverythingBeforePushingAndStopsAtAFailedPull)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    const QString floor = newUuid();
    const QString section = newUuid();
    localExec(a, "INSERT INTO floors (id, name, is_pushed) VALUES (?, 'Ground', 0)", {floor});
    localExec(a, "INSERT INTO sections (id, floor_id, name, is_pushed) VALUES (?, ?, 'Terrace', 0)", {section, floor});
    int events = 0;
    withServices(a, [&](CatalogueSyncServices& s) {
        // Connected before the run, since the signal is sent during it. Two tables had rows to
        // send, yet one event is expected for the run as a whole.
        QObject::connect(&s.restaurant(), &PostgresRestaurantSyncService::changed, [&] { ++events; });
        s.restaurant().pullThenPush();
    });
    EXPECT_EQ(events, 1);
    EXPECT_EQ(remote("SELECT count(*) FROM public.sections WHERE floor_id = '" + floor.toStdString() + "'"),
              QStringLiteral("1"));
    // Sections cannot be read: floors arrive, nothing after them, no event.
    remoteExec("ALTER TABLE public.sections RENAME TO sections_away");
    // The counter still holds the 1 from A's run and must be cleared before B's run is judged by
    // it.
    events = 0;
    EXPECT_THROW(withServices(b, [&](CatalogueSyncServices& s) {
                     QObject::connect(&s.restaurant(), &PostgresRestaurantSyncService::changed, [&] { ++events; });
                     s.restaurant().pullThenPush();
                 }),
                 std::exception);
    // The account is shared by the suite, so the table gets its name back right after the run. The
    // expectation above catches the exception, which lets the test reach this line.
    remoteExec("ALTER TABLE public.sections_away RENAME TO sections");
    EXPECT_EQ(events, 0);
    // The floor pulled before the failure stays stored: a failed section pull ends the run but
    // does not undo the tables already done.
    EXPECT_EQ(localText(b, "SELECT count(*) FROM floors"), QStringLiteral("1"));
    EXPECT_EQ(localText(b, "SELECT count(*) FROM sections"), QStringLiteral("0"));
}

TEST_F(ProductSyncTest, ATableOrderWaitsForItsInvoiceToReachTheServer)
{
    const Device a = account_->newDevice();
    const QString floor = newUuid(), section = newUuid(), table = newUuid(), order = newUuid(), customer = newUuid();
    localExec(a, "INSERT INTO floors (id, name, is_pushed) VALUES (?, 'F', 0)", {floor});
    localExec(a, "INSERT INTO sections (id, floor_id, name, is_pushed) VALUES (?, ?, 'S', 0)", {section, floor});
    localExec(a, "INSERT INTO restaurant_tables (id, section_id, name, is_pushed) VALUES (?, ?, 'T1', 0)", {table, section});
    localExec(a, "INSERT INTO contacts (id, name) VALUES (?, 'Guest')", {customer});
    // The invoice is unsent and stays so, because the test runs only the restaurant service. That
    // leaves the order below pointing to an invoice the server does not know.
    localExec(a, "INSERT INTO invoices (id, date, customer_id, subtotal, tax, total, is_pushed) VALUES (5, ?, ?, 1, 0, 1, 0)",
              {sql::SqlValue(nowSecs()), customer});
    localExec(a, "INSERT INTO table_orders (id, table_id, invoice_id, is_pushed) VALUES (?, ?, 5, 0)", {order, table});
    withServices(a, [](CatalogueSyncServices& s) { s.restaurant().pullThenPush(); });
    EXPECT_EQ(remote("SELECT count(*) FROM public.table_orders"), QStringLiteral("0"));
    // The order held back keeps its unsent flag, so a later run can still pick it up once the
    // invoice is there.
    EXPECT_EQ(localText(a, "SELECT is_pushed FROM table_orders WHERE id = ?", {order}), QStringLiteral("0"));
    // The table went up in the same run, so an order that has to wait does not stop the rows that
    // are ready.
    EXPECT_EQ(remote("SELECT count(*) FROM public.restaurant_tables"), QStringLiteral("1"));
}

}  // namespace
}  // namespace orvo::test
