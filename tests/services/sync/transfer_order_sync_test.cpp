// Transfer orders between two devices of one account on the test cluster,
// with the server's real stock triggers: shipped and received stock booked
// once, a re-send that changes nothing, a line the server refuses, moves an
// earlier release kept under their order, lines kept back for a missing
// product, newer local orders, the server's whole quantities and orders
// re-keyed from an older integer key.
#include "app/features/warehouse/services/transfer_service.h"
#include "app/services/sync/sync_refusals.h"
#include "app/services/sync/transfer_order_sync_services.h"
#include "tests/services/sync/stock_test_support.h"

namespace orvo::test {
namespace {

// Runs transfer orders through the sync step on new devices and compares the local files with the
// tables and stock figures of the real server. SetUp gives the server two warehouses and a stock
// of 100 of each product at the source. A test then calls prepare on its devices, makes or changes
// orders on either side, calls stepOrders or the service itself, and reads both sides back. The
// account is shared by the whole suite, while warehouse and product ids are new for each test, so
// expected figures start from the rows SetUp has just written.
class TransferOrderSyncTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { account_ = new StockAccount(); }
    static void TearDownTestSuite()
    {
        delete account_;
        account_ = nullptr;
    }
    void SetUp() override
    {
        // The reset comes before the new rows, as it would otherwise empty the stock they set up.
        // Warehouses and products go in before warehouse_stock, whose rows name both.
        account_->resetStock();
        for (const QString& w : {source_, destination_})
            account_->remoteExec("INSERT INTO public.warehouses (id, name, code) VALUES (" + q(w) + ", " + q(w) + ", " +
                                 q(w) + ")");
        for (const QString& p : products_) {
            account_->remoteExec("INSERT INTO public.products (id, name) VALUES (" + q(p) + ", " + q(p) + ")");
            // Stock is written for the source alone. A shipment of 10, 20 and 30 therefore leaves
            // 90, 80 and 70 there, and whatever the destination shows later was booked by a
            // receipt.
            account_->remoteExec("INSERT INTO public.warehouse_stock (warehouse_id, product_id, stock_quantity) VALUES (" +
                                 q(source_) + ", " + q(p) + ", 100)");
        }
    }
    // The products are put into the file under the server's ids, so lines made locally and lines
    // pulled later name the same products. The stock steps run after that, so a test begins with
    // the file already synced for stock.
    void prepare(const Device& d) const
    {
        for (const QString& p : products_) addLocalProduct(d, p, p);
        runStockSteps(d);
    }
    // Writes an unsent order straight into the tables. TransferService is not involved, so no
    // stock move is made by it on this device; a test that needs such moves has to use the service
    // or insert them. Lines carry a shipped quantity whatever the status, also for a draft.
    void addOrder(const Device& d, const QString& id, const char* status, qint64 at = nowSecs()) const
    {
        localExec(d, "INSERT INTO transfer_orders (id, transfer_number, source_warehouse_id, destination_warehouse_id, "
                     "status, created_at, updated_at, is_pushed) VALUES (?, ?, ?, ?, ?, ?, ?, 0)",
                  {id, QStringLiteral("T-") + id.left(8), source_, destination_, QString::fromLatin1(status),
                   sql::SqlValue(at), sql::SqlValue(at)});
        // Quantities are 10, 20 and 30 in the order of products_, so a quantity identifies its
        // line: tests pick the middle one with "quantity = 20".
        for (int i = 0; i < 3; ++i)
            localExec(d, "INSERT INTO transfer_order_lines (transfer_order_id, product_id, quantity, quantity_shipped, "
                         "updated_at) VALUES (?, ?, ?, ?, ?)",
                      {id, products_[i], 10 * (i + 1), 10 * (i + 1), sql::SqlValue(at)});
    }
    void stepOrders(const Device& d) const { runStep(d, "transfer_orders"); }
    // The server refuses lines noted "boom" until allowLines().
    static void refuseNotedLines()
    {
        // A line without notes passes: NULL = 'boom' yields NULL, which IF treats as not true. The
        // exception aborts the statement that writes the line, so the server keeps nothing of it.
        // OR REPLACE matters because allowLines drops the trigger and leaves the function in the
        // shared database.
        account_->remoteExec("CREATE OR REPLACE FUNCTION public.test_fail_line() RETURNS trigger LANGUAGE plpgsql AS $$ "
                             "BEGIN IF NEW.notes = 'boom' THEN RAISE EXCEPTION 'line refused'; END IF; RETURN NEW; END $$");
        // There is no OR REPLACE here, so a second call fails while the trigger still exists;
        // allowLines has to come between two calls.
        account_->remoteExec("CREATE TRIGGER test_fail_line BEFORE INSERT OR UPDATE ON public.transfer_order_lines "
                             "FOR EACH ROW EXECUTE FUNCTION public.test_fail_line()");
    }
    static void allowLines() { account_->remoteExec("DROP TRIGGER IF EXISTS test_fail_line ON public.transfer_order_lines"); }
    // Figures come in the order of product ids, not of products_, so an expected list must be
    // sorted the same way. string_agg over no rows is NULL; coalesce turns that into an empty
    // text, the answer for a warehouse without stock rows.
    static QString serverStock(const QString& warehouse)
    {
        return account_->remote("SELECT coalesce(string_agg(stock_quantity::text, ',' ORDER BY product_id), '') FROM "
                                "public.warehouse_stock WHERE warehouse_id = " + q(warehouse));
    }
    // Gives the local figures in the same form as serverStock, so that the two texts can be
    // compared directly.
    QString localStock(const Device& d, const QString& warehouse) const
    {
        QStringList out;
        for (const QString& p : products_) {
            const QString v = localText(d, "SELECT stock_quantity FROM warehouse_stock WHERE warehouse_id = ? AND product_id = ?",
                                        {warehouse, p});
            // A product without a local row becomes an empty entry, which the last loop leaves
            // out. The server's list has no entry for a missing row either, so both sides agree
            // there too.
            out << (v == QLatin1String("<none>") ? QString() : v);
        }
        // In the server's order of product ids.
        QStringList sorted = products_;
        // The figures in out follow products_, so indexOf maps a sorted id back to its figure. If
        // the ids sort as third, first, second, then 90, 80, 70 is returned as "70,90,80".
        sorted.sort();
        QStringList ordered;
        for (const QString& p : sorted)
            if (!out[products_.indexOf(p)].isEmpty()) ordered << out[products_.indexOf(p)];
        return ordered.join(QLatin1Char(','));
    }

