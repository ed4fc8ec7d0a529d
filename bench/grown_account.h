// A grown account on the server, for the benches of its first sync: 20,000
// products, 5,000 customers and 10,000 invoices of 5 lines (50,000 lines) in
// one warehouse, made by the server itself. Replaces what the account held.
#pragma once

#include "tests/services/sync/sync_test_env.h"

#include <pqxx/connection>

#include <string>

namespace orvo::bench::grown {

// The invoice statement in fill() joins on row numbers taken modulo these sizes, so they can be
// changed freely as long as each stays above zero.
inline constexpr int kProducts = 20'000;
inline constexpr int kCustomers = 5'000;
inline constexpr int kInvoices = 10'000;
inline constexpr int kLinesPerInvoice = 5;

// Fills the tables in dependency order: the invoices take their ids from the warehouse, contacts
// and products written just before them.
inline void fill(pqxx::connection& c)
{
    // CASCADE also empties tables that refer to these five by foreign key, so run this only on an
    // account whose data may go.
    test::execute(c, "TRUNCATE public.invoice_lines, public.invoices, public.contacts, public.products, "
                     "public.warehouses CASCADE");
    test::execute(c, "INSERT INTO public.warehouses (id, name, code) VALUES (gen_random_uuid(), 'Main', 'M')");
    test::execute(c, "INSERT INTO public.contacts (id, name, phone_number, email, is_customer) "
                     "SELECT gen_random_uuid(), 'Customer ' || g, '+961 3 ' || g, 'c' || g || '@x.lb', true "
                     "FROM generate_series(1, " + std::to_string(kCustomers) + ") g");
    test::execute(c, "INSERT INTO public.products (id, name, barcode, price, cost, category, stock_qty) "
                     "SELECT gen_random_uuid(), 'Product ' || g, 'B' || g, g % 50, g % 30, 'cat', g % 100 "
                     "FROM generate_series(1, " + std::to_string(kProducts) + ") g");
    // The scalar subquery on warehouses needs exactly one row there. Customers go round by
    // remainder: g = 4,999 takes c.n = 5,000 and g = 5,000 takes c.n = 1, so each gets two
    // invoices. An invoice with id 3 takes the five neighbouring products 23 to 27. The temp
    // tables are dropped so that a second fill on this connection can create them again.
    test::execute(c, "CREATE TEMP TABLE c AS SELECT row_number() OVER () AS n, id FROM public.contacts; "
                     "CREATE TEMP TABLE p AS SELECT row_number() OVER () AS n, id, name, price FROM public.products; "
                     "INSERT INTO public.invoices (order_type, warehouse_id, customer_id, subtotal, total) "
                     "SELECT 'sale', (SELECT id FROM public.warehouses), c.id, 10, 10 "
                     "FROM generate_series(1, " + std::to_string(kInvoices) + ") g JOIN c ON c.n = 1 + g % " +
                     std::to_string(kCustomers) + "; "
                     "INSERT INTO public.invoice_lines (invoice_id, product_id, product_name, quantity, price, line_total) "
                     "SELECT i.id, p.id, p.name, 1, p.price, p.price FROM public.invoices i "
                     "CROSS JOIN generate_series(1, " + std::to_string(kLinesPerInvoice) + ") k "
                     "JOIN p ON p.n = 1 + (i.id * 7 + k) % " + std::to_string(kProducts) + "; "
                     "DROP TABLE c, p");
    // Refreshes the planner's statistics after the bulk load, so that queries are planned for the
    // new row counts.
    test::execute(c, "ANALYZE");
}

}  // namespace orvo::bench::grown
