/*
 * Builds the database of an account as it stood at an older schema version, so that migrations
 * have something real to work on. It creates the current schema, strips the newer parts, puts the
 * older tables, functions and triggers back, loads one set of rows and finally records the
 * version. The SQL blocks depend on that order, since later ones refer to tables, columns and a
 * function that earlier ones leave behind. Versions below 73 get integer warehouse keys and a text
 * expense key, later ones UUID warehouses and a numeric expense key. The database handed in is
 * expected to be empty.
 */
#include "tests/services/remote/legacy_account.h"

#include "app/services/remote/remote_schema.h"
#include "tests/services/remote/remote_test_env.h"

#include <string>

namespace orvo::test {

namespace {

// The current schema without what earlier releases did not have.
constexpr const char* kStripCurrent = R"SQL(
DROP SCHEMA hr CASCADE;
DROP VIEW public.product_stock_summary, public.product_packages_with_calculated_qty;
DO $$
DECLARE
  f TEXT;
BEGIN
  FOR f IN SELECT oid::regprocedure::text FROM pg_proc
            WHERE pronamespace = 'public'::regnamespace AND proname <> 'set_updated_at_when_changed' LOOP
    EXECUTE 'DROP FUNCTION ' || f || ' CASCADE';
  END LOOP;
END $$;
DROP TABLE public.expenses, public.product_vendors, public.recurring_prices, public.product_packages,
  public.product_attribute_assignments, public.warehouse_stock, public.transfer_order_lines, public.products CASCADE;
ALTER TABLE public.invoice_lines ALTER COLUMN product_id TYPE INTEGER USING NULL;
ALTER TABLE public.subscriptions ALTER COLUMN product_id TYPE INTEGER USING NULL,
  ALTER COLUMN recurring_price_id TYPE INTEGER USING NULL;
)SQL";

// Dropping with CASCADE also removes the foreign keys that other tables hold on these two, so
// their columns can then change type. USING NULL is needed because PostgreSQL has no cast from
// UUID to integer, and nothing is lost since no rows are loaded yet. The constraints come back at
// the end under fixed names. The ids are given explicitly, which leaves the sequences at their
// start, so a later insert without an id would collide with row 1.
constexpr const char* kIntegerWarehouses = R"SQL(
DROP TABLE public.transfer_orders, public.warehouses CASCADE;
ALTER TABLE public.invoice_lines ALTER COLUMN warehouse_id TYPE INTEGER USING NULL;
ALTER TABLE public.invoices ALTER COLUMN warehouse_id TYPE INTEGER USING NULL;
ALTER TABLE public.settings ALTER COLUMN default_warehouse_id TYPE INTEGER USING NULL;
CREATE TABLE public.warehouses (
  id SERIAL PRIMARY KEY, name TEXT NOT NULL, code TEXT NOT NULL UNIQUE, address TEXT, contact_info TEXT,
  manager_name TEXT, is_active BOOLEAN NOT NULL DEFAULT true, is_default BOOLEAN NOT NULL DEFAULT false,
  warehouse_type TEXT, timezone TEXT, custom_fields TEXT, created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ NOT NULL DEFAULT now(), deleted_at TIMESTAMPTZ);
CREATE UNIQUE INDEX idx_warehouses_single_default ON public.warehouses (is_default) WHERE is_default AND deleted_at IS NULL;
CREATE TABLE public.transfer_orders (
  id SERIAL PRIMARY KEY, transfer_number TEXT NOT NULL UNIQUE,
  source_warehouse_id INTEGER NOT NULL REFERENCES public.warehouses (id),
  destination_warehouse_id INTEGER NOT NULL REFERENCES public.warehouses (id),
  status TEXT NOT NULL DEFAULT 'draft', transfer_type TEXT NOT NULL DEFAULT 'standard', requested_date TIMESTAMPTZ,
  expected_date TIMESTAMPTZ, completed_date TIMESTAMPTZ, reason TEXT, notes TEXT, created_by TEXT, approved_by TEXT,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(), updated_at TIMESTAMPTZ NOT NULL DEFAULT now(), deleted_at TIMESTAMPTZ);
ALTER TABLE public.invoice_lines ADD CONSTRAINT fk_invoice_lines_warehouse FOREIGN KEY (warehouse_id) REFERENCES public.warehouses (id);
ALTER TABLE public.invoices ADD CONSTRAINT fk_invoices_warehouse FOREIGN KEY (warehouse_id) REFERENCES public.warehouses (id);
ALTER TABLE public.settings ADD CONSTRAINT fk_settings_default_warehouse FOREIGN KEY (default_warehouse_id) REFERENCES public.warehouses (id);
INSERT INTO public.warehouses (id, name, code, is_default) VALUES (1, 'Main', 'MAIN', true), (2, 'Back', 'BACK', false);
INSERT INTO public.transfer_orders (id, transfer_number, source_warehouse_id, destination_warehouse_id)
  VALUES (1, 'TO-1', 1, 2);
)SQL";

