// The rail's mark after a page is chosen by key rather than by a tap on its
// entry (a chat notification's "open the conversation"): the Menu list opens
// and the page's own entry is marked, whatever list was shown before.
#include "app/pages/home_controller.h"
#include "app/pages/home_page_catalog.h"
#include "app/services/layout/split_view_service.h"

#include <gtest/gtest.h>

namespace {

using orvo::HomeController;
using orvo::HomeFeatureFlags;

TEST(HomeRailMark, APageChosenByKeyOnTheRailIsMarked)
{
    orvo::SplitViewService::instance().resetForTesting();
    struct Case {
        const char* name;
        bool menuOpenBefore;
        HomeController::Source source;
    };
    for (const Case& c : {Case{"menu closed, rail", false, HomeController::Source::rail},
                          Case{"menu open, rail", true, HomeController::Source::rail},
                          Case{"menu closed, low rail", false, HomeController::Source::compactRail}}) {
        SCOPED_TRACE(c.name);
        HomeController home([] { return HomeFeatureFlags{}; });
        if (c.menuOpenBefore) home.tapRail(0, false);
        ASSERT_EQ(home.isAppsMenuExpanded(), c.menuOpenBefore);
        home.navigate(QStringLiteral("messages"), c.source);
        EXPECT_EQ(home.currentPage(), QStringLiteral("messages"));
        EXPECT_TRUE(home.isAppsMenuExpanded());
        ASSERT_GE(home.selectedIndex(), 0);
        EXPECT_EQ(home.fullList().at(home.selectedIndex()), QStringLiteral("messages"));
    }
}

}  // namespace
