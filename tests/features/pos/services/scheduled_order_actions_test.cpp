// Completing and cancelling scheduled orders through the completion the till
// and the scheduled orders page share, on a real business file: what the
// document carries (discount, session, payment), the cancelled document, and
// an order that is no longer pending.
#include "app/data/queries/warehouse_queries.h"
#include "base/sqlite/connection.h"
#include "app/features/pos/services/calendar_service.h"
#include "app/features/pos/services/scheduled_order_completion_service.h"
#include "app/services/numbering/order_numbers.h"
#include "app/models/business_rule_error.h"
#include "tests/data/data_service/data_service_fixture.h"

#include <algorithm>

namespace orvo {
namespace {

// Stores orders for tomorrow in a seeded database, completes, cancels or postpones them, and
// checks the rows that result. Orders go in through CalendarService, which gives them their number
// and row id; that id is then handed to ScheduledOrderCompletionService. The outcome is read back
// from the invoices, their lines and the order itself. Where a test needs a state the services do
// not produce in one run, such as an order dated yesterday or a sale without its order's mark, it
// edits the row with SQL between storing and completing.
class ScheduledOrderActionsTest : public test::DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        // The row and the in-memory product must agree, because cart lines are built from the
        // in-memory one. It is a copy: a later UPDATE of the products table does not change
        // tea.price.
        tea.id = addProductRow(QStringLiteral("tea"), 4.5, QStringLiteral("T-1"), 10);
        tea.name = QStringLiteral("tea");
        tea.price = 4.5;
        tea.barcode = QStringLiteral("T-1");
        rana = customer();
    }
    // Stores 2 tea at 4.5 for tomorrow and returns the row id. It goes through addOrderEvent
    // rather than a plain insert so that the order holds a number, which several tests read back
    // before completing.
    qint64 store(double discount, OrderType type = OrderType::salesOrder)
    {
        OrderEvent order;
        // The title stays the same whatever type is passed; the tests choose the type through
        // orderType.
        order.title = QStringLiteral("Sales Order #001 - Rana");
        order.dateTime = QDateTime::currentDateTime().addDays(1);
        order.items = {CartItem::make(tea, 2)};
        order.customer = rana;
        order.orderType = type;
        order.orderDiscountPercent = discount;
        return CalendarService(*db).addOrderEvent(order).id;
    }
    // Counts every invoice row, a cancelled document included, so a test can tell that a refused
    // call added nothing.
    qint64 documents() const { return scalar("SELECT COUNT(*) FROM invoices"); }

    Product tea;
    Contact rana;
};

TEST_F(ScheduledOrderActionsTest, TheDocumentCarriesDiscountSessionAndPayment)
{
    struct Case {
        double discount;
        std::optional<double> stored;
        QString method;
        QString status;
    };
    // The first round expects a discount of 0 to come back as null rather than 0.0; the second
    // expects 10 to come back as 10.0.
    const Case cases[] = {{0, std::nullopt, QStringLiteral("Pay Later"), QStringLiteral("unpaid")},
                          {10, 10.0, QStringLiteral("Card"), QStringLiteral("paid")}};
    db->posSessions().insert(db::PosSessionsCompanion::insert(QStringLiteral("session-1"), sql::DateTime::currentDateTime()));
    ScheduledOrderCompletionService service(*db);
    for (const Case& c : cases) {
        const qint64 id = store(c.discount);
        const auto done = service.complete(id, c.method, QStringLiteral("session-1"));
        const auto invoice = *db->invoices().findByKey(done.invoiceId);
        EXPECT_EQ(invoice.orderDiscountPercent, c.stored) << c.discount;
        EXPECT_EQ(invoice.paymentStatus, c.status);
        // "Pay Later" is a choice, not a means of payment: the unpaid document must have no method
        // at all, while the "Card" one must have one.
        EXPECT_EQ(invoice.paymentMethod.has_value(), c.status == QLatin1String("paid"));
        EXPECT_EQ(invoice.posSessionId, QStringLiteral("session-1"));
        // The order takes the same payment status as its document, so the two cannot disagree
        // about whether it was paid.
        EXPECT_EQ(CalendarService(*db).getOrderEvent(id)->paymentStatus, c.status);
    }
}

