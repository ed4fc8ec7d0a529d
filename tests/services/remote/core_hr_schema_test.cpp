// The people-management schema on a real account database: what a new
// account gets, the rules its keys enforce, the type guards, and what a
// failure leaves behind.
#include "app/services/remote/core_hr_schema.h"

#include "app/services/remote/remote_schema.h"
#include "tests/services/remote/remote_test_env.h"

#include <gtest/gtest.h>
#include <pqxx/transaction>

using orvo::CoreHrSchema;
using orvo::RemoteSchema;
using orvo::test::execute;
using orvo::test::LogCapture;
using orvo::test::queryNumber;
using orvo::test::queryText;
using orvo::test::RemoteTestEnv;

namespace {

// Every definition in schema hr as text, for comparing two runs.
QString hrSnapshot(pqxx::connection& c)
{
    return queryText(c, R"SQL(
        SELECT string_agg(line, E'\n' ORDER BY line) FROM (
          SELECT table_name || '.' || column_name || ' ' || data_type || ' ' || is_nullable || ' ' ||
                 coalesce(column_default, '') AS line
            FROM information_schema.columns WHERE table_schema = 'hr'
          UNION ALL SELECT conrelid::regclass || ' ' || conname || ' ' || pg_get_constraintdef(oid)
            FROM pg_constraint WHERE connamespace = 'hr'::regnamespace
          UNION ALL SELECT indexdef FROM pg_indexes WHERE schemaname = 'hr'
          UNION ALL SELECT pg_get_triggerdef(t.oid) FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid
            WHERE c.relnamespace = 'hr'::regnamespace AND NOT t.tgisinternal
          UNION ALL SELECT tablename || ' ' || policyname || ' ' || cmd || ' ' || coalesce(qual, '') || ' ' ||
                 coalesce(with_check, '') FROM pg_policies WHERE schemaname = 'hr'
          UNION ALL SELECT relname || ' ' || relrowsecurity FROM pg_class
            WHERE relnamespace = 'hr'::regnamespace AND relkind = 'r') all_lines)SQL");
}

class CoreHrSchemaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(env.ready());
        const QString db = env.newDatabaseName(QStringLiteral("hr"));
        env.createEmptyDatabase(db);
        account = env.connect(db);
    }
    // The public conventions the hr schema needs, without the public tables.
    void publicBasics(bool withContacts)
    {
        execute(*account, std::string(RemoteSchema::script(RemoteSchema::parts().front()).toStdString()));
        if (withContacts) execute(*account, "CREATE TABLE public.contacts (id UUID PRIMARY KEY, name TEXT)");
    }
    long long count(const std::string& sql) { return queryNumber(*account, sql); }
    bool accepted(const std::string& sql)
    {
        try {
            execute(*account, sql);
            return true;
        } catch (const pqxx::sql_error&) {
            return false;
        }
    }

    RemoteTestEnv env;
    std::unique_ptr<pqxx::connection> account;
};

