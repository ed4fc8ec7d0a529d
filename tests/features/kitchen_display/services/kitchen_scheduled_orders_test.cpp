// Scheduled orders marked for the kitchen on the board of a real file: not
// before their time, on it from their time (and the board reloads then with
// no write to the file), their status kept with the order, and completing
// one carries its ticket on as its document's under the same number; orders
// not marked, or cancelled, never show.
#include "app/features/pos/services/calendar_service.h"
#include "app/features/pos/services/scheduled_order_completion_service.h"
#include "app/features/kitchen_display/services/kitchen_board_controller.h"
#include "app/features/kitchen_display/services/kitchen_orders_service.h"
#include "tests/features/kitchen_display/services/kitchen_orders_fixture.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvo;

namespace {

class KitchenScheduledOrdersTest : public test::KitchenOrdersFixture {
protected:
    void SetUp() override
    {
        KitchenOrdersFixture::SetUp();
        croissant.id = addProductRow(QStringLiteral("Croissant"), 2.5, QStringLiteral("C-1"), 20);
        croissant.name = QStringLiteral("Croissant");
        croissant.price = 2.5;
        croissant.barcode = QStringLiteral("C-1");
    }
    CalendarService::Stored schedule(const QDateTime& when, bool kitchen, OrderType type = OrderType::posOrder)
    {
        OrderEvent order;
        order.title = QStringLiteral("POS Order #1 - Rana");
        order.dateTime = when;
        order.items = {CartItem::make(croissant, 3)};
        order.customer = customer();
        order.orderType = type;
        order.sendToKitchen = kitchen;
        return CalendarService(*db).addOrderEvent(order);
    }
    std::vector<KitchenOrder> board(qint64 now)
    {
        KitchenOrdersService service(db->connection());
        auto orders = service.openOrders(true, now);
        service.loadDetails(orders);
        return orders;
    }

    Product croissant;
};

TEST_F(KitchenScheduledOrdersTest, OnTheBoardFromItsTimeAsOneTicketWithItsDocument)
{
    const QDateTime at = QDateTime::currentDateTime().addSecs(3600);
    const qint64 due = at.toSecsSinceEpoch();
    const auto marked = schedule(at, true);
    (void)schedule(at, false);
    const auto cancelled = schedule(at, true);
    (void)ScheduledOrderCompletionService(*db).cancel(cancelled.id, QStringLiteral("called off"), false);
    KitchenOrdersService service(db->connection());

    EXPECT_TRUE(board(due - 60).empty()) << "not before its time";
    EXPECT_EQ(service.nextScheduledAt(due - 60), due);
    const auto shown = board(due);
    ASSERT_EQ(shown.size(), 1u) << "only the pending order marked for the kitchen";
    EXPECT_EQ(shown[0].id, -marked.id);
    EXPECT_EQ(shown[0].number(), marked.orderNumber);
    EXPECT_EQ(shown[0].status, QStringLiteral("new"));
    ASSERT_EQ(shown[0].lines.size(), 1u);
    EXPECT_EQ(shown[0].lines[0].productName, QStringLiteral("Croissant"));
    EXPECT_EQ(shown[0].lines[0].quantity, 3);
    EXPECT_FALSE(service.nextScheduledAt(due).has_value());

    // The kitchen's step stays with the order, forward only, and goes up with it.
    EXPECT_EQ(service.setStatus(-marked.id, QStringLiteral("preparing")), 1);
    EXPECT_EQ(service.setStatus(-marked.id, QStringLiteral("new")), 0);
    EXPECT_EQ(board(due)[0].status, QStringLiteral("preparing"));
    EXPECT_EQ(scalar("SELECT is_pushed FROM order_events WHERE id = ?", {marked.id}), 0);

    // Completed: the document carries the ticket on, where the kitchen had got with it, under the same number.
    const auto done = ScheduledOrderCompletionService(*db).complete(marked.id, QStringLiteral("Cash"));
    const auto after = board(due);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].id, done.invoiceId);
    EXPECT_EQ(after[0].status, QStringLiteral("preparing"));
    EXPECT_EQ(after[0].number(), marked.orderNumber);
}

// Completed before its time, it reaches the kitchen at once.
TEST_F(KitchenScheduledOrdersTest, CompletedBeforeItsTimeItReachesTheKitchenAtOnce)
{
    const QDateTime at = QDateTime::currentDateTime().addDays(1);
    const auto marked = schedule(at, true, OrderType::salesOrder);
    const auto plain = schedule(at, false);
    const auto done = ScheduledOrderCompletionService(*db).complete(marked.id, QStringLiteral("Cash"));
    (void)ScheduledOrderCompletionService(*db).complete(plain.id, QStringLiteral("Cash"));
    const auto shown = board(QDateTime::currentSecsSinceEpoch());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].id, done.invoiceId);
    EXPECT_EQ(shown[0].status, QStringLiteral("new"));
}

// The board looks again when an order comes due, with nothing written to the file.
TEST_F(KitchenScheduledOrdersTest, TheBoardShowsAnOrderWhenItComesDue)
{
    const auto marked = schedule(QDateTime::currentDateTime().addSecs(2), true);
    auto kitchen = KitchenOrdersService::openUserFile(path);
    KitchenBoardController controller([&]() -> sql::Connection& { return *kitchen; });
    QSignalSpy installed(&controller, &KitchenBoardController::installed);
    controller.start(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return installed.count() > 0; }, 5000));
    EXPECT_TRUE(controller.orders().empty());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !controller.orders().empty() && controller.orders().front().id == -marked.id; }, 15000));
    controller.stop();
}

}  // namespace
