// The reports screen's rules that need no screen: quick ranges on fixed days,
// the last-N-days field, the picker's month and year moves, the age text,
// the exported text and the drill-down's offered groupings and keys.
#include "app/core/user_session.h"
#include "app/features/reports/widgets/nested_breakdown_state.h"
#include "app/features/reports/widgets/report_date_range.h"
#include "app/features/reports/widgets/report_text_export.h"
#include "app/features/reports/widgets/report_ui.h"
#include "app/services/money/currency_service.h"

#include <QLabel>

#include <gtest/gtest.h>
#include <memory>

namespace orvo {
namespace {

// Feeds the report rules fixed days, typed texts and figures and compares their answers exactly;
// today is passed in as an argument, so no date result depends on the day the tests run. The
// export cases share one example input and a user session, and each changes only the fields it is
// about. The label case measures real QLabels without showing them, and the last case pins the
// drill-down's key texts and option order.
QDateTime at(int y, int m, int d, int h = 0) { return QDateTime(QDate(y, m, d), QTime(h, 0)); }

TEST(ReportDateRange, QuickRangesOnFixedDays)
{
    const QDate monday(2024, 3, 4);
    // A running period ends today and not on its last day: Thursday 7 March 2024 gives 4 to 7
    // March with Monday weeks and 2 to 7 March with Saturday weeks. A past period is whole, both
    // ends included. Last month must also step over a year's end (January 2025 to December 2024)
    // and come from a 31st to a shorter month (1 to 29 February).
    struct Case {
        QuickRange range;
        QDate today;
        Qt::DayOfWeek first;
        QDate start, end;
    } cases[] = {
        {QuickRange::thisWeek, monday, Qt::Monday, monday, monday},
        {QuickRange::thisWeek, QDate(2024, 3, 7), Qt::Monday, monday, QDate(2024, 3, 7)},
        {QuickRange::thisWeek, QDate(2024, 3, 7), Qt::Saturday, QDate(2024, 3, 2), QDate(2024, 3, 7)},
        {QuickRange::lastWeek, monday, Qt::Monday, QDate(2024, 2, 26), QDate(2024, 3, 3)},
        {QuickRange::thisMonth, QDate(2024, 3, 7), Qt::Monday, QDate(2024, 3, 1), QDate(2024, 3, 7)},
        {QuickRange::lastMonth, QDate(2025, 1, 15), Qt::Monday, QDate(2024, 12, 1), QDate(2024, 12, 31)},
        {QuickRange::lastMonth, QDate(2024, 3, 31), Qt::Monday, QDate(2024, 2, 1), QDate(2024, 2, 29)},
    };
    for (const auto& c : cases) {
        const DayRange r = ReportDateRange::quickRange(c.range, c.today, c.first);
        EXPECT_EQ(r.first, c.start) << c.today.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(r.second, c.end) << c.today.toString(Qt::ISODate).toStdString();
    }
}

TEST(ReportDateRange, TheNarrowestMatchingPillIsSelected)
{
    const QDate monday(2024, 3, 4);
    // The week start stays fixed at Monday, so the cases differ only in the pill, the applied
    // dates and today.
    const auto sel = [&](QuickRange r, std::optional<QDateTime> s, std::optional<QDateTime> e, QDate today) {
        return ReportDateRange::isSelected(r, s, e, today, Qt::Monday);
    };
    // On a Monday "This week" is today alone: "Today" wins.
    EXPECT_TRUE(sel(QuickRange::today, at(2024, 3, 4), at(2024, 3, 4, 15), monday));
    EXPECT_FALSE(sel(QuickRange::thisWeek, at(2024, 3, 4), at(2024, 3, 4, 15), monday));
    // On the 1st, a Friday: "This month" equals "Today" and shows unselected.
    EXPECT_FALSE(sel(QuickRange::thisMonth, at(2024, 3, 1), at(2024, 3, 1), QDate(2024, 3, 1)));
    // By Thursday the 7th the month's range, 1 to 7 March, differs from both today and this week's
    // 4 to 7 March, so no narrower pill takes the selection from it.
    EXPECT_TRUE(sel(QuickRange::thisMonth, at(2024, 3, 1), at(2024, 3, 7), QDate(2024, 3, 7)));
    EXPECT_FALSE(sel(QuickRange::today, std::nullopt, at(2024, 3, 4), monday)) << "both dates are needed";
}

TEST(ReportDateRange, LastNDaysReadsWholeNumbersAndCapsAtTenYears)
{
    const QDate today(2024, 3, 10);
    // Today is one of the N days: seven days ending on 10 March start at today minus six, 4 March.
    EXPECT_EQ(ReportDateRange::lastNDays(QStringLiteral("7"), today), (DayRange{QDate(2024, 3, 4), today}));
    // The cap is 3650 days with today among them, which puts the start 3649 days back.
    EXPECT_EQ(ReportDateRange::lastNDays(QStringLiteral("5000"), today), (DayRange{today.addDays(-3649), today}));
    // Typed on an Arabic or Persian keyboard: they were read as no number.
    EXPECT_EQ(ReportDateRange::lastNDays(QStringLiteral("\u0667"), today), (DayRange{QDate(2024, 3, 4), today}));
    // U+06F1 and U+06F0 are the Persian one and zero. Ten days ending on 10 March start on the
    // 1st.
    EXPECT_EQ(ReportDateRange::lastNDays(QStringLiteral("\u06F1\u06F0"), today),
              (DayRange{QDate(2024, 3, 1), today}));
    // The Arabic digits here read 12, and today minus eleven days is 28 February because 2024 has
    // a 29th.
    EXPECT_TRUE(ReportDateRange::isLastNSelected(QStringLiteral("\u0661\u0662"), at(2024, 2, 28), at(2024, 3, 10),
                                                 today, Qt::Monday));
    // Empty, zero, non-numeric and negative texts give an answer that tests false, so a caller
    // must check it before reading a range from it.
    for (const char* nothing : {"", "0", "abc", "-3"}) {
        EXPECT_FALSE(ReportDateRange::lastNDays(QString::fromLatin1(nothing), today)) << nothing;
    }
    // The applied 3650 days do not match the typed 5000: the pill stays unselected.
    const QDateTime start(today.addDays(-3649), QTime(0, 0));
    EXPECT_FALSE(ReportDateRange::isLastNSelected(QStringLiteral("5000"), start, at(2024, 3, 10), today, Qt::Monday));
    // The applied dates are the same as in the check before; only the typed number changed, so the
    // match depends on both.
    EXPECT_TRUE(ReportDateRange::isLastNSelected(QStringLiteral("3650"), start, at(2024, 3, 10), today, Qt::Monday));
    // Last 1 day is "Today": that pill wins.
    EXPECT_FALSE(ReportDateRange::isLastNSelected(QStringLiteral("1"), at(2024, 3, 10), at(2024, 3, 10), today, Qt::Monday));
}

TEST(ReportDateRange, AgeTextAndDates)
{
    // The unit changes at exactly 60 and 3600 seconds and the rest is dropped, not rounded: 3599
    // seconds are 59m, one more makes 1h.
    EXPECT_EQ(ReportDateRange::ageText(0), QStringLiteral("0s"));
    EXPECT_EQ(ReportDateRange::ageText(59), QStringLiteral("59s"));
    EXPECT_EQ(ReportDateRange::ageText(60), QStringLiteral("1m"));
    EXPECT_EQ(ReportDateRange::ageText(3599), QStringLiteral("59m"));
    EXPECT_EQ(ReportDateRange::ageText(3600), QStringLiteral("1h"));
    EXPECT_EQ(ReportDateRange::formatDate(QDate(2024, 3, 5)), QStringLiteral("2024-03-05"));
    // Month and day are padded to two digits but the year is not, unlike Qt::ISODate, which would
    // write 0999.
    EXPECT_EQ(ReportDateRange::formatDate(QDate(999, 1, 2)), QStringLiteral("999-01-02"));
}

TEST(MonthGridSelection, MovesKeepTheDayInsideTheMonth)
{
    // February has no 31st; the day must fall back to the month's last one and not run over into
    // March.
    MonthGridSelection leap(at(2024, 3, 31));
    leap.changeMonth(2);
    EXPECT_EQ(leap.selected().date(), QDate(2024, 2, 29));

    // 29 February does not exist in 2025, so the day drops to 28. The year on show has to move
    // along with the chosen date.
    MonthGridSelection yearOn(at(2024, 2, 29));
    yearOn.changeYear(1);
    EXPECT_EQ(yearOn.selected().date(), QDate(2025, 2, 28));
    EXPECT_EQ(yearOn.shownYear(), 2025);

    // The odd minutes and seconds make the comparison strict: paging that rounded or reset the
    // time would fail it.
    const QDateTime initial(QDate(2024, 5, 6), QTime(14, 37, 12));
    MonthGridSelection untouched(initial);
    untouched.showMonth(2024, 9);  // the calendar's own paging chooses nothing
    EXPECT_EQ(untouched.selected(), initial) << "OK unchanged answers the initial date and time";

    EXPECT_EQ(MonthGridSelection::daysIn(2023, 2), 28);
    EXPECT_EQ(MonthGridSelection::daysIn(2024, 12), 31);
}

class ReportTextExportTest : public ::testing::Test {
protected:
    // generate and the currency settings run inside a user session, so each case opens one first
    // and closes it afterwards.
    void SetUp() override { UserSession::begin(QStringLiteral("export")); }
    void TearDown() override { UserSession::end(); }

