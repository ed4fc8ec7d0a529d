// The report service on a real business file: which documents a report
// takes, signs and conversions of the money rule, the metrics with expenses,
// the top lists, the purchase report, failures and the guarded answer.
#include "tests/features/reports/report_fixture.h"

#include "app/models/money_settings.h"

#include <QObject>
#include <QPointer>
#include <QTest>

using namespace orvo;
using orvo::test::DocumentSpec;
using orvo::test::LineSpec;

namespace {

// Supplies dates for the tests below, which build documents through the fixture, call
// SalesReportService and compare the answers with sums worked out by hand. Documents that name no
// date, status or currency take the DocumentSpec defaults, and many totals here depend on those: a
// plain document has to be a paid sale in USD inside May 2025.
class SalesReportServiceTest : public test::ReportFixture {
protected:
    // Builds a local time in 2025. The default is noon, well away from midnight, so a test that
    // isn't about the edges of a range cannot land on one by accident.
    static QDateTime at(int month, int day, int h = 12, int m = 0, int s = 0)
    {
        return QDateTime(QDate(2025, month, day), QTime(h, m, s));
    }
    // The range used by nearly every test. The other filter fields keep their defaults, which
    // leave out cancelled and unpaid documents and group the sales by month; the tests that need
    // something else go through copyWith.
    static SalesReportFilters may()
    {
        SalesReportFilters f;
        f.startDate = at(5, 1, 0);
        f.endDate = at(5, 31, 10);  // any time of the last day takes the whole day
        return f;
    }
};

TEST_F(SalesReportServiceTest, AReturnCountsNegativeAndTheRangeTakesBothEnds)
{
    // The first two documents sit on the first and last second of the range, the next two one
    // second outside it on either side. Revenue is 300 - 100 = 200 over 2 documents, so the
    // average is 100. Taking in either outsider would add 1000, which no rounding could hide.
    addDocument({.date = at(5, 1, 0), .total = 300});
    addDocument({.date = at(5, 31, 23, 59, 59), .total = 100, .orderType = QStringLiteral("salesReturn")});
    addDocument({.date = at(6, 1, 0), .total = 1000});
    addDocument({.date = at(4, 30, 23, 59, 59), .total = 1000});

    const auto data = answer(SalesReportService::getAllReportData(may()));
    EXPECT_DOUBLE_EQ(data.metrics.totalRevenue, 200);
    EXPECT_EQ(data.metrics.totalOrders, 2);
    EXPECT_DOUBLE_EQ(data.metrics.averageOrderValue, 100);
    // The basic metrics come from a separate call, so they are held to the same figures as the
    // full report. Comparing the whole struct checks revenue, count and average at once.
    const auto basic = answer(SalesReportService::getBasicMetrics(may()));
    EXPECT_EQ(basic, (BasicMetrics{200, 2, 100}));
    ASSERT_EQ(data.report.dataPoints.size(), 1u);
    EXPECT_EQ(data.report.title, QStringLiteral("Sales by monthly"));
    EXPECT_EQ(data.report.dataPoints[0].label, QStringLiteral("2025-05"));
    EXPECT_EQ(data.report.dataPoints[0].count, 2) << "a return lowers the value but adds to the count";

    // Nothing is cached: a document saved since the last run counts in the next.
    addDocument({.date = at(5, 20), .total = 50});
    EXPECT_DOUBLE_EQ(answer(SalesReportService::getAllReportData(may())).metrics.totalRevenue, 250);
}

TEST_F(SalesReportServiceTest, TheSwitchesChooseCancelledAndUnpaidDocuments)
{
    // The amounts double from one document to the next, so a sum names the documents it took: 130
    // can only be 10 + 40 + 80. Keep that property when adding a document here.
    addDocument({.total = 10});
    addDocument({.total = 20, .orderType = QStringLiteral("salesOrder_CANCELLED")});
    addDocument({.total = 40, .paymentStatus = QStringLiteral("unpaid"), .amountPaid = 0});
    // A partly paid sale does not count as unpaid. Its full 80 is in all four cases, whatever the
    // switches say, and not merely the 30 received.
    addDocument({.total = 80, .paymentStatus = QStringLiteral("partiallyPaid"), .amountPaid = 30});
    addDocument({.total = 160, .orderType = QStringLiteral("purchaseOrder_CANCELLED")});
    addDocument({.total = 320, .orderType = QStringLiteral("purchaseOrder"),
                 .paymentStatus = QStringLiteral("unpaid"), .amountPaid = 0});

    // One setting of the two switches with the sales revenue and the purchase total it must give.
    // With both on, sales are 10 + 20 + 40 + 80 = 150 and purchases 160 + 320 = 480.
    struct Case {
        bool cancelled, unpaid;
        double revenue, purchases;
    };
    // A cancelled purchase follows the switch as a cancelled sale does; before,
    // it always counted, as bought goods that never came.
    for (const Case c : {Case{false, false, 90, 0}, Case{true, false, 110, 160}, Case{false, true, 130, 320},
                         Case{true, true, 150, 480}}) {
        // An empty argument keeps the value that may() set. The arguments go by position: the
        // third is the grouping, the fourth the period, the fifth the cancelled switch and the
        // sixth the unpaid one, so an argument slipped by one place would quietly test another
        // filter.
        SalesReportFilters f = may().copyWith({}, {}, {}, {}, c.cancelled, c.unpaid);
        EXPECT_DOUBLE_EQ(answer(SalesReportService::getAllReportData(f)).metrics.totalRevenue, c.revenue)
            << c.cancelled << c.unpaid;
        EXPECT_DOUBLE_EQ(answer(SalesReportService::getPurchaseReportData(f)).metrics.totalPurchases, c.purchases)
            << c.cancelled << c.unpaid;
    }
}

TEST_F(SalesReportServiceTest, MarginsAreZeroWithoutPositiveRevenue)
{
    // A gift earns 0 and costs 3, so the profit is -3 while the revenue to divide by is 0. The
    // margin must come out as a plain 0, not as an infinite number.
    addDocument({.total = 0}, {{.name = QStringLiteral("Gift"), .quantity = 1, .price = 0, .cost = 3}});
    auto m = answer(SalesReportService::getAllReportData(may())).metrics;
    EXPECT_DOUBLE_EQ(m.totalRevenue, 0);
    EXPECT_DOUBLE_EQ(m.grossProfit, -3);
    EXPECT_DOUBLE_EQ(m.grossProfitMargin, 0);
    EXPECT_DOUBLE_EQ(m.netProfitMargin, 0);

    // Negative revenue is the subtler case. Revenue is now -50 and the profit -50 - 3 = -53, and
    // dividing the two would show a healthy margin of 106% for a loss. Testing revenue against
    // zero alone would miss this; it has to be positive.
    addDocument({.date = at(5, 20), .total = 50, .orderType = QStringLiteral("creditNote")});
    m = answer(SalesReportService::getAllReportData(may())).metrics;
    EXPECT_DOUBLE_EQ(m.totalRevenue, -50);
    EXPECT_DOUBLE_EQ(m.grossProfitMargin, 0);
    EXPECT_DOUBLE_EQ(m.netProfitMargin, 0);
}

// Expenses that cannot be read leave the sales figures whole, without
// expenses; before, the whole report failed with the expenses' error.
TEST_F(SalesReportServiceTest, UnreadableExpensesGiveTheSalesFiguresWithoutThem)
{
    addDocument({.total = 80}, {{.name = QStringLiteral("Tea"), .quantity = 2, .price = 40, .cost = 10}});
    addExpense(QStringLiteral("e-rent"), 30, at(5, 10));
    // Sales of 2 x 40 = 80 less costs of 2 x 10 = 20 leave 60, and the expense brings that to 30.
    // This first run proves the expense is found, so the 60 below can be put down to the missing
    // table.
    EXPECT_DOUBLE_EQ(answer(SalesReportService::getAllReportData(may())).metrics.netProfit, 30);
    // Renaming the table makes the read of the expenses fail while the invoices stay readable. An
    // empty table would not do, since that is a successful read of nothing.
    exec("ALTER TABLE expenses RENAME TO expenses_lost");
    const auto m = answer(SalesReportService::getAllReportData(may())).metrics;
    EXPECT_DOUBLE_EQ(m.totalRevenue, 80);
    EXPECT_DOUBLE_EQ(m.totalExpenses, 0);
    EXPECT_DOUBLE_EQ(m.netProfit, 60);
}

// A range with expenses and no sales is a loss of those expenses: the
// figures were all zero, "Total Expenses $0.00" beside a month of rent.
TEST_F(SalesReportServiceTest, ARangeOfExpensesAndNoSalesIsALoss)
{
    addExpense(QStringLiteral("e-rent"), 30, at(5, 10));
    // Lies in June, outside the range. If the expenses ignored the dates, the loss would be 100
    // instead of 30.
    addExpense(QStringLiteral("e-june"), 70, at(6, 2));
    const auto data = answer(SalesReportService::getAllReportData(may()));
    EXPECT_EQ(data.report, SalesReport::noData());
    // Fields left at their defaults are part of the check, because the whole struct is compared:
    // revenue, cost, counts and margins must all still be at their starting values.
    SalesMetrics loss;
    loss.totalExpenses = 30;
    loss.netProfit = -30;
    EXPECT_EQ(data.metrics, loss) << "only May's expense, and margins of 0 without revenue";
    EXPECT_TRUE(data.topProducts.empty() && data.topCustomers.empty() && data.trends.empty());
}

// The LBP example of docs/money.md, with 50 USD of expenses.
TEST_F(SalesReportServiceTest, EachDocumentComesToUsdAtItsOwnRateAndCostsStayUsd)
{
    // Sets the main currency before the documents are stored. The report must stay in USD even so.
    MoneySettings::update([](MoneySettings& m) {
        m.mainCurrency = QStringLiteral("LBP");
        m.exchangeRate = 89500;
    });
    // The total includes the tax, so revenue is (886050 - 80550) / 89500 = 9.00 and the tax 80550
    // / 89500 = 0.90. The line's price is in LBP, but its cost of 2.00 is already in USD and must
    // not be divided by the rate.
    addDocument({.total = 886050, .tax = 80550, .currency = QStringLiteral("LBP"), .rate = 89500},
                {{.productId = QStringLiteral("tea"), .name = QStringLiteral("Tea"), .quantity = 2,
                  .price = 402750, .cost = 2.00, .taxes = 80550}});
    addExpense(QStringLiteral("e1"), 50, at(5, 2));
    addExpense(QStringLiteral("e2"), 70, at(6, 2));

    // The second pass changes the current rate after the document was stored. Nothing may move:
    // converting at 100000 would turn the revenue of 9.00 into 8.055.
    for (const double laterRate : {89500.0, 100000.0}) {
        MoneySettings::update([&](MoneySettings& m) { m.exchangeRate = laterRate; });
        const auto data = answer(SalesReportService::getAllReportData(may()));
        const SalesMetrics& m = data.metrics;
        // Revenue and profit are before tax; the 0.90 of tax is its own figure.
        EXPECT_NEAR(m.totalRevenue, 9.00, 1e-9);
        EXPECT_NEAR(m.taxCollected, 0.90, 1e-9);
        EXPECT_NEAR(m.totalCost, 4.00, 1e-9);
        EXPECT_NEAR(m.grossProfit, 5.00, 1e-9);
        // 5.00 of profit over 9.00 of revenue is 55.56%. The margin is a percentage, not a
        // fraction, and the tolerance allows for the two decimals written here.
        EXPECT_NEAR(m.grossProfitMargin, 55.56, 0.005);
        EXPECT_DOUBLE_EQ(m.totalExpenses, 50) << "stored in USD, whatever the main currency";
        EXPECT_NEAR(m.netProfit, -45.00, 1e-9);
        ASSERT_EQ(data.topProducts.size(), 1u);
        const SalesDetail& tea = data.topProducts[0];
        // 402750 / 89500 = 4.50 for one unit, before tax. The product's own margin follows from it
        // and the unit cost: (4.50 - 2.00) / 4.50 = 55.56%, the same as the whole report, since
        // this is the one product sold.
        EXPECT_NEAR(tea.averagePrice, 4.50, 1e-9);
        EXPECT_DOUBLE_EQ(tea.cost, 2.00);
        EXPECT_NEAR(*tea.profitMargin, 55.56, 0.005);
        EXPECT_NEAR(tea.totalRevenue, 9.00, 1e-9);
        ASSERT_EQ(data.report.dataPoints.size(), 1u);
        EXPECT_NEAR(data.report.dataPoints[0].value, 9.00, 1e-9);
    }
}

// The day's figures are sums of the stored amounts, each document in USD at
// its own rate: revenue before tax, the tax its own figure, a return taken
// off both, and a partly paid order counted whole.
TEST_F(SalesReportServiceTest, RevenueCostTaxAndProfitAreSumsOfTheStoredAmounts)
{
    // The discount applies to the Tea line before tax: 12.50 less 10% is 11.25, and 11.25 + 2 x
    // 3.70 = 18.65. The tax of 1.13 + 0.74 = 1.87 brings the total to 20.52.
    addDocument({.total = 20.52, .tax = 1.87},
                {{.name = QStringLiteral("Tea"), .quantity = 1, .price = 12.50, .cost = 4, .taxes = 1.13,
                  .discountPercent = 10},
                 {.name = QStringLiteral("Cake"), .quantity = 2, .price = 3.70, .cost = 1, .taxes = 0.74}});
    // The lines and the total differ on purpose: 2 x 402750 is 805500, while the total less tax is
    // 806000. Revenue must use the document's own amounts, 806000 / 89500, so adding the lines up
    // again would fail here.
    addDocument({.total = 887000, .tax = 81000, .currency = QStringLiteral("LBP"), .rate = 89500},
                {{.name = QStringLiteral("Tea"), .quantity = 2, .price = 402750, .cost = 2.25, .taxes = 81000}});
    addDocument({.total = 11.00, .tax = 1.00, .orderType = QStringLiteral("salesReturn")},
                {{.name = QStringLiteral("Cake"), .quantity = 1, .price = 10, .cost = 1, .taxes = 1}});
    // Has 10 of its 33 paid. The expected revenue takes 33 - 3 = 30 and the full cost of 3 x 4 =
    // 12, so the amount received plays no part.
    addDocument({.total = 33.00, .tax = 3.00, .orderType = QStringLiteral("salesOrder"),
                 .paymentStatus = QStringLiteral("partiallyPaid"), .amountPaid = 10},
                {{.name = QStringLiteral("Tea"), .quantity = 3, .price = 10, .cost = 4, .taxes = 3}});
    const SalesMetrics m = answer(SalesReportService::getAllReportData(may())).metrics;
    // The terms follow the documents in the order they were added. They are written as sums so
    // that a mismatch can be traced to one document. The return is subtracted from revenue, tax
    // and cost alike: its cake is back, so its cost of 1 goes too.
    const double revenue = 18.65 + 806000.0 / 89500 - 10.00 + 30.00;
    const double tax = 1.87 + 81000.0 / 89500 - 1.00 + 3.00;
    const double cost = 4 + 2 + 4.50 - 1 + 12;
    EXPECT_NEAR(m.totalRevenue, revenue, 1e-9);
    EXPECT_NEAR(m.taxCollected, tax, 1e-9);
    EXPECT_NEAR(m.totalCost, cost, 1e-9);
    EXPECT_NEAR(m.grossProfit, revenue - cost, 1e-9) << "profit is before tax";
    // The return counts as a document here as well: it lowers the money but raises the count.
    EXPECT_EQ(m.totalOrders, 4);
}

// A rate of 0 gives nothing to convert with. The document's 900000 LBP must neither be read as
// dollars nor divided by zero; it stays in the count and adds 0 to the revenue, which is therefore
// 10.
TEST_F(SalesReportServiceTest, ADocumentWithoutARateAddsNoMoney)
{
    addDocument({.total = 10}, {{.name = QStringLiteral("Tea"), .quantity = 1, .price = 10, .cost = 4}});
    addDocument({.total = 900000, .currency = QStringLiteral("LBP"), .rate = 0},
                {{.name = QStringLiteral("Tea"), .quantity = 1, .price = 900000, .cost = 4}});
    // Grouping by order gives the document without a rate a data point of its own, so the check
    // for finite values below reaches it. Grouped by month it would be hidden in a sum with the
    // other.
    const auto data = answer(SalesReportService::getAllReportData(may().copyWith({}, {}, ReportGroupBy::order)));
    EXPECT_DOUBLE_EQ(data.metrics.totalRevenue, 10);
    EXPECT_DOUBLE_EQ(data.metrics.totalCost, 8) << "its cost is kept in USD and still counts";
    EXPECT_EQ(data.metrics.totalOrders, 2);
    for (const auto& p : data.report.dataPoints) EXPECT_TRUE(std::isfinite(p.value)) << p.label.toStdString();
    // Both lines are named Tea and so share one product row. Its average price mixes a convertible
    // line with one that is not, and a single infinite or undefined value would spoil the row.
    EXPECT_TRUE(std::isfinite(data.topProducts.at(0).averagePrice));
}

// Two documents name no customer and fall to the fixture's default, Rana, while Sami buys once.
// The dates are deliberately out of the order in which the documents are added.
TEST_F(SalesReportServiceTest, TopCustomersAndTopProducts)
{
    addCustomer(QStringLiteral("c-sami"), QStringLiteral("Sami"));
    addDocument({.date = at(5, 3), .total = 100}, {{.productId = QStringLiteral("a"), .name = QStringLiteral("Cake"),
                                                     .quantity = 2, .price = 50}});
    // Dated before the first document but stored after it. The customer's last order must still be
    // May 3, so the date has to be the latest one and not the last one read. The cake also has
    // another product id, yet joins the first by name.
    addDocument({.date = at(5, 1), .total = 50}, {{.productId = QStringLiteral("b"), .name = QStringLiteral("Cake"),
                                                    .quantity = 1, .price = 50}});
    addDocument({.date = at(5, 2), .customerId = QStringLiteral("c-sami"), .total = 20},
                {{.productId = QStringLiteral("c"), .name = QStringLiteral("Tea"), .quantity = 4, .price = 5}});

    const auto data = answer(SalesReportService::getAllReportData(may()));
    ASSERT_EQ(data.topCustomers.size(), 2u);
    const CustomerSalesSummary& rana = data.topCustomers[0];
    EXPECT_EQ(rana.customer.name, QStringLiteral("Rana"));
    EXPECT_EQ(rana.lastOrderDate, at(5, 3));
    // Rana spent 100 + 50 = 150 in 2 orders, 75 on average, and comes before Sami with 20.
    EXPECT_DOUBLE_EQ(rana.totalSpent, 150);
    EXPECT_DOUBLE_EQ(rana.averageOrderValue, 75);
    EXPECT_EQ(rana.orderCount, 2);
    ASSERT_EQ(data.topProducts.size(), 2u) << "two products of one name are one";
    EXPECT_EQ(data.topProducts[0].productName, QStringLiteral("Cake"));
    EXPECT_EQ(data.topProducts[0].quantitySold, 3);
    EXPECT_EQ(data.topProducts[0].orderCount, 2);
    // The average price is revenue over units, (2 x 50 + 1 x 50) / 3 = 50. The metrics below count
    // the merged cake once, so there are 2 unique products, and 3 + 4 = 7 items.
    EXPECT_DOUBLE_EQ(data.topProducts[0].averagePrice, 50);
    EXPECT_EQ(data.metrics.uniqueCustomers, 2);
    EXPECT_EQ(data.metrics.uniqueProducts, 2);
    EXPECT_EQ(data.metrics.itemsSold, 7);
}

// Three purchases cover what can differ between them: currency, the product's name, and whether
// the vendor has an id. The later ones are copies of the first with fields changed, so a field not
// set again keeps the first one's value.
TEST_F(SalesReportServiceTest, ThePurchaseReport)
{
    addCustomer(QStringLiteral("v-nour"), QStringLiteral("Nour Supplies"));
    addCustomer(QStringLiteral(""), QStringLiteral("No id"));
    const DocumentSpec purchase{.customerId = QStringLiteral("v-nour"), .total = 100,
                                .orderType = QStringLiteral("purchaseOrder"),
                                .paymentStatus = QStringLiteral("partiallyPaid"), .amountPaid = 40};
    addDocument(purchase, {{.productId = QStringLiteral("flour"), .name = QStringLiteral("Flour 1kg"),
                            .quantity = 10, .price = 6}});
    // Keeps the partiallyPaid status although nothing is paid. That matters: marked unpaid, the
    // purchase would be left out by the default filter. Its 895000 LBP come to 10 USD, and its 5
    // units at 179000 to 2 USD each.
    DocumentSpec later = purchase;
    later.date = at(5, 4);
    later.total = 895000;
    later.currency = QStringLiteral("LBP");
    later.amountPaid = 0;
    addDocument(later, {{.productId = QStringLiteral("flour"), .name = QStringLiteral("Flour"), .quantity = 5,
                         .price = 179000}});
    DocumentSpec anonymous = purchase;
    anonymous.customerId = QStringLiteral("");
    anonymous.total = 30;
    anonymous.paymentStatus = QStringLiteral("paid");
    anonymous.amountPaid = 30;
    addDocument(anonymous, {{.productId = QStringLiteral("salt"), .name = QStringLiteral("Salt"), .quantity = 3,
                             .price = 10}});

    const auto data = answer(SalesReportService::getPurchaseReportData(may()));
    const PurchaseMetrics& m = data.metrics;
    // 100 + 10 + 30 = 140 in USD. Of this 40 + 0 + 30 = 70 is paid, and the rest, 60 + 10 + 0 =
    // 70, is owed.
    EXPECT_DOUBLE_EQ(m.totalPurchases, 140);
    EXPECT_EQ(m.totalOrders, 3);
    EXPECT_EQ(m.totalItems, 18);
    EXPECT_EQ(m.uniqueVendors, 1) << "a vendor without id counts in the metrics, in no vendor row";
    EXPECT_EQ(m.uniqueProducts, 2);
    EXPECT_DOUBLE_EQ(m.paidAmount, 70);
    EXPECT_DOUBLE_EQ(m.unpaidAmount, 70);
    ASSERT_EQ(data.topVendors.size(), 1u);
    // The vendor's row holds the first two purchases, 100 + 10, with 10 + 5 items. It is 30 short
    // of the metrics' total, which is the purchase without a vendor id.
    EXPECT_DOUBLE_EQ(data.topVendors[0].totalAmount, 110);
    EXPECT_EQ(data.topVendors[0].totalItems, 15);
    ASSERT_EQ(data.topProducts.size(), 2u);
    // Purchased products are joined by product id, so two names make one row, unlike the sales
    // report, where the name decides. The flour cost 10 x 6 + 5 x 2 = 70 for 15 units.
    EXPECT_EQ(data.topProducts[0].productName, QStringLiteral("Flour")) << "named after the later line";
    EXPECT_EQ(data.topProducts[0].totalQuantity, 15);
    EXPECT_DOUBLE_EQ(data.topProducts[0].totalCost, 70);
    EXPECT_NEAR(data.topProducts[0].averageUnitCost, 70.0 / 15, 1e-12);
    EXPECT_EQ(answer(SalesReportService::getAllReportData(may())).metrics.totalOrders, 0)
        << "purchases are not sales";
}

// Lines typed in by hand, of no catalogue product, are each their own
// purchased product; before, all of them were one, named after the last.
TEST_F(SalesReportServiceTest, PurchaseLinesOfNoCatalogueProductAreToldApartByName)
{
    // Neither line has a product id, so the name has to tell them apart. Crates come first at 3 x
    // 10 = 30 against 20 for Delivery: the rows are ordered by cost, not by the order of the
    // lines.
    addDocument({.total = 50, .orderType = QStringLiteral("purchaseOrder")},
                {{.name = QStringLiteral("Delivery"), .quantity = 1, .price = 20},
                 {.name = QStringLiteral("Crates"), .quantity = 3, .price = 10}});
    const auto data = answer(SalesReportService::getPurchaseReportData(may()));
    EXPECT_EQ(data.metrics.uniqueProducts, 2);
    ASSERT_EQ(data.topProducts.size(), 2u);
    EXPECT_EQ(data.topProducts[0].productName, QStringLiteral("Crates"));
    EXPECT_DOUBLE_EQ(data.topProducts[0].totalCost, 30);
    EXPECT_EQ(data.topProducts[1].productName, QStringLiteral("Delivery"));
    EXPECT_EQ(data.topProducts[1].totalQuantity, 1);
}

// Goods sent back to a vendor and a vendor's credit take off the purchases,
// as returns to us take off the sales. Before, the purchase report counted the
// purchase orders alone: 400 bought less 100 returned and 40 credited read 400.
TEST_F(SalesReportServiceTest, ReturnsToVendorsAndTheirCreditsTakeOffThePurchases)
{
    addCustomer(QStringLiteral("v-nour"), QStringLiteral("Nour Supplies"));
    const LineSpec flour{.productId = QStringLiteral("flour"), .name = QStringLiteral("Flour"), .quantity = 4,
                         .price = 100};
    const qint64 bought = addDocument({.customerId = QStringLiteral("v-nour"), .total = 400,
                                       .orderType = QStringLiteral("purchaseOrder")},
                                      {flour});
    LineSpec returned = flour;
    returned.quantity = 1;
    const qint64 back = addDocument({.date = at(5, 4), .customerId = QStringLiteral("v-nour"), .total = 100,
                                     .orderType = QStringLiteral("purchaseReturn")},
                                    {returned});
    // Stored as unpaid, yet it must count while the unpaid switch is off, because it follows the
    // purchase it belongs to. It has no lines, so it lowers the money but no item count and no
    // product's cost.
    const qint64 credit = addDocument({.date = at(5, 5), .customerId = QStringLiteral("v-nour"), .total = 40,
                                       .orderType = QStringLiteral("creditNote"),
                                       .paymentStatus = QStringLiteral("unpaid"), .amountPaid = 0});
    // The link is what makes the credit note a vendor's. Its type is the same as that of a
    // customer's credit note, so without the link to a purchase order it would be taken off the
    // sales instead.
    exec("UPDATE invoices SET original_invoice_id = ? WHERE id IN (?, ?)", {bought, back, credit});

    const auto data = answer(SalesReportService::getPurchaseReportData(may()));
    const PurchaseMetrics& m = data.metrics;
    // 400 - 100 - 40 = 260, with 4 - 1 = 3 items. Paid and unpaid must still add up to this total:
    // 300 + (-40) = 260.
    EXPECT_DOUBLE_EQ(m.totalPurchases, 260);
    EXPECT_EQ(m.totalItems, 3);
    EXPECT_DOUBLE_EQ(m.paidAmount, 300) << "400 paid, 100 refunded";
    EXPECT_DOUBLE_EQ(m.unpaidAmount, -40) << "the vendor's credit still to come";
    ASSERT_EQ(data.topVendors.size(), 1u);
    EXPECT_DOUBLE_EQ(data.topVendors[0].totalAmount, 260);
    ASSERT_EQ(data.topProducts.size(), 1u);
    EXPECT_EQ(data.topProducts[0].totalQuantity, 3);
    // The product's cost is 400 - 100 = 300 for 3 units, so the average stays at 100. The credit
    // of 40 shows in the vendor's row but not here, since it names no product.
    EXPECT_DOUBLE_EQ(data.topProducts[0].totalCost, 300);
    EXPECT_DOUBLE_EQ(data.topProducts[0].averageUnitCost, 100);
    EXPECT_EQ(answer(SalesReportService::getAllReportData(may())).metrics.totalOrders, 0)
        << "none of them is a sale";
}

// Deletion is a mark on the row, so the documents are still in the table and each query has to
// leave them out itself. The test therefore goes through every call that reads them: the full
// report, the drill-down, the purchase report and the earliest date.
TEST_F(SalesReportServiceTest, DeletedDocumentsAndPurchaseReturnsAreInNoSalesFigure)
{
    addDocument({.date = at(5, 9), .total = 70}, {{.name = QStringLiteral("Tea"), .quantity = 1, .price = 70}});
    const qint64 gone = addDocument({.date = at(5, 2), .total = 500},
                                    {{.name = QStringLiteral("Cake"), .quantity = 5, .price = 100}});
    exec("UPDATE invoices SET deleted_at = 1 WHERE id = ?", {gone});
    addDocument({.date = at(5, 3), .total = 30, .orderType = QStringLiteral("purchaseReturn")});
    const qint64 goneOrder = addDocument({.date = at(5, 4), .total = 90, .orderType = QStringLiteral("purchaseOrder")});
    exec("UPDATE invoices SET deleted_at = 1 WHERE id = ?", {goneOrder});

    const auto data = answer(SalesReportService::getAllReportData(may()));
    EXPECT_DOUBLE_EQ(data.metrics.totalRevenue, 70);
    EXPECT_EQ(data.metrics.totalOrders, 1);
    EXPECT_EQ(data.topProducts.size(), 1u);
    // The arguments after the filters are the outer grouping, the label of the row that was
    // opened, and the grouping to split it by. Here May is split into its orders, and one is left.
    const auto items = answer(SalesReportService::getNestedBreakdown(may(), ReportGroupBy::date,
                                                                     QStringLiteral("2025-05"), ReportGroupBy::order));
    ASSERT_EQ(items.size(), 1u);
    const PurchaseMetrics purchases = answer(SalesReportService::getPurchaseReportData(may())).metrics;
    EXPECT_EQ(purchases.totalOrders, 1) << "the deleted order is in none; the return takes off the purchases";
    EXPECT_DOUBLE_EQ(purchases.totalPurchases, -30);
    // The deleted sale of May 2 is skipped, and the purchase return of May 3 is taken. The
    // earliest date therefore looks at documents of other kinds too, not just at sales, whose
    // first is on May 9.
    EXPECT_EQ(answer(SalesReportService::getEarliestOrderDate()), std::optional<QDateTime>(at(5, 3)));
}

// A return given back as the customer's credit is stored unpaid (nothing was
// refunded); it still undoes its sale, so it follows that sale under the
// unpaid switch. A vendor's credit note on a purchase is no sale undone.
// Before, the credited return was left out and its sale counted whole, and
// the purchase's credit note lowered the sales.
TEST_F(SalesReportServiceTest, AReturnKeptAsCreditUndoesItsSaleAndAPurchaseCreditNoteIsNoSale)
{
    // Stores a document and links it to the one it was made against; an original of 0 leaves it
    // unlinked. The link is written afterwards by SQL, because the original's id is known only
    // once that document is stored.
    const auto against = [](qint64 original, DocumentSpec spec) {
        const qint64 id = addDocument(spec);
        if (original) exec("UPDATE invoices SET original_invoice_id = ? WHERE id = ?", {original, id});
        return id;
    };
    const qint64 sale = addDocument({.date = at(5, 2), .total = 300});
    // Against a paid sale, so it counts under both settings of the switch although it is itself
    // unpaid.
    against(sale, {.date = at(5, 3), .total = 100, .orderType = QStringLiteral("salesReturn"),
                   .paymentStatus = QStringLiteral("unpaid"), .amountPaid = 0});
    // An unpaid sale and the credit note against it must come and go together. If the note alone
    // were counted with the switch off, revenue would fall by 50 for a sale that was never in it.
    const qint64 owed = addDocument({.date = at(5, 4), .total = 50, .paymentStatus = QStringLiteral("unpaid"),
                                     .amountPaid = 0});
    against(owed, {.date = at(5, 5), .total = 50, .orderType = QStringLiteral("creditNote"),
                   .paymentStatus = QStringLiteral("unpaid"), .amountPaid = 0});
    // A credit note with no original has no sale to follow. It counts under both settings, unpaid
    // as it is, and takes 20 off.
    against(0, {.date = at(5, 6), .total = 20, .orderType = QStringLiteral("creditNote"),
                .paymentStatus = QStringLiteral("unpaid"), .amountPaid = 0});
    const qint64 bought = addDocument({.date = at(5, 7), .total = 400, .orderType = QStringLiteral("purchaseOrder")});
    against(bought, {.date = at(5, 8), .total = 40, .orderType = QStringLiteral("creditNote")});

    struct Case {
        bool unpaid;
        double revenue;
        qint64 orders;
    };
    // Both sums are 180, because the unpaid sale and its credit note cancel out. The order count
    // is what shows whether the pair was taken: 3 documents without it, 5 with it. The purchase
    // and its credit are in neither count.
    for (const Case c : {Case{false, 300 - 100 - 20, 3}, Case{true, 300 - 100 + 50 - 50 - 20, 5}}) {
        SCOPED_TRACE(c.unpaid);
        const SalesReportFilters f = may().copyWith({}, {}, {}, {}, {}, c.unpaid);
        const auto data = answer(SalesReportService::getAllReportData(f));
        EXPECT_DOUBLE_EQ(data.metrics.totalRevenue, c.revenue);
        EXPECT_EQ(data.metrics.totalOrders, c.orders);
        EXPECT_DOUBLE_EQ(answer(SalesReportService::getBasicMetrics(f)).totalRevenue, c.revenue);
        EXPECT_DOUBLE_EQ(answer(SalesReportService::getPurchaseReportData(f)).metrics.totalPurchases, 400 - 40)
            << "the vendor's credit takes off the purchases instead";
    }
}

// The report hands out the documents it was made from, and a drill-down can take them back instead
// of reading the file again. That keeps the opened row in step with the figure the user clicked,
// even if sales were saved meanwhile.
TEST_F(SalesReportServiceTest, ADrillDownOverTheReportsOwnDocumentsAgreesWithThatReport)
{
    addDocument({.date = at(5, 9), .total = 70}, {{.name = QStringLiteral("Tea"), .quantity = 1, .price = 70}});
    addDocument({.date = at(5, 10), .total = 20}, {{.name = QStringLiteral("Cake"), .quantity = 2, .price = 10}});
    const auto data = answer(SalesReportService::getAllReportData(may()));
    ASSERT_NE(data.documents, nullptr);
    EXPECT_EQ(data.documents->size(), 2u);
    // A sale recorded after the report was made is in a fresh read, not in the report's drill-down.
    addDocument({.date = at(5, 11), .total = 5}, {{.name = QStringLiteral("Tea"), .quantity = 1, .price = 5}});
    // The same drill-down by either path: given documents it uses those, given nullptr it reads
    // the file afresh. The pointer is shared and its contents are const, so a drill-down cannot
    // alter the report's documents.
    const auto month = [&](std::shared_ptr<const std::vector<ReportDocument>> documents) {
        return answer(SalesReportService::getNestedBreakdown(std::move(documents), may(), ReportGroupBy::date,
                                                             QStringLiteral("2025-05"), ReportGroupBy::product));
    };
    const auto kept = month(data.documents);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].label, QStringLiteral("Tea"));
    EXPECT_DOUBLE_EQ(kept[0].value, 70);
    // The fresh read includes the new sale, so Tea is 70 + 5 = 75. The kept documents gave 70, as
    // in the report.
    const auto fresh = month(nullptr);
    ASSERT_EQ(fresh.size(), 2u);
    EXPECT_DOUBLE_EQ(fresh[0].value, 75);
}

