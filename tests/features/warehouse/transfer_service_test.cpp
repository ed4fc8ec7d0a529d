// Transfer orders on a real file: the stock each status step moves, the
// refusals, numbering, cancellation, quick transfers, failures mid-operation
// (nothing stored, nothing moved) and movements from two threads.
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/support/log_capture.h"

#include "app/features/warehouse/services/transfer_service.h"
#include "app/features/warehouse/services/warehouse_stock_service.h"
#include "app/models/business_rule_error.h"
#include "app/data/tables/stock_tables.h"

#include <thread>

using namespace orvo;
using orvo::test::DataServiceFixture;

namespace {

// Each test starts with two warehouses and 100 units of both products at "src", with no stock row
// written for "dst". The helpers go through the real services, so a test reads back what was
// stored and not what a service object remembers.
class TransferServiceTest : public DataServiceFixture {
protected:
    void SetUp() override
    {
        // The base fixture has to run first, because the lines below already use its db.
        DataServiceFixture::SetUp();
        for (const char* w : {"src", "dst"}) {
            // The same text is bound to id, name and code, so the tests can pass "src" and "dst"
            // directly as warehouse ids.
            db->connection().execute("INSERT INTO warehouses (id, name, code) VALUES (?, ?, ?)", {w, w, w});
        }
        product = addProductRow(QStringLiteral("Bolt"), 1.0);
        other = addProductRow(QStringLiteral("Nut"), 1.0);
        setStock(product, QStringLiteral("src"), 100);
        setStock(other, QStringLiteral("src"), 100);
    }

    // A new service is built for every call, so nothing carries over between steps except what is
    // in the database.
    TransferService service() { return TransferService(*db); }
    // This sets an absolute quantity and does not add to the old one: setting 10 after the initial
    // 100 leaves 10.
    void setStock(const QString& p, const QString& w, qint64 q) { WarehouseStockService(*db).updateDisplayStockQuantity(p, w, q); }
    qint64 stockOf(const QString& p, const QString& w) { return WarehouseStockService(*db).getWarehouseStock(p, w); }

    QString draft()
    {
        // The first two arguments, id and transfer number, are left empty for the service to fill
        // in. The id it chose is the return value.
        auto order = db::TransferOrdersCompanion::insert(QString(), QString(), QStringLiteral("src"), QStringLiteral("dst"));
        return service().createTransferOrder(order);
    }
    // The shipped and received figures can be preset, so that a test can start from a line that is
    // already partly handled. The result is the line's key, as lineRow and receiveTransferOrder
    // expect it.
    qint64 addLine(const QString& orderId, const QString& p, qint64 quantity, qint64 shipped = 0, qint64 received = 0)
    {
        auto line = db::TransferOrderLinesCompanion::insert(orderId, p, quantity);
        line.quantityShipped = shipped;
        line.quantityReceived = received;
        return service().addTransferOrderLine(line);
    }
    // Each status is a separate service call. If one is refused, the exception leaves the loop:
    // the later statuses are not tried and the earlier ones stay stored.
    void move(const QString& id, std::initializer_list<const char*> statuses)
    {
        for (const char* s : statuses) service().updateTransferOrderStatus(id, QString::fromLatin1(s));
    }
    // The row must exist, since the result of the lookup is dereferenced without a check.
    db::TransferOrderLine lineRow(qint64 id) { return *db->transferOrderLines().findByKey(id); }
    QString statusOf(const QString& id) { return db->transferOrders().findByKey(id)->status; }

    QString product;
    QString other;
};

// An empty result means that no business rule was broken, so comparing with an empty string
// asserts acceptance. Only BusinessRuleError is caught; a database error passes through and fails
// the test.
QString messageOf(const std::function<void()>& run)
{
    try {
        run();
    } catch (const BusinessRuleError& e) {
        return e.message();
    }
    return {};
}


}  // namespace