TEST_F(CoreHrSchemaTest, NewAccountGetsTheWholeSchemaAndASecondRunChangesNothing)
{
    LogCapture log;
    ASSERT_TRUE(RemoteSchema::create(*account));

    EXPECT_EQ(count("SELECT count(*) FROM information_schema.tables WHERE table_schema = 'hr' "
                    "AND table_type = 'BASE TABLE'"), 37);
    EXPECT_EQ(queryText(*account, "SELECT string_agg(table_name, ',' ORDER BY table_name) FROM information_schema.tables "
                                  "WHERE table_schema = 'hr'"),
              [] {
                  QStringList sorted = CoreHrSchema::tables();
                  sorted.sort();
                  return sorted.join(QLatin1Char(','));
              }());
    EXPECT_EQ(count("SELECT count(*) FROM pg_indexes WHERE schemaname = 'hr' AND indexname LIKE 'idx\\_%'"), 99);
    // Codes are unique among live rows only: a deleted row's code is free.
    execute(*account, "INSERT INTO hr.jobs (title, job_code, deleted_at) VALUES ('old', 'J-1', now()); "
                      "INSERT INTO hr.jobs (title, job_code) VALUES ('new', 'J-1')");
    EXPECT_ANY_THROW(execute(*account, "INSERT INTO hr.jobs (title, job_code) VALUES ('twin', 'J-1')"));
    execute(*account, "DELETE FROM hr.jobs");
    EXPECT_EQ(count("SELECT count(*) FROM pg_constraint WHERE connamespace = 'hr'::regnamespace AND contype = 'f' "
                    "AND conname LIKE 'fk\\_%'"), 61);
    EXPECT_EQ(count("SELECT count(*) FROM pg_constraint WHERE connamespace = 'hr'::regnamespace AND contype = 'f' "
                    "AND conname NOT LIKE 'fk\\_%'"), 32) << "the inline references stay beside the named ones";
    EXPECT_EQ(count("SELECT count(*) FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
                    "WHERE c.relnamespace = 'hr'::regnamespace AND t.tgname = 'trg_' || c.relname || '_set_updated_at'"), 30);
    EXPECT_EQ(count("SELECT count(*) FROM pg_class WHERE relnamespace = 'hr'::regnamespace AND relkind = 'r' "
                    "AND relrowsecurity"), 25);
    EXPECT_EQ(count("SELECT count(*) FROM pg_policies WHERE schemaname = 'hr' AND policyname = tablename || '_' || lower(cmd) "
                    "AND coalesce(qual, 'true') = 'true' AND coalesce(with_check, 'true') = 'true'"), 100);
    EXPECT_EQ(count("SELECT count(*) FROM pg_class WHERE relnamespace = 'hr'::regnamespace AND relkind = 'r' "
                    "AND relname IN ('goals', 'skills', 'talent_pools') AND relrowsecurity"), 0);
    EXPECT_EQ(queryText(*account, "SELECT string_agg(DISTINCT data_type, ',') FROM information_schema.columns "
                                  "WHERE table_schema = 'hr' AND column_name IN ('base_salary', 'salary', 'gross_pay', "
                                  "'net_pay', 'total_taxes', 'total_deductions', 'employee_contribution', "
                                  "'employer_contribution')"),
              QStringLiteral("double precision"));
    EXPECT_TRUE(log.text().contains(QStringLiteral("Successfully applied HR schema to PostgreSQL")));
    EXPECT_TRUE(log.text().contains(QStringLiteral("Created talent_pools table in PostgreSQL")));
    EXPECT_FALSE(log.text().contains(QStringLiteral("[WARN]")));

    const QString before = hrSnapshot(*account);
    EXPECT_TRUE(CoreHrSchema::applyPostgres(*account));
    EXPECT_EQ(hrSnapshot(*account), before);
}

