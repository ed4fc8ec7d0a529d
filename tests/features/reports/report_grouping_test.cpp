// Date keys and their order, the groupings and the drill-down: the pure
// matching rules on their own, the breakdown through the service on a real
// file.
#include "tests/features/reports/report_fixture.h"

#include "app/features/reports/services/report_grouping.h"

using namespace orvo;
using orvo::test::DocumentSpec;
using orvo::test::LineSpec;

namespace {

// Weeks here are not ISO weeks: a week belongs to the year of its Monday and its number can be 0.
// The expected numbers fit the days from 1 January to that Monday, divided by seven and rounded
// up.
TEST(ReportGroupingKeys, DateKeysOfEveryPeriod)
{
    struct Case {
        QDate day;
        ReportPeriod period;
        const char* key;
    };
    // Worked through: Monday 4 March 2024 is 63 days after 1 January, giving W9; Monday 6 January
    // 2025 is 5 days after, giving W1; Monday 1 January 2024 is 0 days after, giving W0. Numbers
    // carry no leading zero, and custom periods use the same keys as daily ones.
    const Case cases[] = {
        {QDate(2025, 1, 1), ReportPeriod::weekly, "2024-W52"},  // the week of Monday 30 December
        {QDate(2025, 1, 5), ReportPeriod::weekly, "2024-W52"},
        {QDate(2025, 1, 6), ReportPeriod::weekly, "2025-W1"},
        {QDate(2024, 1, 3), ReportPeriod::weekly, "2024-W0"},  // a week starting on 1 January
        {QDate(2024, 3, 6), ReportPeriod::weekly, "2024-W9"},
        {QDate(2025, 3, 5), ReportPeriod::daily, "2025-03-05"},
        {QDate(2025, 3, 5), ReportPeriod::custom, "2025-03-05"},
        {QDate(2025, 3, 5), ReportPeriod::monthly, "2025-03"},
        {QDate(2025, 3, 5), ReportPeriod::yearly, "2025"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReportGrouping::dateKey(c.day, c.period), QLatin1String(c.key)) << c.day.toString().toStdString();
    }
}

// Works on a document built in memory, without a database. It pins which spellings of a value
// select the same document, since a drill-down may be given a label, a key or a stored name.
TEST(ReportGroupingKeys, OrderAndOtherConditionsMatchTheirDocuments)
{
    ReportDocument d;
    d.id = 12;
    d.day = QDate(2025, 5, 3);
    d.kind = OrderType::salesOrder;
    d.customerName = QStringLiteral("Rana");
    // Only the product name is set; the missing category must match "Uncategorized", and the
    // document's missing payment method "Unknown".
    d.lines.push_back(ReportLine{.productName = QStringLiteral("Tea")});
    struct Case {
        ReportGroupBy groupBy;
        const char* value;
        bool matches;
    };
    // An order value may carry "#" or "order_" in front, but the number must match whole: "#1" and
    // "#120" both miss document 12. A date matches by month or by exact day although the period is
    // monthly, and an order type matches by stored or displayed name.
    const Case cases[] = {
        {ReportGroupBy::order, "#12", true},          {ReportGroupBy::order, "12", true},
        {ReportGroupBy::order, "a12", false},         {ReportGroupBy::order, "#120", false},
        {ReportGroupBy::order, "#1", false},          {ReportGroupBy::order, "order_12", true},
        {ReportGroupBy::order, "order_1", false},     {ReportGroupBy::date, "2025-05", true},
        {ReportGroupBy::date, "2025-05-03", true},    {ReportGroupBy::date, "2025-05-04", false},
        {ReportGroupBy::orderType, "salesOrder", true}, {ReportGroupBy::orderType, "Sales Order", true},
        {ReportGroupBy::paymentMethod, "Unknown", true}, {ReportGroupBy::category, "Uncategorized", true},
        {ReportGroupBy::product, "Tea", true},        {ReportGroupBy::contact, "Sami", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReportGrouping::matches(d, c.groupBy, QString::fromUtf8(c.value), ReportPeriod::monthly), c.matches)
            << reportGroupByName(c.groupBy).toStdString() << " " << c.value;
    }
}

class ReportGroupingTest : public test::ReportFixture {
protected:
    // Sets the period alone and leaves every other filter at its default, so no document is left
    // out on purpose.
    static SalesReportFilters all(ReportPeriod period = ReportPeriod::monthly)
    {
        SalesReportFilters f;
        f.period = period;
        return f;
    }
    // Every document is placed at 10:00 on its day; the order's date checked in the drill-down
    // test relies on that hour.
    static DocumentSpec on(const QDate& day, double total, const QString& type = QStringLiteral("posOrder"),
                           const QString& customer = QStringLiteral("c-rana"))
    {
        return DocumentSpec{.date = QDateTime(day, QTime(10, 0)), .customerId = customer, .total = total,
                            .orderType = type};
    }
    // Opens one point of a report: primary and value name the point, secondary is the grouping
    // shown inside it, and parents are the conditions of the levels already opened above. All of
    // them must hold together.
    static std::vector<NestedBreakdownItem> open(ReportGroupBy primary, const QString& value, ReportGroupBy secondary,
                                                 const std::vector<ParentFilter>& parents = {},
                                                 ReportPeriod period = ReportPeriod::monthly)
    {
        return answer(SalesReportService::getNestedBreakdown(all(period), primary, value, secondary, parents));
    }
};

// The documents are added out of date order and each falls in a week of its own, so the order of
// the labels can only come from sorting.
TEST_F(ReportGroupingTest, WeeksFollowTheirStartInTheReportAndTheTrend)
{
    addDocument(on(QDate(2024, 3, 12), 10));  // 2024-W10
    addDocument(on(QDate(2024, 3, 6), 20));   // 2024-W9
    addDocument(on(QDate(2025, 1, 6), 40));   // 2025-W1
    addDocument(on(QDate(2025, 1, 1), 80));   // 2024-W52

    const auto data = answer(SalesReportService::getAllReportData(all(ReportPeriod::weekly)));
    QStringList labels;
    for (const auto& p : data.report.dataPoints) labels << p.label;
    // Sorting the labels as text would put "2024-W10" before "2024-W9"; the order has to follow
    // the weeks themselves. The sale of 1 January 2025 stays under 2024-W52, before 2025-W1.
    EXPECT_EQ(labels, (QStringList{"2024-W9", "2024-W10", "2024-W52", "2025-W1"}));
    EXPECT_EQ(data.report.title, QStringLiteral("Sales by weekly"));
    EXPECT_EQ(data.trends, data.report.dataPoints);

    const auto custom = answer(SalesReportService::getAllReportData(all(ReportPeriod::custom)));
    // The earliest day comes first although its document was the second one added, and a custom
    // period labels by day.
    EXPECT_EQ(custom.report.dataPoints.front().label, QStringLiteral("2024-03-06"));
}

// Three documents feed every grouping: a sale of 3 teas for 30, a sale of 1 jam and 2 of a product
// that leaves the catalogue for 25, and a return of 1 tea for 10.
TEST_F(ReportGroupingTest, TheGroupingsOfTheMainReport)
{
    addProduct(QStringLiteral("p-tea"), QStringLiteral("Tea"), QStringLiteral("Drinks"));
    // An empty category is kept apart from a missing one: Jam gets a point labelled "", not
    // "Uncategorized".
    addProduct(QStringLiteral("p-jam"), QStringLiteral("Jam"), QStringLiteral(""));
    addDocument(on(QDate(2025, 5, 3), 30), {{QStringLiteral("p-tea"), QStringLiteral("Tea"), 3, 10}});
    addDocument(on(QDate(2025, 5, 4), 25), {{QStringLiteral("p-jam"), QStringLiteral("Jam"), 1, 5},
                                            {QStringLiteral("p-gone"), QStringLiteral("Old"), 2, 10}});
    addDocument(on(QDate(2025, 5, 5), 10, QStringLiteral("salesReturn")),
                {{QStringLiteral("p-tea"), QStringLiteral("Tea"), 1, 10}});
    // addDocument created this product row itself, because its line needed one to point at. The
    // row is only marked as deleted, so the line stays in the report under its stored name.
    exec("UPDATE products SET deleted_at = 1 WHERE id = 'p-gone'");  // no longer in the catalogue

    const auto report = [](ReportGroupBy g) {
        SalesReportFilters f;
        f.groupBy = g;
        return answer(SalesReportService::getAllReportData(f)).report;
    };
    const auto category = report(ReportGroupBy::category);
    EXPECT_EQ(category.title, QStringLiteral("Sales by Category"));
    ASSERT_EQ(category.dataPoints.size(), 3u);
    // 3 × 10 sold less 1 × 10 returned is 20, and 3 − 1 units is 2. The next point also has 20,
    // from 2 × 10, so the order of the two is that of a tie.
    EXPECT_EQ(category.dataPoints[0], (SalesDataPoint{"Drinks", 20, 2, {}, {}})) << "3 sold, 1 returned";
    EXPECT_EQ(category.dataPoints[1], (SalesDataPoint{"Uncategorized", 20, 2, {}, {}}));
    EXPECT_EQ(category.dataPoints[2], (SalesDataPoint{"", 5, 1, {}, {}}));

    const auto types = report(ReportGroupBy::orderType);
    ASSERT_EQ(types.dataPoints.size(), 2u);
    // By order type the count is of documents, not units: two sales of 30 and 25 make 55 with a
    // count of 2. The return below has a negative amount but still counts as 1 document.
    EXPECT_EQ(types.dataPoints[0], (SalesDataPoint{"POS Order", 55, 2, {}, {}}));
    EXPECT_EQ(types.dataPoints[1], (SalesDataPoint{"Sales Return", -10, 1, {}, {}}));

    const auto orders = report(ReportGroupBy::order);
    EXPECT_EQ(orders.title, QStringLiteral("Individual Orders"));
    ASSERT_EQ(orders.dataPoints.size(), 3u);
    EXPECT_EQ(orders.dataPoints[0].label, QStringLiteral("#3")) << "newest first";
    // By order the count is of units and takes the sign of the document, so one returned tea is
    // -1.
    EXPECT_EQ(orders.dataPoints[0].count, -1);
    EXPECT_EQ(orders.dataPoints[0].subtitle, QStringLiteral("Rana • 2025-05-05"));
    // The line itself was stored with a cost of 0, while addProduct gave tea its default cost of
    // 1; 1 × -1 shows that the catalogue's cost is used.
    EXPECT_DOUBLE_EQ(*orders.dataPoints[0].cost, -1) << "the catalogue cost of tea, signed";

    // The uncategorized point opens onto the lines it counted.
    const auto uncategorized = open(ReportGroupBy::category, QStringLiteral("Uncategorized"), ReportGroupBy::product);
    // Jam is in the same document but has an empty category, so only the line of the removed
    // product may appear.
    ASSERT_EQ(uncategorized.size(), 1u);
    EXPECT_EQ(uncategorized[0].label, QStringLiteral("Old"));
    // A key is the name of the grouping, an underscore and the label, which keeps equal labels of
    // different groupings apart.
    EXPECT_EQ(uncategorized[0].key, QStringLiteral("product_Old"));
}

// Order numbers start again each day: two days' "#001" are two orders, and
// opening one (from the report or from a nested order item) shows only its own
// lines. Before, both opened onto the lines of the two documents together.
TEST_F(ReportGroupingTest, OrdersOfOneNumberOnTwoDaysOpenApart)
{
    const LineSpec tea{QStringLiteral("p-tea"), QStringLiteral("Tea"), 1, 10};
    const LineSpec cake{QStringLiteral("p-cake"), QStringLiteral("Cake"), 2, 15};
    const qint64 first = addDocument(on(QDate(2025, 5, 3), 10), {tea});
    const qint64 second = addDocument(on(QDate(2025, 5, 4), 30), {cake});
    // Without a WHERE clause this gives both documents the same number, which is why it runs after
    // both are stored.
    exec("UPDATE invoices SET order_number = '001'");

    SalesReportFilters byOrder;
    byOrder.groupBy = ReportGroupBy::order;
    const auto data = answer(SalesReportService::getAllReportData(byOrder));
    ASSERT_EQ(data.report.dataPoints.size(), 2u);
    // A reference into data, which has to stay alive for as long as the point is used.
    const SalesDataPoint& newest = data.report.dataPoints[0];
    EXPECT_EQ(newest.label, QStringLiteral("#001")) << "the number the customer was given";
    EXPECT_EQ(newest.documentId, second);
    EXPECT_EQ(data.report.dataPoints[1].documentId, first);

    // drillValue gives a value that singles out the one document; the label "#001" would fit both.
    // Only the 2 cakes of 4 May may come back, no tea.
    const auto products = open(ReportGroupBy::order, ReportGrouping::drillValue(newest), ReportGroupBy::product);
    ASSERT_EQ(products.size(), 1u);
    EXPECT_EQ(products[0].label, QStringLiteral("Cake"));
    EXPECT_EQ(products[0].quantity, 2);

    // A nested order item under the 3 May opens onto that day's order alone.
    const auto orders = open(ReportGroupBy::date, QStringLiteral("2025-05-03"), ReportGroupBy::order);
    ASSERT_EQ(orders.size(), 1u);
    // The grouping and the value both come from the item being opened, and the day is passed on as
    // its parent, as when a user goes one level deeper. The day's single tea gives 1 × 10.
    const auto inner = open(orders[0].groupBy, ReportGrouping::drillValue(orders[0]), ReportGroupBy::product,
                            {{ReportGroupBy::date, QStringLiteral("2025-05-03")}});
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner[0].label, QStringLiteral("Tea"));
    EXPECT_DOUBLE_EQ(inner[0].value, 10);
}

