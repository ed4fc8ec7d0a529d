// The version record and the sign-in maintenance of account databases.
#include "app/services/remote/schema_migrator.h"

#include "app/services/remote/migration_steps.h"
#include "app/services/remote/remote_schema.h"
#include "tests/services/remote/remote_test_env.h"

#include <gtest/gtest.h>

using orvo::MigrationStep;
using orvo::RemoteSchema;
using orvo::SchemaMigrator;
using orvo::test::execute;
using orvo::test::LogCapture;
using orvo::test::queryNumber;
using orvo::test::queryText;
using orvo::test::RemoteTestEnv;

namespace {

// Each test gets an empty database of its own and a connection to it. A test then builds the state
// it needs, usually with RemoteSchema::create and record(), runs SchemaMigrator on it and reads
// the outcome back through versions() and hasColumn().
class SchemaMigratorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(env.ready());
        const QString db = env.newDatabaseName(QStringLiteral("mig"));
        env.createEmptyDatabase(db);
        account = env.connect(db);
    }

    // Joins the records in the order they were inserted, not by version, so a test sees the
    // history: 80 recorded before 78 reads "80,78".
    QString versions() { return queryText(*account, "SELECT string_agg(version::text, ',' ORDER BY id) FROM public.schema_version"); }
    // "from,from+1,...,85"
    static QString versionsFrom(int from)
    {
        QStringList list;
        // The target itself is included, so versionsFrom(kTargetVersion) is that one number.
        // Expectations built with it follow the target when a step is added.
        for (int v = from; v <= SchemaMigrator::kTargetVersion; ++v) list << QString::number(v);
        return list.join(QLatin1Char(','));
    }
    // setSchemaVersion writes inside the caller's transaction, so the record exists only once that
    // transaction commits.
    void record(int version)
    {
        pqxx::work tx(*account);
        SchemaMigrator::setSchemaVersion(tx, version);
        tx.commit();
    }
    // Looks in the public schema only. The names are pasted into the SQL as they are, so they must
    // be plain literals.
    bool hasColumn(const char* table, const char* column)
    {
        return queryNumber(*account, std::string("SELECT count(*) FROM information_schema.columns WHERE table_schema = "
                                                 "'public' AND table_name = '") + table + "' AND column_name = '" + column + "'") > 0;
    }

    // Declared before the connection, since members are destroyed in reverse order: the connection
    // closes first, then the environment goes.
    RemoteTestEnv env;
    std::unique_ptr<pqxx::connection> account;
};

TEST_F(SchemaMigratorTest, CurrentVersionIsTheNewestRecordNotTheHighest)
{
    // A database without the version table reads as 0, and so does one whose table is empty, as
    // checked next.
    EXPECT_EQ(SchemaMigrator::getSchemaVersion(*account), 0);
    execute(*account, "CREATE TABLE public.schema_version (id BIGSERIAL PRIMARY KEY, version INTEGER NOT NULL, "
                      "applied_at TIMESTAMPTZ NOT NULL DEFAULT now())");
    EXPECT_EQ(SchemaMigrator::getSchemaVersion(*account), 0);
    record(80);
    record(78);
    // 80 was recorded first and 78 after it, so the later record wins although its number is
    // lower.
    EXPECT_EQ(SchemaMigrator::getSchemaVersion(*account), 78);
    EXPECT_EQ(versions(), QStringLiteral("80,78"));
}

// A database recorded at 78 runs step 79 and those after it, leaves the earlier ones alone, and
// gains no records from a second run.
TEST_F(SchemaMigratorTest, DatabaseAt78RunsTheStepsAboveIt)
{
    RemoteSchema::create(*account);
    // The full schema already has this column; dropping it gives step 79 something to add.
    execute(*account, "ALTER TABLE public.invoices DROP COLUMN preparation_status");
    record(78);
    LogCapture log;
    SchemaMigrator().bringUpToDate(*account);
    EXPECT_TRUE(hasColumn("invoices", "preparation_status"));
    // The record of 78 stays and each step adds its own, so the list runs from 78 to the target
    // without a gap.
    EXPECT_EQ(versions(), versionsFrom(78));
    EXPECT_TRUE(log.text().contains(QStringLiteral("Migration 79: Added preparation_status column to invoices")));
    EXPECT_TRUE(log.text().contains(QStringLiteral("public.products.id is already UUID - skipping migration")));
    // Step 71 lies below the recorded version, so not even its skipping message may appear.
    EXPECT_FALSE(log.text().contains(QStringLiteral("Migration 71")));

    SchemaMigrator().bringUpToDate(*account);
    EXPECT_EQ(versions(), versionsFrom(78));
}