    // GoogleTest builds a new fixture object for each test, so these ids are made anew each time
    // and rows of one test cannot be mistaken for those of another.
    QString source_ = newUuid();
    QString destination_ = newUuid();
    QStringList products_{newUuid(), newUuid(), newUuid()};
    static StockAccount* account_;
};

StockAccount* TransferOrderSyncTest::account_ = nullptr;

// Follows one order through three stages: shipped on A, sent again unchanged, then received on B
// and pulled back by A. The source must be booked in the first stage alone and the destination in
// the last alone.
TEST_F(TransferOrderSyncTest, ATransferMadeHereAndReceivedThereBooksStockOnceEverywhere)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    prepare(a);
    prepare(b);
    const QString order = newUuid();
    addOrder(a, order, "in_transit");
    stepOrders(a);
    EXPECT_EQ(localText(a, "SELECT is_pushed FROM transfer_orders"), QStringLiteral("1"));
    const QString shipped = serverStock(source_);
    // 100 less 10, 20 and 30, in the order of products_. The loop below rearranges them by sorted
    // id to match serverStock.
    QStringList expected{QStringLiteral("90"), QStringLiteral("80"), QStringLiteral("70")};
    QStringList sorted = products_;
    sorted.sort();
    QStringList inOrder;
    for (const QString& p : sorted) inOrder << expected[products_.indexOf(p)];
    EXPECT_EQ(shipped, inOrder.join(QLatin1Char(',')));
    // The ids are kept because stock alone would not show a re-send that deleted the lines and
    // inserted them again: the figures could come out equal while the ids changed.
    const QString lineIds = account_->remote("SELECT string_agg(id::text, ',' ORDER BY id) FROM public.transfer_order_lines");
    // Sent again unchanged: the server's stock and line ids stay.
    localExec(a, "UPDATE transfer_orders SET is_pushed = 0");
    stepOrders(a);
    EXPECT_EQ(serverStock(source_), shipped);
    EXPECT_EQ(account_->remote("SELECT string_agg(id::text, ',' ORDER BY id) FROM public.transfer_order_lines"), lineIds);
    // Received on B.
    stepOrders(b);
    // An ASSERT, since without the pulled lines the receipt below would update no rows and the
    // later failures would mislead.
    ASSERT_EQ(localText(b, "SELECT count(*) FROM transfer_order_lines WHERE transfer_order_id = ?", {order}),
              QStringLiteral("3"));
    // Stamps count whole seconds, so two seconds ahead makes the receipt later than A's stamp even
    // when both fall within the same second. Lines and order have their own is_pushed, so both are
    // marked unsent.
    localExec(b, "UPDATE transfer_order_lines SET quantity_received = quantity_shipped, updated_at = ?, is_pushed = 0",
              {sql::SqlValue(nowSecs() + 2)});
    localExec(b, "UPDATE transfer_orders SET status = 'received', updated_at = ?, is_pushed = 0",
              {sql::SqlValue(nowSecs() + 2)});
    stepOrders(b);
    // Turns what is left at the source into what arrived, 100 minus the figure. For "80,90,70" the
    // steps give "80,10,70", "20,10,70" and "20,10,30"; no replacement produces a number that a
    // later one looks for.
    EXPECT_EQ(serverStock(destination_), inOrder.join(QLatin1Char(',')).replace(QStringLiteral("90"), QStringLiteral("10"))
                                             .replace(QStringLiteral("80"), QStringLiteral("20"))
                                             .replace(QStringLiteral("70"), QStringLiteral("30")));
    EXPECT_EQ(serverStock(source_), shipped);
    stepOrders(a);
    EXPECT_EQ(localText(a, "SELECT status FROM transfer_orders"), QStringLiteral("received"));
    // 10 + 20 + 30: the received quantities came back to A along with the status.
    EXPECT_EQ(localText(a, "SELECT sum(quantity_received) FROM transfer_order_lines"), QStringLiteral("60"));
    for (const Device* d : {&a, &b}) {
        runStockSteps(*d);
        EXPECT_EQ(localStock(*d, source_), serverStock(source_));
        EXPECT_EQ(localStock(*d, destination_), serverStock(destination_));
    }
}

