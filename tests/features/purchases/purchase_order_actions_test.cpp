// Paying and receiving purchase documents on a real business file: what is
// written, which warehouse takes the goods, what is refused, and what a bulk
// action reports.
#include "tests/data/data_service/data_service_fixture.h"

#include "app/data/queries/stock_queries.h"
#include "app/data/queries/warehouse_queries.h"
#include "app/features/purchases/services/purchase_order_actions.h"
#include "app/features/purchases/services/receive_quantities.h"
#include "app/features/warehouse/services/warehouse_service.h"
#include "app/models/business_rule_error.h"

namespace orvo {
namespace {

class PurchaseOrderActionsTest : public test::DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        flour = addProductRow(QStringLiteral("Flour"), 2.0);
        salt = addProductRow(QStringLiteral("Salt"), 1.0);
        vendor = customer(QStringLiteral("Acme"));
        db::WarehousesCompanion w;
        w.id = QStringLiteral("store");
        w.code = QStringLiteral("ST");
        w.name = QStringLiteral("Store");
        store = WarehouseService(*db).createWarehouse(w);
    }
    [[nodiscard]] PurchaseOrderActions actions() const { return PurchaseOrderActions(*db); }
    // Ordered 10 flour (3 received) and 5 salt (5 received), into `warehouse`.
    qint64 purchaseOrder(std::optional<QString> warehouse)
    {
        InvoiceOptions options;
        options.requireReceivingBeforeStocking = true;
        options.warehouseId = warehouse;
        const qint64 id = ds().documents().addInvoice(QDateTime::currentDateTime(), vendor,
                                                      {line(flour, 10, 2.0), line(salt, 5, 1.0)},
                                                      OrderType::purchaseOrder, PaymentStatus::unpaid, options);
        db->connection().execute("UPDATE invoice_lines SET received_quantity = CASE WHEN product_id = ? THEN 3 "
                                 "ELSE 5 END WHERE invoice_id = ?",
                                 {flour, id});
        if (!warehouse) db->connection().execute("UPDATE invoices SET warehouse_id = NULL WHERE id = ?", {id});
        return id;
    }
    [[nodiscard]] Invoice load(qint64 id) const { return *ds().documentReader().loadInvoiceWithPayments(id); }
    [[nodiscard]] std::vector<qint64> received(qint64 id) const
    {
        std::vector<qint64> out;
        for (const InvoiceLine& l : load(id).lines) out.push_back(l.receivedQuantity);
        return out;
    }
    qint64 stock(const QString& product, const QString& warehouse)
    {
        return StockQueries(*db).getWarehouseStock(product, warehouse);
    }
    [[nodiscard]] double paid(qint64 id) const
    {
        return db->connection().queryValue("SELECT amount_paid FROM invoices WHERE id = ?", {id})->real();
    }
    [[nodiscard]] QString column(const char* name, qint64 id) const
    {
        const auto v = db->connection().queryValue(
            (std::string("SELECT ") + name + " FROM invoices WHERE id = ?").c_str(), {id});
        return v && !v->isNull() ? v->text() : QStringLiteral("<null>");
    }

    QString flour, salt, store;
    Contact vendor;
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
    EXPECT_EQ(triggers.calls.count(QStringLiteral("invoice")), 2);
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

TEST_F(PurchaseOrderActionsTest, AFailedDefaultWarehouseLookupWritesNothingAndSaysWhy)
{
    const qint64 id = purchaseOrder(std::nullopt);
    // No warehouse is the default any more and flagging or making one fails.
    db->connection().execute("UPDATE warehouses SET is_default = 0");
    db->connection().execute("CREATE TEMP TRIGGER refuse_warehouse BEFORE INSERT ON warehouses "
                             "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    db->connection().execute("CREATE TEMP TRIGGER refuse_flag BEFORE UPDATE ON warehouses "
                             "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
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
    const qint64 cancelled = ds().documents().addCancelledInvoice(QDateTime::currentDateTime(), vendor,
                                                                  {line(flour, 10, 2.0)}, OrderType::purchaseOrder);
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
    const qint64 cancelled = ds().documents().addCancelledInvoice(QDateTime::currentDateTime(), vendor,
                                                                  {line(flour, 4, 2.0)}, OrderType::purchaseOrder);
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
    const qint64 cancelled = ds().documents().addCancelledInvoice(QDateTime::currentDateTime(), vendor,
                                                                  {line(flour, 4, 2.0)}, OrderType::purchaseOrder);
    const BulkOutcome outcome = actions().bulkMarkAsPaid({load(cancelled), load(open)});
    EXPECT_EQ(outcome.succeeded, 1);
    ASSERT_EQ(outcome.failures.size(), 1);
    EXPECT_TRUE(outcome.failures[0].contains(QStringLiteral("is cancelled")));
    EXPECT_EQ(column("payment_status", cancelled), QStringLiteral("unpaid"));
    EXPECT_EQ(column("payment_status", open), QStringLiteral("paid"));
}

}  // namespace
}  // namespace orvo