TEST_F(SchemaMigratorTest, MissingStepStopsTheChainBeforeIt)
{
    RemoteSchema::create(*account);
    record(78);
    auto steps = orvo::MigrationSteps::standard();
    // Removing step 80 leaves a gap between 79 and 81. The chain has to stop there, because a
    // record of 81 would make the database look as if 80 had been applied.
    std::erase_if(steps, [](const MigrationStep& step) { return step.version == 80; });
    LogCapture log;
    const SchemaMigrator migrator(steps, &RemoteSchema::create);
    migrator.bringUpToDate(*account);
    // The second run starts at 79 and meets the same gap, so it must not add a record either.
    migrator.bringUpToDate(*account);
    EXPECT_EQ(versions(), QStringLiteral("78,79")) << "nothing past the missing step is ever recorded";
    EXPECT_TRUE(log.text().contains(QStringLiteral("Migration 80 is not available in this version; the schema stays at version 79")));
}

TEST_F(SchemaMigratorTest, ColumnStepOnAColumnThatExistsStillRecordsItsVersion)
{
    RemoteSchema::create(*account);
    record(70);
    LogCapture log;
    // runChain returns the version it reached, here the target. A step that finds its work already
    // done still counts as applied; otherwise the chain would stay at 70.
    EXPECT_EQ(SchemaMigrator().runChain(*account, 70), SchemaMigrator::kTargetVersion);
    EXPECT_EQ(versions(), versionsFrom(70));
    EXPECT_TRUE(log.text().contains(
        QStringLiteral("Migration 71: order_discount_percent column already exists in order_events, skipping")));
    EXPECT_TRUE(log.text().contains(
        QStringLiteral("Migration 71: Completed - added order_discount_percent column to order_events")));
}

// Step 72 is made to fail after it has changed a table. The test follows what is undone, where the
// chain stops, and how the next maintenance resumes.
TEST_F(SchemaMigratorTest, FailedStepLeavesItsVersionUnrecordedTheSchemaAsItWasAndRunsAgainLater)
{
    RemoteSchema::create(*account);
    record(70);
    auto steps = orvo::MigrationSteps::standard();
    bool broken = true;
    int laterRuns = 0;
    // The standard list begins with step 71, so index 1 is step 72 and index 2 is step 73. The
    // column is added before the throw, so its absence later proves that the step's transaction
    // was rolled back. The flag is captured by reference, so clearing it also repairs the copy of
    // the step held by the migrator.
    steps[1].work = [&](pqxx::dbtransaction& tx) {
        tx.exec0("ALTER TABLE public.expenses ADD COLUMN half_done TEXT");
        if (broken) throw std::runtime_error("step 72 broke");
    };
    steps[2].work = [&](pqxx::dbtransaction&) { ++laterRuns; };
    const SchemaMigrator migrator(steps, &RemoteSchema::create);

    LogCapture log;
    // Step 71 succeeds and is recorded, 72 fails, and the chain returns 71 as the last version
    // reached instead of throwing.
    EXPECT_EQ(migrator.runChain(*account, 70), 71);
    EXPECT_EQ(versions(), QStringLiteral("70,71"));
    EXPECT_FALSE(hasColumn("expenses", "half_done"));
    EXPECT_EQ(laterRuns, 0) << "later steps wait for the failed one";
    EXPECT_TRUE(log.text().contains(QStringLiteral("[ERROR] Migration 72: Error migrating expenses to UUID | error: step 72 broke")));

    broken = false;
    // The same migrator picks up at 72, which now commits its column, and goes on to the target.
    // The later step has run once in total because it was never reached the first time.
    migrator.bringUpToDate(*account);
    EXPECT_EQ(versions(), versionsFrom(70));
    EXPECT_TRUE(hasColumn("expenses", "half_done"));
    EXPECT_EQ(laterRuns, 1);
}

