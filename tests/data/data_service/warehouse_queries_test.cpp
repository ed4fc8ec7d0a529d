// The built-in default warehouse: a code of its own on every device, and the
// device's own warehouse flagged again rather than a new one made.
#include "tests/data/data_service/data_service_fixture.h"

#include "app/data/queries/settings_queries.h"
#include "app/data/queries/warehouse_queries.h"
#include "app/data/tables/stock_tables.h"

using namespace orvo;
using orvo::test::DataServiceFixture;

namespace {

class WarehouseQueriesTest : public DataServiceFixture {
protected:
    WarehouseQueries warehouses() { return WarehouseQueries(*db); }
};

}  // namespace

TEST_F(WarehouseQueriesTest, EveryDeviceGivesItsBuiltInWarehouseItsOwnCode)
{
    // A second device is a second business file with its own built-in warehouse.
    const auto other = AppDatabase::open(dir.filePath(QStringLiteral("other_device.db")));
    const db::Warehouse here = warehouses().getDefaultWarehouse();
    const db::Warehouse there = WarehouseQueries(*other).getDefaultWarehouse();
    EXPECT_NE(here.code, there.code);
    for (const auto& w : {here, there}) {
        EXPECT_EQ(w.code, QStringLiteral("DEFAULT_WAREHOUSE-") + w.id);
        EXPECT_EQ(w.name, QStringLiteral("Main Warehouse"));
    }
    // Pulled into this file, the other device's row sits beside this one's.
    db->connection().execute("INSERT INTO warehouses (id, name, code, is_default, is_pushed) VALUES (?, ?, ?, 0, 1)",
                             {there.id, there.name, there.code});
    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT code) FROM warehouses"), 2);
    EXPECT_EQ(warehouses().getDefaultWarehouse().id, here.id);
}

TEST_F(WarehouseQueriesTest, WithoutAFlaggedDefaultTheDevicesOwnWarehouseIsFlaggedAgain)
{
    const db::Warehouse own = warehouses().getDefaultWarehouse();
    // Another device's built-in warehouse arrives; then no live warehouse carries the flag.
    db->connection().exec("INSERT INTO warehouses (id, name, code) VALUES ('w2', 'Main Warehouse', "
                          "'DEFAULT_WAREHOUSE-w2')");
    db->connection().exec("UPDATE warehouses SET is_default = 0, is_pushed = 1, updated_at = 0");
    const db::Warehouse again = warehouses().getDefaultWarehouse();
    EXPECT_EQ(again.id, own.id);
    EXPECT_EQ(again.code, own.code);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM warehouses"), 2);
    EXPECT_EQ(scalar("SELECT is_pushed FROM warehouses WHERE id = ?", {own.id}), 0);
    EXPECT_GT(scalar("SELECT updated_at FROM warehouses WHERE id = ?", {own.id}), 0);

    // The device's warehouse as the settings name it, also when the user chose another.
    SettingsQueries(*db).setDefaultWarehouseId(QStringLiteral("w2"));
    db->connection().exec("UPDATE warehouses SET is_default = 0");
    EXPECT_EQ(warehouses().getDefaultWarehouse().id, QStringLiteral("w2"));

    // Gone (deleted here or on the server): a new built-in with a new code.
    db->connection().exec("UPDATE warehouses SET is_default = 0, deleted_at = 1");
    const db::Warehouse fresh = warehouses().getDefaultWarehouse();
    EXPECT_NE(fresh.id, own.id);
    EXPECT_NE(fresh.id, QStringLiteral("w2"));
    EXPECT_EQ(fresh.code, QStringLiteral("DEFAULT_WAREHOUSE-") + fresh.id);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM settings WHERE default_warehouse_id = ?", {fresh.id}), 1);
}
