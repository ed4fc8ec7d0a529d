// The writes started from the purchase list: paying a document in full or
// in part (the sales list's one-transaction writes), receiving one purchase
// order's goods in part or whole, and the bulk forms of paying and
// receiving. Each check reads the stored document, so a stale list can
// neither pay twice nor receive into a cancelled order; each receipt is one
// transaction and is measured against the stored received figures, so saving
// the same figures again moves no stock. Stateless over the database it is
// given; used on that database's thread. Refusals throw BusinessRuleError.
#pragma once

#include "app/features/sales_orders/services/sales_order_actions.h"
#include "app/models/invoice.h"

#include <QString>

#include <vector>

namespace orvo {

class AppDatabase;

class PurchaseOrderActions {
public:
    explicit PurchaseOrderActions(AppDatabase& db) : db_(db) {}

    void markAsPaid(qint64 invoiceId);
    void addPayment(qint64 invoiceId, const QString& paymentMethod, double amount);

    // Writes `newLines`' received quantities of the live purchase order and
    // adds what each rose by to the order's warehouse, else the default one.
    // Answers the warehouse used. Refused when a line's stored figure is
    // neither the one `order` showed nor the new one: goods were received
    // elsewhere meanwhile, and the totals would swallow this receipt.
    QString receive(const Invoice& order, const std::vector<InvoiceLine>& newLines);
    // Every line received in full.
    QString receiveAll(const Invoice& order);
    // The warehouse a receipt of `order` goes to.
    [[nodiscard]] QString warehouseFor(const Invoice& order);

    // One after another; a failure is recorded and the next goes on.
    BulkOutcome bulkMarkAsPaid(const std::vector<Invoice>& invoices);
    BulkOutcome bulkReceive(const std::vector<Invoice>& orders);

private:
    QString store(const Invoice& order, const std::vector<InvoiceLine>& newLines, bool checkSeen);

    AppDatabase& db_;
};

}  // namespace orvo
