/*
 * Moves products, product_vendors and recurring_prices from integer ids to UUID ids, and gives
 * UUID id columns a generated default where they have none. Each move first asks whether its table
 * is still integer keyed and stops if not; otherwise it fills a mapping, drops the foreign keys
 * that point at the table, rebuilds it, and then puts constraints, indexes and references back.
 * The products move also carries the product columns of the dependent tables over and recreates
 * the stock functions. Everything runs in the transaction the caller passes in and nothing here
 * commits it, so an exception that escapes leaves the caller to roll the whole move back.
 */
#include "app/services/remote/product_key_migrations.h"

#include "app/core/app_logger.h"
#include "app/core/utf8.h"
#include "app/services/remote/remote_text.h"
#include "app/services/remote/sql_script.h"
#include "app/services/remote/stock_objects.h"
#include "app/services/remote/uuid_key_conversion.h"

#include <pqxx/dbtransaction>
#include <pqxx/result>
#include <pqxx/subtransaction>

namespace orvo {

namespace {

using utf8::s;
using Conversion = UuidKeyConversion;

// The table name only decides whether the statement runs, so it must be the table the statement
// names. IF NOT EXISTS in the statement covers an existing index, not an absent table: there
// CREATE INDEX would fail and abort the transaction.
void createIndexIfTable(pqxx::dbtransaction& tx, const char* table, const std::string& statement)
{
    if (Conversion::tableExists(tx, s(table))) tx.exec0(statement);
}

// The keys and indexes the dependants of products have in the current form.
void completeProductDependants(pqxx::dbtransaction& tx)
{
    if (Conversion::tableExists(tx, s("product_vendors"))) {
        Conversion::addConstraintWhenMissing(tx, s("product_vendors"), s("unique_product_vendor"),
                                             s("UNIQUE (product_id, contact_id)"));
        tx.exec0("CREATE INDEX IF NOT EXISTS idx_product_vendors_product ON public.product_vendors (product_id)");
    }
    if (Conversion::tableExists(tx, s("recurring_prices"))) {
        // Under PostgreSQL's default rule a null counts as different from another null, so two
        // rows alike in the other four columns collide only if the fifth is filled in both.
        Conversion::addConstraintWhenMissing(tx, s("recurring_prices"), s("unique_recurring_price"),
                                             s("UNIQUE (product_id, period_value, period_unit, price_list, session_limit)"));
        tx.exec0("CREATE INDEX IF NOT EXISTS idx_recurring_prices_product ON public.recurring_prices (product_id)");
    }
    createIndexIfTable(tx, "subscriptions",
                       "CREATE INDEX IF NOT EXISTS idx_subscriptions_product ON public.subscriptions (product_id)");
    createIndexIfTable(tx, "invoice_lines",
                       "CREATE INDEX IF NOT EXISTS idx_invoice_lines_product_id ON public.invoice_lines (product_id)");
    if (Conversion::tableExists(tx, s("warehouse_stock"))) {
        // The stock bookings upsert on this pair, so it must be unique under any name.
        tx.exec0(SqlScript::uniquePairWhenMissing(s("warehouse_stock"), s("unique_warehouse_product"),
                                                  s("warehouse_id"), s("product_id"))
                     .toStdString());
        // This index covers just the rows with deleted_at null. An ON CONFLICT on the two columns
        // without that same condition cannot use it, which is why the unconditional pair above is
        // needed as well.
        tx.exec0("CREATE UNIQUE INDEX IF NOT EXISTS idx_warehouse_stock_warehouse_product ON public.warehouse_stock "
                 "(warehouse_id, product_id) WHERE deleted_at IS NULL");
        // PostgreSQL does not index a referencing column by itself, and product_id comes second in
        // the pair, so a lookup or cascade by product alone needs its own index.
        tx.exec0("CREATE INDEX IF NOT EXISTS idx_warehouse_stock_product ON public.warehouse_stock (product_id)");
    }
    createIndexIfTable(tx, "transfer_order_lines",
                       "CREATE INDEX IF NOT EXISTS idx_transfer_order_lines_product ON public.transfer_order_lines "
                       "(product_id)");
    if (Conversion::tableExists(tx, s("product_packages"))) {
        // The pair is ordered: package A with base B may appear once, while B as the package with
        // A as its base is a different row.
        Conversion::addConstraintWhenMissing(tx, s("product_packages"), s("unique_product_package"),
                                             s("UNIQUE (package_product_id, base_product_id)"));
        tx.exec0("CREATE INDEX IF NOT EXISTS idx_product_packages_package_product ON public.product_packages "
                 "(package_product_id)");
        tx.exec0("CREATE INDEX IF NOT EXISTS idx_product_packages_base_product ON public.product_packages "
                 "(base_product_id)");
    }
    createIndexIfTable(tx, "product_attribute_assignments",
                       "CREATE INDEX IF NOT EXISTS idx_product_attribute_assignments_product ON "
                       "public.product_attribute_assignments (product_id)");
}

}  // namespace

void ProductKeyMigrations::migrateProducts(pqxx::dbtransaction& tx)
{
    AppLogger::i(s("Checking public.products for UUID migration..."));
    // The dependants' indexes and the stock functions are made only past this point, so a database
    // whose products are not integer keyed gets none of them from this call.
    if (!Conversion::integerKeyed(tx, s("products"))) return;
    // Filled while the table still has its integer ids; after the rebuild they could no longer be
    // read from it.
    Conversion::fillMapping(tx, s("products"));
    // PostgreSQL refuses to drop a key that foreign keys still depend on, and an integer column
    // cannot reference a UUID key.
    Conversion::dropForeignKeysTo(tx, s("products"));
    // They read products and their dependants; made again with the stock functions.
    tx.exec0("DROP VIEW IF EXISTS public.product_stock_summary");
    // Neither drop says CASCADE, so another view built on one of these makes the move fail instead
    // of disappearing with it.
    tx.exec0("DROP VIEW IF EXISTS public.product_packages_with_calculated_qty");
    Conversion::rebuild(tx, s("products"), Conversion::keyedTable(s("products"), "02_products.sql"));
    // Products without a barcode stay out of the index, but an empty string is a value and may
    // occur once. Rows with deleted_at set are included, so a deleted product keeps its barcode
    // taken. Existing duplicates make this statement fail, and the move with it.
    tx.exec0("CREATE UNIQUE INDEX IF NOT EXISTS products_barcode_unique ON public.products (barcode) "
             "WHERE barcode IS NOT NULL");
    tx.exec0("CREATE INDEX IF NOT EXISTS idx_products_updated ON public.products (updated_at)");
    tx.exec0("CREATE INDEX IF NOT EXISTS idx_products_deleted ON public.products (deleted_at)");
    Conversion::addTableConventions(tx, s("products"));

    // Each entry gives the table, its column, the constraint name and the delete rule. Deleting a
    // product removes its stock, prices and subscriptions, while invoice and transfer order lines
    // remain with a null product_id.
    const Conversion::Reference references[] = {
        {s("product_vendors"), s("product_id"), s("fk_product_vendors_product"), s("CASCADE")},
        {s("recurring_prices"), s("product_id"), s("fk_recurring_prices_product"), s("CASCADE")},
        {s("subscriptions"), s("product_id"), s("fk_subscriptions_product"), s("CASCADE")},
        {s("invoice_lines"), s("product_id"), s("fk_invoice_lines_product"), s("SET NULL")},
        {s("warehouse_stock"), s("product_id"), s("fk_warehouse_stock_product"), s("CASCADE")},
        {s("transfer_order_lines"), s("product_id"), s("fk_transfer_order_lines_product"), s("SET NULL")},
        // Each side of a package on its own: one product that is gone does
        // not cost the reference to the other.
        {s("product_packages"), s("package_product_id"), s("fk_product_packages_package_product"), s("CASCADE")},
        {s("product_packages"), s("base_product_id"), s("fk_product_packages_base_product"), s("CASCADE")},
        {s("product_attribute_assignments"), s("product_id"), s("fk_product_attribute_assignments_product"),
         s("CASCADE")},
    };
    for (const auto& reference : references) Conversion::repoint(tx, s("products"), reference);
    // Must follow the loop: PostgreSQL drops an index together with its column, so one made
    // earlier could be lost when a reference is moved.
    completeProductDependants(tx);
    // Leaves no window without stock bookings: made in the same transaction.
    AppLogger::i(s("Recreating product-related functions and triggers for UUID..."));
    // The answer decides only the log line; a false does not stop the move, an exception does.
    if (StockObjects::recreate(tx)) AppLogger::i(s("Product-related functions and triggers recreated with UUID types"));
    AppLogger::i(s("public.products.id UUID migration completed successfully"));
}

// Only the table's own id changes here; its product_id is moved by migrateProducts. The foreign
// keys below need both sides to have matching types, so products and contacts must already agree
// with product_id and contact_id.
void ProductKeyMigrations::migrateProductVendors(pqxx::dbtransaction& tx)
{
    AppLogger::i(s("Checking public.product_vendors for UUID migration..."));
    if (!Conversion::integerKeyed(tx, s("product_vendors"))) return;
    Conversion::fillMapping(tx, s("product_vendors"));
    Conversion::dropForeignKeysTo(tx, s("product_vendors"));
    Conversion::rebuild(tx, s("product_vendors"),
                        Conversion::keyedTable(s("product_vendors"), "05_vendors_and_prices.sql", true),
                        {{s("is_pushed"), s("false")}});
    Conversion::replaceForeignKey(tx, s("product_vendors"), s("fk_product_vendors_product"), s("product_id"),
                                  s("products"), s("CASCADE"));
    Conversion::replaceForeignKey(tx, s("product_vendors"), s("fk_product_vendors_contact"), s("contact_id"),
                                  s("contacts"), s("CASCADE"));
    // completeProductDependants asks for the same constraint and product index, so a change to
    // either definition belongs in both places.
    Conversion::addConstraintWhenMissing(tx, s("product_vendors"), s("unique_product_vendor"),
                                         s("UNIQUE (product_id, contact_id)"));
    tx.exec0("CREATE INDEX IF NOT EXISTS idx_product_vendors_product ON public.product_vendors (product_id)");
    tx.exec0("CREATE INDEX IF NOT EXISTS idx_product_vendors_contact ON public.product_vendors (contact_id)");
    tx.exec0("CREATE INDEX IF NOT EXISTS idx_product_vendors_updated ON public.product_vendors (updated_at)");
    Conversion::addTableConventions(tx, s("product_vendors"));
    AppLogger::i(s("public.product_vendors.id UUID migration completed successfully"));
}

void ProductKeyMigrations::migrateRecurringPrices(pqxx::dbtransaction& tx)
{
    AppLogger::i(s("Checking public.recurring_prices for UUID migration..."));
    if (!Conversion::integerKeyed(tx, s("recurring_prices"))) return;
    AppLogger::i(s("Migrating public.recurring_prices.id to UUID and subscriptions.recurring_price_id..."));
    Conversion::fillMapping(tx, s("recurring_prices"));
    Conversion::dropForeignKeysTo(tx, s("recurring_prices"));
    Conversion::rebuild(tx, s("recurring_prices"),
                        Conversion::keyedTable(s("recurring_prices"), "05_vendors_and_prices.sql", true),
                        {{s("is_pushed"), s("false")}});
    Conversion::replaceForeignKey(tx, s("recurring_prices"), s("fk_recurring_prices_product"), s("product_id"),
                                  s("products"), s("CASCADE"));
    Conversion::addConstraintWhenMissing(tx, s("recurring_prices"), s("unique_recurring_price"),
                                         s("UNIQUE (product_id, period_value, period_unit, price_list, session_limit)"));
    tx.exec0("CREATE INDEX IF NOT EXISTS idx_recurring_prices_product ON public.recurring_prices (product_id)");
    tx.exec0("CREATE INDEX IF NOT EXISTS idx_recurring_prices_updated ON public.recurring_prices (updated_at)");
    Conversion::addTableConventions(tx, s("recurring_prices"));
    const auto type = Conversion::columnType(tx, s("subscriptions"), s("recurring_price_id"));
    // No type or an existing uuid skips this; "integer" goes through. NO ACTION refuses to delete
    // a price a subscription still uses, but it checks at the end of the statement, so deleting a
    // product can cascade to its prices and subscriptions together.
    if (type && *type != QLatin1String("uuid"))
        Conversion::repoint(tx, s("recurring_prices"),
                            {s("subscriptions"), s("recurring_price_id"), s("fk_subscriptions_recurring_price"),
                             s("NO ACTION")});
    AppLogger::i(s("public.recurring_prices.id and subscriptions.recurring_price_id UUID migration completed "
                   "successfully"));
}

// Tables are handled one by one, and an SQL error costs only that table its default: it is logged
// and the loop goes on. Other exceptions, such as a lost connection, reach the caller.
void ProductKeyMigrations::ensureUuidDefaults(pqxx::dbtransaction& tx)
{
    static const char* const tables[] = {
        "warehouse_stock", "expenses", "warehouses", "transfer_orders", "products", "product_vendors",
        "recurring_prices", "contacts", "product_attribute_groups", "product_attribute_options",
        "product_attribute_assignments", "floors", "sections", "restaurant_tables", "table_orders",
        "preparation_printers"};
    for (const char* table : tables) {
        try {
            // After a failed statement PostgreSQL refuses everything else in the transaction. The
            // savepoint is rolled back as the exception leaves this block, so the next table
            // starts on a usable transaction.
            pqxx::subtransaction savepoint(tx);
            const pqxx::result r = savepoint.exec_params(
                "SELECT lower(data_type), column_default FROM information_schema.columns "
                "WHERE table_schema = 'public' AND table_name = $1 AND column_name = 'id'",
                table);
            // An absent table or id column gives no row, an integer id does not match, and a
            // default already set is kept, so repeated runs change nothing more.
            if (!r.empty() && std::string(r[0][0].c_str()) == "uuid" && r[0][1].is_null()) {
                // A table name cannot be a bound parameter in ALTER TABLE, so it is joined in
                // unquoted; entries in the list must be plain lower-case names.
                savepoint.exec0(std::string("ALTER TABLE public.") + table +
                                " ALTER COLUMN id SET DEFAULT gen_random_uuid()");
                AppLogger::i(QStringLiteral("Migration 84: set gen_random_uuid() default on %1.id").arg(s(table)));
            }
            // This only releases the savepoint; the new default lasts only if the caller commits
            // the outer transaction.
            savepoint.commit();
        } catch (const pqxx::sql_error& error) {
            AppLogger::w(QStringLiteral("Migration 84: could not set default on %1.id: %2")
                             .arg(s(table), remote_text::describe(error)));
        }
    }
}

}  // namespace orvo