// Warehouses and transfer orders as the releases at 79 had converted them.
constexpr const char* kUuidWarehouses = R"SQL(
ALTER TABLE public.warehouses ADD COLUMN old_id BIGINT;
ALTER TABLE public.transfer_orders ADD COLUMN old_id BIGINT;
INSERT INTO public.warehouses (id, old_id, name, code, is_default) VALUES
  ('a0000000-0000-0000-0000-000000000001', 1, 'Main', 'MAIN', true),
  ('a0000000-0000-0000-0000-000000000002', 2, 'Back', 'BACK', false);
INSERT INTO public.transfer_orders (id, old_id, transfer_number, source_warehouse_id, destination_warehouse_id)
  VALUES ('b0000000-0000-0000-0000-000000000001', 1, 'TO-1', 'a0000000-0000-0000-0000-000000000001',
          'a0000000-0000-0000-0000-000000000002');
)SQL";

// The products table comes first because the others refer to it. The two ALTER TABLE groups at the
// end fit only because kStripCurrent has already turned those reference columns into integers.
// Some details are there for the migrations to deal with: vendor_ids holds JSON in a TEXT column,
// shelf_label is an extra column that must survive, and product_attribute_assignments has a UUID
// key without a default. The update trigger relies on set_updated_at_when_changed, the one
// function that the stripping spares.
constexpr const char* kIntegerProducts = R"SQL(
CREATE TABLE public.products (
  id SERIAL PRIMARY KEY, barcode TEXT, qr_code TEXT, name TEXT NOT NULL, price NUMERIC(18,6) NOT NULL DEFAULT 0,
  cost NUMERIC(18,6) NOT NULL DEFAULT 0, category TEXT NOT NULL DEFAULT '', subcategory TEXT,
  stock_qty INTEGER NOT NULL DEFAULT 0, is_active BOOLEAN, vendor_ids TEXT DEFAULT '[]', image_b64 TEXT,
  is_recurring BOOLEAN NOT NULL DEFAULT false, type TEXT NOT NULL DEFAULT 'product', shelf_label TEXT,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(), updated_at TIMESTAMPTZ NOT NULL DEFAULT now(), deleted_at TIMESTAMPTZ);
CREATE UNIQUE INDEX products_barcode_unique ON public.products (barcode) WHERE barcode IS NOT NULL;
CREATE TRIGGER trg_products_set_updated_at BEFORE UPDATE ON public.products
  FOR EACH ROW EXECUTE FUNCTION public.set_updated_at_when_changed();
CREATE TABLE public.product_vendors (
  id SERIAL PRIMARY KEY, product_id INTEGER NOT NULL REFERENCES public.products (id) ON DELETE CASCADE,
  contact_id UUID NOT NULL REFERENCES public.contacts (id) ON DELETE CASCADE,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(), updated_at TIMESTAMPTZ NOT NULL DEFAULT now(), deleted_at TIMESTAMPTZ,
  is_pushed BOOLEAN NOT NULL DEFAULT true, CONSTRAINT unique_product_vendor UNIQUE (product_id, contact_id));
CREATE TABLE public.recurring_prices (
  id SERIAL PRIMARY KEY, product_id INTEGER NOT NULL REFERENCES public.products (id) ON DELETE CASCADE,
  period_value INTEGER NOT NULL, period_unit TEXT NOT NULL DEFAULT 'months', price_list TEXT NOT NULL,
  price NUMERIC(18,6) NOT NULL, is_active BOOLEAN NOT NULL DEFAULT true, notes TEXT, session_limit INTEGER,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(), updated_at TIMESTAMPTZ NOT NULL DEFAULT now(), deleted_at TIMESTAMPTZ,
  is_pushed BOOLEAN NOT NULL DEFAULT true,
  CONSTRAINT unique_recurring_price UNIQUE (product_id, period_value, period_unit, price_list, session_limit));
