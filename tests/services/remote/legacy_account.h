// Account databases as earlier releases left them: the current schema with
// integer keys where those releases had them, the stock functions of that
// time, no people-management schema, a version record, and a small business
// in rows whose links the conversions must keep.
#pragma once

#include <pqxx/connection>

namespace orvo::test {

class LegacyAccount {
public:
    // At 71 everything converted later has integer keys and expenses have
    // the old text key. At 79 warehouses and transfer orders are UUID-keyed
    // (old keys in old_id), products, vendors and prices still integer, and
    // expenses and stock rows keep integer keys for step 83.
    static void build(pqxx::connection& connection, int version);

    // The rows' links by old keys, one line per dependent row, so a converted
    // database can be compared with what was there.
    static constexpr const char* kLinks =
        "invoice_lines 1 product 1 warehouse 1\n"
        "invoices 1 warehouse 1\n"
        "product_attribute_assignments product 1\n"
        "product_packages 3 of 2\n"
        "product_vendors 1 product 1\n"
        "recurring_prices 1 product 1\n"
        "settings warehouse 1\n"
        "subscriptions product 1 price 1\n"
        "transfer_order_lines order 1 product 1\n"
        "transfer_orders 1 from 1 to 2\n"
        "warehouse_stock warehouse 1 product 1 qty 10\n"
        "warehouse_stock warehouse 1 product 2 qty 30\n"
        "warehouse_stock warehouse 2 product 1 qty 5";

    // The same read from a converted database through its UUID keys.
    static constexpr const char* kLinksQuery = R"SQL(
SELECT string_agg(line, E'\n' ORDER BY line) FROM (
  SELECT 'invoice_lines ' || l.id || ' product ' || p.old_id || ' warehouse ' || w.old_id AS line
    FROM invoice_lines l JOIN products p ON p.id = l.product_id JOIN warehouses w ON w.id = l.warehouse_id
  UNION ALL SELECT 'invoices ' || i.id || ' warehouse ' || w.old_id FROM invoices i JOIN warehouses w ON w.id = i.warehouse_id
  UNION ALL SELECT 'product_attribute_assignments product ' || p.old_id
    FROM product_attribute_assignments a JOIN products p ON p.id = a.product_id
  UNION ALL SELECT 'product_packages ' || pp.old_id || ' of ' || bp.old_id FROM product_packages k
    JOIN products pp ON pp.id = k.package_product_id JOIN products bp ON bp.id = k.base_product_id
  UNION ALL SELECT 'product_vendors ' || v.old_id || ' product ' || p.old_id
    FROM product_vendors v JOIN products p ON p.id = v.product_id JOIN contacts c ON c.id = v.contact_id
  UNION ALL SELECT 'recurring_prices ' || r.old_id || ' product ' || p.old_id
    FROM recurring_prices r JOIN products p ON p.id = r.product_id
  UNION ALL SELECT 'settings warehouse ' || w.old_id FROM settings s JOIN warehouses w ON w.id = s.default_warehouse_id
  UNION ALL SELECT 'subscriptions product ' || p.old_id || ' price ' || r.old_id FROM subscriptions s
    JOIN products p ON p.id = s.product_id JOIN recurring_prices r ON r.id = s.recurring_price_id
  UNION ALL SELECT 'transfer_order_lines order ' || t.old_id || ' product ' || p.old_id FROM transfer_order_lines l
    JOIN transfer_orders t ON t.id = l.transfer_order_id JOIN products p ON p.id = l.product_id
  UNION ALL SELECT 'transfer_orders ' || t.old_id || ' from ' || a.old_id || ' to ' || b.old_id FROM transfer_orders t
    JOIN warehouses a ON a.id = t.source_warehouse_id JOIN warehouses b ON b.id = t.destination_warehouse_id
  UNION ALL SELECT 'warehouse_stock warehouse ' || w.old_id || ' product ' || p.old_id || ' qty ' || s.stock_quantity
    FROM warehouse_stock s JOIN warehouses w ON w.id = s.warehouse_id JOIN products p ON p.id = s.product_id
) links)SQL";
};

}  // namespace orvo::test
