/*
 * Builds the `hr` schema of an account database in one transaction: tables from a bundled SQL
 * text, then indexes, foreign keys, update triggers and row security policies. The arrays at the
 * top say which table gets what, and small builder functions turn their entries into SQL.
 * `applyPostgres` runs that SQL and `fingerprint` joins the same SQL into one text, so a changed
 * entry shows in both. A failed index, trigger or policy is undone by its savepoint and only makes
 * the result incomplete, while a failed table or foreign key undoes the whole transaction.
 */
#include "app/services/remote/core_hr_schema.h"

#include "app/core/app_logger.h"
#include "app/core/utf8.h"
#include "app/services/remote/remote_text.h"
#include "app/services/remote/schema_resources.h"

#include <pqxx/result>
#include <pqxx/subtransaction>
#include <pqxx/transaction>

#include <functional>
#include <optional>

namespace orvo {

namespace {

using remote_text::describe;
using utf8::s;

// Which type test stands before a named foreign key.
enum class HrKeyGuard { none, contactsUuid, positionsUuid };

// One foreign key to add. `table` is a bare name that gets "hr." in front, while `target` carries
// its schema because one key points into `public`. The strings go into the SQL unquoted, so they
// must be plain identifiers and `onDelete` a valid action such as "SET NULL".
struct HrForeignKey {
    const char* table;
    const char* name;
    const char* column;
    const char* target;  // schema-qualified
    const char* onDelete;
    // Left out of most entries, which are then added without a type test.
    HrKeyGuard guard = HrKeyGuard::none;
};

// In creation order of their tables; the targets are all keyed by `id`.
const HrForeignKey kHrForeignKeys[] = {
    {"organizational_units", "fk_org_units_parent", "parent_id", "hr.organizational_units", "SET NULL"},
    {"organizational_units", "fk_org_units_manager", "manager_id", "hr.employees", "SET NULL"},
    {"employees", "fk_employees_contact", "contact_id", "public.contacts", "SET NULL", HrKeyGuard::contactsUuid},
    {"positions", "fk_positions_job", "job_id", "hr.jobs", "SET NULL"},
    {"positions", "fk_positions_department", "department_id", "hr.organizational_units", "SET NULL"},
    {"positions", "fk_positions_budget_owner", "budget_owner_id", "hr.employees", "SET NULL"},
    {"positions", "fk_positions_current_employee", "current_employee_id", "hr.employees", "SET NULL"},
    {"employee_managers", "fk_employee_managers_employee", "employee_id", "hr.employees", "CASCADE"},
    {"employee_managers", "fk_employee_managers_manager", "manager_id", "hr.employees", "CASCADE"},
    {"employee_job_history", "fk_employee_job_history_employee", "employee_id", "hr.employees", "CASCADE"},
    {"employee_job_history", "fk_employee_job_history_job", "job_id", "hr.jobs", "SET NULL"},
    {"employee_job_history", "fk_employee_job_history_position", "position_id", "hr.positions", "SET NULL",
     HrKeyGuard::positionsUuid},
    {"employee_job_history", "fk_employee_job_history_department", "department_id", "hr.organizational_units",
     "SET NULL"},
    {"employee_salary_history", "fk_employee_salary_history_employee", "employee_id", "hr.employees", "CASCADE"},
    {"hr_events", "fk_hr_events_employee", "employee_id", "hr.employees", "CASCADE"},
    {"leave_requests", "fk_leave_requests_employee", "employee_id", "hr.employees", "CASCADE"},
    {"leave_requests", "fk_leave_requests_leave_type", "leave_type_id", "hr.leave_types", "CASCADE"},
    {"leave_requests", "fk_leave_requests_approver", "approver_id", "hr.employees", "SET NULL"},
    {"leave_balances", "fk_leave_balances_employee", "employee_id", "hr.employees", "CASCADE"},
    {"leave_balances", "fk_leave_balances_leave_type", "leave_type_id", "hr.leave_types", "CASCADE"},
    {"accrual_rules", "fk_accrual_rules_leave_type", "leave_type_id", "hr.leave_types", "CASCADE"},
    {"timesheets", "fk_timesheets_employee", "employee_id", "hr.employees", "CASCADE"},
    {"timesheets", "fk_timesheets_approver", "approver_id", "hr.employees", "SET NULL"},
    {"time_entries", "fk_time_entries_timesheet", "timesheet_id", "hr.timesheets", "CASCADE"},
    {"job_requisitions", "fk_job_requisitions_position", "position_id", "hr.positions", "CASCADE",
     HrKeyGuard::positionsUuid},
    {"job_requisitions", "fk_job_requisitions_hiring_manager", "hiring_manager_id", "hr.employees", "CASCADE"},
    {"job_requisitions", "fk_job_requisitions_approved_by", "approved_by_id", "hr.employees", "SET NULL"},
    {"applications", "fk_applications_requisition", "requisition_id", "hr.job_requisitions", "CASCADE"},
    {"applications", "fk_applications_candidate", "candidate_id", "hr.employees", "CASCADE"},
    {"applications", "fk_applications_stage_updated_by", "stage_updated_by_id", "hr.employees", "SET NULL"},
    {"interviews", "fk_interviews_application", "application_id", "hr.applications", "CASCADE"},
    {"interviews", "fk_interviews_interviewer", "interviewer_id", "hr.employees", "CASCADE"},
    {"offers", "fk_offers_application", "application_id", "hr.applications", "CASCADE"},
    {"offers", "fk_offers_extended_by", "extended_by_id", "hr.employees", "SET NULL"},
    {"onboarding_tasks", "fk_onboarding_tasks_employee", "employee_id", "hr.employees", "CASCADE"},
    {"onboarding_tasks", "fk_onboarding_tasks_checklist", "checklist_id", "hr.onboarding_checklists", "CASCADE"},
    {"onboarding_tasks", "fk_onboarding_tasks_assigned_to", "assigned_to_id", "hr.employees", "SET NULL"},
    {"onboarding_tasks", "fk_onboarding_tasks_completed_by", "completed_by_id", "hr.employees", "SET NULL"},
    {"onboarding_documents", "fk_onboarding_documents_employee", "employee_id", "hr.employees", "CASCADE"},
    {"onboarding_documents", "fk_onboarding_documents_verified_by", "verified_by_id", "hr.employees", "SET NULL"},
    {"payroll_exports", "fk_payroll_exports_employee", "employee_id", "hr.employees", "CASCADE"},
    {"payslips", "fk_payslips_employee", "employee_id", "hr.employees", "CASCADE"},
    {"benefits_eligibility", "fk_benefits_eligibility_employee", "employee_id", "hr.employees", "CASCADE"},
    {"goals", "fk_goals_employee", "employee_id", "hr.employees", "CASCADE"},
    {"goals", "fk_goals_review_cycle", "review_cycle_id", "hr.review_cycles", "SET NULL"},
    {"goals", "fk_goals_parent_goal", "parent_goal_id", "hr.goals", "SET NULL"},
    {"reviews", "fk_reviews_employee", "employee_id", "hr.employees", "CASCADE"},
    {"reviews", "fk_reviews_review_cycle", "review_cycle_id", "hr.review_cycles", "CASCADE"},
    {"reviews", "fk_reviews_reviewer", "reviewer_id", "hr.employees", "SET NULL"},
    {"review_ratings", "fk_review_ratings_review", "review_id", "hr.reviews", "CASCADE"},
    {"feedback", "fk_feedback_employee", "employee_id", "hr.employees", "CASCADE"},
    {"feedback", "fk_feedback_giver", "giver_id", "hr.employees", "SET NULL"},
    {"calibration_sessions", "fk_calibration_sessions_review_cycle", "review_cycle_id", "hr.review_cycles",
     "CASCADE"},
    {"employee_skills", "fk_employee_skills_employee", "employee_id", "hr.employees", "CASCADE"},
    {"employee_skills", "fk_employee_skills_skill", "skill_id", "hr.skills", "CASCADE"},
    {"employee_skills", "fk_employee_skills_verified_by", "verified_by", "hr.employees", "SET NULL"},
    {"talent_profiles", "fk_talent_profiles_employee", "employee_id", "hr.employees", "CASCADE"},
    {"succession_plans", "fk_succession_plans_position", "position_id", "hr.positions", "CASCADE",
     HrKeyGuard::positionsUuid},
    {"succession_plans", "fk_succession_plans_candidate", "candidate_id", "hr.employees", "CASCADE"},
    {"career_paths", "fk_career_paths_from_job", "from_job_id", "hr.jobs", "CASCADE"},
    {"career_paths", "fk_career_paths_to_job", "to_job_id", "hr.jobs", "CASCADE"},
};

// The performance and talent tables of the talent half have none.
const char* const kHrTriggerTables[] = {
    "employees", "organizational_units", "jobs", "positions", "employee_managers", "employee_job_history",
    "employee_salary_history", "leave_types", "leave_requests", "leave_balances", "accrual_rules", "holidays",
    "timesheets", "time_entries", "job_requisitions", "applications", "interviews", "offers",
    "onboarding_checklists", "onboarding_tasks", "onboarding_documents", "payroll_exports", "payslips",
    "benefits_eligibility", "goals", "review_cycles", "reviews", "review_ratings", "feedback",
    "calibration_sessions"};

// Kept apart from the trigger tables because the two sets differ: `hr_events` is here but has no
// update trigger. A new table has to be entered in each list it needs.
const char* const kHrRowSecurityTables[] = {
    "employees", "organizational_units", "jobs", "positions", "employee_managers", "employee_job_history",
    "employee_salary_history", "hr_events", "leave_types", "leave_requests", "leave_balances", "accrual_rules",
    "holidays", "timesheets", "time_entries", "job_requisitions", "applications", "interviews", "offers",
    "onboarding_checklists", "onboarding_tasks", "onboarding_documents", "payroll_exports", "payslips",
    "benefits_eligibility"};

std::string hrResource(const char* name)
{
    return std::string(SchemaResources::text(name));
}

// Takes the text line by line, so an index must stand complete on one line that starts with
// "CREATE" in capitals and in the first column. Other lines, such as comments and blanks, are
// dropped. Single statements let each index have its own savepoint.
std::vector<std::string> hrIndexStatements()
{
    std::vector<std::string> out;
    for (const QString& line : QString::fromStdString(hrResource("hr_indexes.sql")).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("CREATE"))) out.push_back(line.toStdString());
    }
    return out;
}

