// The registry over real user files: defaults of a new file, the answers
// before and after initialize, per-user reading, what a refresh re-reads, and
// files that hold several rows for one module.
#include "tests/features/core/feature_test_fixture.h"

#include "app/features/nursery/nursery_feature.h"
#include "app/data/tables/settings_tables.h"
#include "app/services/sync/auto_sync_service.h"
#include "tests/support/feature_switches.h"

using namespace orvo;
using orvo::test::await;
using orvo::test::FeatureTest;

namespace {

// Serves as the expected result for getAllFeatures() and as the walking order of enabledIds(), so
// every expected list in these tests must name its ids in this order, such as "restaurant", "hr",
// "zibbo". A module added to the registry needs its id here at the same position, and the count of
// 14 in the log check must follow.
const QStringList kRegistrationOrder = {
    "nursery",    "expenses",          "recurring_subscriptions", "pos",
    "ecommerce",  "packaging",         "warehouse",               "product_attributes",
    "restaurant", "tables_management", "kitchen_display",         "preparation_printer",
    "hr",         "zibbo"};

// Asks the registry about each id instead of reading rows, so the result shows what the modules
// hold in memory. It can differ from the file until something makes them read again.
QStringList enabledIds()
{
    QStringList on;
    for (const QString& id : kRegistrationOrder) {
        if (FeatureManager::instance().isFeatureEnabled(id)) on << id;
    }
    return on;
}

using FeatureManagerTest = FeatureTest;

TEST_F(FeatureManagerTest, NothingIsOnBeforeInitialize)
{
    // The fixture has already signed alice in and initialized the registry, so the reset brings
    // back the state before initialize. Her file stays open, which is why rows() can still show
    // that the refused switch stored nothing.
    manager().resetForTesting();
    EXPECT_TRUE(enabledIds().isEmpty()) << "pos and zibbo included";
    EXPECT_TRUE(manager().getAllFeatures().empty());
    EXPECT_FALSE(await(manager().enableFeature(QStringLiteral("hr"), std::nullopt)));
    EXPECT_FALSE(manager().disableFeature(QStringLiteral("pos")));
    EXPECT_TRUE(rows(QStringLiteral("hr")).empty());
}

TEST_F(FeatureManagerTest, ANewFileHasTheDefaultModulesOn)
{
    EXPECT_EQ(enabledIds(), (QStringList{"pos", "zibbo"}));
    QStringList order;
    for (AppFeature* feature : manager().getAllFeatures()) order << feature->featureId();
    EXPECT_EQ(order, kRegistrationOrder);
    EXPECT_EQ(AppDatabase::getInstance().schemaFeatures().count(), 0) << "reading writes nothing";

    const QString text = log();
    EXPECT_TRUE(text.contains("Registered feature: recurring_subscriptions - Recurring Products & Subscriptions"));
    EXPECT_TRUE(text.contains("Feature Manager initialized with 14 features"));
    EXPECT_TRUE(text.contains("ZibboFeature initialized successfully"));
    EXPECT_TRUE(text.contains("PosFeature state refreshed: enabled=true"));
    // One sign-in in the fixture's set-up means one initialize, hence exactly one call.
    EXPECT_EQ(ensureDefaultCalls, 1) << "a default warehouse is made sure of at every start";
}

TEST_F(FeatureManagerTest, UnknownIdsAreOffAndCannotBeSwitched)
{
    // The three ids are the beginning of a real id, an empty id, and a real id in the wrong case:
    // the lookup has to match the whole id exactly.
    for (const QString& id : {QStringLiteral("recurring"), QString(), QStringLiteral("POS")}) {
        EXPECT_FALSE(manager().isFeatureEnabled(id)) << id.toStdString();
        EXPECT_FALSE(await(manager().enableFeature(id, std::nullopt))) << id.toStdString();
        EXPECT_FALSE(manager().disableFeature(id)) << id.toStdString();
    }
    EXPECT_TRUE(log().contains("Feature not found: recurring"));
    EXPECT_EQ(AppDatabase::getInstance().schemaFeatures().count(), 0);
}

TEST_F(FeatureManagerTest, EverySwitchIsReadAgainForAnotherUser)
{
    ASSERT_TRUE(await(manager().enableFeature(QStringLiteral("restaurant"), std::nullopt)));
    ASSERT_TRUE(await(manager().enableFeature(QStringLiteral("hr"), std::nullopt)));
    ASSERT_TRUE(manager().disableFeature(QStringLiteral("pos")));

    // The start-up wiring after a user switch: initialize, then refresh.
    signIn(QStringLiteral("bob"));
    manager().refreshAllFeatureStates();
    EXPECT_EQ(enabledIds(), (QStringList{"pos", "zibbo"})) << "nothing of alice's file carries over";
    EXPECT_TRUE(rows(QStringLiteral("restaurant")).empty());

    ASSERT_TRUE(await(manager().enableFeature(QStringLiteral("nursery"), std::nullopt)));
    signIn(QStringLiteral("alice"));
    manager().refreshAllFeatureStates();
    // "pos" is missing because alice's own file stores it as off, which wins over the default. The
    // "nursery" switched on in bob's file must not show up here either.
    EXPECT_EQ(enabledIds(), (QStringList{"restaurant", "hr", "zibbo"}));
}

TEST_F(FeatureManagerTest, AClearedRegistryAnswersOffUntilTheNextInitialize)
{
    ASSERT_TRUE(await(manager().enableFeature(QStringLiteral("hr"), std::nullopt)));
    // Clearing drops the modules from memory but leaves the stored rows, so the same user's next
    // initialize reads "hr" as on again. Without the clear, a second initialize for the same user
    // would return at once.
    manager().clear();
    EXPECT_TRUE(enabledIds().isEmpty());
    EXPECT_FALSE(manager().disableFeature(QStringLiteral("hr")));
    manager().initialize();
    EXPECT_EQ(enabledIds(), (QStringList{"pos", "hr", "zibbo"}));
}

TEST_F(FeatureManagerTest, ASecondInitializeReadsNothingAndARefreshPassesOverRestaurant)
{
    // Raw SQL goes round the registry, so memory still holds the defaults afterwards. The values
    // are the opposite of those defaults, which makes each later read visible.
    execute("INSERT INTO schema_features (feature_name, is_enabled) VALUES ('hr', 1), ('restaurant', 1), ('pos', 0)");
    manager().initialize();
    EXPECT_EQ(enabledIds(), (QStringList{"pos", "zibbo"})) << "same user: the second call returns at once";

    manager().refreshAllFeatureStates();
    EXPECT_EQ(enabledIds(), (QStringList{"hr", "zibbo"})) << "restaurant is read once per user only";
}

TEST_F(FeatureManagerTest, SwitchesPulledBySyncReachTheFeatures)
{
    // The row a switch pull stores, then the refresh the sync asks for afterwards.
    execute("INSERT INTO schema_features (feature_name, is_enabled) VALUES ('hr', 1)");
    // The row is stored but not yet read, so the switch is still off; this shows that the refresh
    // below is what turns it on.
    EXPECT_FALSE(manager().isFeatureEnabled(QStringLiteral("hr")));
    // The refresher has to be set before refreshFeatures() can reach the registry. The fixture
    // resets the sync service before and after each test, so the callback does not carry over to
    // the next one.
    AutoSyncService::instance().setFeatureRefresher([] { FeatureManager::instance().refreshAfterSync(); });
    AutoSyncService::instance().refreshFeatures();
    EXPECT_TRUE(manager().isFeatureEnabled(QStringLiteral("hr")));
}

TEST_F(FeatureManagerTest, AFileWithDuplicateRowsReadsTheLatestAndTheNextSwitchKeepsOne)
{
    // The row that must win, on at 300, is neither the first nor the last inserted. Picking by
    // insertion order at either end would give off and fail the test.
    execute("INSERT INTO schema_features (feature_name, is_enabled, updated_at) VALUES "
            "('hr', 0, 100), ('hr', 1, 300), ('hr', 0, 200)");
    // Going to bob and back forces a new read of alice's file, as initialize does nothing for a
    // user who is already loaded.
    signIn(QStringLiteral("bob"));
    signIn(QStringLiteral("alice"));
    EXPECT_TRUE(manager().isFeatureEnabled(QStringLiteral("hr")));
    EXPECT_TRUE(log().contains("Found 3 rows for feature hr; using the latest"));

    ASSERT_TRUE(manager().disableFeature(QStringLiteral("hr")));
    const auto stored = rows(QStringLiteral("hr"));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_FALSE(stored[0].isEnabled);
    EXPECT_FALSE(manager().isFeatureEnabled(QStringLiteral("hr")));
}

TEST_F(FeatureManagerTest, AFailedReadTakesTheDefault)
{
    // Both switches are set against their defaults, "hr" on and "pos" off. After the table is
    // gone, a refresh that merely kept the old memory would give "hr" and "zibbo" and be told
    // apart from one that takes the defaults.
    ASSERT_TRUE(await(manager().enableFeature(QStringLiteral("hr"), std::nullopt)));
    ASSERT_TRUE(manager().disableFeature(QStringLiteral("pos")));
    execute("DROP TABLE schema_features");
    manager().refreshAllFeatureStates();
    EXPECT_EQ(enabledIds(), (QStringList{"pos", "zibbo"}));
    EXPECT_TRUE(log().contains("Error refreshing HrFeature state"));
}

TEST_F(FeatureManagerTest, AModuleMadeOutsideTheRegistryReadsTheStoredRow)
{
    ASSERT_TRUE(await(manager().enableFeature(QStringLiteral("nursery"), std::nullopt)));
    // A module built directly starts off and reads its row only in initialize(). From then on it
    // holds its own copy of the switch, so a change made through the registry does not reach it.
    NurseryFeature nursery(&test::signedInFile);
    EXPECT_FALSE(nursery.isEnabled());
    nursery.initialize();
    EXPECT_TRUE(nursery.isEnabled());
    ASSERT_TRUE(manager().disableFeature(QStringLiteral("nursery")));
    EXPECT_TRUE(nursery.isEnabled()) << "its own memory, not the registry's";
}

}  // namespace
