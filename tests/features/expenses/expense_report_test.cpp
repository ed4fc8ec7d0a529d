// The reports' figures as pure functions of a list: periods from the
// anchor's start to its end (including "all" with no bounds), the amount range, the
// category filter in any case, totals, shares and colours per group, and the
// category display names and colours.
#include "app/features/expenses/services/expense_categories.h"
#include "app/features/expenses/services/expense_report.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

// Builds the least an expense needs for a report. Each one gets the same title and no id, so the
// tests tell expenses apart by their position in the list. The default category lets the period
// tests name only dates.
Expense at(const QDateTime& when, double amount = 1, const QString& category = QStringLiteral("Other"))
{
    Expense e;
    e.title = QStringLiteral("e");
    e.amount = amount;
    e.category = category;
    e.dateTime = when;
    return e;
}

QDateTime dt(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// The filter answers with positions in the given list, not with copies of the expenses, and keeps
// them in list order. Comparing the vectors therefore also checks the order, and a caller must not
// change the list before it uses the positions.
std::vector<int> passing(const std::vector<Expense>& list, const ExpenseReportOptions& o)
{
    return ExpenseReport::filter(list, o);
}

TEST(ExpenseReportTest, PeriodsAreTheAnchorsWeekMonthQuarterOrYear)
{
    // One period and anchor, with the dates that must be left out and the dates that must be kept.
    // The edge dates stand a minute before a start or before an end, so a boundary moved by a day
    // or by some hours fails a row.
    struct Case {
        const char* period;
        QDateTime anchor;
        std::vector<QDateTime> out, in;
    };
    // A later period's expenses are not this one's: "This Month" of a March
    // reference date leaves April out, and next month's rent entered ahead
    // does not swell the current month.
    const Case cases[] = {
        {"month", dt(2025, 3, 15, 12), {dt(2025, 2, 28, 23, 59), dt(2025, 4, 1), dt(2025, 4, 10)},
         {dt(2025, 3, 1), dt(2025, 3, 31, 23, 59)}},
        // A Wednesday at 15:00: the week starts at Monday's midnight, so Monday
        // morning belongs to this week; it ends with Sunday.
        {"week", dt(2025, 3, 12, 15), {dt(2025, 3, 9, 23, 59), dt(2025, 3, 17), dt(2025, 3, 20)},
         {dt(2025, 3, 10), dt(2025, 3, 10, 14), dt(2025, 3, 16, 23, 59)}},
        {"week", dt(2025, 3, 10, 15), {dt(2025, 3, 9, 12)}, {dt(2025, 3, 10, 9), dt(2025, 3, 10, 15)}},
        {"quarter", dt(2025, 5, 20), {dt(2025, 3, 31, 23, 59), dt(2025, 7, 1)}, {dt(2025, 4, 1), dt(2025, 6, 30, 23, 59)}},
        {"quarter", dt(2025, 12, 2), {dt(2025, 9, 30, 23, 59), dt(2026, 1, 1)}, {dt(2025, 10, 1), dt(2025, 12, 31, 23, 59)}},
        {"year", dt(2025, 6, 1), {dt(2024, 12, 31, 23, 59), dt(2026, 1, 1)}, {dt(2025, 1, 1), dt(2025, 12, 31, 23, 59)}},
        {"all", dt(2025, 6, 1), {}, {dt(2019, 12, 31), dt(1999, 1, 1), dt(2030, 1, 1)}},
    };
    // The dates to leave out go into the list first and the kept ones after them, so the expected
    // positions are simply the tail. The first month row has three out and two in, which gives {3,
    // 4}; the "all" row has none out, which gives {0, 1, 2}.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.period) + " " + c.anchor.toString().toStdString());
        std::vector<Expense> list;
        for (const auto& when : c.out) list.push_back(at(when));
        for (const auto& when : c.in) list.push_back(at(when));
        ExpenseReportOptions o;
        o.period = QString::fromLatin1(c.period);
        o.anchor = c.anchor;
        std::vector<int> expected;
        for (int i = int(c.out.size()); i < int(list.size()); ++i) expected.push_back(i);
        EXPECT_EQ(passing(list, o), expected);
    }
    // No bound is told by an empty optional, not by a far-off date, so a caller has to test the
    // result before using it.
    EXPECT_FALSE(ExpenseReport::periodStart(QStringLiteral("all"), dt(2025, 1, 1)).has_value());
    EXPECT_FALSE(ExpenseReport::periodEnd(QStringLiteral("all"), dt(2025, 1, 1)).has_value());
}

