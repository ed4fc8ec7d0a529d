// The list's writes on a real business file: paying in full or in part, the
// delivery steps, and quotations, singly and in bulk.
#include "tests/data/data_service/data_service_fixture.h"

#include "app/data/queries/stock_queries.h"
#include "app/data/queries/warehouse_queries.h"
#include "app/features/documents/services/return_service.h"
#include "app/features/sales_orders/services/sales_order_actions.h"
#include "app/features/sales_orders/services/sales_order_offers.h"
#include "app/features/sales_orders/services/subscription_student_names.h"
#include "app/models/business_rule_error.h"

namespace orvo {
namespace {

// Runs the list's write actions against a real database and reads the results back from the stored
// rows, so a check sees what was saved and not what an action reported. SetUp prepares one product
// with 50 in stock, a buyer and the default warehouse. The helpers build documents from these, and
// two of them then overwrite the stored total so that the expected amounts are round figures.
// Where a test needs a stale card, it loads an Invoice first, changes the stored document, and
// hands the old copy to the action.
class SalesOrderActionsTest : public test::DataServiceFixture {
protected:
    void SetUp() override
    {
        // Must run first: the product, customer and stock calls below all work through what the
        // base fixture prepares.
        DataServiceFixture::SetUp();
        soap = addProductRow(QStringLiteral("Soap"), 3.0, QStringLiteral("444"), 50);
        buyer = customer();
        warehouse = WarehouseQueries(*db).getDefaultWarehouse().id;
        // Puts the 50 in the same warehouse that stock() reads, so an order of 4 taken out of it
        // shows as 46.
        StockQueries(*db).setDisplayStock(soap, warehouse, 50);
    }
    // Built anew on each call, so two actions in a test share only what is in the database.
    [[nodiscard]] SalesOrderActions actions() const { return SalesOrderActions(*db); }
    qint64 stock() { return StockQueries(*db).getWarehouseStock(soap, warehouse); }
    // A delivery order of 4 soaps whose stored total is 100.
    qint64 deliveryOrder(std::optional<QString> method = std::nullopt)
    {
        DeliveryOrder details;
        details.deliveryType = DeliveryType::normal;
        const qint64 id = ds().documents().createInvoiceWithDeliveryOrder(
            buyer, QDateTime::currentDateTime(), details, {line(soap, 4, 3.0)}, std::nullopt, std::nullopt,
            OrderType::deliveryOrder, method, PaymentStatus::unpaid);
        // The lines come to 4 x 3.00, far from 100, so an action that worked the amount out from
        // the lines instead of reading the stored total would fail the tests.
        db->connection().execute("UPDATE invoices SET total = 100 WHERE id = ?", {id});
        return id;
    }
    qint64 salesOrder()
    {
        const qint64 id = ds().documents().addInvoice(QDateTime::currentDateTime(), buyer, {line(soap, 1, 3.0)},
                                                      OrderType::salesOrder, PaymentStatus::unpaid);
        // Again unlike its one line at 3.00; the payment tests count down from this 50.
        db->connection().execute("UPDATE invoices SET total = 50 WHERE id = ?", {id});
        return id;
    }
    qint64 quotation()
    {
        return ds().documents().addInvoice(QDateTime::currentDateTime(), buyer, {line(soap, 2, 3.0)},
                                           OrderType::quotation, PaymentStatus::unpaid);
    }
    void markDeleted(qint64 id)
    {
        // Only stamps the row, which stays in the table. Invoices loaded earlier don't learn of
        // it, which is how a removal on another device is imitated.
        db->connection().execute("UPDATE invoices SET deleted_at = ? WHERE id = ?",
                                 {sql::DateTime::currentDateTime(), id});
    }
    // Dereferences the result unchecked, so the id must be one the reader can load.
    [[nodiscard]] Invoice load(qint64 id) const { return *ds().documentReader().loadInvoiceWithPayments(id); }
    [[nodiscard]] double paid(qint64 id) const
    {
        // Reads the stored column itself and not a sum of payments; the row must exist.
        return db->connection().queryValue("SELECT amount_paid FROM invoices WHERE id = ?", {id})->real();
    }
    [[nodiscard]] QString text(const char* column, qint64 id) const
    {
        // A column name cannot be bound as a parameter, so it is joined into the text; callers
        // pass literals. The temporary string lives until the call has returned, which keeps
        // c_str() valid.
        const auto v = db->connection().queryValue(
            (std::string("SELECT ") + column + " FROM invoices WHERE id = ?").c_str(), {id});
        // A missing row and a NULL both give "<null>", so neither can pass for an empty text in a
        // comparison.
        return v && !v->isNull() ? v->text() : QStringLiteral("<null>");
    }

