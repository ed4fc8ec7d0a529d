// Account databases of earlier releases, integer keys and rows included,
// brought to the current version by the migration chain on a real server.
#include "app/services/remote/migration_steps.h"
#include "app/services/remote/password_hasher.h"
#include "app/services/remote/postgres_service.h"
#include "app/services/remote/product_key_migrations.h"
#include "app/services/remote/schema_migrator.h"
#include "app/services/remote/warehouse_key_migrations.h"
#include "tests/services/remote/legacy_account.h"
#include "tests/services/remote/remote_test_env.h"

#include <gtest/gtest.h>
#include <pqxx/transaction>

using orvo::SchemaMigrator;
using orvo::test::execute;
using orvo::test::LegacyAccount;
using orvo::test::LogCapture;
using orvo::test::queryNumber;
using orvo::test::queryText;
using orvo::test::RemoteTestEnv;

namespace {

// Tables whose id must end up as a UUID with a generated default, whatever type it had in the
// legacy account.
const char* const kConvertedTables[] = {"expenses", "warehouses", "warehouse_stock", "transfer_orders", "products",
                                        "product_vendors", "recurring_prices"};

// Definitions of both schemas and the rows of the converted tables and their
// dependants, as text.
QString accountState(pqxx::connection& c)
{
    // Sorting the lines makes two snapshots comparable whatever order the catalogs return.
    // Nullable parts go through coalesce because one NULL would turn the whole line into NULL, and
    // string_agg would drop it silently. Rows are taken as JSON with their stamps included, so an
    // update that merely touched updated_at shows up as a difference.
    return queryText(c, R"SQL(
        SELECT string_agg(line, E'\n' ORDER BY line) FROM (
          SELECT table_schema || '.' || table_name || '.' || column_name || ' ' || data_type || ' ' || is_nullable
                 || ' ' || coalesce(column_default, '') AS line
            FROM information_schema.columns WHERE table_schema IN ('public', 'hr')
          UNION ALL SELECT conrelid::regclass || ' ' || conname || ' ' || pg_get_constraintdef(oid) FROM pg_constraint
            WHERE connamespace IN ('public'::regnamespace, 'hr'::regnamespace)
          UNION ALL SELECT indexdef FROM pg_indexes WHERE schemaname IN ('public', 'hr')
          UNION ALL SELECT pg_get_triggerdef(oid) || tgenabled::text FROM pg_trigger WHERE NOT tgisinternal
          UNION ALL SELECT schemaname || policyname || coalesce(qual, '') || coalesce(with_check, '') FROM pg_policies
          UNION ALL SELECT p.oid::regprocedure || md5(p.prosrc) FROM pg_proc p WHERE pronamespace = 'public'::regnamespace
          UNION ALL SELECT viewname || definition FROM pg_views WHERE schemaname = 'public'
          UNION ALL SELECT to_jsonb(r)::text FROM (
            SELECT to_jsonb(x) AS r FROM products x UNION ALL SELECT to_jsonb(x) FROM warehouses x
            UNION ALL SELECT to_jsonb(x) FROM warehouse_stock x UNION ALL SELECT to_jsonb(x) FROM transfer_orders x
            UNION ALL SELECT to_jsonb(x) FROM transfer_order_lines x UNION ALL SELECT to_jsonb(x) FROM product_vendors x
            UNION ALL SELECT to_jsonb(x) FROM recurring_prices x UNION ALL SELECT to_jsonb(x) FROM subscriptions x
            UNION ALL SELECT to_jsonb(x) FROM invoice_lines x UNION ALL SELECT to_jsonb(x) FROM invoices x
            UNION ALL SELECT to_jsonb(x) FROM settings x UNION ALL SELECT to_jsonb(x) FROM expenses x
            UNION ALL SELECT to_jsonb(x) FROM product_packages x) rows) all_lines)SQL");
}

// Each test works in databases of its own, and the checks read the catalogs and rows directly over
// a connection instead of asking the migrator what it did.
class IdentifierMigrationTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(env.ready()); }
    // Builds a legacy account in a new database and hands the open connection to the caller, who
    // owns it. The version is used both in the database name and for the shape of the tables, so
    // 71 gives a name made from "v71".
    std::unique_ptr<pqxx::connection> legacyAccount(int version)
    {
        const QString db = env.newDatabaseName(QStringLiteral("v%1").arg(version));
        env.createEmptyDatabase(db);
        auto connection = env.connect(db);
        LegacyAccount::build(*connection, version);
        return connection;
    }

    RemoteTestEnv env;
};

