// Steps 129 to 161: people-management records, expenses, warehouses and
// transfer orders move to text ids; POS sessions get their key; the
// people-management tables take their current form with their rows.
#include "app/data/upgrade/upgrade_steps.h"

#include "base/sqlite/connection.h"
#include "app/data/upgrade/id_conversion.h"
#include "app/data/upgrade/legacy_schema.h"
#include "app/data/upgrade/table_rebuild.h"

#include <QString>

namespace orvo {

namespace {

using Refs = std::vector<IdConversion::Reference>;

// Every column of the people-management tables that names a record of `table`.
Refs peopleReferencesTo(const QString& table)
{
    // Built once, at the first call. A table may name itself, as organizational_units does with
    // parent_id and goals with parent_goal_id, and one child may appear several times, once for
    // each column: timesheets names employees in three. A column left out here is not handed to
    // the id conversion, so a new column that holds such an id has to be added under its parent.
    static const std::vector<std::pair<const char*, Refs>> references = {
        {"organizational_units",
         {{"organizational_units", "parent_id"},
          {"employees", "department_id"},
          {"positions", "department_id"},
          {"employee_job_history", "department_id"}}},
        {"employees",
         {{"organizational_units", "manager_id"},       {"positions", "current_employee_id"},
          {"positions", "budget_owner_id"},             {"employee_managers", "employee_id"},
          {"employee_managers", "manager_id"},          {"employee_job_history", "employee_id"},
          {"employee_salary_history", "employee_id"},   {"hr_events", "employee_id"},
          {"leave_requests", "employee_id"},            {"leave_requests", "approver_id"},   
          {"leave_balances", "employee_id"},            {"timesheets", "employee_id"},
          {"timesheets", "approver_id"},                {"timesheets", "approved_by_id"},
          {"job_requisitions", "hiring_manager_id"},    {"job_requisitions", "approved_by_id"},
          {"applications", "candidate_id"},             {"applications", "stage_updated_by_id"},
          {"interviews", "interviewer_id"},             {"offers", "extended_by_id"},
          {"onboarding_tasks", "employee_id"},          {"onboarding_tasks", "assigned_to_id"},
          {"onboarding_tasks", "completed_by_id"},      {"onboarding_documents", "employee_id"},
          {"onboarding_documents", "verified_by_id"},   {"payroll_exports", "employee_id"},
          {"payslips", "employee_id"},                  {"benefits_eligibility", "employee_id"},
          {"goals", "employee_id"},                     {"reviews", "employee_id"},
          {"reviews", "reviewer_id"},                   {"feedback", "employee_id"},
          {"feedback", "giver_id"},                     {"employee_skills", "employee_id"},
          {"talent_profiles", "employee_id"},           {"succession_plans", "candidate_id"}}},
        {"jobs",
         {{"positions", "job_id"},
          {"employee_job_history", "job_id"},
          {"career_paths", "from_job_id"},
          {"career_paths", "to_job_id"}}},
        {"positions",
         {{"employee_job_history", "position_id"},
          {"job_requisitions", "position_id"},
          {"succession_plans", "position_id"}}},
        {"leave_types",
         {{"leave_requests", "leave_type_id"}, {"leave_balances", "leave_type_id"}, {"accrual_rules", "leave_type_id"}}},
        {"timesheets", {{"time_entries", "timesheet_id"}}},
        {"job_requisitions", {{"applications", "requisition_id"}}},
        {"applications", {{"interviews", "application_id"}, {"offers", "application_id"}}},
        {"onboarding_checklists", {{"onboarding_tasks", "checklist_id"}}},
        {"review_cycles",
         {{"goals", "review_cycle_id"}, {"reviews", "review_cycle_id"}, {"calibration_sessions", "review_cycle_id"}}},
        {"goals", {{"goals", "parent_goal_id"}}},
        {"reviews", {{"review_ratings", "review_id"}}},
        {"skills", {{"employee_skills", "skill_id"}}},
    };
    for (const auto& [parent, refs] : references) {
        if (table == QLatin1String(parent)) return refs;
    }
    // Tables that have no entry above, such as holidays or payslips, are converted with no other
    // columns to follow them.
    return {};
}

// The people-management tables by the step that gives them text ids.
const std::vector<std::pair<int, std::vector<const char*>>>& peopleSteps()
{
    // Serves two callers: addSteps129To161 makes one step of each entry, and step 161 walks the
    // same tables again. A table added here therefore takes part in both. The jobs table is not
    // listed, as step 126 converts it; step 161 treats it separately.
    static const std::vector<std::pair<int, std::vector<const char*>>> steps = {
        {129, {"organizational_units", "employees"}},
        {130, {"positions", "employee_managers", "employee_job_history", "employee_salary_history", "hr_events"}},
        {131, {"leave_types", "leave_requests", "leave_balances", "accrual_rules", "holidays"}},
        {132, {"timesheets", "time_entries"}},
        {133, {"job_requisitions", "applications", "interviews", "offers"}},
        {134, {"onboarding_checklists", "onboarding_tasks", "onboarding_documents"}},
        {135, {"payroll_exports", "payslips", "benefits_eligibility"}},
        {136, {"review_cycles", "goals", "reviews", "review_ratings", "feedback", "calibration_sessions"}},
        {137, {"skills", "employee_skills", "talent_profiles", "succession_plans", "talent_pools"}},
        {138, {"career_paths"}},
    };
    return steps;
}

// Shared by steps 129 to 138 and by step 161, so both convert a table with the same list of
// references.
void convertPeopleTable(sql::Connection& c, const char* table)
{
    const QString name = QString::fromLatin1(table);
    (void)IdConversion::run(c, name, {}, peopleReferencesTo(name));
}

void step139(UpgradeContext& ctx)
{
    // Without the table there is nothing to alter, and with the column already there a second ADD
    // COLUMN would fail.
    if (!LegacySchema::hasTable(ctx.c, QStringLiteral("contacts")) ||
        LegacySchema::hasColumn(ctx.c, QStringLiteral("contacts"), QStringLiteral("created_at"))) {
        return;
    }
    // SQLite adds a NOT NULL column only with a default that is not NULL, and that default cannot
    // be a bound parameter, so the time is written into the statement. Existing contacts all read
    // this one time as their created_at. The default remains part of the table's declaration, so
    // an insert that leaves the column out gets the same time.
    ctx.c.exec(QStringLiteral("ALTER TABLE contacts ADD COLUMN created_at INTEGER NOT NULL DEFAULT %1")
                   .arg(ctx.now)
                   .toStdString());
}

// Converts three tables in turn. Expenses have no columns elsewhere to follow them. Warehouses
// have six, among them the three that step 114 added to invoices, invoice_lines and settings;
// transfer_orders names a warehouse twice, as source and as destination. Transfer orders are
// converted last, followed by their lines.
void step159(UpgradeContext& ctx)
{
    sql::Connection& c = ctx.c;
    (void)IdConversion::run(c, QStringLiteral("expenses"), QStringLiteral("expense_remote_id_"), {});
    (void)IdConversion::run(c, QStringLiteral("warehouses"), QStringLiteral("warehouse_remote_id_"),
                            {{"warehouse_stock", "warehouse_id"},
                             {"transfer_orders", "source_warehouse_id"},
                             {"transfer_orders", "destination_warehouse_id"},
                             {"settings", "default_warehouse_id"},
                             {"invoices", "warehouse_id"},
                             {"invoice_lines", "warehouse_id"}});
    (void)IdConversion::run(c, QStringLiteral("transfer_orders"), QStringLiteral("transfer_order_remote_id_"),
                            {{"transfer_order_lines", "transfer_order_id"}});
}

void step160(UpgradeContext& ctx)
{
    // SQLite's ALTER TABLE cannot give an existing table a primary key, so the table is rebuilt. A
    // missing table passes the probe as keyed and is not handed to the rebuild.
    if (!LegacySchema::idIsPrimaryKey(ctx.c, QStringLiteral("pos_sessions"))) {
        TableRebuild::toCurrent(ctx.c, QStringLiteral("pos_sessions"));
    }
}

// The people-management tables take their current form and keep every row:
// ids an earlier attempt left as integers are converted first.
void step161(UpgradeContext& ctx)
{
    // Goes table by table in step order, first the ids and then the form, so a table is rebuilt
    // only after its own ids have been through the conversion. The step number plays no part here.
    for (const auto& [number, tables] : peopleSteps()) {
        for (const char* table : tables) {
            convertPeopleTable(ctx.c, table);
            // A table already in its current form is not rebuilt, which spares copying it when the
            // step runs again.
            if (!TableRebuild::isCurrent(ctx.c, QString::fromLatin1(table))) {
                TableRebuild::toCurrent(ctx.c, QString::fromLatin1(table));
            }
        }
    }
    (void)IdConversion::run(ctx.c, QStringLiteral("jobs"), {}, peopleReferencesTo(QStringLiteral("jobs")));
    // Repeats for jobs what the loop does for the listed tables, again after the id conversion.
    if (!TableRebuild::isCurrent(ctx.c, QStringLiteral("jobs"))) TableRebuild::toCurrent(ctx.c, QStringLiteral("jobs"));
}

}  // namespace

// Makes steps 129 to 138 from the table of peopleSteps, then appends the four written by hand,
// which keeps the numbers ascending.
void UpgradeSteps::addSteps129To161(std::vector<UpgradeStep>& steps)
{
    for (const auto& [number, tables] : peopleSteps()) {
        // Each step holds its own copy of the list, so it does not depend on the loop's variables
        // when it runs later. The names in it are string literals and live as long as the program.
        steps.push_back({number, [tables = tables](UpgradeContext& ctx) {
                             for (const char* table : tables) convertPeopleTable(ctx.c, table);
                         }});
    }
    steps.push_back({139, &step139});
    steps.push_back({159, &step159});
    steps.push_back({160, &step160});
    steps.push_back({161, &step161});
}

}  // namespace orvo
