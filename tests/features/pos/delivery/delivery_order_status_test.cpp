// Packed and delivered through the delivery order service on a real file: the
// lines leave the shelf once whichever of the two comes first, a later change
// moves only the status, each change marks the row for sync and asks for an
// invoice sync, and the data service's errors reach the caller.
#include "app/data/queries/stock_queries.h"
#include "app/data/queries/warehouse_queries.h"
#include "app/features/pos/services/delivery_order_service.h"
#include "app/models/business_rule_error.h"
#include "tests/data/data_service/data_service_fixture.h"

#include <QFuture>

namespace orvo {
namespace {

// Each test starts with two products at 40 on the shelf of the default warehouse and a buyer.
// Orders are made through the data service, changed through the delivery order service, and then
// read back from the database, so the checks see what was really stored.
class DeliveryOrderStatusTest : public test::DataServiceFixture {
protected:
    void SetUp() override
    {
        // The base set-up goes first, because the lines below already use its db.
        DataServiceFixture::SetUp();
        tea = addProductRow(QStringLiteral("Tea"), 4.0, QStringLiteral("111"), 40);
        cups = addProductRow(QStringLiteral("Cups"), 2.0, QStringLiteral("222"), 40);
        buyer = customer();
        // The warehouse id must be known before the shelf stock is set, and stock() later reads
        // from the same warehouse.
        warehouse = WarehouseQueries(*db).getDefaultWarehouse().id;
        StockQueries(*db).setDisplayStock(tea, warehouse, 40);
        StockQueries(*db).setDisplayStock(cups, warehouse, 40);
    }
    // An order for 3 Tea and 5 Cups, stored with the given status. The returned id is the
    // invoice's, which the other helpers look up as invoice_id, not the id of the delivery row.
    qint64 deliveryOrder(DeliveryStatus status = DeliveryStatus::new_)
    {
        DeliveryOrder details;
        details.deliveryType = DeliveryType::normal;
        details.deliveryStatus = status;
        return ds().documents().createInvoiceWithDeliveryOrder(
            buyer, QDateTime::currentDateTime(), details, {line(tea, 3, 4.0), line(cups, 5, 2.0)}, std::nullopt,
            std::nullopt, OrderType::deliveryOrder, QStringLiteral("COD"), PaymentStatus::unpaid);
    }
    // Puts the row in the state after a sync and forgets the triggers recorded so far. Without
    // this, the marks left by creating the order could pass for the work of the status change
    // under test.
    void markPushed(qint64 id)
    {
        db->connection().execute("UPDATE delivery_orders SET is_pushed = 1 WHERE invoice_id = ?", {id});
        triggers.tables.clear();
    }
    // The future must be finished before it is waited for, since waiting first would hide a write
    // still under way. waitForFinished() then rethrows an error held in the future. A failed
    // ASSERT leaves only this helper, not the calling test.
    static void finish(QFuture<void> future)
    {
        ASSERT_TRUE(future.isFinished()) << "the write is done when the call returns";
        future.waitForFinished();
    }
    // Tea first, then Cups, read afresh from the database at each call.
    std::pair<qint64, qint64> stock()
    {
        StockQueries q(*db);
        return {q.getWarehouseStock(tea, warehouse), q.getWarehouseStock(cups, warehouse)};
    }
    // Gives an empty text when the query finds no value, so a missing row fails a comparison with
    // a status name.
    QString status(qint64 id)
    {
        const auto v = db->connection().queryValue("SELECT delivery_status FROM delivery_orders WHERE invoice_id = ?",
                                                   {id});
        return v ? v->text() : QString();
    }