CREATE TABLE public.product_packages (
  id BIGSERIAL PRIMARY KEY, package_product_id INTEGER NOT NULL REFERENCES public.products (id) ON DELETE CASCADE,
  base_product_id INTEGER NOT NULL REFERENCES public.products (id) ON DELETE CASCADE,
  quantity INTEGER NOT NULL CHECK (quantity > 0), package_barcode TEXT, created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ NOT NULL DEFAULT now(), deleted_at TIMESTAMPTZ,
  CONSTRAINT unique_product_package UNIQUE (package_product_id, base_product_id));
CREATE TABLE public.product_attribute_assignments (
  id UUID NOT NULL PRIMARY KEY, product_id INTEGER NOT NULL REFERENCES public.products (id) ON DELETE CASCADE,
  category_name TEXT,
  attribute_group_id UUID NOT NULL REFERENCES public.product_attribute_groups (id) ON DELETE CASCADE,
  updated_at TIMESTAMPTZ NOT NULL DEFAULT now(), deleted_at TIMESTAMPTZ);
ALTER TABLE public.invoice_lines ADD CONSTRAINT fk_invoice_lines_product FOREIGN KEY (product_id)
  REFERENCES public.products (id) ON DELETE SET NULL;
ALTER TABLE public.subscriptions ADD CONSTRAINT fk_subscriptions_product FOREIGN KEY (product_id) REFERENCES public.products (id);
ALTER TABLE public.subscriptions ADD CONSTRAINT fk_subscriptions_recurring_price FOREIGN KEY (recurring_price_id)
  REFERENCES public.recurring_prices (id);
)SQL";

// Stock functions of that time: integer keys, and a view over the lines.
constexpr const char* kLegacyStockFunctions = R"SQL(
CREATE FUNCTION public.calculate_product_stock_by_id(p_product_id INTEGER) RETURNS INTEGER LANGUAGE sql
  AS $$ SELECT 0 $$;
CREATE FUNCTION public.ensure_warehouse_stock(p_warehouse_id INTEGER, p_product_id INTEGER) RETURNS void
  LANGUAGE plpgsql AS $$ BEGIN END; $$;
CREATE FUNCTION public.update_product_stock_from_invoice() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  UPDATE public.products SET stock_qty = stock_qty - NEW.quantity WHERE id = NEW.product_id;
  RETURN NEW;
END; $$;
CREATE TRIGGER trg_invoice_lines_update_product_stock AFTER INSERT OR UPDATE ON public.invoice_lines
  FOR EACH ROW EXECUTE FUNCTION public.update_product_stock_from_invoice();
CREATE VIEW public.product_stock_summary AS
  SELECT product_id, sum(quantity) AS sold FROM public.invoice_lines GROUP BY product_id;
)SQL";

// One small business. Line and stock stamps are old, so a conversion that
// rewrote them would show.
constexpr const char* kRows = R"SQL(
INSERT INTO public.contacts (id, name) VALUES ('c0000000-0000-0000-0000-000000000001', 'Vendor');
INSERT INTO public.product_attribute_groups (id, name, type, selection_type)
  VALUES ('d0000000-0000-0000-0000-000000000001', 'Size', 'size', 'single');
INSERT INTO public.products (id, barcode, name, price, stock_qty, vendor_ids, shelf_label, deleted_at) VALUES
  (1, 'B1', 'Tea', 2.5, 10, '["c0000000-0000-0000-0000-000000000001"]', 'top shelf', NULL),
  (2, NULL, 'Cup', 1, 30, '[]', NULL, NULL),
  (3, 'B3', 'Cups (6)', 5, 5, '[]', NULL, NULL),
  (4, NULL, 'Old', 1, 0, '[]', NULL, '2020-02-02T00:00:00Z');
SELECT setval('public.products_id_seq', 4);
INSERT INTO public.product_vendors (id, product_id, contact_id) VALUES (1, 1, 'c0000000-0000-0000-0000-000000000001');
INSERT INTO public.recurring_prices (id, product_id, period_value, price_list, price) VALUES (1, 1, 1, 'retail', 9.99);
INSERT INTO public.product_packages (package_product_id, base_product_id, quantity) VALUES (3, 2, 6);
INSERT INTO public.product_attribute_assignments (id, product_id, attribute_group_id)
  VALUES (gen_random_uuid(), 1, 'd0000000-0000-0000-0000-000000000001');
INSERT INTO public.subscriptions (customer_id, product_id, start_date, recurring_price_id)
  VALUES ('c0000000-0000-0000-0000-000000000001', 1, now(), 1);
INSERT INTO public.settings (company_name, default_warehouse_id)
  SELECT 'Shop', id FROM public.warehouses WHERE code = 'MAIN';
