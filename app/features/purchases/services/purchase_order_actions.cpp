/*
 * Carries out the payments and goods receipts started from the purchase list. Payments pass
 * straight to SalesOrderActions. Both forms of receipt end in store(), which locks, checks the
 * stored order, picks the warehouse, writes and commits; only receive() also compares the figures
 * the caller saw with the stored ones.
 */
#include "app/features/purchases/services/purchase_order_actions.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service.h"
#include "base/sqlite/transaction.h"
#include "app/features/warehouse/services/warehouse_service.h"
#include "app/models/business_rule_error.h"

#include <QHash>

namespace orvo {

namespace {

// The stored purchase order, refused when it may not take goods.
db::Invoice checkReceivable(AppDatabase& db, qint64 invoiceId)
{
    const auto row = db.invoices().findByKey(invoiceId);
    if (!row || row->deletedAt) throw BusinessRuleError(QStringLiteral("Invoice not found: %1").arg(invoiceId));
    // Cancellation is read from the order type text itself, so it is tested before that text is
    // parsed, and a cancelled order gets its own message.
    if (isCancelledOrderText(row->orderType))
        throw BusinessRuleError(QStringLiteral("Purchase order #%1 is cancelled").arg(invoiceId));
    if (parseStoredOrderType(row->orderType) != OrderType::purchaseOrder)
        throw BusinessRuleError(QStringLiteral("Order #%1 is not a purchase order").arg(invoiceId));
    return *row;
}

}  // namespace

void PurchaseOrderActions::markAsPaid(qint64 invoiceId)
{
    SalesOrderActions(db_).markAsPaid(invoiceId);
}

void PurchaseOrderActions::addPayment(qint64 invoiceId, const QString& paymentMethod, double amount)
{
    SalesOrderActions(db_).addPayment(invoiceId, paymentMethod, amount);
}

QString PurchaseOrderActions::warehouseFor(const Invoice& order)
{
    // An empty warehouse id counts as none and falls back to the default warehouse.
    if (order.warehouseId && !order.warehouseId->isEmpty()) return *order.warehouseId;
    return WarehouseService(db_).getDefaultWarehouse().id;
}

QString PurchaseOrderActions::receive(const Invoice& order, const std::vector<InvoiceLine>& newLines)
{
    return store(order, newLines, true);
}

QString PurchaseOrderActions::store(const Invoice& order, const std::vector<InvoiceLine>& newLines, bool checkSeen)
{
    const qint64 id = order.id.value_or(0);
    // Immediate mode takes SQLite's write lock before the first read, so no other connection can
    // change the received figures between the checks and the write.
    sql::Transaction tx(db_.connection(), sql::Transaction::Mode::immediate);
    const db::Invoice stored = checkReceivable(db_, id);
    if (checkSeen) {
        QHash<qint64, qint64> seen;
        for (const InvoiceLine& line : order.lines) {
            if (line.id) seen.insert(*line.id, line.receivedQuantity);
        }
        for (const InvoiceLine& line : newLines) {
            // A line without an id, or one that `order` did not show, has no earlier figure to
            // compare and skips the check.
            if (!line.id || !seen.contains(*line.id)) continue;
            const auto stored = db_.connection().queryValue(
                "SELECT received_quantity FROM invoice_lines WHERE id = ? AND invoice_id = ? AND deleted_at IS NULL",
                {*line.id, id});
            // A line that is missing, deleted or NULL counts as 0. With 2 shown and 5 entered, a
            // stored 2 or 5 passes while a stored 3 is refused.
            const qint64 now = stored && !stored->isNull() ? stored->integer() : 0;
            // The same figures saved again are no new receipt and pass.
            if (now != seen.value(*line.id) && now != line.receivedQuantity) {
                throw BusinessRuleError(
                    QStringLiteral("Goods of purchase order #%1 were received elsewhere meanwhile; open it again")
                        .arg(id));
            }
        }
    }
    // The stored order names the warehouse: the list's copy may predate a
    // change of it made on another device.
    Invoice current = order;
    current.warehouseId = stored.warehouseId;
    const QString warehouse = warehouseFor(current);
    DataService(db_).deliveries().updatePurchaseOrderReceivedQuantities(id, order.lines, newLines, warehouse);
    tx.commit();
    return warehouse;
}

QString PurchaseOrderActions::receiveAll(const Invoice& order)
{
    std::vector<InvoiceLine> lines = order.lines;
    // Never lowers a figure: 4 received of 10 becomes 10, but 12 received of 10 stays 12.
    for (InvoiceLine& line : lines) line.receivedQuantity = std::max(line.receivedQuantity, line.quantity);
    // Complete is complete, whatever arrived since the list was read.
    return store(order, lines, false);
}

BulkOutcome PurchaseOrderActions::bulkMarkAsPaid(const std::vector<Invoice>& invoices)
{
    return SalesOrderActions(db_).bulkMarkAsPaid(invoices);
}

BulkOutcome PurchaseOrderActions::bulkReceive(const std::vector<Invoice>& orders)
{
    BulkOutcome outcome;
    for (const Invoice& order : orders) {
        // Each order has its own transaction, so a failure here leaves the receipts of earlier
        // orders committed.
        try {
            receiveAll(order);
            ++outcome.succeeded;
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Bulk receive failed for purchase order #%1").arg(order.id.value_or(0)), error);
            outcome.failures << QStringLiteral("#%1: %2").arg(order.id.value_or(0)).arg(QString::fromUtf8(error.what()));
        }
    }
    return outcome;
}

}  // namespace orvo
