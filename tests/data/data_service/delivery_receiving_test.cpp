// Delivery orders hold their live lines out of stock while packed or
// delivered, whichever writer changes the status, in the transaction of the
// change; purchase receiving is keyed by line and moves only the difference.
#include "tests/data/data_service/data_service_fixture.h"

#include "app/data/queries/stock_queries.h"
#include "app/data/queries/warehouse_queries.h"

using namespace orvo;
using orvo::test::DataServiceFixture;

namespace {

// Adds one product, one customer and the default warehouse's id to the fixture, so a test starts
// from 50 pieces of soap in the product's own columns and on the warehouse shelf. Tests change an
// order through ds().deliveries() or ds().documents(), then compare warehouseStock() and
// productColumn() with that 50. Two writers of a delivery status are played here: the page calls
// the service directly, and the sync goes through statusFromSync().
class DeliveryReceivingTest : public DataServiceFixture {
protected:
    // The order counts: the base opens db, which the product, the customer and the warehouse query
    // need, and setDisplayStock needs both the product id and the warehouse id.
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        soap = addProductRow(QStringLiteral("Soap"), 3.0, QStringLiteral("444"), 50);
        buyer = customer();
        warehouse = WarehouseQueries(*db).getDefaultWarehouse().id;
        // addProductRow writes the products row alone. This call gives the default warehouse its
        // own figure for the soap; a test that wants a product without one leaves it out.
        StockQueries(*db).setDisplayStock(soap, warehouse, 50);
    }
    qint64 warehouseStock() { return StockQueries(*db).getWarehouseStock(soap, warehouse); }
    // The braces pick the overload below, with a single line of soap at 3.0.
    qint64 deliveryOrder(qint64 quantity) { return deliveryOrder({line(soap, quantity, 3.0)}); }
    // Stores the invoice and its delivery row in one call and returns the invoice id, which is
    // also what the delivery calls take. A status other than new_ makes an order that arrives
    // already packed or delivered.
    qint64 deliveryOrder(const std::vector<InvoiceLine>& lines, DeliveryStatus status = DeliveryStatus::new_)
    {
        DeliveryOrder details;
        details.deliveryType = DeliveryType::fast;
        details.deliveryStatus = status;
        return ds().documents().createInvoiceWithDeliveryOrder(buyer, QDateTime::currentDateTime(), details, lines,
                                                               std::nullopt, std::nullopt, OrderType::deliveryOrder,
                                                               QStringLiteral("COD"), PaymentStatus::unpaid);
    }
    // What the delivery-order pull does with a remote row: the details as they
    // are, with the remote status, rewritten through updateDeliveryOrder.
    void statusFromSync(qint64 id, DeliveryStatus status)
    {
        // The stored details are read first so that the status is the one thing that differs in
        // the rewrite. A failed ASSERT returns from this helper alone, so the calling test goes on
        // to its own checks.
        auto details = ds().deliveries().getDeliveryOrder(id);
        ASSERT_TRUE(details);
        details->deliveryStatus = status;
        ds().deliveries().updateDeliveryOrder(id, *details);
    }
    // A column name cannot be bound as a parameter, so it is joined into the statement: pass a
    // literal. The id is bound. An unknown id reads as 0, because scalar() turns a missing row
    // into 0.
    qint64 productColumn(const char* column, const QString& productId)
    {
        return scalar((std::string("SELECT ") + column + " FROM products WHERE id = ?").c_str(), {productId});
    }

    // Both are ids, not names: soap is "p-Soap", and line() uses that id as the product name too.
    QString soap, warehouse;
    Contact buyer;
};

}  // namespace

