// Switching the stored modules on and off through the registry: the row each
// switch writes, which switches ask for a sync, a failed write reported as a
// failed switch for every module, and the Apps page's rules.
#include "tests/features/core/feature_test_fixture.h"

#include "app/features/core/feature_switch_rules.h"
#include "app/services/sync/auto_sync_service.h"
#include "app/data/tables/settings_tables.h"

#include <QDateTime>

using namespace orvo;
using orvo::test::await;
using orvo::test::FeatureTest;

namespace {

struct StoredModule {
    const char* id;
    bool syncOnEnable;
};

const StoredModule kStoredModules[] = {
    {"nursery", true},           {"expenses", true},          {"recurring_subscriptions", true},
    {"pos", false},              {"ecommerce", true},         {"packaging", true},
    {"warehouse", true},         {"product_attributes", true}, {"restaurant", false},
    {"tables_management", true}, {"kitchen_display", false},  {"preparation_printer", false},
    {"hr", true},
};

bool syncRequested()
{
    return AutoSyncService::instance().isDebouncePending();
}

using FeatureSwitchTest = FeatureTest;

TEST_F(FeatureSwitchTest, EnablingHrWritesOneRowMarkedForSync)
{
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    ASSERT_TRUE(await(manager().enableFeature(QStringLiteral("hr"), std::nullopt)));

    EXPECT_TRUE(manager().isFeatureEnabled(QStringLiteral("hr")));
    const auto stored = rows(QStringLiteral("hr"));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_TRUE(stored[0].isEnabled);
    EXPECT_FALSE(stored[0].isPushed);
    EXPECT_GE(stored[0].updatedAt.toSecsSinceEpoch(), before);
    EXPECT_LE(stored[0].updatedAt.toSecsSinceEpoch(), QDateTime::currentSecsSinceEpoch());
    EXPECT_EQ(AppDatabase::getInstance().schemaFeatures().count(), 1) << "no other module was written";
    EXPECT_TRUE(syncRequested());
    EXPECT_TRUE(log().contains("Triggered schema features sync after enabling HR feature"));
    EXPECT_TRUE(log().contains("Successfully enabled feature: hr"));
}

TEST_F(FeatureSwitchTest, EveryStoredModuleSwitchesOnAndOff)
{
    for (const StoredModule& module : kStoredModules) {
        const QString id = QString::fromLatin1(module.id);
        SCOPED_TRACE(module.id);
        AutoSyncService::instance().resetForTesting();

        ASSERT_TRUE(await(manager().enableFeature(id, std::nullopt)));
        EXPECT_TRUE(manager().isFeatureEnabled(id));
        EXPECT_EQ(syncRequested(), module.syncOnEnable);
        auto stored = rows(id);
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_TRUE(stored[0].isEnabled);
        EXPECT_FALSE(stored[0].isPushed);
        EXPECT_EQ(stored[0].enabledAt.has_value(), id != "ecommerce") << "e-commerce keeps no enabled_at";

        execute("UPDATE schema_features SET is_pushed = 1");  // as after a sync run
        AutoSyncService::instance().resetForTesting();
        ASSERT_TRUE(manager().disableFeature(id));
        EXPECT_FALSE(manager().isFeatureEnabled(id));
        EXPECT_EQ(syncRequested(), id == "ecommerce") << "only e-commerce asks for a sync when switched off";
        stored = rows(id);
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_FALSE(stored[0].isEnabled);
        EXPECT_FALSE(stored[0].isPushed);
    }
    EXPECT_EQ(migrationCalls, 1);
}

TEST_F(FeatureSwitchTest, SwitchingOffWithoutARowStoresTheOffValue)
{
    ASSERT_TRUE(manager().disableFeature(QStringLiteral("packaging")));
    const auto stored = rows(QStringLiteral("packaging"));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_FALSE(stored[0].isEnabled);
    EXPECT_FALSE(stored[0].enabledAt.has_value());

    ASSERT_TRUE(manager().disableFeature(QStringLiteral("ecommerce")));
    EXPECT_TRUE(rows(QStringLiteral("ecommerce")).empty()) << "e-commerce never on: nothing written";
}

TEST_F(FeatureSwitchTest, AFailedWriteFailsTheSwitchOfEveryModule)
{
    for (const StoredModule& module : kStoredModules) {
        const QString id = QString::fromLatin1(module.id);
        SCOPED_TRACE(module.id);
        const bool start = manager().isFeatureEnabled(id);
        refuseFeatureWrites();
        AutoSyncService::instance().resetForTesting();

        EXPECT_FALSE(await(manager().enableFeature(id, std::nullopt)));
        EXPECT_EQ(manager().isFeatureEnabled(id), start) << "memory keeps what the file holds";
        EXPECT_TRUE(rows(id).empty());
        EXPECT_FALSE(syncRequested());

        execute("DROP TRIGGER refuse_insert");
        execute("DROP TRIGGER refuse_update");
        ASSERT_TRUE(await(manager().enableFeature(id, std::nullopt)));
        refuseFeatureWrites();
        EXPECT_FALSE(manager().disableFeature(id));
        EXPECT_TRUE(manager().isFeatureEnabled(id));
        EXPECT_TRUE(rows(id).at(0).isEnabled);
        execute("DROP TRIGGER refuse_insert");
        execute("DROP TRIGGER refuse_update");
    }
    const QString text = log();
    EXPECT_TRUE(text.contains("Error marking POS feature status"));
    EXPECT_TRUE(text.contains("Error enabling feature: nursery"));
    EXPECT_TRUE(text.contains("Error disabling feature: hr"));
}

TEST_F(FeatureSwitchTest, AMissingTableFailsTheSwitch)
{
    execute("DROP TABLE schema_features");
    for (const char* id : {"pos", "hr", "restaurant", "ecommerce"}) {
        EXPECT_FALSE(await(manager().enableFeature(QString::fromLatin1(id), std::nullopt))) << id;
        EXPECT_FALSE(manager().disableFeature(QString::fromLatin1(id))) << id;
    }
    EXPECT_TRUE(manager().isFeatureEnabled(QStringLiteral("pos")));
    EXPECT_FALSE(manager().isFeatureEnabled(QStringLiteral("hr")));
}

TEST_F(FeatureSwitchTest, TheAppsPageRefusesToTurnOffAllButPosAndRestaurant)
{
    struct Case {
        const char* id;
        bool newValue;
        SwitchDecision decision;
    };
    const Case cases[] = {
        {"hr", false, SwitchDecision::refused},
        {"zibbo", false, SwitchDecision::refused},
        {"nursery", false, SwitchDecision::refused},
        {"warehouse", false, SwitchDecision::refused},
        {"pos", false, SwitchDecision::needsConfirmation},
        {"restaurant", false, SwitchDecision::needsConfirmation},
        {"hr", true, SwitchDecision::allowed},
        {"pos", true, SwitchDecision::allowed},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FeatureSwitchRules::decide(QString::fromLatin1(c.id), c.newValue), c.decision) << c.id;
    }
    EXPECT_EQ(FeatureSwitchRules::appsPageFeatureIds(),
              (QStringList{"nursery", "expenses", "recurring_subscriptions", "pos", "ecommerce", "warehouse",
                           "restaurant", "hr", "zibbo"}));
    for (const char* hidden : {"packaging", "product_attributes", "tables_management", "kitchen_display",
                               "preparation_printer"}) {
        EXPECT_FALSE(FeatureSwitchRules::isShownOnAppsPage(QString::fromLatin1(hidden))) << hidden;
    }
}

}  // namespace