// A scheduled sales order completed today keeps the sale number its customer
// was given; the till must not hand that number out again the same day.
TEST_F(ScheduledOrderActionsTest, ACompletedOrdersNumberIsNotHandedOutAgainThatDay)
{
    // store() runs inside this expression and its id is not kept, so the next line finds the order
    // again as the highest id.
    const QString held = *CalendarService(*db).getOrderEvent(store(0))->orderNumber;
    const qint64 id = scalar("SELECT MAX(id) FROM order_events");
    const auto done = ScheduledOrderCompletionService(*db).complete(id, QStringLiteral("Cash"));
    EXPECT_EQ(done.orderNumber, held);
    // Both ways of asking for the next number are tried, since either one returning the held
    // number would give two sales the same number.
    EXPECT_NE(OrderNumbers(*db).peek(std::nullopt), held);
    EXPECT_NE(OrderNumbers(*db).allocate(std::nullopt), held);
}

// An order taken on an earlier day keeps the number its customer was given,
// so two tills completing it give their documents one number (the server
// takes one); only where a document of today already carries that number
// (numbers start again every day) is it numbered afresh.
TEST_F(ScheduledOrderActionsTest, AnOrderTakenOnAnEarlierDayKeepsItsNumberUnlessTodayHasIt)
{
    // created_at is written as whole seconds since the epoch, hence the conversion before binding.
    const qint64 yesterday = QDateTime::currentDateTime().addDays(-1).toSecsSinceEpoch();
    // The order of the rounds matters: the second one, where the number is taken, reuses the
    // document that the first one stored.
    for (const bool takenToday : {false, true}) {
        SCOPED_TRACE(takenToday ? "a document of today carries it" : "free today");
        const qint64 id = store(0, OrderType::posOrder);
        // Only the day the order was taken moves back; its scheduled time stays tomorrow. Without
        // this the order would count as taken today and the rule for earlier days would not be
        // reached.
        db->connection().execute("UPDATE order_events SET created_at = ? WHERE id = ?", {yesterday, id});
        // Read before completing, because completing may replace the number on the order itself.
        const QString given = *CalendarService(*db).getOrderEvent(id)->orderNumber;
        if (takenToday) {
            // Today's sale of that number (the first round's document, made an ordinary sale).
            db->connection().execute("UPDATE invoices SET order_number = ?, scheduled_date = NULL "
                                     "WHERE id = (SELECT MAX(id) FROM invoices)",
                                     {given});
        }
        const auto done = ScheduledOrderCompletionService(*db).complete(id, QStringLiteral("Cash"));
        // One comparison covers both rounds: the number must be equal when it is free today and
        // different when a document of today has it.
        EXPECT_EQ(done.orderNumber == given, !takenToday) << done.orderNumber.toStdString();
        // A fresh number is written back to the order too, so order and document still match after
        // renumbering.
        EXPECT_EQ(*CalendarService(*db).getOrderEvent(id)->orderNumber, done.orderNumber);
    }
}