TEST_F(DeliveryReceivingTest, ADeliveryLowersStockOnce)
{
    const qint64 id = deliveryOrder(4);
    EXPECT_EQ(warehouseStock(), 50) << "creating the delivery order must not move stock";
    const auto details = ds().deliveries().getDeliveryOrder(id);
    ASSERT_TRUE(details);
    EXPECT_EQ(details->orderBarcode, QStringLiteral("ORD-%1").arg(id));
    EXPECT_EQ(details->deliveryType, DeliveryType::fast);

    // Packing is the step that takes the 4, and it takes them in three places: the warehouse
    // figure, display_stock_qty and stock_qty each go from 50 to 46.
    ds().deliveries().markAsPacked(id);
    EXPECT_EQ(warehouseStock(), 46);
    EXPECT_EQ(scalar("SELECT display_stock_qty FROM products WHERE id = ?", {soap}), 46);
    EXPECT_EQ(scalar("SELECT stock_qty FROM products WHERE id = ?", {soap}), 46);
    // Packed again and then delivered, the order stays in a state that holds stock, so nothing
    // more is taken. A second take would leave 42.
    ds().deliveries().markAsPacked(id);
    ds().deliveries().markAsDelivered(id);
    EXPECT_EQ(warehouseStock(), 46);
    EXPECT_EQ(ds().deliveries().getDeliveryOrder(id)->deliveryStatus, DeliveryStatus::delivered);
    // The document reader carries the delivery details as well, and must show the same status as
    // the delivery service.
    EXPECT_EQ(ds().documentReader().loadInvoiceWithPayments(id)->deliveryOrder->deliveryStatus,
              DeliveryStatus::delivered);
}

