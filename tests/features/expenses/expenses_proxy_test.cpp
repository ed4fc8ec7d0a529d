// The list's rows: search, groups in first-seen order with whole-group counts
// and totals, sorting inside groups, the card budget that a folded group does
// not use, and the trailing "more" row; checked under Qt's model tester so
// that paging and folding add and drop rows consistently.
#include "app/features/expenses/models/expenses_proxy.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

#include <functional>

namespace orvo {
namespace {

// Each number is an hour after 08:00 on 1 March 2025, so a higher number is a newer expense.
// Numbers 0 to 15 fall on 1 March and 16 is midnight of the 2nd; the day-grouping test relies on
// this. The same number gives the same id and time.
Expense item(int n, const QString& category = QStringLiteral("Other"), double amount = 10,
             const QString& description = {})
{
    Expense e;
    e.id = QStringLiteral("e%1").arg(n);
    e.title = QStringLiteral("Expense %1").arg(n);
    e.description = description;
    e.category = category;
    e.amount = amount;
    e.dateTime = QDateTime(QDate(2025, 3, 1), QTime(8, 0)).addSecs(qint64(n) * 3600);
    return e;
}

// Numbers run from `from` to `from + count - 1`, oldest first, so the default newest-first order
// reverses the list. Calls that feed one list take separate ranges to keep ids apart.
std::vector<Expense> many(int count, const QString& category = QStringLiteral("Other"), int from = 0)
{
    std::vector<Expense> out;
    for (int i = 0; i < count; ++i) out.push_back(item(from + i, category));
    return out;
}

class ExpensesProxyTest : public ::testing::Test {
protected:
    ExpensesProxy proxy;
    // Declared after the proxy because members are built in order and destroyed in reverse: the
    // tester needs the proxy's address, and goes before it. Fatal mode ends the run at the first
    // inconsistent model signal.
    QAbstractItemModelTester tester{&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal};

