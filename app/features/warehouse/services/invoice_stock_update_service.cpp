/*
 * Hands changes in invoice lines to StockQueries, which applies them to the warehouse stock. Each
 * method makes a StockQueries for its one call and keeps no state between calls. They differ in
 * how they fail: created and updated lines log the error and return normally, while receiving
 * deltas log it and pass it on to the caller.
 */
#include "app/features/warehouse/services/invoice_stock_update_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/queries/stock_queries.h"

namespace orvo {

void InvoiceStockUpdateService::onInvoiceLinesCreated(AppDatabase& db, const std::vector<InvoiceLine>& lines,
                                                      OrderType type, const QString& warehouseId)
{
    try {
        StockQueries(db).applyLinesCreated(lines, type, warehouseId);
    } catch (const std::exception& error) {
        // Only std::exception and its subclasses end here; anything else thrown still reaches the
        // caller.
        AppLogger::e(QStringLiteral("Error updating warehouse stock for invoice lines creation"), error);
    }
}

void InvoiceStockUpdateService::onInvoiceLinesUpdated(AppDatabase& db, const std::vector<InvoiceLine>& oldLines,
                                                      const std::vector<InvoiceLine>& newLines, OrderType type,
                                                      const QString& warehouseAfter, const QString& warehouseBefore)
{
    try {
        // Lines go old before new, but warehouses go after before before; both are QString, so a
        // swap would still compile.
        StockQueries(db).applyLinesUpdated(oldLines, newLines, type, warehouseAfter, warehouseBefore);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error updating warehouse stock for invoice lines update"), error);
    }
}

void InvoiceStockUpdateService::applyPurchaseOrderReceivingDeltas(AppDatabase& db,
                                                                  const std::vector<InvoiceLine>& oldLines,
                                                                  const std::vector<InvoiceLine>& newLines,
                                                                  const QString& warehouseId)
{
    try {
        StockQueries(db).applyReceivingDeltas(oldLines, newLines, warehouseId);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error applying PO receiving deltas to warehouse stock"), error);
        // Rethrows the same exception with its type intact.
        throw;
    }
}

}  // namespace orvo