// A transfer shipped here whose middle line the server refuses: the order and
// the other lines go up and the server books them; the refused line waits
// unsent and named, its stock move waiting here with it (so this device
// counts it once, over the server's figure); once the server takes the line
// it is booked there once and nothing waits.
TEST_F(TransferOrderSyncTest, ALineTheServerRefusesWaitsWithItsOwnStockMoveAndGoesLater)
{
    const Device a = account_->newDevice();
    prepare(a);
    QString order;
    // The order is made through TransferService, not addOrder, because this test needs the
    // device's own stock moves as well as the rows.
    a.run([&](AppDatabase& db) {
        std::vector<db::TransferOrderLinesCompanion> lines;
        for (int i = 0; i < 3; ++i)
            lines.push_back(db::TransferOrderLinesCompanion::insert(QString(), products_[i], 10 * (i + 1)));
        TransferService transfers(db);
        order = transfers.createTransferOrderWithLines(
            db::TransferOrdersCompanion::insert(QString(), QString(), source_, destination_), lines);
        (void)transfers.updateTransferOrderStatus(order, QStringLiteral("in_transit"));
    });
    localExec(a, "UPDATE transfer_order_lines SET notes = 'boom' WHERE quantity = 20");
    refuseNotedLines();
    (void)SyncRefusals::take();
    stepOrders(a);
    QStringList refused;
    for (const SyncRefusal& r : SyncRefusals::take()) refused << r.entity;
    // Exactly one entry is expected: an order refused along with its line, or the line reported
    // twice, would fail here.
    EXPECT_EQ(refused, QStringList{QStringLiteral("transfer_order_lines")});
    // Reads display_stock_quantity, the figure that counts moves still waiting here, where
    // localStock reads stock_quantity. Going through products_ in its own order lets the expected
    // texts stand as literals.
    const auto shown = [&] {
        QStringList out;
        for (const QString& p : products_)
            out << localText(a, "SELECT display_stock_quantity FROM warehouse_stock WHERE warehouse_id = ? AND "
                                "product_id = ?",
                             {source_, p});
        return out.join(QLatin1Char(','));
    };
    const auto onServer = [&] {
        QStringList out;
        for (const QString& p : products_)
            out << account_->remote("SELECT stock_quantity FROM public.warehouse_stock WHERE warehouse_id = " + q(source_) +
                                    " AND product_id = " + q(p));
        return out.join(QLatin1Char(','));
    };
    EXPECT_EQ(account_->remote("SELECT count(*) FROM public.transfer_orders"), QStringLiteral("1"));
    EXPECT_EQ(account_->remote("SELECT string_agg(quantity::text, ',' ORDER BY quantity) FROM public.transfer_order_lines"),
              QStringLiteral("10,30"));
    // The refused line took nothing: its product stays at 100, while the lines of 10 and 30 are
    // booked.
    EXPECT_EQ(onServer(), QStringLiteral("90,100,70"));
    EXPECT_EQ(localText(a, "SELECT is_pushed FROM transfer_order_lines WHERE quantity = 20"), QStringLiteral("0"));
    // After these steps the middle product shows 100 from the server less the waiting 20. The
    // others must show the server's 90 and 70 as they are; moves still waiting for them would give
    // 80 and 40.
    runStockSteps(a);
    EXPECT_EQ(shown(), QStringLiteral("90,80,70"));
    allowLines();
    // The line is not edited in between; being unsent is enough for it to go up now.
    stepOrders(a);
    runStockSteps(a);
    EXPECT_EQ(account_->remote("SELECT count(*) FROM public.transfer_order_lines"), QStringLiteral("3"));
    EXPECT_EQ(onServer(), QStringLiteral("90,80,70"));
    // The server's figure now includes the 20, so the waiting move must be gone: counted again, it
    // would show 60.
    EXPECT_EQ(shown(), QStringLiteral("90,80,70"));
    // Counts are never negative, so a sum of 0 means that no move waits and no line is unsent.
    EXPECT_EQ(localText(a, "SELECT (SELECT count(*) FROM sync_unbooked_stock) + (SELECT count(*) FROM "
                           "transfer_order_lines WHERE is_pushed = 0)"),
              QStringLiteral("0"));
}

