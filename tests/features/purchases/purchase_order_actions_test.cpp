// Paying and receiving purchase documents on a real business file: what is
// written, which warehouse takes the goods, what is refused, and what a bulk
// action reports.
#include "tests/features/purchases/purchase_fixture.h"

#include "app/features/purchases/services/purchase_order_actions.h"
#include "app/features/purchases/services/receive_quantities.h"
#include "app/models/business_rule_error.h"

namespace orvo {
namespace {

class PurchaseOrderActionsTest : public test::PurchaseFixture {
protected:
    [[nodiscard]] PurchaseOrderActions actions() const { return PurchaseOrderActions(*db); }
    [[nodiscard]] double paid(qint64 id) const
    {
        return db->connection().queryValue("SELECT amount_paid FROM invoices WHERE id = ?", {id})->real();
    }
};

TEST_F(PurchaseOrderActionsTest, APartialReceiptWritesTotalsAndAddsOnlyTheNewGoodsOnce)
{
    const qint64 id = purchaseOrder(store);
    const Invoice listed = load(id);
    ASSERT_EQ(listed.warehouseId, store);
    ReceiveQuantities form(listed.lines);
    form.setText(0, QStringLiteral("4"));
    EXPECT_EQ(actions().receive(listed, form.newLines()), store);
    EXPECT_EQ(received(id), (std::vector<qint64>{7, 5}));
    EXPECT_EQ(stock(flour, store), 4);
    EXPECT_EQ(stock(salt, store), 0);
    // The same save again from the same figures moves nothing more.
    actions().receive(listed, form.newLines());
    EXPECT_EQ(stock(flour, store), 4);
    EXPECT_TRUE(triggers.tables.contains(QStringLiteral("invoices")));
}

TEST_F(PurchaseOrderActionsTest, AnOrderWithoutWarehouseReceivesIntoTheDefaultOne)
{
    const QString fallback = WarehouseQueries(*db).getDefaultWarehouse().id;
    ASSERT_NE(fallback, store);
    const qint64 id = purchaseOrder(std::nullopt);
    ASSERT_FALSE(load(id).warehouseId);
    EXPECT_EQ(actions().receiveAll(load(id)), fallback);
    EXPECT_EQ(stock(flour, fallback), 7);
    EXPECT_EQ(stock(flour, store), 0);
}

// The list's copy may name the warehouse the order had when it was read; the
// goods go where the stored order says now, for one receipt and for all.
TEST_F(PurchaseOrderActionsTest, GoodsGoToTheWarehouseTheStoredOrderNames)
{
    const QString fallback = WarehouseQueries(*db).getDefaultWarehouse().id;
    struct Case {
        const char* name;
        bool all;
    } cases[] = {{"one receipt", false}, {"receive all", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 id = purchaseOrder(store);
        const Invoice listed = load(id);
        db->connection().execute("UPDATE invoices SET warehouse_id = ? WHERE id = ?", {fallback, id});
        const qint64 storeBefore = stock(flour, store);
        const qint64 fallbackBefore = stock(flour, fallback);
        ReceiveQuantities form(listed.lines);
        EXPECT_EQ(c.all ? actions().receiveAll(listed) : actions().receive(listed, form.newLines()), fallback);
        EXPECT_EQ(stock(flour, fallback) - fallbackBefore, 7);
        EXPECT_EQ(stock(flour, store), storeBefore);
    }
}

TEST_F(PurchaseOrderActionsTest, AFailedDefaultWarehouseLookupWritesNothingAndSaysWhy)
{
    const qint64 id = purchaseOrder(std::nullopt);
    breakDefaultWarehouse();
    try {
        actions().receiveAll(load(id));
        ADD_FAILURE() << "the receipt went through";
    } catch (const std::exception& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("disk full"))) << error.what();
    }
    EXPECT_EQ(received(id), (std::vector<qint64>{3, 5}));
}

TEST_F(PurchaseOrderActionsTest, ReceivingIsRefusedForWhatCannotTakeGoods)
{
    const qint64 cancelled = cancelledOrder();
    const qint64 deleted = purchaseOrder(store);
    db->connection().execute("UPDATE invoices SET deleted_at = ? WHERE id = ?",
                             {sql::DateTime::currentDateTime(), deleted});
    const qint64 sales = ds().documents().addInvoice(QDateTime::currentDateTime(), vendor, {line(flour, 1, 2.0)},
                                                     OrderType::salesOrder, PaymentStatus::unpaid);
    struct Case {
        const char* name;
        qint64 id;
        const char* message;
    } cases[] = {{"cancelled", cancelled, "is cancelled"},
                 {"deleted", deleted, "not found"},
                 {"sales order", sales, "is not a purchase order"}};
    for (const Case& c : cases) {
        Invoice listed = load(c.id);
        listed.rawOrderType = QStringLiteral("purchaseOrder");  // a stale list that still shows it open
        listed.orderType = OrderType::purchaseOrder;
        listed.warehouseId = store;
        try {
            actions().receiveAll(listed);
            ADD_FAILURE() << c.name << " was received";
        } catch (const BusinessRuleError& error) {
            EXPECT_TRUE(error.message().contains(QString::fromLatin1(c.message))) << c.name << ": " << error.what();
        }
    }
    EXPECT_EQ(stock(flour, store), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoice_lines WHERE received_quantity > 0 AND invoice_id <> ?", {deleted}),
              0);
}

TEST_F(PurchaseOrderActionsTest, BulkReceiveCompletesEachOrderAndNamesFailures)
{
    const qint64 first = purchaseOrder(store);
    const qint64 second = purchaseOrder(std::nullopt);
    const qint64 cancelled = cancelledOrder();
    Invoice staleCancelled = load(cancelled);
    staleCancelled.rawOrderType = QStringLiteral("purchaseOrder");
    const BulkOutcome outcome = actions().bulkReceive({load(first), staleCancelled, load(second)});
    EXPECT_EQ(outcome.succeeded, 2);
    ASSERT_EQ(outcome.failures.size(), 1);
    EXPECT_TRUE(outcome.failures[0].startsWith(QStringLiteral("#%1: ").arg(cancelled))) << outcome.failures[0].toStdString();
    EXPECT_EQ(received(first), (std::vector<qint64>{10, 5}));
    EXPECT_EQ(stock(flour, store), 7);
    EXPECT_EQ(stock(flour, WarehouseQueries(*db).getDefaultWarehouse().id), 7);
    // A line received past its order is left as it is, never taken back out of stock.
    db->connection().execute("UPDATE invoice_lines SET received_quantity = 12 WHERE invoice_id = ? AND product_id = ?",
                             {first, flour});
    actions().receiveAll(load(first));
    EXPECT_EQ(received(first), (std::vector<qint64>{12, 5}));
    EXPECT_EQ(stock(flour, store), 7);
}

TEST_F(PurchaseOrderActionsTest, MarkAsPaidPaysTheStoredBalanceOnceWithTheOrdersMethod)
{
    struct Case {
        const char* name;
        std::optional<QString> method;
        const char* stored;
    } cases[] = {{"no method", std::nullopt, "Manual"}, {"bank", QStringLiteral("Bank Transfer"), "Bank Transfer"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 id = purchaseOrder(store);
        db->connection().execute("UPDATE invoices SET total = 100, payment_method = ? WHERE id = ?",
                                 {c.method ? sql::SqlValue(*c.method) : sql::SqlValue(), id});
        ds().documents().addPaymentToInvoice(id, c.method, 30);
        const Invoice stale = load(id);
        EXPECT_DOUBLE_EQ(stale.remainingBalance(), 70);
        actions().markAsPaid(id);
        EXPECT_DOUBLE_EQ(paid(id), 100);
        EXPECT_EQ(column("payment_status", id), QStringLiteral("paid"));
        EXPECT_EQ(column("payment_method", id), QString::fromLatin1(c.stored));
        // The same stale document paid again in bulk pays nothing more.
        EXPECT_EQ(actions().bulkMarkAsPaid({stale}).succeeded, 1);
        EXPECT_DOUBLE_EQ(paid(id), 100);
    }
}

TEST_F(PurchaseOrderActionsTest, BulkPaymentNamesTheDocumentsItCouldNotPay)
{
    const qint64 open = purchaseOrder(store);
    const qint64 cancelled = cancelledOrder();
    const BulkOutcome outcome = actions().bulkMarkAsPaid({load(cancelled), load(open)});
    EXPECT_EQ(outcome.succeeded, 1);
    ASSERT_EQ(outcome.failures.size(), 1);
    EXPECT_TRUE(outcome.failures[0].contains(QStringLiteral("is cancelled")));
    EXPECT_EQ(column("payment_status", cancelled), QStringLiteral("unpaid"));
    EXPECT_EQ(column("payment_status", open), QStringLiteral("paid"));
}

}  // namespace
// A receipt typed in a dialog opened before goods of the order arrived
// elsewhere (another window, a pull) is refused rather than written as a total
// that swallows part of it: 4 typed on 3 received, 5 stored meanwhile, booked 2.
TEST_F(PurchaseOrderActionsTest, AReceiptOverOneMadeElsewhereIsRefused)
{
    const qint64 id = purchaseOrder(store);
    const Invoice seen = load(id);
    ReceiveQuantities form(seen.lines);
    form.setText(0, QStringLiteral("4"));
    form.setText(1, QStringLiteral("0"));
    ReceiveQuantities elsewhere(seen.lines);
    elsewhere.setText(0, QStringLiteral("2"));
    elsewhere.setText(1, QStringLiteral("0"));
    actions().receive(seen, elsewhere.newLines());
    ASSERT_EQ(stock(flour, store), 2);
    EXPECT_THROW(actions().receive(seen, form.newLines()), BusinessRuleError);
    EXPECT_EQ(received(id), (std::vector<qint64>{5, 5}));
    EXPECT_EQ(stock(flour, store), 2);
    // Read again, the receipt goes through on top of the other.
    ReceiveQuantities again(load(id).lines);
    again.setText(0, QStringLiteral("4"));
    again.setText(1, QStringLiteral("0"));
    actions().receive(load(id), again.newLines());
    EXPECT_EQ(received(id), (std::vector<qint64>{9, 5}));
    EXPECT_EQ(stock(flour, store), 6);
    // Receive all completes whatever arrived since the list was read.
    actions().receiveAll(seen);
    EXPECT_EQ(received(id), (std::vector<qint64>{10, 5}));
    EXPECT_EQ(stock(flour, store), 7);
}

// Editing a received order keeps what arrived on the shelf: ordering fewer
// than were received leaves the goods received (before, the edit took 4 of 10
// delivered bags of flour off the stock), and a received product cannot be
// dropped from the order, with nothing written.
TEST_F(PurchaseOrderActionsTest, AnEditedOrderKeepsTheGoodsItReceived)
{
    const qint64 id = purchaseOrder(store);
    actions().receiveAll(load(id));
    ASSERT_EQ(stock(flour, store), 7);
    ASSERT_EQ(received(id), (std::vector<qint64>{10, 5}));

    ds().documents().updateInvoice(id, vendor, {line(flour, 6, 2.0), line(salt, 5, 1.0)}, std::nullopt);
    EXPECT_EQ(stock(flour, store), 7);
    EXPECT_EQ(stock(salt, store), 0);
    EXPECT_EQ(received(id), (std::vector<qint64>{10, 5}));

    // Split over two lines of one product, the first fills to its quantity.
    ds().documents().updateInvoice(id, vendor, {line(flour, 4, 2.0), line(salt, 5, 1.0), line(flour, 3, 2.0)},
                                   std::nullopt);
    EXPECT_EQ(received(id), (std::vector<qint64>{4, 5, 6}));
    EXPECT_EQ(stock(flour, store), 7);

    try {
        ds().documents().updateInvoice(id, vendor, {line(salt, 5, 1.0)}, std::nullopt);
        ADD_FAILURE() << "a received product was dropped";
    } catch (const BusinessRuleError& error) {
        EXPECT_EQ(error.message(), flour + QStringLiteral(" has goods received on this order and cannot be removed from it"));
    }
    EXPECT_EQ(received(id), (std::vector<qint64>{4, 5, 6}));
    EXPECT_EQ(stock(flour, store), 7);
}

}  // namespace orvo