TEST_F(SchemaMigratorTest, UniquePairStep)
{
    RemoteSchema::create(*account);
    // The constraint has to go first, or the server would refuse the second of the two equal pairs
    // that the step is meant to stumble over.
    execute(*account, R"SQL(
        ALTER TABLE public.warehouse_stock DROP CONSTRAINT unique_warehouse_product;
        INSERT INTO warehouses (id, name, code) VALUES ('10000000-0000-0000-0000-000000000001', 'A', 'A');
        INSERT INTO products (id, name) VALUES ('20000000-0000-0000-0000-000000000001', 'p');
        INSERT INTO warehouse_stock (warehouse_id, product_id) VALUES
          ('10000000-0000-0000-0000-000000000001', '20000000-0000-0000-0000-000000000001'),
          ('10000000-0000-0000-0000-000000000001', '20000000-0000-0000-0000-000000000001');
    )SQL");
    // Recording 75 makes the step that adds the constraint the next one to run.
    record(75);
    SchemaMigrator().bringUpToDate(*account);
    EXPECT_EQ(SchemaMigrator::getSchemaVersion(*account), 75) << "duplicate pairs fail the step";

    // Both rows hold the same warehouse and product, so the physical row address is used to delete
    // exactly one of them.
    execute(*account, "DELETE FROM warehouse_stock WHERE ctid = (SELECT max(ctid) FROM warehouse_stock)");
    SchemaMigrator().bringUpToDate(*account);
    EXPECT_EQ(versions(), versionsFrom(75));
    EXPECT_EQ(queryNumber(*account, "SELECT count(*) FROM pg_constraint WHERE conname = 'unique_warehouse_product'"), 1);

    // Taking back the records above 75 makes the steps run again on a schema that already has the
    // constraint. The step must accept it as it is: one constraint afterwards, neither an error
    // nor a second one.
    execute(*account, "DELETE FROM public.schema_version WHERE version > 75");
    SchemaMigrator().bringUpToDate(*account);
    EXPECT_EQ(versions(), versionsFrom(75)) << "an existing constraint is kept and the step recorded";
    EXPECT_EQ(queryNumber(*account, "SELECT count(*) FROM pg_constraint WHERE conname = 'unique_warehouse_product'"), 1);
}

TEST_F(SchemaMigratorTest, DatabaseWithoutARecordIsCompletedAndRecordedAtTheCurrentVersion)
{
    // A creation that stopped half-way: the later tables are missing and nothing was recorded.
    RemoteSchema::create(*account);
    // CASCADE also removes what depends on these tables, such as foreign keys from others, so the
    // creation has to restore more than the four tables.
    execute(*account, "DROP TABLE public.task_contacts, public.tasks, public.calendars, public.subscriptions CASCADE");
    SchemaMigrator().bringUpToDate(*account);
    // A single record at the target shows that the creation completed the database and the chain
    // did not run, as it would have left one record per step. Integer product keys without a
    // record lead to the chain instead, as the test of older databases shows.
    EXPECT_EQ(versions(), QString::number(SchemaMigrator::kTargetVersion));
    EXPECT_EQ(queryNumber(*account, "SELECT count(*) FROM information_schema.tables WHERE table_schema = 'public' "
                                    "AND table_type = 'BASE TABLE'"), 40);

    // At the current version the creation runs again and repairs what is missing.
    execute(*account, "DROP VIEW public.product_stock_summary; DROP POLICY settings_update_own ON public.settings; "
                      "DROP TRIGGER trg_delivery_orders_update_stock_on_packed ON public.delivery_orders");
    SchemaMigrator().bringUpToDate(*account);
    // The repair adds no second version record.
    EXPECT_EQ(versions(), QString::number(SchemaMigrator::kTargetVersion));
    EXPECT_EQ(queryNumber(*account, "SELECT count(*) FROM pg_views WHERE viewname = 'product_stock_summary'"), 1);
    EXPECT_EQ(queryNumber(*account, "SELECT count(*) FROM pg_policies WHERE policyname = 'settings_update_own'"), 1);
    EXPECT_EQ(queryNumber(*account, "SELECT count(*) FROM pg_trigger WHERE tgname = 'trg_delivery_orders_update_stock_on_packed'"), 1);
}

