// Delivery details of delivery-order documents and goods received on
// purchase orders. A delivery order takes its goods out of stock once, when
// it first leaves "new", in the same transaction as the status change.
// Stateless over the database it is given; used on that database's thread.
#pragma once

#include "app/models/delivery_order.h"
#include "app/models/invoice_line.h"

#include <QString>

#include <optional>
#include <vector>

namespace orvo {

class AppDatabase;

class DeliveryDataService {
public:
    explicit DeliveryDataService(AppDatabase& db) : db_(db) {}

    [[nodiscard]] static QString generateOrderBarcode(qint64 invoiceId);

    // Inserts the document's delivery row; answers its id.
    qint64 createDeliveryOrder(qint64 invoiceId, const DeliveryOrder& deliveryOrder);
    // Rewrites the details (status included) of the document's delivery row; no stock move.
    void updateDeliveryOrder(qint64 invoiceId, const DeliveryOrder& deliveryOrder);
    // The live delivery row of the document; none when missing or unreadable.
    [[nodiscard]] std::optional<DeliveryOrder> getDeliveryOrder(qint64 invoiceId) const;
    // Writes the status; leaving "new" for packed or delivered lowers the stock
    // of the document's lines, all in one transaction. Failures reach the caller.
    void updateDeliveryStatus(qint64 invoiceId, DeliveryStatus status);
    void markAsPacked(qint64 invoiceId) { updateDeliveryStatus(invoiceId, DeliveryStatus::packed); }
    void markAsDelivered(qint64 invoiceId) { updateDeliveryStatus(invoiceId, DeliveryStatus::delivered); }

    // Writes each line's new received total, keyed by the line's own id, and
    // moves the difference against the stored figures into the warehouse, in
    // one transaction. `oldLines` serves only lines given without an id.
    void updatePurchaseOrderReceivedQuantities(qint64 invoiceId, const std::vector<InvoiceLine>& oldLines,
                                               const std::vector<InvoiceLine>& newLines, const QString& warehouseId);

private:
    void decreaseInventoryForDeliveryOrder(qint64 invoiceId);

    AppDatabase& db_;
};

}  // namespace orvo
