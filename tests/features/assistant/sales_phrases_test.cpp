// How sure the sales questions are of a line, which question answers it, the
// value format, and the date ranges (weeks from the language's first day, days ending at 23:59:59).
#include "app/features/assistant/services/sales_query_provider.h"

#include "base/sqlite/date_time.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

using Question = SalesQueryProvider::Question;

// Checks the parts of the sales questions that need no database. getConfidence says how likely a
// line is to be a sales question, with fuzzyMatch tried separately as its loose comparison, and
// questionFor picks the question to answer. The remaining tests cover the formatting of totals and
// the date ranges that limit them. The methods are called directly with fixed text, numbers and
// dates, so the clock plays no part.
TEST(SalesPhrasesTest, ConfidenceOfALine)
{
    // A line equal to a known phrase gives 1.0, ignoring case and outer blanks, and one that
    // contains a phrase gives 0.8. A curly apostrophe reads like a straight one. Looser likeness
    // gives 0.5, and "salesman", which merely begins with "sales", gives 0.4.
    const std::pair<const char*, double> cases[] = {
        {"sales today", 1.0},          {"  Sales Today ", 1.0},  {"show me sales today please", 0.8},
        {"what are today's sales", 0.8}, {"customers", 0.5},     {"salesman", 0.4},
        {"today's sales", 1.0},        {"What were today\u2019s sales?", 0.8},
        {"weather", 0.0},              {"sales figures for this month", 0.5},
    };
    const SalesQueryProvider provider;
    for (const auto& [query, confidence] : cases) {
        SCOPED_TRACE(query);
        EXPECT_DOUBLE_EQ(provider.getConfidence(query), confidence);
    }
}

TEST(SalesPhrasesTest, LooseMatchNeedsHalfThePhrasesLongWords)
{
    // All three words of the phrase occur in the line. In the next check just "revenue" does, one
    // of three and so under half. In the last, "to" is part of "top" but too short to count.
    EXPECT_TRUE(SalesQueryProvider::fuzzyMatch("sales figures for this month", "sales this month"));
    EXPECT_FALSE(SalesQueryProvider::fuzzyMatch("revenue figures", "revenue this month"));
    EXPECT_FALSE(SalesQueryProvider::fuzzyMatch("of to", "top products"));
}

TEST(SalesPhrasesTest, TheHighestPhraseScorePicksTheQuestionEarlierWinningTies)
{
    // A period in the line moves it to the dated question where there is one: today and this week
    // have their own for products, while "best sellers this month" falls back to the undated
    // topProducts. A line naming two subjects still gets a single question.
    const std::pair<const char*, std::optional<Question>> cases[] = {
        {"how many orders today", Question::orderCountToday},
        {"top products and top customers", Question::topCustomers},
        {"best selling", Question::topProducts},
        {"best seller", Question::topProducts},
        {"who is our best seller?", Question::topProducts},
        {"best seller today", Question::topProductsToday},
        {"top sellers this week", Question::topProductsThisWeek},
        {"best sellers this month", Question::topProducts},
        {"الأكثر مبيعاً هذا الأسبوع", Question::topProductsThisWeek},
        {"pending orders", Question::pendingOrders},
        {"monthly revenue", Question::salesThisMonth},
        {"today's sales", Question::salesToday},
        {"Sales for today?", Question::salesToday},
        {"how much did we sell today", Question::salesToday},
        {"today's revenue", Question::salesToday},
        {"what did we sell this week", Question::salesThisWeek},
        {"this month's revenue", Question::salesThisMonth},
        {"مبيعات اليوم", Question::salesToday},
        {"weather", std::nullopt},
    };
    for (const auto& [query, question] : cases) {
        SCOPED_TRACE(query);
        EXPECT_EQ(SalesQueryProvider::questionFor(query), question);
    }
}