TEST_F(IdentifierMigrationTest, AccountsAt71And79ReachTheCurrentVersionWithEveryLinkKept)
{
    // The two starts differ in shape: 71 has integer warehouse keys and a text expense key, 79 has
    // UUID warehouses and a numeric expense key. Both have integer product keys.
    for (const int version : {71, 79}) {
        SCOPED_TRACE(version);
        auto account = legacyAccount(version);
        LogCapture log;
        SchemaMigrator().bringUpToDate(*account);
        EXPECT_FALSE(log.text().contains(QStringLiteral("[ERROR]"))) << log.text().toStdString();

        // One row per version is expected, in the order of insertion. From 79 the text begins
        // "79,80", so a skipped, repeated or swapped step changes it.
        QStringList expected;
        for (int v = version; v <= SchemaMigrator::kTargetVersion; ++v) expected << QString::number(v);
        EXPECT_EQ(queryText(*account, "SELECT string_agg(version::text, ',' ORDER BY id) FROM schema_version"),
                  expected.join(QLatin1Char(',')));
        // Type and default are read as one text, so a key that became a UUID but lost its
        // generator fails as well.
        for (const char* table : kConvertedTables) {
            EXPECT_EQ(queryText(*account, std::string("SELECT data_type || ' ' || coalesce(column_default, 'none') "
                                                      "FROM information_schema.columns WHERE table_schema = 'public' "
                                                      "AND table_name = '") + table + "' AND column_name = 'id'"),
                      QStringLiteral("uuid gen_random_uuid()")) << table;
        }
        // Counts the keys that lack a default, so the wanted result is zero. The list goes beyond
        // the converted tables: product_attribute_assignments, for one, is built with a UUID key
        // without a default and has to gain one on the way.
        EXPECT_EQ(queryNumber(*account, "SELECT count(*) FROM information_schema.columns c WHERE c.table_schema = 'public' "
                                        "AND c.column_name = 'id' AND c.data_type = 'uuid' AND c.column_default IS NULL "
                                        "AND c.table_name IN ('warehouse_stock', 'expenses', 'warehouses', "
                                        "'transfer_orders', 'products', 'product_vendors', 'recurring_prices', 'contacts', "
                                        "'product_attribute_groups', 'product_attribute_options', "
                                        "'product_attribute_assignments', 'floors', 'sections', 'restaurant_tables', "
                                        "'table_orders', 'preparation_printers')"),
                  0) << "the sixteen UUID keys have their default";

        // The same expected links serve both starting versions, as the legacy builder loads the
        // same business into either shape.
        EXPECT_EQ(queryText(*account, LegacyAccount::kLinksQuery), QString::fromUtf8(LegacyAccount::kLinks));
        // The column vendor_ids starts as TEXT, and jsonb_array_length accepts only jsonb, so the
        // query itself would fail if the column had not been converted. Tea names one vendor, the
        // other products have an empty list.
        EXPECT_EQ(queryText(*account, "SELECT string_agg(old_id || ' ' || name || ' ' || stock_qty || ' ' || "
                                      "coalesce(shelf_label, '-') || ' ' || jsonb_array_length(vendor_ids), ',' "
                                      "ORDER BY old_id) FROM products"),
                  QStringLiteral("1 Tea 15 top shelf 1,2 Cup 30 - 0,3 Cups (6) 5 - 0,4 Old 0 - 0"))
            << "every product, its extra column and its vendors' list as JSON; a product's stock is its rows' sum "
               "(Tea's own 8 disagreed with its rows of 10 and 5: the rows win), a package keeps its own";
        // The legacy warehouse_stock has a trigger on update that maintains updated_at, so
        // re-keying has to get past it without a new stamp. This check must stay above the sale
        // below, which adds a second invoice line and would make the query return two rows.
        EXPECT_EQ(queryText(*account, "SELECT updated_at::date || ' ' || (SELECT min(updated_at)::date FROM warehouse_stock) "
                                      "FROM invoice_lines"),
                  QStringLiteral("2020-01-01 2020-01-01")) << "re-keyed rows keep their update stamp";

        // The stock functions of the current form: no integer leftovers, and a sale books stock.
        EXPECT_EQ(queryText(*account, "SELECT string_agg(p.oid::regprocedure::text, ',' ORDER BY 1) FROM pg_proc p "
                                      "WHERE p.pronamespace = 'public'::regnamespace AND p.proname IN "
                                      "('ensure_warehouse_stock', 'calculate_product_stock_by_id')"),
                  QStringLiteral("calculate_product_stock_by_id(uuid),ensure_warehouse_stock(uuid,uuid)"));
        // The legacy account has a product_stock_summary of its own with other columns, and no
        // packages view. Both names must exist after the chain.
        EXPECT_EQ(queryText(*account, "SELECT string_agg(viewname, ',' ORDER BY viewname) FROM pg_views "
                                      "WHERE schemaname = 'public'"),
                  QStringLiteral("product_packages_with_calculated_qty,product_stock_summary"));
        // The line names no warehouse. Invoice 1 belongs to the main warehouse, which is also the
        // default in the settings.
        execute(*account, "INSERT INTO invoice_lines (invoice_id, product_id, product_name, quantity) "
                          "SELECT 1, id, 'Tea', 3 FROM products WHERE old_id = 1");
        // Three sold units bring the main warehouse from 10 to 7. The back warehouse keeps its 5,
        // so the product's total goes from 15 to 12.
        EXPECT_EQ(queryText(*account, "SELECT p.stock_qty || ' ' || s.stock_quantity FROM products p "
                                      "JOIN warehouse_stock s ON s.product_id = p.id JOIN warehouses w ON w.id = s.warehouse_id "
                                      "WHERE p.old_id = 1 AND w.old_id = 1"),
                  QStringLiteral("12 7"));
        // The legacy builder drops the hr schema, so these tables were created by the chain.
        EXPECT_EQ(queryNumber(*account, "SELECT count(*) FROM information_schema.tables WHERE table_schema = 'hr'"), 37);

        // The snapshot is taken after the sale, so the second run also has to leave the freshly
        // booked stock alone.
        const QString before = accountState(*account);
        LogCapture second;
        SchemaMigrator().bringUpToDate(*account);
        EXPECT_TRUE(second.text().contains(QStringLiteral("Schema is at the current version and complete")));
        EXPECT_EQ(accountState(*account), before) << "a second sign-in changes nothing";
    }
}