    QString tea, cups, warehouse;
    Contact buyer;
};

// Each case makes its own order, runs the steps on it and compares stock and status at the end. 40
// less 3 Tea is 37 and 40 less 5 Cups is 35, however many steps follow.
TEST_F(DeliveryOrderStatusTest, LinesLeaveTheShelfOnceWhicheverStatusComesFirst)
{
    enum class Step { pack, deliver };
    struct Case {
        const char* name;
        DeliveryStatus start;
        std::vector<Step> steps;
        std::pair<qint64, qint64> stockAfter;
        const char* statusAfter;
    };
    // The stock after is the same in every case; only the path to it differs. A repeated pack
    // takes nothing more, and an order stored as delivered can be packed: its status goes back to
    // "packed" while the shelf stays as it is.
    const std::vector<Case> cases = {
        {"pack a new one", DeliveryStatus::new_, {Step::pack}, {37, 35}, "packed"},
        {"pack, then deliver", DeliveryStatus::new_, {Step::pack, Step::deliver}, {37, 35}, "delivered"},
        {"deliver a new one", DeliveryStatus::new_, {Step::deliver}, {37, 35}, "delivered"},
        {"pack twice", DeliveryStatus::new_, {Step::pack, Step::pack}, {37, 35}, "packed"},
        {"pack one stored packed", DeliveryStatus::packed, {Step::pack}, {37, 35}, "packed"},
        {"pack one stored delivered", DeliveryStatus::delivered, {Step::pack}, {37, 35}, "packed"},
        {"deliver one stored packed", DeliveryStatus::packed, {Step::deliver}, {37, 35}, "delivered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The shelf is filled again for each case. Otherwise the second would start from 37 and 35
        // and end at 34 and 30.
        StockQueries(*db).setDisplayStock(tea, warehouse, 40);
        StockQueries(*db).setDisplayStock(cups, warehouse, 40);
        // One stored packed or delivered has left the shelf as it was stored.
        const qint64 id = deliveryOrder(c.start);
        for (const Step step : c.steps) {
            // Done before every step, not once per case, so a second step must clear is_pushed and
            // fire the trigger by itself, even when the status stays the same.
            markPushed(id);
            DeliveryOrderService service(*db);
            finish(step == Step::pack ? service.markAsPacked(id) : service.markAsDelivered(id));
            EXPECT_EQ(scalar("SELECT is_pushed FROM delivery_orders WHERE invoice_id = ?", {id}), 0);
            EXPECT_TRUE(triggers.tables.contains(QStringLiteral("delivery_orders")));
        }
        EXPECT_EQ(stock(), c.stockAfter);
        EXPECT_EQ(status(id), QString::fromLatin1(c.statusAfter));
    }
}

// The stock is noted once the documents exist, so the last checks show what the failing calls
// changed: nothing.
TEST_F(DeliveryOrderStatusTest, FailuresReachTheCaller)
{
    const qint64 cancelled = ds().documents().addCancelledInvoice(QDateTime::currentDateTime(), buyer,
                                                                  {line(tea, 3, 4.0)}, OrderType::deliveryOrder);
    // The cancelled invoice gets a delivery row with the default status, so the refusal comes from
    // the cancelled document and not from a missing row.
    ds().deliveries().createDeliveryOrder(cancelled, DeliveryOrder{});
    // A document whose delivery row is missing: nothing would be written.
    const qint64 bare = ds().documents().createInvoiceWithDeliveryOrder(
        buyer, QDateTime::currentDateTime(), DeliveryOrder{}, {line(tea, 3, 4.0)}, std::nullopt, std::nullopt,
        OrderType::deliveryOrder, QStringLiteral("COD"), PaymentStatus::unpaid);
    db->connection().execute("DELETE FROM delivery_orders WHERE invoice_id = ?", {bare});
    const auto before = stock();

    DeliveryOrderService service(*db);
    // The wait is inside the macro, so an error counts whether the call throws it at once or the
    // future carries it.
    EXPECT_ANY_THROW(service.markAsPacked(cancelled).waitForFinished());
    EXPECT_ANY_THROW(service.markAsDelivered(cancelled).waitForFinished());
    try {
        service.markAsDelivered(bare).waitForFinished();
        // Without this line a call that returned normally would pass the test unnoticed.
        ADD_FAILURE() << "a missing delivery row was reported as delivered";
    } catch (const BusinessRuleError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Delivery order not found for invoice: %1").arg(bare));
    }
    EXPECT_ANY_THROW(service.markAsPacked(99999).waitForFinished());
    EXPECT_EQ(stock(), before);
    EXPECT_EQ(status(cancelled), QStringLiteral("new"));
}

}  // namespace
}  // namespace orvo
