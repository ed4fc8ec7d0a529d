// The main window's page lists for sets of module switches, exactly as the
// navigation shows them, and what an unknown key shows.
#include "app/l10n/app_localizations.h"
#include "app/pages/home_controller.h"
#include "app/pages/home_page_catalog.h"
#include "app/pages/home_page_pane.h"
#include "app/pages/page_registry.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace {

using orvo::HomeController;
using orvo::HomeFeatureFlags;
using orvo::HomePageCatalog;

// The widest set of switches. Tests needing a narrower set copy it and clear one field, so a
// switch not set here would keep its default in those copies too.
HomeFeatureFlags allOn()
{
    HomeFeatureFlags flags;
    flags.pos = flags.nursery = flags.recurring = flags.expenses = flags.hr = true;
    // These three are on, yet the lists expected below hold no warehouse, tables or kitchen key
    // for them.
    flags.warehouse = flags.tables = flags.kitchenDisplay = true;
    return flags;
}

// One row of the table: full is what fullList must give for flags and menuExpanded together,
// compact what compactList must give for flags alone.
struct ListCase {
    const char* name;
    HomeFeatureFlags flags;
    bool menuExpanded;
    QStringList full;
    QStringList compact;
};

TEST(HomePageCatalog, FullAndCompactListsFollowTheSwitches)
{
    HomeFeatureFlags nurseryOff = allOn();
    nurseryOff.nursery = false;
    HomeFeatureFlags posOff = allOn();
    posOff.pos = false;
    // The order counts as much as the content, since two QStringLists are equal only when they
    // match position by position.
    const QStringList allPages{"pos",   "inventory", "calendar",  "contacts",  "messages", "students",
                               "attendance", "sales", "purchase", "scheduled", "recurring", "expenses",
                               "hr",    "reports",   "apps",      "settings"};
    // One switch removes two pages here: students and attendance both go with nursery, so 16 keys
    // become 14.
    const QStringList withoutNursery{"pos",       "inventory", "calendar", "contacts", "messages",
                                     "sales",     "purchase",  "scheduled", "recurring", "expenses",
                                     "hr",        "reports",   "apps",      "settings"};
    // Relies on pos standing first in allPages; if the order changed, this would drop some other
    // page.
    QStringList withoutPos = allPages;
    withoutPos.removeFirst();
    // A collapsed menu leaves just apps_menu in the full list, while the compact list still holds
    // the 16 pages. The defaults row shows that pos is on without being set, and that students,
    // attendance, recurring, expenses and hr are missing, which leaves 11 pages, or 12 entries
    // with apps_menu.
    const ListCase cases[] = {
        {"menu collapsed", allOn(), false, {"apps_menu"}, allPages},
        {"all on", allOn(), true, QStringList{"apps_menu"} + allPages, allPages},
        {"nursery off", nurseryOff, true, QStringList{"apps_menu"} + withoutNursery, withoutNursery},
        {"pos off", posOff, true, QStringList{"apps_menu"} + withoutPos, withoutPos},
        {"defaults", HomeFeatureFlags{}, true,
         QStringList{"apps_menu", "pos", "inventory", "calendar", "contacts", "messages", "sales", "purchase",
                     "scheduled", "reports", "apps", "settings"},
         {"pos", "inventory", "calendar", "contacts", "messages", "sales", "purchase", "scheduled", "reports", "apps",
          "settings"}},
    };
    for (const ListCase& c : cases) {
        EXPECT_EQ(HomePageCatalog::fullList(c.flags, c.menuExpanded), c.full) << c.name;
        EXPECT_EQ(HomePageCatalog::compactList(c.flags), c.compact) << c.name;
    }
    // Guards the handwritten list itself: a key dropped from it by mistake changes this count.
    EXPECT_EQ(allPages.size(), 16);
    // With pos gone the next page moves up to the front: position 0 in the compact list, but
    // position 1 in the full list, where apps_menu holds 0.
    EXPECT_EQ(HomePageCatalog::compactList(posOff).first(), QStringLiteral("inventory"));
    EXPECT_EQ(HomePageCatalog::fullList(posOff, true).at(1), QStringLiteral("inventory"));
}