TEST(ExpenseReportTest, TheAmountRangeTakesBothEndsAndTheCategoryAnyCase)
{
    // The amounts stand just below, on, on and just above the bounds 10 and 20. Positions 1 and 2
    // passing proves that both ends belong to the range.
    const std::vector<Expense> list{at(dt(2025, 3, 2), 9.99), at(dt(2025, 3, 2), 10), at(dt(2025, 3, 2), 20),
                                    at(dt(2025, 3, 2), 20.01)};
    ExpenseReportOptions o;
    o.period = QStringLiteral("all");
    o.minAmount = 10;
    o.maxAmount = 20;
    EXPECT_EQ(passing(list, o), (std::vector<int>{1, 2}));
    // An empty maximum means no upper bound, so 20.01 at position 3 now passes as well, while 9.99
    // is still held back by the minimum.
    o.maxAmount.reset();
    EXPECT_EQ(passing(list, o), (std::vector<int>{1, 2, 3}));

    const std::vector<Expense> shops{at(dt(2025, 3, 2), 5, QStringLiteral("Shopping")),
                                     at(dt(2025, 3, 2), 6, QStringLiteral("shopping")),
                                     at(dt(2025, 3, 2), 7, QStringLiteral("Utilities"))};
    // Fresh options drop the minimum of 10 set above, which would otherwise refuse the amounts 5
    // and 6 before their category is looked at.
    o = {};
    o.period = QStringLiteral("all");
    o.category = QStringLiteral("Shopping");
    EXPECT_EQ(passing(shops, o), (std::vector<int>{0, 1}));
    // The filter ignores case, but this list keeps both spellings as separate entries. The order
    // is by character code, where capitals come before small letters, so "Utilities" precedes
    // "shopping".
    EXPECT_EQ(ExpenseReport::categories(shops),
              (QStringList{QStringLiteral("Shopping"), QStringLiteral("Utilities"), QStringLiteral("shopping")}));
    EXPECT_EQ(ExpenseCategories::displayName(QStringLiteral("shopping"), true), QStringLiteral("Shopping"));
}

TEST(ExpenseReportTest, GroupsAreCaseSensitiveLargestFirstWithOneDecimalShares)
{
    // The amounts add up to 100, so each group's share in percent equals its amount. They are
    // listed as 30, 10, 60, so the order expected below cannot come from the order of the list.
    const std::vector<Expense> list{at(dt(2025, 3, 2), 30, QStringLiteral("Transportation")),
                                    at(dt(2025, 3, 3), 10, QStringLiteral("transportation")),
                                    at(dt(2025, 3, 4), 60, QStringLiteral("Utilities"))};
    ExpenseReportOptions o;
    o.period = QStringLiteral("all");
    const ExpenseReportFigures f = ExpenseReport::compute(list, o);
    EXPECT_DOUBLE_EQ(f.total, 100);
    EXPECT_DOUBLE_EQ(f.average, 100.0 / 3);
    EXPECT_EQ(f.count, 3);
    ASSERT_EQ(f.groups.size(), 3u);
    const std::pair<const char*, const char*> rows[] = {
        {"Utilities", "60.0%"}, {"Transportation", "30.0%"}, {"transportation", "10.0%"}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(f.groups[i].label, QLatin1String(rows[i].first));
        EXPECT_EQ(ExpenseReport::shareText(f.groups[i].share), QLatin1String(rows[i].second));
    }
    EXPECT_EQ(f.groups[0].color, 0xFFFF9800u);
    EXPECT_EQ(f.groups[2].color, 0xFF2196F3u);
    // The two spellings stay separate groups with separate totals although they are shown under
    // one name.
    EXPECT_EQ(ExpenseCategories::displayName(f.groups[2].label, true), QStringLiteral("Transportation"));
}