// A file of an earlier release keeps a transfer's waiting moves under its
// order: they stay while any line of it is unsent (the server has not booked
// it whole), and leave once the order and all its lines are on the server.
TEST_F(TransferOrderSyncTest, MovesWaitingUnderTheirOrderLeaveOnceTheOrderAndAllItsLinesAreSent)
{
    const Device a = account_->newDevice();
    prepare(a);
    const QString order = newUuid();
    addOrder(a, order, "in_transit");
    localExec(a, "UPDATE transfer_order_lines SET notes = 'boom' WHERE quantity = 20");
    // Inserted by hand, since addOrder records no moves. The document text, table name and order
    // id, ties the row to the whole order and not to one line.
    localExec(a, "INSERT INTO sync_unbooked_stock (document, warehouse_id, product_id, quantity) VALUES (?, ?, ?, -60)",
              {QStringLiteral("transfer_orders:") + order, source_, products_[0]});
    const auto waiting = [&] { return localText(a, "SELECT count(*) FROM sync_unbooked_stock"); };
    refuseNotedLines();
    stepOrders(a);
    allowLines();
    // The order itself counts as sent although a line was refused, so its own is_pushed cannot
    // decide when the waiting row may leave.
    EXPECT_EQ(localText(a, "SELECT is_pushed FROM transfer_orders"), QStringLiteral("1"));
    EXPECT_EQ(waiting(), QStringLiteral("1")) << "one line is not on the server yet";
    stepOrders(a);
    EXPECT_EQ(account_->remote("SELECT count(*) FROM public.transfer_order_lines"), QStringLiteral("3"));
    EXPECT_EQ(waiting(), QStringLiteral("0"));
}