TEST(HomePageCatalog, PositionsOutsideTheListAreUnknownAndKeepTheSelection)
{
    // Collapsed, the list has the single entry apps_menu, so 1 is the first position past its end
    // and -1 lies before its start.
    const QStringList collapsed = HomePageCatalog::fullList(allOn(), false);
    EXPECT_EQ(HomePageCatalog::keyAt(collapsed, 1), QStringLiteral("unknown"));
    EXPECT_EQ(HomePageCatalog::keyAt(collapsed, -1), QStringLiteral("unknown"));
    EXPECT_EQ(HomePageCatalog::keyAt(collapsed, 0), QStringLiteral("apps_menu"));

    HomeController home([] { return allOn(); });
    ASSERT_FALSE(home.isAppsMenuExpanded());
    const int before = home.selectedIndex();
    // The menu is collapsed, so sales is not among the shown entries and has no position to
    // select; the former index has to survive.
    home.updateSelectedIndexForPage(QStringLiteral("sales"));
    EXPECT_EQ(home.selectedIndex(), before);
}

TEST(HomePageCatalog, TitlesLabelsAndFallbacks)
{
    orvo::AppLocalizations::setActiveLocale(QStringLiteral("en"));
    struct Case {
        const char* key;
        const char* title;
        const char* label;
    };
    // Warehouse has no title of its own: title falls back to the program's name and headerLabel to
    // the key itself. The other three give the same words for both.
    for (const Case& c : {Case{"warehouse", "Orvo", "warehouse"}, Case{"hr", "Human Resources", "Human Resources"},
                          Case{"recurring", "Services", "Services"}, Case{"tables", "Tables Management",
                                                                           "Tables Management"}}) {
        EXPECT_EQ(HomePageCatalog::title(QLatin1String(c.key)), QLatin1String(c.title)) << c.key;
        EXPECT_EQ(HomePageCatalog::headerLabel(QLatin1String(c.key)), QLatin1String(c.label)) << c.key;
    }
    orvo::AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    EXPECT_EQ(HomePageCatalog::title(QStringLiteral("settings")), QString::fromUtf8("الإعدادات"));
    orvo::AppLocalizations::setActiveLocale(QStringLiteral("en"));

    // Expenses and people management show the reports while their module is off.
    HomeFeatureFlags off;
    EXPECT_EQ(HomePageCatalog::effectiveKey(QStringLiteral("expenses"), off), QStringLiteral("reports"));
    EXPECT_EQ(HomePageCatalog::effectiveKey(QStringLiteral("hr"), off), QStringLiteral("reports"));
    EXPECT_EQ(HomePageCatalog::effectiveKey(QStringLiteral("hr"), allOn()), QStringLiteral("hr"));
}

TEST(HomePageCatalog, AnUnknownKeyShowsComingSoonAndARegisteredKeyItsPage)
{
    HomeController home([] { return allOn(); });
    // The registry is shared by the whole process, so the page registered here is taken out again
    // at the end of the test.
    orvo::PageRegistry::registerLogicalPage(orvo::pageKeys::sales, orvo::LogicalPage{[](HomeController&) {
        auto* page = new QLabel(QStringLiteral("sales"));
        page->setObjectName(QStringLiteral("salesPage"));
        // The cast makes the lambda's deduced return type QWidget* instead of QLabel*.
        return static_cast<QWidget*>(page);
    }});
    struct Case {
        const char* key;
        const char* page;
    };
    // Calendar is a listed page but has nothing registered in this test, so it gets the same
    // placeholder as a key that does not exist; apps_menu gets an empty page instead.
    for (const Case& c : {Case{"warehouse", "comingSoonPage"}, Case{"no_such_page", "comingSoonPage"},
                          Case{"calendar", "comingSoonPage"}, Case{"sales", "salesPage"},
                          Case{"apps_menu", "emptyPage"}}) {
        // No parent is passed, so the pointer owns the page and deletes it before the next key is
        // tried.
        std::unique_ptr<QWidget> page(orvo::HomePagePane::createPage(home, QLatin1String(c.key)));
        ASSERT_TRUE(page) << c.key;
        EXPECT_EQ(page->objectName(), QLatin1String(c.page)) << c.key;
        if (QLatin1String(c.page) == QLatin1String("comingSoonPage")) {
            auto* text = page->findChild<QLabel*>(QStringLiteral("comingSoonText"));
            ASSERT_TRUE(text);
            EXPECT_EQ(text->text(), QStringLiteral("Coming Soon"));
        }
    }
    orvo::PageRegistry::unregisterLogicalPage(orvo::pageKeys::sales);
}

}  // namespace
