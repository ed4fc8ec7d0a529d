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
    "stock_counts", "sync_history", "task_contacts", "tasks", "transfer_order_lines", "transfer_orders", "warehouse_stock",
    "warehouses"};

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

// What a delete or a second row does to the rows that name it: each step is
// refused or taken, and what it leaves behind is read back.
TEST_F(RemoteSchemaTest, DeletesAndSecondRowsFollowTheirKeys)
{
    RemoteSchema::create(*account);
    execute(*account, R"SQL(
        INSERT INTO contacts (id, name, username) VALUES ('30000000-0000-0000-0000-000000000001', 'Ann', 'ann'),
          ('30000000-0000-0000-0000-000000000002', 'Ben', NULL);
        INSERT INTO products (id, name, barcode) VALUES ('20000000-0000-0000-0000-000000000001', 'p1', 'B1'),
          ('20000000-0000-0000-0000-000000000002', 'p2', 'B2'), ('20000000-0000-0000-0000-000000000003', 'p3', 'B3');
        INSERT INTO warehouses (id, name, code, is_default) VALUES ('10000000-0000-0000-0000-000000000001', 'A', 'A', true),
          ('10000000-0000-0000-0000-000000000002', 'B', 'B', false);
        INSERT INTO product_vendors (product_id, contact_id) VALUES
          ('20000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000002');
        INSERT INTO recurring_prices (product_id, period_value, price_list, price) VALUES
          ('20000000-0000-0000-0000-000000000001', 1, 'std', 5);
        INSERT INTO invoices (id, customer_id) VALUES (1, '30000000-0000-0000-0000-000000000002'), (2, NULL);
        INSERT INTO invoices (id, original_invoice_id) VALUES (3, 2);
        INSERT INTO invoice_lines (invoice_id, product_id, product_name) VALUES
          (1, '20000000-0000-0000-0000-000000000001', 'p1');
        INSERT INTO delivery_orders (invoice_id) VALUES (1);
        INSERT INTO floors (id, name) VALUES ('40000000-0000-0000-0000-000000000001', 'ground');
        INSERT INTO sections (id, floor_id, name) VALUES
          ('40000000-0000-0000-0000-000000000002', '40000000-0000-0000-0000-000000000001', 'hall');
        INSERT INTO restaurant_tables (id, section_id, name) VALUES
          ('40000000-0000-0000-0000-000000000003', '40000000-0000-0000-0000-000000000002', 't1');
        INSERT INTO table_orders (id, table_id, invoice_id) VALUES
          ('40000000-0000-0000-0000-000000000004', '40000000-0000-0000-0000-000000000003', 1);
        INSERT INTO transfer_orders (id, transfer_number, source_warehouse_id, destination_warehouse_id) VALUES
          ('50000000-0000-0000-0000-000000000001', 'T1', '10000000-0000-0000-0000-000000000001',
           '10000000-0000-0000-0000-000000000002');
        INSERT INTO transfer_order_lines (transfer_order_id, product_id, quantity) VALUES
          ('50000000-0000-0000-0000-000000000001', '20000000-0000-0000-0000-000000000002', 1);
        INSERT INTO student_groups (id, name) VALUES (1, 'class');
        INSERT INTO students (id, first_name, last_name, date_of_birth, parent_name, parent_phone,
          emergency_contact_name, emergency_contact_phone, class_group_id) VALUES
          (1, 'Sam', 'S', now(), 'P', '1', 'E', '2', 1), (2, 'Tia', 'T', now(), 'P', '1', 'E', '2', NULL);
        INSERT INTO student_attendance (student_id, attendance_date) VALUES (2, '2026-01-05');
        INSERT INTO subscriptions (id, customer_id, product_id, start_date, student_id) VALUES
          (1, '30000000-0000-0000-0000-000000000001', '20000000-0000-0000-0000-000000000003', now(), 1);
        UPDATE invoices SET subscription_id = 1 WHERE id = 2;
        INSERT INTO calendars (id, name, group_id) VALUES (1, 'cal', 1), (2, 'free', NULL);
        INSERT INTO tasks (id, title, description, task_date_time, calendar_id) VALUES (1, 't', 'd', now(), 2);
        INSERT INTO task_contacts (task_id, contact_id) VALUES (1, '30000000-0000-0000-0000-000000000002');
        INSERT INTO settings (company_name, default_warehouse_id) VALUES ('Shop', '10000000-0000-0000-0000-000000000002');
        INSERT INTO schema_features (feature_name) VALUES ('warehouse');
    )SQL");
    struct Case {
        const char* what;
        const char* sql;
        bool taken;
        const char* check;  // read after the step
        const char* expected;
    };
    const Case cases[] = {
        {"a second contact of one user name", "INSERT INTO contacts (id, name, username) VALUES (gen_random_uuid(), 'x', 'ann')",
         false, "SELECT count(*) FROM contacts", "2"},
        {"a second link of a product to one vendor",
         "INSERT INTO product_vendors (product_id, contact_id) VALUES ('20000000-0000-0000-0000-000000000001', "
         "'30000000-0000-0000-0000-000000000002')", false, "SELECT count(*) FROM product_vendors", "1"},
        {"two prices without a session limit",
         "INSERT INTO recurring_prices (product_id, period_value, price_list, price) VALUES "
         "('20000000-0000-0000-0000-000000000001', 1, 'std', 6)", true, "SELECT count(*) FROM recurring_prices", "2"},
        {"a second warehouse of one code",
         "INSERT INTO warehouses (name, code) VALUES ('again', 'A')", false, "SELECT count(*) FROM warehouses", "2"},
        {"a new default once the old one is soft-deleted",
         "UPDATE warehouses SET deleted_at = now() WHERE code = 'A'; "
         "INSERT INTO warehouses (name, code, is_default) VALUES ('C', 'C', true)",
         true, "SELECT count(*) FROM warehouses WHERE is_default", "2"},
        {"a second feature row of one name", "INSERT INTO schema_features (feature_name) VALUES ('warehouse')", false,
         "SELECT count(*) FROM schema_features", "1"},
        {"a second link of a task to one contact",
         "INSERT INTO task_contacts (task_id, contact_id) VALUES (1, '30000000-0000-0000-0000-000000000002')", false,
         "SELECT count(*) FROM task_contacts", "1"},
        {"deleting the settings' default warehouse",
         "DELETE FROM warehouses WHERE code = 'B'", false, "SELECT count(*) FROM warehouses WHERE code = 'B'", "1"},
        {"deleting a product a transfer line names",
         "DELETE FROM products WHERE barcode = 'B2'", false, "SELECT count(*) FROM products WHERE barcode = 'B2'", "1"},
        {"deleting a product a subscription names",
         "DELETE FROM products WHERE barcode = 'B3'", false, "SELECT count(*) FROM products WHERE barcode = 'B3'", "1"},
        {"deleting a student a subscription names", "DELETE FROM students WHERE id = 1", false,
         "SELECT count(*) FROM students", "2"},
        {"deleting a student group a calendar names", "DELETE FROM student_groups WHERE id = 1", false,
         "SELECT count(*) FROM student_groups", "1"},
        {"deleting a document a return names", "DELETE FROM invoices WHERE id = 2", false,
         "SELECT count(*) FROM invoices", "3"},
        {"deleting a product", "DELETE FROM products WHERE barcode = 'B1'", true,
         "SELECT (SELECT count(*) FROM product_vendors) || ' ' || (SELECT count(*) FROM recurring_prices) || ' ' || "
         "(SELECT count(*) FROM invoice_lines WHERE product_id IS NULL AND product_name = 'p1')", "0 0 1"},
        {"deleting a contact", "DELETE FROM contacts WHERE name = 'Ben'", true,
         "SELECT (SELECT count(*) FROM invoices WHERE id = 1 AND customer_id IS NULL) || ' ' || "
         "(SELECT count(*) FROM task_contacts)", "1 0"},
        {"deleting a calendar", "DELETE FROM calendars WHERE id = 2", true,
         "SELECT count(*) FROM tasks WHERE calendar_id IS NULL", "1"},
        {"deleting a subscription", "DELETE FROM subscriptions WHERE id = 1", true,
         "SELECT count(*) FROM invoices WHERE id = 2 AND subscription_id IS NULL", "1"},
        {"deleting a student", "DELETE FROM students WHERE id = 2", true, "SELECT count(*) FROM student_attendance", "0"},
        {"deleting a document", "DELETE FROM invoices WHERE id = 1", true,
         "SELECT (SELECT count(*) FROM invoice_lines) || ' ' || (SELECT count(*) FROM delivery_orders) || ' ' || "
         "(SELECT count(*) FROM table_orders)", "0 0 0"},
        {"deleting a floor", "DELETE FROM floors", true,
         "SELECT (SELECT count(*) FROM sections) || ' ' || (SELECT count(*) FROM restaurant_tables)", "0 0"},
        {"deleting a transfer order", "DELETE FROM transfer_orders", true, "SELECT count(*) FROM transfer_order_lines", "0"},
    };
    for (const Case& c : cases) {
        bool taken = true;
        try {
            execute(*account, c.sql);
        } catch (const pqxx::sql_error&) {
            taken = false;
        }
        EXPECT_EQ(taken, c.taken) << c.what;
        EXPECT_EQ(queryText(*account, c.check).toStdString(), c.expected) << c.what;
    }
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