// Goes through the sign-in rather than calling the migrator, which shows that signing in is enough
// to start the chain on an old account.
TEST_F(IdentifierMigrationTest, SignInBringsAnOldAccountUpAndTheNextSignInFindsNothingToDo)
{
    const QString db = env.newDatabaseName(QStringLiteral("signin"));
    env.createEmptyDatabase(db);
    // The connection is a temporary and is closed at the end of this statement, so the builder
    // holds no session on the database when the sign-in migrates it.
    LegacyAccount::build(*env.connect(db), 71);
    env.addUser(QStringLiteral("real_bob"), orvo::PasswordHasher::hash(QStringLiteral("pw of bob")), db);
    auto& service = orvo::PostgresService::instance();

    ASSERT_TRUE(service.authenticateUserWithDetails(QStringLiteral("bob"), QStringLiteral("pw of bob")).success);
    auto account = env.connect(db);
    EXPECT_EQ(SchemaMigrator::getSchemaVersion(*account), SchemaMigrator::kTargetVersion);
    EXPECT_EQ(queryText(*account, LegacyAccount::kLinksQuery), QString::fromUtf8(LegacyAccount::kLinks));

    // Capturing starts after the first sign-in. That one did run migrations, and its messages
    // would break the last check.
    LogCapture log;
    ASSERT_TRUE(service.authenticateUserWithDetails(QStringLiteral("bob"), QStringLiteral("pw of bob")).success);
    service.logout();
    EXPECT_TRUE(log.text().contains(QStringLiteral("Schema is at the current version and complete")));
    EXPECT_FALSE(log.text().contains(QStringLiteral("Running migration")));
}