TEST_F(CoreHrSchemaTest, KeysDefaultsAndDeleteRules)
{
    ASSERT_TRUE(RemoteSchema::create(*account));
    execute(*account, R"SQL(
        INSERT INTO hr.employees (id, first_name, last_name, base_salary) VALUES
          ('e0000000-0000-0000-0000-000000000001', 'Ann', 'A', 123456789.23),
          ('e0000000-0000-0000-0000-000000000002', 'Bob', 'B', NULL),
          ('e0000000-0000-0000-0000-000000000003', 'Cy', 'C', NULL);
        INSERT INTO hr.leave_types (id, code, name) VALUES ('10000000-0000-0000-0000-000000000001', 'AL', 'Annual');
        INSERT INTO hr.leave_balances (employee_id, leave_type_id) VALUES
          ('e0000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001');
        INSERT INTO hr.leave_requests (employee_id, leave_type_id, start_date, end_date, days_requested) VALUES
          ('e0000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001', now(), now(), 1.5);
        INSERT INTO hr.timesheets (id, employee_id, week_start_date, approver_id) VALUES
          ('20000000-0000-0000-0000-000000000001', 'e0000000-0000-0000-0000-000000000001', now(),
           'e0000000-0000-0000-0000-000000000002');
        INSERT INTO hr.time_entries (timesheet_id, date, hours) VALUES ('20000000-0000-0000-0000-000000000001', now(), 7.5);
        INSERT INTO hr.review_cycles (id, name, cycle_type, start_date, end_date, review_period_start, review_period_end)
          VALUES ('30000000-0000-0000-0000-000000000001', 'Y', 'annual', now(), now(), now(), now());
        INSERT INTO hr.reviews (employee_id, review_cycle_id, reviewer_id, review_type) VALUES
          ('e0000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000001',
           'e0000000-0000-0000-0000-000000000003', 'annual');
        INSERT INTO hr.skills (name) VALUES ('welding');
        INSERT INTO hr.payroll_exports (employee_id, pay_period_start, pay_period_end, vendor_name, export_format) VALUES
          ('e0000000-0000-0000-0000-000000000001', now(), now(), 'v', 'csv');
    )SQL");
    EXPECT_EQ(queryText(*account, "SELECT base_salary FROM hr.employees WHERE first_name = 'Ann'"),
              QStringLiteral("123456789.23"));
    EXPECT_EQ(queryText(*account, "SELECT (SELECT status FROM hr.payroll_exports) || ' ' || (SELECT status FROM hr.timesheets) "
                                  "|| ' ' || (SELECT status FROM hr.leave_requests) || ' ' || "
                                  "(SELECT balance || '/' || accrued || '/' || used FROM hr.leave_balances)"),
              QStringLiteral("pending draft pending 0/0/0"));

    struct Case {
        const char* what;
        const char* sql;
        bool accepted;
    };
    const Case cases[] = {
        {"second balance of the pair", "INSERT INTO hr.leave_balances (employee_id, leave_type_id) VALUES "
                                       "('e0000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001')",
         false},
        {"second live skill of a name", "INSERT INTO hr.skills (name) VALUES ('welding')", false},
        {"the name again once the first is deleted",
         "UPDATE hr.skills SET deleted_at = now(); INSERT INTO hr.skills (name) VALUES ('welding')", true},
        {"deleting a reviewer still named by a review", "DELETE FROM hr.employees WHERE first_name = 'Cy'", false},
        {"an employee tied to a contact that does not exist",
         "INSERT INTO hr.employees (first_name, last_name, contact_id) VALUES ('X', 'Y', gen_random_uuid())", false},
        {"deleting the approver of a timesheet", "DELETE FROM hr.employees WHERE first_name = 'Bob'", true},
    };
    for (const Case& c : cases) EXPECT_EQ(accepted(c.sql), c.accepted) << c.what;
    EXPECT_EQ(queryText(*account, "SELECT coalesce(approver_id::text, 'empty') FROM hr.timesheets"), QStringLiteral("empty"));

    execute(*account, "DELETE FROM hr.reviews; DELETE FROM hr.employees WHERE first_name = 'Ann'");
    EXPECT_EQ(count("SELECT (SELECT count(*) FROM hr.leave_balances) + (SELECT count(*) FROM hr.leave_requests) + "
                    "(SELECT count(*) FROM hr.timesheets) + (SELECT count(*) FROM hr.time_entries) + "
                    "(SELECT count(*) FROM hr.payroll_exports)"), 0) << "an employee's records go with the employee";
}

