/*
 * Writes small database files in the shape of schema versions 111, 128, 158 and 166, with sample
 * rows for upgrade tests to carry forward. create opens the connection and picks the builder for
 * the version. Each builder first has LegacyShape::build make the tables from a list of their
 * differences, and then runs one block of inserts against them. The two steps must agree: an
 * insert may name only tables and columns that the list leaves in place. The builders share
 * nothing but the settings macros, so one version can change without touching the others.
 */
#include "tests/data/upgrade/legacy_files.h"

#include "base/sqlite/connection.h"
#include "tests/data/upgrade/legacy_shape.h"

#include <stdexcept>

namespace orvo::test {

namespace {

// Settings columns added from step 141 on.
#define LATER_SETTINGS "enable_pos_returns", "allow_unreferenced_returns", "require_pos_session_before_selling", \
    "usd_decimal_places", "usd_rounding_increment", "lbp_decimal_places", "lbp_rounding_increment",             \
    "round_intermediate_values", "show_customer_phone_on_receipt", "show_product_item_count_on_receipt"
// These columns are apart from LATER_SETTINGS because the files differ in which group they lack:
// 111 and 128 leave out both, 158 and 166 leave out just this one. They are macros so that the
// names drop straight into a braced list, next to other names if need be. The namespace around
// them does not limit their scope.
#define GRID_SETTINGS "product_tile_style", "show_price_in_grid", "show_stock_in_grid", "slim_cart_style"

}  // namespace

// The connection lives only for this call, so the caller opens the file afresh and meets it as an
// upgrade would. `version` selects the builder, and each builder passes the same number on to
// LegacyShape::build, so the two must be kept equal.
void LegacyFiles::create(const QString& path, int version)
{
    // Without a write-ahead log the rows go into the database file itself and not into a separate
    // file next to it. Foreign keys are off because some rows could not pass them: an invoice line
    // in 111 names product 99, which does not exist, and in 128 a unit names its manager before
    // the employees are inserted.
    sql::Connection c(path, sql::ConnectionOptions{.walJournal = false, .foreignKeys = false});
    switch (version) {
    case 111: v111(c); break;
    case 128: v128(c); break;
    case 158: v158(c); break;
    case 166: v166(c); break;
    // A version without a builder throws, so a mistyped number cannot pass for an empty legacy
    // file. A new version needs both a builder and a case here.
    default: throw std::logic_error("no legacy file of that version");
    }
}

// Here contacts, products and students are all linked by integer ids. There are no warehouse
// tables yet, and stock is a number on the product itself.
void LegacyFiles::v111(sql::Connection& c)
{
    // The second list of an entry holds the columns that the table lacks at this version, and the
    // inserts below name none of them. recurring_prices also gains a column: it has the text
    // `period` where later files have period_value and period_unit.
    LegacyShape::build(
        c,
        {
            {"products", {}, {}, true},
            {"groups"},
            {"contacts", {"created_at", "is_customer", "is_vendor"}, {}, true},
            {"product_vendors", {}, {"product_id", "contact_id"}, true},
            {"product_custom_fields", {}, {"product_id"}},
            {"recurring_prices", {"period_value", "period_unit", "session_limit"}, {"product_id"}, true,
             {"period TEXT NOT NULL DEFAULT 'monthly'"}},
            {"student_groups"},
            {"students", {"contact_id"}, {"parent_contact_id"}},
            {"subscriptions", {"session_limit_override"}, {"customer_id", "product_id", "recurring_price_id"}},
            {"attendance_events", {"color"}},
            {"attendance_subjects", {}, {"individual_contact_id"}},
            {"event_subject_links", {"starting_date"}},
            {"attendance_records", {"is_bonus_session"}},
            {"invoices",
             {"original_invoice_id", "warehouse_id", "pos_session_id", "preparation_status", "notes", "scheduled_date",
              "order_number"},
             {"customer_id"}},
            {"invoice_lines", {"received_quantity", "notes", "attribute_options", "cost", "warehouse_id"},
             {"product_id"}},
            {"payments"},
            {"delivery_orders", {"phone_number2", "time_to_receive", "notes"}},
            {"settings", {"default_warehouse_id", LATER_SETTINGS, GRID_SETTINGS}},
            {"schema_features"},
            {"order_events", {"notes", "order_discount_percent", "order_number"}, {"customer_id"}},
            {"calendars"},
            {"tasks"},
            {"task_contacts", {}, {"contact_id"}},
            {"expenses", {}, {}, true},
            {"sync_states"},
            {"student_notes"},
        },
        111);
    c.exec(R"SQL(
INSERT INTO contacts (id, remote_id, name, phone_number, updated_at) VALUES
  (1, 501, 'Alice', '111', 1600000000), (2, NULL, 'Bob', '222', 1600000000), (3, 503, 'Vendor Co', '333', 1600000000);
INSERT INTO products (id, barcode, name, price, cost, stock_qty, deleted_at) VALUES
  (1, '1001', 'Tea', 2, 1, 5, NULL), (2, '1002', 'Coffee', 3, 1.5, 0, NULL),
  (3, '1003', 'Old mug', 4, 2, 7, 100), (4, NULL, 'Cake', 5, 2.5, 0, NULL);
INSERT INTO product_vendors (id, product_id, contact_id) VALUES (1, 1, 3);
INSERT INTO product_custom_fields (product_id, field_name, field_value) VALUES (1, 'origin', 'Kenya');
INSERT INTO recurring_prices (id, product_id, period, price_list, price) VALUES
  (1, 4, 'biWeekly', 'default', 20), (2, 4, 'yearly', 'vip', 200);
INSERT INTO student_groups (id, name) VALUES (1, 'Group A');
INSERT INTO students (id, first_name, last_name, date_of_birth, parent_contact_id, parent_name, parent_phone,
  emergency_contact_name, emergency_contact_phone, class_group_id) VALUES (1, 'Sam', 'Lee', 0, 2, 'Bob', '222', 'Bob', '222', 1);
INSERT INTO subscriptions (id, customer_id, product_id, start_date, recurring_price_id) VALUES (1, 1, 4, 1000, 1);
INSERT INTO attendance_events (id, name) VALUES (1, 'Swim');
INSERT INTO attendance_subjects (id, subject_type, individual_contact_id) VALUES (1, 'individual', 1);
INSERT INTO event_subject_links (id, event_id, subject_id, created_at) VALUES (1, 1, 1, 1700018000);
INSERT INTO attendance_records (id, event_id, subject_id, attendance_date) VALUES (1, 1, 1, 1700000000);
INSERT INTO invoices (id, date, customer_id, subtotal, tax, total, order_type) VALUES
  (10, 1700000000, 1, 10, 0, 10, 'posOrder'), (11, 1700000000, 1, 10, 0, 10, 'posOrder'),
  (12, 1700000000, 1, 10, 0, 10, 'posOrder'), (13, 1700003600, 2, 9, 0, 9, 'posOrder');
INSERT INTO invoice_lines (id, invoice_id, product_id, product_barcode, product_name, quantity, price, taxes, line_total) VALUES
  (1, 10, 1, '1001', 'Tea', 2, 2, 0, 4), (2, 10, 2, '1002', 'Coffee', 2, 3, 0, 6),
  (3, 11, 1, '1001', 'Tea', 2, 2, 0, 4),
  (4, 12, 4, NULL, 'Cake', 1, 5, 0, 5),
  (5, 13, 99, '1002', 'Coffee', 1, 3, 0, 3), (6, 13, 4, NULL, 'Cake', 1, 5, 0, 5);
INSERT INTO payments (id, invoice_id, amount, date, payment_method) VALUES
  (1, 10, 10, 1700000000, 'cash'), (2, 11, 4, 1700000000, 'cash');
INSERT INTO delivery_orders (id, invoice_id) VALUES (1, 11);
INSERT INTO settings (id, company_name) VALUES (1, 'Shop');
INSERT INTO order_events (id, title, event_date_time, total, customer_id, items) VALUES (1, 'Cake order', 1700000000, 5, 2, '[]');
INSERT INTO calendars (id, name, color) VALUES (1, 'My Calendar', 4280391411);
INSERT INTO tasks (id, title, description, task_date_time, color, calendar_id) VALUES (1, 'Call', 'About the cake', 1700000000, 1, 1);
INSERT INTO task_contacts (id, task_id, contact_id) VALUES (1, 1, 2);
INSERT INTO expenses (id, remote_id, title, description, amount, category, expense_date_time, color) VALUES
  (1, 900, 'Rent', 'May', 100, 'office', 1700000000, 1), (2, NULL, 'Water', 'May', 10, 'office', 1700000000, 1);
INSERT INTO sync_states (entity) VALUES ('contacts');
INSERT INTO student_notes (id, student_id, note) VALUES (1, 1, 'Likes swimming');
)SQL");
}

// This file mixes key types: contacts, warehouses and jobs have text ids, while products, invoices
// and employees still have integers. One invoice line therefore holds both a numeric product and a
// text warehouse.
void LegacyFiles::v128(sql::Connection& c)
{
    LegacyShape::build(
        c,
        {
            {"products", {}, {}, true},
            {"contacts", {"created_at"}},
            {"invoices", {"original_invoice_id", "pos_session_id", "preparation_status", "notes", "scheduled_date",
                          "order_number"}},
            {"invoice_lines", {"received_quantity", "notes", "attribute_options", "cost"}, {"product_id"}},
            {"warehouses"},
            {"warehouse_stock"},
            {"settings", {LATER_SETTINGS, GRID_SETTINGS}},
            {"schema_features"},
            {"contact_notes"},
            {"product_packages", {}, {"package_product_id", "base_product_id"}},
            {"organizational_units", {}, {"parent_id", "manager_id"}, true},
            {"employees", {}, {"department_id"}, true},
            {"jobs"},
            {"positions", {}, {"department_id", "current_employee_id", "budget_owner_id"}, true},
            {"hr_events", {}, {"employee_id"}, true},
            {"employee_managers", {}, {"employee_id", "manager_id"}, true},
            {"leave_types", {}, {}, true},
            {"leave_requests", {}, {"employee_id", "leave_type_id", "approver_id"}, true},
        },
        128);
    // Unit 2 is managed by employee 1, who works in unit 2, so neither row can go in first with
    // its reference already satisfied. Bread has 3 in stock on the product and 3 in its warehouse
    // row, while Butter has 0 and no warehouse row at all. The position names employee 2 as its
    // holder and employee 1 as its budget owner, so swapping the two columns would show. Eli has
    // no date of birth.
    c.exec(R"SQL(
INSERT INTO products (id, barcode, name, price, cost, stock_qty) VALUES (1, '2001', 'Bread', 1, 0.5, 3), (2, '2002', 'Butter', 2, 1, 0);
INSERT INTO contacts (id, name, updated_at) VALUES ('c1-0000', 'Carol', 1600000000);
INSERT INTO warehouses (id, name, code, is_default) VALUES ('w1-0000', 'Main Warehouse', 'DEFAULT_WAREHOUSE', 1);
INSERT INTO warehouse_stock (id, warehouse_id, product_id, stock_quantity, display_stock_quantity) VALUES ('ws1', 'w1-0000', 1, 3, 3);
INSERT INTO invoices (id, date, customer_id, subtotal, tax, total, warehouse_id) VALUES (1, 1700000000, 'c1-0000', 3, 0, 3, 'w1-0000');
INSERT INTO invoice_lines (id, invoice_id, product_id, product_name, quantity, price, taxes, line_total, warehouse_id) VALUES
  (1, 1, 1, 'Bread', 1, 1, 0, 1, 'w1-0000'), (2, 1, 2, 'Butter', 1, 2, 0, 2, 'w1-0000');
INSERT INTO settings (id, company_name, default_warehouse_id) VALUES (1, 'Bakery', 'w1-0000');
INSERT INTO schema_features (feature_name, is_enabled) VALUES ('warehouse', 1);
INSERT INTO contact_notes (id, contact_id, note) VALUES (1, 'c1-0000', 'Pays monthly');
INSERT INTO product_packages (id, package_product_id, base_product_id, quantity) VALUES (1, 2, 1, 6);
INSERT INTO organizational_units (id, name, type, parent_id, manager_id) VALUES (1, 'Company', 'company', NULL, NULL), (2, 'Kitchen', 'department', 1, 1);
INSERT INTO employees (id, first_name, last_name, department_id, date_of_birth) VALUES (1, 'Dana', 'Chef', 2, 641520000), (2, 'Eli', 'Baker', 2, NULL);
INSERT INTO jobs (id, title) VALUES ('job-0001', 'Baker');
INSERT INTO positions (id, job_id, department_id, current_employee_id, budget_owner_id) VALUES (1, 'job-0001', 2, 2, 1);
INSERT INTO hr_events (id, employee_id, event_type, timestamp) VALUES (1, 2, 'hired', 1690000000);
INSERT INTO employee_managers (id, employee_id, manager_id, effective_date) VALUES (1, 2, 1, 1690000000);
INSERT INTO leave_types (id, code, name) VALUES (1, 'AL', 'Annual leave');
INSERT INTO leave_requests (id, employee_id, leave_type_id, start_date, end_date, days_requested, approver_id)
  VALUES (1, 2, 1, 1700000000, 1700086400, 1, 1);
)SQL");
}

// Compared with 128, employees and HR events have text ids here, while warehouses have integer
// ones. Contacts are text and products are integers, as before.
void LegacyFiles::v158(sql::Connection& c)
{
    LegacyShape::build(
        c,
        {
            {"products", {}, {}, true},
            {"contacts"},
            {"product_vendors", {}, {"product_id"}, true},
            {"recurring_prices", {}, {"product_id"}, true},
            {"subscriptions", {}, {"product_id", "recurring_price_id"}},
            {"pos_sessions", {}, {}, false, {}, true},
            {"warehouses", {}, {}, true},
            {"invoices", {"order_number"}, {"warehouse_id"}},
            {"invoice_lines", {"cost"}, {"product_id", "warehouse_id"}},
            {"warehouse_stock", {}, {"warehouse_id", "product_id"}, true},
            {"transfer_orders", {}, {"source_warehouse_id", "destination_warehouse_id"}, true},
            {"transfer_order_lines", {}, {"transfer_order_id", "product_id"}},
            {"settings", {GRID_SETTINGS}, {"default_warehouse_id"}},
            {"order_events", {"order_number"}},
            {"preparation_printers", {"system_printer_url"}},
            {"expenses", {}, {}, true},
            {"employees"},
            {"hr_events"},
            {"draft_cart_sessions"},
        },
        158);
    // Warehouse 1 is named by the invoice, its line, a stock row, the transfer and the settings,
    // so a change of warehouse ids has to reach all of these. The transfer runs from 1 to 2, which
    // keeps source and destination apart. The recurring price has id 7 while its subscription has
    // id 1, so a link that followed the wrong id would not match by chance. Warehouse 1 and stock
    // row 1 have remote ids, 41 and 77, and the second row of each has none.
    c.exec(R"SQL(
INSERT INTO products (id, barcode, name, price, cost, stock_qty) VALUES (1, '3001', 'Soap', 2, 0.8, 4), (2, '3002', 'Towel', 9, 4, 2);
INSERT INTO contacts (id, name) VALUES ('c-vendor', 'Supplier');
INSERT INTO product_vendors (id, product_id, contact_id) VALUES (1, 2, 'c-vendor');
INSERT INTO recurring_prices (id, product_id, period_value, period_unit, price_list, price) VALUES (7, 1, 1, 'months', 'default', 15);
INSERT INTO subscriptions (id, customer_id, product_id, start_date, recurring_price_id) VALUES (1, 'c-vendor', 1, 1000, 7);
INSERT INTO pos_sessions (id, opened_at, opening_balance) VALUES ('s1', 1700000000, 50);
INSERT INTO warehouses (id, remote_id, name, code, is_default) VALUES (1, 41, 'Main', 'DEFAULT_WAREHOUSE', 1), (2, NULL, 'Back', 'BACK', 0);
INSERT INTO invoices (id, date, customer_id, subtotal, tax, total, warehouse_id, pos_session_id) VALUES (1, 1700000000, 'c-vendor', 2, 0, 2, 1, 's1');
INSERT INTO invoice_lines (id, invoice_id, product_id, product_name, quantity, price, taxes, line_total, warehouse_id) VALUES (1, 1, 1, 'Soap', 1, 2, 0, 2, 1);
INSERT INTO warehouse_stock (id, remote_id, warehouse_id, product_id, stock_quantity) VALUES (1, 77, 1, 1, 4), (2, NULL, 2, 2, 2);
INSERT INTO transfer_orders (id, transfer_number, source_warehouse_id, destination_warehouse_id) VALUES (1, 'T-1', 1, 2);
INSERT INTO transfer_order_lines (id, transfer_order_id, product_id, quantity) VALUES (1, 1, 2, 1);
INSERT INTO settings (id, default_warehouse_id) VALUES (1, 1);
INSERT INTO expenses (id, remote_id, title, description, amount, category, expense_date_time, color) VALUES (5, NULL, 'Fuel', '', 30, 'car', 1700000000, 2);
INSERT INTO employees (id, first_name, last_name) VALUES ('e1', 'Fay', 'Clerk');
INSERT INTO hr_events (id, employee_id, event_type, timestamp) VALUES ('h1', 'e1', 'hired', 1690000000);
INSERT INTO draft_cart_sessions (id, session_data, created_at, updated_at) VALUES ('d1', '{}', 1, 1);
)SQL");
}

// Products, contacts and warehouses all have text ids by this version, while invoices and their
// lines keep integers. What sets this file apart is the group of tables built through `keyless`,
// which hold rows with missing values.
void LegacyFiles::v166(sql::Connection& c)
{
    // LegacyTable is filled by position, so the empty lists and the false are there to reach the
    // last flag. `without` is taken by value because it is moved into the entry.
    const auto keyless = [](const char* name, std::vector<const char*> without = {}) {
        return LegacyTable{name, std::move(without), {}, false, {}, true};
    };
    LegacyShape::build(
        c,
        {
            {"products"},
            {"contacts"},
            {"recurring_prices"},
            {"warehouses"},
            {"invoices"},
            keyless("invoice_lines", {"cost"}),
            keyless("subscriptions"),
            keyless("warehouse_stock"),
            keyless("product_custom_fields"),
            keyless("product_packages"),
            keyless("transfer_order_lines"),
            {"transfer_orders"},
            {"settings", {GRID_SETTINGS}},
            {"payments"},
            {"delivery_orders"},
        },
        166);
    c.exec(R"SQL(
INSERT INTO products (id, barcode, name, price, cost) VALUES ('p-a', '4001', 'Pen', 1, 0.2), ('p-b', '4002', 'Ink', 3, 1);
INSERT INTO contacts (id, name) VALUES ('c-a', 'Gil');
INSERT INTO recurring_prices (id, product_id, period_value, price_list, price) VALUES ('rp-a', 'p-b', 1, 'default', 12);
INSERT INTO warehouses (id, name, code, is_default) VALUES ('w-a', 'Main', 'DEFAULT_WAREHOUSE', 1);
INSERT INTO invoices (id, date, customer_id, subtotal, tax, total) VALUES
  (1, 1700000000, 'c-a', 4, 0, 4), (2, 1700000000, 'c-a', 4, 0, 4), (3, 1700000500, 'c-a', 1, 0, 1);
INSERT INTO invoice_lines (id, invoice_id, product_id, product_name, quantity, price, taxes, line_total, updated_at, is_pushed) VALUES
  (1, 1, 'p-a', 'Pen', 1, 1, 0, 1, 1, 1), (2, 1, 'p-b', 'Ink', 1, 3, 0, 3, 1, 1),
  (NULL, 2, 'p-b', 'Ink', 1, 3, 0, 3, 1, 1), (4, 3, 'p-a', 'Pen', 1, 1, 0, 1, NULL, NULL);
INSERT INTO subscriptions (id, customer_id, product_id, start_date, recurring_price_id, is_active, quantity, created_at, updated_at, is_pushed)
  VALUES (1, 'c-a', 'p-b', 1000, 'rp-a', 1, 1, 1, 1, 0);
INSERT INTO warehouse_stock (id, warehouse_id, product_id, stock_quantity, display_stock_quantity, updated_at, is_pushed, stock_manually_adjusted)
  VALUES ('ws-a', 'w-a', 'p-a', 10, 10, NULL, NULL, NULL);
INSERT INTO product_custom_fields (id, product_id, field_name, field_value) VALUES (NULL, 'p-a', 'colour', 'blue'), (3, 'p-b', 'size', 'S');
INSERT INTO product_packages (id, package_product_id, base_product_id, quantity) VALUES (1, 'p-b', 'p-a', 10);
INSERT INTO transfer_orders (id, transfer_number, source_warehouse_id, destination_warehouse_id) VALUES ('t-a', 'T-9', 'w-a', 'w-a');
INSERT INTO transfer_order_lines (id, transfer_order_id, product_id, quantity) VALUES (NULL, 't-a', 'p-a', 2);
INSERT INTO settings (id, company_name, default_warehouse_id) VALUES (1, 'Stationer', 'w-a');
INSERT INTO payments (id, invoice_id, amount, date, payment_method) VALUES (1, 2, 4, 1700000000, 'card');
INSERT INTO delivery_orders (id, invoice_id) VALUES (1, 1), (2, 2);
)SQL");
}

}  // namespace orvo::test
