// Switching the stored modules on and off through the registry: the row each
// switch writes (its commit asks for the sync, as every write does), a failed
// write reported as a failed switch for every module, and the Apps page's rules.
#include "tests/features/core/feature_test_fixture.h"

#include "app/features/core/feature_switch_rules.h"
#include "tests/support/reported_commits.h"
#include "app/data/tables/settings_tables.h"

#include <QDateTime>

using namespace orvo;
using orvo::test::await;
using orvo::test::FeatureTest;

namespace {

// Holds the ids of the modules that keep a row in schema_features: the registration list without
// "zibbo", which stores nothing. The loops below run over it, so a new module that stores its
// switch belongs here too.
const char* const kStoredModules[] = {
    "nursery", "expenses", "recurring_subscriptions", "pos", "ecommerce", "packaging", "warehouse",
    "product_attributes", "restaurant", "tables_management", "kitchen_display", "preparation_printer", "hr",
};

// Whether a switch's commit asked for its sync.
bool asked(const test::ReportedCommits& reported)
{
    // Looks only for the table name among the reported commits and cannot tell which module wrote.
    // Tests that loop must therefore empty the list before each step they check.
    return reported.tables.contains(QStringLiteral("schema_features"));
}

using FeatureSwitchTest = FeatureTest;

TEST_F(FeatureSwitchTest, EnablingHrWritesOneRowMarkedForSync)
{
    test::ReportedCommits reported;
    // Binds the recorder for the length of the test. It is declared after the recorder it points
    // to, so it is destroyed first and the pointer never outlives its target.
    const SyncTriggers::Scope bound(&reported);
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    ASSERT_TRUE(await(manager().enableFeature(QStringLiteral("hr"), std::nullopt)));

    EXPECT_TRUE(manager().isFeatureEnabled(QStringLiteral("hr")));
    const auto stored = rows(QStringLiteral("hr"));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_TRUE(stored[0].isEnabled);
    EXPECT_FALSE(stored[0].isPushed);
    // The stored time must lie between the clock read before the switch and the one taken now.
    // Both bounds are inclusive because the values are whole seconds.
    EXPECT_GE(stored[0].updatedAt.toSecsSinceEpoch(), before);
    EXPECT_LE(stored[0].updatedAt.toSecsSinceEpoch(), QDateTime::currentSecsSinceEpoch());
    EXPECT_EQ(AppDatabase::getInstance().schemaFeatures().count(), 1) << "no other module was written";
    EXPECT_TRUE(asked(reported));
    EXPECT_TRUE(log().contains("Successfully enabled feature: hr"));
}

TEST_F(FeatureSwitchTest, EveryStoredModuleSwitchesOnAndOff)
{
    test::ReportedCommits reported;
    const SyncTriggers::Scope bound(&reported);
    for (const char* module : kStoredModules) {
        const QString id = QString::fromLatin1(module);
        SCOPED_TRACE(module);
        // Without emptying the list here, the commit of the module before this one would satisfy
        // the check.
        reported.tables.clear();

        ASSERT_TRUE(await(manager().enableFeature(id, std::nullopt)));
        EXPECT_TRUE(manager().isFeatureEnabled(id));
        EXPECT_TRUE(asked(reported)) << "the switch's row goes up at once";
        auto stored = rows(id);
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_TRUE(stored[0].isEnabled);
        EXPECT_FALSE(stored[0].isPushed);
        EXPECT_EQ(stored[0].enabledAt.has_value(), id != "ecommerce") << "e-commerce keeps no enabled_at";

        // After the switch-on the row is still unpushed, so it is marked as pushed first;
        // otherwise the last check would pass even if switching off left the flag alone. The list
        // is emptied after this statement so that only the switch's own commit counts.
        execute("UPDATE schema_features SET is_pushed = 1");  // as after a sync run
        reported.tables.clear();
        ASSERT_TRUE(manager().disableFeature(id));
        EXPECT_FALSE(manager().isFeatureEnabled(id));
        EXPECT_TRUE(asked(reported)) << "switched off, the row goes up at once too";
        stored = rows(id);
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_FALSE(stored[0].isEnabled);
        EXPECT_FALSE(stored[0].isPushed);
    }
    // Of all these modules only the warehouse calls the migration service, and only when switched
    // on: one pass through the loop gives one call.
    EXPECT_EQ(migrationCalls, 1);
}

TEST_F(FeatureSwitchTest, SwitchingOffWithoutARowStoresTheOffValue)
{
    // An ordinary module records the off value even with no row to change, which creates one.
    // E-commerce reports success as well but inserts nothing when switched off.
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
    test::ReportedCommits reported;
    const SyncTriggers::Scope bound(&reported);
    for (const char* module : kStoredModules) {
        const QString id = QString::fromLatin1(module);
        SCOPED_TRACE(module);
        // The starting value differs by module, since "pos" is on in a new file and the others are
        // off. The check after the refused switch therefore compares with this value and not with
        // false.
        const bool start = manager().isFeatureEnabled(id);
        refuseFeatureWrites();
        reported.tables.clear();

        EXPECT_FALSE(await(manager().enableFeature(id, std::nullopt)));
        EXPECT_EQ(manager().isFeatureEnabled(id), start) << "memory keeps what the file holds";
        EXPECT_TRUE(rows(id).empty());
        EXPECT_FALSE(asked(reported)) << "a refused write asks for nothing";

        // The triggers are dropped so that the module can really be switched on, which gives the
        // second half a stored on row to protect. They must also be gone before
        // refuseFeatureWrites() runs again, because creating a trigger whose name exists is an
        // error in SQLite.
        execute("DROP TRIGGER refuse_insert");
        execute("DROP TRIGGER refuse_update");
        ASSERT_TRUE(await(manager().enableFeature(id, std::nullopt)));
        refuseFeatureWrites();
        // For every module the refused update leaves both sides on: the registry in memory and the
        // row in the file.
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
    // Switching off e-commerce without a row normally succeeds, yet with no table it fails like
    // the rest.
    for (const char* id : {"pos", "hr", "restaurant", "ecommerce"}) {
        EXPECT_FALSE(await(manager().enableFeature(QString::fromLatin1(id), std::nullopt))) << id;
        EXPECT_FALSE(manager().disableFeature(QString::fromLatin1(id))) << id;
    }
    // Neither failed switch may touch memory, so the two modules still show the defaults: "pos" on
    // and "hr" off.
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
    // Each case gives the module, the value the user asks for, and the decision. Switching on is
    // allowed without a question; switching off is refused except for "pos" and "restaurant",
    // which ask for confirmation.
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
    // These five and the nine ids above make up the fourteen registered modules, so a module added
    // to the registry has to be placed in one of the two lists.
    for (const char* hidden : {"packaging", "product_attributes", "tables_management", "kitchen_display",
                               "preparation_printer"}) {
        EXPECT_FALSE(FeatureSwitchRules::isShownOnAppsPage(QString::fromLatin1(hidden))) << hidden;
    }
}

}  // namespace
