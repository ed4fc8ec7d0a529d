/*
 * Builds the one sorted list of upgrade steps and looks steps up in it. Two tables describe the
 * plain cases, columns to add and tables to create; addColumnSteps() turns their rows into step
 * functions, and the other addSteps functions append theirs to the same list. all() then sorts the
 * parts by number, joins parts that share a number into one function and throws if the chain has a
 * hole. The list is built on first use and shared from then on, so references into it stay valid.
 */
#include "app/data/upgrade/upgrade_steps.h"

#include "app/data/upgrade/legacy_schema.h"

#include <QString>

#include <algorithm>
#include <iterator>
#include <set>
#include <stdexcept>

namespace orvo {

namespace {

// Steps that only add columns; the final step gives each its current form.
constexpr UpgradeSteps::ColumnAddition kColumnSteps[] = {
    {112, "delivery_orders", "phone_number2", "TEXT"},
    {112, "delivery_orders", "time_to_receive", "TEXT"},
    {112, "delivery_orders", "notes", "TEXT"},
    {115, "warehouse_stock", "stock_manually_adjusted", "INTEGER NOT NULL DEFAULT 0"},
    {119, "recurring_prices", "session_limit", "INTEGER"},
    {119, "subscriptions", "session_limit_override", "INTEGER"},
    {119, "attendance_records", "is_bonus_session", "INTEGER NOT NULL DEFAULT 0"},
    {120, "contacts", "is_customer", "INTEGER NOT NULL DEFAULT 0"},
    {120, "contacts", "is_vendor", "INTEGER NOT NULL DEFAULT 0"},
    {120, "students", "contact_id", "INTEGER REFERENCES contacts(id) ON DELETE SET NULL"},
    {140, "invoices", "original_invoice_id", "INTEGER"},
    {141, "settings", "enable_pos_returns", "INTEGER NOT NULL DEFAULT 0"},
    {141, "settings", "allow_unreferenced_returns", "INTEGER NOT NULL DEFAULT 0"},
    {142, "invoice_lines", "received_quantity", "INTEGER NOT NULL DEFAULT 0"},
    {143, "invoices", "pos_session_id", "TEXT REFERENCES pos_sessions(id)"},
    {143, "settings", "require_pos_session_before_selling", "INTEGER NOT NULL DEFAULT 0"},
    {144, "attendance_events", "color", "TEXT"},
    {145, "invoice_lines", "notes", "TEXT"},
    {147, "invoice_lines", "attribute_options", "TEXT"},
    {149, "settings", "usd_decimal_places", "INTEGER DEFAULT 2"},
    {149, "settings", "usd_rounding_increment", "REAL DEFAULT 0.01"},
    {149, "settings", "lbp_decimal_places", "INTEGER DEFAULT 0"},
    {149, "settings", "lbp_rounding_increment", "REAL DEFAULT 1000.0"},
    {149, "settings", "round_intermediate_values", "INTEGER DEFAULT 1"},
    {150, "settings", "show_customer_phone_on_receipt", "INTEGER DEFAULT 1"},
    {151, "invoices", "preparation_status", "TEXT"},
    {153, "settings", "show_product_item_count_on_receipt", "INTEGER DEFAULT 1"},
    {154, "invoices", "notes", "TEXT"},
    {155, "order_events", "notes", "TEXT"},
    {156, "invoices", "scheduled_date", "INTEGER"},
    {157, "order_events", "order_discount_percent", "REAL DEFAULT 0.0"},
    {163, "preparation_printers", "system_printer_url", "TEXT"},
    {164, "order_events", "order_number", "TEXT"},
    {167, "settings", "product_tile_style", "TEXT DEFAULT 'classic'"},
    {167, "settings", "show_price_in_grid", "INTEGER DEFAULT 1"},
    {167, "settings", "show_stock_in_grid", "INTEGER DEFAULT 1"},
    {167, "settings", "slim_cart_style", "INTEGER DEFAULT 0"},
    {168, "invoice_lines", "cost", "REAL NOT NULL DEFAULT 0"},
    {173, "settings", "product_tile_style", "TEXT DEFAULT 'classic'"},
    {173, "settings", "show_price_in_grid", "INTEGER DEFAULT 1"},
    {173, "settings", "show_stock_in_grid", "INTEGER DEFAULT 1"},
    {173, "settings", "slim_cart_style", "INTEGER DEFAULT 0"},
    {185, "sync_holds", "lost_claim", "INTEGER"},
    {187, "invoices", "renewal_period", "INTEGER"},
};

// Steps that only create tables, in their current form.
struct TableCreation {
    // May be a number that kColumnSteps uses too, as 143 is; all() then joins the two parts.
    int step;
    std::vector<const char*> tables;
};

const std::vector<TableCreation>& tableSteps()
{
    static const std::vector<TableCreation> creations = {
        {113, {"product_packages"}},
        {116, {"contact_notes"}},
        {122, {"organizational_units", "jobs", "employees", "positions", "employee_managers", "employee_job_history",
               "employee_salary_history", "hr_events", "leave_types", "leave_requests", "leave_balances",
               "accrual_rules", "holidays", "timesheets", "time_entries", "job_requisitions", "applications",
               "interviews", "offers", "onboarding_checklists", "onboarding_tasks", "onboarding_documents"}},
        {123, {"payroll_exports", "payslips", "benefits_eligibility"}},
        {124, {"goals", "review_cycles", "reviews", "review_ratings", "feedback", "calibration_sessions"}},
        {125, {"skills", "employee_skills", "talent_profiles", "succession_plans", "career_paths", "talent_pools"}},
        {143, {"pos_sessions", "pos_session_movements"}},
        {146, {"product_attribute_groups", "product_attribute_options", "product_attribute_assignments"}},
        {148, {"floors", "sections", "restaurant_tables", "table_orders"}},
        {152, {"preparation_printers"}},
        {158, {"draft_cart_sessions"}},
        {179, {"sync_unbooked_stock"}},
        {181, {"sync_holds"}},
    };
    return creations;
}

// Adds the columns listed for the number, in listed order; step 149 adds five to settings. Steps
// 167 and 173 list the same four settings columns, so a file that passes through both relies on
// addColumn() keeping a column it already finds.
void addColumnsOf(UpgradeContext& ctx, int number)
{
    for (const auto& add : kColumnSteps) {
        if (add.step != number) continue;
        LegacySchema::addColumn(ctx.c, QString::fromLatin1(add.table), QString::fromLatin1(add.column),
                                QString::fromLatin1(add.declaration));
    }
}

// Tables are made in their current form, not as they stood at that step. A later column step for
// the same table, such as 163 for the preparation_printers made at 152, can therefore find its
// column already there.
void createTablesOf(UpgradeContext& ctx, int number)
{
    for (const auto& creation : tableSteps()) {
        if (creation.step != number) continue;
        for (const char* table : creation.tables) LegacySchema::createCurrentTable(ctx.c, QString::fromLatin1(table));
    }
}

}  // namespace

void UpgradeSteps::addColumnSteps(std::vector<UpgradeStep>& steps)
{
    // The set gives one entry per number: step 112 has three rows, and an entry for each row would
    // make addColumnsOf() go through all three rows three times.
    std::set<int> numbers;
    for (const auto& add : kColumnSteps) numbers.insert(add.step);
    // n is captured by value because the function runs long after this loop has ended.
    for (int n : numbers) steps.push_back({n, [n](UpgradeContext& ctx) { addColumnsOf(ctx, n); }});
    // Column entries go in before table entries, so step 143 adds invoices.pos_session_id before
    // it creates pos_sessions. SQLite does not look for the referenced table when a column is
    // added.
    for (const auto& creation : tableSteps()) {
        steps.push_back({creation.step, [n = creation.step](UpgradeContext& ctx) { createTablesOf(ctx, n); }});
    }
}

const std::vector<UpgradeStep>& UpgradeSteps::all()
{
    // Initialised once even when several threads call; if the chain check throws, nothing is kept
    // and the next call builds the list again.
    static const std::vector<UpgradeStep> steps = [] {
        std::vector<UpgradeStep> parts;
        // The order of these calls matters: for a shared number, the column and table parts run
        // before the parts appended by the three calls below.
        addColumnSteps(parts);
        addSteps112To128(parts);
        addSteps129To161(parts);
        addSteps162To174(parts);
        // One entry per number: the parts of a number run in the order they were listed.
        std::stable_sort(parts.begin(), parts.end(),
                         [](const UpgradeStep& a, const UpgradeStep& b) { return a.number < b.number; });
        std::vector<UpgradeStep> merged;
        for (auto& part : parts) {
            if (!merged.empty() && merged.back().number == part.number) {
                // The function joined so far is copied into the new one before run is overwritten.
                // Parts a, b and c become (a, b), then ((a, b), c), and still run as a, b, c.
                merged.back().run = [first = merged.back().run, second = part.run](UpgradeContext& ctx) {
                    first(ctx);
                    second(ctx);
                };
            } else {
                merged.push_back(part);
            }
        }
        // A hole would not show by itself: without step 150 the runner would go from 149 to 151
        // and record 151 as if nothing were left out.
        for (int n = kFirstUpgradeStep; n <= kLastUpgradeStep; ++n) {
            const bool present = std::any_of(merged.begin(), merged.end(), [n](const UpgradeStep& s) {
                return s.number == n;
            });
            if (!present) throw std::logic_error("The upgrade chain misses step " + std::to_string(n));
        }
        return merged;
    }();
    return steps;
}

// The reference points into the static list and stays valid; a number that is not in the list
// throws instead of being passed over.
const UpgradeStep& UpgradeSteps::step(int number)
{
    for (const UpgradeStep& s : all()) {
        if (s.number == number) return s;
    }
    throw std::logic_error("No upgrade step " + std::to_string(number));
}

}  // namespace orvo
