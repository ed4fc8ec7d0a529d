// The best action for a line (title before keywords, earlier actions winning
// ties) and the actions' destinations.
#include "app/features/assistant/services/navigation_action_provider.h"
#include "app/features/assistant/services/zibbo_service.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

// Checks how a typed line is matched to one of the assistant's actions and where that action then
// leads. Lines go through matchQuery, which returns the winning action with a score, and
// keywordScore is tried alone on hand-made actions. The last test walks the action table and turns
// each row into a destination through ZibboService. Table order carries meaning, because on equal
// scores the earlier row wins.
TEST(NavigationActionProviderTest, BestMatchPerLine)
{
    const std::tuple<const char*, const char*, double> cases[] = {
        {"go to settings", "nav_settings", 1.0}, {"new expense", "create_expense", 1.0},
        {"new", "create_invoice", 0.9},          {"inv", "nav_inventory", 0.7},
        {"calendar", "nav_calendar", 0.7},       {"stock", "nav_inventory", 0.85},
        {"sales", "nav_orders", 0.85},           {"sal", "nav_pos", 0.75},
        {"Go To POS", "nav_pos", 1.0},           {"ending", "nav_expenses", 0.5},
        // The Arabic titles find their actions as the English ones do.
        {"منتج جديد", "create_product", 1.0},    {"فاتورة", "create_invoice", 0.9},
        {"الذهاب إلى", "nav_pos", 0.9},          {"المصروفات", "nav_expenses", 0.7},
    };
    const NavigationActionProvider provider;
    for (const auto& [query, id, score] : cases) {
        SCOPED_TRACE(query);
        const auto match = provider.matchQuery(QString::fromUtf8(query));
        ASSERT_TRUE(match);
        EXPECT_EQ(match->action.id, id);
        EXPECT_DOUBLE_EQ(match->score, score);
        EXPECT_TRUE(match->parameters.isEmpty());
    }
    // Extra words are not forgiven: "go to settings" is found above, but "settings page" is not. A
    // blank line must match nothing rather than everything.
    for (const char* query : {"coffee", "   ", "settings page"}) {
        SCOPED_TRACE(query);
        EXPECT_FALSE(provider.matchQuery(query));
    }
}

TEST(NavigationActionProviderTest, ALaterKeywordThatOnlyContainsTheLineLowersTheScore)
{
    // Keywords are walked in order and a later partial match replaces the earlier score, even a
    // higher one. For "re", "rest" gives 0.75 and then "pure" brings it down to 0.5; in the
    // reverse order the walk ends on 0.75. Reordering an action's keywords can therefore change
    // its score.
    ZibboAction action;
    action.keywords = {"rest", "pure"};
    EXPECT_DOUBLE_EQ(NavigationActionProvider::keywordScore(action, "re"), 0.5);
    action.keywords = {"pure", "rest"};
    EXPECT_DOUBLE_EQ(NavigationActionProvider::keywordScore(action, "re"), 0.75);
    action.keywords = {"res", "rest"};
    EXPECT_DOUBLE_EQ(NavigationActionProvider::keywordScore(action, "res"), 0.85) << "an equal keyword ends the walk";
}

TEST(NavigationActionProviderTest, EveryActionLeadsToItsPageOrEditor)
{
    using Kind = ZibboDestination::Kind;
    // Rows stand in the same order as the action table and are compared by index, so inserting or
    // moving an action means changing this list too. Keys need not resemble ids: nav_orders opens
    // "sales", and create_invoice opens the "pos" page rather than an editor route.
    const std::tuple<const char*, Kind, const char*> expected[] = {
        {"nav_pos", Kind::logicalPage, "pos"},
        {"nav_inventory", Kind::logicalPage, "inventory"},
        {"nav_contacts", Kind::logicalPage, "contacts"},
        {"nav_orders", Kind::logicalPage, "sales"},
        {"nav_calendar", Kind::logicalPage, "calendar"},
        {"nav_settings", Kind::logicalPage, "settings"},
        {"create_invoice", Kind::logicalPage, "pos"},
        {"create_product", Kind::route, "/add_product"},
        {"create_contact", Kind::route, "/add_contact"},
        {"create_expense", Kind::route, "/add_expense"},
        {"nav_students", Kind::logicalPage, "students"},
        {"nav_expenses", Kind::logicalPage, "expenses"},
        {"nav_recurring", Kind::logicalPage, "recurring"},
    };
    const auto& table = NavigationActionProvider::table();
    // Equal sizes must be certain before the loop, which uses one index for both lists.
    ASSERT_EQ(table.size(), std::size(expected));
    for (std::size_t i = 0; i < table.size(); ++i) {
        const auto& [id, kind, key] = expected[i];
        SCOPED_TRACE(id);
        EXPECT_EQ(table[i].id, id);
        const ZibboDestination destination = ZibboService::destinationFor(table[i]);
        EXPECT_EQ(destination.kind, kind);
        EXPECT_EQ(destination.key, key);
    }
}

}  // namespace
}  // namespace orvo