// Counts how often the creation runs while the checksum of its texts or the objects in the
// database change between sign-ins.
TEST_F(SchemaMigratorTest, CreationRunsAgainOnlyWhenItsTextsChangedOrAnObjectItMadeIsGoneOrChanged)
{
    int runs = 0;
    // Runs one maintenance as a program with the given checksum would and returns the number of
    // creations, 0 or 1 here. The step list is empty, so only the creation can change the schema,
    // and a new migrator each time means the decision rests on what the database recorded.
    const auto migrate = [&](const char* checksum) {
        runs = 0;
        const SchemaMigrator migrator({}, [&](pqxx::connection& c) {
            ++runs;
            return RemoteSchema::create(c);
        }, QString::fromUtf8(checksum));
        migrator.bringUpToDate(*account);
        return runs;
    };
    // The empty database needs its first creation, which also stores "texts A" as the checksum
    // that the first cases compare with.
    ASSERT_EQ(migrate("texts A"), 1);
    EXPECT_EQ(versions(), QString::number(SchemaMigrator::kTargetVersion));

    struct Case {
        const char* what;
        const char* change;
        const char* checksum;
        int runs;
    };
    // The order matters: from the third case on the recorded checksum is "texts B", so each later
    // run is caused by the damaged object or the cleared record, not by new texts. A foreign table
    // causes no run because the creation did not make it.
    const Case cases[] = {
        {"nothing changed", "", "texts A", 0},
        {"a table of another tool added", "CREATE TABLE public.notes_of_another_tool (id INTEGER)", "texts A", 0},
        {"the program's texts changed", "", "texts B", 1},
        {"a policy dropped", "DROP POLICY settings_update_own ON public.settings", "texts B", 1},
        {"a trigger dropped", "DROP TRIGGER trg_delivery_orders_update_stock_on_packed ON public.delivery_orders",
         "texts B", 1},
        {"a trigger disabled", "ALTER TABLE public.products DISABLE TRIGGER trg_products_set_updated_at", "texts B", 1},
        {"a function body replaced",
         "CREATE OR REPLACE FUNCTION public.set_updated_at_when_changed() RETURNS trigger LANGUAGE plpgsql "
         "AS $$ BEGIN RETURN NEW; END $$",
         "texts B", 1},
        {"a column dropped", "ALTER TABLE public.invoice_lines DROP COLUMN notes", "texts B", 1},
        {"an index dropped", "DROP INDEX public.idx_products_updated", "texts B", 1},
        {"a view dropped", "DROP VIEW public.product_stock_summary", "texts B", 1},
        {"row security turned off", "ALTER TABLE public.products DISABLE ROW LEVEL SECURITY", "texts B", 1},
        {"the record of a program without checksums", "UPDATE public.schema_version SET creation_checksum = NULL, "
                                                      "creation_objects = NULL", "texts B", 1},
    };
    for (const Case& c : cases) {
        // An empty change means that only the checksum differs, or nothing at all, so no statement
        // is sent.
        if (*c.change) execute(*account, c.change);
        EXPECT_EQ(migrate(c.checksum), c.runs) << c.what;
        // The second call must find nothing to do. It shows that the run stored the new checksum
        // and the repaired objects, and it gives the next case a complete schema.
        EXPECT_EQ(migrate(c.checksum), 0) << c.what << ": the run is recorded";
        // However often the creation has run, there is still one version record.
        EXPECT_EQ(versions(), QString::number(SchemaMigrator::kTargetVersion)) << c.what;
    }
    EXPECT_EQ(queryNumber(*account, "SELECT count(*) FROM pg_policies WHERE policyname = 'settings_update_own'"), 1);
    // "O" is the state of a normally enabled trigger, so the one disabled above was switched on
    // again and not merely found present.
    EXPECT_EQ(queryText(*account, "SELECT tgenabled FROM pg_trigger WHERE tgname = 'trg_products_set_updated_at'"),
              QStringLiteral("O"));
    EXPECT_TRUE(hasColumn("invoice_lines", "notes"));
    EXPECT_EQ(queryText(*account, "SELECT relrowsecurity FROM pg_class WHERE oid = 'public.products'::regclass"),
              QStringLiteral("t"));

    // A step of the chain that records the current version records no creation.
    record(SchemaMigrator::kTargetVersion);
    // The newest record now carries the version without a checksum or object list, so the creation
    // runs once more and completes it; the next call then finds nothing to do.
    EXPECT_EQ(migrate("texts B"), 1);
    EXPECT_EQ(migrate("texts B"), 0);
}

