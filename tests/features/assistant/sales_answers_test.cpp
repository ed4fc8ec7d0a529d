// Sales questions answered from a real file: sums brought to USD with each
// document's own code and rate, only live POS and sales orders counted, the
// ranges, pending orders and top customers.
#include "app/features/assistant/services/sales_query_provider.h"
#include "tests/features/assistant/assistant_fixture.h"

namespace orvo {
namespace {

using Question = SalesQueryProvider::Question;

// Asks SalesQueryProvider its questions against documents written to a real database and checks
// the figures and texts that come back. SetUp adds the contacts first, since the documents refer
// to them by id. Each test then writes its own documents and calls ask, which puts the moment and
// the first weekday into a search context and hands it to the static answer method. Results come
// back either as one formatted total or as a list of items.
class SalesAnswersTest : public test::AssistantFixture {
protected:
    void SetUp() override
    {
        AssistantFixture::SetUp();
        addContact({"walkin", "Walk-in"});
        addContact({"maya", "Maya"});
        addContact({"noname", ""});
    }
    static QueryResult ask(Question question, const QDateTime& now = kNow, Qt::DayOfWeek firstDay = Qt::Monday)
    {
        SearchContext c = context(now);
        c.firstDayOfWeek = firstDay;
        return SalesQueryProvider::answer(question, c);
    }
};

TEST_F(SalesAnswersTest, SumsCountOnlyLiveSalesInRangeInDollars)
{
    const QDate today = kNow.date();  // a Wednesday
    addDocument({"maya", 100, QDateTime(today, QTime(9, 0))});
    // Brought to dollars by dividing by the document's own rate: 895000 / 89500 = 10.
    addDocument({"maya", 895000, QDateTime(today, QTime(10, 0)), "salesOrder", "paid", "LBP", 89500});
    // Cancellation is part of the type's name, so this document drops out although its status says
    // paid. The three below are left out for being a quotation, a purchase and, through the final
    // true, a deleted sale.
    addDocument({"maya", 1000, QDateTime(today, QTime(11, 0)), "salesOrder_CANCELLED"});
    addDocument({"maya", 1000, QDateTime(today, QTime(11, 0)), "quotation"});
    addDocument({"maya", 1000, QDateTime(today, QTime(11, 0)), "purchaseOrder"});
    addDocument({"maya", 1000, QDateTime(today, QTime(11, 0)), "posOrder", "paid", "USD", 1, 0, std::nullopt, true});
    addDocument({"maya", 7, QDateTime(today.addDays(-2), QTime(23, 59, 59))});   // Monday
    addDocument({"maya", 20, QDateTime(today.addDays(-3), QTime(23, 59, 59))});  // Sunday, last week
    addDocument({"maya", 3, QDateTime(today.addDays(1), QTime(0, 0))});          // tomorrow

    const QueryResult todays = ask(Question::salesToday);
    EXPECT_EQ(todays.type, QueryResultType::aggregate);
    EXPECT_EQ(todays.title, "110 USD") << "100 USD and 895,000 LBP at 89,500 (10 USD)";
    EXPECT_EQ(todays.description, "Net sales today (2025-06-18), before tax, less refunds, paid only");
    EXPECT_EQ(ask(Question::salesThisWeek).description,
              "Net sales this week (2025-06-16 to 2025-06-18), before tax, less refunds, paid only");
    // Today's 110 plus Monday's 7. The document one second before Monday began stays out until the
    // week starts on Sunday, which adds its 20.
    EXPECT_EQ(ask(Question::salesThisWeek).title, "117 USD");
    EXPECT_EQ(ask(Question::salesThisWeek, kNow, Qt::Sunday).title, "137 USD") << "a week from Sunday has Sunday's 20";
    // The month gives the same 137 because its range stops at the end of today, which leaves out
    // tomorrow's 3.
    EXPECT_EQ(ask(Question::salesThisMonth).title, "137 USD");
    EXPECT_EQ(ask(Question::orderCountToday).title, "2");
    // This count has no date range, so tomorrow's sale is in it: two today, one each on Monday,
    // Sunday and tomorrow.
    EXPECT_EQ(ask(Question::totalOrderCount).title, "5");

    const QDateTime nextYear(QDate(2026, 1, 1), QTime(8, 0));
    // A day without sales still answers, with a zero total.
    EXPECT_EQ(ask(Question::salesToday, nextYear).title, "0 USD");
}

TEST_F(SalesAnswersTest, ADocumentWithoutAUsableRateIsLeftOutNotANumber)
{
    addDocument({"maya", 100});
    // A rate of 0 cannot bring pounds to dollars. Counting the amount unconverted would add
    // 895,000 to the total, so the document is skipped and the other 100 remains.
    addDocument({"maya", 895000, kNow, "posOrder", "paid", "LBP", 0});
    EXPECT_EQ(ask(Question::salesToday).title, "100 USD");
}

TEST_F(SalesAnswersTest, PendingOrdersAreUnpaidSalesInTheirOwnCurrency)
{
    // Amounts run from 10 to 15, with partly paid on even and unpaid on odd turns. Together with
    // the "partial" order below they make seven, so all three status spellings have to count as
    // pending.
    for (int i = 0; i < 6; ++i) addDocument({"maya", 10.0 + i, kNow, "posOrder", i % 2 ? "unpaid" : "partiallyPaid"});
    addDocument({"maya", 895000, kNow, "salesOrder", "partial", "LBP", 89500});
    addDocument({"maya", 50, kNow, "quotation", "unpaid"});
    addDocument({"maya", 50, kNow, "purchaseOrder", "unpaid"});
    addDocument({"maya", 50, kNow, "posOrder", "paid"});
    addDocument({"maya", 50, kNow, "posOrder", "unpaid", "USD", 1, 0, std::nullopt, true});

    const QueryResult pending = ask(Question::pendingOrders);
    EXPECT_EQ(pending.type, QueryResultType::list);
    EXPECT_EQ(pending.title, "7 Pending Orders");
    EXPECT_EQ(pending.description, "Orders awaiting payment");
    // The title counts all seven, but the list stops at five.
    ASSERT_EQ(pending.items.size(), 5u);
    EXPECT_EQ(pending.items[0].title, "Maya - Order #1");
    EXPECT_EQ(pending.items[0].value, "$10.00");
    EXPECT_EQ(pending.items[0].entityType, "invoice");

    (void)db().connection().execute("DELETE FROM invoices WHERE id <= 6");
    // Removing the six dollar orders brings the pound order into view. Its value stays in pounds,
    // unlike the sales totals, which are brought to dollars.
    const QueryResult lbp = ask(Question::pendingOrders);
    ASSERT_EQ(lbp.items.size(), 1u);
    EXPECT_EQ(lbp.items[0].value, "895,000 LBP");
}

TEST_F(SalesAnswersTest, TopCustomersBySalesInDollars)
{
    addDocument({"maya", 30});
    addDocument({"maya", 895000, kNow, "posOrder", "paid", "LBP", 89500});
    // Dated years back to show that this ranking has no date range.
    addDocument({"walkin", 35, QDateTime(QDate(2020, 1, 1), QTime(9, 0))});
    addDocument({"noname", 1});
    addDocument({"noname", 5, kNow, "salesReturn"});  // refunds above purchases: below zero
    // Were quotations counted, Walk-in would lead with 535 instead of coming second with 35.
    addDocument({"walkin", 500, kNow, "quotation"});

    const QueryResult top = ask(Question::topCustomers);
    EXPECT_EQ(top.title, "Top Customers");
    EXPECT_EQ(top.description, "By purchases, less refunds, paid only, as in Reports");
    // Maya has 30 + 10 = 40, and the contact without a name has 1 - 5 = -4. A negative total is
    // still listed, under "Unknown" and with its minus before the dollar sign.
    ASSERT_EQ(top.items.size(), 3u);
    EXPECT_EQ(top.items[0].title, "Maya");
    EXPECT_EQ(top.items[0].value, "$40.00");
    EXPECT_EQ(top.items[1].title, "Walk-in");
    EXPECT_EQ(top.items[1].value, "$35.00");
    EXPECT_EQ(top.items[2].title, "Unknown");
    EXPECT_EQ(top.items[2].value, "-$4.00");
    EXPECT_EQ(top.items[2].entityType, "contact");
}

}  // namespace
}  // namespace orvo
