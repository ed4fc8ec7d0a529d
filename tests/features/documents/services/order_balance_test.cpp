// What an order still owes once its returns are counted, on a real business
// file: its payments and what its returns credited come off, and the figure
// agrees with the contact's balance (the credit counted once).
#include "app/data/data_service/document_reader.h"
#include "app/data/queries/stock_queries.h"
#include "app/data/queries/warehouse_queries.h"
#include "app/features/documents/services/order_balance.h"
#include "app/features/documents/services/return_service.h"
#include "tests/data/data_service/data_service_fixture.h"

namespace orvo {
namespace {

// Gives each test a business file with one product in stock and prices that include tax, so that
// the sums can be followed in whole units of $11.
class OrderBalanceTest : public test::DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        // With tax included, three units come to exactly 33; otherwise tax could be added on top
        // and the expected figures would shift. teaLine marks its lines the same way.
        MoneySettings::update([](MoneySettings& m) { m.taxIncluded = true; });
        warehouse = WarehouseQueries(*db).getDefaultWarehouse().id;
        product = addProductRow(QStringLiteral("tea"), 11.0);
        // Needs both ids from the lines above. Fifty units are plenty for the four orders of three
        // that the first test places.
        StockQueries(*db).setDisplayStock(product, warehouse, 50);
    }
    InvoiceLine teaLine(qint64 quantity)
    {
        InvoiceLine l = line(product, quantity, 11.0);
        l.product.name = QStringLiteral("Tea");
        l.historicalTaxIncluded = true;
        return l;
    }

    QString warehouse;
    QString product;
};

// Follows each order through its returns and compares three routes to the same figure: the balance
// read for one order, the balance from credits gathered beforehand, and the contact's own balance.
TEST_F(OrderBalanceTest, ReturnsCreditTakeOffWhatTheOrderOwesAndTheContactAgrees)
{
    struct Return {
        OrderType type;
        qint64 units;
        std::optional<double> refund;  // the default: what was paid and not yet given back
    };
    // How the expected amounts come about, starting from 33 - 5 = 28. Returning one unit is worth
    // 11, of which the 5 paid is refunded and 6 credited: 28 - 6 = 22. Returning the other two
    // finds nothing left to refund, so all 22 is credited: 0. The credit note refunds nothing, so
    // its whole 11 comes off: 17.
    struct Case {
        const char* name;
        std::vector<Return> returns;
        double owed;
        bool settledByReturns;
    };
    // $33 of three units, $5 paid.
    const std::vector<Case> cases{
        {"nothing returned", {}, 28.0, false},
        {"part returned with a refund", {{OrderType::salesReturn, 1, std::nullopt}}, 22.0, false},
        {"all returned, the rest credited",
         {{OrderType::salesReturn, 1, std::nullopt}, {OrderType::salesReturn, 2, std::nullopt}}, 0.0, true},
        {"a credit note of part", {{OrderType::creditNote, 1, 0.0}}, 17.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A contact of its own for every case, so that the contact's balance holds this one order
        // and its returns and nothing from the cases before.
        const Contact who = customer(QString::fromLatin1(c.name));
        InvoiceOptions options;
        options.warehouseId = warehouse;
        options.amountPaid = 5.0;
        const qint64 id = ds().documents().addInvoice(QDateTime::currentDateTime(), who, {teaLine(3)},
                                                      OrderType::salesOrder, PaymentStatus::partiallyPaid, options);
        // Loaded before the returns are made and not reloaded, so what they credited has to be
        // read from the database and can't come from this object.
        const Invoice order = *DocumentReader(*db).loadInvoiceWithPayments(id);
        for (const Return& r : c.returns) {
            ReturnService::Refund refund;
            refund.amount = r.refund;
            (void)ReturnService::createReturn(*db, order, std::nullopt,
                                              ReturnService::buildReturnLines(order, {{product, r.units}}), r.type,
                                              refund);
        }
        const double owed = OrderBalance::stillOwed(*db, order);
        EXPECT_NEAR(owed, c.owed, 1e-9);
        EXPECT_NEAR(OrderBalance::stillOwed(order, OrderBalance::creditsByOriginal(*db)), c.owed, 1e-9);
        // Owing nothing because of returns is told apart from still owing: only the case where
        // everything came back expects true.
        EXPECT_EQ(OrderBalance::settledByReturns(order, owed), c.settledByReturns);
        EXPECT_NEAR(ds().contacts().getContactBalance(*who.id), c.owed, 1e-9) << "the credit counted once";
        // The order's stored payment is as it was: only the figure read from it changed.
        EXPECT_DOUBLE_EQ(db->invoices().findByKey(id)->amountPaid, 5.0);
    }
}

// The bare arithmetic, called with total, paid and credited, at its edges.
TEST_F(OrderBalanceTest, AWithinACentRestIsNothingAndCreditNeverAddsToWhatIsOwed)
{
    EXPECT_DOUBLE_EQ(OrderBalance::stillOwed(33.0, 5.0, 0.0), 28.0);
    // 33 - 5 - 27.995 leaves 0.005, less than a cent, which counts as settled.
    EXPECT_DOUBLE_EQ(OrderBalance::stillOwed(33.0, 5.0, 27.995), 0.0);
    // A negative credit is ignored; subtracting it would raise the debt to 32.
    EXPECT_DOUBLE_EQ(OrderBalance::stillOwed(33.0, 5.0, -4.0), 28.0);
    // Paid in full and credited 11 on top: the result stops at zero and does not become -11.
    EXPECT_DOUBLE_EQ(OrderBalance::stillOwed(33.0, 33.0, 11.0), 0.0);
}

}  // namespace
}  // namespace orvo
