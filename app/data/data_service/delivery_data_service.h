// Delivery details of delivery-order documents and goods received on
// purchase orders. A live delivery order holds its document's live lines out
// of stock while it is packed or delivered, the rule the server's triggers
// keep too: entering those states lowers the stock, leaving them gives it
// back, whichever writer (the pages or the sync) changes the status, in the
// transaction of that write. Stateless over the database it is given; used on
// that database's thread.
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

    // Inserts the document's delivery row; answers its id. A row that arrives
    // packed or delivered lowers the stock with it.
    qint64 createDeliveryOrder(qint64 invoiceId, const DeliveryOrder& deliveryOrder);
    // Rewrites the details (status included) of the document's delivery row;
    // a status change moves stock as updateDeliveryStatus does.
    void updateDeliveryOrder(qint64 invoiceId, const DeliveryOrder& deliveryOrder);
    // The live delivery row of the document; none when missing or unreadable.
    [[nodiscard]] std::optional<DeliveryOrder> getDeliveryOrder(qint64 invoiceId) const;
    // Writes the status and moves the stock of the document's live lines when
    // the status enters or leaves packed/delivered, all in one transaction.
    // Failures, an unreadable delivery row included, reach the caller.
    void updateDeliveryStatus(qint64 invoiceId, DeliveryStatus status);
    void markAsPacked(qint64 invoiceId) { updateDeliveryStatus(invoiceId, DeliveryStatus::packed); }
    void markAsDelivered(qint64 invoiceId) { updateDeliveryStatus(invoiceId, DeliveryStatus::delivered); }

    // Writes each line's new received total, keyed by the line's own id (a line
    // without id stands for the document's live lines of its product), and
    // moves the difference against the stored figures into the warehouse, in
    // one transaction. `oldLines` is not trusted: the stored figures count.
    void updatePurchaseOrderReceivedQuantities(qint64 invoiceId, const std::vector<InvoiceLine>& oldLines,
                                               const std::vector<InvoiceLine>& newLines, const QString& warehouseId);

private:
    // Throws when the row cannot be read: a status change must not go on
    // without knowing what the stock holds.
    [[nodiscard]] std::optional<DeliveryOrder> liveDeliveryOrder(qint64 invoiceId) const;
    // Moves stock for a status change of a live row; answers whether a product changed.
    bool bookStatusChange(qint64 invoiceId, DeliveryStatus before, DeliveryStatus after);
    // -1 takes the live lines out of stock, +1 gives them back.
    bool moveInventoryForDeliveryOrder(qint64 invoiceId, qint64 sign);

    AppDatabase& db_;
};

}  // namespace orvo