// The server can turn boxes into base items only if it knows the package relation when it books
// the lines, so the order step has to send that relation before them.
TEST_F(TransferOrderSyncTest, APackageLineBooksItsBaseProductThroughTheRelationSentFirst)
{
    const Device a = account_->newDevice();
    prepare(a);
    // Box (products_[0]) holds 6 of products_[1]; the relation is not on the server yet.
    localExec(a, "INSERT INTO product_packages (package_product_id, base_product_id, quantity, is_pushed) VALUES (?, ?, 6, 0)",
              {products_[0], products_[1]});
    const QString order = newUuid();
    addOrder(a, order, "in_transit");
    // Leaves addOrder's line of 10 boxes; the insert below adds a second line of 1 box of the same
    // product.
    localExec(a, "DELETE FROM transfer_order_lines WHERE product_id <> ?", {products_[0]});
    localExec(a, "INSERT INTO transfer_order_lines (transfer_order_id, product_id, quantity, quantity_shipped) "
                 "VALUES (?, ?, 1, 1)",
              {order, products_[0]});
    stepOrders(a);
    EXPECT_EQ(account_->remote("SELECT count(*) || '/' || min(quantity) FROM public.product_packages"),
              QStringLiteral("1/6"));
    EXPECT_EQ(localText(a, "SELECT is_pushed FROM product_packages"), QStringLiteral("1"));
    // Lines of 10 and 1 boxes: 66 items of the base product left the source.
    EXPECT_EQ(account_->remote("SELECT stock_quantity FROM public.warehouse_stock WHERE warehouse_id = " + q(source_) +
                               " AND product_id = " + q(products_[1])),
              QStringLiteral("34"));
    // The box's own stock is untouched: the shipment is booked on the base product instead of on
    // both.
    EXPECT_EQ(account_->remote("SELECT stock_quantity FROM public.warehouse_stock WHERE warehouse_id = " + q(source_) +
                               " AND product_id = " + q(products_[0])),
              QStringLiteral("100"));
}

