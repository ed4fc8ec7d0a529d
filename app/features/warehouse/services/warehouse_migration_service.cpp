/*
 * Runs the switch-on migration as one chain: the default warehouse's id is obtained first, and the
 * stock, invoice and settings steps then take that id. All of them share the transaction opened in
 * migrateOnFeatureEnable, so the private methods open none of their own and must be called from
 * there. Each step picks its rows by what is still missing, apart from the settings write, which
 * is simply repeated.
 */
#include "app/features/warehouse/services/warehouse_migration_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/queries/settings_queries.h"
#include "app/data/queries/warehouse_queries.h"
#include "base/sqlite/transaction.h"

#include <QUuid>

namespace orvo {

namespace {

// Runs one migration step and, when it fails, logs which one before passing the same exception on.
// The outer catch then logs the migration as a whole, so one failure leaves two log entries. It
// returns whatever fn returns, which also works for steps that return nothing.
template <typename Fn>
auto step(const char* failure, Fn&& fn)
{
    try {
        return fn();
    } catch (const std::exception& error) {
        AppLogger::e(QString::fromLatin1(failure), error);
        throw;
    }
}

}  // namespace

void WarehouseMigrationService::migrateOnFeatureEnable()
{
    AppLogger::i(QStringLiteral("Starting warehouse feature migration..."));
    try {
        // Immediate mode takes SQLite's write lock at the start, so no other connection can write
        // between a step's read and its insert. The warehouse is created inside it too: if a later
        // step fails, no half-used default warehouse stays behind.
        sql::Transaction tx(db_.connection(), sql::Transaction::Mode::immediate);
        const QString id = WarehouseQueries(db_).ensureDefaultWarehouse().id;
        AppLogger::i(QStringLiteral("Default warehouse created/verified: ") + id);
        step("Error populating warehouse_stock from products", [&] { return populateWarehouseStockFromProducts(id); });
        step("Error assigning invoices to default warehouse", [&] { assignInvoicesToDefaultWarehouse(id); });
        step("Error setting default warehouse in settings", [&] { setDefaultWarehouseInSettings(id); });
        tx.commit();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error during warehouse feature migration"), error);
        throw;
    }
    AppLogger::i(QStringLiteral("Warehouse feature migration completed successfully"));
}

int WarehouseMigrationService::populateWarehouseStockFromProducts(const QString& warehouseId)
{
    AppLogger::i(QStringLiteral("Populating warehouse_stock from existing product quantities..."));
    int seeded = 0;
    const sql::DateTime now = sql::DateTime::currentDateTime();
    // Example: a product with stock_qty 12 and display_stock_qty 10 and no live row gets a row
    // with 12 and 10. If sales then bring that row to 7, a second run finds it live, skips the
    // product and leaves the 7.
    for (const auto& row : db_.connection().query(
             "SELECT p.id, p.stock_qty, p.display_stock_qty FROM products p WHERE p.deleted_at IS NULL AND NOT EXISTS "
             "(SELECT 1 FROM warehouse_stock s WHERE s.warehouse_id = ? AND s.product_id = p.id "
             "AND s.deleted_at IS NULL)",
             {warehouseId})) {
        // A live row already holds moved stock: only missing rows are seeded; a
        // soft-deleted row of the pair is brought back with the product's figures.
        db_.connection().execute(
            "INSERT INTO warehouse_stock (id, warehouse_id, product_id, stock_quantity, display_stock_quantity, "
            "updated_at, is_pushed) VALUES (?, ?, ?, ?, ?, ?, 0) ON CONFLICT (warehouse_id, product_id) DO UPDATE SET "
            "stock_quantity = excluded.stock_quantity, display_stock_quantity = excluded.display_stock_quantity, "
            "deleted_at = NULL, updated_at = excluded.updated_at, is_pushed = 0",
            {QUuid::createUuid().toString(QUuid::WithoutBraces), warehouseId, row.valueAt(0), row.valueAt(1),
             row.valueAt(2), now});
        // Counts brought-back rows as well as new ones.
        ++seeded;
    }
    AppLogger::i(QStringLiteral("Populated warehouse_stock for %1 products from existing stock quantities").arg(seeded));
    return seeded;
}

void WarehouseMigrationService::assignInvoicesToDefaultWarehouse(const QString& warehouseId)
{
    AppLogger::i(QStringLiteral("Assigning existing invoices to default warehouse..."));
    const sql::DateTime now = sql::DateTime::currentDateTime();
    // Only an empty warehouse is filled, so documents already assigned keep theirs and a repeated
    // run changes nothing. Clearing is_pushed marks the changed rows as not yet sent.
    db_.connection().execute(
        "UPDATE invoices SET warehouse_id = ?, updated_at = ?, is_pushed = 0 WHERE warehouse_id IS NULL",
        {warehouseId, now});
    // Lines carry their own warehouse_id and are matched on it, without a look at their invoice.
    db_.connection().execute(
        "UPDATE invoice_lines SET warehouse_id = ?, updated_at = ?, is_pushed = 0 WHERE warehouse_id IS NULL",
        {warehouseId, now});
    AppLogger::i(QStringLiteral("Assigned existing invoices to default warehouse"));
}

void WarehouseMigrationService::setDefaultWarehouseInSettings(const QString& warehouseId)
{
    AppLogger::i(QStringLiteral("Setting default warehouse in settings..."));
    SettingsQueries(db_).setDefaultWarehouseId(warehouseId);
    AppLogger::i(QStringLiteral("Set default warehouse in settings"));
}

}  // namespace orvo