// A returned unit is no unit sold: quantities are signed like the amounts in
// every product figure, so they add up to the items sold. Before, 3 teas sold
// and 1 returned read as 4 units sold at an average price of 5 instead of 10.
TEST_F(ReportGroupingTest, AReturnedUnitIsNoUnitSold)
{
    addProduct(QStringLiteral("p-tea"), QStringLiteral("Tea"), QStringLiteral("Drinks"));
    addDocument(on(QDate(2025, 5, 3), 30), {{QStringLiteral("p-tea"), QStringLiteral("Tea"), 3, 10}});
    addDocument(on(QDate(2025, 5, 5), 10, QStringLiteral("salesReturn")),
                {{QStringLiteral("p-tea"), QStringLiteral("Tea"), 1, 10}});
    SalesReportFilters f;
    f.groupBy = ReportGroupBy::product;
    const auto data = answer(SalesReportService::getAllReportData(f));
    // 3 sold less 1 returned.
    EXPECT_EQ(data.metrics.itemsSold, 2);
    ASSERT_EQ(data.topProducts.size(), 1u);
    EXPECT_EQ(data.topProducts[0].quantitySold, 2);
    EXPECT_DOUBLE_EQ(data.topProducts[0].totalRevenue, 20);
    // Revenue over signed units: (30 − 10) / (3 − 1) is 10, the price really charged.
    EXPECT_DOUBLE_EQ(data.topProducts[0].averagePrice, 10);
    ASSERT_EQ(data.report.dataPoints.size(), 1u);
    EXPECT_EQ(data.report.dataPoints[0].count, 2);

    const auto days = open(ReportGroupBy::product, QStringLiteral("Tea"), ReportGroupBy::date);
    ASSERT_EQ(days.size(), 2u);
    // Days run oldest first, so the return is second here, while orders run newest first and have
    // it at index 0.
    EXPECT_EQ(days[1].label, QStringLiteral("2025-05-05"));
    EXPECT_EQ(days[1].quantity, -1);
    const auto orders = open(ReportGroupBy::product, QStringLiteral("Tea"), ReportGroupBy::order);
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_EQ(orders[0].quantity, -1) << "the return, newest first";
    const auto kinds = open(ReportGroupBy::date, QStringLiteral("2025-05"), ReportGroupBy::orderType);
    ASSERT_EQ(kinds.size(), 2u);
    // A nested item carries the stored name of the type, where the main report shows "Sales
    // Return".
    EXPECT_EQ(kinds[1].label, QStringLiteral("salesReturn"));
    EXPECT_EQ(kinds[1].quantity, -1);
}

