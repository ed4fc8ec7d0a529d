// Steps 162 to 174: stock rows, products, product vendors and recurring prices
// move to text ids; lines that lost their product are linked again and given
// their cost; tables an earlier release left without their key get it back;
// duplicated invoices are merged; every table and index takes its current form.
#include "app/data/upgrade/upgrade_steps.h"

#include "base/sqlite/connection.h"
#include "app/data/upgrade/false_conflicts.h"
#include "app/data/upgrade/id_conversion.h"
#include "app/data/upgrade/invoice_dedup.h"
#include "app/data/upgrade/legacy_schema.h"
#include "app/data/upgrade/stock_figures_repair.h"
#include "app/data/upgrade/order_event_totals.h"
#include "app/data/upgrade/reference_check.h"
#include "app/data/upgrade/table_rebuild.h"

#include <QRegularExpression>
#include <QString>

#include <stdexcept>

namespace orvo {

namespace {

void step162(UpgradeContext& ctx)
{
    (void)IdConversion::run(ctx.c, QStringLiteral("warehouse_stock"), QStringLiteral("warehouse_stock_remote_id_"),
                            {});
}

// Products get text ids. A document line whose product is gone keeps its
// barcode and name and loses the dangling id (step 169 links it again when it
// can); every other row naming a product keeps its row.
void step165(UpgradeContext& ctx)
{
    (void)IdConversion::run(ctx.c, QStringLiteral("products"), {},
                            {{"product_vendors", "product_id"},
                             {"product_custom_fields", "product_id"},
                             {"recurring_prices", "product_id"},
                             {"subscriptions", "product_id"},
                             {"invoice_lines", "product_id", true},
                             {"transfer_order_lines", "product_id"},
                             {"warehouse_stock", "product_id"},
                             {"product_packages", "package_product_id"},
                             {"product_packages", "base_product_id"},
                             {"product_attribute_assignments", "product_id", true}});
}

void step166(UpgradeContext& ctx)
{
    (void)IdConversion::run(ctx.c, QStringLiteral("product_vendors"), {}, {});
    (void)IdConversion::run(ctx.c, QStringLiteral("recurring_prices"), {}, {{"subscriptions", "recurring_price_id"}});
}

// Lines without a product are linked by barcode, else by a name only one
// product bears; lines at cost 0 take their product's cost. What changed is
// marked for push with its invoice.
void step169(UpgradeContext& ctx)
{
    sql::Connection& c = ctx.c;
    if (!LegacySchema::hasTable(c, QStringLiteral("invoice_lines")) ||
        !LegacySchema::hasTable(c, QStringLiteral("products"))) {
        return;
    }
    const sql::Args at{ctx.now};
    // Only lines without a product look anything up, each through the barcode's unique index.
    (void)c.execute("UPDATE invoice_lines SET "
                    "product_id = (SELECT p.id FROM products AS p WHERE p.deleted_at IS NULL "
                    "  AND p.barcode = invoice_lines.product_barcode ORDER BY p.rowid LIMIT 1), "
                    "cost = COALESCE((SELECT p.cost FROM products AS p WHERE p.deleted_at IS NULL "
                    "  AND p.barcode = invoice_lines.product_barcode ORDER BY p.rowid LIMIT 1), cost), "
                    "updated_at = ?, is_pushed = 0 "
                    "WHERE product_id IS NULL AND product_barcode IS NOT NULL AND product_barcode <> '' AND EXISTS "
                    "(SELECT 1 FROM products AS p WHERE p.deleted_at IS NULL AND p.barcode = invoice_lines.product_barcode)",
                    at);
    (void)c.execute("UPDATE invoice_lines SET "
                    "product_id = (SELECT MIN(p.id) FROM products AS p WHERE p.deleted_at IS NULL "
                    "  AND p.name = invoice_lines.product_name), "
                    "cost = COALESCE((SELECT MIN(p.cost) FROM products AS p WHERE p.deleted_at IS NULL "
                    "  AND p.name = invoice_lines.product_name), cost), "
                    "updated_at = ?, is_pushed = 0 "
                    "WHERE product_id IS NULL AND (SELECT COUNT(*) FROM products AS p WHERE p.deleted_at IS NULL "
                    "  AND p.name = invoice_lines.product_name) = 1",
                    at);
    // The line's product_id may still be declared INTEGER here: compared as text, the products' key is used.
    (void)c.execute("UPDATE invoice_lines SET cost = p.cost, updated_at = ?, is_pushed = 0 FROM products AS p "
                    "WHERE p.id = CAST(invoice_lines.product_id AS TEXT) AND invoice_lines.cost = 0 AND p.cost > 0",
                    at);
    (void)c.execute("UPDATE invoices SET updated_at = ?1, is_pushed = 0 WHERE id IN (SELECT invoice_id FROM "
                    "invoice_lines WHERE is_pushed = 0 AND updated_at = ?1)",
                    at);
}

// Tables an earlier release copied without their key (or without the default
// of updated_at) take their current form. Their copies may hold NULLs where a
// value is wanted (a neutral figure is put in), rows naming no document or
// product (left out), repeats of a stock or package row (left out) and rows
// repeating an integer id (given a new one: the program showed each of them).
TableRebuild::Repair repairOf(const char* table, qint64 now)
{
    const QString at = QString::number(now);
    const std::vector<std::pair<const char*, TableRebuild::Repair>> rules = {
        {"invoice_lines",
         {{{QStringLiteral("quantity"), QStringLiteral("1")},
           {QStringLiteral("price"), QStringLiteral("0")},
           {QStringLiteral("taxes"), QStringLiteral("0")},
           {QStringLiteral("line_total"), QStringLiteral("0")}},
          {QStringLiteral("invoice_id")},
          false,
          true}},
        {"warehouse_stock", {{}, {QStringLiteral("warehouse_id"), QStringLiteral("product_id")}, true}},
        {"product_custom_fields",
         {{}, {QStringLiteral("product_id"), QStringLiteral("field_name"), QStringLiteral("field_value")}, false, true}},
        {"product_packages",
         {{{QStringLiteral("quantity"), QStringLiteral("0")}},
          {QStringLiteral("package_product_id"), QStringLiteral("base_product_id")},
          true}},
        {"product_attribute_assignments", {{}, {QStringLiteral("attribute_group_id")}, true}},
        {"transfer_order_lines",
         {{{QStringLiteral("quantity"), QStringLiteral("0")}},
          {QStringLiteral("transfer_order_id"), QStringLiteral("product_id")},
          false,
          true}},
        {"subscriptions", {{}, {}, false, true}},
        {"expenses",
         {{{QStringLiteral("title"), QStringLiteral("''")},
           {QStringLiteral("description"), QStringLiteral("''")},
           {QStringLiteral("amount"), QStringLiteral("0")},
           {QStringLiteral("category"), QStringLiteral("''")},
           {QStringLiteral("expense_date_time"), at},
           {QStringLiteral("color"), QStringLiteral("0")}},
          {},
          true}},
    };
    for (const auto& [name, repair] : rules) {
        if (qstrcmp(name, table) == 0) return repair;
    }
    return {};
}

void rebuildWithoutKey(UpgradeContext& ctx, const char* table)
{
    const QString name = QString::fromLatin1(table);
    if (LegacySchema::idIsPrimaryKey(ctx.c, name)) return;
    const ReferenceCheck check(ctx.c, {name});
    (void)TableRebuild::repair(ctx.c, name, repairOf(table, ctx.now));
    check.verify();
}

void step172(UpgradeContext& ctx)
{
    for (const char* table : {"warehouse_stock", "product_custom_fields", "product_packages",
                              "product_attribute_assignments", "transfer_order_lines"}) {
        rebuildWithoutKey(ctx, table);
    }
    const auto sql = ctx.c.queryValue("SELECT lower(sql) FROM sqlite_master WHERE type = 'table' AND name = 'expenses'");
    if (sql && sql->type() == sql::SqlValue::Type::text && sql->text().contains(QLatin1String("updated_at")) &&
        !sql->text().contains(QRegularExpression(QStringLiteral("updated_at[^,]*default")))) {
        (void)TableRebuild::repair(ctx.c, QStringLiteral("expenses"), repairOf("expenses", ctx.now));
    }
}

// Every table and index as a new file has them, then `more`. The references
// checked before and after: nothing dangles that did not before.
template <class More>
void conformTables(UpgradeContext& ctx, More more)
{
    const ReferenceCheck before(ctx.c);
    const QHash<QString, qint64> allowed = before.danglingByTable();
    TableRebuild::conformAll(ctx.c);
    more();
    const QHash<QString, qint64> violations = ReferenceCheck::foreignKeyViolations(ctx.c);
    for (auto it = violations.begin(); it != violations.end(); ++it) {
        if (it.value() > allowed.value(it.key())) {
            throw std::runtime_error(QStringLiteral("%1 would hold %2 rows pointing at missing rows, %3 before")
                                         .arg(it.key())
                                         .arg(it.value())
                                         .arg(allowed.value(it.key()))
                                         .toStdString());
        }
    }
}

// The duplicated invoices go once the tables are in their current form.
void step174(UpgradeContext& ctx)
{
    conformTables(ctx, [&] { (void)InvoiceDedup::run(ctx.c, ctx.now); });
}

}  // namespace

void UpgradeSteps::addSteps162To174(std::vector<UpgradeStep>& steps)
{
    steps.push_back({162, &step162});
    steps.push_back({165, &step165});
    steps.push_back({166, &step166});
    steps.push_back({169, &step169});
    steps.push_back({170, [](UpgradeContext& ctx) { rebuildWithoutKey(ctx, "subscriptions"); }});
    steps.push_back({171, [](UpgradeContext& ctx) { rebuildWithoutKey(ctx, "invoice_lines"); }});
    steps.push_back({172, &step172});
    steps.push_back({174, &step174});
    // The sync engine's parked rows. The earlier release's own last version is
    // 174: its files come with that number but without this program's step
    // 174, which made the tables that release never had and brought the rest
    // to their current form; the steps from here on read those tables.
    steps.push_back({175, [](UpgradeContext& ctx) {
                         conformTables(ctx, [] {});
                         TableRebuild::toCurrent(ctx.c, QStringLiteral("sync_parked_rows"));
                     }});
    // People codes become unique among live rows only (a soft-deleted row no
    // longer holds its code), and job history gains the sync's deleted_at.
    steps.push_back({176, [](UpgradeContext& ctx) {
                         for (const char* table : {"employees", "jobs", "positions", "leave_types", "job_requisitions",
                                                   "employee_job_history"})
                             TableRebuild::toCurrent(ctx.c, QString::fromLatin1(table));
                     }});
    // The sync engine's field tracking, row marks, conflict records and device.
    steps.push_back({177, [](UpgradeContext& ctx) {
                         for (const char* table : {"sync_changes", "sync_row_marks", "sync_conflicts", "sync_device"})
                             TableRebuild::toCurrent(ctx.c, QString::fromLatin1(table));
                     }});
    // Scheduled orders stored before tax take the total their pages show.
    steps.push_back({178, [](UpgradeContext& ctx) { (void)OrderEventTotals::run(ctx.c, ctx.now); }});
    // Files of the earlier release's version 174 that an earlier build took
    // past step 175 without the tables above; a file made here is already
    // current, and nothing changes in it.
    steps.push_back({180, [](UpgradeContext& ctx) { conformTables(ctx, [] {}); }});
    // Conflict records of a device against its own earlier push, or of one
    // value on both sides, which earlier releases wrote by the thousand (the
    // table of held documents comes with the table steps).
    steps.push_back({181, [](UpgradeContext& ctx) {
                         if (LegacySchema::hasTable(ctx.c, QStringLiteral("sync_conflicts")))
                             (void)FalseConflicts::clearLocal(ctx.c);
                     }});
    // One stock figure per product and warehouse (StockFiguresRepair says which wins).
    steps.push_back({182, [](UpgradeContext& ctx) { StockFiguresRepair::run(ctx.c); }});
    // Module switches travel by the server's own ids, kept in remote_id: the
    // switches' pull starts again from the beginning (a device that pulled
    // them stays one that did), so each switch here finds its server row.
    // Warehouses sent whole by earlier releases left their field records
    // behind: a sent row's changes are on the server.
    steps.push_back({183, [](UpgradeContext& ctx) {
                         TableRebuild::toCurrent(ctx.c, QStringLiteral("schema_features"));
                         if (LegacySchema::hasTable(ctx.c, QStringLiteral("sync_states")))
                             ctx.c.exec("UPDATE sync_states SET last_pulled_at = 'cursor:0' "
                                        "WHERE entity = 'schema_features' AND last_pulled_at IS NOT NULL");
                         if (LegacySchema::hasTable(ctx.c, QStringLiteral("sync_changes")))
                             ctx.c.exec("DELETE FROM sync_changes WHERE table_name = 'warehouses' AND row_id IN "
                                        "(SELECT id FROM warehouses WHERE is_pushed = 1)");
                     }});
    // A pulled transfer line finds its row by its server id.
    steps.push_back({184, [](UpgradeContext& ctx) {
                         if (LegacySchema::hasTable(ctx.c, QStringLiteral("transfer_order_lines")))
                             ctx.c.exec("CREATE INDEX IF NOT EXISTS idx_transfer_order_lines_remote_id ON "
                                        "transfer_order_lines (remote_id)");
                     }});
    // A leave request keeps which of its ends are half days.
    steps.push_back({186, [](UpgradeContext& ctx) { TableRebuild::toCurrent(ctx.c, QStringLiteral("leave_requests")); }});
}

}  // namespace orvo
