// The stock effects of documents for callers outside the document writer
// (document edits, receiving): how many units each line adds to or takes from
// its warehouse. The document writer applies the same rules inside its own
// transaction. Static; works on the database it is given.
#pragma once

#include "app/models/invoice_line.h"
#include "app/models/order_type.h"

#include <QString>

#include <vector>

namespace orvo {

class AppDatabase;

class InvoiceStockUpdateService {
public:
    // Logged, not passed on: the stored document stands.
    static void onInvoiceLinesCreated(AppDatabase& db, const std::vector<InvoiceLine>& lines, OrderType type,
                                      const QString& warehouseId);
    // Logged, not passed on. An empty `warehouseBefore` means unchanged.
    static void onInvoiceLinesUpdated(AppDatabase& db, const std::vector<InvoiceLine>& oldLines,
                                      const std::vector<InvoiceLine>& newLines, OrderType type,
                                      const QString& warehouseAfter, const QString& warehouseBefore = {});
    // Logged and passed on.
    static void applyPurchaseOrderReceivingDeltas(AppDatabase& db, const std::vector<InvoiceLine>& oldLines,
                                                  const std::vector<InvoiceLine>& newLines,
                                                  const QString& warehouseId);
};

}  // namespace orvo