// Added only when a key of that name is missing, as the public schema's are.
std::string hrForeignKeyStatement(const HrForeignKey& key)
{
    // PostgreSQL has no IF NOT EXISTS for ADD CONSTRAINT, hence the DO block. Constraint names are
    // unique only within a table, so the test includes `conrelid`; its regclass cast fails if the
    // table does not exist. Only the name is compared: a key already there keeps its old column,
    // target and delete action even when the entry changes. The goals entry `fk_goals_parent_goal`
    // becomes a key on (parent_goal_id) that references hr.goals (id) ON DELETE SET NULL.
    return std::string("DO $$\nBEGIN\n  IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = '") + key.name +
           "' AND conrelid = 'hr." + key.table + "'::regclass) THEN\n    ALTER TABLE hr." + key.table +
           " ADD CONSTRAINT " + key.name + " FOREIGN KEY (" + key.column + ") REFERENCES " + key.target +
           " (id) ON DELETE " + key.onDelete + ";\n  END IF;\nEND $$";
}

// For "jobs" the trigger is `trg_jobs_set_updated_at`. Dropping it first makes a repeated run work
// and brings in a changed definition. The function it calls is in `public` and must exist before
// this runs, or the CREATE fails.
std::vector<std::string> hrTriggerStatements(const std::string& table)
{
    const std::string name = "trg_" + table + "_set_updated_at";
    return {"DROP TRIGGER IF EXISTS " + name + " ON hr." + table,
            "CREATE TRIGGER " + name + " BEFORE UPDATE ON hr." + table +
                " FOR EACH ROW EXECUTE FUNCTION public.set_updated_at_when_changed()"};
}

