/*
 * Fills two registries with factories: one per settings category in SettingsMainPage, and the hub
 * page itself in PageRegistry. No page is built here; a factory runs when its page is asked for
 * and makes a new one from the services it captured. Most factories pass on the shared page
 * services, and a few add what only their category needs.
 */
#include "app/features/settings/settings_registration.h"

#include "app/features/settings/pages/account_settings_page.h"
#include "app/features/settings/pages/company_settings_page.h"
#include "app/features/settings/pages/general_settings_page.h"
#include "app/features/settings/pages/inventory_settings_page.h"
#include "app/features/settings/pages/pos_settings_page.h"
#include "app/features/settings/pages/restaurant_settings_page.h"
#include "app/features/settings/pages/settings_main_page.h"
#include "app/features/settings/pages/settings_search_items.h"
#include "app/pages/page_registry.h"
#include "app/services/money/currency_service.h"
#include "app/services/money/tax_service.h"

namespace orvo {

// Taken by value and copied into the lambdas that use it, because they run long after this call
// has returned. The copies still hold plain pointers and references, so the objects behind them
// must outlive the registered factories.
void registerSettingsHub(SettingsHubServices services)
{
    using Items = SettingsSearchItems;
    SettingsMainPage::registerCategoryPage(Items::kGeneral, [services](const SettingsPageContext& context) {
        return new GeneralSettingsPage({services.themeManager, services.pages.locale, services.sidebar}, context);
    });
    SettingsMainPage::registerCategoryPage(Items::kCompany, [services](const SettingsPageContext& context) {
        return new CompanySettingsPage(services.pages, context);
    });
    SettingsMainPage::registerCategoryPage(Items::kPos, [services](const SettingsPageContext& context) {
        PosSettingsPage::Options options;
        // Unwraps the Required callback into the plain function the page's options take.
        options.makeSessionsView = services.makePosSessionsView.function();
        return new PosSettingsPage(services.pages, context, std::move(options));
    });
    SettingsMainPage::registerCategoryPage(Items::kInventory, [services](const SettingsPageContext& context) {
        return new InventorySettingsPage(services.pages, context);
    });
    SettingsMainPage::registerCategoryPage(Items::kRestaurant, [services](const SettingsPageContext& context) {
        RestaurantSettingsOptions options{.makeTablesView = services.makeTablesView};
        options.openTableOrderInTill = services.openTableOrderInTill;
        return new RestaurantSettingsPage(services.pages, std::move(options), context);
    });
    // The sync screens register their page by route; the hub shows it as a category.
    SettingsMainPage::registerCategoryPage(Items::kSync, [](const SettingsPageContext&) {
        // The lookup happens when the category is opened, not now, so the sync route may be
        // registered after the hub.
        return PageRegistry::create(routes::syncSettings);
    });
    SettingsMainPage::registerCategoryPage(Items::kAccount, [services](const SettingsPageContext& context) {
        // Only the sign-in provider is given; the other two members keep their empty defaults.
        return new AccountSettingsPage(services.pages, {services.auth, {}, {}}, context);
    });
    PageRegistry::registerLogicalPage(pageKeys::settings, LogicalPage{[services](HomeController&) -> QWidget* {
        SettingsMainPageOptions options;
        // Captures nothing and calls static functions, so it does not depend on the life of the
        // page that fires it. Both services are initialised again because either one's settings
        // may have changed.
        options.onSettingsChanged = [] {
            CurrencyService::initialize();
            TaxService::initialize();
        };
        return new SettingsMainPage(services.pages, std::move(options));
    }});
}

}  // namespace orvo
