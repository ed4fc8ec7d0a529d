// The writes started from a document list: paying a document in full or in
// part, the delivery steps, and confirming or cancelling quotations, singly
// or in bulk. Each check reads the stored document, not the list's copy, so
// a stale list can neither pay twice nor move a cancelled delivery; each
// write is one transaction. Stateless over the database it is given; used
// on that database's thread. Refusals throw BusinessRuleError.
#pragma once

#include "app/models/invoice.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace orvo {

class AppDatabase;

// What a bulk action did: how many succeeded, and one "#<id>: <reason>"
// line per document that failed.
struct BulkOutcome {
    int succeeded = 0;
    QStringList failures;
};

class SalesOrderActions {
public:
    static constexpr char kManualMethod[] = "Manual";
    static constexpr char kBulkCancelReason[] = "Bulk cancelled";

    explicit SalesOrderActions(AppDatabase& db) : db_(db) {}

    // Raises the stored amount paid to the stored total and marks it paid,
    // keeping the stored payment method or "Manual". A paid document is left
    // as it is, so a second tap pays nothing more.
    void markAsPaid(qint64 invoiceId);
    // Adds a payment of at most the stored remaining balance (plus 0.01).
    void addPayment(qint64 invoiceId, const QString& paymentMethod, double amount);
    // The delivery steps of a live, not cancelled delivery order whose
    // delivery row is here.
    void markAsPacked(qint64 invoiceId);
    void markAsDelivered(qint64 invoiceId);
    // Answers the new sales order's id.
    qint64 confirmQuotation(const Invoice& quotation);
    void cancelQuotation(qint64 quotationId, const QString& reason);

    // One after another; a failure is recorded and the next goes on.
    BulkOutcome bulkMarkAsPaid(const std::vector<Invoice>& invoices);
    BulkOutcome bulkConfirmQuotations(const std::vector<Invoice>& quotations);
    BulkOutcome bulkCancelQuotations(const std::vector<Invoice>& quotations);

private:
    void checkLiveDelivery(qint64 invoiceId) const;

    AppDatabase& db_;
};

}  // namespace orvo
