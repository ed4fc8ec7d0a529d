// The modules that do more than store a row: the warehouse module's default
// warehouse and migration, the assistant module, and a slow switch-on that
// finishes after another user signed in.
#include "tests/features/core/feature_test_fixture.h"

#include "app/features/warehouse/warehouse_feature.h"
#include "app/features/zibbo/zibbo_feature.h"
#include "app/data/tables/stock_tables.h"
#include "tests/support/feature_switches.h"

#include <QPromise>
#include <QtConcurrent>

#include <future>
#include <stdexcept>

using namespace orvo;
using orvo::test::await;
using orvo::test::FeatureTest;

namespace {

const QString kWarehouse = QStringLiteral("warehouse");

using SpecialFeatureTest = FeatureTest;

TEST_F(SpecialFeatureTest, EnablingWarehouseRunsTheMigrationBeforeStoringTheSwitch)
{
    // Starts as true so that the final check also fails if the migration is never called; only the
    // service below can set it to false.
    bool rowBeforeMigration = true;
    // As a real migration would: on a worker, here held until the test lets it finish.
    std::promise<void> finishMigration;
    // A shared_future can be copied into the worker's lambda, which a plain std::future does not
    // allow. The worker then blocks until the test sets the promise.
    std::shared_future<void> finished = finishMigration.get_future().share();
    WarehouseFeature::setServices({
        .ensureDefaultWarehouse = [] {},
        .migrateOnFeatureEnable =
            [&] {
                // Looks at the table at the moment the migration is asked for, which proves the
                // order from inside the switch.
                rowBeforeMigration = !rows(kWarehouse).empty();
                return QtConcurrent::run([finished] { finished.wait(); });
            },
    });
    QFuture<bool> switched = manager().enableFeature(kWarehouse, std::nullopt);
    // Gives pending continuations a chance to run. If the switch did not wait for the migration,
    // its row would appear now and the next two checks would catch it.
    QCoreApplication::processEvents();
    EXPECT_FALSE(switched.isFinished());
    EXPECT_TRUE(rows(kWarehouse).empty()) << "stored while the migration still runs";
    finishMigration.set_value();
    ASSERT_TRUE(await(switched));
    EXPECT_FALSE(rowBeforeMigration);
    EXPECT_TRUE(manager().isFeatureEnabled(kWarehouse));
    ASSERT_EQ(rows(kWarehouse).size(), 1u);
    EXPECT_TRUE(log().contains("Warehouses table exists: true"));
    EXPECT_TRUE(log().contains("Warehouse feature enabled successfully"));
}

TEST_F(SpecialFeatureTest, TheWarehouseServicesMoveTheStockIntoTheDefaultWarehouse)
{
    // Replaces the fixture's counting services with the real ones, working on the signed-in file.
    // Alice was signed in with the counting ones, so the migration below has to do the actual
    // work.
    WarehouseFeature::setServices(WarehouseFeature::defaultServices(&test::signedInFile));
    execute("INSERT INTO products (id, name, price, cost, stock_qty, display_stock_qty) "
            "VALUES ('p1', 'Salt', 1, 1, 7, 7)");
    ASSERT_TRUE(await(manager().enableFeature(kWarehouse, std::nullopt)));

    auto& db = AppDatabase::getInstance();
    const auto defaults = db.warehouses().select(QStringLiteral("WHERE is_default = 1"));
    ASSERT_EQ(defaults.size(), 1u);
    const QString warehouse = defaults[0].id;
    // The product's 7 units must appear as one stock row in the default warehouse, and the
    // settings must name that same warehouse.
    EXPECT_EQ(db.connection().queryValue("SELECT COUNT(*) FROM warehouse_stock WHERE product_id = 'p1' "
                                         "AND warehouse_id = ? AND stock_quantity = 7", {warehouse})->integer(), 1);
    EXPECT_EQ(db.connection().queryValue("SELECT default_warehouse_id FROM settings")->text(), warehouse);
    EXPECT_TRUE(manager().isFeatureEnabled(kWarehouse));

    // A new start finds the default warehouse in place.
    signIn(QStringLiteral("bob"));
    // Returning from bob makes initialize run again on alice's file. The count of 1 shows that the
    // start reused the existing default warehouse and did not add a second.
    signIn(QStringLiteral("alice"));
    EXPECT_TRUE(manager().isFeatureEnabled(kWarehouse));
    EXPECT_EQ(AppDatabase::getInstance().warehouses().count(), 1);
}

TEST_F(SpecialFeatureTest, AFailedMigrationFailsTheSwitchAndStoresNothing)
{
    struct Case {
        const char* name;
        WarehouseFeature::Services services;
    };
    // The failures reach the switch in three ways: thrown before any future exists, carried by the
    // future from a worker thread, and a service that is not set at all. Each must end as a false
    // result, with no exception leaving enableFeature.
    const Case cases[] = {
        {"migration throws", {.ensureDefaultWarehouse = [] {},
                              .migrateOnFeatureEnable = []() -> QFuture<void> { throw std::runtime_error("no disk"); }}},
        {"migration fails on its worker",
         {.ensureDefaultWarehouse = [] {},
          .migrateOnFeatureEnable = [] { return QtConcurrent::run([] { throw std::runtime_error("no disk"); }); }}},
        {"no migration service", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WarehouseFeature::setServices(c.services);
        EXPECT_FALSE(await(manager().enableFeature(kWarehouse, std::nullopt)));
        EXPECT_FALSE(manager().isFeatureEnabled(kWarehouse));
        // The switch is stored only after the migration succeeds, so a failure leaves no row to
        // undo and the next case starts from the same state.
        EXPECT_TRUE(rows(kWarehouse).empty());
    }
    EXPECT_TRUE(log().contains("Error enabling warehouse feature"));
}

TEST_F(SpecialFeatureTest, AMissingWarehousesTableStillRunsTheMigration)
{
    // With foreign keys on, SQLite deletes a table's rows before dropping it and checks the
    // references to them, so enforcement is turned off for the drop.
    execute("PRAGMA foreign_keys = OFF");
    execute("DROP TABLE warehouses");
    ASSERT_TRUE(await(manager().enableFeature(kWarehouse, std::nullopt)));
    // The migration here is the fixture's counting one, which needs no table. The missing table is
    // only logged and does not stop the switch.
    EXPECT_EQ(migrationCalls, 1);
    EXPECT_TRUE(log().contains("Warehouse schema not applied - will be created on next app restart"));
}

TEST_F(SpecialFeatureTest, WithoutADefaultWarehouseTheModuleStartsOff)
{
    // The row goes in behind the registry's back, so the module sees it only when alice's file is
    // loaded again, after the visit to bob.
    execute("INSERT INTO schema_features (feature_name, is_enabled) VALUES ('warehouse', 1)");
    WarehouseFeature::setServices({
        .ensureDefaultWarehouse = [] { throw std::runtime_error("no default warehouse"); },
        .migrateOnFeatureEnable = [] { return QtFuture::makeReadyFuture(); },
    });
    signIn(QStringLiteral("bob"));
    signIn(QStringLiteral("alice"));
    // The stored row says on, but the failed service keeps the module off in memory. The exception
    // is caught and logged during initialize, so the sign-in itself goes through.
    EXPECT_FALSE(manager().isFeatureEnabled(kWarehouse));
    EXPECT_TRUE(log().contains("Error initializing WarehouseFeature"));

    WarehouseFeature::setServices({
        .ensureDefaultWarehouse = [] {},
        .migrateOnFeatureEnable = [] { return QtFuture::makeReadyFuture(); },
    });
    signIn(QStringLiteral("bob"));
    signIn(QStringLiteral("alice"));
    // Nothing rewrote the row in between, so the module comes back by itself once the service
    // works: a failed start does not change the stored switch.
    EXPECT_TRUE(manager().isFeatureEnabled(kWarehouse));
}

TEST_F(SpecialFeatureTest, ASwitchThatFinishesAfterAnotherUserSignedInIsRefused)
{
    // The test holds the migration open through this promise. Its future stays unfinished until
    // finish() is called, so the switch is still waiting when bob signs in.
    QPromise<void> migration;
    WarehouseFeature::setServices({
        .ensureDefaultWarehouse = [] {},
        .migrateOnFeatureEnable = [&] {
            migration.start();
            return migration.future();
        },
    });
    QFuture<bool> switched = manager().enableFeature(kWarehouse, std::nullopt);
    signIn(QStringLiteral("bob"));
    // The rest of the switch can run only from here on, when the open file is already bob's.
    // Writing the row now would turn the module on for the wrong user.
    migration.finish();

    EXPECT_FALSE(await(switched));
    EXPECT_TRUE(rows(kWarehouse).empty()) << "bob's file";
    EXPECT_FALSE(manager().isFeatureEnabled(kWarehouse));
    signIn(QStringLiteral("alice"));
    // Alice's file is checked as well, because the refused switch must not be stored for the user
    // who asked for it either.
    EXPECT_TRUE(rows(kWarehouse).empty()) << "alice's file";
}

TEST_F(SpecialFeatureTest, TheAssistantModuleStoresNothingAndStaysOn)
{
    int starts = 0;
    // Set after the fixture signed alice in, so that start is not counted. Bob's sign-in
    // initializes the module again and gives the first counted start.
    startAssistant = [&] { ++starts; };
    signIn(QStringLiteral("bob"));
    EXPECT_EQ(starts, 1);

    ASSERT_TRUE(manager().disableFeature(QStringLiteral("zibbo")));
    EXPECT_FALSE(manager().isFeatureEnabled(QStringLiteral("zibbo")));
    // A module with a row would take its stored value here. This one has none, so the refresh
    // leaves the off value in memory alone.
    manager().refreshAllFeatureStates();
    EXPECT_FALSE(manager().isFeatureEnabled(QStringLiteral("zibbo"))) << "not re-read";
    EXPECT_EQ(starts, 1) << "switching off leaves the service running";

    ASSERT_TRUE(await(manager().enableFeature(QStringLiteral("zibbo"), std::nullopt)));
    EXPECT_TRUE(manager().isFeatureEnabled(QStringLiteral("zibbo")));
    EXPECT_EQ(starts, 2);
    EXPECT_TRUE(rows(QStringLiteral("zibbo")).empty());

    startAssistant = [] { throw std::runtime_error("assistant down"); };
    EXPECT_FALSE(await(manager().enableFeature(QStringLiteral("zibbo"), std::nullopt)));
    // The module was on before this call, yet the failed start leaves it off. The modules with a
    // row behave differently: after a refused write they keep the value they had.
    EXPECT_FALSE(manager().isFeatureEnabled(QStringLiteral("zibbo")));
    EXPECT_TRUE(log().contains("Error enabling Zibbo feature"));
}

}  // namespace
