/*
 * Builds the ordered list of schema steps as plain values; nothing touches the database until a
 * step's `work` is called with a transaction. The steps written out here look at the catalog first
 * and return quietly when their tables are missing, while the key conversions are functions of two
 * other classes wrapped into the same shape. Order matters: the rebooking step reads the version
 * records of steps 75 and 80 and looks up the booking function by its uuid signature, so it has to
 * come after them.
 */
#include "app/services/remote/migration_steps.h"

#include "app/core/utf8.h"
#include "app/core/app_logger.h"
#include "app/services/remote/named_query.h"
#include "app/services/remote/product_key_migrations.h"
#include "app/services/remote/remote_schema.h"
#include "app/services/remote/schema_resources.h"
#include "app/services/remote/warehouse_key_migrations.h"

#include <pqxx/result>
#include <pqxx/dbtransaction>

namespace orvo {

namespace {

using utf8::s;

// The name is compared as stored, so it must be given in lower case for tables created without
// quotes. information_schema lists only what the current role owns or has some privilege on; a
// table hidden from the role counts as missing.
bool tableExists(pqxx::transaction_base& tx, const QString& table)
{
    return !NamedQuery(s("SELECT 1 FROM information_schema.tables WHERE table_schema = 'public' AND table_name = @t"))
                .bind(s("t"), table)
                .exec(tx)
                .empty();
}

// Also false when the table itself is missing, so a caller that must tell the two apart asks
// tableExists first.
bool columnExists(pqxx::transaction_base& tx, const QString& table, const QString& column)
{
    return !NamedQuery(s("SELECT 1 FROM information_schema.columns WHERE table_schema = 'public' "
                         "AND table_name = @t AND column_name = @c"))
                .bind(s("t"), table)
                .bind(s("c"), column)
                .exec(tx)
                .empty();
}

// A column addition: skipped when the column is there. A table the database
// never had gets the column when the creation makes the table.
MigrationStep addColumn(int version, const char* table, const char* column, const char* type)
{
    // `table`, `column` and `type` are spliced into the ALTER TABLE text, since SQL takes no bound
    // parameters for identifiers or types. They must stay literals of this program, as in the list
    // in standard().
    MigrationStep step;
    step.version = version;
    const QString t = s(table), c = s(column), n = QString::number(version);
    step.completionLine = QStringLiteral("Migration %1: Completed - added %2 column to %3").arg(n, c, t);
    step.errorLine = QStringLiteral("Migration %1: Error adding %2 column to %3").arg(n, c, t);
    // Captured by value because the step outlives this call. For `type` that copies only the
    // pointer, so it has to point to text that lives as long as the program, such as a literal.
    step.work = [=](pqxx::dbtransaction& tx) {
        // Must come before the column test: a missing table has no such column either, and the
        // ALTER TABLE would then fail and abort the step's transaction.
        if (!tableExists(tx, t)) {
            AppLogger::i(QStringLiteral("Migration %1: %2 does not exist, nothing to add").arg(n, t));
            return;
        }
        if (columnExists(tx, t, c)) {
            AppLogger::i(QStringLiteral("Migration %1: %2 column already exists in %3, skipping").arg(n, c, t));
            return;
        }
        // IF NOT EXISTS still matters after the test above, as another session may add the column
        // in between. Rows already there take the default in `type`: step 71 makes them read 0.0,
        // while the plain TEXT columns of 77 to 79 read NULL.
        tx.exec0("ALTER TABLE public." + t.toStdString() + " ADD COLUMN IF NOT EXISTS " + c.toStdString() + " " +
                 type);
        AppLogger::i(QStringLiteral("Migration %1: Added %2 column to %3").arg(n, c, t));
    };
    return step;
}

// Lets a warehouse hold one stock row per product. The step fails, and its transaction with it,
// when two existing rows share a warehouse and product; rows with a NULL in either column do not
// conflict.
MigrationStep warehouseStockUniquePair()
{
    MigrationStep step;
    step.version = 76;
    step.completionLine = s("Migration 76: Completed - warehouse_stock unique constraint ensured");
    step.errorLine = s("Migration 76: Error adding unique_warehouse_product to warehouse_stock");
    step.work = [](pqxx::dbtransaction& tx) {
        // ADD CONSTRAINT has no IF NOT EXISTS form, hence the look into pg_constraint. Constraint
        // names are unique only within a table, so the test needs conrelid as well: the same name
        // on another table must not count. to_regclass gives NULL for a missing table, where the
        // ::regclass cast would raise an error, so that branch stays first.
        tx.exec0(R"SQL(
DO $$
BEGIN
  IF to_regclass('public.warehouse_stock') IS NULL THEN
    RAISE NOTICE 'Migration 76: warehouse_stock does not exist, skipping';
  ELSIF NOT EXISTS (SELECT 1 FROM pg_constraint
                     WHERE conname = 'unique_warehouse_product'
                       AND conrelid = 'public.warehouse_stock'::regclass) THEN
    ALTER TABLE public.warehouse_stock ADD CONSTRAINT unique_warehouse_product UNIQUE (warehouse_id, product_id);
    RAISE NOTICE 'Migration 76: Added unique_warehouse_product to warehouse_stock';
  ELSE
    RAISE NOTICE 'Migration 76: unique_warehouse_product already exists, skipping';
  END IF;
END $$)SQL");
    };
    return step;
}

// Note attachments travel with the notes: names, Base64 data and types as text.
MigrationStep noteAttachments()
{
    MigrationStep step;
    step.version = 85;
    step.completionLine = s("Migration 85: Completed - student_notes carries its attachments");
    step.errorLine = s("Migration 85: Error adding attachment columns to student_notes");
    step.work = [](pqxx::dbtransaction& tx) {
        if (!tableExists(tx, s("student_notes"))) {
            AppLogger::i(s("Migration 85: student_notes does not exist, nothing to add"));
            return;
        }
        // Each column has its own IF NOT EXISTS, so a table holding only one or two of the three
        // gets just the rest.
        tx.exec0("ALTER TABLE public.student_notes ADD COLUMN IF NOT EXISTS attachment_names TEXT, "
                 "ADD COLUMN IF NOT EXISTS attachment_data TEXT, ADD COLUMN IF NOT EXISTS attachment_types TEXT");
    };
    return step;
}

// Whether the stock on this database was booked by the rule of earlier
// releases, a package on its first base product only: the booking function
// installed has that form, or this run's key conversions (75, 80) put in the
// current one over stock the integer-key functions had booked. A database the
// chain rule has booked on since its last creation is left as it is: which of
// its lines the old rule booked can no longer be told.
bool bookedByFirstRelation(pqxx::dbtransaction& tx)
{
    // to_regprocedure gives NULL instead of an error when there is no such function with a uuid
    // argument; the query then returns no row and the version records below decide.
    const pqxx::result rule =
        tx.exec("SELECT prosrc FROM pg_proc WHERE oid = to_regprocedure('public.stock_booking_target(uuid)')");
    // The form is told by the upper-case word LOOP in the function's body. A rewrite of the chain
    // function without that word would be taken for the old rule and its stock rebooked.
    if (!rule.empty() && !QString::fromUtf8(rule[0][0].c_str()).contains(QStringLiteral("LOOP"))) return true;
    if (!tableExists(tx, s("schema_version"))) return false;
    // Naming a column that is not there would fail the query and abort the transaction, so the SQL
    // word NULL stands in for it. Without a creation record the bound becomes 0 and any record of
    // 75 or 80 counts.
    const std::string since = columnExists(tx, s("schema_version"), s("creation_checksum"))
                                  ? "(SELECT max(id) FROM public.schema_version WHERE creation_checksum IS NOT NULL)"
                                  : "NULL";
    // Only conversions recorded after the last creation count. With that creation at id 12, a
    // record of step 80 at id 15 gives true and one at id 9 gives false.
    return tx.exec1("SELECT EXISTS (SELECT 1 FROM public.schema_version WHERE version IN (75, 80) AND id > COALESCE(" +
                    since + ", 0))")[0]
        .as<bool>();
}

// Stock booked on a package of a package by the first-relation rule moves to
// where the chain rule books it, once, with the rule itself.
MigrationStep packageChains()
{
    MigrationStep step;
    step.version = 86;
    step.completionLine = s("Migration 86: Completed - stock of packages of packages is booked on the chain's product");
    step.errorLine = s("Migration 86: Error rebooking the stock of packages of packages");
    step.work = [](pqxx::dbtransaction& tx) {
        // With either table missing the step ends before the helper script as well, so the
        // functions are not touched here.
        if (!tableExists(tx, s("product_packages")) || !tableExists(tx, s("warehouse_stock"))) {
            AppLogger::i(s("Migration 86: no package or stock tables yet, nothing to rebook"));
            return;
        }
        // Has to be asked before the helper script runs: the answer depends on the function body
        // installed now, and afterwards it would describe what the script put in.
        const bool firstRelation = bookedByFirstRelation(tx);
        // Runs even when no stock has to move, so both outcomes end with the helpers of this
        // release. The rebooking script below comes after it in the same transaction, so if that
        // fails the helpers are rolled back too.
        tx.exec(RemoteSchema::script(RemoteSchema::part("13_stock_helpers.sql")).toStdString());
        if (!firstRelation) {
            AppLogger::i(s("Migration 86: stock is already booked by the chain rule, nothing to rebook"));
            return;
        }
        tx.exec(std::string(SchemaResources::text("step_86_package_chains.sql")));
    };
    return step;
}

// A subscription's renewal names the period it bills, one live renewal per
// subscription and period: two devices renewing apart make two invoices, and
// the server keeps the first.
MigrationStep renewalPeriods()
{
    MigrationStep step;
    step.version = 87;
    step.completionLine = s("Migration 87: Completed - one renewal per subscription period");
    step.errorLine = s("Migration 87: Error adding the renewal period of invoices");
    step.work = [](pqxx::dbtransaction& tx) {
        // The index below names subscription_id, so an invoices table without that column is
        // passed over rather than failing the step.
        if (!tableExists(tx, s("invoices")) || !columnExists(tx, s("invoices"), s("subscription_id"))) {
            AppLogger::i(s("Migration 87: no subscription invoices yet, nothing to add"));
            return;
        }
        // Comes before the index that uses it. Invoices already there read NULL in a newly added
        // column, which keeps them out of the index, so old invoices cannot stop it from being
        // made.
        tx.exec0("ALTER TABLE public.invoices ADD COLUMN IF NOT EXISTS renewal_period TIMESTAMPTZ");
        // A second live invoice with the same subscription and period is refused with a unique
        // violation. Setting deleted_at takes an invoice out of the index, so the period can be
        // billed again.
        tx.exec0("CREATE UNIQUE INDEX IF NOT EXISTS invoices_one_renewal_per_period ON public.invoices "
                 "(subscription_id, renewal_period) WHERE renewal_period IS NOT NULL AND deleted_at IS NULL");
    };
    return step;
}

// An empty `start` means no line before the work. A null `work` would make an empty std::function,
// so isBuilt() would be false for the step.
MigrationStep keyStep(int version, void (*work)(pqxx::dbtransaction&), const char* start, const char* done,
                      const char* error)
{
    MigrationStep step;
    step.version = version;
    step.work = work;
    step.startLine = s(start);
    step.completionLine = s(done);
    step.errorLine = s(error);
    return step;
}

}  // namespace

std::vector<MigrationStep> MigrationSteps::standard()
{
    // Ascending and without gaps. The numbers are repeated in messages and step bodies, and
    // bookedByFirstRelation searches the version records for 75 and 80, so a step cannot be
    // renumbered here alone.
    return {
        addColumn(71, "order_events", "order_discount_percent", "NUMERIC(10,2) DEFAULT 0.0"),
        keyStep(72, &WarehouseKeyMigrations::migrateExpenses, "", "Migration 72: Completed - expenses table id migrated to UUID",
                "Migration 72: Error migrating expenses to UUID"),
        keyStep(73, &WarehouseKeyMigrations::migrateWarehouses, "Migration 73: Migrating public.warehouses.id from integer to UUID...",
                "Migration to version 73 completed successfully - public.warehouses.id is now UUID",
                "Migration 73: Error migrating public.warehouses.id to UUID"),
        keyStep(74, &WarehouseKeyMigrations::migrateTransferOrders, "Migration 74: Migrating public.transfer_orders.id from integer to UUID...",
                "Migration to version 74 completed successfully - public.transfer_orders.id is now UUID",
                "Migration 74: Error migrating public.transfer_orders.id to UUID"),
        keyStep(75, &WarehouseKeyMigrations::recreateStockFunctions, "Migration 75: Recreating warehouse trigger functions for UUID...",
                "Migration to version 75 completed successfully - warehouse triggers use UUID",
                "Migration 75: Error recreating warehouse trigger functions"),
        warehouseStockUniquePair(),
        addColumn(77, "order_events", "order_number", "TEXT"),
        addColumn(78, "preparation_printers", "system_printer_url", "TEXT"),
        addColumn(79, "invoices", "preparation_status", "TEXT"),
        keyStep(80, &ProductKeyMigrations::migrateProducts, "Migration 80: Migrating public.products.id from integer to UUID...",
                "Migration to version 80 completed successfully - public.products.id is now UUID",
                "Migration 80: Error migrating public.products.id to UUID"),
        keyStep(81, &ProductKeyMigrations::migrateProductVendors, "", "Migration to version 81 completed - public.product_vendors.id is now UUID",
                "Migration 81: Error migrating public.product_vendors.id to UUID"),
        keyStep(82, &ProductKeyMigrations::migrateRecurringPrices, "",
                "Migration to version 82 completed - recurring_prices.id and subscriptions.recurring_price_id are "
                "now UUID",
                "Migration 82: Error migrating recurring_prices.id to UUID"),
        keyStep(83, &WarehouseKeyMigrations::convertCloudIds, "", "Migration to version 83 completed - expenses.id and warehouse_stock.id are UUID",
                "Migration 83: Error converting cloud ids to UUID"),
        keyStep(84, &ProductKeyMigrations::ensureUuidDefaults, "", "Migration to version 84 completed - uuid id columns now default to gen_random_uuid()",
                "Migration 84: Error ensuring uuid id defaults"),
        noteAttachments(),
        packageChains(),
        renewalPeriods(),
    };
}

}  // namespace orvo