TEST_F(SalesReportServiceTest, DocumentsComeInIdOrderWithTheirOwnLinesWhateverTheirDates)
{
    // Later ids carry earlier dates, so a read by date comes out of id order.
    std::vector<qint64> ids;
    for (int i = 0; i < 3; ++i) {
        const QString name = QStringLiteral("Item %1").arg(i);
        // The dates run May 20, 19, 18 while the ids rise. The two lines carry the document's
        // number in their names, so a line attached to the wrong document shows at once. The
        // second line costs nothing, which keeps the total at (i + 1) x 10.
        ids.push_back(addDocument({.date = at(5, 20 - i), .total = 10.0 * (i + 1)},
                                  {{.name = name + QStringLiteral(" a"), .quantity = i + 1, .price = 10},
                                   {.name = name + QStringLiteral(" b"), .quantity = 1, .price = 0}}));
    }
    const auto data = answer(SalesReportService::getAllReportData(may()));
    ASSERT_NE(data.documents, nullptr);
    ASSERT_EQ(data.documents->size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const ReportDocument& d = (*data.documents)[std::size_t(i)];
        EXPECT_EQ(d.id, ids[std::size_t(i)]);
        EXPECT_EQ(d.day, QDate(2025, 5, 20 - i));
        ASSERT_EQ(d.lines.size(), 2u) << "document " << i;
        EXPECT_EQ(d.lines[0].productName, QStringLiteral("Item %1 a").arg(i));
        EXPECT_EQ(d.lines[0].quantity, i + 1);
        EXPECT_EQ(d.lines[1].productName, QStringLiteral("Item %1 b").arg(i));
    }
}

