// The till's scheduled orders on a real business file: scheduling a tab
// stores one order and empties the tab; completing stores the document with
// its products, prices, stock and payment, together with the order's marks
// or not at all; cancelling stores no document; older rows without product
// ids still complete.
#include "app/data/queries/planning_queries.h"
#include "app/services/numbering/order_numbers.h"
#include "app/data/queries/stock_queries.h"
#include "app/data/queries/warehouse_queries.h"
#include "base/sqlite/connection.h"
#include "app/features/pos/services/calendar_service.h"
#include "app/features/pos/services/cart_tabs.h"
#include "app/features/pos/services/draft_cart_service.h"
#include "app/features/pos/services/scheduled_order_service.h"
#include "app/models/business_rule_error.h"
#include "tests/data/data_service/data_service_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace orvo {
namespace {

// Takes orders along the till's path: schedule() fills the active cart tab, scheduleTab() turns it
// into a stored order, and complete() or cancel() ends it. Results are read from the invoices,
// their lines, the warehouse stock and the order itself. The objects build on each other, drafts
// first, then tabs, then the service, and are released in reverse. Tests that need rows the till
// would not write insert them directly through PlanningQueries.
class ScheduledOrderServiceTest : public test::DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        // Has to be known before the products are made, because product() sets their stock in this
        // warehouse.
        warehouse = WarehouseQueries(*db).getDefaultWarehouse().id;
        tea = product(QStringLiteral("tea"), 4.5, QStringLiteral("T-1"));
        // cake has no barcode on purpose: the test of older rows needs one product that can be
        // found by barcode and one that cannot.
        cake = product(QStringLiteral("cake"), 5, std::nullopt);
        drafts = std::make_unique<DraftCartService>(path);
        tabs = std::make_unique<CartTabs>(*drafts);
        auto restored = tabs->restoreDrafts({}, {});
        // Waits up to 30 seconds while still processing events, so that restoring can finish if it
        // depends on the event loop. Tabs are looked at only after that.
        EXPECT_TRUE(QTest::qWaitFor([&] { return restored.isFinished(); }, 30000));
        // The tests write straight into the active tab, so there must be one even when no draft
        // was restored.
        if (!tabs->active()) tabs->createNewSession();
        service = std::make_unique<ScheduledOrderService>(*db, *tabs);
        rana = customer();
    }
    void TearDown() override
    {
        // The service was built on the tabs and the tabs on the drafts, so they go in the opposite
        // order, before the base class takes down what they all rest on.
        service.reset();
        tabs.reset();
        drafts.reset();
        DataServiceFixture::TearDown();
    }
    // Cost is half the price, which gives tea 2.25 and cake 2.5; the purchase test relies on these
    // figures.
    Product product(const QString& name, double price, std::optional<QString> barcode)
    {
        Product p;
        p.id = addProductRow(name, price, barcode, 10);
        p.name = name;
        p.price = price;
        p.cost = price / 2;
        p.barcode = barcode;
        // Sets the warehouse figure as well as the one on the product row, because stockOf() reads
        // the warehouse.
        StockQueries(*db).setDisplayStock(p.id, warehouse, 10);
        return p;
    }
    // The active tab with 2 tea and 1 cake for tomorrow, scheduled.
    qint64 schedule(OrderType type, std::optional<Contact> who = std::nullopt)
    {
        // The tab is a handle, not a copy: filling it here changes the tab that the service then
        // empties.
        const CartTab tab = tabs->active();
        tab->cart = {CartItem::make(tea, 2), CartItem::make(cake, 1)};
        tab->orderType = type;
        tab->customer = who ? who : std::optional<Contact>(rana);
        const auto stored = service->scheduleTab(tab, QStringLiteral("001"), tomorrow);
        EXPECT_TRUE(stored.has_value());
        // 0 stands for nothing stored. The expectation above has already reported it, and the test
        // goes on.
        return stored ? stored->id : 0;
    }
    qint64 stockOf(const Product& p) { return StockQueries(*db).getWarehouseStock(p.id, warehouse); }
    qint64 documents() const { return scalar("SELECT COUNT(*) FROM invoices"); }
    // Sorted by id, so the lines come back in the order they were stored: with schedule(), tea is
    // first and cake second.
    [[nodiscard]] std::vector<db::InvoiceLine> linesOf(qint64 invoiceId) const
    {
        return db->invoiceLines().select(QStringLiteral("WHERE invoice_id = ? ORDER BY id"), {invoiceId});
    }
    // Makes LBP the main currency at 89,500 to the dollar, with 10 % tax added on top. When it is
    // called matters: before scheduling, the order is taken in LBP; between scheduling and
    // completing, the currency changes under a stored order.
    static void lbp()
    {
        MoneySettings::update([](MoneySettings& m) {
            m.mainCurrency = QStringLiteral("LBP");
            m.exchangeRate = 89500;
            m.taxPercentage = 10;
            m.taxIncluded = false;
        });
    }

    QString warehouse;
    Product tea, cake;
    Contact rana;
    // Fixed once for each test, so the time an order was scheduled for can be compared with what
    // was stored.
    QDateTime tomorrow = QDateTime::currentDateTime().addDays(1);
    std::unique_ptr<DraftCartService> drafts;
    std::unique_ptr<CartTabs> tabs;
    std::unique_ptr<ScheduledOrderService> service;
};

