// The account schema built on a real, new database: every object, idempotence,
// the update stamp and the keys other clients rely on.
#include "app/services/remote/remote_schema.h"

#include "tests/services/remote/remote_test_env.h"

#include <QSet>

#include <gtest/gtest.h>
#include <pqxx/transaction>

using orvo::RemoteSchema;
using orvo::test::execute;
using orvo::test::LogCapture;
using orvo::test::queryNumber;
using orvo::test::queryText;
using orvo::test::RemoteTestEnv;

namespace {

const QStringList kTables = {
    "attendance_events", "attendance_records", "attendance_subjects", "calendars", "contacts", "delivery_orders", "event_subject_links",
    "expenses", "floors", "groups", "invoice_lines", "invoices", "order_events", "preparation_printers",
    "product_attribute_assignments", "product_attribute_groups", "product_attribute_options", "product_packages",
    "product_vendors", "products", "recurring_prices", "restaurant_tables", "schema_features", "sections", "settings",
    "student_attendance", "student_groups", "student_notes", "students", "subscriptions", "table_orders",
    "stock_counts", "task_contacts", "tasks", "transfer_order_lines", "transfer_orders", "warehouse_stock", "warehouses"};

const QStringList kUpdatedAtTables = {
    "products", "contacts", "groups", "product_vendors", "recurring_prices", "product_packages", "schema_features",
    "warehouses", "warehouse_stock", "transfer_orders", "transfer_order_lines", "settings", "invoices",
    "invoice_lines", "delivery_orders", "calendars", "tasks", "task_contacts", "order_events", "student_groups",
    "students", "attendance_events", "attendance_subjects", "event_subject_links", "attendance_records", "subscriptions",
    "expenses"};

QStringList column(pqxx::connection& c, const std::string& sql)
{
    pqxx::work tx(c);
    QStringList out;
    for (const auto& row : tx.exec(sql)) out << QString::fromUtf8(row[0].c_str());
    return out;
}

// Everything a second creation could change, as text: definitions, not oids.
QString schemaSnapshot(pqxx::connection& c)
{
    const char* queries[] = {
        "SELECT table_name || '.' || column_name || ' ' || data_type || ' ' || is_nullable || ' ' || "
        "coalesce(column_default, '') FROM information_schema.columns WHERE table_schema = 'public' ORDER BY 1",
        "SELECT conrelid::regclass || ' ' || conname || ' ' || pg_get_constraintdef(oid) FROM pg_constraint "
        "WHERE connamespace = 'public'::regnamespace ORDER BY 1",
        "SELECT indexdef FROM pg_indexes WHERE schemaname = 'public' ORDER BY 1",
        "SELECT pg_get_triggerdef(oid) FROM pg_trigger WHERE NOT tgisinternal ORDER BY 1",
        "SELECT tablename || ' ' || policyname || ' ' || cmd || ' ' || coalesce(qual, '') || ' ' || "
        "coalesce(with_check, '') FROM pg_policies WHERE schemaname = 'public' ORDER BY 1",
        "SELECT relname || ' ' || relrowsecurity FROM pg_class WHERE relnamespace = 'public'::regnamespace "
        "AND relkind = 'r' ORDER BY 1",
        "SELECT p.oid::regprocedure || ' ' || md5(p.prosrc) FROM pg_proc p WHERE pronamespace = 'public'::regnamespace "
        "ORDER BY 1",
        "SELECT viewname || ' ' || definition FROM pg_views WHERE schemaname = 'public' ORDER BY 1",
    };
    QString out;
    for (const char* q : queries) out += column(c, q).join(QLatin1Char('\n')) + QStringLiteral("\n--\n");
    return out;
}

class RemoteSchemaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(env.ready());
        db = env.newDatabaseName(QStringLiteral("schema"));
        env.createEmptyDatabase(db);
        account = env.connect(db);
    }
    void TearDown() override { RemoteSchema::setPeopleSchemaStep({}); }

    RemoteTestEnv env;
    QString db;
    std::unique_ptr<pqxx::connection> account;
};