// A read that joins documents to lines can lose a document with no live line, or repeat one that
// has several. The four cases cover no lines, a deleted line between two live ones, a document
// whose only line is deleted, and one plain line.
TEST_F(SalesReportServiceTest, EachDocumentComesOnceWithOnlyItsLiveLinesWhetherItHasNoneOrAllAreDeleted)
{
    // The names and the deleted marks are parallel lists and must have the same length. The kept
    // names are what the report should return, in the order the lines were added.
    struct Case {
        std::vector<QString> names;
        std::vector<bool> deleted;
        std::vector<QString> kept;
    };
    const std::vector<Case> cases = {
        {{}, {}, {}},
        {{QStringLiteral("Tea"), QStringLiteral("Cake"), QStringLiteral("Jam")}, {false, true, false},
         {QStringLiteral("Tea"), QStringLiteral("Jam")}},
        {{QStringLiteral("Gone")}, {true}, {}},
        {{QStringLiteral("Bread")}, {false}, {QStringLiteral("Bread")}},
    };
    std::vector<qint64> ids;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        std::vector<LineSpec> lines;
        for (const QString& name : cases[i].names) lines.push_back({.name = name, .quantity = 1, .price = 5});
        ids.push_back(addDocument({.date = at(5, int(10 - i)), .total = 5.0 * double(lines.size())}, lines));
        // Lines are marked deleted by document and name, so the names within one case must differ;
        // a repeated name would delete both lines.
        for (std::size_t l = 0; l < cases[i].names.size(); ++l)
            if (cases[i].deleted[l])
                exec("UPDATE invoice_lines SET deleted_at = 1 WHERE invoice_id = ? AND product_name = ?",
                     {ids.back(), cases[i].names[l]});
    }
    // The capture has to be closed by GetCapturedStdout before another can start. The report is
    // run in between, so its diagnostic block lands in the string.
    testing::internal::CaptureStdout();
    const auto data = answer(SalesReportService::getAllReportData(may()));
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_NE(data.documents, nullptr);
    ASSERT_EQ(data.documents->size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const ReportDocument& d = (*data.documents)[i];
        EXPECT_EQ(d.id, ids[i]) << "document " << i;
        std::vector<QString> names;
        for (const ReportLine& line : d.lines) names.push_back(line.productName);
        EXPECT_EQ(names, cases[i].kept) << "document " << i;
    }
    // The diagnostic block counts the file's documents, read beside the report.
    EXPECT_NE(printed.find("Total invoices loaded: 4\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Filtered invoices count: 4\n"), std::string::npos) << printed;
}