TEST_F(ScheduledOrderServiceTest, SchedulingATabStoresOneOrderAndEmptiesTheTabItKeepsOpen)
{
    const CartTab tab = tabs->active();
    tab->cart = {CartItem::make(tea, 2), CartItem::make(cake, 1)};
    // Makes the tab worth 2 x 4.5 + 6 = 15. Less the 10 % discount that is 13.5, and with 10 % tax
    // 14.85, the total checked below.
    tab->cart[1]->overridePrice = 6.0;
    tab->orderType = OrderType::salesOrder;
    tab->customer = rana;
    tab->orderDiscountPercent = 10;
    tab->orderNote = QStringLiteral("ring twice");
    tab->scheduledTime = tomorrow;
    // Taken before scheduling, to show that the tab is emptied in place rather than closed or
    // replaced.
    const int open = static_cast<int>(tabs->sessions().size());

    const auto stored = service->scheduleTab(tab, QStringLiteral("001"), tomorrow);
    ASSERT_TRUE(stored.has_value());
    // The "001" passed in is not used bare: the title puts the device code in front of it.
    EXPECT_EQ(stored->title, QStringLiteral("Sales Order #%1-001 - Rana").arg(OrderNumbers(*db).deviceCode()));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM order_events"), 1);
    EXPECT_EQ(documents(), 0) << "a scheduled order is not a document yet";
    EXPECT_EQ(stockOf(tea), 10);

    EXPECT_EQ(static_cast<int>(tabs->sessions().size()), open);
    EXPECT_EQ(tabs->active(), tab);
    EXPECT_TRUE(tab->cart.empty());
    EXPECT_FALSE(tab->customer || tab->orderDiscountPercent || tab->orderNote || tab->scheduledTime);
    // The type goes back to a plain sale too; otherwise the next customer's cart would start as a
    // sales order.
    EXPECT_EQ(tab->orderType, OrderType::posOrder);

    const OrderEvent order = *CalendarService(*db).getOrderEvent(stored->id);
    EXPECT_EQ(order.effectiveOrderType(), OrderType::salesOrder);
    // What its pages show and completing it charges: 15.00 less 10 %, 10 % tax on top.
    EXPECT_DOUBLE_EQ(order.total, 14.85);
    EXPECT_EQ(order.orderDiscountPercent, 10);
    EXPECT_EQ(order.notes, QStringLiteral("ring twice"));
    EXPECT_EQ(order.description, QStringLiteral("Sales Order scheduled for later completion"));
    // Compared in whole seconds, so a fraction of a second lost in storage does not matter.
    EXPECT_EQ(order.dateTime.toSecsSinceEpoch(), tomorrow.toSecsSinceEpoch());
    ASSERT_EQ(order.items.size(), 2u);
    EXPECT_EQ(order.items[0]->product.id, tea.id);
    EXPECT_EQ(order.items[1]->product.id, cake.id);

    // scheduleTab() was called without its last argument, so the order must not be marked for the
    // kitchen.
    EXPECT_FALSE(order.sendToKitchen);

    // An empty tab stores nothing.
    EXPECT_FALSE(service->scheduleTab(tab, QStringLiteral("002"), tomorrow).has_value());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM order_events"), 1);

    // Marked for the kitchen, a sale keeps the mark; a purchase order never goes to the kitchen.
    for (const OrderType type : {OrderType::posOrder, OrderType::purchaseOrder}) {
        // Refilled in each round, since scheduling has emptied the tab.
        tab->cart = {CartItem::make(tea, 1)};
        tab->customer = rana;
        tab->orderType = type;
        const auto kitchen = service->scheduleTab(tab, QStringLiteral("003"), tomorrow, true);
        ASSERT_TRUE(kitchen.has_value());
        EXPECT_EQ(CalendarService(*db).getOrderEvent(kitchen->id)->sendToKitchen, type == OrderType::posOrder);
    }
}