TEST_F(TransferServiceTest, ShippingTakesTheShippedUnitsFromTheSource)
{
    const QString id = draft();
    const qint64 fresh = addLine(id, product, 10);
    // Ordered 10 with 7 already entered as shipped: the entered figure wins, so the source goes
    // from 100 to 93. The line above has 0 shipped, which shipping fills with the full 10, giving
    // 90.
    const qint64 partShipped = addLine(id, other, 10, 7);
    move(id, {"requested", "approved", "in_transit"});
    EXPECT_EQ(lineRow(fresh).quantityShipped, 10);
    EXPECT_EQ(lineRow(partShipped).quantityShipped, 7);
    EXPECT_EQ(stockOf(product, QStringLiteral("src")), 90);
    EXPECT_EQ(stockOf(other, QStringLiteral("src")), 93);
    // Units on their way count in neither warehouse; the destination gains them only on receipt.
    EXPECT_EQ(stockOf(product, QStringLiteral("dst")), 0);
    EXPECT_EQ(statusOf(id), QStringLiteral("in_transit"));
    EXPECT_FALSE(db->transferOrders().findByKey(id)->isPushed);
    EXPECT_TRUE(triggers.tables.contains(QStringLiteral("transfer_orders")));
}

TEST_F(TransferServiceTest, ReceivingInFullOrInPartsBooksEveryShippedUnitOnce)
{
    // Received without a partial receipt: the destination gains what was shipped.
    const QString whole = draft();
    const qint64 a = addLine(whole, product, 10);
    // A draft may go straight to "in_transit". Completing after "received" moves no stock, so the
    // destination stays at 10 and does not reach 20.
    move(whole, {"in_transit", "received", "completed"});
    EXPECT_EQ(lineRow(a).quantityReceived, 10);
    EXPECT_EQ(stockOf(product, QStringLiteral("dst")), 10);

    // 6 of 10 arrive, then the rest: the remainder is booked too.
    const QString parts = draft();
    const qint64 b = addLine(parts, other, 10);
    move(parts, {"in_transit"});
    // The receipt maps a line's key to the quantity that arrived.
    ASSERT_TRUE(service().receiveTransferOrder(parts, {{b, 6}}, QStringLiteral("partial_received")));
    EXPECT_EQ(stockOf(other, QStringLiteral("dst")), 6);
    // Only 10 - 6 = 4 units are booked here. Booking the shipped figure again would bring the
    // destination to 16.
    move(parts, {"received"});
    EXPECT_EQ(stockOf(other, QStringLiteral("dst")), 10);
    EXPECT_EQ(lineRow(b).quantityReceived, 10);
    // The source was charged once, at shipping: 100 - 10 = 90. Neither receipt touches it.
    EXPECT_EQ(stockOf(other, QStringLiteral("src")), 90);

    // A second "received" is refused and moves nothing.
    EXPECT_EQ(messageOf([&] { move(parts, {"received"}); }),
              QStringLiteral("Invalid status transition from received to received"));
    EXPECT_EQ(stockOf(other, QStringLiteral("dst")), 10);
}

TEST_F(TransferServiceTest, CancellingGivesBackWhatTheStatusHadMoved)
{
    const QString shipped = draft();
    addLine(shipped, product, 10);
    move(shipped, {"in_transit"});
    // Notes are written past the service so that the cancellation has text to append to.
    db->connection().execute("UPDATE transfer_orders SET notes = 'fragile' WHERE id = ?", {shipped});
    EXPECT_TRUE(service().cancelTransferOrder(shipped, QStringLiteral("wrong truck")));
    // Shipping had taken the source to 90; cancelling puts the 10 back.
    EXPECT_EQ(stockOf(product, QStringLiteral("src")), 100);
    EXPECT_EQ(db->transferOrders().findByKey(shipped)->notes, QStringLiteral("fragile\nCancelled: wrong truck"));
    EXPECT_EQ(statusOf(shipped), QStringLiteral("cancelled"));

    const QString plain = draft();
    addLine(plain, product, 10);
    EXPECT_TRUE(service().cancelTransferOrder(plain, QStringLiteral("x")));
    // A draft has moved nothing, so there is nothing to give back. Returning the line's quantity
    // regardless would leave 110.
    EXPECT_EQ(stockOf(product, QStringLiteral("src")), 100);
    // The line break is written even when there were no notes before the reason.
    EXPECT_EQ(db->transferOrders().findByKey(plain)->notes, QStringLiteral("\nCancelled: x"));

    const QString partial = draft();
    const qint64 line = addLine(partial, product, 10);
    move(partial, {"in_transit"});
    (void)service().receiveTransferOrder(partial, {{line, 4}}, QStringLiteral("partial_received"));
    // Once a part has arrived, cancelling is refused, and with a message of its own instead of the
    // general one about transitions. The 4 units received stay at the destination.
    EXPECT_EQ(messageOf([&] { service().cancelTransferOrder(partial, QStringLiteral("late")); }),
              QStringLiteral("Cannot cancel transfer order with status: partial_received"));
    EXPECT_EQ(statusOf(partial), QStringLiteral("partial_received"));
    EXPECT_EQ(stockOf(product, QStringLiteral("dst")), 4);
}