// What a line stores itself comes first, then the catalogue product fills the gaps. A missing name
// falls back to the product's and then to "Unknown Product", a cost of 0 is replaced by the
// product's, and the category comes from the product alone. A deleted product gives nothing, as if
// it did not exist.
TEST_F(SalesReportServiceTest, ALineTakesWhatItLacksFromItsLiveCatalogueProduct)
{
    addProduct(QStringLiteral("p-tea"), QStringLiteral("Tea (catalogue)"), QStringLiteral("Drinks"), 3);
    addProduct(QStringLiteral("p-gone"), QStringLiteral("Gone"), QStringLiteral("Old"), 9);
    exec("UPDATE products SET deleted_at = 1 WHERE id = 'p-gone'");
    const qint64 id = addDocument({.total = 50});
    struct Case {
        // An absent id or name is stored as NULL, which is how a line without a catalogue product
        // or a name of its own is made.
        std::optional<QString> productId;
        std::optional<QString> ownName;
        double ownCost;
        QString name;
        std::optional<QString> category;
        double cost;
    };
    // The second case keeps its own cost of 2 against the catalogue's 3, while the first has 0 and
    // takes the 3. The last has no product at all and still keeps its cost of 4.
    const std::vector<Case> cases = {
        {QStringLiteral("p-tea"), QStringLiteral("Tea"), 0, QStringLiteral("Tea"), QStringLiteral("Drinks"), 3},
        {QStringLiteral("p-tea"), std::nullopt, 2, QStringLiteral("Tea (catalogue)"), QStringLiteral("Drinks"), 2},
        // Lines of one product under other names keep each their own.
        {QStringLiteral("p-tea"), QStringLiteral("Green tea"), 0, QStringLiteral("Green tea"), QStringLiteral("Drinks"), 3},
        {QStringLiteral("p-tea"), QStringLiteral("Tea"), 0, QStringLiteral("Tea"), QStringLiteral("Drinks"), 3},
        {QStringLiteral("p-gone"), std::nullopt, 0, QStringLiteral("Unknown Product"), std::nullopt, 0},
        {QStringLiteral("p-none"), QStringLiteral("Loose"), 0, QStringLiteral("Loose"), std::nullopt, 0},
        {std::nullopt, std::nullopt, 4, QStringLiteral("Unknown Product"), std::nullopt, 4},
    };
    exec("PRAGMA foreign_keys = OFF");  // a line may name a product this file never had
    for (const Case& c : cases) {
        exec("INSERT INTO invoice_lines (invoice_id, product_id, product_name, quantity, price, taxes, line_total,"
             " cost) VALUES (?, ?, ?, 1, 10, 0, 10, ?)",
             {id, c.productId, c.ownName, c.ownCost});
    }
    exec("PRAGMA foreign_keys = ON");
    const auto data = answer(SalesReportService::getAllReportData(may()));
    ASSERT_NE(data.documents, nullptr);
    ASSERT_EQ(data.documents->size(), 1u);
    const auto& lines = data.documents->front().lines;
    ASSERT_EQ(lines.size(), cases.size());
    // Compares by position, which relies on the lines coming back in the order they were inserted.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(lines[i].productId, cases[i].productId.value_or(QString())) << "line " << i;
        EXPECT_EQ(lines[i].productName, cases[i].name) << "line " << i;
        EXPECT_EQ(lines[i].category, cases[i].category) << "line " << i;
        EXPECT_DOUBLE_EQ(lines[i].unitCostUsd, cases[i].cost) << "line " << i;
    }
}

