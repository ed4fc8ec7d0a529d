// The writes that move a quotation through its life (confirm into a sales
// order, cancel) and the rewrite of a document edited in the till. Each call
// is one transaction: checked first, then written whole or not at all, and
// every changed row is marked for the next invoice push. Stateless; works on
// the database it is given, on that database's thread. Refusals throw
// BusinessRuleError with the message the page shows.
#pragma once

#include "app/data/tables/sales_tables.h"
#include "app/models/invoice.h"

#include <QString>

#include <optional>
#include <vector>

namespace orvo {

class AppDatabase;

class QuotationService {
public:
    // A new unpaid sales order with the quotation's customer, lines, total and
    // money values, in the warehouse a new sales order gets, moving its stock
    // as any sales order does; the quotation becomes "quotation_CONFIRMED"
    // linked to it. Answers the sales order's id.
    static qint64 confirmQuotation(AppDatabase& db, const Invoice& quotation);
    static void cancelQuotation(AppDatabase& db, qint64 quotationId, const QString& reason);
    // Replaces the document's customer, totals (stored as given), order
    // discount and lines; every product is checked before anything changes.
    // A document that moves stock and has a warehouse moves by the difference.
    static void updateQuotation(AppDatabase& db, qint64 invoiceId, const std::vector<db::InvoiceLinesCompanion>& lines,
                                const QString& customerId, std::optional<double> orderDiscountPercent, double subtotal,
                                double tax, double total);
};

}  // namespace orvo
