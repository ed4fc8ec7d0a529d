#include "app/services/remote/warehouse_key_migrations.h"

#include "app/core/app_logger.h"
#include "app/core/utf8.h"
#include "app/services/remote/remote_schema.h"
#include "app/services/remote/remote_text.h"
#include "app/services/remote/stock_objects.h"
#include "app/services/remote/uuid_key_conversion.h"

#include <pqxx/dbtransaction>
#include <pqxx/result>
#include <pqxx/subtransaction>

#include <string>
#include <utility>

namespace orvo {

namespace {

using utf8::s;
using Conversion = UuidKeyConversion;

void runCreationPart(pqxx::dbtransaction& tx, const char* file)
{
    tx.exec(RemoteSchema::script(RemoteSchema::part(file)).toStdString());
}

bool isIntegerType(const std::optional<QString>& type)
{
    return type == QLatin1String("integer") || type == QLatin1String("bigint") || type == QLatin1String("smallint");
}

// The old text key becomes the new key when it is a UUID (the id the
// devices already hold) and `old_id` when it is an integer (what devices
// match their rows by); other keys get a new UUID.
void rebuildExpensesFromTextKeys(pqxx::dbtransaction& tx)
{
    AppLogger::i(s("Starting PostgreSQL migration: expense_id TEXT PK → id UUID"));
    UuidKeyConversion::RowKeys keys;
    keys.id = "CASE WHEN k.first AND o.expense_id ~* "
              "'^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$' "
              "THEN o.expense_id::uuid ELSE gen_random_uuid() END";
    keys.oldId = "CASE WHEN o.expense_id ~ '^[0-9]{1,18}$' THEN o.expense_id::bigint END";
    keys.join = "JOIN (SELECT expense_id, row_number() OVER (PARTITION BY lower(expense_id) ORDER BY expense_id) = 1 "
                "AS first FROM public.expenses) k ON k.expense_id = o.expense_id";
    keys.replacedColumn = "expense_id";
    const auto others = tx.exec1("SELECT count(*) FROM public.expenses WHERE expense_id !~* "
                                 "'^([0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}|[0-9]{1,18})$'")[0]
                            .as<long long>();
    if (others > 0)
        AppLogger::w(QStringLiteral("%1 expenses have a key that is neither a UUID nor a number; they get new keys")
                         .arg(others));
    Conversion::rebuild(tx, s("expenses"), Conversion::declaredTable(s("expenses"), "23_expenses.sql"), {}, keys);
    AppLogger::i(s("PostgreSQL migration completed: expenses table restructured"));
}

void convertCloudIdsOf(pqxx::dbtransaction& tx, const QString& table)
{
    if (!Conversion::tableExists(tx, table)) {
        AppLogger::i(QStringLiteral("Migration 83: %1 table absent, skipping").arg(table));
        return;
    }
    const auto type = Conversion::columnType(tx, table, s("id"));
    if (!type) return;
    const std::string t = "public." + table.toStdString();
    if (!isIntegerType(type)) {
        tx.exec0("ALTER TABLE " + t + " ADD COLUMN IF NOT EXISTS old_id BIGINT");
        if (*type == QLatin1String("uuid")) tx.exec0("ALTER TABLE " + t + " ALTER COLUMN id SET DEFAULT gen_random_uuid()");
        AppLogger::i(QStringLiteral("Migration 83: %1.id already UUID, ensured default + old_id").arg(table));
        return;
    }
    AppLogger::i(QStringLiteral("Migration 83: converting %1.id BIGINT → UUID").arg(table));
    Conversion::convertInPlace(tx, table, true);
    AppLogger::i(QStringLiteral("Migration 83: %1.id converted to UUID + default (old_id preserved)").arg(table));
}

}  // namespace

void WarehouseKeyMigrations::migrateExpenses(pqxx::dbtransaction& tx)
{
    // Converted whatever the expenses switch says: its data is there either way.
    AppLogger::i(s("Checking expenses table structure for migration..."));
    runCreationPart(tx, "01_updated_at_function.sql");
    if (Conversion::columnType(tx, s("expenses"), s("expense_id"))) {
        AppLogger::i(s("Found existing expenses table with expense_id TEXT PK - migration needed"));
        rebuildExpensesFromTextKeys(tx);
    } else if (isIntegerType(Conversion::columnType(tx, s("expenses"), s("id")))) {
        AppLogger::i(s("Expenses table has integer id - starting UUID migration"));
        AppLogger::i(s("Starting PostgreSQL migration: expenses id BIGINT → UUID"));
        Conversion::convertInPlace(tx, s("expenses"), false);
        AppLogger::i(s("Expenses UUID migration completed"));
    } else if (Conversion::tableExists(tx, s("expenses"))) {
        tx.exec0("ALTER TABLE public.expenses ADD COLUMN IF NOT EXISTS old_id BIGINT");
    }
    runCreationPart(tx, "23_expenses.sql");
    AppLogger::i(s("Expenses table ready (UUID structure)"));
    AppLogger::i(s("Expenses table migration completed successfully"));
}

void WarehouseKeyMigrations::migrateWarehouses(pqxx::dbtransaction& tx)
{
    AppLogger::i(s("Checking public.warehouses for UUID migration..."));
    if (!Conversion::integerKeyed(tx, s("warehouses"))) return;
    Conversion::fillMapping(tx, s("warehouses"));
    Conversion::dropForeignKeysTo(tx, s("warehouses"));
    Conversion::rebuild(tx, s("warehouses"), Conversion::keyedTable(s("warehouses"), "10_warehouses.sql"));
    const Conversion::Reference references[] = {
        {s("warehouse_stock"), s("warehouse_id"), s("fk_warehouse_stock_warehouse"), s("CASCADE")},
        {s("transfer_orders"), s("source_warehouse_id"), s("fk_transfer_orders_source"), s("RESTRICT")},
        {s("transfer_orders"), s("destination_warehouse_id"), s("fk_transfer_orders_dest"), s("RESTRICT")},
        {s("settings"), s("default_warehouse_id"), s("fk_settings_default_warehouse"), s("SET NULL")},
        {s("invoices"), s("warehouse_id"), s("fk_invoices_warehouse"), s("SET NULL")},
        {s("invoice_lines"), s("warehouse_id"), s("fk_invoice_lines_warehouse"), s("SET NULL")},
    };
    for (const auto& reference : references) Conversion::repoint(tx, s("warehouses"), reference);
    Conversion::addTableConventions(tx, s("warehouses"));
    AppLogger::i(s("public.warehouses.id UUID migration completed successfully"));
}

void WarehouseKeyMigrations::migrateTransferOrders(pqxx::dbtransaction& tx)
{
    AppLogger::i(s("Checking public.transfer_orders for UUID migration..."));
    if (!Conversion::integerKeyed(tx, s("transfer_orders"))) return;
    Conversion::fillMapping(tx, s("transfer_orders"));
    Conversion::dropForeignKeysTo(tx, s("transfer_orders"));
    // The old integer keys stay in old_id, as warehouses keep theirs: devices
    // match their transfer orders by them.
    Conversion::rebuild(tx, s("transfer_orders"),
                        Conversion::keyedTable(s("transfer_orders"), "12_transfer_orders.sql"));
    const std::pair<const char*, const char*> warehouseKeys[] = {
        {"source_warehouse_id", "fk_transfer_orders_source"}, {"destination_warehouse_id", "fk_transfer_orders_dest"}};
    for (const auto& [column, name] : warehouseKeys)
        Conversion::replaceForeignKey(tx, s("transfer_orders"), s(name), s(column), s("warehouses"), s("RESTRICT"));
    Conversion::repoint(tx, s("transfer_orders"),
                        {s("transfer_order_lines"), s("transfer_order_id"), s("fk_transfer_order_lines_transfer"),
                         s("CASCADE"), true});
    Conversion::addTableConventions(tx, s("transfer_orders"));
    AppLogger::i(s("public.transfer_orders.id UUID migration completed successfully"));
}

void WarehouseKeyMigrations::recreateStockFunctions(pqxx::dbtransaction& tx)
{
    AppLogger::i(s("Recreating warehouse trigger functions for UUID..."));
    if (StockObjects::recreate(tx)) AppLogger::i(s("Warehouse trigger functions recreated with UUID types"));
}

void WarehouseKeyMigrations::convertCloudIds(pqxx::dbtransaction& tx)
{
    for (const char* table : {"expenses", "warehouse_stock"}) {
        try {
            pqxx::subtransaction savepoint(tx);
            convertCloudIdsOf(savepoint, s(table));
            savepoint.commit();
        } catch (const pqxx::sql_error& error) {
            AppLogger::e(QStringLiteral("Migration 83: failed converting %1.id to UUID").arg(s(table)),
                         remote_text::describe(error));
        }
    }
}

}  // namespace orvo