TEST_F(TransferServiceTest, RefusedMovesWriteNothing)
{
    const QString id = draft();
    addLine(id, product, 10);
    move(id, {"requested"});
    // The whole row is kept, so that a change to any column by the refused move shows up, not just
    // one to the status.
    const auto before = *db->transferOrders().findByKey(id);
    // A draft may skip the approval steps, but an order that was requested must be approved before
    // it ships.
    EXPECT_EQ(messageOf([&] { move(id, {"in_transit"}); }),
              QStringLiteral("Invalid status transition from requested to in_transit"));
    EXPECT_EQ(*db->transferOrders().findByKey(id), before);
    EXPECT_EQ(stockOf(product, QStringLiteral("src")), 100);

    // "draft" straight to "received" would add stock taken from nowhere.
    const QString skip = draft();
    addLine(skip, product, 3);
    EXPECT_EQ(messageOf([&] { move(skip, {"received"}); }),
              QStringLiteral("Invalid status transition from draft to received"));
    EXPECT_EQ(stockOf(product, QStringLiteral("dst")), 0);

    // The status table does not know "shipped", so it can only be put there by direct SQL. The
    // loop below checks that no listed move leads out of such a status.
    db->connection().execute("UPDATE transfer_orders SET status = 'shipped' WHERE id = ?", {skip});
    for (const QString& to : {QStringLiteral("cancelled"), QStringLiteral("received"), QStringLiteral("in_transit")}) {
        // The temporary byte array lives until the end of the full expression, so the pointer
        // passed to move stays valid for the whole call.
        EXPECT_FALSE(messageOf([&] { move(skip, {to.toLatin1().constData()}); }).isEmpty()) << to.toStdString();
    }
    EXPECT_EQ(messageOf([&] { move(QStringLiteral("nope"), {"requested"}); }), QStringLiteral("Transfer order not found"));
    // Setting deleted_at keeps the row in the table, yet the service must treat the order as not
    // found, both for cancelling and for adding lines.
    db->connection().execute("UPDATE transfer_orders SET deleted_at = 1 WHERE id = ?", {id});
    EXPECT_EQ(messageOf([&] { service().cancelTransferOrder(id, QStringLiteral("r")); }),
              QStringLiteral("Transfer order not found"));
    EXPECT_EQ(messageOf([&] { addLine(id, product, 1); }), QStringLiteral("Transfer order not found"));
}

