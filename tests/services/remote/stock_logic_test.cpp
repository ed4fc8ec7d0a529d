// The server-side stock triggers on a live account database: every write goes
// through the real triggers; nothing is mocked.
#include "app/services/remote/remote_schema.h"

#include "tests/services/remote/remote_test_env.h"

#include <gtest/gtest.h>

using orvo::test::RemoteTestEnv;

namespace {

// The tests share one database and nothing is cleaned up between them. They stay apart because
// each makes its own products, warehouses and documents and reads figures for those ids alone. A
// check that counts rows must therefore filter by product or warehouse.
class StockLogicTest : public ::testing::Test {
protected:
    // Runs once for the suite. When the environment isn't ready it returns early and leaves
    // `connection` null, which SetUp then reports as a failure of each test.
    static void SetUpTestSuite()
    {
        env = new RemoteTestEnv();
        if (!env->ready()) return;
        const QString db = env->newDatabaseName(QStringLiteral("stock"));
        env->createEmptyDatabase(db);
        // release() hands ownership to the raw static pointer, so TearDownTestSuite has to delete
        // it.
        connection = env->connect(db).release();
        orvo::RemoteSchema::create(*connection);
    }
    // The connection goes before the environment that opened it. Both deletes also work after an
    // early return from the setup, since deleting a null pointer does nothing.
    static void TearDownTestSuite()
    {
        delete connection;
        delete env;
    }
    // A fatal failure in SetUp keeps googletest from running the test body, so no helper
    // dereferences a null connection.
    void SetUp() override { ASSERT_TRUE(connection); }

    static std::string value(const std::string& sql) { return orvo::test::queryText(*connection, sql).toStdString(); }
    static void run(const std::string& sql) { orvo::test::execute(*connection, sql); }
    // Adds the surrounding quotes and nothing else, so the text must not contain a single quote.
    // The callers pass ids, fixed words and short labels.
    static std::string q(const std::string& text) { return "'" + text + "'"; }

    // A fresh product with a name unique to this run, holding `stock` in a
    // warehouse of its own (a product's stock is the sum of its rows).
    static std::string product(int stock = 0)
    {
        static int n = 0;
        const std::string id =
            value("INSERT INTO products (name) VALUES ('product " + std::to_string(++n) + "') RETURNING id");
        // The opening stock is written straight to the warehouse row, with no document behind it.
        // The recount works from documents and leaves it out: product(10) with a sale of 3 has
        // stock 7 but a recount of -3. With 0 no row is made at all.
        if (stock != 0)
            run("INSERT INTO warehouse_stock (warehouse_id, product_id, stock_quantity) VALUES (" + q(warehouse()) +
                ", " + q(id) + ", " + std::to_string(stock) + ")");
        return id;
    }
    static std::string warehouse()
    {
        // The code needs the counter to differ from one warehouse to the next; the name 'w' is
        // shared by them all.
        static int n = 0;
        return value("INSERT INTO warehouses (name, code) VALUES ('w', 'W" + std::to_string(++n) + "') RETURNING id");
    }
    // Without a warehouse the column is NULL, and a line must then name its own for stock to move.
    // The returned id goes into later statements without quotes, unlike product and warehouse ids.
    static std::string invoice(const std::string& type, const std::string& warehouseId = {})
    {
        return value("INSERT INTO invoices (order_type, warehouse_id) VALUES (" + q(type) + ", " +
                     (warehouseId.empty() ? "NULL" : q(warehouseId)) + ") RETURNING id");
    }
    // A line given no warehouse books in its document's warehouse. One that names a warehouse
    // books there, even when the document has none.
    static std::string line(const std::string& invoiceId, const std::string& productId, int quantity,
                            const std::string& warehouseId = {})
    {
        return value("INSERT INTO invoice_lines (invoice_id, product_id, product_name, quantity, warehouse_id) VALUES (" +
                     invoiceId + ", " + q(productId) + ", 'x', " + std::to_string(quantity) + ", " +
                     (warehouseId.empty() ? "NULL" : q(warehouseId)) + ") RETURNING id");
    }
    // Reads the total kept on the product itself, across its warehouses. The product must exist,
    // as std::stoi throws on an empty result.
    static int stock(const std::string& productId)
    {
        return std::stoi(value("SELECT stock_qty FROM products WHERE id = " + q(productId)));
    }
    // -1000 when the pair has no row.
    static int atWarehouse(const std::string& warehouseId, const std::string& productId)
    {
        const std::string v = value("SELECT stock_quantity FROM warehouse_stock WHERE warehouse_id = " + q(warehouseId) +
                                    " AND product_id = " + q(productId));
        return v.empty() ? -1000 : std::stoi(v);
    }
    // Treats a missing row as 0, for checks where it doesn't matter whether the pair ever got a
    // row. Use atWarehouse where the row's existence is part of the check.
    static int held(const std::string& warehouseId, const std::string& productId)
    {
        const int v = atWarehouse(warehouseId, productId);
        return v == -1000 ? 0 : v;
    }
    // Asks the server to work the figure out afresh from the documents, which gives the tests
    // something to compare the triggers' running figures with.
    static int recount(const std::string& productId)
    {
        return std::stoi(value("SELECT public.calculate_product_stock_by_id(" + q(productId) + ")"));
    }