// Covers two meetings in one run: an order known only to the server, with empty fields the file
// fills in, and an order both sides have, whose local copy is later and unsent.
TEST_F(TransferOrderSyncTest, PulledOrdersMeetTheLocalFile)
{
    const Device d = account_->newDevice();
    prepare(d);
    // Without this the server would reject the order below, which has neither a type nor a
    // creation time.
    account_->remoteExec("ALTER TABLE public.transfer_orders ALTER COLUMN transfer_type DROP NOT NULL, "
                         "ALTER COLUMN created_at DROP NOT NULL");
    const QString fresh = newUuid();
    account_->remoteExec("INSERT INTO public.transfer_orders (id, transfer_number, source_warehouse_id, "
                         "destination_warehouse_id, transfer_type, created_at, updated_at) VALUES (" +
                         q(fresh) + ", 'R-1', " + q(source_) + ", " + q(destination_) +
                         ", NULL, NULL, '2026-01-02T03:04:05Z')");
    // A local order changed after the server's copy and not sent yet.
    const QString mine = newUuid();
    // One hour ahead, so the local copy is later than the server's row inserted below. The update
    // after it needs no WHERE, as this is still the one order in the file.
    addOrder(d, mine, "draft", nowSecs() + 3600);
    localExec(d, "UPDATE transfer_orders SET transfer_type = 'urgent'");
    account_->remoteExec("INSERT INTO public.transfer_orders (id, transfer_number, source_warehouse_id, "
                         "destination_warehouse_id, status) VALUES (" + q(mine) + ", 'R-2', " + q(source_) + ", " +
                         q(destination_) + ", 'cancelled')");
    d.run([](AppDatabase& db) {
        const SyncRun run(&db, {});
        TransferOrderSyncService::syncOrdersAndLines(db);
    });
    // The missing type becomes "standard" and the missing creation time takes the value of
    // updated_at. In SQLite, joining with NULL gives NULL, so a field left empty would fail the
    // comparison.
    EXPECT_EQ(localText(d, "SELECT transfer_type || '/' || created_at FROM transfer_orders WHERE id = ?", {fresh}),
              QStringLiteral("standard/") + QString::number(QDateTime::fromString(QStringLiteral("2026-01-02T03:04:05Z"),
                                                                                  Qt::ISODate).toSecsSinceEpoch()));
    // Kept, then sent: the server now has the local order and its lines.
    EXPECT_EQ(localText(d, "SELECT status || '/' || transfer_type FROM transfer_orders WHERE id = ?", {mine}),
              QStringLiteral("draft/urgent"));
    EXPECT_EQ(localText(d, "SELECT count(*) FROM transfer_order_lines WHERE transfer_order_id = ?", {mine}),
              QStringLiteral("3"));
    EXPECT_EQ(account_->remote("SELECT status FROM public.transfer_orders WHERE id = " + q(mine)), QStringLiteral("draft"));
    // The server changes the other order's type to none again: the local type stays.
    account_->remoteExec("UPDATE public.transfer_orders SET notes = 'n' WHERE id = " + q(fresh));
    // Neither updated_at nor is_pushed is changed, so this does not count as an unsent edit; the
    // pull takes the server's row, brings its notes and still leaves the type alone.
    localExec(d, "UPDATE transfer_orders SET transfer_type = 'urgent' WHERE id = ?", {fresh});
    runStep(d, "transfer_orders");
    EXPECT_EQ(localText(d, "SELECT transfer_type || '/' || notes FROM transfer_orders WHERE id = ?", {fresh}),
              QStringLiteral("urgent/n"));
}

// A pulled line whose product is not here fetches it; one whose product the
// server cannot give yet waits (its order and the other line are stored) and
// is stored once the product is there.
TEST_F(TransferOrderSyncTest, ALineWaitsForAProductTheServerCannotGiveYet)
{
    const Device d = account_->newDevice();
    prepare(d);
    const QString ghost = newUuid();
    const QString order = newUuid();
    account_->remoteExec("INSERT INTO public.transfer_orders (id, transfer_number, source_warehouse_id, "
                         "destination_warehouse_id) VALUES (" + q(order) + ", 'R-9', " + q(source_) + ", " +
                         q(destination_) + ")");
    // A line naming a product the server does not have (as an older account may hold).
    account_->remoteExec("SET session_replication_role = replica; INSERT INTO public.transfer_order_lines "
                         "(transfer_order_id, product_id, quantity) VALUES (" + q(order) + ", " + q(products_[0]) +
                         ", 1), (" + q(order) + ", " + q(ghost) + ", 2)");
    // The server still has this product, so the pulled line can be stored once the step has
    // fetched it again.
    localExec(d, "DELETE FROM products WHERE id = ?", {products_[0]});
    runStep(d, "transfer_orders");
    EXPECT_EQ(localText(d, "SELECT count(*) FROM products WHERE id = ?", {products_[0]}), QStringLiteral("1"));
    // group_concat would list both ids if the ghost line had been stored, so this also shows that
    // it is held back.
    EXPECT_EQ(localText(d, "SELECT group_concat(product_id) FROM transfer_order_lines WHERE transfer_order_id = ?", {order}),
              products_[0]);
    // Neither the order nor its line changes on the server, so the next step has to return to the
    // waiting line by itself.
    account_->remoteExec("INSERT INTO public.products (id, name) VALUES (" + q(ghost) + ", 'ghost')");
    runStep(d, "transfer_orders");
    EXPECT_EQ(localText(d, "SELECT count(*) FROM transfer_order_lines WHERE transfer_order_id = ?", {order}),
              QStringLiteral("2"));
}

