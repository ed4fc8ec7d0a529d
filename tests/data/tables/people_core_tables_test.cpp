// The people-management tables (core records, organisation, leave, time and
// payroll) against a real file: what an insert must carry, the defaults a
// minimal insert stores, the unique codes and the balance key, the references
// to employees, leave types and timesheets, and the row forms the services use.
#include "base/sqlite/sql_error.h"
#include "base/sqlite/transaction.h"
#include "app/data/tables/app_database_base.h"
#include "app/data/tables/people_core_tables.h"
#include "app/data/tables/people_time_tables.h"
#include "tests/data/tables/problem_fields.h"

#include <QDateTime>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <memory>

using namespace orvo;
using namespace orvo::db;

namespace {

// Both days are local midnights, so their epoch seconds depend on the machine's time zone. Tests
// that compare raw column values derive the number from these constants and do not write it out.
const sql::DateTime kDay = sql::DateTime::fromLocal(2024, 3, 4);
const sql::DateTime kLaterDay = sql::DateTime::fromLocal(2024, 3, 8);
// The order matters: the index test at the end pairs this list by position with its expected
// counts. A table added here also needs a minimal case, and the boolean test uses the list to
// choose which tables it covers.
const char* const kPeopleTables[] = {
    "employees", "organizational_units", "jobs", "positions", "employee_managers", "employee_job_history",
    "employee_salary_history", "hr_events", "leave_types", "leave_requests", "leave_balances", "accrual_rules",
    "holidays", "timesheets", "time_entries", "payroll_exports", "payslips", "benefits_eligibility",
};

// A fresh business file with every table and index, foreign keys on, and the
// parent rows most cases need: employees e1 and e2, leave type lt1, timesheet ts1.
class PeopleCoreTables : public ::testing::Test {
protected:
    // Parent rows are written in dependency order: the timesheet names e1, so the employees must
    // exist first. Tests that count rows must allow for these: two employees, one leave type and
    // one timesheet.
    PeopleCoreTables()
    {
        sql::ConnectionOptions options;
        options.synchronous = sql::Synchronous::off;  // nothing here tests durability
        options.setup = [](sql::Connection& connection) {
            // The whole schema is created in one transaction, so a statement that fails cannot
            // leave a file with just some of its tables.
            sql::Transaction transaction(connection);
            for (const auto& entity : AppDatabaseBase::allSchemaEntities()) connection.exec(entity.sql);
            transaction.commit();
        };
        db_ = std::make_unique<AppDatabaseBase>(
            std::make_unique<sql::Connection>(dir_.filePath(QStringLiteral("people.db")), options));
        db().employees().insert(EmployeesCompanion::insert("e1", "Grace", "Hopper"));
        db().employees().insert(EmployeesCompanion::insert("e2", "Alan", "Turing"));
        addLeaveType("lt1", "ANNUAL");
        db().timesheets().insert(TimesheetsCompanion::insert("ts1", "e1", kDay));
    }

    AppDatabaseBase& db() { return *db_; }
    sql::Connection& connection() { return db_->connection(); }