// The hr policies carry no "_own" suffix, unlike the public schema's.
std::vector<std::string> hrPolicyStatements(const std::string& table)
{
    // Enabling row security stands in the same list as the policies so that both share one
    // savepoint. If they were separate and the policies failed, PostgreSQL would hide all rows
    // from roles other than the owner and those that bypass row security.
    std::vector<std::string> out = {"ALTER TABLE hr." + table + " ENABLE ROW LEVEL SECURITY"};
    const std::pair<const char*, const char*> policies[] = {
        {"select", "FOR SELECT USING (true)"},
        {"insert", "FOR INSERT WITH CHECK (true)"},
        {"update", "FOR UPDATE USING (true) WITH CHECK (true)"},
        {"delete", "FOR DELETE USING (true)"},
    };
    // Each command gives a drop and a create, so a table has nine statements with the one above.
    // For "jobs" the names run from `jobs_select` to `jobs_delete`.
    for (const auto& [command, condition] : policies) {
        const std::string name = table + "_" + command;
        out.push_back("DROP POLICY IF EXISTS " + name + " ON hr." + table);
        out.push_back("CREATE POLICY " + name + " ON hr." + table + " " + condition);
    }
    return out;
}

// Runs `statements` under a savepoint; the error text when one failed.
std::optional<QString> runInSavepoint(pqxx::dbtransaction& tx, const std::vector<std::string>& statements)
{
    // After a failed statement PostgreSQL refuses everything else in the transaction until it is
    // rolled back to a savepoint. Leaving the try block destroys the uncommitted subtransaction,
    // which does that rollback, so `tx` is usable again when the handler returns. The statements
    // of one call stand or fall together: a trigger dropped by the first is back if the second
    // fails. Only SQL errors are caught; a broken connection passes on to the caller.
    try {
        pqxx::subtransaction savepoint(tx);
        for (const std::string& sql : statements) savepoint.exec0(sql);
        savepoint.commit();
        return std::nullopt;
    } catch (const pqxx::sql_error& error) {
        return describe(error);
    }
}

