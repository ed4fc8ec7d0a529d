// The Services entry of the main window's rail carries a dot while a
// subscription of the signed-in user's file is due for invoicing.
#include "app/data/app_database.h"
#include "app/features/recurring/recurring_registration.h"
#include "app/features/recurring/services/recurring_clock.h"
#include "app/features/recurring/services/subscription_alert_service.h"
#include "app/pages/home_navigation_rail.h"
#include "app/pages/page_registry.h"
#include "app/pages/pos_home_page.h"
#include "app/services/layout/sidebar_settings_service.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_env.h"

#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace orvo;

namespace {

// Each test gets its own user file under a temporary LOCALAPPDATA, with the feature's ports and
// the registry's probe wired in SetUp. The probe, the alert cache and the open database are
// reached through static calls and outlast the fixture object, so TearDown resets them or they
// would reach into the next test.
class ServicesDueDotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::applyTheme();
        SubscriptionAlertService::clearCache();
        AppDatabase::reinitializeForUser(QStringLiteral("rana"));
        // Asks for the instance on each call instead of keeping a reference, so the probe follows
        // the file that is open when it is asked.
        const auto signedInFile = []() -> AppDatabase& { return AppDatabase::getInstance(); };
        // The product page's stock adjustment: none is saved here.
        const auto noStockAdjust = [](QWidget*, AppDatabase&, const QString&, const QString&, const QString&,
                                      std::function<void(bool)> done) { done(false); };
        registerRecurringFeature(RecurringPorts{signedInFile, [](const QString&) { return false; }, noStockAdjust});
        PageRegistry::setDueSubscriptionsProbe(
            [signedInFile] { return SubscriptionAlertService::hasDueSubscriptions(signedInFile); });
    }
    void TearDown() override
    {
        // Takes the layout's children, home included, with it. The page was given a raw pointer to
        // sidebar, which the fixture frees only after TearDown, so the settings outlive the page.
        // When servicesEntry() never ran, window is null and this does nothing.
        delete window;
        PageRegistry::setDueSubscriptionsProbe({});
        SubscriptionAlertService::clearCache();
        RecurringClock::setForTesting({});
        AppDatabase::closeDatabase();
    }
    void addDueSubscription()
    {
        auto& c = AppDatabase::getInstance().connection();
        c.execute("INSERT INTO contacts (id, name) VALUES ('c1', 'Rana')");
        c.execute("INSERT INTO products (id, name, price, cost, type, is_recurring) "
                  "VALUES ('p1', 'Gym', 20, 0, 'service', 1)");
        // Starts at the epoch and names no invoice date, so it reads as never invoiced and is due
        // at any present-day clock.
        c.execute("INSERT INTO subscriptions (customer_id, product_id, start_date) VALUES ('c1', 'p1', 0)");
    }
    QToolButton* servicesEntry()
    {
        sidebar = std::make_unique<SidebarSettingsService>(SidebarStyle::rail);
        HomeServices services;
        services.sidebar = sidebar.get();
        services.readFlags = [] {
            HomeFeatureFlags flags;
            flags.pos = flags.recurring = true;
            return flags;
        };
        services.version = QStringLiteral("1.0.19");
        window = new QWidget;
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        home = new POSHomePage(services);
        layout->addWidget(home);
        window->resize(1280, 720);
        window->show();
        // EXPECT, since gtest's ASSERT macros return without a value and cannot be used in a
        // function that returns a pointer.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        auto* rail = qobject_cast<HomeNavigationRail*>(home->sidebar());
        return rail ? rail->entry(QStringLiteral("recurring")) : nullptr;
    }

    QTemporaryDir dir;
    // Declared after dir, whose path it reads; both are built before SetUp opens the user's file.
    test::ScopedEnv localData{"LOCALAPPDATA", dir.path().toUtf8()};
    std::unique_ptr<SidebarSettingsService> sidebar;
    QWidget* window = nullptr;
    POSHomePage* home = nullptr;
};

TEST_F(ServicesDueDotTest, TheDotFollowsTheDueCountOfTheSignedInFile)
{
    // This first question stores a count of zero, which the row added next does not disturb.
    EXPECT_FALSE(PageRegistry::hasDueSubscriptions());
    addDueSubscription();
    EXPECT_FALSE(PageRegistry::hasDueSubscriptions());  // the count is kept 300 s
    SubscriptionAlertService::clearCache();
    EXPECT_TRUE(PageRegistry::hasDueSubscriptions());

    QToolButton* entry = servicesEntry();
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->property("dueDot").toBool());
    test::grabToPng(window, QStringLiteral("services_due_dot"));

    // A count of one was taken moments ago, well within its 300 s, so the false below shows that
    // it does not outlive the signed-in file.
    AppDatabase::closeDatabase();
    EXPECT_FALSE(PageRegistry::hasDueSubscriptions());  // nobody signed in: nothing due, nothing read
}

}  // namespace