TEST_F(SalesReportServiceTest, ADrillDownReadAfreshTakesTheWholeOfItsDayMonthOrYear)
{
    // Two pairs of documents stand on either side of a month's end, each on the last or first
    // second of its month. A period cut short by even a second at either end would lose one of
    // them.
    for (const QDateTime& when : {at(4, 30, 23, 59, 59), at(5, 1, 0), at(5, 31, 23, 59, 59), at(6, 1, 0)})
        addDocument({.date = when, .total = 10});
    SalesReportFilters spring;
    spring.startDate = at(4, 1, 0);
    spring.endDate = at(6, 30);
    const auto data = answer(SalesReportService::getAllReportData(spring));
    // A period, the label of the row opened in it, and how many of the four documents that row
    // holds.
    struct Case {
        ReportPeriod period;
        QString label;
        std::size_t orders;
    };
    // The label's form decides its span: "2025-05-31" is one day even under the monthly period,
    // and holds 1 document where "2025-05" holds 2. The week's two documents lie on both sides of
    // a month's end, so a week must not be cut at the month.
    for (const Case& c : {Case{ReportPeriod::monthly, QStringLiteral("2025-05"), 2},
                          Case{ReportPeriod::monthly, QStringLiteral("2025-05-31"), 1},
                          Case{ReportPeriod::daily, QStringLiteral("2025-04-30"), 1},
                          Case{ReportPeriod::yearly, QStringLiteral("2025"), 4},
                          Case{ReportPeriod::weekly, QStringLiteral("2025-W21"), 2}}) {
        const auto filters = spring.copyWith(std::nullopt, std::nullopt, std::nullopt, c.period);
        const auto fresh = answer(SalesReportService::getNestedBreakdown(filters, ReportGroupBy::date, c.label,
                                                                         ReportGroupBy::order));
        const auto kept = answer(SalesReportService::getNestedBreakdown(data.documents, filters, ReportGroupBy::date,
                                                                        c.label, ReportGroupBy::order));
        EXPECT_EQ(fresh.size(), c.orders) << c.label.toStdString();
        // The fresh read and the drill-down over the kept documents must agree row for row, not
        // only in number. Otherwise the same click would show different figures depending on the
        // path taken.
        EXPECT_EQ(fresh, kept) << c.label.toStdString();
    }
}