// An order that holds no number of today's is numbered as the document it
// becomes: a sale of the open cash session in the session form, a sales
// order under its kind's letter.
TEST_F(ScheduledOrderActionsTest, AnOrderWithoutTodaysNumberIsNumberedAsItsDocument)
{
    db->posSessions().insert(db::PosSessionsCompanion::insert(QStringLiteral("session-1"), sql::DateTime::currentDateTime()));
    const QString code = OrderNumbers(*db).deviceCode();
    // Both expected numbers end in 001 although the second order is completed after the first: the
    // session form and the order form count separately. With a device code of X they would be
    // X-S01-001 and X-O001.
    const struct Case {
        OrderType type;
        QString expected;
    } cases[] = {
        {OrderType::posOrder, code + QStringLiteral("-S01-001")},
        {OrderType::salesOrder, code + QStringLiteral("-O001")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(orderTypeName(c.type).toStdString());
        const qint64 id = store(0, c.type);
        // Storing the order gave it a number, so it is removed here to make completion choose one.
        db->connection().execute("UPDATE order_events SET order_number = NULL WHERE id = ?", {id});
        const auto done = ScheduledOrderCompletionService(*db).complete(id, QStringLiteral("Cash"), QStringLiteral("session-1"));
        EXPECT_EQ(done.orderNumber, c.expected);
    }
}

TEST_F(ScheduledOrderActionsTest, ASecondCompletionOrACancelAfterItStoresNothing)
{
    ScheduledOrderCompletionService service(*db);
    const qint64 id = store(0);
    const QString number = service.complete(id, QStringLiteral("Cash")).orderNumber;
    // Caught by hand rather than with EXPECT_THROW because the message is checked as well: it must
    // name the number of the document that already exists.
    try {
        (void)service.complete(id, QStringLiteral("Cash"));
        ADD_FAILURE() << "completed twice";
    } catch (const BusinessRuleError& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()),
                  QStringLiteral("This scheduled order was already completed as ") + number);
    }
    // A completed sale is not cancelled beside its document.
    EXPECT_THROW((void)service.cancel(id, {}, true), BusinessRuleError);
    // Still the one document from the first completion. The cancel above asked for a cancelled
    // document, so a late refusal would show up here as a second row.
    EXPECT_EQ(documents(), 1);
    EXPECT_FALSE(CalendarService(*db).getOrderEvent(id)->isCancelled);
}

// Another till's sale of the order arrived before the order's own completion:
// it is not sold again under its number.
TEST_F(ScheduledOrderActionsTest, AnOrderWhoseSaleArrivedFromAnotherTillIsNotSoldAgain)
{
    ScheduledOrderCompletionService service(*db);
    const qint64 id = store(0);
    // The order is read before completion so that its number can be used for the count at the end.
    const OrderEvent order = *CalendarService(*db).getOrderEvent(id);
    (void)service.complete(id, QStringLiteral("Cash"));
    // As pulled: the sale is here, the order still reads pending.
    db->connection().execute("UPDATE order_events SET is_completed = 0 WHERE id = ?", {id});
    // The order's own mark was just cleared, so the refusal has to come from the sale already
    // stored for it.
    EXPECT_THROW((void)service.complete(id, QStringLiteral("Cash")), BusinessRuleError);
    EXPECT_EQ(documents(), 1);
    // Counting by number as well as in total shows that the one document left is the sale under
    // the order's number.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices WHERE order_number = ?", {*order.orderNumber}), 1);
}

// The last argument of cancel() decides whether a document is stored: with false it returns no id
// and adds no invoice, with true it returns the id of the cancelled document. The order is
// cancelled in either case.
TEST_F(ScheduledOrderActionsTest, CancellingStoresTheCancelledDocumentWhenAsked)
{
    ScheduledOrderCompletionService service(*db);
    const qint64 tillCancel = store(0);
    EXPECT_FALSE(service.cancel(tillCancel, QStringLiteral("called"), false).has_value());
    EXPECT_EQ(documents(), 0);

    const qint64 pageCancel = store(0);
    const auto documentId = service.cancel(pageCancel, {}, true);
    // An assertion, not an expectation: the id is dereferenced on the next line.
    ASSERT_TRUE(documentId.has_value());
    const auto invoice = *db->invoices().findByKey(*documentId);
    // The cancelled document is told apart by a suffix on the order type, so code that compares
    // the type with plain "salesOrder" does not match it.
    EXPECT_EQ(invoice.orderType, QStringLiteral("salesOrder_CANCELLED"));
    EXPECT_EQ(invoice.customerId, rana.id);
    const OrderEvent order = *CalendarService(*db).getOrderEvent(pageCancel);
    ASSERT_TRUE(order.orderNumber.has_value());
    EXPECT_EQ(invoice.orderNumber, order.orderNumber) << "the cancelled document keeps the number the customer was given";
    EXPECT_TRUE(order.isCancelled);
    EXPECT_FALSE(order.isCompleted);
    EXPECT_EQ(scalar("SELECT stock_qty FROM products WHERE id = 'p-tea'"), 10) << "a cancelled document moves no stock";
    // A second cancel is refused even though it asks for a document again, so the count below
    // stays at 1.
    EXPECT_THROW((void)service.cancel(pageCancel, {}, true), BusinessRuleError);
    EXPECT_EQ(documents(), 1);
}

