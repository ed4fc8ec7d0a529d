// What the prints of a stored document hand over: the customer receipt and
// the A4 sales document, from the document's own figures and the settings'
// identity (`settings` as DataService::loadSettings gives it). The details
// page, the sales list and the till's refunds print through these.
#pragma once

#include "app/features/pos/services/receipt.h"
#include "app/services/printing/sales_order_document.h"

#include <QVariantMap>

namespace orvo {

class AppDatabase;
struct Invoice;
struct SalesOrderPrintOptions;

struct StoredDocumentPrints {
    [[nodiscard]] static Receipt receiptFor(const Invoice& invoice, const QVariantMap& settings);
    // The same, and a refund names the sale it gives back by that sale's number.
    [[nodiscard]] static Receipt receiptFor(AppDatabase& db, const Invoice& invoice, const QVariantMap& settings);
    [[nodiscard]] static SalesOrderPrintRequest salesOrderRequestFor(const Invoice& invoice, const QVariantMap& settings,
                                                                     const SalesOrderPrintOptions& options);
};

}  // namespace orvo