TEST_F(RemoteSchemaTest, NewDatabaseGetsEveryObject)
{
    LogCapture log;
    RemoteSchema::create(*account);

    EXPECT_EQ(QSet<QString>(kTables.begin(), kTables.end()),
              [&] {
                  const auto t = column(*account, "SELECT table_name FROM information_schema.tables WHERE "
                                                  "table_schema = 'public' AND table_type = 'BASE TABLE'");
                  return QSet<QString>(t.begin(), t.end());
              }());
    const QStringList triggers = column(*account, "SELECT tgname FROM pg_trigger WHERE NOT tgisinternal");
    for (const QString& table : kUpdatedAtTables)
        EXPECT_TRUE(triggers.contains(QStringLiteral("trg_%1_set_updated_at").arg(table))) << table.toStdString();
    for (const char* name : {"trg_attendance_set_updated_at", "trg_invoice_lines_update_product_stock",
                             "trg_invoice_lines_update_warehouse_stock", "trg_transfer_order_lines_update_warehouse_stock",
                             "trg_transfer_orders_update_warehouse_stock", "trg_delivery_orders_update_stock_on_packed",
                             "trg_delivery_orders_update_warehouse_stock", "trg_recalculate_packages_on_stock_change"})
        EXPECT_TRUE(triggers.contains(QLatin1String(name))) << name;
    EXPECT_FALSE(triggers.contains(QStringLiteral("trg_student_notes_set_updated_at")));

    const QStringList functions = column(*account, "SELECT proname FROM pg_proc WHERE pronamespace = 'public'::regnamespace");
    for (const char* name : {"set_updated_at_when_changed", "ensure_warehouse_stock", "update_product_stock_from_invoice",
                             "update_warehouse_stock_from_invoice", "update_warehouse_stock_from_transfer_line",
                             "update_warehouse_stock_on_transfer_status", "update_product_stock_on_delivery_packed",
                             "update_warehouse_stock_on_delivery_packed", "recalculate_package_quantities",
                             "recalculate_packages_on_base_stock_change", "calculate_product_stock_by_id",
                             "calculate_product_stock"})
        EXPECT_TRUE(functions.contains(QLatin1String(name))) << name;
    EXPECT_EQ(column(*account, "SELECT viewname FROM pg_views WHERE schemaname = 'public' ORDER BY 1"),
              (QStringList{"product_packages_with_calculated_qty", "product_stock_summary"}));

    // Row-level security and the four admit-all policies on every table but student_notes.
    EXPECT_EQ(column(*account, "SELECT relname FROM pg_class WHERE relnamespace = 'public'::regnamespace "
                               "AND relkind = 'r' AND NOT relrowsecurity"),
              QStringList{"student_notes"});
    EXPECT_EQ(queryNumber(*account, "SELECT count(*) FROM pg_policies WHERE schemaname = 'public'"),
              4 * (kTables.size() - 1));
    EXPECT_EQ(queryNumber(*account, "SELECT count(*) FROM pg_policies WHERE schemaname = 'public' AND "
                                    "policyname = tablename || '_' || lower(cmd) || '_own' AND "
                                    "coalesce(qual, 'true') = 'true' AND coalesce(with_check, 'true') = 'true'"),
              4 * (kTables.size() - 1));

    const QStringList constraints = column(*account, "SELECT conname FROM pg_constraint");
    for (const char* name : {"fk_attendance_subjects_student_group", "fk_attendance_subjects_group",
                             "fk_invoices_subscription", "fk_subscriptions_student", "fk_calendars_group",
                             "products_barcode_unique_constraint", "contacts_phone_number_unique_constraint",
                             "unique_warehouse_product", "fk_settings_default_warehouse"})
        EXPECT_TRUE(constraints.contains(QLatin1String(name))) << name;
    EXPECT_FALSE(constraints.contains(QStringLiteral("fk_attendance_subjects_subscription")));
    EXPECT_FALSE(constraints.contains(QStringLiteral("fk_tasks_assigned_student")));
    EXPECT_EQ(queryText(*account, "SELECT data_type FROM information_schema.columns WHERE table_name = 'expenses' "
                                  "AND column_name = 'amount'"),
              QStringLiteral("double precision"));

    const QString logged = log.text();
    EXPECT_TRUE(logged.contains(QStringLiteral("All feature tables created successfully")));
    EXPECT_TRUE(logged.contains(QStringLiteral("Successfully created HR schema and tables for new user schema")));
    EXPECT_FALSE(logged.contains(QStringLiteral("[ERROR]")));
}

