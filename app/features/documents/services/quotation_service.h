// The writes that move a quotation through its life (confirm into a sales
// order, cancel). An edited quotation is rewritten by the till through
// DocumentDataService::updateInvoice, which checks its lines. Each call
// is one transaction: checked first, then written whole or not at all, and
// every changed row is marked for the next invoice push. Stateless; works on
// the database it is given, on that database's thread. Refusals throw
// BusinessRuleError with the message the page shows.
#pragma once

#include "app/models/invoice.h"

#include <QString>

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
};

}  // namespace orvo