TEST_F(DeliveryReceivingTest, StockIsHeldOnceWhilePackedOrDeliveredWhicheverWriterSetsTheStatus)
{
    // The page changes the status alone through updateDeliveryStatus; the sync rewrites the whole
    // details through updateDeliveryOrder. Both have to move stock by the same rule.
    enum class Writer { page, sync };
    struct Step {
        Writer writer;
        DeliveryStatus status;
    };
    struct Case {
        const char* name;
        DeliveryStatus createdAs;
        std::vector<Step> steps;
        qint64 held;  // out of stock at the end
    };
    using S = DeliveryStatus;
    // What is held depends on the last status, not on the number of steps: packed or delivered
    // holds the 4, new holds 0. The first case takes 4, gives 4 back and takes 4 again, so 4 are
    // out at the end, not 8.
    const Case cases[] = {
        {"packed, set back to new by the sync, packed again",
         S::new_,
         {{Writer::page, S::packed}, {Writer::sync, S::new_}, {Writer::page, S::packed}},
         4},
        {"packed by the sync", S::new_, {{Writer::sync, S::packed}}, 4},
        {"packed by the sync, delivered on the page", S::new_, {{Writer::sync, S::packed}, {Writer::page, S::delivered}}, 4},
        {"packed on the page, delivered by the sync", S::new_, {{Writer::page, S::packed}, {Writer::sync, S::delivered}}, 4},
        {"details rewritten by the sync while packed", S::new_, {{Writer::page, S::packed}, {Writer::sync, S::packed}}, 4},
        {"delivered, back to new by the sync", S::new_, {{Writer::page, S::delivered}, {Writer::sync, S::new_}}, 0},
        {"packed, back to new on the page", S::new_, {{Writer::page, S::packed}, {Writer::page, S::new_}}, 0},
        {"arrives packed", S::packed, {}, 4},
        {"arrives delivered, back to new, packed", S::delivered, {{Writer::sync, S::new_}, {Writer::page, S::packed}}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so the starting figures are read anew for each and the
        // checks compare differences.
        const qint64 before = warehouseStock();
        const qint64 displayBefore = productColumn("display_stock_qty", soap);
        const qint64 id = deliveryOrder({line(soap, 4, 3.0)}, c.createdAs);
        for (const Step& step : c.steps) {
            if (step.writer == Writer::page)
                ds().deliveries().updateDeliveryStatus(id, step.status);
            else
                statusFromSync(id, step.status);
        }
        // Start minus end gives the held quantity as a positive number: 50 - 46 = 4.
        EXPECT_EQ(before - warehouseStock(), c.held);
        EXPECT_EQ(displayBefore - productColumn("display_stock_qty", soap), c.held);
        // Leave the shelf as it was for the next case.
        ds().deliveries().updateDeliveryStatus(id, DeliveryStatus::new_);
        // For a case that ended packed or delivered the change above gives the 4 back. For one
        // that already ended in new it is a change from new to new and must move nothing.
        EXPECT_EQ(warehouseStock(), before);
    }
}

TEST_F(DeliveryReceivingTest, RemovedLinesStayOnTheShelf)
{
    // The rice gets its own 30 on the shelf, so a wrong move of its 3 would show as 27 or 33.
    const QString rice = addProductRow(QStringLiteral("Rice"), 2.0, QStringLiteral("555"), 30);
    StockQueries(*db).setDisplayStock(rice, warehouse, 30);
    const qint64 id = deliveryOrder({line(soap, 4, 3.0), line(rice, 3, 2.0)});
    // The line is marked deleted but its row stays in the table, so packing has to look at
    // deleted_at and not just at the order's rows.
    db->connection().execute("UPDATE invoice_lines SET deleted_at = updated_at WHERE product_id = ?", {rice});

    ds().deliveries().markAsPacked(id);
    EXPECT_EQ(warehouseStock(), 46);
    EXPECT_EQ(StockQueries(*db).getWarehouseStock(rice, warehouse), 30);
    EXPECT_EQ(productColumn("stock_qty", rice), 30);

    // Giving back follows the same live lines as taking: the soap returns from 46 to 50, and the
    // rice, from which nothing was taken, must not rise to 33.
    ds().deliveries().updateDeliveryStatus(id, DeliveryStatus::new_);
    EXPECT_EQ(warehouseStock(), 50);
    EXPECT_EQ(StockQueries(*db).getWarehouseStock(rice, warehouse), 30);
}

TEST_F(DeliveryReceivingTest, AnUnreadableDeliveryRowFailsTheStatusChangeAndWritesNothing)
{
    const qint64 id = deliveryOrder(4);
    // The details are read while the row is still readable, because updateDeliveryOrder below
    // needs a full set to write.
    auto details = ds().deliveries().getDeliveryOrder(id);
    ASSERT_TRUE(details);
    details->deliveryStatus = DeliveryStatus::packed;
    // A stored value the row reader refuses.
    db->connection().execute("UPDATE delivery_orders SET number_of_bags = 'many' WHERE invoice_id = ?", {id});
    ASSERT_FALSE(ds().deliveries().getDeliveryOrder(id)) << "the read fails";

    // getDeliveryOrder answers an unreadable row with an empty result, as it does when there is no
    // row. The writers must tell the two apart: without a row markAsPacked passes quietly, with an
    // unreadable one it throws before stock or status changes.
    EXPECT_ANY_THROW(ds().deliveries().markAsPacked(id));
    EXPECT_ANY_THROW(ds().deliveries().updateDeliveryOrder(id, *details));
    EXPECT_EQ(warehouseStock(), 50);
    // The status is read by plain SQL because the row reader refuses this row. It is stored as the
    // text "new".
    EXPECT_EQ(db->connection().queryValue("SELECT delivery_status FROM delivery_orders WHERE invoice_id = ?", {id})
                  ->text(),
              QStringLiteral("new"));
}

TEST_F(DeliveryReceivingTest, ACancelledOrDeletedOrderIsNeitherPackedNorDelivered)
{
    // Two ways an order ends: its type gets the suffix _CANCELLED, or deleted_at is set. Both are
    // written to the invoices row and leave the delivery row at new, so a status change has to
    // look at the invoice too.
    const struct {
        const char* change;
    } cases[] = {{"UPDATE invoices SET order_type = order_type || '_CANCELLED' WHERE id = ?"},
                 {"UPDATE invoices SET deleted_at = 1 WHERE id = ?"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        const qint64 id = deliveryOrder(4);
        db->connection().execute(c.change, {id});
        EXPECT_ANY_THROW(ds().deliveries().markAsPacked(id));
        EXPECT_ANY_THROW(ds().deliveries().markAsDelivered(id));
        EXPECT_EQ(warehouseStock(), 50);
        EXPECT_EQ(ds().deliveries().getDeliveryOrder(id)->deliveryStatus, DeliveryStatus::new_);
    }
}

TEST_F(DeliveryReceivingTest, HandCountedStockKeepsItsFigureAndOnlyTheSaleQuantityFalls)
{
    // With this flag stock_qty is a counted figure that a delivery leaves alone, while
    // display_stock_qty and the warehouse still fall by the quantity.
    db->connection().execute("UPDATE products SET stock_manually_adjusted = 1 WHERE id = ?", {soap});
    const qint64 id = deliveryOrder(5);
    // The order goes from new straight to delivered, without being packed, and the 5 are taken at
    // that step: 50 - 5 = 45.
    ds().deliveries().markAsDelivered(id);
    EXPECT_EQ(scalar("SELECT stock_qty FROM products WHERE id = ?", {soap}), 50);
    EXPECT_EQ(scalar("SELECT display_stock_qty FROM products WHERE id = ?", {soap}), 45);
    EXPECT_EQ(warehouseStock(), 45);
}

TEST_F(DeliveryReceivingTest, ADocumentWithoutDeliveryRowMovesNothing)
{
    // addInvoice stores the document without a delivery row, even for the type deliveryOrder;
    // createInvoiceWithDeliveryOrder is the call that adds one.
    const qint64 id = ds().documents().addInvoice(QDateTime::currentDateTime(), buyer, {line(soap, 2, 3.0)},
                                                  OrderType::deliveryOrder, PaymentStatus::unpaid);
    // Without a delivery row there is no status to change, so this neither throws nor takes the 2,
    // and the check below shows that it does not make a row either.
    ds().deliveries().markAsPacked(id);
    EXPECT_EQ(warehouseStock(), 50);
    EXPECT_FALSE(ds().deliveries().getDeliveryOrder(id));
}

TEST_F(DeliveryReceivingTest, ReceivingThreeThenEightOfTenAddsThreeThenFive)
{
    InvoiceOptions later;
    // With this option the purchase order stocks nothing when it is created, so the shelf is still
    // at 50 until the first receipt.
    later.requireReceivingBeforeStocking = true;
    const qint64 id = ds().documents().addInvoice(QDateTime::currentDateTime(), buyer, {line(soap, 10, 1.0)},
                                                  OrderType::purchaseOrder, PaymentStatus::unpaid, later);
    auto stored = ds().documentReader().loadInvoiceWithPayments(id)->lines;
    ASSERT_EQ(stored.size(), 1u);
    auto received = stored;
    received[0].receivedQuantity = 3;
    // Received figures are totals, not additions: the stored line goes from 0 to 3, and the shelf
    // from 50 to 53.
    ds().deliveries().updatePurchaseOrderReceivedQuantities(id, stored, received, warehouse);
    EXPECT_EQ(warehouseStock(), 53);
    EXPECT_EQ(scalar("SELECT received_quantity FROM invoice_lines"), 3);

    // The screen still shows the first figures: the stored ones count.
    received[0].receivedQuantity = 8;
    // The list passed as old was loaded before the first receipt, but the database already says 3.
    // So 8 - 3 = 5 are added and 53 becomes 58; counting from the old list would add 8 and give
    // 61.
    ds().deliveries().updatePurchaseOrderReceivedQuantities(id, stored, received, warehouse);
    EXPECT_EQ(warehouseStock(), 58);
    EXPECT_EQ(scalar("SELECT received_quantity FROM invoice_lines"), 8);

    // Clearing the record first makes the last check speak for the next call alone: a receipt that
    // changes no figure still reports the invoices table.
    triggers.tables.clear();
    ds().deliveries().updatePurchaseOrderReceivedQuantities(id, received, received, warehouse);
    EXPECT_EQ(warehouseStock(), 58);
    EXPECT_TRUE(triggers.tables.contains(QStringLiteral("invoices")));
}

TEST_F(DeliveryReceivingTest, TwoLinesOfOneProductAreReceivedApart)
{
    InvoiceOptions later;
    later.requireReceivingBeforeStocking = true;
    const qint64 id =
        ds().documents().addInvoice(QDateTime::currentDateTime(), buyer, {line(soap, 10, 1.0), line(soap, 6, 1.5)},
                                    OrderType::purchaseOrder, PaymentStatus::unpaid, later);
    // The lines come back in the order they were added, so index 0 is the line of 10 and index 1
    // the line of 6.
    const auto stored = ds().documentReader().loadInvoiceWithPayments(id)->lines;
    auto received = stored;
    received[0].receivedQuantity = 10;
    received[1].receivedQuantity = 2;
    ds().deliveries().updatePurchaseOrderReceivedQuantities(id, stored, received, warehouse);
    // 10 from one line and 2 from the other make 12, so 50 becomes 62. Matching by product alone
    // could not tell the two lines apart.
    EXPECT_EQ(warehouseStock(), 62);
    EXPECT_EQ(scalar("SELECT SUM(received_quantity) FROM invoice_lines"), 12);
    // The sum would also be 12 if the quantities had landed on the wrong lines; this checks that
    // the 2 went to the line of 6.
    EXPECT_EQ(scalar("SELECT received_quantity FROM invoice_lines WHERE quantity = 6"), 2);
}

// A product whose stock the default warehouse counts from its own figures (no
// row there yet) loses a packed delivery's quantity once, and gets it back
// once: the row was made from the figure already lowered, and 5 took 10.
TEST_F(DeliveryReceivingTest, AProductWithoutAWarehouseRowIsLoweredOnce)
{
    // There is deliberately no setDisplayStock here: the warehouse reads its 30 from the product's
    // own figures.
    const QString tea = addProductRow(QStringLiteral("Tea"), 2.0, QStringLiteral("555"), 30);
    const qint64 id = deliveryOrder({line(tea, 5, 2.0)});
    ASSERT_EQ(StockQueries(*db).getWarehouseStock(tea, warehouse), 30);
    ds().deliveries().markAsPacked(id);
    // The order of steps matters: if the product were lowered to 25 first and the warehouse row
    // then made from it, taking the 5 again would leave 20.
    EXPECT_EQ(StockQueries(*db).getWarehouseStock(tea, warehouse), 25);
    EXPECT_EQ(productColumn("display_stock_qty", tea), 25);
    statusFromSync(id, DeliveryStatus::new_);
    EXPECT_EQ(StockQueries(*db).getWarehouseStock(tea, warehouse), 30);
    EXPECT_EQ(productColumn("display_stock_qty", tea), 30);
}

// The lines of a packed delivery order edited: the shelf gives or takes the
// difference at once, and going back to new gives back what is held now.
// Before, 4 packed and edited to 6 left 46, and back to new 52 of 50.
TEST_F(DeliveryReceivingTest, EditingAPackedOrderMovesTheDifference)
{
    const qint64 id = deliveryOrder(4);
    // An edit before packing changes the lines and no stock. Packing then takes the 5 of the
    // edited line, not the 4 the order was created with.
    ds().documents().updateInvoice(id, buyer, {line(soap, 5, 3.0)}, std::nullopt);
    EXPECT_EQ(warehouseStock(), 50) << "an order not packed holds nothing";
    ds().deliveries().markAsPacked(id);
    ASSERT_EQ(warehouseStock(), 45);
    // From 5 to 7 takes 2 more, so 45 becomes 43; the next edit, from 7 to 2, gives 5 back and
    // leaves 48.
    ds().documents().updateInvoice(id, buyer, {line(soap, 7, 3.0)}, std::nullopt);
    EXPECT_EQ(warehouseStock(), 43);
    ds().documents().updateInvoice(id, buyer, {line(soap, 2, 3.0)}, std::nullopt);
    EXPECT_EQ(warehouseStock(), 48);
    // What returns is the 2 held by the present lines: 48 + 2 = 50. Giving back the 5 from the
    // time of packing would make 53.
    statusFromSync(id, DeliveryStatus::new_);
    EXPECT_EQ(warehouseStock(), 50);
}

// Lines given by their product (no line id), as a receiving screen that never
// held the ids sends them: what the document already received comes from the
// stored lines, whatever the old lines say. Before, a second receipt of 8 after
// 3 added 8 (old lines with ids, or stale ones at 0) and the warehouse held 61.
TEST_F(DeliveryReceivingTest, ALineGivenByItsProductMovesOnlyWhatIsNewSinceTheStoredFigure)
{
    struct Case {
        const char* name;
        bool oldWithIds;
        qint64 oldReceived;
    };
    const Case cases[] = {{"old lines as stored, with ids", true, 3},
                          {"old lines without ids, as stored", false, 3},
                          {"old lines without ids, stale", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before ended at 58, so the shelf is set back to 50.
        StockQueries(*db).setDisplayStock(soap, warehouse, 50);
        InvoiceOptions later;
        later.requireReceivingBeforeStocking = true;
        const qint64 id = ds().documents().addInvoice(QDateTime::currentDateTime(), buyer, {line(soap, 10, 1.0)},
                                                      OrderType::purchaseOrder, PaymentStatus::unpaid, later);
        auto stored = ds().documentReader().loadInvoiceWithPayments(id)->lines;
        ASSERT_EQ(stored.size(), 1u);
        auto first = stored;
        first[0].receivedQuantity = 3;
        ds().deliveries().updatePurchaseOrderReceivedQuantities(id, stored, first, warehouse);
        ASSERT_EQ(warehouseStock(), 53);

        auto old = first;
        old[0].receivedQuantity = c.oldReceived;
        // The old lines differ by case in having an id and in the figure they claim; the result
        // must be the same for all three.
        if (!c.oldWithIds) old[0].id.reset();
        auto byProduct = first;
        byProduct[0].id.reset();
        byProduct[0].receivedQuantity = 8;
        // The new line has no id, so it is matched by its product. The stored 3 is the base: 8 - 3
        // = 5 and 53 becomes 58, also where the old line says 0.
        ds().deliveries().updatePurchaseOrderReceivedQuantities(id, old, byProduct, warehouse);
        EXPECT_EQ(warehouseStock(), 58);
        // Orders of the earlier cases are still in the table, so the line is picked by its
        // invoice.
        EXPECT_EQ(scalar("SELECT received_quantity FROM invoice_lines WHERE invoice_id = ?", {id}), 8);

        // Sent again, the same figures move nothing.
        ds().deliveries().updatePurchaseOrderReceivedQuantities(id, old, byProduct, warehouse);
        // The stored figure is now 8, so 8 - 8 = 0 moves, although the old list still says 3 or 0.
        EXPECT_EQ(warehouseStock(), 58);
    }
}

// A product the order does not hold receives nothing and stocks nothing.
TEST_F(DeliveryReceivingTest, AProductNotOnTheOrderIsNotStocked)
{
    const QString tea = addProductRow(QStringLiteral("Tea"), 2.0, QStringLiteral("555"), 30);
    // The tea has its own figure in the warehouse, so stock wrongly added for the stray line would
    // show as 34.
    StockQueries(*db).setDisplayStock(tea, warehouse, 30);
    InvoiceOptions later;
    later.requireReceivingBeforeStocking = true;
    const qint64 id = ds().documents().addInvoice(QDateTime::currentDateTime(), buyer, {line(soap, 10, 1.0)},
                                                  OrderType::purchaseOrder, PaymentStatus::unpaid, later);
    auto stray = line(tea, 4, 2.0);
    stray.receivedQuantity = 4;
    // There is neither an old line nor a stored one to match the tea, so its 4 are left aside, and
    // the soap that is on the order stays unreceived at 50.
    ds().deliveries().updatePurchaseOrderReceivedQuantities(id, {}, {stray}, warehouse);
    EXPECT_EQ(StockQueries(*db).getWarehouseStock(tea, warehouse), 30);
    EXPECT_EQ(warehouseStock(), 50);
}