// A function that runs with its owner's rights searches a caller's temporary
// objects last; an account made before says otherwise until its next
// maintenance, which keeps its rows.
TEST_F(SchemaMigratorTest, OwnersFunctionsSearchTemporaryObjectsLastAfterTheNextMaintenance)
{
    // Counts functions outside the system schemas that run with their owner's rights and whose
    // search_path does not end in pg_temp. A function without settings is counted too, since
    // unnest of a null array gives no rows. The $ in the pattern matters: pg_temp must come last,
    // not merely be present.
    const std::string unsafe =
        "SELECT count(*) FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace WHERE p.prosecdef "
        "AND n.nspname NOT LIKE 'pg\\_%' AND NOT EXISTS (SELECT 1 FROM unnest(p.proconfig) c "
        "WHERE c ~ '^search_path=.*pg_temp$')";
    SchemaMigrator().bringUpToDate(*account);
    // At least one such function must exist, or the zero expected next would prove nothing.
    ASSERT_GT(queryNumber(*account, "SELECT count(*) FROM pg_proc WHERE prosecdef AND proname = 'orvo_ensure_change_marks'"), 0);
    EXPECT_EQ(queryNumber(*account, unsafe), 0);

    // The shape an older program left, with its own texts' record.
    execute(*account, "ALTER FUNCTION public.orvo_ensure_change_marks(TEXT, TEXT) SET search_path = pg_catalog, public; "
                      "UPDATE public.schema_version SET creation_checksum = 'texts of an older program'; "
                      "INSERT INTO public.contacts (id, name) VALUES (gen_random_uuid(), 'kept')");
    // Only the altered function is found, so the query does recognise the older form.
    ASSERT_EQ(queryNumber(*account, unsafe), 1);
    // The version is already the target, so no step is due; the recorded checksum differs from the
    // program's texts, and that makes the creation run again and restore the function.
    SchemaMigrator().bringUpToDate(*account);
    EXPECT_EQ(queryNumber(*account, unsafe), 0);
    EXPECT_EQ(queryText(*account, "SELECT name FROM public.contacts"), QStringLiteral("kept"));
    // Still one record, and the contact added before is kept: the functions were renewed without
    // the tables being made anew.
    EXPECT_EQ(versions(), versionsFrom(SchemaMigrator::kTargetVersion));
}

TEST_F(SchemaMigratorTest, AccountAtTheCurrentVersionWithoutThePeopleSchemaGetsItAtTheNextSignIn)
{
    // Made by a release whose creation had no people-management schema.
    RemoteSchema::setPeopleSchemaStep([](pqxx::connection&) { return true; }, QStringLiteral("no hr"));
    SchemaMigrator().bringUpToDate(*account);
    // The step is static state shared by the whole process. The empty function brings the usual
    // one back; left out, the next maintenance and later tests in the same run would create no hr
    // schema.
    RemoteSchema::setPeopleSchemaStep({});
    ASSERT_EQ(versions(), QString::number(SchemaMigrator::kTargetVersion));
    ASSERT_EQ(queryNumber(*account, "SELECT count(*) FROM information_schema.tables WHERE table_schema = 'hr'"), 0);

    // The recorded version is already current, so this run shows that the version number alone
    // does not end the maintenance.
    SchemaMigrator().bringUpToDate(*account);
    EXPECT_EQ(queryNumber(*account, "SELECT count(*) FROM information_schema.tables WHERE table_schema = 'hr'"), 37);
    EXPECT_EQ(versions(), QString::number(SchemaMigrator::kTargetVersion));

    LogCapture log;
    // With the hr schema in place, another run reports the schema as complete.
    SchemaMigrator().bringUpToDate(*account);
    EXPECT_TRUE(log.text().contains(QStringLiteral("Schema is at the current version and complete")));
}

TEST_F(SchemaMigratorTest, CreationLeftIncompleteRunsAgain)
{
    // An optional part failed: the run is not recorded as the creation.
    int runs = 0;
    bool complete = false;
    // The creation reports whether all its parts succeeded. RemoteSchema::create stands first in
    // the expression, so it does its work even while the flag makes the result false.
    const SchemaMigrator migrator({}, [&](pqxx::connection& c) {
        ++runs;
        return RemoteSchema::create(c) && complete;
    }, QStringLiteral("texts"));
    migrator.bringUpToDate(*account);
    migrator.bringUpToDate(*account);
    // Both calls ran the creation: the version was recorded, but an incomplete result is not kept
    // as a finished creation.
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(versions(), QString::number(SchemaMigrator::kTargetVersion));
    complete = true;
    migrator.bringUpToDate(*account);
    migrator.bringUpToDate(*account);
    // The third call reports success and is remembered, so the fourth runs nothing: 2 + 1 + 0 = 3.
    EXPECT_EQ(runs, 3);
}