// The server's whole quantities, from its smallest to its largest, arrive as
// the same whole numbers (stored as integers, never as text or reals).
TEST_F(TransferOrderSyncTest, RemoteQuantitiesArriveAsTheSameWholeNumbers)
{
    const Device d = account_->newDevice();
    prepare(d);
    const QString order = newUuid();
    account_->remoteExec("INSERT INTO public.transfer_orders (id, transfer_number, source_warehouse_id, "
                         "destination_warehouse_id) VALUES (" + q(order) + ", 'R-3', " + q(source_) + ", " +
                         q(destination_) + ")");
    // Quantity, shipped and received of three lines. The first holds both ends of the 32-bit
    // integer range. The lines share one product, so the check below finds them by their figures.
    const char* cases[][3] = {{"2147483647", "0", "-2147483648"}, {"12", "5", "0"}, {"-3", "1", "1"}};
    for (const auto& c : cases)
        account_->remoteExec(std::string("INSERT INTO public.transfer_order_lines (transfer_order_id, product_id, quantity, "
                                         "quantity_shipped, quantity_received) VALUES (") +
                             q(order) + ", " + q(products_[0]) + ", " + c[0] + ", " + c[1] + ", " + c[2] + ")");
    runStep(d, "transfer_orders");
    for (const auto& c : cases) {
        const QString figures = QStringLiteral("%1/%2/%3").arg(QString::fromLatin1(c[0]), QString::fromLatin1(c[1]),
                                                                QString::fromLatin1(c[2]));
        // Joining gives "12" for the integer 12 and for the text '12' alike, so typeof is needed
        // to tell them apart.
        EXPECT_EQ(localText(d, "SELECT count(*) FROM transfer_order_lines WHERE quantity || '/' || quantity_shipped || "
                               "'/' || quantity_received = ? AND typeof(quantity) = 'integer' AND "
                               "typeof(quantity_shipped) = 'integer' AND typeof(quantity_received) = 'integer'",
                            {figures}),
                  QStringLiteral("1"))
            << figures.toStdString();
    }
}

// The same order exists on both sides under different ids, linked only by the number 7: old_id on
// the server, remote_id in the file.
TEST_F(TransferOrderSyncTest, AnOrderKnownByItsOlderKeyTakesTheServersId)
{
    const Device d = account_->newDevice();
    prepare(d);
    const QString cloud = newUuid();
    const QString local = newUuid();
    account_->remoteExec("ALTER TABLE public.transfer_orders ADD COLUMN IF NOT EXISTS old_id BIGINT");
    account_->remoteExec("INSERT INTO public.transfer_orders (id, transfer_number, source_warehouse_id, "
                         "destination_warehouse_id, old_id, updated_at) VALUES (" + q(cloud) + ", 'R-7', " + q(source_) +
                         ", " + q(destination_) + ", 7, now() - interval '1 day')");
    // Two hours old against the server's one day, so the local copy is the later one and must
    // still give up its id.
    addOrder(d, local, "draft", nowSecs() - 7200);
    localExec(d, "UPDATE transfer_orders SET remote_id = 7, is_pushed = 1");
    d.run([](AppDatabase& db) {
        const SyncRun run(&db, {});
        TransferOrderSyncService service(db);
        // Expected to fail first, which shows that the check notices the differing ids and that
        // its later success comes from the re-keying.
        EXPECT_FALSE(service.verifyUuidMatching());
        service.syncUuidsFromCloud();
        EXPECT_TRUE(service.verifyUuidMatching());
    });
    // A single id means the order was re-keyed in place, not joined by a second row. The lines
    // must follow, or they would still name the old id.
    EXPECT_EQ(localText(d, "SELECT group_concat(id) FROM transfer_orders"), cloud);
    EXPECT_EQ(localText(d, "SELECT count(*) FROM transfer_order_lines WHERE transfer_order_id = ?", {cloud}),
              QStringLiteral("3"));
}

}  // namespace
}  // namespace orvo::test