TEST(ExpenseReportTest, DateGroupsUseEnglishMonthsAndWeeksStartOnMonday)
{
    // Sunday 9 March and Monday 10 March 2025 lie in two weeks.
    const std::vector<Expense> list{at(dt(2025, 3, 9, 18), 5), at(dt(2025, 3, 10, 8), 7)};
    ExpenseReportOptions o;
    o.period = QStringLiteral("all");
    o.groupBy = QStringLiteral("week");
    // The Monday expense of 7 makes the first group and the Sunday expense of 5 the second. Sunday
    // 9 March goes back six days to Monday 3 March, which gives its label; a week starting on
    // Sunday would put both into one group.
    const auto weeks = ExpenseReport::compute(list, o).groups;
    ASSERT_EQ(weeks.size(), 2u);
    EXPECT_EQ(weeks[0].label, QStringLiteral("Week of Mar 10"));
    EXPECT_EQ(weeks[1].label, QStringLiteral("Week of Mar 3"));
    EXPECT_EQ(weeks[0].color, ExpenseReport::hashedColor(QStringLiteral("Week of Mar 10")));
    EXPECT_EQ(ExpenseReport::groupLabel(list[0], QStringLiteral("date")), QStringLiteral("Mar 9, 2025"));
    EXPECT_EQ(ExpenseReport::groupLabel(list[0], QStringLiteral("month")), QStringLiteral("Mar 2025"));
}

TEST(ExpenseReportTest, NothingPassingOrAZeroTotalGivesZeroFigures)
{
    ExpenseReportOptions o;
    // The period is left at its default, and the expense of January 2024 lies outside the one
    // around this anchor. With nothing passing, the average must be 0: a plain 0 / 0 would be NaN,
    // which fails the comparison.
    o.anchor = dt(2025, 3, 15);
    const auto none = ExpenseReport::compute({at(dt(2024, 1, 1), 5)}, o);
    EXPECT_EQ(none.count, 0);
    EXPECT_DOUBLE_EQ(none.average, 0);
    EXPECT_TRUE(none.groups.empty());
    o.period = QStringLiteral("all");
    // Here the expense does pass, so there is a group, but its share would divide by a total of
    // zero. The text must still be a number.
    const auto zero = ExpenseReport::compute({at(dt(2024, 1, 1), 0)}, o);
    ASSERT_EQ(zero.groups.size(), 1u);
    EXPECT_EQ(ExpenseReport::shareText(zero.groups[0].share), QStringLiteral("0.0%"));
}

TEST(ExpenseCategoriesTest, DisplayNamesAndColoursByLowerCaseKey)
{
    struct Case {
        const char* category;
        const char* english;
        const char* arabic;
        QRgb color;
    };
    // The lookup ignores case ("HEALTHCARE") but does not trim (" food") and takes no near match
    // ("health"). What it does not know is shown in capitals as typed, in both languages and in
    // the fallback grey; a display name such as "Food & Dining" is itself not a key. Blank text
    // counts as no category.
    const Case cases[] = {
        {"food", "Food & Dining", "الطعام والمطاعم", 0xFF4CAF50},
        {"Food & Dining", "FOOD & DINING", "FOOD & DINING", 0xFFE0E0E0},
        {"HEALTHCARE", "Healthcare", "الرعاية الصحية", 0xFFD32F2F},
        {"health", "HEALTH", "HEALTH", 0xFFE0E0E0},
        {"   ", "No category", "بدون فئة", 0xFFE0E0E0},
        {" food", " FOOD", " FOOD", 0xFFE0E0E0},
    };
    for (const Case& c : cases) {
        // The Arabic names are UTF-8 bytes in the source, so they have to be decoded as such;
        // reading them as Latin-1 would compare garbled text.
        const QString category = QString::fromUtf8(c.category);
        SCOPED_TRACE(c.category);
        EXPECT_EQ(ExpenseCategories::displayName(category, true), QString::fromUtf8(c.english));
        EXPECT_EQ(ExpenseCategories::displayName(category, false), QString::fromUtf8(c.arabic));
        EXPECT_EQ(ExpenseCategories::reportColor(category), c.color);
    }
}

}  // namespace
}  // namespace orvo