TEST_F(RemoteSchemaTest, SecondCreationChangesNothing)
{
    RemoteSchema::create(*account);
    execute(*account, "INSERT INTO contacts (id, name) VALUES (gen_random_uuid(), 'c'); "
                      "INSERT INTO products (name, price) VALUES ('p', 12345678.25); "
                      "INSERT INTO expenses (title, amount, category, date_time) VALUES ('rent', 12345678.91, 'x', now())");
    const QString before = schemaSnapshot(*account);
    const QString rowsBefore = queryText(*account, "SELECT string_agg(t::text, '|' ORDER BY t::text) FROM "
                                                   "(SELECT to_jsonb(p) AS t FROM products p UNION ALL "
                                                   "SELECT to_jsonb(e) FROM expenses e) x");
    LogCapture log;
    RemoteSchema::create(*account);
    EXPECT_EQ(schemaSnapshot(*account), before);
    EXPECT_EQ(queryText(*account, "SELECT string_agg(t::text, '|' ORDER BY t::text) FROM "
                                  "(SELECT to_jsonb(p) AS t FROM products p UNION ALL "
                                  "SELECT to_jsonb(e) FROM expenses e) x"),
              rowsBefore);
    EXPECT_FALSE(log.text().contains(QStringLiteral("[ERROR]"))) << log.text().toStdString();
    EXPECT_EQ(queryText(*account, "SELECT amount FROM expenses"), QStringLiteral("12345678.91"));
}

TEST_F(RemoteSchemaTest, UpdatedAtMovesOnlyWithARealChange)
{
    RemoteSchema::create(*account);
    execute(*account, "INSERT INTO contacts (id, name, updated_at) "
                      "VALUES ('00000000-0000-0000-0000-000000000001', 'c', '2000-01-01T00:00:00Z')");
    struct Case {
        const char* update;
        bool moves;
    };
    const Case cases[] = {
        {"UPDATE contacts SET name = 'c'", false},
        {"UPDATE contacts SET updated_at = now()", false},
        {"UPDATE contacts SET name = name, updated_at = '1990-01-01T00:00:00Z'", false},
        {"UPDATE contacts SET phone_number = '123'", true},
        {"UPDATE contacts SET deleted_at = now()", true},
    };
    for (const Case& c : cases) {
        execute(*account, "UPDATE contacts SET updated_at = updated_at");  // no-op keeps the stamp
        const QString before = queryText(*account, "SELECT updated_at FROM contacts");
        execute(*account, c.update);
        const QString after = queryText(*account, "SELECT updated_at FROM contacts");
        if (c.moves) {
            EXPECT_NE(after, before) << c.update;
            EXPECT_EQ(queryNumber(*account, "SELECT (abs(extract(epoch FROM updated_at - now())) < 60)::int FROM contacts"), 1)
                << c.update;
        } else {
            EXPECT_EQ(after, before) << c.update;
        }
    }
}

TEST_F(RemoteSchemaTest, KeysRefuseWhatTheyShould)
{
    RemoteSchema::create(*account);
    execute(*account, R"SQL(
        INSERT INTO warehouses (id, name, code, is_default) VALUES ('10000000-0000-0000-0000-000000000001', 'A', 'A', true);
        INSERT INTO products (id, name, barcode) VALUES ('20000000-0000-0000-0000-000000000001', 'p1', 'B1');
        INSERT INTO products (id, name) VALUES ('20000000-0000-0000-0000-000000000002', 'nobar');
        INSERT INTO invoices (id, order_type) VALUES (1, 'quotation');
        INSERT INTO delivery_orders (invoice_id) VALUES (1);
    )SQL");
    struct Case {
        const char* name;
        const char* sql;
        bool accepted;
    };
    const Case cases[] = {
        {"second live default warehouse", "INSERT INTO warehouses (name, code, is_default) VALUES ('B', 'B', true)", false},
        {"duplicate barcode", "INSERT INTO products (name, barcode) VALUES ('p2', 'B1')", false},
        {"same name without barcode", "INSERT INTO products (name) VALUES ('nobar')", false},
        {"same name with another barcode", "INSERT INTO products (name, barcode) VALUES ('p1', 'B2')", true},
        {"negative line price", "INSERT INTO invoice_lines (invoice_id, product_name, price) VALUES (1, 'x', -1)", false},
        {"negative line quantity", "INSERT INTO invoice_lines (invoice_id, product_name, quantity) VALUES (1, 'x', -1)", true},
        {"package of zero items",
         "INSERT INTO product_packages (package_product_id, base_product_id, quantity) VALUES "
         "('20000000-0000-0000-0000-000000000002', '20000000-0000-0000-0000-000000000001', 0)", false},
        {"second delivery of a document", "INSERT INTO delivery_orders (invoice_id) VALUES (1)", false},
        {"stock row without id",
         "INSERT INTO warehouse_stock (warehouse_id, product_id) VALUES "
         "('10000000-0000-0000-0000-000000000001', '20000000-0000-0000-0000-000000000002')", true},
        {"second stock row of a pair",
         "INSERT INTO warehouse_stock (warehouse_id, product_id) VALUES "
         "('10000000-0000-0000-0000-000000000001', '20000000-0000-0000-0000-000000000002')", false},
        {"deleting a warehouse a document names",
         "UPDATE invoices SET warehouse_id = '10000000-0000-0000-0000-000000000001'; "
         "DELETE FROM warehouses WHERE code = 'A'", false},
    };
    for (const Case& c : cases) {
        bool accepted = true;
        try {
            execute(*account, c.sql);
        } catch (const pqxx::sql_error&) {
            accepted = false;
        }
        EXPECT_EQ(accepted, c.accepted) << c.name;
    }
    execute(*account, "INSERT INTO settings (company_name) VALUES ('Shop')");
    EXPECT_EQ(queryText(*account, "SELECT main_currency || ' ' || exchange_rate::float8 || ' ' || "
                                  "tax_percentage::float8 || ' ' || label_ratio FROM settings"),
              QStringLiteral("USD 1 10 52:26"));
}