    QString soap, warehouse;
    Contact buyer;
};

TEST_F(SalesOrderActionsTest, MarkAsPaidRaisesTheStoredAmountToTheStoredTotalOnce)
{
    // method is given both to the order and to its first payment; storedMethod is what the row
    // must hold in the end, "Manual" where none was named.
    struct Case {
        const char* name;
        std::optional<QString> method;
        const char* storedMethod;
    } cases[] = {{"no method", std::nullopt, "Manual"}, {"cash on delivery", QStringLiteral("COD"), "COD"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 id = deliveryOrder(c.method);
        // Leaves 70 of the 100 open. An action that added the whole total would end at 130.
        ds().documents().addPaymentToInvoice(id, c.method, 30);
        // Read before the order is settled, so this copy goes on saying that 30 is paid.
        const Invoice stale = load(id);
        actions().markAsPaid(id);
        EXPECT_DOUBLE_EQ(paid(id), 100);
        EXPECT_EQ(text("payment_status", id), QStringLiteral("paid"));
        EXPECT_EQ(text("payment_method", id), QString::fromLatin1(c.storedMethod));
        // A second tap from the same stale card pays nothing more.
        actions().bulkMarkAsPaid({stale});
        // Trusting the card's 30 would have added another 70 and given 170.
        EXPECT_DOUBLE_EQ(paid(id), 100);
    }
}

TEST_F(SalesOrderActionsTest, AFailedMarkAsPaidLeavesTheDocumentAsItWas)
{
    const qint64 id = deliveryOrder();
    ds().documents().addPaymentToInvoice(id, std::nullopt, 30);
    // Makes the database refuse any later change of amount_paid on this connection. It is created
    // after the payment of 30, which it would have refused too.
    db->connection().execute(
        "CREATE TEMP TRIGGER refuse_payment BEFORE UPDATE OF amount_paid ON invoices "
        "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END");
    EXPECT_ANY_THROW(actions().markAsPaid(id));
    EXPECT_DOUBLE_EQ(paid(id), 30);
    // The status is checked beside the amount, because a status written before the refused update
    // and not rolled back would read "paid" here.
    EXPECT_EQ(text("payment_status", id), QStringLiteral("partiallyPaid"));
}

TEST_F(SalesOrderActionsTest, RefusesDocumentsThatCannotBePaidOrMoved)
{
    const qint64 cancelled = ds().documents().addCancelledInvoice(QDateTime::currentDateTime(), buyer,
                                                                  {line(soap, 4, 3.0)}, OrderType::deliveryOrder);
    DeliveryOrder details;
    // Gives the cancelled document its details row, so its refusal cannot come from a missing row,
    // which the bare delivery covers. The status check at the end reads this row as well.
    ds().deliveries().createDeliveryOrder(cancelled, details);
    const qint64 deleted = deliveryOrder();
    markDeleted(deleted);
    const qint64 quote = quotation();
    const qint64 sales = salesOrder();
    // A delivery whose details row is not here (not pulled yet): its status
    // would be written nowhere while the list said it changed.
    const qint64 bare = deliveryOrder();
    db->connection().execute("DELETE FROM delivery_orders WHERE invoice_id = ?", {bare});
    // Taken once all the documents exist, so only the actions below could account for a
    // difference.
    const qint64 stockBefore = stock();
    // The sales order's total is 50, so 50.02 is two cents over, just past the one cent that is
    // tolerated. The actions capture by reference and run while the documents' ids are still in
    // scope.
    struct Case {
        const char* name;
        std::function<void()> action;
    } cases[] = {
        {"pack a cancelled delivery", [&] { actions().markAsPacked(cancelled); }},
        {"deliver a cancelled delivery", [&] { actions().markAsDelivered(cancelled); }},
        {"pay a cancelled delivery", [&] { actions().markAsPaid(cancelled); }},
        {"pack a deleted delivery", [&] { actions().markAsPacked(deleted); }},
        {"pay a deleted delivery", [&] { actions().addPayment(deleted, QStringLiteral("Cash"), 1); }},
        {"pay a quotation", [&] { actions().markAsPaid(quote); }},
        {"pack a sales order", [&] { actions().markAsPacked(sales); }},
        {"pack a delivery without its details", [&] { actions().markAsPacked(bare); }},
        {"deliver a delivery without its details", [&] { actions().markAsDelivered(bare); }},
        {"pay more than is open", [&] { actions().addPayment(sales, QStringLiteral("Cash"), 50.02); }},
        {"pay nothing", [&] { actions().addPayment(sales, QStringLiteral("Cash"), 0); }},
        {"pay a missing document", [&] { actions().markAsPaid(9999); }},
    };
    // A different exception type, such as a database error, fails the case. EXPECT lets the
    // remaining cases run after one fails.
    for (const Case& c : cases) EXPECT_THROW(c.action(), BusinessRuleError) << c.name;
    EXPECT_EQ(stock(), stockBefore);
    EXPECT_EQ(ds().deliveries().getDeliveryOrder(cancelled)->deliveryStatus, DeliveryStatus::new_);
    // Neither the 50.02 nor the payment of nothing left a trace.
    EXPECT_DOUBLE_EQ(paid(sales), 0);
    EXPECT_EQ(text("payment_status", quote), QStringLiteral("unpaid"));
}

TEST_F(SalesOrderActionsTest, PartialPaymentsFollowTheStoredBalance)
{
    const qint64 id = salesOrder();
    // 20 of 50 leaves 30 open, which the next payment overshoots by half a cent.
    actions().addPayment(id, QStringLiteral("Cash"), 20);
    EXPECT_EQ(text("payment_status", id), QStringLiteral("partiallyPaid"));
    actions().addPayment(id, QStringLiteral("Card"), 30.005);  // the rest, within a cent
    EXPECT_EQ(text("payment_status", id), QStringLiteral("paid"));
    EXPECT_THROW(actions().addPayment(id, QStringLiteral("Card"), 1), BusinessRuleError);
}

// $33 of three soaps, $5 paid: a first return of one refunds the $5 and
// credits $6, a second of the other two credits $22. Paying the stored rest
// ($28) would take money for goods given back.
TEST_F(SalesOrderActionsTest, PaymentsTakeOnlyWhatReturnsLeftOwed)
{
    MoneySettings::update([](MoneySettings& m) { m.taxIncluded = true; });  // a total is its net
    // Three soaps at 11.00 make 33; with 5 paid at creation, 28 is open.
    const auto order = [this] {
        InvoiceLine soaps = line(soap, 3, 11.0);
        soaps.historicalTaxIncluded = true;
        InvoiceOptions options;
        options.warehouseId = warehouse;
        options.amountPaid = 5.0;
        const qint64 id = ds().documents().addInvoice(QDateTime::currentDateTime(), buyer, {soaps},
                                                      OrderType::salesOrder, PaymentStatus::partiallyPaid, options);
        // Hands back the document as stored, with the id that the returns and payments below need.
        return load(id);
    };
    // The first order's two returns are built from one copy loaded before either, so that copy
    // cannot tell the service about the earlier return.
    const auto giveBack = [this](const Invoice& original, qint64 units) {
        (void)ReturnService::createReturn(*db, original, std::nullopt,
                                          ReturnService::buildReturnLines(original, {{soap, units}}),
                                          OrderType::salesReturn);
    };
    const Invoice returned = order();
    giveBack(returned, 1);
    giveBack(returned, 2);
    const qint64 all = *returned.id;
    // The credits of 6 and 22 use up the 28 that was open. Total less amount paid still says 28,
    // so both ways of paying must look at the returns to refuse.
    EXPECT_THROW(actions().markAsPaid(all), BusinessRuleError);
    EXPECT_THROW(actions().addPayment(all, QStringLiteral("Cash"), 28.0), BusinessRuleError);
    // The refund does not lower the stored payment, and the refused payments do not raise it.
    EXPECT_DOUBLE_EQ(paid(all), 5.0);

    const Invoice part = order();
    giveBack(part, 1);
    // One return credits 6 of the 28, leaving 22 owed: 28 is too much, and markAsPaid takes 5 up
    // to 27.
    EXPECT_THROW(actions().addPayment(*part.id, QStringLiteral("Cash"), 28.0), BusinessRuleError);
    actions().markAsPaid(*part.id);
    EXPECT_DOUBLE_EQ(paid(*part.id), 27.0) << "the $22 still owed, not the stored $28";
    // Covers both orders, as they have the same buyer: the first was closed by its credits, the
    // second by the payment of 22. The margin absorbs floating-point error.
    EXPECT_NEAR(ds().contacts().getContactBalance(*buyer.id), 0.0, 1e-9);
}

TEST_F(SalesOrderActionsTest, APaymentOfTheBalanceAndACentIsTakenWhateverTheBinaryForm)
{
    // 50.01 - 0.1 + 0.01 is 49.919999... in binary: the cent over that the
    // payment dialog offers must not be refused by that last digit.
    struct Case {
        const char* name;
        double amount;
        bool taken;
    } cases[] = {{"the balance", 49.91, true}, {"a cent over", 49.92, true}, {"two cents over", 49.93, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 id = salesOrder();
        // Replaces the helper's 50. After the 0.1 below, 49.91 is open, so the cases pay exactly
        // that, one cent more and two cents more. Each case needs its own order, since a taken
        // payment settles it.
        db->connection().execute("UPDATE invoices SET total = 50.01 WHERE id = ?", {id});
        actions().addPayment(id, QStringLiteral("Cash"), 0.1);
        if (c.taken) {
            actions().addPayment(id, QStringLiteral("Card"), c.amount);
            EXPECT_EQ(text("payment_status", id), QStringLiteral("paid"));
        } else {
            EXPECT_THROW(actions().addPayment(id, QStringLiteral("Card"), c.amount), BusinessRuleError);
            EXPECT_DOUBLE_EQ(paid(id), 0.1);
        }
    }
}

TEST_F(SalesOrderActionsTest, DeliveringAfterPackingLowersStockOnce)
{
    const qint64 id = deliveryOrder();
    actions().markAsPacked(id);
    // 50 less the order's 4. A second deduction on delivery would show 42.
    EXPECT_EQ(stock(), 46);
    actions().markAsDelivered(id);
    EXPECT_EQ(stock(), 46);
    EXPECT_EQ(ds().deliveries().getDeliveryOrder(id)->deliveryStatus, DeliveryStatus::delivered);
    // Delivering does not settle the order; payment is a step of its own.
    EXPECT_EQ(text("payment_status", id), QStringLiteral("unpaid"));
}

// A card read while the order was new still offers packing; the stored order
// has moved on, and packing it again must not take it back to packed.
TEST_F(SalesOrderActionsTest, PackingAnOrderThatMovedOnIsRefused)
{
    // before moves the stored order on through the same actions the list uses, and stays is the
    // status a refused packing must leave. The last case shows that an order may go from new to
    // delivered without being packed.
    struct Case {
        const char* name;
        std::function<void(qint64)> before;
        DeliveryStatus stays;
    } cases[] = {
        {"packed", [this](qint64 id) { actions().markAsPacked(id); }, DeliveryStatus::packed},
        {"delivered", [this](qint64 id) { actions().markAsPacked(id); actions().markAsDelivered(id); },
         DeliveryStatus::delivered},
        {"delivered from new", [this](qint64 id) { actions().markAsDelivered(id); }, DeliveryStatus::delivered},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 id = deliveryOrder();
        c.before(id);
        // Read after the order has moved on, because those steps may change the stock themselves.
        const qint64 stockBefore = stock();
        EXPECT_THROW(actions().markAsPacked(id), BusinessRuleError);
        EXPECT_EQ(ds().deliveries().getDeliveryOrder(id)->deliveryStatus, c.stays);
        EXPECT_EQ(stock(), stockBefore);
    }
}

TEST_F(SalesOrderActionsTest, BulkPaymentReportsEachFailure)
{
    const qint64 first = salesOrder();
    const qint64 second = deliveryOrder();
    const qint64 cancelled = ds().documents().addCancelledInvoice(QDateTime::currentDateTime(), buyer,
                                                                  {line(soap, 1, 3.0)}, OrderType::salesOrder);
    std::vector<Invoice> filtered{load(first), load(second), load(cancelled)};
    // All three ids are asked for, but the cancelled order is left out, so two remain.
    const auto payable = SalesOrderOffers::payable(filtered, {first, second, cancelled});
    ASSERT_EQ(payable.size(), 2u);  // the dialog asks about 2
    // The second was removed on another device after the list was loaded.
    markDeleted(second);
    // The copies in payable were loaded before the removal, so the refusal has to come from the
    // stored row. It is collected and not thrown, and the other order stays paid.
    const BulkOutcome outcome = actions().bulkMarkAsPaid(payable);
    EXPECT_EQ(outcome.succeeded, 1);
    ASSERT_EQ(outcome.failures.size(), 1);
    EXPECT_TRUE(outcome.failures[0].startsWith(QStringLiteral("#%1: ").arg(second))) << outcome.failures[0].toStdString();
    EXPECT_DOUBLE_EQ(paid(first), 50);
    // The query does not filter on deleted_at, so the removed row can still be read.
    EXPECT_DOUBLE_EQ(paid(second), 0);
}

TEST_F(SalesOrderActionsTest, QuotationsConfirmAndCancelSinglyAndInBulk)
{
    const qint64 a = quotation();
    const qint64 b = quotation();
    const qint64 c = quotation();
    // Kept from before the confirmation, so it still looks like an open quotation when the bulk
    // run gets it.
    const Invoice staleA = load(a);
    const qint64 salesOrderId = actions().confirmQuotation(load(a));
    // The quotation's row stays under a changed type, and the sales order is a new row whose id is
    // returned.
    EXPECT_EQ(text("order_type", a), QStringLiteral("quotation_CONFIRMED"));
    EXPECT_EQ(text("order_type", salesOrderId), QStringLiteral("salesOrder"));
    // One of the three was confirmed meanwhile: the bulk run reports it.
    const BulkOutcome confirmed = actions().bulkConfirmQuotations({staleA, load(b)});
    EXPECT_EQ(confirmed.succeeded, 1);
    ASSERT_EQ(confirmed.failures.size(), 1);
    EXPECT_TRUE(confirmed.failures[0].contains(QStringLiteral("has already been confirmed")));
    const BulkOutcome cancelled = actions().bulkCancelQuotations({load(c)});
    EXPECT_EQ(cancelled.succeeded, 1);
    EXPECT_EQ(text("order_type", c), QStringLiteral("quotation_CANCELLED"));
    // The bulk run is given no reason, so it stores this fixed one.
    EXPECT_EQ(text("cancellation_reason", c), QStringLiteral("Bulk cancelled"));
}

TEST_F(SalesOrderActionsTest, StudentNamesOfLiveSubscriptions)
{
    auto& c = db->connection();
    // The literal values only fill the other columns; the test looks at the names alone. The new
    // id is read straight away, before another insert on the connection replaces it.
    const auto student = [&c](const char* first, const char* last) {
        c.execute("INSERT INTO students (first_name, last_name, date_of_birth, parent_name, parent_phone, "
                  "emergency_contact_name, emergency_contact_phone, updated_at) VALUES (?, ?, 0, 'p', '1', 'e', '2', 0)",
                  {QString::fromUtf8(first), QString::fromUtf8(last)});
        return c.lastInsertRowId();
    };
    const qint64 lina = student("Lina", "Haddad");
    const qint64 omar = student("Omar", "Saleh");
    // An empty SqlValue stores NULL: no student in student_id, a live subscription in deleted_at.
    const auto subscription = [&](std::optional<qint64> studentId, bool deleted) {
        c.execute("INSERT INTO subscriptions (customer_id, product_id, start_date, student_id, updated_at, deleted_at) "
                  "VALUES (?, ?, 0, ?, 0, ?)",
                  {buyer.id, soap, studentId ? sql::SqlValue(*studentId) : sql::SqlValue(),
                   deleted ? sql::SqlValue(sql::DateTime::currentDateTime()) : sql::SqlValue()});
        return c.lastInsertRowId();
    };
    const qint64 withLina = subscription(lina, false);
    const qint64 without = subscription(std::nullopt, false);
    // Has a student, so only its deletion can keep it out of the result.
    const qint64 gone = subscription(omar, true);
    const QHash<qint64, QString> names = SubscriptionStudentNames::load(*db);
    EXPECT_EQ(names.value(withLina), QStringLiteral("Lina Haddad"));
    // Asks for the key itself, since value() on a missing key gives an empty string and would hide
    // an entry with a blank name.
    EXPECT_FALSE(names.contains(without));
    EXPECT_FALSE(names.contains(gone));
}

}  // namespace
}  // namespace orvo
