/*
 * Brings the stock logic of an account database to its current form by running the creation's own
 * scripts again. It first checks that the tables are there and that the two main keys are UUID,
 * and returns before changing anything when they are not. Only then are the integer overloads
 * dropped and the scripts run, all in the caller's transaction.
 */
#include "app/services/remote/stock_objects.h"

#include "app/core/app_logger.h"
#include "app/core/utf8.h"
#include "app/services/remote/remote_schema.h"
#include "app/services/remote/uuid_key_conversion.h"

#include <pqxx/dbtransaction>
#include <pqxx/result>

namespace orvo {

namespace {

using utf8::s;

// The creation's parts that hold the stock logic, in creation order; the two
// with tables make them only when missing.
const char* const kStockParts[] = {"06_product_packages.sql", "13_stock_helpers.sql", "14_transfer_stock.sql",
                                   "18_delivery_orders.sql", "19_stock_functions.sql"};

// All of these must exist before the scripts run; recreate() stops at the first one missing.
const char* const kStockTables[] = {"products", "warehouses", "warehouse_stock", "transfer_orders",
                                    "transfer_order_lines", "invoices", "invoice_lines"};

// Earlier releases made these with integer keys; the UUID forms are new
// overloads, so the old ones would stay callable beside them.
void dropIntegerOverloads(pqxx::dbtransaction& tx)
{
    // The identity arguments are the form DROP FUNCTION needs to pick one overload. An overload
    // with a uuid anywhere in its arguments is kept.
    const pqxx::result stale = tx.exec(
        "SELECT format('public.%I(%s)', p.proname, pg_get_function_identity_arguments(p.oid)) FROM pg_proc p "
        "WHERE p.pronamespace = 'public'::regnamespace "
        "AND p.proname IN ('ensure_warehouse_stock', 'recalculate_package_quantities', 'calculate_product_stock_by_id') "
        "AND pg_get_function_identity_arguments(p.oid) NOT LIKE '%uuid%'");
    for (const auto& row : stale) {
        AppLogger::i(s("Dropping stock function with integer keys: ") + QString::fromUtf8(row[0].c_str()));
        // Without CASCADE, so an object that still depends on the old function makes the step
        // fail.
        tx.exec0(std::string("DROP FUNCTION ") + row[0].c_str());
    }
}

}  // namespace

bool StockObjects::recreate(pqxx::dbtransaction& tx)
{
    for (const char* table : kStockTables) {
        const QString name = s(table);
        if (!UuidKeyConversion::tableExists(tx, name)) {
            AppLogger::i(QStringLiteral("public.%1 does not exist yet - the stock functions follow with the schema")
                             .arg(name));
            return false;
        }
    }
    for (const char* table : {"warehouses", "products"}) {
        // A table without an id column gives no type at all, which also differs from uuid and ends
        // here.
        if (UuidKeyConversion::columnType(tx, s(table), s("id")) != QStringLiteral("uuid")) {
            AppLogger::i(QStringLiteral("public.%1.id is not UUID yet - the stock functions follow with its conversion")
                             .arg(s(table)));
            return false;
        }
    }
    dropIntegerOverloads(tx);
    for (const char* file : kStockParts) tx.exec(RemoteSchema::script(RemoteSchema::part(file)).toStdString());
    return true;
}

}  // namespace orvo