    // Reads the cards in row order, passing over rows for which expenseAt gives null, so
    // expectations hold with or without headers and the "more" row.
    std::vector<QString> titles() const
    {
        std::vector<QString> out;
        for (int r = 0; r < proxy.rowCount(); ++r)
            if (const Expense* e = proxy.expenseAt(r)) out.push_back(e->title);
        return out;
    }
};

TEST_F(ExpensesProxyTest, FortyCardsThenTwentyMorePerStepWithTheIndicatorUntilAllShow)
{
    // 45 lies between the first page of 40 and the second of 60, so a single step both reaches the
    // end and has to be clamped.
    proxy.setLists(many(45), {});
    EXPECT_EQ(proxy.cardCount(), 40);
    EXPECT_TRUE(proxy.hasMoreRow());
    EXPECT_EQ(titles().front(), QStringLiteral("Expense 44")) << "newest first by default";
    EXPECT_TRUE(proxy.loadMore());
    EXPECT_EQ(proxy.cardCount(), 45);
    EXPECT_EQ(proxy.visibleCount(), 45) << "clamped to the whole list";
    EXPECT_FALSE(proxy.hasMoreRow());
    EXPECT_FALSE(proxy.loadMore());
}

TEST_F(ExpensesProxyTest, ASearchKeepsTheIndicatorSinceItComparesWithTheWholeList)
{
    // 42 fillers and the three below make 45, just over the first 40; with fewer fillers the
    // indicator would not show during the search.
    std::vector<Expense> list = many(42);
    // The three matches hit a different field each: category, description and title, in differing
    // letter case.
    list.push_back(item(100, QStringLiteral("Food & Dining")));
    list.push_back(item(101, QStringLiteral("Rent"), 5, QStringLiteral("food for the team")));
    list.push_back(item(102, QStringLiteral("Travel")));
    list.back().title = QStringLiteral("FOOD truck");
    proxy.setLists(list, {});
    proxy.setSearchQuery(QStringLiteral("FOOD"));
    EXPECT_EQ(proxy.cardCount(), 3);
    EXPECT_EQ(proxy.matchCount(), 3);
    // The 40 visible are compared with all 45 expenses, not with the 3 matches.
    EXPECT_TRUE(proxy.hasMoreRow());
    proxy.setSearchQuery(QStringLiteral("truck"));
    EXPECT_EQ(titles(), std::vector<QString>{QStringLiteral("FOOD truck")});
    proxy.setSearchQuery(QStringLiteral("truck "));
    EXPECT_EQ(proxy.cardCount(), 0) << "the query is not trimmed";
    proxy.setSearchQuery(QStringLiteral("nothing like it"));
    // Without a single card the indicator goes too, although the whole list still exceeds 40.
    EXPECT_EQ(proxy.rowCount(), 0);
}

TEST_F(ExpensesProxyTest, GroupsShowWholeCountsAndTotalsWithinTheBudgetAndFoldingFreesIt)
{
    // 65 expenses, stored Rent, Fuel, Tea. Tea is the newest, so a group order taken from the
    // dates would put it first.
    std::vector<Expense> list = many(30, QStringLiteral("Rent"));
    for (const Expense& e : many(30, QStringLiteral("Fuel"), 100)) list.push_back(e);
    for (const Expense& e : many(5, QStringLiteral("Tea"), 200)) list.push_back(e);
    proxy.setLists(list, {});
    proxy.setGrouping(ExpenseGroupingType::category);
    ASSERT_EQ(proxy.groups().size(), 3u);
    EXPECT_EQ(proxy.groups()[0].title, QStringLiteral("RENT"));
    // Header, 30 cards, header, 10 cards, the indicator; no third header.
    ASSERT_EQ(proxy.rowCount(), 1 + 30 + 1 + 10 + 1);
    const ExpensesProxy::Group* second = proxy.groupAt(31);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(proxy.rowAt(31).kind, ExpensesProxy::Kind::header);
    // The header counts all 30 members, though only 10 of their cards fit in the budget; the total
    // below is likewise 30 times 10.
    EXPECT_EQ(second->members.size(), 30u);
    EXPECT_DOUBLE_EQ(second->total, 300);
    // Row 31 is the Fuel header and row 32 its first card, so row 40 is the ninth card under it.
    EXPECT_EQ(proxy.headerRowOf(40), 31);
    EXPECT_TRUE(proxy.hasMoreRow());

    // Groups are folded by their title. Rent's 30 cards stop using the budget, which leaves 30
    // Fuel and 5 Tea cards, 35 in all. The indicator stays because 40 is still below 65.
    proxy.toggleCollapsed(QStringLiteral("RENT"));
    // Header, header + 30 cards, header + 5 cards, the indicator.
    EXPECT_EQ(proxy.rowCount(), 1 + 31 + 6 + 1);
    EXPECT_EQ(proxy.cardCount(), 35);
    proxy.toggleCollapsed(QStringLiteral("RENT"));
    EXPECT_EQ(proxy.cardCount(), 40);
    proxy.setVisibleCount(65);
    EXPECT_EQ(proxy.cardCount(), 65);
    EXPECT_FALSE(proxy.hasMoreRow());

    proxy.toggleCollapsed(QStringLiteral("FUEL"));
    // The grouping is already by category: choosing the same one again must still unfold, so an
    // early return for an unchanged value would break this.
    proxy.setGrouping(ExpenseGroupingType::category);
    EXPECT_FALSE(proxy.isCollapsed(QStringLiteral("FUEL"))) << "a grouping choice unfolds every group";
}

TEST_F(ExpensesProxyTest, CardsSortInsideGroupsWhileGroupsKeepTheOrderOfTheirFirstExpense)
{
    // a and b share their time, while c falls on 2 March at 14:00 and d on 1 March at 10:00.
    Expense a = item(1), b = item(1), c = item(30), d = item(2);
    a.title = QStringLiteral("small");
    a.amount = 5;
    b.title = QStringLiteral("large");
    b.amount = 50;
    proxy.setLists({a, c, b, d}, {});
    proxy.setSortOrder(ExpenseSortOrder::ascending);
    EXPECT_EQ(titles(), (std::vector<QString>{QStringLiteral("small"), QStringLiteral("large"),
                                              QStringLiteral("Expense 2"), QStringLiteral("Expense 30")}));
    // The two expenses of equal time swap as well, 50 now before 5; a stable sort by time alone
    // would leave "small" first both ways.
    proxy.setSortOrder(ExpenseSortOrder::descending);
    EXPECT_EQ(titles(), (std::vector<QString>{QStringLiteral("Expense 30"), QStringLiteral("Expense 2"),
                                              QStringLiteral("large"), QStringLiteral("small")}));

    // Expense 1 (1 March) comes first in the list, so its day leads although sorting is descending.
    proxy.setGrouping(ExpenseGroupingType::date);
    ASSERT_EQ(proxy.groups().size(), 2u);
    EXPECT_EQ(proxy.groups()[0].title, QStringLiteral("Saturday, March 1, 2025"));
    EXPECT_EQ(proxy.groups()[1].title, QStringLiteral("Sunday, March 2, 2025"));
    proxy.setGrouping(ExpenseGroupingType::month);
    ASSERT_EQ(proxy.groups().size(), 1u);
    EXPECT_EQ(proxy.groups()[0].title, QStringLiteral("March 2025"));
    // The titles must change at once, without the lists being set again.
    proxy.setEnglish(false);
    EXPECT_NE(proxy.groups()[0].title, QStringLiteral("March 2025")) << "the page's language names the month";
}

TEST_F(ExpensesProxyTest, CategoryGroupsFollowTheDisplayNameAndTheDeletedViewItsOwnList)
{
    // "food" and "FOOD" both resolve to the name "Food & Dining", whereas a category stored under
    // that very name is shown in capitals. Titles are compared with case, so these stay two
    // groups.
    proxy.setLists({item(1, QStringLiteral("food")), item(2, QStringLiteral("FOOD")),
                    item(3, QStringLiteral("Food & Dining"))},
                   {item(9, QStringLiteral("Rent"))});
    proxy.setGrouping(ExpenseGroupingType::category);
    ASSERT_EQ(proxy.groups().size(), 2u);
    EXPECT_EQ(proxy.groups()[0].title, QStringLiteral("Food & Dining"));
    EXPECT_EQ(proxy.groups()[0].members.size(), 2u) << "food and FOOD share a display name";
    EXPECT_EQ(proxy.groups()[1].title, QStringLiteral("FOOD & DINING"));
    EXPECT_EQ(proxy.groups()[1].members.size(), 1u);
    // The category grouping remains in force here; titles() leaves its header out.
    proxy.setShowDeleted(true);
    EXPECT_EQ(titles(), std::vector<QString>{QStringLiteral("Expense 9")});
    EXPECT_FALSE(proxy.hasMoreRow());
}

// A read prepared on a worker comes with its groups made under the
// arrangement of the moment it began: taken as they are while that still
// holds, made anew when a search, grouping, order, view or language changed
// meanwhile. Either way the rows are those of lists set on the UI thread.
TEST_F(ExpensesProxyTest, AReadArrangedOnAWorkerShowsTheRowsOfTheArrangementInForceWhenItLands)
{
    std::vector<Expense> active = many(30, QStringLiteral("Rent"));
    for (const Expense& e : many(30, QStringLiteral("Travel"), 30)) active.push_back(e);
    // The only title the "taxi" search can find, so that case cuts 60 expenses down to one.
    active[3].title = QStringLiteral("Taxi to the airport");
    const std::vector<Expense> deleted = many(5, QStringLiteral("Food & Dining"), 100);
    struct Case {
        const char* name;
        // Run on both proxies, so that they differ only in how their lists arrive.
        std::function<void(ExpensesProxy&)> meanwhile;
    };
    const Case cases[] = {
        {"nothing changed", [](ExpensesProxy&) {}},
        {"a search", [](ExpensesProxy& p) { p.setSearchQuery(QStringLiteral("taxi")); }},
        {"a grouping", [](ExpensesProxy& p) { p.setGrouping(ExpenseGroupingType::category); }},
        {"the order", [](ExpensesProxy& p) { p.setSortOrder(ExpenseSortOrder::ascending); }},
        {"the deleted view", [](ExpensesProxy& p) { p.setShowDeleted(true); }},
        {"the language", [](ExpensesProxy& p) { p.setEnglish(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New proxies for each case, so no setting carries over from the one before.
        ExpensesProxy landed;
        ExpensesProxy plain;
        // Month is set first so that the later switch to category is a real change.
        for (ExpensesProxy* p : {&landed, &plain}) p->setGrouping(ExpenseGroupingType::month);
        // Must come before `meanwhile`: prepared afterwards, the read would match the arrangement
        // in force and no case would test a stale one. It runs on this thread; only the order of
        // events is imitated.
        ExpensesProxy::Lists read = ExpensesProxy::prepare(active, deleted, landed.arrangement());
        c.meanwhile(landed);
        c.meanwhile(plain);
        landed.setLists(std::move(read));
        plain.setLists(active, deleted);
        // An ASSERT, since the loops below index both proxies by the counts of `plain`.
        ASSERT_EQ(landed.rowCount(), plain.rowCount());
        EXPECT_EQ(landed.matchCount(), plain.matchCount());
        ASSERT_EQ(landed.groups().size(), plain.groups().size());
        for (std::size_t g = 0; g < plain.groups().size(); ++g) {
            EXPECT_EQ(landed.groups()[g].title, plain.groups()[g].title);
            EXPECT_EQ(landed.groups()[g].members, plain.groups()[g].members);
            EXPECT_DOUBLE_EQ(landed.groups()[g].total, plain.groups()[g].total);
        }
        for (int r = 0; r < plain.rowCount(); ++r) {
            EXPECT_EQ(landed.data(landed.index(r), Qt::DisplayRole), plain.data(plain.index(r), Qt::DisplayRole));
        }
    }
}

}  // namespace
}  // namespace orvo