INSERT INTO public.invoices (id, order_type, warehouse_id) SELECT 1, 'posOrder', id FROM public.warehouses WHERE code = 'MAIN';
INSERT INTO public.invoice_lines (id, invoice_id, product_id, product_name, quantity, warehouse_id, updated_at)
  SELECT 1, 1, 1, 'Tea', 2, id, '2020-01-01T00:00:00Z' FROM public.warehouses WHERE code = 'MAIN';
SELECT setval(pg_get_serial_sequence('public.invoices', 'id'), 1), setval(pg_get_serial_sequence('public.invoice_lines', 'id'), 1);
INSERT INTO public.transfer_order_lines (transfer_order_id, product_id, quantity)
  SELECT id, 1, 3 FROM public.transfer_orders WHERE transfer_number = 'TO-1';
INSERT INTO public.warehouse_stock (warehouse_id, product_id, stock_quantity, updated_at)
  SELECT w.id, v.product, v.qty, '2020-01-01T00:00:00Z' FROM public.warehouses w
    JOIN (VALUES ('MAIN', 1, 10), ('BACK', 1, 5), ('MAIN', 2, 30)) AS v(code, product, qty) ON v.code = w.code;
INSERT INTO public.schema_features (feature_name, is_enabled) VALUES ('expenses', false);
)SQL";

// Gives the SQL for the two tables that refer to both a warehouse-side key and a product. The
// arguments are SQL type names and are pasted in as they are. They must match the key type of the
// tables already created, as PostgreSQL refuses a foreign key between integer and UUID. The
// product reference is INTEGER in both shapes.
std::string stockAndLines(const char* warehouseKey, const char* transferKey)
{
    // The trigger fires on updates and not on inserts, so the old stamps that kRows writes stay as
    // given, while a later UPDATE of such a row passes through it. The leading std::string is what
    // makes the chain of + work, as two plain character pointers cannot be added.
    return std::string("CREATE TABLE public.warehouse_stock (id BIGSERIAL PRIMARY KEY, warehouse_id ") + warehouseKey +
           " NOT NULL REFERENCES public.warehouses (id) ON DELETE CASCADE, product_id INTEGER NOT NULL REFERENCES "
           "public.products (id) ON DELETE CASCADE, stock_quantity INTEGER NOT NULL DEFAULT 0, min_stock_level INTEGER, "
           "max_stock_level INTEGER, reorder_point INTEGER, updated_at TIMESTAMPTZ NOT NULL DEFAULT now(), "
           "deleted_at TIMESTAMPTZ, CONSTRAINT unique_warehouse_product UNIQUE (warehouse_id, product_id));"
           "CREATE INDEX idx_warehouse_stock_warehouse ON public.warehouse_stock (warehouse_id);"
           "CREATE TRIGGER trg_warehouse_stock_set_updated_at BEFORE UPDATE ON public.warehouse_stock "
           "FOR EACH ROW EXECUTE FUNCTION public.set_updated_at_when_changed();"
           "CREATE TABLE public.transfer_order_lines (id BIGSERIAL PRIMARY KEY, transfer_order_id " +
           transferKey +
           " NOT NULL REFERENCES public.transfer_orders (id) ON DELETE CASCADE, product_id INTEGER NOT NULL REFERENCES "
           "public.products (id), quantity INTEGER NOT NULL, quantity_shipped INTEGER NOT NULL DEFAULT 0, "
           "quantity_received INTEGER NOT NULL DEFAULT 0, notes TEXT, created_at TIMESTAMPTZ NOT NULL DEFAULT now(), "
           "updated_at TIMESTAMPTZ NOT NULL DEFAULT now(), deleted_at TIMESTAMPTZ);";
}

}  // namespace