    // Fields left out here keep their defaults, and the cases rely on that: the net margin prints
    // as 0.00% and both top lists are empty.
    static ReportTextInput example()
    {
        ReportTextInput in;
        in.title = QStringLiteral("Sales by monthly");
        in.startDate = QDate(2024, 1, 1);
        in.endDate = QDate(2024, 3, 31);
        SalesMetrics m;
        m.totalRevenue = 1250;
        m.taxCollected = 125;
        m.totalOrders = 10;
        m.averageOrderValue = 125;
        m.grossProfitMargin = 12.3;
        in.metrics = m;
        in.showInUsd = true;
        return in;
    }
};

TEST_F(ReportTextExportTest, TheTextBeginsAsTheExampleAndEndsAfterTheCustomersDashes)
{
    const QString text = ReportTextExport::generate(example());
    // The opening is compared as one string, so a moved line or a lost blank one fails as well as
    // a wrong figure.
    EXPECT_TRUE(text.startsWith(QStringLiteral("SALES REPORT\n============\n\nPeriod: Sales by monthly\n"
                                               "Date Range: 2024-01-01 to 2024-03-31\n\nSALES METRICS\n-------------\n"
                                               "Total Revenue: $1,250.00\nTax Collected: $125.00\n"
                                               "Total Orders: 10\n"
                                               "Average Order Value: $125.00\n\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Gross Profit Margin: 12.30%\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Net Profit Margin: 0.00%\n")));
    // The rule has 32 dashes under a heading of 31 characters, so its length cannot be taken from
    // the heading. With no products the next section follows after one blank line.
    EXPECT_TRUE(text.contains(QStringLiteral("TOP PRODUCTS (BY QUANTITY SOLD)\n") + QString(32, QLatin1Char('-')) +
                              QStringLiteral("\n\nTOP CUSTOMERS")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("TOP CUSTOMERS\n-------------\n")));
}

TEST_F(ReportTextExportTest, EveryAmountFollowsTheShowInUsdSwitch)
{
    // Input amounts are in dollars and are multiplied by this rate: 1250 x 89500 = 111,875,000, 10
    // gives 895,000 and 20 gives 1,790,000. LBP amounts print without decimals and with the code
    // behind them.
    CurrencyService::updateSettings(QStringLiteral("LBP"), 89500);
    ReportTextInput in = example();
    in.showInUsd = false;
    SalesDetail coffee;
    coffee.productName = QStringLiteral("Coffee");
    coffee.quantitySold = 4;
    coffee.totalRevenue = 10;
    in.topProducts = {coffee};
    CustomerSalesSummary rana;
    rana.customer.name = QStringLiteral("Rana");
    rana.totalSpent = 20;
    rana.orderCount = 2;
    in.topCustomers = {rana};
    const QString text = ReportTextExport::generate(in);
    EXPECT_TRUE(text.contains(QStringLiteral("Total Revenue: 111,875,000 LBP\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Coffee: 4 units sold - 895,000 LBP\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("Rana: 1,790,000 LBP (2 orders)\n")));
    // Looks through the whole text, so an amount without an expectation of its own, such as the
    // tax, is also caught if it ignores the switch.
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1Char('$'))) ADD_FAILURE() << "a dollar amount in LBP: " << line.toStdString();
    }
    // The same input printed again gives $20.00, which shows that the conversion touches only the
    // text and not the stored amounts.
    in.showInUsd = true;
    EXPECT_TRUE(ReportTextExport::generate(in).endsWith(QStringLiteral("Rana: $20.00 (2 orders)\n")));
}

// Names are written as they stand, a percent sign and digit in them included.
TEST_F(ReportTextExportTest, NamesWithPercentSignsStandAsWritten)
{
    ReportTextInput in = example();
    SalesDetail promo;
    // Chained QString::arg calls replace the lowest marker they find, so a name put in first would
    // have its own %1 filled by the next value. The 3 units and $9.00 would then land inside the
    // name.
    promo.productName = QStringLiteral("Promo %1 off %2");
    promo.quantitySold = 3;
    promo.totalRevenue = 9;
    in.topProducts = {promo};
    CustomerSalesSummary shop;
    shop.customer.name = QStringLiteral("Shop %1");
    shop.totalSpent = 5;
    shop.orderCount = 7;
    in.topCustomers = {shop};
    const QString text = ReportTextExport::generate(in);
    EXPECT_TRUE(text.contains(QStringLiteral("\nPromo %1 off %2: 3 units sold - $9.00\n"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("\nShop %1: $5.00 (7 orders)\n"))) << text.toStdString();
}

// A product, customer or vendor named with markup reads as typed on the
// report cards: "<b>Tea</b>" was drawn as a bold "Tea".
TEST(ReportUiLabels, NamesWithMarkupReadAsTyped)
{
    const QString name = QStringLiteral("<b>Tea</b> & <i>cups</i>");
    // No parent is passed, so the unique_ptrs delete the labels.
    const std::unique_ptr<QLabel> labels[] = {std::unique_ptr<QLabel>(ReportUi::text(name, 14)),
                                              std::unique_ptr<QLabel>(ReportUi::elided(name, 14))};
    for (const auto& label : labels) {
        EXPECT_EQ(label->text(), name);
        const QFontMetrics metrics(label->font());
        // text() returns the tags even when QLabel renders them, so it proves little. The width
        // does: rendered markup measures only the visible words and comes out narrower than the
        // full string.
        EXPECT_GE(label->sizeHint().width(), metrics.horizontalAdvance(name)) << "the markup was rendered";
    }
}

TEST(NestedBreakdownState, KeysAndOfferedGroupings)
{
    // Keys join grouping, label and nested grouping with underscores. The deepest builder takes a
    // finished key in place of grouping and label, so each level's key starts with its parent's.
    EXPECT_EQ(NestedBreakdownState::expandedItemKey(ReportGroupBy::product, QStringLiteral("Espresso")),
              QStringLiteral("product_Espresso"));
    EXPECT_EQ(NestedBreakdownState::nestedCacheKey(ReportGroupBy::product, QStringLiteral("Espresso"), ReportGroupBy::date),
              QStringLiteral("product_Espresso_date"));
    EXPECT_EQ(NestedBreakdownState::nestedNestedCacheKey(QStringLiteral("date_2024-03-05"), ReportGroupBy::contact),
              QStringLiteral("date_2024-03-05_contact"));
    using G = ReportGroupBy;
    // Vectors compare element by element, so the order of the offered groupings is fixed here as
    // well as their set.
    EXPECT_EQ(NestedBreakdownState::secondaryOptions(G::order),
              (std::vector<G>{G::date, G::product, G::contact, G::category, G::paymentMethod, G::orderType}));
    EXPECT_EQ(NestedBreakdownState::nestedSecondaryOptions(G::order), (std::vector<G>{G::product, G::category}));
    // Under a product, a day offers products again.
    const auto underDay = NestedBreakdownState::nestedSecondaryOptions(G::date);
    EXPECT_NE(std::find(underDay.begin(), underDay.end(), G::product), underDay.end());
}

}  // namespace
}  // namespace orvo