// Four documents with overlapping products, customers and types, so that a condition dropped at
// any level changes a figure below.
TEST_F(ReportGroupingTest, DrillingDownThroughOrderTypeProductAndCustomer)
{
    addCustomer(QStringLiteral("c-sami"), QStringLiteral("Sami"));
    addProduct(QStringLiteral("p-tea"), QStringLiteral("Tea"), QStringLiteral("Drinks"));
    const LineSpec tea{QStringLiteral("p-tea"), QStringLiteral("Tea"), 2, 5};
    const LineSpec cake{QStringLiteral("p-cake"), QStringLiteral("Cake"), 1, 30};
    // Tea appears on two lines of one document: 2 × 5 twice plus a cake at 30 is 50. It checks
    // that units add up while the document is counted once.
    addDocument(on(QDate(2025, 5, 3), 50, QStringLiteral("salesOrder")), {tea, tea, cake});
    addDocument(on(QDate(2025, 5, 3), 10, QStringLiteral("salesOrder"), QStringLiteral("c-sami")), {tea});
    addDocument(on(QDate(2025, 5, 4), 30, QStringLiteral("salesOrder"), QStringLiteral("c-sami")), {cake});
    // Its total of 99 is far from its one tea line of 10, so a breakdown by product that used
    // document totals would stand out.
    addDocument(on(QDate(2025, 5, 3), 99), {tea});  // a POS order: outside the sales orders

    const auto products = open(ReportGroupBy::orderType, QStringLiteral("Sales Order"), ReportGroupBy::product);
    ASSERT_EQ(products.size(), 2u);
    EXPECT_EQ(products[0].label, QStringLiteral("Cake"));
    // Two sales orders hold a cake, worth 60 together; tea is worth 30, so Cake comes first.
    EXPECT_EQ(products[0].count, 2);
    EXPECT_EQ(products[1].label, QStringLiteral("Tea"));
    // 2 + 2 units in the first order and 2 in the second; the POS order's 2 teas stay out.
    EXPECT_EQ(products[1].quantity, 6);
    EXPECT_EQ(products[1].subtitle, QStringLiteral("Drinks"));

    const std::vector<ParentFilter> salesOrders{{ReportGroupBy::orderType, QStringLiteral("Sales Order")}};
    // The parent condition keeps this to sales orders, so Rana's POS tea adds nothing to her 20.
    const auto buyers = open(ReportGroupBy::product, QStringLiteral("Tea"), ReportGroupBy::contact, salesOrders);
    ASSERT_EQ(buyers.size(), 2u);
    EXPECT_EQ(buyers[0].key, QStringLiteral("contact_Rana"));
    EXPECT_DOUBLE_EQ(buyers[0].value, 20) << "only the tea lines count";
    EXPECT_EQ(buyers[0].count, 1) << "one document however many tea lines";
    EXPECT_EQ(buyers[0].quantity, 4);
    EXPECT_EQ(buyers[1].label, QStringLiteral("Sami"));
    EXPECT_DOUBLE_EQ(buyers[1].value, 10);

    // Opened without a parent, so the POS order counts as well: three documents with tea, all on 3
    // May. The 4 May order holds only cake and brings no day.
    const auto days = open(ReportGroupBy::product, QStringLiteral("Tea"), ReportGroupBy::date);
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days[0].label, QStringLiteral("2025-05-03")) << "a monthly product opens by day";
    EXPECT_EQ(days[0].count, 3);
    // Here the date is the opened point and the product its parent. Rana's 30 is 20 from the sales
    // order and 10 from the POS order, so the parent still narrows the lines.
    const auto dayBuyers = open(ReportGroupBy::date, QStringLiteral("2025-05-03"), ReportGroupBy::contact,
                                {{ReportGroupBy::product, QStringLiteral("Tea")}});
    ASSERT_EQ(dayBuyers.size(), 2u);
    EXPECT_EQ(dayBuyers[0].label, QStringLiteral("Rana"));
    EXPECT_DOUBLE_EQ(dayBuyers[0].value, 30);

    const auto teaOrders = open(ReportGroupBy::product, QStringLiteral("Tea"), ReportGroupBy::order, salesOrders);
    ASSERT_EQ(teaOrders.size(), 2u);
    // Relies on document ids starting at 1, which holds because every test opens a new file.
    EXPECT_EQ(teaOrders[0].key, QStringLiteral("order_1"));
    EXPECT_DOUBLE_EQ(teaOrders[0].value, 20);
    EXPECT_EQ(teaOrders[0].quantity, 4);
    EXPECT_EQ(teaOrders[0].subtitle, QStringLiteral("Rana • 2025-05-03"));
    // An order opened by order gives back itself, found here by its "#2" label, with the full date
    // and time of the document.
    const auto order2 = open(ReportGroupBy::order, QStringLiteral("#2"), ReportGroupBy::order);
    ASSERT_EQ(order2.size(), 1u);
    EXPECT_EQ(order2[0].date, QDateTime(QDate(2025, 5, 3), QTime(10, 0)));

    const auto methods = open(ReportGroupBy::contact, QStringLiteral("Sami"), ReportGroupBy::orderType);
    ASSERT_EQ(methods.size(), 1u);
    // Sami's two orders: 10 for tea and 30 for cake make 40, from 2 documents and 2 + 1 units.
    EXPECT_EQ(methods[0], (NestedBreakdownItem{"orderType_salesOrder", "salesOrder", 40, 2, 3, {},
                                               ReportGroupBy::orderType, {}}));
}

}  // namespace
