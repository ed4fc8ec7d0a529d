#include "app/data/upgrade/stock_figures_repair.h"

#include "app/data/upgrade/legacy_schema.h"
#include "base/sqlite/connection.h"

#include <QUuid>

namespace orvo {

void StockFiguresRepair::run(sql::Connection& c)
{
    LegacySchema::addColumn(c, QStringLiteral("warehouse_stock"), QStringLiteral("count_mark"),
                            QStringLiteral("INTEGER NOT NULL DEFAULT 0"));
    if (!LegacySchema::hasTable(c, QStringLiteral("stock_counts")))
        LegacySchema::createCurrentTable(c, QStringLiteral("stock_counts"));
    const auto defaultId =
        c.queryValue("SELECT id FROM warehouses WHERE is_default = 1 AND deleted_at IS NULL ORDER BY rowid LIMIT 1");
    if (defaultId && !defaultId->isNull()) {
        // What the default warehouse showed for a product without a row there.
        for (const auto& row : c.query("SELECT id, stock_qty, display_stock_qty FROM products p "
                                       "WHERE (stock_qty <> 0 OR display_stock_qty <> 0) "
                                       "AND NOT EXISTS (SELECT 1 FROM product_packages k WHERE "
                                       "k.package_product_id = p.id AND k.deleted_at IS NULL) "
                                       "AND NOT EXISTS (SELECT 1 FROM warehouse_stock s WHERE s.product_id = p.id "
                                       "AND s.warehouse_id = ? AND s.deleted_at IS NULL)",
                                       {defaultId->text()})) {
            c.execute("INSERT INTO warehouse_stock (id, warehouse_id, product_id, stock_quantity, "
                      "display_stock_quantity, is_pushed) VALUES (?, ?, ?, ?, ?, 1) "
                      "ON CONFLICT (warehouse_id, product_id) DO UPDATE SET stock_quantity = excluded.stock_quantity, "
                      "display_stock_quantity = excluded.display_stock_quantity, deleted_at = NULL",
                      {QUuid::createUuid().toString(QUuid::WithoutBraces), defaultId->text(), row.valueAt(0).text(),
                       row.valueAt(1).integer(), row.valueAt(2).integer()});
        }
    }
    c.exec("UPDATE warehouse_stock SET stock_manually_adjusted = 0 WHERE stock_manually_adjusted <> 0");
    // Rows pulled before may hold a figure the server never had (a pull kept
    // an unsent row over it): the next pull reads every row again, as the
    // server's figure plus what moved here and is not booked there yet.
    if (LegacySchema::hasTable(c, QStringLiteral("sync_states")))
        c.exec("UPDATE sync_states SET last_pulled_at = NULL WHERE entity = 'warehouse_stock'");
    // The products' own figures mirror their rows (package products keep theirs, worked out from the base).
    c.exec("UPDATE products SET "
           "stock_qty = (SELECT SUM(display_stock_quantity) FROM warehouse_stock s WHERE s.product_id = products.id "
           "AND s.deleted_at IS NULL), "
           "display_stock_qty = (SELECT SUM(display_stock_quantity) FROM warehouse_stock s "
           "WHERE s.product_id = products.id AND s.deleted_at IS NULL) "
           "WHERE EXISTS (SELECT 1 FROM warehouse_stock s WHERE s.product_id = products.id AND s.deleted_at IS NULL)");
}

}  // namespace orvo