TEST_F(TransferServiceTest, CreationChecksNumbersAndWarns)
{
    auto same = db::TransferOrdersCompanion::insert(QString(), QString(), QStringLiteral("src"), QStringLiteral("src"));
    EXPECT_EQ(messageOf([&] { (void)service().createTransferOrder(same); }),
              QStringLiteral("Source and destination warehouses must be different"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM transfer_orders"), 0);

    QString last;
    for (int i = 0; i < 4; ++i) last = draft();
    // The deleted order still counts for numbering. With four rows stored the next number ends in
    // 5; counting only the three remaining ones would give 4 a second time.
    db->connection().execute("UPDATE transfer_orders SET deleted_at = 1 WHERE id = ?", {last});
    const QString fifth = draft();
    const QString number = db->transferOrders().findByKey(fifth)->transferNumber;
    EXPECT_TRUE(number.startsWith(QStringLiteral("TRF-"))) << number.toStdString();
    EXPECT_TRUE(number.endsWith(QStringLiteral("-5"))) << number.toStdString();

    // A number supplied by the caller is kept as it is.
    auto named = db::TransferOrdersCompanion::insert(QString(), QStringLiteral("T-1"), QStringLiteral("src"),
                                                     QStringLiteral("dst"));
    EXPECT_EQ(db->transferOrders().findByKey(service().createTransferOrder(named))->transferNumber,
              QStringLiteral("T-1"));

    // The capture has to exist before the line is added, because the warning is logged during that
    // call.
    test::LogCapture log;
    setStock(product, QStringLiteral("src"), 10);
    // A shortage at the source is only a warning: the line for 12 is stored although 10 are there.
    const qint64 line = addLine(fifth, product, 12);
    EXPECT_EQ(lineRow(line).quantity, 12);
    EXPECT_TRUE(log.text().contains(QStringLiteral("Insufficient stock in source warehouse: 10 < 12")));

    const auto history = service().getTransferHistory();
    // Four drafts less the deleted one, plus the fifth and the named order, make 5. The order
    // created last comes first.
    EXPECT_EQ(history.size(), 5u);
    EXPECT_EQ(history.front().transferNumber, QStringLiteral("T-1"));
}

// A line's figures are 32-bit integers on the server: a larger one could never be sent.
TEST_F(TransferServiceTest, LinesBeyondWhatTheServerHoldsAreRefused)
{
    constexpr qint64 largest = 2147483647;
    struct Case {
        qint64 quantity, shipped, received;
        bool taken;
    };
    // The limit itself is accepted and one more is refused, with shipped and received checked as
    // well as quantity. The last case is -2147483648: a negative figure of that size is refused
    // too. The sums are done in 64 bits, so they do not overflow.
    const Case cases[] = {
        {largest, 0, 0, true},
        {largest + 1, 0, 0, false},
        {5, largest + 1, 0, false},
        {5, 0, -largest - 1, false},
    };
    const QString id = draft();
    for (const Case& c : cases) {
        // Counted anew for each case, because the accepted first case adds a line that the later
        // ones must find unchanged.
        const qint64 lines = scalar("SELECT COUNT(*) FROM transfer_order_lines");
        const QString message = messageOf([&] { (void)addLine(id, product, c.quantity, c.shipped, c.received); });
        EXPECT_EQ(message, c.taken ? QString() : QStringLiteral("The quantity is too large")) << c.quantity;
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM transfer_order_lines"), lines + (c.taken ? 1 : 0)) << c.quantity;
    }
    // The draft above is already stored, so the comparison is with this count and not with zero.
    const qint64 orders = scalar("SELECT COUNT(*) FROM transfer_orders");
    EXPECT_EQ(messageOf([&] {
                  (void)service().quickTransfer(QStringLiteral("src"), QStringLiteral("dst"), product, largest + 1,
                                                QStringLiteral("r"));
              }),
              QStringLiteral("The quantity is too large"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM transfer_orders"), orders) << "nothing of it stays";
    EXPECT_EQ(stockOf(product, QStringLiteral("src")), 100);
}

TEST_F(TransferServiceTest, QuickTransferRunsThroughToCompleted)
{
    const QString id = service().quickTransfer(QStringLiteral("src"), QStringLiteral("dst"), product, 5,
                                               QStringLiteral("Quick transfer"));
    const auto order = *db->transferOrders().findByKey(id);
    EXPECT_EQ(order.status, QStringLiteral("completed"));
    EXPECT_EQ(order.transferType, QStringLiteral("standard"));
    EXPECT_EQ(order.reason, QStringLiteral("Quick transfer"));
    const auto lines = service().getTransferOrderLines(id);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].quantity, 5);
    // A quick transfer passes through shipping and receipt, so both figures on the line end up
    // equal to the quantity.
    EXPECT_EQ(lines[0].quantityShipped, 5);
    EXPECT_EQ(lines[0].quantityReceived, 5);
    EXPECT_EQ(stockOf(product, QStringLiteral("src")), 95);
    EXPECT_EQ(stockOf(product, QStringLiteral("dst")), 5);
}

TEST_F(TransferServiceTest, AFailureMidOperationLeavesNothingBehind)
{
    // The third line of a create fails: no order, no line; a retry makes one order.
    db->connection().exec(
        "CREATE TRIGGER fail_third BEFORE INSERT ON transfer_order_lines "
        "WHEN (SELECT COUNT(*) FROM transfer_order_lines) >= 2 BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    // The lines below carry an empty order id, as the order has none yet;
    // createTransferOrderWithLines has to supply it.
    auto order = db::TransferOrdersCompanion::insert(QString(), QString(), QStringLiteral("src"), QStringLiteral("dst"));
    const std::vector<db::TransferOrderLinesCompanion> lines{
        db::TransferOrderLinesCompanion::insert(QString(), product, 1),
        db::TransferOrderLinesCompanion::insert(QString(), other, 2),
        db::TransferOrderLinesCompanion::insert(QString(), product, 3)};
    // The trigger lets two lines in and aborts the third. The zero counts below therefore show
    // that rows already written were rolled back along with the order.
    EXPECT_ANY_THROW((void)service().createTransferOrderWithLines(order, lines));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM transfer_orders"), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM transfer_order_lines"), 0);
    db->connection().exec("DROP TRIGGER fail_third");
    const QString id = service().createTransferOrderWithLines(order, lines);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM transfer_orders"), 1);
    EXPECT_EQ(service().getTransferOrderLines(id).size(), 3u);

    // The stock step fails after the status was written: the status stays as it was.
    db->connection().exec(
        "CREATE TRIGGER fail_stock BEFORE UPDATE ON warehouse_stock BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    EXPECT_ANY_THROW(move(id, {"in_transit"}));
    // Here the order and its line are created before the stock step fails, so the count of 1 below
    // shows that they were undone too.
    EXPECT_ANY_THROW((void)service().quickTransfer(QStringLiteral("src"), QStringLiteral("dst"), product, 5, {}));
    EXPECT_EQ(statusOf(id), QStringLiteral("draft"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM transfer_orders"), 1);
    db->connection().exec("DROP TRIGGER fail_stock");
    EXPECT_EQ(stockOf(product, QStringLiteral("src")), 100);
    move(id, {"in_transit"});
    // The product is on two of the three lines, with 1 and 3 units: 100 - 4 = 96.
    EXPECT_EQ(stockOf(product, QStringLiteral("src")), 96);
}

TEST_F(TransferServiceTest, TransfersAndSalesFromTwoThreadsLoseNoMovement)
{
    // 1000 transferred and 1000 sold leave 100, so the stock never runs short on the way.
    setStock(product, QStringLiteral("src"), 2100);
    db.reset();  // each thread opens its own connection
    auto transfers = [this] {
        auto own = AppDatabase::open(path);
        TransferService transfer(*own);
        for (int i = 0; i < 1000; ++i) {
            (void)transfer.quickTransfer(QStringLiteral("src"), QStringLiteral("dst"), product, 1, QStringLiteral("q"));
        }
        own->connection().close();
    };
    auto sales = [this] {
        auto own = AppDatabase::open(path);
        WarehouseStockService stock(*own);
        // Both threads change the same stock row. If one wrote back a value read before the
        // other's change, a unit would be lost and the source would end above 100.
        for (int i = 0; i < 1000; ++i) stock.addToDisplayStock(product, QStringLiteral("src"), -1);
        own->connection().close();
    };
    std::thread first(transfers);
    std::thread second(sales);
    // Both threads must have finished before the database is reopened and read, and they use this
    // fixture's members until then.
    first.join();
    second.join();
    db = AppDatabase::open(path);
    EXPECT_EQ(stockOf(product, QStringLiteral("src")), 100);
    EXPECT_EQ(stockOf(product, QStringLiteral("dst")), 1000);
}

// A receive dialog opened while the order was in transit and saved after a
// partial receipt of it: its totals would be written over the first receipt
// with no stock behind them (the line said 10 arrived, the destination had 6).
TEST_F(TransferServiceTest, AReceiptOverAnEarlierPartialOneIsRefused)
{
    const QString parts = draft();
    const qint64 b = addLine(parts, other, 10);
    move(parts, {"in_transit"});
    ASSERT_TRUE(service().receiveTransferOrder(parts, {{b, 6}}, QStringLiteral("partial_received")));
    // Both statuses are tried, since a receipt entered under either could replace the 6 already
    // booked.
    for (const char* status : {"received", "partial_received"}) {
        SCOPED_TRACE(status);
        const QString message =
            messageOf([&] { service().receiveTransferOrder(parts, {{b, 10}}, QString::fromLatin1(status)); });
        EXPECT_FALSE(message.isEmpty());
        EXPECT_EQ(lineRow(b).quantityReceived, 6);
        EXPECT_EQ(statusOf(parts), QStringLiteral("partial_received"));
        EXPECT_EQ(stockOf(other, QStringLiteral("dst")), 6);
    }
    // The refusals changed nothing, so the same call can be repeated to check the exact text.
    EXPECT_EQ(messageOf([&] { service().receiveTransferOrder(parts, {{b, 10}}, QStringLiteral("received")); }),
              QStringLiteral("This transfer is no longer in transit (its status is partial_received)"));
    // Receive All books the rest, once.
    move(parts, {"received"});
    // The remainder is worked out from the line: 10 shipped less 6 received gives 4. Had a refused
    // receipt left 10 on the line, nothing would be added and the destination would stay at 6.
    EXPECT_EQ(stockOf(other, QStringLiteral("dst")), 10);
    EXPECT_EQ(stockOf(other, QStringLiteral("src")), 90);
}