// Having nothing to report and being unable to read are different answers. The first is a
// successful result with empty values, the second a failed outcome with an error text. The steps
// damage the file further as they go, so their order matters.
TEST_F(SalesReportServiceTest, AnEmptyRangeIsNoDataAndAFailedReadIsAnError)
{
    testing::internal::CaptureStdout();
    const auto empty = answer(SalesReportService::getAllReportData(may()));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(empty.report, SalesReport::noData());
    EXPECT_EQ(empty.metrics, SalesMetrics{});
    EXPECT_TRUE(empty.topProducts.empty() && empty.topCustomers.empty() && empty.trends.empty());
    EXPECT_EQ(answer(SalesReportService::getPurchaseReportData(may())).metrics, PurchaseMetrics{});
    EXPECT_EQ(answer(SalesReportService::getEarliestOrderDate()), std::nullopt);
    EXPECT_NE(printed.find("=== SALES REPORT DEBUG ===\nTotal invoices loaded: 0\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("No invoices passed the filter!\n=== END SALES REPORT DEBUG ==="), std::string::npos);

    // The invoices can still be read, but their lines cannot. Unlike unreadable expenses, this
    // must fail the report as a whole, since sales without their lines would give wrong costs and
    // products.
    exec("ALTER TABLE invoice_lines RENAME TO invoice_lines_lost");
    auto failed = SalesReportService::getAllReportData(may());
    failed.waitForFinished();
    EXPECT_FALSE(failed.result().ok());
    EXPECT_TRUE(failed.result().error.contains(QStringLiteral("invoice_lines"))) << failed.result().error.toStdString();
    auto breakdown = SalesReportService::getNestedBreakdown(may(), ReportGroupBy::date,
                                                                  QStringLiteral("2025-05"), ReportGroupBy::product);
    breakdown.waitForFinished();
    EXPECT_FALSE(breakdown.result().ok());

    // Comes last because nothing after it can read the file. A call made with the database closed
    // must still finish and carry an error, so that a page waiting for it is not left hanging.
    AppDatabase::closeDatabase();
    auto signedOut = SalesReportService::getBasicMetrics(may());
    signedOut.waitForFinished();
    EXPECT_FALSE(signedOut.result().ok());
}

// The service works in the background and answerTo brings the outcome to a page, which may be
// closed before it arrives. The callback has to run in the page's thread, and not at all once the
// page is gone.
TEST_F(SalesReportServiceTest, TheAnswerReachesOnlyALivingPage)
{
    addDocument({.total = 12});
    QObject page;
    std::optional<double> shown;
    answerTo(SalesReportService::getBasicMetrics(may()), &page, [&](const ReportOutcome<BasicMetrics>& outcome) {
        EXPECT_EQ(QThread::currentThread(), page.thread());
        shown = outcome.value->totalRevenue;
    });
    // Waits with the event loop running, since the answer is delivered through it; a plain
    // blocking wait would hold up the delivery it is waiting for. The callback writes to a local
    // variable, so the test must not leave before it has run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.has_value(); }));
    EXPECT_EQ(shown, 12.0);

    auto* closed = new QObject;
    bool reached = false;
    // The future is kept in a variable so that the test can watch the worker finish after the page
    // is deleted. The page itself can no longer signal anything.
    auto source = SalesReportService::getBasicMetrics(may());
    answerTo(source, closed, [&](const ReportOutcome<BasicMetrics>&) { reached = true; });
    // No events are processed between answerTo and this delete, so even if the worker has already
    // finished, its answer cannot have been delivered yet. The page is gone first in each run,
    // whatever the timing.
    delete closed;
    // The answer is posted to the application's thread once the worker ends.
    EXPECT_TRUE(QTest::qWaitFor([&] { return source.isFinished(); }));
    // Gives a posted answer its chance to arrive. Without this, the flag could still be false
    // merely because the event had not been handled yet.
    QCoreApplication::processEvents();
    EXPECT_FALSE(reached);
}

}  // namespace