// "uuid" or another data type of a column, nothing when it is missing.
std::optional<std::string> hrColumnType(pqxx::transaction_base& tx, const char* schema, const char* table,
                                        const char* column)
{
    // information_schema lists only columns the current role may access, so a column it has no
    // rights on counts as missing too.
    const pqxx::result r = tx.exec_params(
        "SELECT lower(data_type) FROM information_schema.columns "
        "WHERE table_schema = $1 AND table_name = $2 AND column_name = $3",
        schema, table, column);
    if (r.empty()) return std::nullopt;
    return std::string(r[0][0].c_str());
}

// For log text only: any type other than uuid, bigint or text included, is shown as INTEGER.
QString hrTypeWord(const std::string& type)
{
    return type == "uuid" ? s("UUID") : s("INTEGER");
}

// Tells whether a key can be added with the column types the database has now. PostgreSQL refuses
// a foreign key between uuid and integer columns, and such an error in `addHrForeignKeys` would
// undo the whole schema, so the types are looked up first. A missing column skips the key
// silently, a wrong type skips it with a log line.
bool hrGuardAllows(pqxx::transaction_base& tx, const HrForeignKey& key,
                   std::optional<std::optional<std::string>>& positionsIdType)
{
    if (key.guard == HrKeyGuard::contactsUuid) {
        const auto type = hrColumnType(tx, "public", "contacts", "id");
        if (!type) return false;
        if (*type == "uuid") return true;
        AppLogger::i(s("Skipping fk_employees_contact constraint - contacts.id is not UUID yet"));
        return false;
    }
    if (key.guard == HrKeyGuard::positionsUuid) {
        // The outer optional is empty until the type was first asked for; the inner one is empty
        // when hr.positions.id is missing. The caller keeps the value for its whole loop, so the
        // keys with this guard share one query.
        if (!positionsIdType) positionsIdType = hrColumnType(tx, "hr", "positions", "id");
        const auto own = hrColumnType(tx, "hr", key.table, key.column);
        if (!*positionsIdType || !own) return false;
        // Both sides must be uuid. With positions.id as uuid and an integer position_id the key is
        // skipped, and so it is when both are integers.
        if (**positionsIdType == "uuid" && *own == "uuid") return true;
        AppLogger::i(QStringLiteral("Skipping %1 constraint - positions.id=%2, %3.position_id=%4")
                         .arg(s(key.name), hrTypeWord(**positionsIdType), s(key.table), hrTypeWord(*own)));
        return false;
    }
    return true;
}

// Runs without savepoints, so the first failing key ends the loop and leaves the transaction
// unusable. The exception is logged here and thrown on for `applyPostgres` to roll back. A key its
// guard skips is not an error and does not make the result incomplete.
void addHrForeignKeys(pqxx::transaction_base& tx)
{
    AppLogger::i(s("Adding foreign key constraints to HR tables..."));
    try {
        std::optional<std::optional<std::string>> positionsIdType;
        for (const HrForeignKey& key : kHrForeignKeys) {
            if (hrGuardAllows(tx, key, positionsIdType)) tx.exec0(hrForeignKeyStatement(key));
        }
    } catch (const std::exception& error) {
        AppLogger::e(s("Error adding foreign key constraints to HR tables"), describe(error));
        throw;
    }
    AppLogger::i(s("Successfully added all foreign key constraints to HR tables"));
}

