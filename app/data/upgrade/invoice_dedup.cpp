#include "app/data/upgrade/invoice_dedup.h"

#include "app/core/app_logger.h"
#include "base/sqlite/connection.h"

#include <QString>

#include <string>

namespace orvo {

namespace {

// One row per copy: sib_id the copy, canon_id the invoice kept in its place.
// The kept one of a group: lines adding up to the total first, then more
// lines, then the larger line sum, then the older id. A copy agrees with it
// on what was paid and on the server document it is (two different remote
// ids are two sales the server holds), each of its lines is found in the kept
// one as often as the copy holds it (two teas are no copy of a tea and a
// coffee), and a line without a product is the same line only under the same
// name.
std::string findCopiesSql()
{
    // Line k is the same line as the copy's line l.
    const std::string sameLine =
        "COALESCE(k.product_id, '') = COALESCE(l.product_id, '') AND (l.product_id IS NOT NULL OR k.product_name IS "
        "l.product_name) AND k.quantity = l.quantity AND k.price = l.price AND k.line_total = l.line_total";
    return "CREATE TEMP TABLE _upgrade_invoice_copies AS "
           "WITH grouped AS (SELECT date, customer_id, total, order_type FROM invoices WHERE deleted_at IS NULL "
           "  GROUP BY date, customer_id, total, order_type HAVING COUNT(*) > 1), "
           "members AS (SELECT i.id, i.date, i.customer_id, i.total, i.order_type FROM invoices AS i JOIN grouped AS g "
           "  ON i.date = g.date AND i.customer_id IS g.customer_id AND i.total = g.total "
           "  AND i.order_type IS g.order_type "
           "  WHERE i.deleted_at IS NULL), "
           "summed AS (SELECT m.*, "
           "  COALESCE((SELECT ROUND(SUM(l.line_total), 2) FROM invoice_lines AS l WHERE l.invoice_id = m.id), 0) "
           "  AS line_sum, "
           "  (SELECT COUNT(*) FROM invoice_lines AS l WHERE l.invoice_id = m.id) AS n FROM members AS m), "
           "ranked AS (SELECT s.id, FIRST_VALUE(s.id) OVER w AS canon, ROW_NUMBER() OVER w AS rn FROM summed AS s "
           "  WINDOW w AS (PARTITION BY s.date, s.customer_id, s.total, s.order_type "
           "  ORDER BY (s.line_sum = s.total) DESC, s.n DESC, s.line_sum DESC, s.id)) "
           "SELECT r.id AS sib_id, r.canon AS canon_id FROM ranked AS r WHERE r.rn > 1 AND EXISTS ("
           "  SELECT 1 FROM invoices AS a JOIN invoices AS b ON b.id = r.canon WHERE a.id = r.id "
           "  AND a.payment_status IS b.payment_status AND a.amount_paid IS b.amount_paid "
           "  AND (a.remote_id IS NULL OR b.remote_id IS NULL OR a.remote_id = b.remote_id)) AND NOT EXISTS ("
           "  SELECT 1 FROM invoice_lines AS l WHERE l.invoice_id = r.id AND ("
           "    SELECT COUNT(*) FROM invoice_lines AS k WHERE k.invoice_id = r.canon AND " + sameLine + ") < ("
           "    SELECT COUNT(*) FROM invoice_lines AS k WHERE k.invoice_id = r.id AND " + sameLine + "))";
}

// The kept invoice in place of the copy that `table`.`column` names.
QString copyOf(const char* table, const char* column)
{
    return QStringLiteral("(SELECT canon_id FROM temp._upgrade_invoice_copies WHERE sib_id = %1.%2)")
        .arg(QLatin1String(table), QLatin1String(column));
}

// A kept invoice whose own delivery record was deleted takes a copy's live
// one: the deleted record goes to that copy, so the sale keeps its delivery
// and each invoice still has at most one record.
void retireDeadDeliveries(sql::Connection& c, qint64 now)
{
    c.exec("DROP TABLE IF EXISTS temp._upgrade_delivery_swap");
    c.exec("CREATE TEMP TABLE _upgrade_delivery_swap AS SELECT dead, live, (SELECT invoice_id FROM delivery_orders "
           "WHERE id = live) AS live_invoice FROM (SELECT k.id AS dead, (SELECT MIN(o.id) FROM delivery_orders AS o "
           "JOIN temp._upgrade_invoice_copies AS d ON o.invoice_id = d.sib_id WHERE d.canon_id = k.invoice_id "
           "AND o.deleted_at IS NULL) AS live FROM delivery_orders AS k WHERE k.deleted_at IS NOT NULL AND "
           "k.invoice_id IN (SELECT canon_id FROM temp._upgrade_invoice_copies)) WHERE live IS NOT NULL");
    // Through a value naming no invoice, as invoice_id is unique.
    c.exec("UPDATE delivery_orders SET invoice_id = -id WHERE id IN (SELECT dead FROM temp._upgrade_delivery_swap)");
    (void)c.execute("UPDATE delivery_orders SET invoice_id = (SELECT d.canon_id FROM temp._upgrade_invoice_copies AS d "
                    "WHERE d.sib_id = delivery_orders.invoice_id), updated_at = ?, is_pushed = 0 "
                    "WHERE id IN (SELECT live FROM temp._upgrade_delivery_swap)",
                    {now});
    (void)c.execute("UPDATE delivery_orders SET invoice_id = (SELECT s.live_invoice FROM temp._upgrade_delivery_swap "
                    "AS s WHERE s.dead = delivery_orders.id), updated_at = ?, is_pushed = 0 "
                    "WHERE id IN (SELECT dead FROM temp._upgrade_delivery_swap)",
                    {now});
    c.exec("DROP TABLE temp._upgrade_delivery_swap");
}

}  // namespace

int InvoiceDedup::run(sql::Connection& c, qint64 now)
{
    c.exec("DROP TABLE IF EXISTS temp._upgrade_invoice_copies");
    c.exec(findCopiesSql());
    c.exec("CREATE UNIQUE INDEX temp._upgrade_invoice_copies_sib ON _upgrade_invoice_copies (sib_id)");
    const int copies = int(c.queryValue("SELECT COUNT(*) FROM temp._upgrade_invoice_copies")->integer());
    if (copies > 0) {
        const QString inCopies = QStringLiteral("IN (SELECT sib_id FROM temp._upgrade_invoice_copies)");
        const auto now_ = sql::Args{now, now};
        for (const char* column : {"original_invoice_id", "confirmed_sales_order_id"}) {
            (void)c.execute(QStringLiteral("UPDATE invoices SET %1 = %2, updated_at = ?, is_pushed = 0 WHERE %1 %3")
                                .arg(QLatin1String(column), copyOf("invoices", column),
                                     inCopies)
                                .toStdString(),
                            {now});
        }
        c.exec(QStringLiteral("UPDATE payments SET invoice_id = %1 WHERE invoice_id %2")
                   .arg(copyOf("payments", "invoice_id"), inCopies)
                   .toStdString());
        retireDeadDeliveries(c, now);
        // One delivery record per invoice: a copy's goes only where the kept invoice has none.
        (void)c.execute(QStringLiteral("UPDATE delivery_orders SET deleted_at = ?, updated_at = ?, is_pushed = 0 "
                                       "WHERE invoice_id %1 AND deleted_at IS NULL AND EXISTS (SELECT 1 FROM "
                                       "delivery_orders AS k WHERE k.invoice_id = %2)")
                            .arg(inCopies, copyOf("delivery_orders", "invoice_id"))
                            .toStdString(),
                        now_);
        (void)c.execute(QStringLiteral("UPDATE delivery_orders SET invoice_id = %1, updated_at = ?, is_pushed = 0 "
                                       "WHERE id IN (SELECT MIN(o.id) FROM delivery_orders AS o JOIN "
                                       "temp._upgrade_invoice_copies AS d ON o.invoice_id = d.sib_id "
                                       "WHERE o.deleted_at IS NULL GROUP BY d.canon_id)")
                            .arg(copyOf("delivery_orders", "invoice_id"))
                            .toStdString(),
                        {now});
        (void)c.execute(QStringLiteral("UPDATE delivery_orders SET deleted_at = ?, updated_at = ?, is_pushed = 0 "
                                       "WHERE invoice_id %1 AND deleted_at IS NULL")
                            .arg(inCopies)
                            .toStdString(),
                        now_);
        (void)c.execute(QStringLiteral("UPDATE table_orders SET deleted_at = ?, updated_at = ?, is_pushed = 0 "
                                       "WHERE invoice_id %1 AND deleted_at IS NULL AND EXISTS (SELECT 1 FROM "
                                       "table_orders AS k WHERE k.invoice_id = %2 AND k.deleted_at IS NULL)")
                            .arg(inCopies, copyOf("table_orders", "invoice_id"))
                            .toStdString(),
                        now_);
        (void)c.execute(QStringLiteral("UPDATE table_orders SET invoice_id = %1, updated_at = ?, is_pushed = 0 "
                                       "WHERE invoice_id %2 AND deleted_at IS NULL")
                            .arg(copyOf("table_orders", "invoice_id"), inCopies)
                            .toStdString(),
                        {now});
        for (const char* table : {"invoice_lines", "invoices"}) {
            const char* column = qstrcmp(table, "invoices") == 0 ? "id" : "invoice_id";
            (void)c.execute(QStringLiteral("UPDATE %1 SET deleted_at = ?, updated_at = ?, is_pushed = 0 "
                                           "WHERE %2 %3 AND deleted_at IS NULL")
                                .arg(QLatin1String(table), QLatin1String(column), inCopies)
                                .toStdString(),
                            now_);
        }
    }
    c.exec("DROP TABLE temp._upgrade_invoice_copies");
    AppLogger::i(QStringLiteral("Upgrade: %1 duplicate invoice copies merged").arg(copies));
    return copies;
}

}  // namespace orvo
