/*
 * Decides what the purchase list may offer for a document and which selected documents a bulk
 * action takes. One test covers paying and one covers receiving; the bulk filters run them over
 * the selection, while the card reuses only the payment test.
 */
#include "app/features/purchases/services/purchase_offers.h"

namespace orvo {

bool PurchaseOffers::isPayable(const Invoice& invoice)
{
    return !invoice.isCancelled() && !invoice.deletedAt &&
           (invoice.paymentStatus == PaymentStatus::unpaid || invoice.paymentStatus == PaymentStatus::partiallyPaid);
}

bool PurchaseOffers::isReceivable(const Invoice& invoice)
{
    if (invoice.orderType != OrderType::purchaseOrder || invoice.isCancelled() || invoice.deletedAt) return false;
    for (const InvoiceLine& line : invoice.lines) {
        // One short line is enough: 7 received of 10 qualifies the order even when its other lines
        // are over-received. An order without lines never qualifies.
        if (line.receivedQuantity < line.quantity) return true;
    }
    return false;
}

OrderCardCallbacks PurchaseOffers::cardCallbacks(const Invoice& invoice, OrderType tab)
{
    OrderCardCallbacks given;
    given.addPayment = given.markAsPaid = isPayable(invoice);
    // Looser than isReceivable(): a fully received order keeps this button.
    given.receiveProducts = tab == OrderType::purchaseOrder && !invoice.isCancelled();
    return given;
}

OrdersTableCallbacks PurchaseOffers::tableCallbacks(OrderType tab)
{
    OrdersTableCallbacks given;
    given.receiveProducts = tab == OrderType::purchaseOrder;
    return given;
}

std::vector<Invoice> PurchaseOffers::payable(const std::vector<Invoice>& filtered, const QSet<qint64>& selected)
{
    std::vector<Invoice> out;
    for (const Invoice& invoice : filtered) {
        // A document without an id cannot be in the selection, so it is skipped.
        if (invoice.id && selected.contains(*invoice.id) && isPayable(invoice)) out.push_back(invoice);
    }
    return out;
}

std::vector<Invoice> PurchaseOffers::receivable(const std::vector<Invoice>& filtered, const QSet<qint64>& selected)
{
    std::vector<Invoice> out;
    for (const Invoice& invoice : filtered) {
        if (invoice.id && selected.contains(*invoice.id) && isReceivable(invoice)) out.push_back(invoice);
    }
    return out;
}

}  // namespace orvo
