// Steps 112 to 128: warehouses, recurring price periods, event start dates,
// and the move of jobs and contacts to text ids.
#include "app/data/upgrade/upgrade_steps.h"

#include "base/sqlite/connection.h"
#include "app/data/upgrade/id_conversion.h"
#include "app/data/upgrade/legacy_schema.h"
#include "app/data/upgrade/table_rebuild.h"

#include <QString>

#include <stdexcept>

namespace orvo {

namespace {

// Finds the default warehouse by its code, because its id is random. The subquery gives NULL while
// that row is missing, so statements using it must run after the row is inserted.
const QString kDefaultWarehouse = QStringLiteral("(SELECT id FROM warehouses WHERE code = 'DEFAULT_WAREHOUSE')");

// Fills only empty values; a row that already names a warehouse keeps it. A missing table or
// column is passed over, since addColumn creates no table.
void setDefaultWarehouse(sql::Connection& c, const char* table, const char* column)
{
    if (!LegacySchema::hasColumn(c, QString::fromLatin1(table), QString::fromLatin1(column))) return;
    c.exec(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %2 IS NULL")
               .arg(QLatin1String(table), QLatin1String(column), kDefaultWarehouse)
               .toStdString());
}

// Switches the warehouse feature on, whether its row is new or already there. is_pushed goes to 0
// in both cases, which marks the row for push.
void activateWarehouseFeature(UpgradeContext& ctx)
{
    sql::Connection& c = ctx.c;
    LegacySchema::createCurrentTable(c, QStringLiteral("schema_features"));
    const auto rows = c.query("SELECT id FROM schema_features WHERE feature_name = 'warehouse'");
    // With two rows there is no telling which one counts, so the step stops here instead of
    // updating one of them.
    if (rows.size() > 1) throw std::runtime_error("The file holds two \"warehouse\" feature rows");
    if (rows.empty()) {
        (void)c.execute("INSERT INTO schema_features (feature_name, is_enabled, enabled_at, updated_at, is_pushed) "
                        "VALUES ('warehouse', 1, ?, ?, 0)",
                        {ctx.now, ctx.now});
    } else {
        (void)c.execute("UPDATE schema_features SET is_enabled = 1, enabled_at = ?, updated_at = ?, is_pushed = 0 "
                        "WHERE id = ?",
                        {ctx.now, ctx.now, rows.front().value(QStringLiteral("id"))});
    }
}

// The warehouse feature: its tables, one default warehouse holding the
// products' stock, and every document and the settings pointed at it.
void step114(UpgradeContext& ctx)
{
    sql::Connection& c = ctx.c;
    // Tables that already exist are left in the form they have, which is why a column of
    // warehouse_stock is still probed for below.
    for (const char* table : {"warehouses", "warehouse_stock", "transfer_orders", "transfer_order_lines"}) {
        LegacySchema::createCurrentTable(c, QString::fromLatin1(table));
    }
    // Written out instead of using addColumn because the copy must run only when the column has
    // just been made. At that moment each row holds the default 0 and takes its stock_quantity; on
    // a later run a 0 may be a real value.
    if (!LegacySchema::hasColumn(c, QStringLiteral("warehouse_stock"), QStringLiteral("display_stock_quantity"))) {
        c.exec("ALTER TABLE warehouse_stock ADD COLUMN display_stock_quantity INTEGER DEFAULT 0 NOT NULL");
        c.exec("UPDATE warehouse_stock SET display_stock_quantity = stock_quantity WHERE display_stock_quantity = 0");
    }
    // The new columns start as NULL, and setDefaultWarehouse fills them once the warehouse exists.
    LegacySchema::addColumn(c, QStringLiteral("invoices"), QStringLiteral("warehouse_id"),
                            QStringLiteral("TEXT REFERENCES warehouses(id)"));
    LegacySchema::addColumn(c, QStringLiteral("invoice_lines"), QStringLiteral("warehouse_id"),
                            QStringLiteral("TEXT REFERENCES warehouses(id)"));
    LegacySchema::addColumn(c, QStringLiteral("settings"), QStringLiteral("default_warehouse_id"),
                            QStringLiteral("TEXT REFERENCES warehouses(id)"));

    // Looking for the code keeps a repeated run from adding a second default warehouse.
    if (!c.queryValue("SELECT 1 FROM warehouses WHERE code = 'DEFAULT_WAREHOUSE'")) {
        (void)c.execute("INSERT INTO warehouses (id, name, code, is_active, is_default, created_at, updated_at) "
                        "VALUES (?, 'Main Warehouse', 'DEFAULT_WAREHOUSE', 1, 1, ?, ?)",
                        {IdConversion::randomId(), ctx.now, ctx.now});
    }
    c.exec("UPDATE warehouses SET is_default = 1 WHERE code = 'DEFAULT_WAREHOUSE'");
    // A product with stock_qty 12 gets one row with 12 in both quantities. If the pair of
    // warehouse and product already has a row, its quantities are replaced, not added to, so a
    // second run gives 12 again and not 24. Deleted products and those whose stock is 0 or NULL
    // get no row. ON CONFLICT needs a unique key on exactly these two columns.
    if (LegacySchema::hasTable(c, QStringLiteral("products"))) {
        (void)c.execute(QStringLiteral("INSERT INTO warehouse_stock (id, warehouse_id, product_id, stock_quantity, "
                                       "display_stock_quantity, updated_at) SELECT %1, %2, id, stock_qty, stock_qty, ? "
                                       "FROM products WHERE stock_qty <> 0 AND deleted_at IS NULL "
                                       "ON CONFLICT (warehouse_id, product_id) DO UPDATE SET "
                                       "stock_quantity = excluded.stock_quantity, "
                                       "display_stock_quantity = excluded.display_stock_quantity, "
                                       "updated_at = excluded.updated_at")
                            .arg(TableRebuild::uuidExpression(), kDefaultWarehouse)
                            .toStdString(),
                        {ctx.now});
    }
    // Comes after the insert of the default warehouse; before it, these updates would write NULL.
    setDefaultWarehouse(c, "invoices", "warehouse_id");
    setDefaultWarehouse(c, "invoice_lines", "warehouse_id");
    setDefaultWarehouse(c, "settings", "default_warehouse_id");
    activateWarehouseFeature(ctx);
}

// Recurring prices: the named period becomes a count and a unit.
void step117(UpgradeContext& ctx)
{
    sql::Connection& c = ctx.c;
    const QString table = QStringLiteral("recurring_prices");
    if (!LegacySchema::hasTable(c, table)) return;
    LegacySchema::addColumn(c, table, QStringLiteral("period_value"), QStringLiteral("INTEGER"));
    LegacySchema::addColumn(c, table, QStringLiteral("period_unit"), QStringLiteral("TEXT"));
    // The old column is probed for because a statement naming a missing column fails as a whole.
    if (LegacySchema::hasColumn(c, table, QStringLiteral("period"))) {
        // For example, quarterly becomes 3 months, biWeekly 2 weeks and annually 1 years; a name
        // not listed falls to 1 months. A row lacking just one of the two values gets both
        // rewritten, so count and unit come from the same period.
        c.exec("UPDATE recurring_prices SET "
               "period_value = CASE period WHEN 'biWeekly' THEN 2 WHEN 'biMonthly' THEN 2 WHEN 'quarterly' THEN 3 "
               "WHEN 'semiAnnually' THEN 6 ELSE 1 END, "
               "period_unit = CASE period WHEN 'daily' THEN 'days' WHEN 'weekly' THEN 'weeks' "
               "WHEN 'biWeekly' THEN 'weeks' WHEN 'annually' THEN 'years' ELSE 'months' END "
               "WHERE period_value IS NULL OR period_unit IS NULL");
    }
    // Catches the rows of a table without the old period column: they end as 1 months.
    c.exec("UPDATE recurring_prices SET period_value = 1 WHERE period_value IS NULL");
    c.exec("UPDATE recurring_prices SET period_unit = 'months' WHERE period_unit IS NULL");
    c.exec("DROP INDEX IF EXISTS idx_recurring_prices_period");
}

// Event links start on the day (00:00 UTC) they were made.
void step118(UpgradeContext& ctx)
{
    sql::Connection& c = ctx.c;
    LegacySchema::addColumn(c, QStringLiteral("event_subject_links"), QStringLiteral("starting_date"),
                            QStringLiteral("INTEGER"));
    // The probe is also false when the table itself is missing, so the update below runs only
    // where both exist.
    if (!LegacySchema::hasColumn(c, QStringLiteral("event_subject_links"), QStringLiteral("created_at"))) return;
    // Subtracts the seconds passed since midnight: 100000 leaves a remainder of 13600 and becomes
    // 86400. Adding 86400 and taking the remainder again keeps it from being negative for times
    // before 1970: -1 gives 86399 and becomes -86400, the start of that day.
    c.exec("UPDATE event_subject_links SET starting_date = created_at - (((created_at % 86400) + 86400) % 86400) "
           "WHERE starting_date IS NULL AND created_at IS NOT NULL");
}

// The pairs name the columns that hold job ids; career_paths appears twice because it names a job
// at both ends. peopleReferencesTo holds the same four pairs for step 161, so a change to one list
// belongs in the other too.
void step126(UpgradeContext& ctx)
{
    (void)IdConversion::run(ctx.c, QStringLiteral("jobs"), {},
                            {{"positions", "job_id"},
                             {"employee_job_history", "job_id"},
                             {"career_paths", "from_job_id"},
                             {"career_paths", "to_job_id"}});
}

// Contacts get text ids; every table naming a contact follows, notes and
// scheduled orders included.
void step127(UpgradeContext& ctx)
{
    (void)IdConversion::run(ctx.c, QStringLiteral("contacts"), QStringLiteral("contact_remote_id_"),
                            {{"product_vendors", "contact_id"},
                             {"task_contacts", "contact_id"},
                             {"students", "parent_contact_id"},
                             {"students", "contact_id"},
                             {"attendance_subjects", "individual_contact_id"},
                             {"invoices", "customer_id"},
                             {"subscriptions", "customer_id"},
                             {"order_events", "customer_id"},
                             {"contact_notes", "contact_id"},
                             {"employees", "contact_id"}});
}

void step128(UpgradeContext& ctx)
{
    sql::Connection& c = ctx.c;
    // Column and fill belong together: rows that exist when updated_at is added get the time of
    // the upgrade. A table that already has the column is not touched.
    if (LegacySchema::hasTable(c, QStringLiteral("hr_events")) &&
        !LegacySchema::hasColumn(c, QStringLiteral("hr_events"), QStringLiteral("updated_at"))) {
        c.exec("ALTER TABLE hr_events ADD COLUMN updated_at INTEGER");
        (void)c.execute("UPDATE hr_events SET updated_at = ? WHERE updated_at IS NULL", {ctx.now});
    }
    // The new deleted_at stays NULL in existing rows, which marks them as not deleted.
    LegacySchema::addColumn(c, QStringLiteral("hr_events"), QStringLiteral("deleted_at"), QStringLiteral("INTEGER"));
    LegacySchema::addColumn(c, QStringLiteral("employee_salary_history"), QStringLiteral("deleted_at"),
                            QStringLiteral("INTEGER"));
}

}  // namespace

// Appends the steps in ascending order of their numbers. Step 121 is entered with an empty body,
// so the number is present in the list although it changes nothing by itself.
void UpgradeSteps::addSteps112To128(std::vector<UpgradeStep>& steps)
{
    steps.push_back({114, &step114});
    steps.push_back({117, &step117});
    steps.push_back({118, &step118});
    // The unique key of recurring prices with the session limit comes with their current form.
    steps.push_back({121, [](UpgradeContext&) {}});
    steps.push_back({126, &step126});
    steps.push_back({127, &step127});
    steps.push_back({128, &step128});
}

}  // namespace orvo
