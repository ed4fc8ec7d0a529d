// Delivery orders lower stock once, in the transaction of the status change;
// purchase receiving is keyed by line and moves only the difference.
#include "tests/data/data_service/data_service_fixture.h"

#include "app/data/queries/stock_queries.h"
#include "app/data/queries/warehouse_queries.h"

using namespace orvo;
using orvo::test::DataServiceFixture;

namespace {

class DeliveryReceivingTest : public DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        soap = addProductRow(QStringLiteral("Soap"), 3.0, QStringLiteral("444"), 50);
        buyer = customer();
        warehouse = WarehouseQueries(*db).getDefaultWarehouse().id;
        StockQueries(*db).setDisplayStock(soap, warehouse, 50);
    }
    qint64 warehouseStock() { return StockQueries(*db).getWarehouseStock(soap, warehouse); }
    qint64 deliveryOrder(qint64 quantity)
    {
        DeliveryOrder details;
        details.deliveryType = DeliveryType::fast;
        return ds().documents().createInvoiceWithDeliveryOrder(buyer, QDateTime::currentDateTime(), details,
                                                               {line(soap, quantity, 3.0)}, std::nullopt,
                                                               std::nullopt, OrderType::deliveryOrder,
                                                               QStringLiteral("COD"), PaymentStatus::unpaid);
    }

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

    ds().deliveries().markAsPacked(id);
    EXPECT_EQ(warehouseStock(), 46);
    EXPECT_EQ(scalar("SELECT display_stock_qty FROM products WHERE id = ?", {soap}), 46);
    EXPECT_EQ(scalar("SELECT stock_qty FROM products WHERE id = ?", {soap}), 46);
    ds().deliveries().markAsPacked(id);
    ds().deliveries().markAsDelivered(id);
    EXPECT_EQ(warehouseStock(), 46);
    EXPECT_EQ(ds().deliveries().getDeliveryOrder(id)->deliveryStatus, DeliveryStatus::delivered);
    EXPECT_EQ(ds().documentReader().loadInvoiceWithPayments(id)->deliveryOrder->deliveryStatus,
              DeliveryStatus::delivered);
}

TEST_F(DeliveryReceivingTest, HandCountedStockKeepsItsFigureAndOnlyTheSaleQuantityFalls)
{
    db->connection().execute("UPDATE products SET stock_manually_adjusted = 1 WHERE id = ?", {soap});
    const qint64 id = deliveryOrder(5);
    ds().deliveries().markAsDelivered(id);
    EXPECT_EQ(scalar("SELECT stock_qty FROM products WHERE id = ?", {soap}), 50);
    EXPECT_EQ(scalar("SELECT display_stock_qty FROM products WHERE id = ?", {soap}), 45);
    EXPECT_EQ(warehouseStock(), 45);
}

TEST_F(DeliveryReceivingTest, ADocumentWithoutDeliveryRowMovesNothing)
{
    const qint64 id = ds().documents().addInvoice(QDateTime::currentDateTime(), buyer, {line(soap, 2, 3.0)},
                                                  OrderType::deliveryOrder, PaymentStatus::unpaid);
    ds().deliveries().markAsPacked(id);
    EXPECT_EQ(warehouseStock(), 50);
    EXPECT_FALSE(ds().deliveries().getDeliveryOrder(id));
}

TEST_F(DeliveryReceivingTest, ReceivingThreeThenEightOfTenAddsThreeThenFive)
{
    InvoiceOptions later;
    later.requireReceivingBeforeStocking = true;
    const qint64 id = ds().documents().addInvoice(QDateTime::currentDateTime(), buyer, {line(soap, 10, 1.0)},
                                                  OrderType::purchaseOrder, PaymentStatus::unpaid, later);
    auto stored = ds().documentReader().loadInvoiceWithPayments(id)->lines;
    ASSERT_EQ(stored.size(), 1u);
    auto received = stored;
    received[0].receivedQuantity = 3;
    ds().deliveries().updatePurchaseOrderReceivedQuantities(id, stored, received, warehouse);
    EXPECT_EQ(warehouseStock(), 53);
    EXPECT_EQ(scalar("SELECT received_quantity FROM invoice_lines"), 3);

    // The screen still shows the first figures: the stored ones count.
    received[0].receivedQuantity = 8;
    ds().deliveries().updatePurchaseOrderReceivedQuantities(id, stored, received, warehouse);
    EXPECT_EQ(warehouseStock(), 58);
    EXPECT_EQ(scalar("SELECT received_quantity FROM invoice_lines"), 8);

    triggers.calls.clear();
    ds().deliveries().updatePurchaseOrderReceivedQuantities(id, received, received, warehouse);
    EXPECT_EQ(warehouseStock(), 58);
    EXPECT_EQ(triggers.calls, QStringList{QStringLiteral("invoice")});
}

TEST_F(DeliveryReceivingTest, TwoLinesOfOneProductAreReceivedApart)
{
    InvoiceOptions later;
    later.requireReceivingBeforeStocking = true;
    const qint64 id =
        ds().documents().addInvoice(QDateTime::currentDateTime(), buyer, {line(soap, 10, 1.0), line(soap, 6, 1.5)},
                                    OrderType::purchaseOrder, PaymentStatus::unpaid, later);
    const auto stored = ds().documentReader().loadInvoiceWithPayments(id)->lines;
    auto received = stored;
    received[0].receivedQuantity = 10;
    received[1].receivedQuantity = 2;
    ds().deliveries().updatePurchaseOrderReceivedQuantities(id, stored, received, warehouse);
    EXPECT_EQ(warehouseStock(), 62);
    EXPECT_EQ(scalar("SELECT SUM(received_quantity) FROM invoice_lines"), 12);
    EXPECT_EQ(scalar("SELECT received_quantity FROM invoice_lines WHERE quantity = 6"), 2);
}