TEST_F(ScheduledOrderActionsTest, APackageLineRefreshesItsBaseProductAndAManualFigureStays)
{
    Product box;
    box.id = addProductRow(QStringLiteral("box"), 20, QStringLiteral("B-6"), 0);
    box.name = QStringLiteral("box");
    box.price = 20;
    // One box stands for 6 tea. The box row has no stock of its own, so selling it concerns the
    // stock of tea.
    db->productPackages().insert(db::ProductPackagesCompanion::insert(box.id, tea.id, 6));
    OrderEvent order;
    order.title = QStringLiteral("POS Order #001 - Rana");
    order.dateTime = QDateTime::currentDateTime().addDays(1);
    order.items = {CartItem::make(box, 1)};
    order.customer = rana;
    const qint64 id = CalendarService(*db).addOrderEvent(order).id;
    const auto done = ScheduledOrderCompletionService(*db).complete(id, QStringLiteral("Cash"));
    // tea is not on the order, so it can only appear among the returned figures if completion
    // follows the package to its base product.
    const auto figures = std::find_if(done.stock.begin(), done.stock.end(),
                                      [&](const ProductStockFigures& f) { return f.productId == tea.id; });
    EXPECT_NE(figures, done.stock.end()) << "the base product's figures are refreshed";

    // A hand-set figure is kept; only the displayed one follows the warehouse.
    db->connection().execute("UPDATE products SET stock_qty = 99, stock_manually_adjusted = 1 WHERE id = ?", {tea.id});
    // The same order object is stored again with another line. That makes a second row with its
    // own id; the completed first order is untouched.
    order.items = {CartItem::make(tea, 1)};
    const qint64 second = CalendarService(*db).addOrderEvent(order).id;
    (void)ScheduledOrderCompletionService(*db).complete(second, QStringLiteral("Cash"));
    // The sale of one tea must not turn 99 into 98 or overwrite it with a warehouse figure,
    // because stock_manually_adjusted is set.
    EXPECT_EQ(scalar("SELECT stock_qty FROM products WHERE id = ?", {tea.id}), 99);
}

TEST_F(ScheduledOrderActionsTest, AnOrderIsInvoicedAtThePriceItWasTakenAt)
{
    // Taken at 4.5 (with and without a line discount); the catalogue says 6 by completion day.
    for (const std::optional<double> discount : {std::optional<double>(), std::optional<double>(10.0)}) {
        OrderEvent order;
        order.title = QStringLiteral("POS Order #001 - Rana");
        order.dateTime = QDateTime::currentDateTime().addDays(1);
        auto line = CartItem::make(tea, 2);
        line->discountPercent = discount;
        order.items = {line};
        order.customer = rana;
        const qint64 id = CalendarService(*db).addOrderEvent(order).id;
        // The price changes after the order is stored and before it is completed. It is put back
        // after completion so that the next round starts from 4.5 again.
        db->connection().execute("UPDATE products SET price = 6 WHERE id = ?", {tea.id});
        const auto done = ScheduledOrderCompletionService(*db).complete(id, QStringLiteral("Cash"));
        db->connection().execute("UPDATE products SET price = 4.5 WHERE id = ?", {tea.id});
        const auto lines = db->invoiceLines().select(QStringLiteral("WHERE invoice_id = ?"), {done.invoiceId});
        ASSERT_EQ(lines.size(), 1u);
        // The line's price is the one before its discount: 4.5 in both rounds, not 4.05 in the
        // second. The 10 % is kept in its own column.
        EXPECT_DOUBLE_EQ(lines[0].price, 4.5) << "not the catalogue's 6";
        EXPECT_DOUBLE_EQ(lines[0].discountPercent.value_or(0.0), discount.value_or(0.0));
    }
}