// The version selects one of two shapes and is then recorded unchanged, without a range check. For
// example, 71 and 72 give identical tables and differ just in the recorded number. Nothing is
// undone on failure, so a database left behind by a failed build should not be used again.
void LegacyAccount::build(pqxx::connection& connection, int version)
{
    // Starting from the current schema spares the builder from repeating the tables that the
    // migrations under test refer to but that need no older form here, such as contacts, invoices
    // and settings.
    RemoteSchema::create(connection);
    // Functions are dropped with CASCADE, which takes the triggers that call them along. Without
    // this the current stock triggers would act on the rows loaded below, and the old functions
    // could clash with the current ones.
    execute(connection, kStripCurrent);
    // With 71 this is true and with 79 it is false. The same flag has to steer the warehouses, the
    // references to them and the expenses, or the shapes would not fit together.
    const bool early = version < 73;
    // The early block replaces both tables, while the later one keeps the current UUID tables and
    // adds old_id and rows. Either way there is a warehouse with the code MAIN and one with the
    // code BACK afterwards, which kRows looks up by code instead of by key.
    execute(connection, early ? kIntegerWarehouses : kUuidWarehouses);
    // Has to precede the stock table and the transfer lines, whose foreign keys point at products.
    execute(connection, kIntegerProducts);
    // Both arguments change together because warehouses and transfer orders have the same key type
    // in either shape.
    execute(connection, stockAndLines(early ? "INTEGER" : "UUID", early ? "INTEGER" : "UUID"));
    // The stripping removed the expenses table, so each branch creates its own. The amount is REAL
    // in both, which makes a value like 12.34 a test of how the conversion widens it. The row with
    // the key note-1 has NULL stamps, although the columns have defaults, to show whether a
    // migration fills them in.
    if (early) {
        // Expenses under their old text key: a device's UUID, a number, and a key of neither form.
        execute(connection, R"SQL(
CREATE TABLE public.expenses (expense_id TEXT PRIMARY KEY, title TEXT NOT NULL, description TEXT, amount REAL NOT NULL,
  category TEXT NOT NULL, date_time TIMESTAMPTZ NOT NULL, color BIGINT, notes TEXT,
  created_at TIMESTAMPTZ DEFAULT now(), updated_at TIMESTAMPTZ DEFAULT now(), deleted_at TIMESTAMPTZ);
INSERT INTO public.expenses (expense_id, title, amount, category, date_time, created_at, updated_at, deleted_at) VALUES
  ('E7A1C2D3-0000-4000-8000-000000000001', 'Rent', 12.34, 'rent', '2021-01-01T00:00:00Z',
   '2021-01-01T00:00:00Z', '2021-01-02T00:00:00Z', NULL),
  ('5', 'Paper', 3.5, 'office', '2021-01-03T00:00:00Z', '2021-01-03T00:00:00Z', '2021-01-04T00:00:00Z',
   '2021-01-05T00:00:00Z'),
  ('note-1', 'Ink', 1, 'office', '2021-01-06T00:00:00Z', NULL, NULL, NULL);
)SQL");
    } else {
        // The single row has the number 5 as its key and is marked as deleted, so the conversion
        // has both a former key and a deletion to carry over.
        execute(connection, R"SQL(
CREATE TABLE public.expenses (id BIGSERIAL PRIMARY KEY, title TEXT NOT NULL, description TEXT, amount REAL NOT NULL,
  category TEXT NOT NULL, date_time TIMESTAMPTZ NOT NULL, color BIGINT, notes TEXT,
  created_at TIMESTAMPTZ DEFAULT now(), updated_at TIMESTAMPTZ DEFAULT now(), deleted_at TIMESTAMPTZ);
INSERT INTO public.expenses (id, title, amount, category, date_time, deleted_at) VALUES
  (5, 'Paper', 3.5, 'office', '2021-01-03T00:00:00Z', '2021-01-05T00:00:00Z');
)SQL");
    }
    // The functions must exist before the rows, because the invoice trigger is meant to fire while
    // they load. Tea is inserted with a stock of 10, the invoice line sells 2, and the product
    // ends at 8. Its warehouse rows say 10 and 5, so the two sources disagree on purpose and a
    // migration has to settle on one. The view reads invoice_lines.product_id and so stands in the
    // way of a change to that column.
    execute(connection, kLegacyStockFunctions);
    // Runs once both shapes are complete. Warehouse and transfer order keys are fetched by code
    // and number, so the same text works for integers and UUIDs. Rows with explicit ids are
    // followed by setval where a later insert may need the sequence: after the invoice line with
    // id 1 the next one gets 2 instead of a duplicate key.
    execute(connection, kRows);
    // A single row marks where the chain has to start. IF NOT EXISTS covers a schema that already
    // brought the table along. The row comes last, so a build that broke off earlier does not
    // carry the version number.
    execute(connection, "CREATE TABLE IF NOT EXISTS public.schema_version (id BIGSERIAL PRIMARY KEY, "
                        "version INTEGER NOT NULL, applied_at TIMESTAMPTZ NOT NULL DEFAULT now()); "
                        "INSERT INTO public.schema_version (version) VALUES (" + std::to_string(version) + ")");
}

}  // namespace orvo::test