TEST_F(RemoteSchemaTest, PeopleSchemaStepRunsLastAndItsFailureIsOnlyAWarning)
{
    QStringList seen;
    RemoteSchema::setPeopleSchemaStep([&](pqxx::connection& c) {
        seen << QStringLiteral("step");
        pqxx::work tx(c);
        tx.exec0("CREATE SCHEMA IF NOT EXISTS hr");
        tx.exec0("CREATE TABLE IF NOT EXISTS hr.people (id BIGSERIAL PRIMARY KEY, contact_id UUID REFERENCES public.contacts (id))");
        tx.commit();
        return true;
    });
    EXPECT_TRUE(RemoteSchema::create(*account));
    EXPECT_EQ(seen, QStringList{"step"});
    EXPECT_EQ(queryNumber(*account, "SELECT count(*) FROM information_schema.tables WHERE table_schema = 'hr'"), 1);

    RemoteSchema::setPeopleSchemaStep([](pqxx::connection&) -> bool { throw std::runtime_error("hr broke"); });
    LogCapture log;
    bool complete = true;
    EXPECT_NO_THROW(complete = RemoteSchema::create(*account));
    EXPECT_FALSE(complete) << "a run without the people schema is not a complete one";
    EXPECT_TRUE(log.text().contains(QStringLiteral("[WARN] Error creating HR schema for new user schema: hr broke")));
}

TEST(RemoteSchemaChecksum, FollowsThePeopleStepAndItsFingerprint)
{
    const QString standard = RemoteSchema::checksum();
    EXPECT_EQ(standard.size(), 64);
    EXPECT_EQ(RemoteSchema::checksum(), standard);

    RemoteSchema::setPeopleSchemaStep([](pqxx::connection&) { return true; });
    const QString withStep = RemoteSchema::checksum();
    RemoteSchema::setPeopleSchemaStep([](pqxx::connection&) { return true; }, QStringLiteral("CREATE TABLE hr.people (...)"));
    const QString withTexts = RemoteSchema::checksum();
    RemoteSchema::setPeopleSchemaStep({});
    EXPECT_EQ(QSet<QString>({standard, withStep, withTexts}).size(), 3);
    EXPECT_EQ(RemoteSchema::checksum(), standard);
}

TEST_F(RemoteSchemaTest, FailingRequiredPartStopsTheCreationAndLeavesNothingHalfMade)
{
    // A table of ours made elsewhere with other columns: the warehouses part cannot index it.
    execute(*account, "CREATE TABLE public.warehouses (id INTEGER PRIMARY KEY)");
    LogCapture log;
    EXPECT_ANY_THROW(RemoteSchema::create(*account));
    EXPECT_TRUE(log.text().contains(QStringLiteral("[ERROR] Error creating warehouses table")));
    EXPECT_EQ(queryNumber(*account, "SELECT count(*) FROM pg_indexes WHERE tablename = 'warehouses'"), 1)
        << "the failed part rolled back whole: only the primary key is there";
    EXPECT_EQ(queryNumber(*account, "SELECT count(*) FROM information_schema.tables WHERE table_name = 'warehouse_stock'"), 0)
        << "later parts did not run";
    EXPECT_EQ(queryNumber(*account, "SELECT count(*) FROM information_schema.tables WHERE table_name = 'products'"), 1)
        << "earlier parts stay";
}

}  // namespace