TEST_F(ScheduledOrderServiceTest, PayLaterStoresAnUnpaidDocumentWithTheProductsAndTheirStock)
{
    const qint64 id = schedule(OrderType::salesOrder);
    // Written in lower case on purpose: the choice to pay later is recognised whatever its case.
    const auto done = service->complete(id, QStringLiteral("pay later"), std::nullopt);

    const auto invoice = *db->invoices().findByKey(done.invoiceId);
    EXPECT_EQ(done.type, OrderType::salesOrder);
    EXPECT_EQ(invoice.orderType, QStringLiteral("salesOrder"));
    EXPECT_EQ(invoice.paymentStatus, QStringLiteral("unpaid"));
    // An unpaid document has neither a method nor an amount paid; the text "pay later" must not
    // end up as its payment method.
    EXPECT_FALSE(invoice.paymentMethod.has_value());
    EXPECT_DOUBLE_EQ(invoice.amountPaid, 0.0);
    EXPECT_EQ(invoice.customerId, *rana.id);
    EXPECT_EQ(invoice.scheduledDate->toSecsSinceEpoch(), tomorrow.toSecsSinceEpoch());
    const auto lines = linesOf(done.invoiceId);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].productId, tea.id);
    EXPECT_EQ(lines[1].productId, cake.id);
    // From 10 each, 2 tea and 1 cake are gone. Stock was still whole after scheduling; it moves on
    // completion.
    EXPECT_EQ(stockOf(tea), 8);
    EXPECT_EQ(stockOf(cake), 9);
    ASSERT_FALSE(done.stock.empty());

    const OrderEvent order = *CalendarService(*db).getOrderEvent(id);
    EXPECT_TRUE(order.isCompleted);
    EXPECT_EQ(order.paymentStatus, QStringLiteral("unpaid"));
    // Completion adds to the order's description: a bracketed part, then "Completed" on the same
    // line.
    EXPECT_TRUE(order.description.contains(QStringLiteral("] Completed\n")));
    // Completed once: a second completion stores nothing.
    EXPECT_THROW((void)service->complete(id, QStringLiteral("Cash"), std::nullopt), BusinessRuleError);
    EXPECT_EQ(documents(), 1);
}

TEST_F(ScheduledOrderServiceTest, APaidOrderStoresItsTotalAsPaidUnderItsOwnNumber)
{
    const qint64 id = schedule(OrderType::posOrder);
    const auto done = service->complete(id, QStringLiteral("Cash"), std::nullopt);
    const auto invoice = *db->invoices().findByKey(done.invoiceId);
    EXPECT_EQ(invoice.paymentStatus, QStringLiteral("paid"));
    EXPECT_EQ(invoice.paymentMethod, QStringLiteral("Cash"));
    // 2 x 4.5 + 5 = 14, plus 10 % tax, is 15.4. The amount paid has to be the total with tax.
    EXPECT_DOUBLE_EQ(invoice.total, (9.0 + 5.0) * 1.1);
    EXPECT_DOUBLE_EQ(invoice.amountPaid, invoice.total);
    EXPECT_EQ(done.orderNumber, OrderNumbers(*db).deviceCode() + QStringLiteral("-001"));
    EXPECT_EQ(invoice.orderNumber, OrderNumbers(*db).deviceCode() + QStringLiteral("-001"));
    EXPECT_EQ(CalendarService(*db).getOrderEvent(id)->paymentStatus, QStringLiteral("paid"));
    // The next number is 002, so completing the order used its own 001 and did not take another
    // from the sequence.
    EXPECT_EQ(CalendarService(*db).generateOrderId(), OrderNumbers(*db).deviceCode() + QStringLiteral("-002"));
}