    // Written as plain SQL with the code doubling as the name, so callers need to supply just two
    // values. A leave type without a code cannot be made this way.
    void addLeaveType(const QString& id, const QString& code)
    {
        connection().execute("INSERT INTO leave_types (id, code, name) VALUES (?, ?, ?)", {id, code, code});
    }
    // Counts what is physically stored, including soft-deleted rows. The name is joined into the
    // SQL unquoted, so it must be a plain identifier.
    qint64 count(const char* table) { return connection().queryValue(std::string("SELECT COUNT(*) FROM ") + table)->integer(); }
    // Runs `write` and reports whether SQLite refused it on a constraint.
    static bool refusedByConstraint(const std::function<void()>& write)
    {
        // Gives false both when the write succeeds and when it fails for some other SQL reason, so
        // a true result means a constraint. Exceptions of other types pass through to the test. A
        // write that succeeds is not undone and stays in the file.
        try {
            write();
        } catch (const sql::SqlError& error) {
            return error.isConstraint();
        }
        return false;
    }

private:
    // Members are destroyed in reverse order, so the database closes before the folder is removed.
    // Swapping these two would delete the file while it is still open.
    QTemporaryDir dir_;
    std::unique_ptr<AppDatabaseBase> db_;
};

using orvo::test::fieldsOf;

TEST_F(PeopleCoreTables, InsertCheckNamesExactlyTheRequiredFields)
{
    // Holds the table through its base class, so one loop can check tables whose companion types
    // differ, including those that have no companion.
    struct Case {
        const sql::TableBase* table;
        QStringList required;
    };
    const Case cases[] = {
        {&db().employees(), {"id", "firstName", "lastName"}},
        {&db().organizationalUnits(), {"id", "name", "type"}},
        {&db().jobs(), {"id", "title"}},
        {&db().positions(), {"id"}},
        {&db().employeeManagers(), {"id", "employeeId", "managerId", "effectiveDate"}},
        {&db().employeeJobHistory(), {"id", "employeeId", "jobTitle", "effectiveDate"}},
        {&db().employeeSalaryHistory(), {"id", "employeeId", "baseSalary", "effectiveDate"}},
        {&db().hrEvents(), {"id", "eventType", "employeeId"}},
        {&db().leaveTypes(), {"id", "code", "name"}},
        {&db().leaveRequests(), {"id", "employeeId", "leaveTypeId", "startDate", "endDate", "daysRequested"}},
        {&db().leaveBalances(), {"id", "employeeId", "leaveTypeId"}},
        {&db().accrualRules(), {"id", "leaveTypeId", "accrualType", "accrualRate", "effectiveDate"}},
        {&db().holidays(), {"id", "name", "date"}},
        {&db().timesheets(), {"id", "employeeId", "weekStartDate"}},
        {&db().timeEntries(), {"id", "timesheetId", "date"}},
        {&db().payrollExports(), {"id", "employeeId", "payPeriodStart", "payPeriodEnd", "vendorName", "exportFormat"}},
        {&db().payslips(), {"id", "employeeId", "payPeriodStart", "payPeriodEnd", "payDate", "grossPay", "netPay"}},
        {&db().benefitsEligibility(), {"id", "employeeId", "benefitType"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table->actualTableName().toStdString());
        // No values are supplied at all, so the result is the full set of required fields. The
        // comparison respects order, so the names must be listed in the order the table reports
        // them.
        EXPECT_EQ(fieldsOf(c.table->integrityProblems({}, true)), c.required);
        // The same empty input passes when it is not an insert, because a missing field then means
        // "leave unchanged".
        EXPECT_TRUE(c.table->integrityProblems({}, false).isEmpty());
    }
}

TEST_F(PeopleCoreTables, RefusedInsertsWriteNothingButPassAsPartialUpdates)
{
    EmployeesCompanion noLastName;
    noLastName.id = QStringLiteral("e9");
    noLastName.firstName = QStringLiteral("Ada");
    EXPECT_EQ(fieldsOf(db().employees().validateIntegrity(noLastName, true)), QStringList{"lastName"});
    EXPECT_TRUE(db().employees().validateIntegrity(noLastName, false).isEmpty());
    EXPECT_THROW(db().employees().insert(noLastName), sql::InvalidDataError);
    // The two employees are the ones the fixture added; the refused row must not have raised the
    // count.
    EXPECT_EQ(count("employees"), 2);

    // A reporting line with everything but its id is refused before any SQL runs.
    EmployeeManagersCompanion noId;
    // Both employees exist and the date is set, so the missing id is the one thing left that can
    // cause the refusal.
    noId.employeeId = QStringLiteral("e1");
    noId.managerId = QStringLiteral("e2");
    noId.effectiveDate = kDay;
    EXPECT_EQ(fieldsOf(db().employeeManagers().validateIntegrity(noId, true)), QStringList{"id"});
    EXPECT_THROW(db().employeeManagers().insert(noId), sql::InvalidDataError);
    EXPECT_EQ(count("employee_managers"), 0);

    // Recording a decision on a request sets only the decision columns.
    db().leaveRequests().insert(LeaveRequestsCompanion::insert("r1", "e1", "lt1", kDay, kLaterDay, 5.0));
    // The companion carries the key and the decision; fields it does not set, such as the dates
    // and the number of days, are absent.
    LeaveRequestsCompanion decision;
    decision.id = QStringLiteral("r1");
    decision.status = QStringLiteral("approved");
    decision.approverId = QStringLiteral("e2");
    decision.approvedAt = kLaterDay;
    decision.isPushed = false;
    EXPECT_TRUE(db().leaveRequests().validateIntegrity(decision, false).isEmpty());
    // The update returns the number of rows it changed, so 1 shows that the key was matched.
    EXPECT_EQ(db().leaveRequests().updateByKey(decision), 1);
    const auto stored = db().leaveRequests().findByKey("r1");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->status, QStringLiteral("approved"));
    // The decision did not carry this value, so it must still be the 5.0 from the original insert.
    EXPECT_EQ(stored->daysRequested, 5.0);
    EXPECT_EQ(stored->approvedAt, kLaterDay);
}

// One minimal insert per table: only the required values, as the services
// (or, for the tables without a companion, the people-data sync) write them.
struct MinimalCase {
    // Used both as the trace label and inside the SELECT that reads the row back, so it must be
    // the exact SQL name.
    const char* table;
    std::function<void(AppDatabaseBase&)> insert;
    std::map<QString, sql::SqlValue> nonNull;  // every non-null column but the time stamps
    std::function<std::size_t(AppDatabaseBase&)> readBack;  // rows "m1" through the row reader
};

// The cases rely on the fixture's rows e1, e2, lt1 and ts1. They do not conflict with one another,
// so a test may run them all in one file to get a row "m1" in each table. Keep that true when
// adding a case: for example, the leave type uses "SICK" because the fixture has already taken
// "ANNUAL".
std::vector<MinimalCase> minimalCases()
{
    // Date columns hold whole epoch seconds, and these cases are compared with raw column values,
    // so the days are converted once here.
    const qint64 day = kDay.toSecsSinceEpoch();
    const qint64 later = kLaterDay.toSecsSinceEpoch();
    // The returned function outlives this call, so the statement pointer and the arguments are
    // captured by value. The pointer stays valid because the callers pass string literals.
    auto sqlInsert = [](const char* sqlText, sql::Args args) {
        return [sqlText, args](AppDatabaseBase& db) { db.connection().execute(sqlText, args); };
    };
    return {
        {"employees", [](AppDatabaseBase& db) { db.employees().insert(EmployeesCompanion::insert("m1", "Ada", "Lovelace")); },
         {{"id", "m1"}, {"first_name", "Ada"}, {"last_name", "Lovelace"}, {"employment_status", "active"},
          {"rehire_eligible", 0}, {"is_pushed", 0}},
         [](AppDatabaseBase& db) { return db.employees().select("WHERE id = 'm1'").size(); }},
        {"organizational_units",
         [](AppDatabaseBase& db) { db.organizationalUnits().insert(OrganizationalUnitsCompanion::insert("m1", "Head office", "company")); },
         {{"id", "m1"}, {"name", "Head office"}, {"type", "company"}, {"is_active", 1}, {"is_pushed", 0}},
         [](AppDatabaseBase& db) { return db.organizationalUnits().select().size(); }},
        {"jobs", [](AppDatabaseBase& db) { db.jobs().insert(JobsCompanion::insert("m1", "Clerk")); },
         {{"id", "m1"}, {"title", "Clerk"}, {"is_pushed", 0}},
         [](AppDatabaseBase& db) { return db.jobs().select().size(); }},
        {"positions", [](AppDatabaseBase& db) { db.positions().insert(PositionsCompanion::insert("m1")); },
         {{"id", "m1"}, {"fte", 1.0}, {"status", "vacant"}, {"is_pushed", 0}},
         [](AppDatabaseBase& db) { return db.positions().select().size(); }},
        {"employee_managers",
         [](AppDatabaseBase& db) { db.employeeManagers().insert(EmployeeManagersCompanion::insert("m1", "e1", "e2", kDay)); },
         {{"id", "m1"}, {"employee_id", "e1"}, {"manager_id", "e2"}, {"relationship_type", "line_manager"},
          {"is_primary", 1}, {"effective_date", day}, {"is_pushed", 0}},
         [](AppDatabaseBase& db) { return db.employeeManagers().select().size(); }},
        {"employee_job_history",
         [](AppDatabaseBase& db) { db.employeeJobHistory().insert(EmployeeJobHistoryCompanion::insert("m1", "e1", "Clerk", kDay)); },
         {{"id", "m1"}, {"employee_id", "e1"}, {"job_title", "Clerk"}, {"effective_date", day}, {"is_pushed", 0}},
         [](AppDatabaseBase& db) { return db.employeeJobHistory().select().size(); }},
        {"employee_salary_history",
         sqlInsert("INSERT INTO employee_salary_history (id, employee_id, base_salary, effective_date) VALUES ('m1', 'e1', 1500.0, ?)", {day}),
         {{"id", "m1"}, {"employee_id", "e1"}, {"base_salary", 1500.0}, {"effective_date", day}, {"is_pushed", 0}},
         [](AppDatabaseBase& db) { return db.employeeSalaryHistory().select().size(); }},
        {"hr_events", [](AppDatabaseBase& db) { db.hrEvents().insert(HrEventsCompanion::insert("m1", "hired", "e1")); },
         {{"id", "m1"}, {"event_type", "hired"}, {"employee_id", "e1"}, {"is_pushed", 0}},
         [](AppDatabaseBase& db) { return db.hrEvents().select().size(); }},
        {"leave_types", sqlInsert("INSERT INTO leave_types (id, code, name) VALUES ('m1', 'SICK', 'Sick leave')", {}),
         {{"id", "m1"}, {"code", "SICK"}, {"name", "Sick leave"}, {"is_paid", 1}, {"requires_approval", 1},
          {"is_active", 1}, {"is_pushed", 0}},
         [](AppDatabaseBase& db) { return db.leaveTypes().select("WHERE id = 'm1'").size(); }},
        {"leave_requests",
         [](AppDatabaseBase& db) { db.leaveRequests().insert(LeaveRequestsCompanion::insert("m1", "e1", "lt1", kDay, kLaterDay, 0.5)); },
         {{"id", "m1"}, {"employee_id", "e1"}, {"leave_type_id", "lt1"}, {"start_date", day}, {"end_date", later},
          {"days_requested", 0.5}, {"half_day_start", 0}, {"half_day_end", 0}, {"status", "pending"},
          {"is_pushed", 0}},
         [](AppDatabaseBase& db) { return db.leaveRequests().select().size(); }},
        {"leave_balances", sqlInsert("INSERT INTO leave_balances (id, employee_id, leave_type_id) VALUES ('m1', 'e1', 'lt1')", {}),
         {{"id", "m1"}, {"employee_id", "e1"}, {"leave_type_id", "lt1"}, {"balance", 0.0}, {"accrued", 0.0},
          {"used", 0.0}, {"is_pushed", 0}},
         [](AppDatabaseBase& db) { return db.leaveBalances().select().size(); }},
        {"accrual_rules",
         [](AppDatabaseBase& db) { db.accrualRules().insert(AccrualRulesCompanion::insert("m1", "lt1", "monthly", 1.25, kDay)); },
         {{"id", "m1"}, {"leave_type_id", "lt1"}, {"accrual_type", "monthly"}, {"accrual_rate", 1.25},
          {"accrual_frequency", 1}, {"effective_date", day}, {"is_active", 1}, {"is_pushed", 0}},
         [](AppDatabaseBase& db) { return db.accrualRules().select().size(); }},
        {"holidays", [](AppDatabaseBase& db) { db.holidays().insert(HolidaysCompanion::insert("m1", "New Year", kDay)); },
         {{"id", "m1"}, {"name", "New Year"}, {"date", day}, {"is_recurring", 0}, {"is_paid", 1}, {"is_pushed", 0}},
         [](AppDatabaseBase& db) { return db.holidays().select().size(); }},
        {"timesheets", [](AppDatabaseBase& db) { db.timesheets().insert(TimesheetsCompanion::insert("m1", "e2", kDay)); },
         {{"id", "m1"}, {"employee_id", "e2"}, {"week_start_date", day}, {"status", "draft"}, {"is_pushed", 0}},
         [](AppDatabaseBase& db) { return db.timesheets().select("WHERE id = 'm1'").size(); }},
        {"time_entries", [](AppDatabaseBase& db) { db.timeEntries().insert(TimeEntriesCompanion::insert("m1", "ts1", kDay)); },
         {{"id", "m1"}, {"timesheet_id", "ts1"}, {"date", day}, {"hours", 0.0}, {"is_pushed", 0}},
         [](AppDatabaseBase& db) { return db.timeEntries().select().size(); }},
        {"payroll_exports",
         [](AppDatabaseBase& db) {
             // The status is not supplied here, so the "pending" expected below has to come from
             // the column default.
             db.payrollExports().insert(PayrollExportsCompanion::insert("m1", "e1", kDay, kLaterDay, "Acme Payroll", "csv"));
         },
         {{"id", "m1"}, {"employee_id", "e1"}, {"pay_period_start", day}, {"pay_period_end", later},
          {"vendor_name", "Acme Payroll"}, {"export_format", "csv"}, {"status", "pending"}, {"is_pushed", 0}},
         [](AppDatabaseBase& db) { return db.payrollExports().select().size(); }},
        {"payslips",
         sqlInsert("INSERT INTO payslips (id, employee_id, pay_period_start, pay_period_end, pay_date, gross_pay, net_pay) "
                   "VALUES ('m1', 'e1', ?, ?, ?, 3000.0, 2400.0)",
                   {day, later, later}),
         {{"id", "m1"}, {"employee_id", "e1"}, {"pay_period_start", day}, {"pay_period_end", later}, {"pay_date", later},
          {"gross_pay", 3000.0}, {"net_pay", 2400.0}, {"total_taxes", 0.0}, {"total_deductions", 0.0}, {"is_pushed", 0}},
         [](AppDatabaseBase& db) { return db.payslips().select().size(); }},
        {"benefits_eligibility",
         sqlInsert("INSERT INTO benefits_eligibility (id, employee_id, benefit_type) VALUES ('m1', 'e1', 'health')", {}),
         {{"id", "m1"}, {"employee_id", "e1"}, {"benefit_type", "health"}, {"eligible", 0},
          {"employee_contribution", 0.0}, {"employer_contribution", 0.0}, {"is_pushed", 0}},
         [](AppDatabaseBase& db) { return db.benefitsEligibility().select().size(); }},
    };
}

// Sorts each stored column into one of three groups: automatic time stamps, values listed in the
// case, and the rest, which must be NULL. A new column with a non-null default therefore fails
// here until it is added to its case.
TEST_F(PeopleCoreTables, MinimalInsertsStoreTheColumnDefaultsAndNullsElsewhere)
{
    const auto cases = minimalCases();
    // Catches a table that has been added to one list but not the other. It compares the sizes
    // only, so the names still have to be kept in step by hand.
    ASSERT_EQ(cases.size(), std::size(kPeopleTables));
    for (const MinimalCase& c : cases) {
        SCOPED_TRACE(c.table);
        // Read directly around the insert, for each case anew, so the stamp is held to a narrow
        // range. Whole seconds make equality at either end normal.
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        // Stops the test on failure, because the checks below would otherwise look for a row that
        // was never written.
        ASSERT_NO_THROW(c.insert(db()));
        const qint64 after = QDateTime::currentSecsSinceEpoch();
        // Reads with plain SQL and not through the table class, so a wrong default cannot be
        // hidden by the row reader. The id filter leaves out the fixture's rows in employees,
        // leave_types and timesheets.
        const auto rows = connection().query(std::string("SELECT * FROM ") + c.table + " WHERE id = 'm1'");
        ASSERT_EQ(rows.size(), 1u);
        const sql::ResultRow& row = rows.front();
        for (int i = 0; i < row.size(); ++i) {
            const QString& name = row.nameAt(i);
            const sql::SqlValue& value = row.valueAt(i);
            SCOPED_TRACE(name.toStdString());
            // These are the columns filled from the clock. Other dates, such as effective_date,
            // are supplied by the case and are compared exactly.
            if (name == "created_at" || name == "updated_at" || name == "timestamp") {
                // The type is checked first because the range checks below read the value as an
                // integer; a stamp stored as text stops the test here.
                ASSERT_EQ(value.type(), sql::SqlValue::Type::integer);
                EXPECT_GE(value.integer(), before);
                EXPECT_LE(value.integer(), after);
            } else if (const auto expected = c.nonNull.find(name); expected != c.nonNull.end()) {
                EXPECT_EQ(value, expected->second) << qPrintable(value.toDebugString());
            } else {
                EXPECT_TRUE(value.isNull()) << qPrintable(value.toDebugString());
            }
        }
        // Runs the same row through the typed reader, which also has to accept the defaults.
        // Tables that already hold fixture rows filter on "m1"; the others were empty, so a plain
        // select must give one row.
        EXPECT_EQ(c.readBack(db()), 1u);
    }
}

TEST_F(PeopleCoreTables, EveryBooleanColumnRefusesValuesOtherThanZeroAndOne)
{
    // The rows have to exist first. A CHECK is tested when a row is written, so an UPDATE that
    // matches nothing would succeed and the bad value would not be refused.
    for (const MinimalCase& c : minimalCases()) c.insert(db());
    int booleans = 0;
    for (const sql::TableInfo* info : AppDatabaseBase::allTables()) {
        // The schema list holds tables of other areas as well, for which no row "m1" was made, so
        // they are skipped. Names are compared by content, since equal text may sit at different
        // addresses.
        if (std::find_if(std::begin(kPeopleTables), std::end(kPeopleTables),
                         [&](const char* t) { return qstrcmp(t, info->name) == 0; }) == std::end(kPeopleTables)) {
            continue;
        }
        for (const sql::ColumnInfo& column : info->columns) {
            if (column.kind != sql::ColumnKind::boolean) continue;
            SCOPED_TRACE(std::string(info->name) + "." + column.name);
            ++booleans;
            // Column and table names come from the schema description, so a boolean column added
            // later is tested without a change here; just the final count has to be raised.
            const std::string update = std::string("UPDATE ") + info->name + " SET " + column.name + " = ? WHERE id = 'm1'";
            EXPECT_TRUE(refusedByConstraint([&] { connection().execute(update, {2}); }));
            // The accepted value is the counterpart to the refusal: it shows that the column and
            // row are right and that the value 2 was the reason for the failure.
            EXPECT_EQ(connection().execute(update, {1}), 1);
        }
    }
    // is_pushed everywhere, plus rehire_eligible, is_active (three times), is_primary,
    // is_paid (twice), requires_approval, is_recurring, eligible and a leave
    // request's two half days.
    EXPECT_EQ(booleans, 18 + 12);
}

TEST_F(PeopleCoreTables, UniqueCodesRefuseASecondLiveRowAndAreFreedByASoftDelete)
{
    // Hides four different ways of writing a code behind one function, so the same sequence of
    // inserts can run against each table.
    struct Case {
        const char* table;
        bool nullable;  // rows without a code never collide
        std::function<void(const QString& id, const std::optional<QString>& code)> insert;
    };
    const Case cases[] = {
        {"employees", true,
         [&](const QString& id, const std::optional<QString>& code) {
             auto employee = EmployeesCompanion::insert(id, "Ada", "Lovelace");
             employee.employeeNumber = code;
             db().employees().insert(employee);
         }},
        {"jobs", true,
         [&](const QString& id, const std::optional<QString>& code) {
             auto job = JobsCompanion::insert(id, "Clerk");
             job.jobCode = code;
             db().jobs().insert(job);
         }},
        {"positions", true,
         [&](const QString& id, const std::optional<QString>& code) {
             auto position = PositionsCompanion::insert(id);
             position.positionCode = code;
             db().positions().insert(position);
         }},
        {"leave_types", false,
         [&](const QString& id, const std::optional<QString>& code) { addLeaveType(id, *code); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        // The starting count differs by table because of the fixture: 2 for employees, 1 for leave
        // types, 0 for jobs and positions.
        const qint64 start = count(c.table);
        c.insert("u1", QStringLiteral("K-1"));
        EXPECT_TRUE(refusedByConstraint([&] { c.insert("u2", QStringLiteral("K-1")); }));
        // Any non-null time marks the row as deleted. The row stays in the table, so what releases
        // the code is the index leaving out deleted rows, not the removal of the row.
        connection().execute(std::string("UPDATE ") + c.table + " SET deleted_at = 1 WHERE id = 'u1'");
        // The deleted row no longer holds its code; the new live one does.
        EXPECT_NO_THROW(c.insert("u2", QStringLiteral("K-1")));
        // Now u2 is the live holder of the code. This shows that the soft delete freed it for one
        // new row and did not switch the rule off.
        EXPECT_TRUE(refusedByConstraint([&] { c.insert("u6", QStringLiteral("K-1")); }));
        EXPECT_NO_THROW(c.insert("u3", QStringLiteral("K-2")));
        if (c.nullable) {
            // Two rows without a code are inserted, since a single one could not show whether
            // NULLs collide.
            EXPECT_NO_THROW(c.insert("u4", std::nullopt));
            EXPECT_NO_THROW(c.insert("u5", std::nullopt));
        }
        // The rows u1, u2 and u3 always go in, with u4 and u5 added where a code may be missing;
        // the refused attempts add nothing. Employees thus go from 2 to 7 and leave types from 1
        // to 4, with the soft-deleted u1 still counted.
        EXPECT_EQ(count(c.table), start + (c.nullable ? 5 : 3));
    }
}

TEST_F(PeopleCoreTables, OneBalancePerEmployeeAndLeaveTypeWhateverItsId)
{
    // The fixture has a single leave type, and balances must refer to an existing one, so a second
    // is needed to vary that half of the key.
    addLeaveType("lt2", "SICK");
    const char* insert = "INSERT INTO leave_balances (id, employee_id, leave_type_id, balance) VALUES (?, ?, ?, ?)";
    connection().execute(insert, {"b1", "e1", "lt1", 10.0});
    // The id is new but the pair e1 and lt1 is already taken, so the refusal comes from the pair.
    EXPECT_TRUE(refusedByConstraint([&] { connection().execute(insert, {"b2", "e1", "lt1", 3.0}); }));
    // The id is neither the key nor unique.
    EXPECT_NO_THROW(connection().execute(insert, {"b1", "e1", "lt2", 4.0}));
    EXPECT_NO_THROW(connection().execute(insert, {"b1", "e2", "lt1", 5.0}));
    EXPECT_EQ(count("leave_balances"), 3);

    // The lookup takes both halves of the key. All three stored rows share the id "b1", so the
    // balance of 4.0 is what proves that the right one was found.
    const auto balance = db().leaveBalances().findByKey("e1", "lt2");
    ASSERT_TRUE(balance.has_value());
    EXPECT_EQ(balance->id, QStringLiteral("b1"));
    EXPECT_EQ(balance->balance, 4.0);
    // Removes the row for this pair alone, though the other two have the same id: a delete by id
    // would have removed all three.
    EXPECT_EQ(db().leaveBalances().deleteByKey("e1", "lt1"), 1);
    EXPECT_EQ(count("leave_balances"), 2);
}

TEST_F(PeopleCoreTables, ReferencesToMissingRowsAreRefusedAndUndeclaredOnesAreNot)
{
    struct Case {
        const char* what;
        bool refused;
        std::function<void()> write;
    };
    // Returns a function for the loop to run later, so it copies the statement pointer and the
    // arguments; references to its parameters would be dead by then.
    auto exec = [&](const char* sqlText, sql::Args args) { return [=, this] { connection().execute(sqlText, args); }; };
    const qint64 day = kDay.toSecsSinceEpoch();
    // Each refused case has one id that leads nowhere while its other references point at fixture
    // rows, so the failure can be traced to that id. The id "x" can be reused because refused
    // writes leave nothing behind and the accepted ones go to six different tables.
    const Case cases[] = {
        {"reporting line to a missing employee", true,
         [&] { db().employeeManagers().insert(EmployeeManagersCompanion::insert("x", "nobody", "e2", kDay)); }},
        {"reporting line to a missing manager", true,
         [&] { db().employeeManagers().insert(EmployeeManagersCompanion::insert("x", "e1", "nobody", kDay)); }},
        {"job history of a missing employee", true,
         [&] { db().employeeJobHistory().insert(EmployeeJobHistoryCompanion::insert("x", "nobody", "Clerk", kDay)); }},
        {"salary history of a missing employee", true,
         exec("INSERT INTO employee_salary_history (id, employee_id, base_salary, effective_date) VALUES ('x', 'nobody', 1.0, ?)", {day})},
        {"event of a missing employee", true, [&] { db().hrEvents().insert(HrEventsCompanion::insert("x", "hired", "nobody")); }},
        {"leave request of a missing employee", true,
         [&] { db().leaveRequests().insert(LeaveRequestsCompanion::insert("x", "nobody", "lt1", kDay, kDay, 1.0)); }},
        {"leave request of a missing leave type", true,
         [&] { db().leaveRequests().insert(LeaveRequestsCompanion::insert("x", "e1", "none", kDay, kDay, 1.0)); }},
        {"balance of a missing employee", true,
         exec("INSERT INTO leave_balances (id, employee_id, leave_type_id) VALUES ('x', 'nobody', 'lt1')", {})},
        {"balance of a missing leave type", true,
         exec("INSERT INTO leave_balances (id, employee_id, leave_type_id) VALUES ('x', 'e1', 'none')", {})},
        {"accrual rule of a missing leave type", true,
         [&] { db().accrualRules().insert(AccrualRulesCompanion::insert("x", "none", "monthly", 1.0, kDay)); }},
        {"timesheet of a missing employee", true,
         [&] { db().timesheets().insert(TimesheetsCompanion::insert("x", "nobody", kDay)); }},
        {"time entry of a missing timesheet", true,
         [&] { db().timeEntries().insert(TimeEntriesCompanion::insert("x", "none", kDay)); }},
        {"payroll export of a missing employee", true,
         [&] { db().payrollExports().insert(PayrollExportsCompanion::insert("x", "nobody", kDay, kDay, "V", "csv")); }},
        {"payslip of a missing employee", true,
         exec("INSERT INTO payslips (id, employee_id, pay_period_start, pay_period_end, pay_date, gross_pay, net_pay) "
              "VALUES ('x', 'nobody', 0, 0, 0, 1.0, 1.0)", {})},
        {"benefit of a missing employee", true,
         exec("INSERT INTO benefits_eligibility (id, employee_id, benefit_type) VALUES ('x', 'nobody', 'health')", {})},
        // Ids held without a declared reference.
        {"employee in a missing department", false,
         [&] {
             // These ids are stored as given, with no check by the database. Code that follows
             // them must be ready to find no matching row.
             auto employee = EmployeesCompanion::insert("x", "Ada", "Lovelace");
             employee.departmentId = QStringLiteral("none");
             employee.contactId = QStringLiteral("none");
             db().employees().insert(employee);
         }},
        {"unit under a missing parent and manager", false,
         [&] {
             auto unit = OrganizationalUnitsCompanion::insert("x", "Team", "team");
             unit.parentId = QStringLiteral("none");
             unit.managerId = QStringLiteral("nobody");
             db().organizationalUnits().insert(unit);
         }},
        {"position of a missing job, unit and holder", false,
         [&] {
             auto position = PositionsCompanion::insert("x");
             position.jobId = QStringLiteral("none");
             position.departmentId = QStringLiteral("none");
             position.currentEmployeeId = QStringLiteral("nobody");
             db().positions().insert(position);
         }},
        {"job history naming missing job, position and unit", false,
         [&] {
             // The employee is a real one, because that reference is enforced for job history; the
             // three ids set below are not.
             auto entry = EmployeeJobHistoryCompanion::insert("x", "e1", "Clerk", kDay);
             entry.jobId = QStringLiteral("none");
             entry.positionId = QStringLiteral("none");
             entry.departmentId = QStringLiteral("none");
             db().employeeJobHistory().insert(entry);
         }},
        {"leave request decided by a missing approver", false,
         [&] {
             // Employee and leave type must exist, but the approver need not, so a decision can be
             // stored with an approver id that matches no employee.
             auto request = LeaveRequestsCompanion::insert("x", "e1", "lt1", kDay, kDay, 1.0);
             request.approverId = QStringLiteral("nobody");
             db().leaveRequests().insert(request);
         }},
        {"timesheet approved by a missing approver", false,
         [&] {
             auto sheet = TimesheetsCompanion::insert("x", "e1", kDay);
             sheet.approverId = QStringLiteral("nobody");
             db().timesheets().insert(sheet);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.refused) {
            // The helper does not tell a foreign key from other constraints. The case data has to
            // be valid in all other respects for this to prove the reference.
            EXPECT_TRUE(refusedByConstraint(c.write));
        } else {
            EXPECT_NO_THROW(c.write());
        }
    }
}

// The three inserts give each parent a row that names it. In the loop each parent first resists a
// real delete and then accepts a soft one, which is an ordinary update and leaves the references
// intact.
TEST_F(PeopleCoreTables, ReferencedRowsCannotBeHardDeletedButCanBeSoftDeleted)
{
    db().timeEntries().insert(TimeEntriesCompanion::insert("te1", "ts1", kDay));
    db().accrualRules().insert(AccrualRulesCompanion::insert("ar1", "lt1", "monthly", 1.5, kDay));
    // An employee who is their own manager makes e2 referenced through both columns of one row,
    // and that row lies outside the chain from e1 to te1.
    db().employeeManagers().insert(EmployeeManagersCompanion::insert("m1", "e2", "e2", kDay));
    struct Case {
        const char* table;
        const char* id;
    };
    // e1 holds ts1, ts1 holds te1, lt1 holds ar1, e2 manages itself.
    for (const Case& c : {Case{"employees", "e1"}, Case{"timesheets", "ts1"}, Case{"leave_types", "lt1"},
                          Case{"employees", "e2"}}) {
        SCOPED_TRACE(std::string(c.table) + " " + c.id);
        const std::string where = std::string(" WHERE id = '") + c.id + "'";
        // The delete goes in as plain SQL, so the refusal comes from the database and not from a
        // check in the table classes.
        EXPECT_TRUE(refusedByConstraint([&] { connection().execute(std::string("DELETE FROM ") + c.table + where); }));
        // Changing exactly one row also confirms that the refused delete before it left the row in
        // place.
        EXPECT_EQ(connection().execute(std::string("UPDATE ") + c.table + " SET deleted_at = 1" + where), 1);
    }
    // Once nothing names them they go.
    EXPECT_EQ(db().timeEntries().deleteByKey("te1"), 1);
    // The order runs from child to parent: the time entry, then its timesheet, then the employee.
    // Each delete removes the last reference to the next row, so another order would be refused.
    EXPECT_EQ(db().timesheets().deleteByKey("ts1"), 1);
    EXPECT_EQ(db().employees().deleteByKey("e1"), 1);
}

TEST_F(PeopleCoreTables, EmployeePhotoAndSalaryForms)
{
    // The length is given because the first byte is zero; without it the array would be empty. The
    // bytes include 7f and ff to cover both sides of the signed range.
    const QByteArray bytes("\x00\x01\x7f\xff", 4);
    auto withPhoto = EmployeesCompanion::insert("p1", "Ada", "Lovelace");
    withPhoto.photo = bytes;
    withPhoto.baseSalary = 0.0;
    db().employees().insert(withPhoto);

    const auto stored = db().employees().findByKey("p1");
    ASSERT_TRUE(stored.has_value());
    ASSERT_TRUE(stored->photo.has_value());
    EXPECT_EQ(*stored->photo, bytes);
    // Bytes appear in JSON as unsigned numbers, so ff must come out as 255 and not as -1.
    EXPECT_EQ(stored->toJson().value("photo").toArray(), (QJsonArray{0, 1, 127, 255}));
    EXPECT_TRUE(stored->toString().startsWith("Employee(id: p1, remoteId: null, "));
    // Fields that are null still have a key in the JSON object, so the size is the same for each
    // employee. A new column changes this number.
    EXPECT_EQ(stored->toJson().size(), 33);

    // A zero salary is a value, not a gap.
    const auto columns = stored->toColumns();
    // The column list leaves out null fields, so a salary of 0.0 treated as empty would be missing
    // here. The check for the end comes first because the iterator is dereferenced next.
    const auto salary = std::find_if(columns.begin(), columns.end(), [](const auto& c) { return c.name == "base_salary"; });
    ASSERT_NE(salary, columns.end());
    EXPECT_EQ(salary->value, sql::SqlValue(0.0));
    EXPECT_TRUE(stored->toJson().value("baseSalary").isDouble());

    // Equal bytes in another buffer are equal and hash alike; one byte apart is not.
    Employee copy = *stored;
    // This constructor copies the bytes, so the two photos have the same content but do not share
    // a buffer. A plain copy of the row would have shared it.
    copy.photo = QByteArray(bytes.constData(), bytes.size());
    EXPECT_EQ(copy, *stored);
    EXPECT_EQ(copy.hashCode(), stored->hashCode());
    // Writing through data() gives the copy its own buffer if needed, so the stored row is not
    // changed. The last byte goes from ff to fe, a change that a comparison of lengths would miss.
    copy.photo->data()[3] = '\xfe';
    EXPECT_NE(copy, *stored);

    const auto noPhoto = db().employees().findByKey("e1");
    ASSERT_TRUE(noPhoto.has_value());
    // A null field is left out of the column list but kept in the JSON as an explicit null, which
    // the next check shows. Qt reports a missing key as undefined, for which isNull() is false.
    for (const auto& c : noPhoto->toColumns()) EXPECT_NE(c.name, QStringLiteral("photo"));
    EXPECT_TRUE(noPhoto->toJson().value("photo").isNull());
}

TEST_F(PeopleCoreTables, RowFormsFollowEachTablesOwnColumns)
{
    // Gives each table its row "m1", which the lookups below read back through the typed rows.
    for (const MinimalCase& c : minimalCases()) c.insert(db());
    const auto manager = db().employeeManagers().findByKey("m1");
    const auto history = db().employeeJobHistory().findByKey("m1");
    const auto salary = db().employeeSalaryHistory().findByKey("m1");
    const auto request = db().leaveRequests().findByKey("m1");
    const auto benefit = db().benefitsEligibility().findByKey("m1");
    // All five rows are dereferenced below, so the test stops here if one of them is missing.
    ASSERT_TRUE(manager && history && salary && request && benefit);

    // This row type has no creation time, so the size and the missing key are checked together; a
    // shared set of common fields would break both.
    EXPECT_EQ(manager->toJson().size(), 11);
    EXPECT_FALSE(manager->toJson().contains("createdAt"));
    EXPECT_EQ(history->toJson().size(), 14);
    // The key must be present and hold null; a key that was missing would fail this check.
    EXPECT_TRUE(history->toJson().value("deletedAt").isNull());
    EXPECT_TRUE(history->toString().startsWith("EmployeeJobHistoryData("));
    EXPECT_TRUE(salary->toString().startsWith("EmployeeSalaryHistoryData("));
    EXPECT_TRUE(benefit->toString().startsWith("BenefitsEligibilityData("));
    EXPECT_TRUE(salary->toJson().value("currency").isNull());
    EXPECT_EQ(salary->toJson().value("baseSalary").toDouble(), 1500.0);

    const QJsonObject json = request->toJson();
    EXPECT_EQ(json.value("daysRequested").toDouble(), 0.5);
    // JSON carries times in milliseconds, while the column holds seconds: a stored 1700000000
    // becomes 1700000000000. The number passes through a double, which represents integers of this
    // size exactly.
    EXPECT_EQ(qint64(json.value("startDate").toDouble()), kDay.toMSecsSinceEpoch());
    EXPECT_EQ(qint64(json.value("endDate").toDouble()), kLaterDay.toMSecsSinceEpoch());

    // A position without a location: null, while fte is a number.
    const auto position = db().positions().findByKey("m1");
    ASSERT_TRUE(position.has_value());
    EXPECT_TRUE(position->toJson().value("locationId").isNull());
    EXPECT_EQ(position->toJson().value("fte").toDouble(), 1.0);

    // Built without the insert helper so that nearly all fields stay absent. The text must tell a
    // set field, Value(h1), from one that was not set, Value.absent().
    auto holiday = HolidaysCompanion();
    holiday.id = QStringLiteral("h1");
    const QString text = holiday.toString();
    EXPECT_TRUE(text.startsWith("HolidaysCompanion(id: Value(h1), remoteId: Value.absent(), ")) << qPrintable(text);
    EXPECT_TRUE(text.endsWith("isPushed: Value.absent(), rowid: Value.absent())")) << qPrintable(text);
}

TEST_F(PeopleCoreTables, RowEqualityEdgeCases)
{
    db().timeEntries().insert(TimeEntriesCompanion::insert("te1", "ts1", kDay));
    auto stored = db().timeEntries().findByKey("te1");
    ASSERT_TRUE(stored.has_value());

    TimeEntry fraction = *stored;
    // 7.25 has an exact binary form, so the exact comparison two lines below does not depend on
    // rounding.
    fraction.hours = 7.25;
    EXPECT_NE(fraction, *stored);
    EXPECT_EQ(fraction.toJson().value("hours").toDouble(), 7.25);

    // A NaN is never equal, not even to itself.
    TimeEntry notANumber = *stored;
    notANumber.hours = std::numeric_limits<double>::quiet_NaN();
    // The row is compared with itself, so an equality that first checks for the same object and
    // returns early would fail here. Code must not expect to find such a row by comparing it.
    EXPECT_NE(notANumber, notANumber);

    // The same instant, once local and once UTC, are different values.
    TimeEntry utc = *stored;
    // Converting to UTC keeps the instant and changes just the kind of time, so comparing the
    // seconds alone would wrongly call the two equal.
    utc.date = stored->date.toUtc();
    EXPECT_NE(utc, *stored);
    TimeEntry sameLocal = *stored;
    // Rebuilds the date from its milliseconds, which gives a local time again. It shows that
    // equality looks at the value and its kind, not at how the object was made.
    sameLocal.date = sql::DateTime::fromMSecsSinceEpoch(stored->date.toMSecsSinceEpoch());
    EXPECT_EQ(sameLocal, *stored);
    EXPECT_EQ(sameLocal.hashCode(), stored->hashCode());

    // Null is equal only to null.
    TimeEntry withNotes = *stored;
    // The stored notes are NULL and read back as an empty optional. This sets an optional that
    // holds an empty string, which is a value and so must differ.
    withNotes.notes = QString();
    EXPECT_NE(withNotes, *stored);
}

// Looks at the indexes from two sides: the statements in the schema list, and what the database
// has really created from them. Both must give the same total.
TEST_F(PeopleCoreTables, IndexStatementsStandInTheEntityListAsDeclared)
{
    std::map<std::string, int> perTable;
    QStringList orgUnits;
    for (const auto& entity : AppDatabaseBase::allSchemaEntities()) {
        if (entity.kind != sql::SchemaEntity::Kind::index) continue;
        const QString text = QString::fromUtf8(entity.sql);
        // Takes the text after the first " ON " and then cuts at the first space: "CREATE INDEX
        // idx_org_units_type ON organizational_units (type)" gives "organizational_units". The
        // statement must therefore keep a space between the table name and the bracket.
        const std::string table = text.section(QStringLiteral(" ON "), 1).section(' ', 0, 0).toStdString();
        ++perTable[table];
        // Collected in list order, since the comparison below checks the order of the statements
        // as well as their text.
        if (table == "organizational_units") orgUnits << text;
    }
    EXPECT_EQ(orgUnits, (QStringList{
                            "CREATE INDEX idx_org_units_remote_id ON organizational_units (remote_id)",
                            "CREATE INDEX idx_org_units_parent_id ON organizational_units (parent_id)",
                            "CREATE INDEX idx_org_units_manager_id ON organizational_units (manager_id)",
                            "CREATE INDEX idx_org_units_type ON organizational_units (type)",
                            "CREATE INDEX idx_org_units_is_active ON organizational_units (is_active)",
                            "CREATE INDEX idx_org_units_is_pushed ON organizational_units (is_pushed)",
                            "CREATE INDEX idx_org_units_sync_updated ON organizational_units (updated_at, deleted_at)",
                        }));
    // The codes' unique indexes cover live rows only (employees, jobs, positions, leave types).
    const int expected[] = {8, 7, 4, 8, 6, 4, 4, 5, 4, 6, 4, 4, 3, 5, 4, 5, 4, 4};
    int total = 0;
    // The expected counts are matched to the table list by position, so 8 belongs to employees and
    // 7 to organizational_units. Changing the order of one list means changing the other.
    for (std::size_t i = 0; i < std::size(kPeopleTables); ++i) {
        // Looking up a table that has no index adds an entry of 0, so the check reports a wrong
        // count and names the table.
        EXPECT_EQ(perTable[kPeopleTables[i]], expected[i]) << kPeopleTables[i];
        total += perTable[kPeopleTables[i]];
    }
    EXPECT_EQ(total, 89);
    // SQLite makes automatic indexes for primary keys and unique columns and stores no SQL text
    // for them. Leaving those out makes this count comparable with the 89 declared statements.
    EXPECT_EQ(connection().queryValue("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL AND "
                                      "tbl_name IN ('employees', 'organizational_units', 'jobs', 'positions', "
                                      "'employee_managers', 'employee_job_history', 'employee_salary_history', "
                                      "'hr_events', 'leave_types', 'leave_requests', 'leave_balances', "
                                      "'accrual_rules', 'holidays', 'timesheets', 'time_entries', "
                                      "'payroll_exports', 'payslips', 'benefits_eligibility')")
                  ->integer(),
              89);

    // The statement is compared character by character, so a change in spacing or column order
    // fails too. It also fixes the key as the pair of employee and leave type, on which the lookup
    // and delete by two ids depend.
    EXPECT_STREQ(LeaveBalancesTable::info().createSql,
                 "CREATE TABLE IF NOT EXISTS \"leave_balances\" (\"id\" TEXT NOT NULL, \"remote_id\" INTEGER NULL, "
                 "\"employee_id\" TEXT NOT NULL REFERENCES employees (id), \"leave_type_id\" TEXT NOT NULL "
                 "REFERENCES leave_types (id), \"balance\" REAL NOT NULL DEFAULT 0.0, \"accrued\" REAL NOT NULL "
                 "DEFAULT 0.0, \"used\" REAL NOT NULL DEFAULT 0.0, \"last_accrual_date\" INTEGER NULL, "
                 "\"period_start_date\" INTEGER NULL, \"period_end_date\" INTEGER NULL, \"updated_at\" INTEGER NOT "
                 "NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), \"deleted_at\" INTEGER NULL, "
                 "\"is_pushed\" INTEGER NOT NULL DEFAULT 0 CHECK (\"is_pushed\" IN (0, 1)), PRIMARY KEY "
                 "(\"employee_id\", \"leave_type_id\"));");
    // There is no companion type for balances, which is why the tests above write them with plain
    // SQL.
    EXPECT_EQ(LeaveBalancesTable::info().companionClass, nullptr);
    // Indexes are addressed by position, so this holds the timestamp index to the fourth place out
    // of the five that hr_events declares.
    EXPECT_STREQ(HrEventsTable::info().indexes[3].sql, "CREATE INDEX idx_hr_events_timestamp ON hr_events (timestamp)");
}

}  // namespace
