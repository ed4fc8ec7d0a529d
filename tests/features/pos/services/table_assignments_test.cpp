// Tables held by the till's cart tabs: counts, group colours, names and what
// choosing a table asks for.
#include "app/features/pos/services/table_assignments.h"

#include <gtest/gtest.h>

namespace {

using orvo::CartTab;
using orvo::TableAssignments;

// Feeds small lists of cart tabs to the static functions of TableAssignments and checks the
// answers, with no database or window. tabsOn turns a list of table ids into tabs in the same
// order, and a nullptr gives a tab with no table. That order matters, since counts and colours
// follow the first tab seen on each table. The last test builds single carts instead, to see when
// a change of table needs a question.
std::vector<CartTab> tabsOn(std::initializer_list<const char*> tables)
{
    std::vector<CartTab> tabs;
    int n = 0;
    for (const char* table : tables) {
        auto tab = std::make_shared<orvo::CartSession>(QStringLiteral("Order %1").arg(++n));
        if (table) tab->selectedTableId = QString::fromLatin1(table);
        tabs.push_back(tab);
    }
    return tabs;
}

TEST(TableAssignments, CountsAndGroupColoursFollowTheTabs)
{
    // Here y is held twice, x three times and z once, and one tab has no table. The list starts
    // with y so that order of first sight differs from both alphabet and count.
    const auto tabs = tabsOn({"y", "x", nullptr, "x", "y", "x", "z"});
    const auto counts = TableAssignments::orderCounts(tabs);
    // Three entries for seven tabs: the tab without a table makes no entry of its own.
    ASSERT_EQ(counts.size(), 3u);
    EXPECT_EQ(counts[0], std::make_pair(QStringLiteral("y"), 2));
    EXPECT_EQ(counts[1], std::make_pair(QStringLiteral("x"), 3));
    EXPECT_EQ(TableAssignments::countOf(tabs, QStringLiteral("x")), 3);
    // Asking for no table gives 0, even though one tab here has none.
    EXPECT_EQ(TableAssignments::countOf(tabs, std::nullopt), 0);
    const auto colors = TableAssignments::groupColors(tabs);
    EXPECT_EQ(colors.value(QStringLiteral("y")), TableAssignments::kGroupPalette[0]) << "first seen, first colour";
    EXPECT_EQ(colors.value(QStringLiteral("x")), TableAssignments::kGroupPalette[1]);
    EXPECT_FALSE(colors.contains(QStringLiteral("z"))) << "one tab: no colour";

    // A ninth shared table takes the first colour again.
    std::vector<CartTab> many;
    for (int t = 0; t < 9; ++t) {
        // Two tabs on each table, because a table with a single tab gets no colour and would not
        // use up a place in the palette.
        for (int i = 0; i < 2; ++i) {
            auto tab = std::make_shared<orvo::CartSession>(QStringLiteral("Order"));
            tab->selectedTableId = QStringLiteral("t%1").arg(t);
            many.push_back(tab);
        }
    }
    EXPECT_EQ(TableAssignments::groupColors(many).value(QStringLiteral("t8")), TableAssignments::kGroupPalette[0]);
}

TEST(TableAssignments, AnotherTabHoldingTheTableAndNames)
{
    const auto tabs = tabsOn({"a", "a", "b"});
    // The tab passed in is left out by its pointer. Table a is still held by the second tab,
    // whereas in the next check the one holder of b is the tab itself.
    EXPECT_TRUE(TableAssignments::heldByAnotherTab(tabs, QStringLiteral("a"), tabs[0].get()));
    EXPECT_FALSE(TableAssignments::heldByAnotherTab(tabs, QStringLiteral("b"), tabs[2].get()));
    // With no tab to leave out, a single holder is enough.
    EXPECT_TRUE(TableAssignments::heldByAnotherTab(tabs, QStringLiteral("b")));
    const QHash<QString, QString> names{{QStringLiteral("a"), QStringLiteral("T1")}};
    EXPECT_EQ(TableAssignments::tableName(names, QStringLiteral("a")), QStringLiteral("T1"));
    EXPECT_EQ(TableAssignments::tableName(names, QStringLiteral("gone")), QStringLiteral("—"));
    EXPECT_EQ(TableAssignments::tableName(names, QString()), QStringLiteral("—"));
    EXPECT_EQ(TableAssignments::tableName(names, std::nullopt), QStringLiteral("—"));
}

TEST(TableAssignments, OnlyATabWithLinesMovingBetweenTwoTablesAsks)
{
    using Change = TableAssignments::Change;
    orvo::Product tea;
    tea.id = QStringLiteral("tea");
    struct Case {
        const char* current;
        const char* chosen;
        bool withLines;
        Change change;
    };
    // A question needs all three: lines in the cart, a table now and a different one chosen. So a
    // to b asks with lines and just moves without them, and taking a first table or giving one up
    // never asks. Choosing the same table again is no change, lines or not.
    const Case cases[] = {
        {"a", "a", true, Change::none},          {nullptr, nullptr, false, Change::none},
        {"a", "b", true, Change::confirm},       {"a", "b", false, Change::move},
        {"a", nullptr, true, Change::move},      {nullptr, "b", true, Change::move},
    };
    for (const Case& c : cases) {
        orvo::CartSession tab(QStringLiteral("Order 1"));
        if (c.current) tab.selectedTableId = QString::fromLatin1(c.current);
        if (c.withLines) tab.cart.push_back(orvo::CartItem::make(tea, 1));
        const std::optional<QString> chosen = c.chosen ? std::optional<QString>(QString::fromLatin1(c.chosen)) : std::nullopt;
        EXPECT_EQ(TableAssignments::changeFor(tab, chosen), c.change)
            << (c.current ? c.current : "-") << " -> " << (c.chosen ? c.chosen : "-") << " lines " << c.withLines;
    }
}

}  // namespace