TEST_F(SchemaMigratorTest, OlderDatabasesTakeTheChainThenTheCreation)
{
    // Products of an early release under integer keys; nothing else yet.
    const char* products =
        "CREATE TABLE public.products (id SERIAL PRIMARY KEY, barcode TEXT, qr_code TEXT, name TEXT NOT NULL, "
        "price NUMERIC(18,6) NOT NULL DEFAULT 0, cost NUMERIC(18,6) NOT NULL DEFAULT 0, category TEXT NOT NULL DEFAULT '', "
        "subcategory TEXT, stock_qty INTEGER NOT NULL DEFAULT 0, is_active BOOLEAN NOT NULL DEFAULT true, "
        "vendor_ids JSONB NOT NULL DEFAULT '[]', image_b64 TEXT, is_recurring BOOLEAN NOT NULL DEFAULT false, "
        "type TEXT NOT NULL DEFAULT 'product', created_at TIMESTAMPTZ NOT NULL DEFAULT now(), "
        "updated_at TIMESTAMPTZ NOT NULL DEFAULT now(), deleted_at TIMESTAMPTZ); "
        "INSERT INTO public.products (name) VALUES ('tea'); ";
    // firstRecord is where the expected history begins. Without a record the chain starts from
    // version 0 and its first step writes 71; a database recorded at 70 keeps that row, so its
    // list begins with 70.
    struct Case {
        const char* name;
        std::string setup;
        int firstRecord;
    };
    const Case cases[] = {
        // No record and integer product keys: a database of an early release, at version 0.
        {"integer keys, no record", products, 71},
        {"recorded at 70", std::string(products) +
                               "CREATE TABLE public.schema_version (id BIGSERIAL PRIMARY KEY, version INTEGER NOT NULL, "
                               "applied_at TIMESTAMPTZ NOT NULL DEFAULT now()); "
                               "INSERT INTO public.schema_version (version) VALUES (70)",
         70},
    };
    for (const Case& c : cases) {
        // Each case gets a new database, as both setups create the same products table.
        const QString db = env.newDatabaseName(QStringLiteral("old"));
        env.createEmptyDatabase(db);
        auto old = env.connect(db);
        execute(*old, c.setup);
        SchemaMigrator().bringUpToDate(*old);
        EXPECT_EQ(queryText(*old, "SELECT string_agg(version::text, ',' ORDER BY id) FROM public.schema_version"),
                  versionsFrom(c.firstRecord)) << c.name;
        // The product had integer key 1. The chain gives it a UUID, keeps the former key in old_id
        // and leaves the name alone, hence "uuid 1 tea".
        EXPECT_EQ(queryText(*old, "SELECT data_type || ' ' || (SELECT old_id || ' ' || name FROM products) "
                                  "FROM information_schema.columns WHERE table_name = 'products' AND column_name = 'id'"),
                  QStringLiteral("uuid 1 tea")) << c.name << ": the creation's current forms run on UUID keys only";
        // The setup made only products, so the invoices and hr tables show that the creation ran
        // after the chain.
        EXPECT_EQ(queryNumber(*old, "SELECT count(*) FROM information_schema.tables WHERE table_name = 'invoices'"), 1) << c.name;
        EXPECT_EQ(queryNumber(*old, "SELECT count(*) FROM information_schema.tables WHERE table_schema = 'hr'"), 37) << c.name;
    }
}

TEST_F(SchemaMigratorTest, UnreadableVersionRunsNothing)
{
    // Counting it as version 0 would run the creation or every step over an unknown schema.
    execute(*account, "CREATE TABLE public.schema_version (id BIGSERIAL PRIMARY KEY, version TEXT NOT NULL); "
                      "INSERT INTO public.schema_version (version) VALUES ('seventy')");
    // The error must reach the caller, and the missing products table afterwards shows that
    // neither the creation nor a step went ahead.
    EXPECT_ANY_THROW(SchemaMigrator().bringUpToDate(*account));
    EXPECT_EQ(queryNumber(*account, "SELECT count(*) FROM information_schema.tables WHERE table_name = 'products'"), 0);
    // versions() casts to text, so it can read the bad value back and show that it was neither
    // replaced nor joined by another record.
    EXPECT_EQ(versions(), QStringLiteral("seventy"));
}

// A version above the program's own runs neither the chain nor the creation, so an older program
// does not alter a newer database. The test holds only while kTargetVersion is below 90.
TEST_F(SchemaMigratorTest, NewerDatabaseIsLeftAlone)
{
    record(90);
    SchemaMigrator().bringUpToDate(*account);
    EXPECT_EQ(versions(), QStringLiteral("90"));
    // The database was empty apart from the version record, so a products table would be the trace
    // of a creation.
    EXPECT_EQ(queryNumber(*account, "SELECT count(*) FROM information_schema.tables WHERE table_name = 'products'"), 0);
}

}  // namespace