TEST(SalesPhrasesTest, ValuesAreWholeOrTwoDecimalsWithThousandsCommas)
{
    EXPECT_EQ(QueryResult::formatValue(1234.5, QStringLiteral("USD")), "1,234.50 USD");
    EXPECT_EQ(QueryResult::formatValue(12, std::nullopt), "12");
    EXPECT_EQ(QueryResult::formatValue(0, QStringLiteral("USD")), "0 USD");
    EXPECT_EQ(QueryResult::formatValue(1234567, std::nullopt), "1,234,567");
    EXPECT_EQ(QueryResult::formatValue(-1234.5, QStringLiteral("USD")), "-1,234.50 USD") << "refunds can outweigh sales";
    // Sales and refunds that cancel leave a rounding residue of either sign.
    EXPECT_EQ(QueryResult::formatValue(0.3 - 0.1 - 0.2, QStringLiteral("USD")), "0.00 USD");
    // Negative zero is whole and so has no decimals, while the tiny residue above is not whole and
    // shows as 0.00; neither keeps a minus.
    EXPECT_EQ(QueryResult::formatValue(-0.0, QStringLiteral("USD")), "0 USD");
}

// Ranges are built from QDateTime but tested against the database's own date type, which this
// makes from local time parts.
sql::DateTime at(int y, int m, int d, int h, int min, int s, int ms = 0)
{
    return sql::DateTime::fromLocal(y, m, d, h, min, s, ms);
}

TEST(SalesPhrasesTest, RangesOfTodayThisWeekAndThisMonth)
{
    const QDateTime monday(QDate(2025, 6, 16), QTime(9, 30));
    const DateTimeRange today = DateTimeRange::today(monday);
    EXPECT_TRUE(today.contains(at(2025, 6, 16, 0, 0, 0)));
    EXPECT_TRUE(today.contains(at(2025, 6, 16, 23, 59, 59)));
    // The range ends exactly at 23:59:59.000, so a moment half a second later belongs to neither
    // this day nor the next.
    EXPECT_FALSE(today.contains(at(2025, 6, 16, 23, 59, 59, 500)));
    EXPECT_FALSE(today.contains(at(2025, 6, 15, 23, 59, 59)));

    // The 15th is the day before this Monday, so a week starting on Monday must not reach back to
    // it.
    EXPECT_FALSE(DateTimeRange::thisWeek(monday, Qt::Monday).contains(at(2025, 6, 15, 12, 0, 0))) << "last Sunday";
    // The week begins where Reports' does: on the language's first day.
    const struct {
        QDate today;
        Qt::DayOfWeek firstDay;
        QDate start;
    } weeks[] = {
        {QDate(2025, 6, 22), Qt::Monday, QDate(2025, 6, 16)},    // a Sunday's week began on Monday
        {QDate(2025, 6, 22), Qt::Sunday, QDate(2025, 6, 22)},    // or is that Sunday
        {QDate(2025, 6, 20), Qt::Saturday, QDate(2025, 6, 14)},  // a Friday's, on the Saturday before
        {QDate(2025, 6, 18), Qt::Sunday, QDate(2025, 6, 15)},
    };
    // Stepping back to the first weekday has to wrap round. Qt numbers Friday 5 and Saturday 6, so
    // a plain difference is -1, which stands for six days back: from the 20th to the 14th. When
    // today is itself the first day the step is zero, not seven.
    for (const auto& w : weeks) {
        const DateTimeRange week = DateTimeRange::thisWeek(QDateTime(w.today, QTime(8, 0)), w.firstDay);
        // The start is midnight, whatever time of day the range was asked for.
        EXPECT_EQ(week.start, QDateTime(w.start, QTime(0, 0))) << w.today.toString(Qt::ISODate).toStdString();
    }

    const QDateTime first(QDate(2025, 6, 1), QTime(10, 0));
    // On the first of a month, the month and the day begin at the same moment.
    EXPECT_EQ(DateTimeRange::thisMonth(first).start, DateTimeRange::today(first).start);
    EXPECT_EQ(DateTimeRange::thisMonth(monday).start, QDateTime(QDate(2025, 6, 1), QTime(0, 0)));
    EXPECT_EQ(DateTimeRange::thisMonth(monday).end, today.end) << "to the end of today, not of the month";
}

}  // namespace
}  // namespace orvo