TEST_F(ScheduledOrderServiceTest, AnLbpBusinessPricesProductsInLbpAndPurchasesAtCost)
{
    lbp();
    const qint64 sale = schedule(OrderType::posOrder);
    // Kept in USD: the till's 1,254,000 LBP (806,000 + 448,000, each line
    // rounded to 1,000) and its tax of 81,000 + 45,000, as completing charges.
    EXPECT_DOUBLE_EQ(CalendarService(*db).getOrderEvent(sale)->total, 1380000.0 / 89500)
        << "the order's total is kept in USD";
    const auto sold = service->complete(sale, QStringLiteral("Cash"), std::nullopt);
    auto lines = linesOf(sold.invoiceId);
    // The unit price is 402,750, not rounded to a thousand. Rounding applies to the line: 805,500
    // becomes 806,000.
    EXPECT_DOUBLE_EQ(lines[0].price, 4.5 * 89500);
    EXPECT_DOUBLE_EQ(lines[0].cost, 2.25) << "the cost stays in USD";
    EXPECT_EQ(lines[0].historicalMainCurrency, QStringLiteral("LBP"));

    const qint64 purchase = schedule(OrderType::purchaseOrder);
    const auto bought = service->complete(purchase, QStringLiteral("Cash"), std::nullopt);
    lines = linesOf(bought.invoiceId);
    // tea costs 2.25, so a purchase is priced at 201,375 and not at the sale price of 402,750. The
    // cost is kept in USD and converted for the document.
    EXPECT_DOUBLE_EQ(lines[0].price, 2.25 * 89500) << "bought at cost, not at the sale price";
    EXPECT_DOUBLE_EQ(lines[1].price, 2.5 * 89500);
    EXPECT_EQ(stockOf(tea), 8) << "sold 2; a purchase adds what is received, as at the till";
    EXPECT_EQ(db->invoices().findByKey(bought.invoiceId)->orderType, QStringLiteral("purchaseOrder"));
}

TEST_F(ScheduledOrderServiceTest, AHandSetPriceIsKeptThroughAChangeOfCurrency)
{
    const CartTab tab = tabs->active();
    tab->cart = {CartItem::make(tea, 1)};
    tab->cart[0]->overridePrice = 4.0;
    tab->customer = rana;
    const auto stored = service->scheduleTab(tab, QStringLiteral("001"), tomorrow);
    // The currency changes after the order was stored with its typed price of 4.0 and before it is
    // completed.
    lbp();
    const auto done = service->complete(stored->id, QStringLiteral("Cash"), std::nullopt);
    // The typed 4.0 is converted to 358,000. Taking it as it stands would charge 4 LBP, and
    // falling back to the product's price would give 402,750.
    EXPECT_DOUBLE_EQ(linesOf(done.invoiceId)[0].price, 4.0 * 89500);
}

