/*
 * Reads stock adjustment documents joined to their lines and turns each row into one record.
 * Ordering, the choice of note and the filter on deleted documents happen in SQL, so the loop only
 * maps columns by position and must follow the order of the select list.
 */
#include "app/features/warehouse/services/stock_adjustment_history_service.h"

#include "app/data/app_database.h"

namespace orvo {


std::vector<StockAdjustmentRecord> StockAdjustmentHistoryService::getAdjustments() const
{
    std::vector<StockAdjustmentRecord> result;
    // Documents newest first; lines in storage order within a document.
    const auto rows = db_.connection().query(
        "SELECT i.id, p.name, CAST(l.quantity AS INTEGER), w.name, "
        "COALESCE(NULLIF(l.notes, ''), i.notes), CAST(i.date AS INTEGER) "
        "FROM invoices i JOIN invoice_lines l ON l.invoice_id = i.id "
        "LEFT JOIN products p ON p.id = l.product_id "
        "LEFT JOIN warehouses w ON w.id = i.warehouse_id "
        "WHERE i.order_type = 'stockAdjustment' AND i.deleted_at IS NULL AND l.product_id IS NOT NULL "
        "ORDER BY i.date DESC, i.id DESC, l.id ASC");
    result.reserve(rows.size());
    for (const auto& row : rows) {
        StockAdjustmentRecord r;
        // The id is the document's, so an adjustment with three product lines gives three records
        // with the same id.
        r.id = row.valueAt(0).integer();
        r.productName = row.valueAt(1).isNull() ? QStringLiteral("Unknown Product") : row.valueAt(1).text();
        r.quantity = row.valueAt(2).isNull() ? 0 : row.valueAt(2).integer();
        if (!row.valueAt(3).isNull()) r.warehouseName = row.valueAt(3).text();
        // An empty line note falls through to the document's note, while an empty document note is
        // kept as text.
        if (!row.valueAt(4).isNull()) r.notes = row.valueAt(4).text();
        r.date = QDateTime::fromSecsSinceEpoch(row.valueAt(5).integer());
        result.push_back(std::move(r));
    }
    return result;
}

}  // namespace orvo