// Covers the three kinds of old expense key: Rent has a UUID, Paper the number 5, and Ink a text
// that is neither.
TEST_F(IdentifierMigrationTest, ExpensesKeepTheirKeysStampsAndDeletionWhateverTheSwitch)
{
    auto account = legacyAccount(71);
    // A precondition: with the feature switched on, the test would say nothing about a conversion
    // that depends on the switch.
    ASSERT_EQ(queryText(*account, "SELECT is_enabled FROM schema_features WHERE feature_name = 'expenses'"),
              QStringLiteral("f"));
    SchemaMigrator().bringUpToDate(*account);
    // Paper alone gets an old_id, as its key was a number. Ink had no stamps and must not be given
    // any. Rent shows how the amount is widened: 12.34 is stored as REAL, and a plain cast to
    // double precision would print as 12.34000015258789, so the expected text needs a conversion
    // by way of the decimal digits.
    EXPECT_EQ(queryText(*account, "SELECT string_agg(title || ' ' || coalesce(old_id::text, '-') || ' ' || amount || ' ' || "
                                  "coalesce(created_at::date::text, '-') || ' ' || coalesce(updated_at::date::text, '-') "
                                  "|| ' ' || coalesce(deleted_at::date::text, 'live'), ',' ORDER BY title) FROM expenses"),
              QStringLiteral("Ink - 1 - - live,Paper 5 3.5 2021-01-03 2021-01-04 2021-01-05,"
                             "Rent - 12.34 2021-01-01 2021-01-02 live"));
    // The key was inserted with capital letters. PostgreSQL prints UUIDs in lower case, so the
    // expected text differs in case but is the same key.
    EXPECT_EQ(queryText(*account, "SELECT id FROM expenses WHERE title = 'Rent'"),
              QStringLiteral("e7a1c2d3-0000-4000-8000-000000000001")) << "a device's key stays the key";
    EXPECT_EQ(queryText(*account, "SELECT data_type FROM information_schema.columns WHERE table_name = 'expenses' "
                                  "AND column_name = 'amount'"),
              QStringLiteral("double precision"));
}

// Provokes a failure in the middle of a conversion, checks that nothing of it remains, then
// removes the cause and runs the chain again.
TEST_F(IdentifierMigrationTest, FailedConversionLeavesTheDatabaseAsItWasAndRunsAgain)
{
    auto account = legacyAccount(79);
    // Another tool's view on a column the product conversion re-points.
    execute(*account, "CREATE VIEW public.sales_by_product AS SELECT product_id, count(*) FROM invoice_lines GROUP BY 1");
    // Taken after the view was created, so its name belongs to both lists. The names alone are
    // enough here: a trigger, view or function that was dropped and not restored would be missing
    // from the second list.
    const QString before = queryText(*account, "SELECT string_agg(x, ',' ORDER BY x) FROM ("
                                               "SELECT tgname::text AS x FROM pg_trigger WHERE NOT tgisinternal "
                                               "UNION ALL SELECT viewname::text FROM pg_views WHERE schemaname = 'public' "
                                               "UNION ALL SELECT oid::regprocedure::text FROM pg_proc "
                                               "WHERE pronamespace = 'public'::regnamespace) t");
    LogCapture log;
    SchemaMigrator().bringUpToDate(*account);
    // The failure does not reach the caller as an exception, so it has to be read from the log.
    // The version and the key type below then show that the step was rolled back as a whole.
    EXPECT_TRUE(log.text().contains(QStringLiteral("[ERROR] Migration 80: Error migrating public.products.id to UUID")));
    EXPECT_EQ(queryText(*account, "SELECT string_agg(version::text, ',' ORDER BY id) FROM schema_version"),
              QStringLiteral("79"));
    EXPECT_EQ(queryText(*account, "SELECT data_type FROM information_schema.columns WHERE table_schema = 'public' "
                                  "AND table_name = 'products' AND column_name = 'id'"),
              QStringLiteral("integer"));
    EXPECT_EQ(queryText(*account, "SELECT string_agg(x, ',' ORDER BY x) FROM ("
                                  "SELECT tgname::text AS x FROM pg_trigger WHERE NOT tgisinternal "
                                  "UNION ALL SELECT viewname::text FROM pg_views WHERE schemaname = 'public' "
                                  "UNION ALL SELECT oid::regprocedure::text FROM pg_proc "
                                  "WHERE pronamespace = 'public'::regnamespace) t"),
              before) << "stock triggers, views and functions are all still there";

    execute(*account, "DROP VIEW public.sales_by_product");
    // Nothing has to be repaired by hand: the version is still 79, so the chain starts again with
    // the step that failed.
    SchemaMigrator().bringUpToDate(*account);
    EXPECT_EQ(SchemaMigrator::getSchemaVersion(*account), SchemaMigrator::kTargetVersion);
    EXPECT_EQ(queryText(*account, LegacyAccount::kLinksQuery), QString::fromUtf8(LegacyAccount::kLinks));
}

