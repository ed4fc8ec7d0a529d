/*
 * Prepares and clears the state that the module tests share. Set-up closes the open database,
 * resets the registry and the sync service, installs warehouse services that only count their
 * calls, and signs alice in last, because signing in initializes the registry, which already uses
 * those services. The row and SQL helpers act on whichever user's file is open at that moment.
 */
#include "tests/features/core/feature_test_fixture.h"

#include "app/features/warehouse/warehouse_feature.h"
#include "app/features/zibbo/zibbo_feature.h"
#include "app/services/sync/auto_sync_service.h"
#include "app/data/tables/settings_tables.h"
#include "tests/support/feature_switches.h"

namespace orvo::test {

void FeatureTest::SetUp()
{
    AppDatabase::closeDatabase();
    handAllFeatureSwitches([this] {
        // startAssistant is looked up at each call, so a test can set or replace it after set-up;
        // while it is empty, starting does nothing.
        if (startAssistant) startAssistant();
    });
    manager().resetForTesting();
    AutoSyncService::instance().resetForTesting();
    WarehouseFeature::setServices({
        .ensureDefaultWarehouse = [this] { ++ensureDefaultCalls; },
        .migrateOnFeatureEnable =
            [this] {
                ++migrationCalls;
                return QtFuture::makeReadyFuture();
            },
    });
    signIn(QStringLiteral("alice"));
}

void FeatureTest::TearDown()
{
    // The counting services capture this fixture, so they are replaced before it is destroyed.
    WarehouseFeature::setServices(WarehouseFeature::defaultServices(&signedInFile));
    manager().resetForTesting();
    AutoSyncService::instance().resetForTesting();
    AppDatabase::closeDatabase();
}

void FeatureTest::signIn(const QString& user)
{
    // The file has to be switched first, since initialize reads the switches from the open one.
    AppDatabase::reinitializeForUser(user);
    manager().initialize();
}

std::vector<db::SchemaFeature> FeatureTest::rows(const QString& featureId)
{
    return AppDatabase::getInstance().schemaFeatures().select(QStringLiteral("WHERE feature_name = ? ORDER BY id"),
                                                              {featureId});
}

void FeatureTest::execute(const char* sql)
{
    AppDatabase::getInstance().connection().exec(sql);
}

void FeatureTest::refuseFeatureWrites()
{
    // Tests drop these triggers by name to allow writes again, so the names must stay as they are.
    execute("CREATE TRIGGER refuse_insert BEFORE INSERT ON schema_features BEGIN SELECT RAISE(ABORT, 'disk refused'); END");
    execute("CREATE TRIGGER refuse_update BEFORE UPDATE ON schema_features BEGIN SELECT RAISE(ABORT, 'disk refused'); END");
}

}  // namespace orvo::test