    // Static because googletest builds a new fixture object for each test, while the database has
    // to outlive them.
    static RemoteTestEnv* env;
    static pqxx::connection* connection;
};

RemoteTestEnv* StockLogicTest::env = nullptr;
pqxx::connection* StockLogicTest::connection = nullptr;

TEST_F(StockLogicTest, PointOfSaleLineLowersProductAndWarehouseUntilRemoved)
{
    // The opening 10 lies in a warehouse of its own, not in w. Selling 3 from w therefore gives a
    // total of 10 - 3 = 7 while w itself goes to -3.
    const auto p = product(10), w = warehouse();
    const auto sale = invoice("posOrder", w);
    const auto l = line(sale, p, 3);
    EXPECT_EQ(stock(p), 7);
    EXPECT_EQ(atWarehouse(w, p), -3);
    EXPECT_EQ(recount(p), -3);

    // An edit must book the difference: going from 3 to 5 takes 2 more, 7 to 5. Booking the new
    // quantity on top of the old would give 2.
    run("UPDATE invoice_lines SET quantity = 5 WHERE id = " + l);
    EXPECT_EQ(stock(p), 5);
    EXPECT_EQ(atWarehouse(w, p), -5);

    run("UPDATE invoice_lines SET deleted_at = now() WHERE id = " + l);  // a soft delete is a removal
    EXPECT_EQ(stock(p), 10);
    EXPECT_EQ(atWarehouse(w, p), 0);
    EXPECT_EQ(recount(p), 0);

    // Restoring the line takes its 5 again, so the hard delete that follows has something to give
    // back. Deleting the line while still soft-deleted would not test that.
    run("UPDATE invoice_lines SET deleted_at = NULL WHERE id = " + l);
    EXPECT_EQ(stock(p), 5);
    run("DELETE FROM invoice_lines WHERE id = " + l);
    EXPECT_EQ(stock(p), 10);
    EXPECT_EQ(atWarehouse(w, p), 0);
}

TEST_F(StockLogicTest, EffectFollowsTheOrderType)
{
    struct Case {
        const char* type;
        int effect;
    };
    // The effect is that of a line of 4. Types that are no stock movement, and a type the server
    // doesn't know, must leave the figures alone.
    const Case cases[] = {{"posOrder", -4},       {"salesOrder", -4}, {"purchaseReturn", -4}, {"salesReturn", 4},
                          {"stockAdjustment", 4}, {"quotation", 0},   {"creditNote", 0},      {"somethingElse", 0}};
    for (const Case& c : cases) {
        const auto p = product(100), w = warehouse();
        line(invoice(c.type, w), p, 4);
        EXPECT_EQ(stock(p), 100 + c.effect) << c.type;
        EXPECT_EQ(atWarehouse(w, p), c.effect) << c.type << ": a new line makes its pair's row even at 0";
        EXPECT_EQ(recount(p), c.effect) << c.type;
    }
}

TEST_F(StockLogicTest, PurchaseCountsWhatIsReceived)
{
    const auto p = product(), w = warehouse();
    // Ordering 10 moves nothing, though the pair already gets its row at 0. Receipts are running
    // totals: 4 and then 10 end at 10, not 14.
    const auto l = line(invoice("purchaseOrder", w), p, 10);
    EXPECT_EQ(stock(p), 0);
    EXPECT_EQ(atWarehouse(w, p), 0);
    run("UPDATE invoice_lines SET received_quantity = 4 WHERE id = " + l);
    EXPECT_EQ(stock(p), 4);
    run("UPDATE invoice_lines SET received_quantity = 10 WHERE id = " + l);
    EXPECT_EQ(stock(p), 10);
    EXPECT_EQ(atWarehouse(w, p), 10);
    EXPECT_EQ(recount(p), 10);
}

TEST_F(StockLogicTest, LineMovedToAnotherWarehouseOrProduct)
{
    const auto p = product(), other = product(), a = warehouse(), b = warehouse();
    // The document has no warehouse here, so the one on the line decides where the sale books.
    const auto l = line(invoice("posOrder"), p, 5, a);
    EXPECT_EQ(atWarehouse(a, p), -5);
    // Changing the warehouse must undo the booking in a and repeat it in b. The product's total
    // stays at -5 because the two cancel out.
    run("UPDATE invoice_lines SET warehouse_id = " + q(b) + " WHERE id = " + l);
    EXPECT_EQ(atWarehouse(a, p), 0);
    EXPECT_EQ(atWarehouse(b, p), -5);
    EXPECT_EQ(stock(p), -5);

    // The warehouse stays b while the product changes, so both the pair rows and both product
    // totals have to move.
    run("UPDATE invoice_lines SET product_id = " + q(other) + " WHERE id = " + l);
    EXPECT_EQ(stock(p), 0) << "the old product gets its stock back";
    EXPECT_EQ(stock(other), -5);
    EXPECT_EQ(atWarehouse(b, p), 0);
    EXPECT_EQ(atWarehouse(b, other), -5);
}

TEST_F(StockLogicTest, PackageBooksOnItsBaseAndPackagesFollow)
{
    // Two packages of 6 take 12 items from the base: 37 - 12 = 25. The package's own total is
    // derived from that, 25 / 6 rounded down to 4, and it has no warehouse row.
    const auto base = product(37), sixPack = product(), w = warehouse();
    run("INSERT INTO product_packages (package_product_id, base_product_id, quantity) VALUES (" + q(sixPack) + ", " +
        q(base) + ", 6)");
    line(invoice("posOrder", w), sixPack, 2);
    EXPECT_EQ(stock(base), 25);
    EXPECT_EQ(stock(sixPack), 4) << "25 items make 4 packages of 6";
    EXPECT_EQ(atWarehouse(w, base), -12);
    EXPECT_EQ(atWarehouse(w, sixPack), -1000);
    EXPECT_EQ(value("SELECT calculated_package_qty FROM product_packages_with_calculated_qty WHERE package_product_id = " +
                    q(sixPack)),
              "4");
}

// A package of a package books on the product at the end of the chain, its
// items multiplied, as the till sells it; a loop of relations books the
// product on itself.
TEST_F(StockLogicTest, APackageOfAPackageBooksOnTheChainsBaseProduct)
{
    // `items` is how many of `base` go into one `package`, so a chain multiplies these figures
    // from link to link.
    const auto relate = [](const std::string& package, const std::string& base, int items) {
        run("INSERT INTO product_packages (package_product_id, base_product_id, quantity) VALUES (" + q(package) + ", " +
            q(base) + ", " + std::to_string(items) + ")");
    };
    struct Case {
        const char* name;
        int boxItems;  // bottles per box
        bool loop;     // the bottle also a package of the crate
        int bottles;   // the bottles' warehouse row after selling 2 crates
        int crates;    // the crates' own row (-1000: none)
    };
    // Two crates of 4 boxes of 6 bottles are 2 * 4 * 6 = 48 bottles, leaving 52 of 100. In the
    // loop no product ends the chain, so the 2 sold stay on the crate and the bottles keep their
    // 100.
    const Case cases[] = {
        {"crate of 4 boxes of 6 bottles", 6, false, 100 - 48, -1000},
        {"a loop of packages", 6, true, 100, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto w = warehouse(), bottle = product(), box = product(), crate = product();
        run("INSERT INTO warehouse_stock (warehouse_id, product_id, stock_quantity) VALUES (" + q(w) + ", " + q(bottle) +
            ", 100)");
        relate(crate, box, 4);
        relate(box, bottle, c.boxItems);
        // Closes the circle crate, box, bottle, crate, so a walk along the relations that doesn't
        // watch for repeats would never end.
        if (c.loop) relate(bottle, crate, 2);
        const auto sale = invoice("posOrder", w);
        const auto l = line(sale, crate, 2);
        EXPECT_EQ(atWarehouse(w, bottle), c.bottles);
        EXPECT_EQ(atWarehouse(w, crate), c.crates);
        EXPECT_EQ(held(w, box), 0) << "nothing books on the box in the middle";
        // Taken back whole when the line goes.
        run("UPDATE invoice_lines SET deleted_at = now() WHERE id = " + l);
        // The removal must follow the same chain as the sale: the bottles return to exactly 100,
        // and a crate booked on itself returns to 0.
        EXPECT_EQ(atWarehouse(w, bottle), 100);
        EXPECT_EQ(held(w, crate), 0);
    }
}

// A count of the chain's base product sees the moves of its packages' packages.
TEST_F(StockLogicTest, MovesAfterACountIncludeAPackageOfAPackage)
{
    const auto w = warehouse(), bottle = product(), box = product(), crate = product();
    // Both relations go in before the sales, so each sale below finds the full chain from crate to
    // bottle.
    run("INSERT INTO product_packages (package_product_id, base_product_id, quantity) VALUES (" + q(crate) + ", " +
        q(box) + ", 4), (" + q(box) + ", " + q(bottle) + ", 6)");
    line(invoice("posOrder", w), crate, 1);
    line(invoice("posOrder", w), box, 1);
    line(invoice("posOrder", w), bottle, 1);
    // One crate is 4 * 6 = 24 bottles, one box is 6 and the single bottle 1, together 31 sold. The
    // timestamp '-infinity' lies before any date, so no sale is left out for its age.
    EXPECT_EQ(value("SELECT public.stock_moves_after(" + q(w) + ", " + q(bottle) + ", '-infinity', 0)"), "-31");
}

TEST_F(StockLogicTest, TransferOrdersMoveStockOnceAndCancellingGivesItBack)
{
    struct Case {
        const char* name;
        std::vector<const char*> statuses;  // the first is the status at insert
        int source;
        int destination;
    };
    // Each order ships 5 and receives 4. Leaving lowers the source by 5 and arrival raises the
    // destination by 4, so a received order leaves the product at -1. Passing through further
    // statuses must not book either side again.
    const Case cases[] = {
        {"draft", {"draft"}, 0, 0},
        {"in transit", {"draft", "in_transit"}, -5, 0},
        {"received", {"draft", "in_transit", "received"}, -5, 4},
        {"inserted received", {"received"}, -5, 4},
        {"received then completed", {"received", "completed"}, -5, 4},
        {"in transit then cancelled", {"in_transit", "cancelled"}, 0, 0},
        {"received then cancelled", {"draft", "received", "cancelled"}, 0, 0},
        {"received then back to draft", {"received", "draft"}, 0, 0},
        {"received then soft-deleted", {"received", "deleted"}, 0, 0},
    };
    for (const Case& c : cases) {
        const auto p = product(), from = warehouse(), to = warehouse();
        const auto order = value("INSERT INTO transfer_orders (transfer_number, source_warehouse_id, "
                                 "destination_warehouse_id, status) VALUES (gen_random_uuid()::text, " +
                                 q(from) + ", " + q(to) + ", " + q(c.statuses[0]) + ") RETURNING id");
        // The line is added after the order has its first status. For "inserted received" it is
        // therefore the line's insert, not a change of status, that has to book both sides.
        run("INSERT INTO transfer_order_lines (transfer_order_id, product_id, quantity, quantity_shipped, "
            "quantity_received) VALUES (" + q(order) + ", " + q(p) + ", 5, 5, 4)");
        // Starts at 1 because the first status was used at the insert. "deleted" is no status but
        // this table's word for setting deleted_at.
        for (size_t i = 1; i < c.statuses.size(); ++i) {
            if (std::string(c.statuses[i]) == "deleted")
                run("UPDATE transfer_orders SET deleted_at = now() WHERE id = " + q(order));
            else
                run("UPDATE transfer_orders SET status = " + q(c.statuses[i]) + " WHERE id = " + q(order));
        }
        // A draft moves nothing and may leave no row behind, hence held rather than atWarehouse.
        EXPECT_EQ(held(from, p), c.source) << c.name;
        EXPECT_EQ(held(to, p), c.destination) << c.name;
        EXPECT_EQ(stock(p), c.source + c.destination) << c.name << ": the product total is its rows' sum";
    }
}

TEST_F(StockLogicTest, TransferLineChangesWithinTheOrderBookTheirDifference)
{
    const auto p = product(), from = warehouse(), to = warehouse();
    const auto order = value("INSERT INTO transfer_orders (transfer_number, source_warehouse_id, destination_warehouse_id, "
                             "status) VALUES (gen_random_uuid()::text, " + q(from) + ", " + q(to) +
                             ", 'partial_received') RETURNING id");
    // The order is already partly received, so the new line books at once: 6 out of the source and
    // 2 into the destination. The ordered 10 plays no part.
    const auto l = value("INSERT INTO transfer_order_lines (transfer_order_id, product_id, quantity, quantity_shipped, "
                         "quantity_received) VALUES (" + q(order) + ", " + q(p) + ", 10, 6, 2) RETURNING id");
    EXPECT_EQ(atWarehouse(from, p), -6);
    EXPECT_EQ(atWarehouse(to, p), 2);
    // The order's status doesn't change, so the line has to book its own difference: 4 more
    // shipped (6 to 10) and 7 more received (2 to 9).
    run("UPDATE transfer_order_lines SET quantity_shipped = 10, quantity_received = 9 WHERE id = " + l);
    EXPECT_EQ(atWarehouse(from, p), -10);
    EXPECT_EQ(atWarehouse(to, p), 9);
    run("UPDATE transfer_order_lines SET deleted_at = now() WHERE id = " + l);
    EXPECT_EQ(atWarehouse(from, p), 0);
    EXPECT_EQ(atWarehouse(to, p), 0);
    // The line's 10 came back when it was removed. If cancelling counted it again, the source
    // would end at 10 instead of 0.
    run("UPDATE transfer_orders SET status = 'cancelled' WHERE id = " + q(order));
    EXPECT_EQ(atWarehouse(from, p), 0) << "a removed line is not given back twice";
}

TEST_F(StockLogicTest, DeliveryLowersOnceWhilePackedOrDelivered)
{
    struct Case {
        const char* name;
        std::vector<const char*> statuses;  // the first is the status at insert
        int lowered;
    };
    // `lowered` is what the line of 2 has taken once the last step is done. Packed and delivered
    // count as one state, so going from one to the other takes nothing more, while going back to
    // new returns the 2.
    const Case cases[] = {
        {"new, packed, delivered", {"new", "packed", "delivered"}, 2},
        {"new straight to delivered", {"new", "delivered"}, 2},
        {"packed back to new", {"new", "packed", "new"}, 0},
        {"packed, new, packed again", {"new", "packed", "new", "packed"}, 2},
        {"inserted delivered", {"delivered"}, 2},
        {"delivered then soft-deleted", {"delivered", "deleted"}, 0},
        {"delivered then deleted", {"delivered", "removed"}, 0},
    };
    for (const Case& c : cases) {
        const auto p = product(20), w = warehouse();
        const auto doc = invoice("deliveryOrder", w);
        // The line comes before the delivery row, so at this point nothing tells whether the goods
        // have left. The delivery's status does the booking, at its insert or at a later update.
        line(doc, p, 2);
        run("INSERT INTO delivery_orders (invoice_id, delivery_status) VALUES (" + doc + ", " + q(c.statuses[0]) + ")");
        for (size_t i = 1; i < c.statuses.size(); ++i) {
            // "deleted" and "removed" aren't statuses: the first soft-deletes the delivery row and
            // the second deletes it for good. Both must give the stock back, though the invoice
            // and its line remain.
            const std::string status = c.statuses[i];
            if (status == "deleted")
                run("UPDATE delivery_orders SET deleted_at = now() WHERE invoice_id = " + doc);
            else if (status == "removed")
                run("DELETE FROM delivery_orders WHERE invoice_id = " + doc);
            else
                run("UPDATE delivery_orders SET delivery_status = " + q(status) + " WHERE invoice_id = " + doc);
        }
        EXPECT_EQ(stock(p), 20 - c.lowered) << c.name;
        // With nothing lowered this still expects a row at 0, not a missing one, which atWarehouse
        // would report as -1000.
        EXPECT_EQ(atWarehouse(w, p), -c.lowered) << c.name;
        EXPECT_EQ(recount(p), -c.lowered) << c.name;
    }
}

TEST_F(StockLogicTest, ADeliveryWithoutAWarehouseMovesNoStock)
{
    // With a warehouse, one packed twelve would take the base from 60 to 48.
    const auto base = product(60), twelve = product();
    run("INSERT INTO product_packages (package_product_id, base_product_id, quantity) VALUES (" + q(twelve) + ", " +
        q(base) + ", 12)");
    const auto doc = invoice("deliveryOrder");
    const auto l = line(doc, twelve, 1);
    run("INSERT INTO delivery_orders (invoice_id, delivery_status) VALUES (" + doc + ", 'packed')");
    // Stock lives per warehouse: a document without one moves none, and the
    // product's total, the sum of its rows, stays.
    EXPECT_EQ(stock(base), 60);
    EXPECT_EQ(value("SELECT count(*) FROM warehouse_stock WHERE product_id = " + q(twelve)), "0");
    // The one row is the opening stock made by product(60); a second would mean the delivery had
    // booked somewhere.
    EXPECT_EQ(value("SELECT count(*) FROM warehouse_stock WHERE product_id = " + q(base)), "1");

    // Editing the line and returning the delivery to new take different paths through the
    // triggers. Neither may book a difference or give back items that were never taken, which
    // would push the base above 60.
    run("UPDATE invoice_lines SET quantity = 2 WHERE id = " + l);  // edited while packed
    EXPECT_EQ(stock(base), 60);
    run("UPDATE delivery_orders SET delivery_status = 'new' WHERE invoice_id = " + doc);
    EXPECT_EQ(stock(base), 60);
}

// Document-level changes (soft delete, restore, order type, warehouse, hard
// delete) as the sync or any client writes them: after each, the figures the
// triggers keep must be what the recount gives from the documents.
TEST_F(StockLogicTest, DocumentChangesKeepTriggersAndRecountInAgreement)
{
    struct Case {
        const char* name;
        const char* type;
        const char* delivery;  // a delivery row's status, or none
        int received;          // set on both lines
    };
    // The received quantity goes on both lines, so the purchase starts with 2 * 3 = 6 in stock
    // although 4 + 2 were ordered.
    const Case cases[] = {
        {"sale", "posOrder", nullptr, 0},
        {"purchase, partly received", "purchaseOrder", nullptr, 3},
        {"packed delivery", "deliveryOrder", "packed", 0},
        {"quotation", "quotation", nullptr, 0},
    };
    // The steps run in this order on one document, each from the state the last one left, so
    // moving or dropping one changes what the later ones test. When the delivery steps come, the
    // document has become a posOrder: they check a delivery row that stays behind after the type
    // has changed.
    const std::vector<const char*> steps = {
        "soft-delete", "line added while deleted", "restore", "type salesReturn", "soft-delete",
        "type posOrder while deleted", "restore", "move to the other warehouse", "delivery new", "delivery packed",
        "soft-delete", "delivery new while deleted", "restore", "type stockAdjustment", "delete"};
    for (const Case& c : cases) {
        const auto p = product(100), w = warehouse(), other = warehouse();
        const auto doc = invoice(c.type, w);
        line(doc, p, 4);
        line(doc, p, 2);
        // The barcode gets the product's id, the same text that agree passes to
        // calculate_product_stock, so that figure can be compared with the recount by id.
        run("UPDATE invoice_lines SET product_barcode = " + q(p) + ", received_quantity = " +
            std::to_string(c.received) + " WHERE invoice_id = " + doc);
        if (c.delivery)
            run("INSERT INTO delivery_orders (invoice_id, delivery_status) VALUES (" + doc + ", " + q(c.delivery) + ")");
        // Follows the document to its present warehouse. The lambda below captures it by reference
        // and so sees the move.
        std::string where = w;
        // Compares four figures after a step: the product's total less the opening 100, the row
        // where the document now books, the other warehouse's row, and the second recount. The
        // other warehouse must be at 0, so a move that leaves something behind is caught.
        const auto agree = [&](const std::string& step) {
            const int expected = recount(p);
            EXPECT_EQ(stock(p) - 100, expected) << c.name << ", " << step;
            EXPECT_EQ(held(where, p), expected) << c.name << ", " << step;
            EXPECT_EQ(held(where == w ? other : w, p), 0) << c.name << ", " << step;
            EXPECT_EQ(value("SELECT public.calculate_product_stock(" + q(p) + ")"), std::to_string(expected))
                << c.name << ", " << step;
        };
        agree("inserted");
        for (const std::string step : steps) {
            if (step == "soft-delete") {
                run("UPDATE invoices SET deleted_at = now() WHERE id = " + doc);
                // Agreement alone would also pass if the triggers and the recount both still
                // counted the deleted document, so the figure itself is checked too.
                EXPECT_EQ(recount(p), 0) << c.name;
            } else if (step == "restore") {
                run("UPDATE invoices SET deleted_at = NULL WHERE id = " + doc);
            } else if (step == "line added while deleted") {
                line(doc, p, 1);
                // Needed again because the line just added has no barcode yet.
                run("UPDATE invoice_lines SET product_barcode = " + q(p) + " WHERE invoice_id = " + doc);
            } else if (step.rfind("type ", 0) == 0) {
                // Takes the word after "type " and drops any note behind it: "type posOrder while
                // deleted" gives posOrder. Without a further space, find returns npos and substr
                // reads to the end, as in "type salesReturn".
                run("UPDATE invoices SET order_type = " + q(step.substr(5, step.find(' ', 5) - 5)) +
                    " WHERE id = " + doc);
            } else if (step == "move to the other warehouse") {
                where = other;
                // `where` is set before this so that the check at the end of the step looks for
                // the stock in the new warehouse.
                run("UPDATE invoices SET warehouse_id = " + q(other) + " WHERE id = " + doc);
            } else if (step.rfind("delivery ", 0) == 0) {
                // Cases without a delivery row have nothing to update; the continue also skips the
                // check, as nothing has changed since the last one.
                if (!c.delivery) continue;
                run("UPDATE delivery_orders SET delivery_status = " + q(step.substr(9, step.find(' ', 9) - 9)) +
                    " WHERE invoice_id = " + doc);
            } else if (step == "delete") {
                // By now the document is a stock adjustment with lines of 4, 2 and 1, and deleting
                // it outright has to take their effect back.
                run("DELETE FROM invoices WHERE id = " + doc);
                EXPECT_EQ(recount(p), 0) << c.name;
            }
            agree(step);
        }
    }
}

TEST_F(StockLogicTest, SummaryViewJoinsDocumentsAndDeliveries)
{
    // The sale counts through its line and the delivery through its status: -3 and -2 make -5,
    // from 2 documents. The query joins both figures into one text so that a single value can be
    // compared.
    const auto p = product(), w = warehouse();
    line(invoice("posOrder", w), p, 3);
    const auto doc = invoice("deliveryOrder", w);
    line(doc, p, 2);
    run("INSERT INTO delivery_orders (invoice_id, delivery_status) VALUES (" + doc + ", 'delivered')");
    EXPECT_EQ(value("SELECT stock_change_from_invoices || ' ' || total_invoices FROM product_stock_summary "
                    "WHERE product_id = " + q(p)),
              "-5 2");
}

// Counts ("New Total") as the tills send them: the count's adjustment document
// first, dated when it was counted, then its record naming that document. A
// count is what was there at that time: the pair ends at it plus the moves of
// documents dated after it, whatever the other till had pulled and in
// whatever order the moves reach the server.
class StockCountRuleTest : public StockLogicTest {
protected:
    // Makes a new warehouse and product each time, so tests that loop over cases call it again to
    // start each case from a clean 8.
    void SetUp() override
    {
        StockLogicTest::SetUp();
        w_ = warehouse();
        // Made without stock on purpose: product(8) would put an undated row in another warehouse,
        // while the count rule needs the opening stock in w_ and dated.
        p_ = product();
        // The opening stock of 8, an hour before the count.
        (void)document("stockAdjustment", -60, 8);
        ASSERT_EQ(atWarehouse(w_, p_), 8);
    }
    // A document of one line of the product in the pair's warehouse, dated
    // `minutes` from the count's time.
    std::string document(const std::string& type, int minutes, int quantity)
    {
        // The dates hang on a fixed noon, not on the clock, so -10 is 11:50 in each run. When a
        // document reaches the server is decided separately, by where the test calls this.
        const std::string id =
            value("INSERT INTO invoices (order_type, warehouse_id, date) VALUES (" + q(type) + ", " + q(w_) +
                  ", TIMESTAMPTZ '2027-01-02 12:00:00+00' + interval '" + std::to_string(minutes) +
                  " minutes') RETURNING id");
        (void)line(id, p_, quantity, w_);
        return id;
    }
    // The document carries the difference and not the figure: counting 30 where the till saw 8
    // sends 22. If the till had seen another figure, the same count would send another quantity.
    std::string countDocument(int minutes, int counted, int seen)
    {
        return document("stockAdjustment", minutes, counted - seen);
    }
    // Sends no time of its own; the document it names carries the date. That document's id comes
    // from countDocument, so the document has to be sent first.
    void countRecord(const std::string& documentId, int counted, int seen, const std::string& device)
    {
        run("INSERT INTO stock_counts (id, warehouse_id, product_id, counted, seen, device_id, device_name, "
            "document_id) VALUES (gen_random_uuid(), " + q(w_) + ", " + q(p_) + ", " + std::to_string(counted) + ", " +
            std::to_string(seen) + ", " + q(device) + ", " + q("Till " + device) + ", " + documentId + ")");
    }
    // Product and row agree, and neither moved by anything but the rule.
    void expectStock(int expected)
    {
        // The product has stock in this one warehouse, so the row and the total must show the same
        // number.
        EXPECT_EQ(atWarehouse(w_, p_), expected);
        EXPECT_EQ(stock(p_), expected);
    }

    std::string w_;
    std::string p_;
};

TEST_F(StockCountRuleTest, ACountEndsAtItsFigurePlusTheMovesMadeAfterIt)
{
    // Till A counts 30 at noon; till B's move of one unit is made before or
    // after, and reaches the server before A's document, between it and A's
    // record, or after both. A had pulled it or not.
    enum Arrival { beforeTheCount, betweenDocumentAndRecord, afterTheCount };
    // A move dated after the count shifts the 30 by one, to 31 or 29. One dated before it leaves
    // 30, whenever it arrives.
    const struct Case {
        const char* what;
        const char* type;
        int minutes;
        Arrival arrival;
        bool pulledByA;
        int expected;
    } cases[] = {
        {"refund before, sent first, not pulled by A", "salesReturn", -10, beforeTheCount, false, 30},
        {"refund before, sent first and pulled by A", "salesReturn", -10, beforeTheCount, true, 30},
        {"refund before, sent between A's document and record", "salesReturn", -10, betweenDocumentAndRecord, false, 30},
        {"refund before, sent after A's count", "salesReturn", -10, afterTheCount, false, 30},
        {"refund after, sent first", "salesReturn", 10, beforeTheCount, false, 31},
        {"refund after, sent between", "salesReturn", 10, betweenDocumentAndRecord, false, 31},
        {"refund after, sent after A's count", "salesReturn", 10, afterTheCount, false, 31},
        {"sale before, sent first, not pulled", "posOrder", -10, beforeTheCount, false, 30},
        {"sale before, sent after A's count", "posOrder", -10, afterTheCount, false, 30},
        {"sale after, sent first", "posOrder", 10, beforeTheCount, false, 29},
        {"sale after, sent after A's count", "posOrder", 10, afterTheCount, false, 29},
        // Documents are dated to the second: in the count's own, the server's order of arrival decides.
        {"refund in the count's second, sent before A's document", "salesReturn", 0, beforeTheCount, false, 30},
        {"sale in the count's second, sent after A's document", "posOrder", 0, betweenDocumentAndRecord, false, 29},
        {"sale in the count's second, sent after A's count", "posOrder", 0, afterTheCount, false, 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // googletest calls SetUp once per test, not once per case.
        SetUp();
        // The quantity sent is 1 for both types; the type gives it its sign.
        const int move = std::string(c.type) == "posOrder" ? -1 : 1;
        if (c.arrival == beforeTheCount) (void)document(c.type, c.minutes, 1);
        // What till A saw shapes its document. With an earlier refund the server holds 9. If A had
        // pulled it, A sends 30 - 9 = 21 and the sum is right; if not, it sends 22, which would
        // make 31, and the count rule has to bring that to 30.
        const int seen = c.pulledByA ? 8 + move : 8;
        const std::string counted = countDocument(0, 30, seen);
        // The document and its record are two separate writes, so another till's move can land
        // between them, when the server has the difference but not yet the count.
        if (c.arrival == betweenDocumentAndRecord) (void)document(c.type, c.minutes, 1);
        countRecord(counted, 30, seen, "A");
        // A move dated before the count but arriving now was already part of what was counted, so
        // it must change nothing.
        if (c.arrival == afterTheCount) (void)document(c.type, c.minutes, 1);
        expectStock(c.expected);
    }
}

TEST_F(StockCountRuleTest, MovesMadeBeforeACountStayInItWhenChangedLater)
{
    const std::string before = document("salesReturn", -10, 1);
    // Dated after the count although sent before it: the count gives 30 and this sale takes 2,
    // hence 28.
    const std::string after = document("posOrder", 10, 2);
    countRecord(countDocument(0, 30, 8), 30, 8, "A");
    expectStock(28);
    // The refund before the count removed, and a line of it changed: the count holds.
    run("UPDATE invoices SET deleted_at = now() WHERE id = " + before);
    // The refund is already soft-deleted at this point, so this also tries a line edit inside a
    // deleted document.
    run("UPDATE invoice_lines SET quantity = 5 WHERE invoice_id = " + before);
    expectStock(28);
    // The sale after it removed gives its two back.
    run("UPDATE invoices SET deleted_at = now() WHERE id = " + after);
    // The sale isn't covered by the count, so removing it counts in full: 28 + 2 = 30.
    expectStock(30);
}

TEST_F(StockCountRuleTest, OfTwoCountsThatDidNotSeeEachOtherTheLaterToArriveSetsTheFigure)
{
    const struct Case {
        const char* what;
        bool bArrivesLast;
        int expected;
    } cases[] = {
        {"B's 27 arrives last", true, 27 + 1},
        {"A's 30 arrives last", false, 30 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // A counted 30 at noon, B 27 five minutes on, both from 8; a refund after both.
        const auto sendA = [&] { countRecord(countDocument(0, 30, 8), 30, 8, "A"); };
        // Both counts start from 8, so their documents carry 22 and 19. Adding both would give 8 +
        // 22 + 19 = 49; instead the last to arrive replaces the other. That holds for A's 30 too,
        // although it is dated five minutes before B's.
        const auto sendB = [&] { countRecord(countDocument(5, 27, 8), 27, 8, "B"); };
        if (c.bArrivesLast) {
            sendA();
            sendB();
        } else {
            sendB();
            sendA();
        }
        (void)document("salesReturn", 10, 1);
        // The refund is dated after both counts, so it adds its 1 to whichever figure stands.
        expectStock(c.expected);
    }
}

// A server whose schema predates dated counts is brought up by the next schema run.
TEST_F(StockCountRuleTest, AnOlderServerIsBroughtUpByTheSchemaRun)
{
    // CASCADE also drops whatever depends on the function, such as a trigger condition or a view,
    // if there is any.
    run("DROP FUNCTION public.stock_count_covers(UUID, UUID, BIGINT) CASCADE");
    // The table and any rows in it stay, so the schema run has to add the columns to a table that
    // already exists.
    run("ALTER TABLE stock_counts DROP COLUMN counted_at, DROP COLUMN document_id");
    // This is a second run on a database that already has the schema: it must put back what is
    // gone without failing on what is there.
    orvo::RemoteSchema::create(*connection);
    // Starts a new pair after the schema run, so its opening stock already goes through the
    // renewed schema.
    SetUp();
    (void)document("salesReturn", -10, 1);
    // The refund is dated before the count but A hadn't seen it. Plain sums would give 8 + 1 + 22
    // = 31, so 30 shows that the dated rule works again.
    countRecord(countDocument(0, 30, 8), 30, 8, "A");
    expectStock(30);
}

}  // namespace