TEST_F(CoreHrSchemaTest, TypeGuardsSkipKeysBetweenUuidAndIntegerColumns)
{
    publicBasics(false);
    // An hr schema of an older release: positions keyed by integers.
    execute(*account, "CREATE SCHEMA hr; CREATE TABLE hr.positions (id SERIAL PRIMARY KEY, position_code TEXT, "
                      "status TEXT, job_id UUID, department_id UUID, current_employee_id UUID, budget_owner_id UUID, "
                      "created_at TIMESTAMPTZ NOT NULL DEFAULT now(), updated_at TIMESTAMPTZ, deleted_at TIMESTAMPTZ); "
                      "CREATE TABLE hr.succession_plans (id UUID PRIMARY KEY DEFAULT gen_random_uuid(), "
                      "position_id INTEGER NOT NULL REFERENCES hr.positions (id), candidate_id UUID NOT NULL, "
                      "status TEXT, readiness_score REAL)");
    LogCapture log;
    EXPECT_TRUE(CoreHrSchema::applyPostgres(*account));
    const QString logged = log.text();
    EXPECT_FALSE(logged.contains(QStringLiteral("Skipping fk_employees_contact"))) << "no contacts table: skipped silently";
    for (const char* line : {"Skipping fk_employee_job_history_position constraint - positions.id=INTEGER, "
                             "employee_job_history.position_id=UUID",
                             "Skipping fk_job_requisitions_position constraint - positions.id=INTEGER, "
                             "job_requisitions.position_id=UUID",
                             "Skipping fk_succession_plans_position constraint - positions.id=INTEGER, "
                             "succession_plans.position_id=INTEGER"})
        EXPECT_TRUE(logged.contains(QString::fromUtf8(line))) << line;
    EXPECT_EQ(count("SELECT count(*) FROM pg_constraint WHERE contype = 'f' AND conname LIKE 'fk\\_%'"), 57);
    EXPECT_EQ(count("SELECT count(*) FROM pg_constraint WHERE conname = 'fk_positions_job'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM information_schema.tables WHERE table_schema = 'hr'"), 37);

    execute(*account, "CREATE TABLE public.contacts (id INTEGER PRIMARY KEY)");
    LogCapture again;
    EXPECT_TRUE(CoreHrSchema::applyPostgres(*account));
    EXPECT_TRUE(again.text().contains(QStringLiteral("Skipping fk_employees_contact constraint - contacts.id is not UUID yet")));
}

TEST_F(CoreHrSchemaTest, FailedKeyLeavesTheSchemaAsItWasAndABlockedIndexCostsOnlyItself)
{
    publicBasics(true);
    // Rows of an earlier run that a named key refuses: an event of an employee that is gone.
    execute(*account, "CREATE SCHEMA hr; CREATE TABLE hr.hr_events (id UUID PRIMARY KEY DEFAULT gen_random_uuid(), "
                      "event_type TEXT NOT NULL, employee_id UUID NOT NULL, \"timestamp\" TIMESTAMPTZ); "
                      "INSERT INTO hr.hr_events (event_type, employee_id) VALUES ('hired', gen_random_uuid())");
    LogCapture log;
    EXPECT_ANY_THROW((void)CoreHrSchema::applyPostgres(*account));
    EXPECT_TRUE(log.text().contains(QStringLiteral("[ERROR] Error adding foreign key constraints to HR tables")));
    EXPECT_TRUE(log.text().contains(QStringLiteral("[ERROR] Error applying HR schema to PostgreSQL")));
    EXPECT_EQ(count("SELECT count(*) FROM information_schema.tables WHERE table_schema = 'hr'"), 1)
        << "nothing of the failed run stays";
    EXPECT_EQ(count("SELECT count(*) FROM hr.hr_events"), 1) << "the rows stay";

    // Without the refused row, duplicate employee numbers only cost their unique index.
    execute(*account, "DELETE FROM hr.hr_events; CREATE TABLE hr.employees (id UUID PRIMARY KEY DEFAULT gen_random_uuid(), "
                      "employee_number TEXT, first_name TEXT NOT NULL, last_name TEXT NOT NULL, base_salary REAL, "
                      "employment_status TEXT, contact_id UUID, department_id UUID, created_at TIMESTAMPTZ, "
                      "updated_at TIMESTAMPTZ, deleted_at TIMESTAMPTZ); "
                      "INSERT INTO hr.employees (employee_number, first_name, last_name, base_salary) VALUES "
                      "('7', 'A', 'A', 12.34), ('7', 'B', 'B', 56.78)");
    LogCapture second;
    bool complete = true;
    EXPECT_NO_THROW(complete = CoreHrSchema::applyPostgres(*account));
    EXPECT_FALSE(complete);
    EXPECT_TRUE(second.text().contains(QStringLiteral("[WARN] Error adding HR index in PostgreSQL: ")));
    EXPECT_EQ(count("SELECT count(*) FROM pg_indexes WHERE schemaname = 'hr' AND indexname LIKE 'idx\\_%'"), 98);
    EXPECT_EQ(count("SELECT count(*) FROM pg_constraint WHERE contype = 'f' AND conname LIKE 'fk\\_%'"), 61);
    EXPECT_EQ(queryText(*account, "SELECT data_type || ' ' || string_agg(base_salary::text, ',' ORDER BY base_salary) "
                                  "FROM hr.employees JOIN information_schema.columns ON table_schema = 'hr' "
                                  "AND table_name = 'employees' AND column_name = 'base_salary' GROUP BY data_type"),
              QStringLiteral("double precision 12.34,56.78")) << "pay of an earlier table is widened exactly";
}