TEST_F(ScheduledOrderActionsTest, AnOptionsSurchargeIsInvoicedOnce)
{
    // The stored unit price already holds the options; the line's options
    // must not add them a second time.
    const SelectedAttributeOption large{QStringLiteral("o-large"), QStringLiteral("Large"), 1.0};
    // One way of pricing a line: its options, discount and typed price go in, and price is the
    // unit price expected on the invoice.
    struct Case {
        const char* name;
        OrderType type;
        const char* label;
        std::vector<SelectedAttributeOption> options;
        std::optional<double> discount;
        std::optional<double> overridePrice;
        double price;
    };
    // tea costs 4.5 and the option adds 1.0, so 5.5 is right and 6.5 would mean it was added
    // twice. A typed price replaces the 4.5 but not the option: 7 + 1 = 8. A purchase stays at its
    // typed 3, with no surcharge.
    const Case cases[] = {
        {"plain", OrderType::posOrder, "POS Order", {}, std::nullopt, std::nullopt, 4.5},
        {"one option", OrderType::posOrder, "POS Order", {large}, std::nullopt, std::nullopt, 5.5},
        {"option and discount", OrderType::posOrder, "POS Order", {large}, 10.0, std::nullopt, 5.5},
        {"option over a typed price", OrderType::salesOrder, "Sales Order", {large}, std::nullopt, 7.0, 8.0},
        {"purchase at its cost", OrderType::purchaseOrder, "Purchase Order", {large}, std::nullopt, 3.0, 3.0},
    };
    for (const Case& c : cases) {
        OrderEvent order;
        order.title = QStringLiteral("%1 #001 - Rana").arg(QString::fromLatin1(c.label));
        order.dateTime = QDateTime::currentDateTime().addDays(1);
        auto line = CartItem::make(tea, 2, c.options);
        line->discountPercent = c.discount;
        line->overridePrice = c.overridePrice;
        order.items = {line};
        order.customer = rana;
        order.orderType = c.type;
        const qint64 id = CalendarService(*db).addOrderEvent(order).id;
        const auto done = ScheduledOrderCompletionService(*db).complete(id, QStringLiteral("Cash"));
        const auto lines = db->invoiceLines().select(QStringLiteral("WHERE invoice_id = ?"), {done.invoiceId});
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_DOUBLE_EQ(lines[0].price, c.price) << c.name;
        // A missing discount and a discount of 0 count as the same here, so the rounds without one
        // pass with either stored.
        EXPECT_DOUBLE_EQ(lines[0].discountPercent.value_or(0.0), c.discount.value_or(0.0)) << c.name;
    }
}

TEST_F(ScheduledOrderActionsTest, AnOrderCompletedOrCancelledMeanwhileIsNotPostponed)
{
    // The page still shows both as pending; the file knows better.
    ScheduledOrderCompletionService service(*db);
    const qint64 completed = store(0);
    (void)service.complete(completed, QStringLiteral("Cash"));
    // Cancelled without a document, so the completed order's invoice is the only one expected at
    // the end.
    const qint64 cancelled = store(0);
    (void)service.cancel(cancelled, {}, false);
    const qint64 rows = scalar("SELECT COUNT(*) FROM order_events");
    // Two days ahead, while store() schedules for one day ahead, so this asks for a real change of
    // date.
    const QDateTime tomorrow = QDateTime::currentDateTime().addDays(2);
    for (const qint64 id : {completed, cancelled}) {
        // Each order is tried with a later day and with a time today, which makes four refusals;
        // neither kind of move may get past the check.
        for (const QDateTime& when : {tomorrow, QDateTime(QDate::currentDate(), QTime(23, 58))}) {
            try {
                (void)CalendarService(*db).postponeOrderEvent(id, when);
                ADD_FAILURE() << "order " << id << " was postponed";
            } catch (const BusinessRuleError& error) {
                EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("cannot be postponed")));
            }
        }
    }
    // Postponing could leave the old row alone and still add a new one, so the number of rows is
    // compared as well as the marks on the completed order.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM order_events"), rows) << "no follow-up order was made";
    EXPECT_TRUE(CalendarService(*db).getOrderEvent(completed)->isCompleted);
    EXPECT_FALSE(CalendarService(*db).getOrderEvent(completed)->isPostponed);
    EXPECT_EQ(documents(), 1);
}

}  // namespace
}  // namespace orvo