TEST_F(ScheduledOrderServiceTest, AFailedStepStoresNothingAndTheOrderStaysPending)
{
    const qint64 id = schedule(OrderType::posOrder);
    // The trigger makes the update that marks the order completed fail, so whatever completion has
    // written by then must be undone. Being temporary, it exists only on this connection, which is
    // the one the service works on.
    db->connection().exec("CREATE TEMP TRIGGER refuse_mark BEFORE UPDATE OF is_completed ON order_events "
                          "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    // Accepts any exception: what counts here is the state left behind, not the kind of error.
    EXPECT_ANY_THROW((void)service->complete(id, QStringLiteral("Cash"), std::nullopt));
    EXPECT_EQ(documents(), 0);
    EXPECT_EQ(stockOf(tea), 10);
    EXPECT_TRUE(CalendarService(*db).getOrderEvent(id)->isPending());
    db->connection().exec("DROP TRIGGER refuse_mark");
    // With the trigger gone the same order completes, which shows that the failed attempt left
    // nothing that blocks a new one.
    EXPECT_NO_THROW((void)service->complete(id, QStringLiteral("Cash"), std::nullopt));
    EXPECT_EQ(documents(), 1);
}

TEST_F(ScheduledOrderServiceTest, AnOrderWithoutItemsOrNoLongerPendingIsRefused)
{
    // Inserted directly with an empty list of items, because scheduleTab() refuses an empty tab
    // and could not make such an order.
    auto row = db::OrderEventsCompanion::insert(QStringLiteral("POS Order #009 - Rana"),
                                                sql::DateTime::currentDateTime(), 0.0, QStringLiteral("[]"));
    const qint64 empty = PlanningQueries(*db).addOrderEvent(row);
    try {
        (void)service->complete(empty, QStringLiteral("Cash"), std::nullopt);
        ADD_FAILURE() << "completed an order without items";
    } catch (const BusinessRuleError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Cannot complete order with no items"));
    }
    EXPECT_EQ(documents(), 0);
    // The refusal leaves the order as it was: still pending, neither completed nor cancelled.
    EXPECT_TRUE(CalendarService(*db).getOrderEvent(empty)->isPending());

    const qint64 id = schedule(OrderType::posOrder);
    service->cancel(id, QString());
    EXPECT_TRUE(CalendarService(*db).getOrderEvent(id)->isCancelled);
    EXPECT_EQ(documents(), 0) << "cancelling stores no document";
    // Once cancelled, the order can be neither completed nor cancelled again.
    EXPECT_THROW((void)service->complete(id, QStringLiteral("Cash"), std::nullopt), BusinessRuleError);
    EXPECT_THROW(service->cancel(id, QString()), BusinessRuleError);
    // No order has this id; cancelling it is reported as a broken rule instead of passing
    // silently.
    EXPECT_THROW(service->cancel(id + 100, QString()), BusinessRuleError);
    EXPECT_EQ(documents(), 0);
}

TEST_F(ScheduledOrderServiceTest, OlderRowsCompleteByBarcodeOrAtTheirStoredPrice)
{
    // Written before items kept their product: tea is found by its barcode
    // and invoiced at the price the customer was given (the receipt's), not
    // today's 4.5; cake has no barcode and keeps the stored price.
    auto row = db::OrderEventsCompanion::insert(
        QStringLiteral("Rana's POS Order #004"), sql::DateTime::currentDateTime(), 0.0,
        QStringLiteral(R"([{"productName":"tea","quantity":1,"unitPrice":3.0,"productBarcode":"T-1"},)"
                       R"({"productName":"cake","quantity":2,"unitPrice":4.0,"productBarcode":""}])"));
    // The row has a customer name but no contact, and the name differs from the one in the title.
    row.customerName = std::optional<QString>(QStringLiteral("Sara"));
    const qint64 id = PlanningQueries(*db).addOrderEvent(row);
    const auto done = service->complete(id, QStringLiteral("Cash"), std::nullopt);
    const auto lines = linesOf(done.invoiceId);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].productId, tea.id);
    EXPECT_DOUBLE_EQ(lines[0].price, 3.0);
    // A product called cake does exist, but the line has no barcode and a name alone is not used
    // to match it. The line stays without a product.
    EXPECT_FALSE(lines[1].productId.has_value());
    EXPECT_DOUBLE_EQ(lines[1].price, 4.0);
    // Finding tea by barcode gives the line its product back, so its stock moves as usual: 10 less
    // 1.
    EXPECT_EQ(stockOf(tea), 9);
    EXPECT_EQ(stockOf(cake), 10) << "a line without product moves no stock";
    // A customer known only by name is not a contact here: the walk-in customer takes the sale.
    const auto invoice = *db->invoices().findByKey(done.invoiceId);
    EXPECT_EQ(invoice.customerId, *ds().contacts().getOrCreateWalkInCustomer().id);
}

TEST_F(ScheduledOrderServiceTest, TheStoredTypeWinsOverATitleNamingAnother)
{
    // The customer's own name contains "Sales Order", so the title of this purchase order names
    // both types. Working out the type from the title could pick the wrong one.
    Contact shop = customer(QStringLiteral("Sales Order Supplies"));
    const qint64 id = schedule(OrderType::purchaseOrder, shop);
    EXPECT_TRUE(CalendarService(*db).getOrderEvent(id)->title.startsWith(QStringLiteral("Purchase Order #")));
    const auto done = service->complete(id, QStringLiteral("Cash"), std::nullopt);
    EXPECT_EQ(done.type, OrderType::purchaseOrder);
    EXPECT_EQ(db->invoices().findByKey(done.invoiceId)->orderType, QStringLiteral("purchaseOrder"));
    // Taking the order for a sale would have brought the stock down to 8.
    EXPECT_EQ(stockOf(tea), 10) << "not sold";
    EXPECT_TRUE(ScheduledOrderService::isPayLater(QStringLiteral("PAY LATER")));
    // No payment method at all does not count as paying later.
    EXPECT_FALSE(ScheduledOrderService::isPayLater(std::nullopt));
}

}  // namespace
}  // namespace orvo