// An account made by an earlier release keeps its codes unique over every
// row (constraint and index); applying the schema frees the deleted rows' codes.
TEST_F(CoreHrSchemaTest, CodesOfAnEarlierReleaseBecomeUniqueAmongLiveRowsOnly)
{
    publicBasics(true);
    execute(*account, "CREATE SCHEMA hr; CREATE TABLE hr.leave_types (id UUID PRIMARY KEY DEFAULT gen_random_uuid(), "
                      "code TEXT NOT NULL UNIQUE, name TEXT NOT NULL, updated_at TIMESTAMPTZ, deleted_at TIMESTAMPTZ); "
                      "CREATE TABLE hr.jobs (id UUID PRIMARY KEY DEFAULT gen_random_uuid(), job_code TEXT UNIQUE, "
                      "title TEXT NOT NULL, updated_at TIMESTAMPTZ, deleted_at TIMESTAMPTZ); "
                      "CREATE UNIQUE INDEX idx_jobs_job_code ON hr.jobs (job_code) WHERE job_code IS NOT NULL; "
                      "INSERT INTO hr.leave_types (code, name, deleted_at) VALUES ('AL', 'Annual', now()); "
                      "INSERT INTO hr.jobs (job_code, title, deleted_at) VALUES ('J-1', 'Cook', now())");
    EXPECT_TRUE(CoreHrSchema::applyPostgres(*account));
    EXPECT_TRUE(accepted("INSERT INTO hr.leave_types (code, name) VALUES ('AL', 'Annual')"));
    EXPECT_TRUE(accepted("INSERT INTO hr.jobs (job_code, title) VALUES ('J-1', 'Cook')"));
    EXPECT_FALSE(accepted("INSERT INTO hr.jobs (job_code, title) VALUES ('J-1', 'Baker')"));
    EXPECT_TRUE(accepted("INSERT INTO hr.employee_job_history (employee_id, job_title, effective_date, deleted_at) "
                         "SELECT gen_random_uuid(), 'x', now(), now() WHERE false"))
        << "job history has deleted_at";
}

TEST_F(CoreHrSchemaTest, UpdateStampFollowsTheTriggerList)
{
    ASSERT_TRUE(RemoteSchema::create(*account));
    execute(*account, "INSERT INTO hr.jobs (title, updated_at) VALUES ('cook', '2000-01-01T00:00:00Z'); "
                      "INSERT INTO hr.skills (name, updated_at) VALUES ('knives', '2000-01-01T00:00:00Z'); "
                      "UPDATE hr.jobs SET title = 'chef'; UPDATE hr.skills SET name = 'blades'");
    EXPECT_EQ(count("SELECT (updated_at > '2001-01-01')::int FROM hr.jobs"), 1);
    EXPECT_EQ(count("SELECT (updated_at > '2001-01-01')::int FROM hr.skills"), 0) << "talent tables have no trigger";
}

}  // namespace