// Indexes, triggers and policies: each one that fails is a warning.
bool addHrOptionalObjects(pqxx::dbtransaction& tx)
{
    bool complete = true;
    for (const std::string& sql : hrIndexStatements()) {
        if (const auto error = runInSavepoint(tx, {sql})) {
            AppLogger::w(s("Error adding HR index in PostgreSQL: ") + *error);
            complete = false;
        } else {
            AppLogger::i(s("Added HR index in PostgreSQL"));
        }
    }
    // Placed outside the savepoint pattern around it: an exception from here leaves this function,
    // and the triggers and policies below are not tried.
    addHrForeignKeys(tx);
    for (const char* table : kHrTriggerTables) {
        if (const auto error = runInSavepoint(tx, hrTriggerStatements(table))) {
            AppLogger::w(QStringLiteral("Error creating trigger for hr.%1: %2").arg(s(table), *error));
            complete = false;
        } else {
            AppLogger::i(QStringLiteral("Created trigger for hr.%1").arg(s(table)));
        }
    }
    for (const char* table : kHrRowSecurityTables) {
        if (const auto error = runInSavepoint(tx, hrPolicyStatements(table))) {
            AppLogger::w(QStringLiteral("Error creating RLS policies for hr.%1: %2").arg(s(table), *error));
            complete = false;
        } else {
            AppLogger::i(QStringLiteral("Created RLS policies for hr.%1").arg(s(table)));
        }
    }
    return complete;
}

}  // namespace

// Names without the schema. `applyPostgres` uses them only for its log; the tables themselves come
// from `hr_tables.sql`, so a name added here creates nothing.
const QStringList& CoreHrSchema::tables()
{
    static const QStringList list = {
        "organizational_units", "jobs", "employees", "positions", "employee_managers", "employee_job_history",
        "employee_salary_history", "hr_events", "leave_types", "leave_requests", "leave_balances", "accrual_rules",
        "holidays", "timesheets", "time_entries", "job_requisitions", "applications", "interviews", "offers",
        "onboarding_checklists", "onboarding_tasks", "onboarding_documents", "payroll_exports", "payslips",
        "benefits_eligibility", "goals", "review_cycles", "reviews", "review_ratings", "feedback",
        "calibration_sessions", "skills", "employee_skills", "talent_profiles", "succession_plans",
        "career_paths", "talent_pools"};
    return list;
}

// Returns true when everything optional was created and false when an index, trigger or policy
// failed but the rest was committed. Throws when the tables or foreign keys could not be made, and
// then nothing of this run remains. The connection must have no other transaction open.
bool CoreHrSchema::applyPostgres(pqxx::connection& connection)
{
    AppLogger::i(s("Creating HR schema in PostgreSQL database..."));
    bool complete = true;
    try {
        pqxx::work tx(connection);
        // SET LOCAL ends with the transaction, so the connection gets its former settings back. A
        // statement that waits more than 30 seconds for a lock fails instead of hanging; for an
        // index that is a warning, for a foreign key it ends the run.
        tx.exec0("SET LOCAL lock_timeout = '30s'");
        // Keeps the server from sending a notice for objects that already exist or are not there
        // to drop.
        tx.exec0("SET LOCAL client_min_messages = warning");
        tx.exec0("CREATE SCHEMA IF NOT EXISTS hr");
        AppLogger::i(s("Created HR schema in PostgreSQL"));
        // Sends the whole text in one call, with its many statements. It has to come before the
        // keys, triggers and policies, which all name these tables.
        tx.exec(hrResource("hr_tables.sql"));
        for (const QString& table : tables()) AppLogger::i(QStringLiteral("Created %1 table in PostgreSQL").arg(table));
        complete = addHrOptionalObjects(tx);
        // The only commit. An exception before it destroys `tx` uncommitted, which rolls back the
        // schema, the tables and the savepoints already released.
        tx.commit();
    } catch (const std::exception& error) {
        AppLogger::e(s("Error applying HR schema to PostgreSQL"), describe(error));
        throw;
    }
    AppLogger::i(s("Successfully applied HR schema to PostgreSQL"));
    return complete;
}

// Returns the full text, not a hash, and needs no connection. It covers both resource texts and
// the keys, triggers and policies, in array order, so reordering entries changes it as well. The
// statements written directly in `applyPostgres` and the logic of `hrGuardAllows` are not part of
// it.
QString CoreHrSchema::fingerprint()
{
    std::string text = hrResource("hr_tables.sql") + hrResource("hr_indexes.sql");
    // The guard is not in the SQL, so its number is appended: the contacts key ends in "guard 1".
    // Reordering the values of HrKeyGuard therefore changes the fingerprint.
    for (const HrForeignKey& key : kHrForeignKeys)
        text += hrForeignKeyStatement(key) + " guard " + std::to_string(static_cast<int>(key.guard)) + "\n";
    for (const char* table : kHrTriggerTables) {
        for (const std::string& sql : hrTriggerStatements(table)) text += sql + "\n";
    }
    for (const char* table : kHrRowSecurityTables) {
        for (const std::string& sql : hrPolicyStatements(table)) text += sql + "\n";
    }
    return QString::fromStdString(text);
}

}  // namespace orvo