// Calls a single conversion step on a minimal schema, without the version chain around it.
TEST_F(IdentifierMigrationTest, RowsPointingAtNothingStayWithAnEmptyReference)
{
    const QString db = env.newDatabaseName(QStringLiteral("orphans"));
    env.createEmptyDatabase(db);
    auto account = env.connect(db);
    // The tables have no foreign key, otherwise the row for warehouse 99 could not be inserted.
    // The column is NOT NULL, which the conversion has to give up in order to empty the reference.
    execute(*account, R"SQL(
        CREATE TABLE public.warehouses (id SERIAL PRIMARY KEY, name TEXT NOT NULL, code TEXT NOT NULL UNIQUE);
        CREATE TABLE public.warehouse_stock (id BIGSERIAL PRIMARY KEY, warehouse_id INTEGER NOT NULL, product_id UUID,
                                             stock_quantity INTEGER NOT NULL DEFAULT 0);
        INSERT INTO public.warehouses (id, name, code) VALUES (1, 'Main', 'MAIN');
        INSERT INTO public.warehouse_stock (warehouse_id, stock_quantity) VALUES (1, 4), (99, 7);
    )SQL");
    LogCapture log;
    {
        // The block ends the transaction before the checks use the same connection, because a pqxx
        // connection can have just one transaction open at a time.
        pqxx::work tx(*account);
        orvo::WarehouseKeyMigrations::migrateWarehouses(tx);
        tx.commit();
    }
    // The LEFT JOIN keeps the row without a warehouse. Quantity 4 finds the warehouse whose old
    // key was 1, and quantity 7 survives with "none".
    EXPECT_EQ(queryText(*account, "SELECT string_agg(stock_quantity || ' ' || coalesce(w.old_id::text, 'none'), ',' "
                                  "ORDER BY stock_quantity) FROM warehouse_stock s LEFT JOIN warehouses w ON w.id = s.warehouse_id"),
              QStringLiteral("4 1,7 none"));
    EXPECT_TRUE(log.text().contains(
        QStringLiteral("[WARN] 1 rows of warehouse_stock.warehouse_id point at no row of warehouses")));
    EXPECT_EQ(queryText(*account, "SELECT is_nullable FROM information_schema.columns WHERE table_name = 'warehouse_stock' "
                                  "AND column_name = 'warehouse_id'"),
              QStringLiteral("YES"));

    // Once the stray row is gone a second conversion finds nothing to do; the key is UUID already.
    LogCapture again;
    pqxx::work tx(*account);
    orvo::WarehouseKeyMigrations::migrateWarehouses(tx);
    tx.commit();
    EXPECT_TRUE(again.text().contains(QStringLiteral("public.warehouses.id is already UUID - skipping migration")));
}

// Recurring prices for product 99 exist although there is no such product, which a foreign key
// would have prevented.
TEST_F(IdentifierMigrationTest, PriceOfAProductThatIsGoneIsKeptAndTheChainGoesOn)
{
    const QString db = env.newDatabaseName(QStringLiteral("prices"));
    env.createEmptyDatabase(db);
    auto account = env.connect(db);
    execute(*account, R"SQL(
        CREATE TABLE public.products (id SERIAL PRIMARY KEY, name TEXT NOT NULL);
        CREATE TABLE public.recurring_prices (id SERIAL PRIMARY KEY, product_id INTEGER NOT NULL, period_value INTEGER NOT NULL,
                                              period_unit TEXT NOT NULL DEFAULT 'months', price_list TEXT NOT NULL,
                                              price NUMERIC(18,6) NOT NULL, session_limit INTEGER);
        INSERT INTO public.products (id, name) VALUES (1, 'gym');
        INSERT INTO public.recurring_prices (product_id, period_value, price_list, price) VALUES (1, 1, 'a', 10), (99, 1, 'b', 20);
    )SQL");
    LogCapture log;
    // The products are converted first and the prices second, each in a transaction of its own, so
    // the second step works on what the first has committed.
    for (auto* step : {&orvo::ProductKeyMigrations::migrateProducts, &orvo::ProductKeyMigrations::migrateRecurringPrices}) {
        pqxx::work tx(*account);
        step(tx);
        tx.commit();
    }
    // Price b keeps its row and its former key 2, with no product beside it. Price a still finds
    // "gym" through the new key.
    EXPECT_EQ(queryText(*account, "SELECT string_agg(r.price_list || ' ' || coalesce(p.name, 'none') || ' ' || r.old_id, ',' "
                                  "ORDER BY r.price_list) FROM recurring_prices r LEFT JOIN products p ON p.id = r.product_id"),
              QStringLiteral("a gym 1,b none 2"));
    EXPECT_TRUE(log.text().contains(QStringLiteral("[WARN] public.recurring_prices.product_id has empty values; "
                                                   "the column stays nullable")));
}

}  // namespace
