/*
 * Writes a document's delivery row and keeps the stock figures in step with it. Creating the row,
 * rewriting it or changing its status runs in an immediate transaction: the row is written, then
 * the old and new status go to bookStatusChange, which calls moveInventoryForDeliveryOrder only
 * when the goods leave or return to the shelf. The stored status is read before it is overwritten,
 * because it alone tells whether the order already holds stock. Goods received on a purchase order
 * take a separate path: the new received totals are stored on the lines and StockQueries books the
 * differences. The status writers log a failure and throw it on, so stock and status are never
 * committed apart.
 */
#include "app/data/data_service/delivery_data_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service/model_conversions.h"
#include "app/data/queries/stock_queries.h"
#include "app/data/queries/warehouse_queries.h"
#include "base/sqlite/transaction.h"
#include "app/data/tables/catalogue_tables.h"
#include "app/data/tables/sales_tables.h"
#include "app/models/order_type.h"

#include <QHash>

namespace orvo {

namespace {

// Insert and rewrite both take their columns from here, so a rewrite replaces the whole set of
// details with those of `d`, not only what changed.
db::DeliveryOrdersCompanion detailColumns(qint64 invoiceId, const DeliveryOrder& d)
{
    auto row = db::DeliveryOrdersCompanion::insert(invoiceId);
    // A delivery that comes without a barcode gets the one derived from its document, on a rewrite
    // as well as on the insert.
    row.orderBarcode = std::optional<QString>(d.orderBarcode.value_or(DeliveryDataService::generateOrderBarcode(invoiceId)));
    row.address2 = d.address2;
    row.customRequest = d.customRequest;
    row.deliveryType = d.deliveryType ? std::optional<QString>(deliveryTypeText(*d.deliveryType)) : std::nullopt;
    row.deliveryDateTimeWindow = d.deliveryDateTimeWindow;
    row.attentions = d.attentionsToJson();
    row.numberOfBags = d.numberOfBags;
    row.deliveryStatus = deliveryStatusText(d.deliveryStatus);
    row.phoneNumber2 = d.phoneNumber2;
    row.timeToReceive = d.timeToReceive;
    row.notes = d.notes;
    row.updatedAt = sql::DateTime::currentDateTime();
    // Marks the row as not yet sent, so the sync picks it up again after a rewrite too.
    row.isPushed = false;
    return row;
}

// Packed and delivered goods have left the shelf.
bool holdsStock(DeliveryStatus status)
{
    // Both states count as one side of the border: new to packed crosses it, packed to delivered
    // does not, so goods packed first and delivered later leave the shelf once.
    return status == DeliveryStatus::packed || status == DeliveryStatus::delivered;
}

}  // namespace

// Depends on the document id alone, so asking again gives the same text: invoice 1042 gives
// ORD-1042.
QString DeliveryDataService::generateOrderBarcode(qint64 invoiceId)
{
    return QStringLiteral("ORD-%1").arg(invoiceId);
}

qint64 DeliveryDataService::createDeliveryOrder(qint64 invoiceId, const DeliveryOrder& deliveryOrder)
{
    qint64 id = 0;
    try {
        sql::Transaction tx(db_.connection(), sql::Transaction::Mode::immediate);
        id = db_.deliveryOrders().insert(detailColumns(invoiceId, deliveryOrder));
        (void)bookStatusChange(invoiceId, DeliveryStatus::new_, deliveryOrder.deliveryStatus);
        tx.commit();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error creating delivery order"), error);
        throw;
    }
    AppLogger::i(QStringLiteral("Created delivery order with ID: %1 for invoice: %2").arg(id).arg(invoiceId));
    return id;
}

void DeliveryDataService::updateDeliveryOrder(qint64 invoiceId, const DeliveryOrder& deliveryOrder)
{
    try {
        // Immediate mode takes the write lock before the old status is read. With a later lock
        // another connection could change the status between the read and the write, and the stock
        // would be moved from the wrong starting state.
        sql::Transaction tx(db_.connection(), sql::Transaction::Mode::immediate);
        // Read before the update below, which overwrites the status this comparison needs.
        const auto previous = liveDeliveryOrder(invoiceId);
        auto row = detailColumns(invoiceId, deliveryOrder);
        // detailColumns starts from an insert, which names the invoice. Marked absent, the column
        // stays out of the UPDATE and the row keeps its document.
        row.invoiceId = sql::Value<qint64>::absent();
        db_.deliveryOrders().update(row, QStringLiteral("invoice_id = ?"), {invoiceId});
        // Without a live row there is no earlier status to compare with, so no stock is moved.
        if (previous) {
            (void)bookStatusChange(invoiceId, previous->deliveryStatus, deliveryOrder.deliveryStatus);
        }
        tx.commit();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error updating delivery order"), error);
        throw;
    }
    AppLogger::i(QStringLiteral("Updated delivery order for invoice: %1").arg(invoiceId));
}

std::optional<DeliveryOrder> DeliveryDataService::liveDeliveryOrder(qint64 invoiceId) const
{
    const auto rows =
        db_.deliveryOrders().select(QStringLiteral("WHERE invoice_id = ? AND deleted_at IS NULL"), {invoiceId});
    // Two live rows could disagree on the status, and with it on whether the stock is held, so
    // none of them is picked.
    if (rows.size() > 1) throw std::runtime_error("More than one live delivery order");
    if (rows.empty()) return std::nullopt;
    return convert::deliveryOrder(rows.front());
}

std::optional<DeliveryOrder> DeliveryDataService::getDeliveryOrder(qint64 invoiceId) const
{
    try {
        return liveDeliveryOrder(invoiceId);
    } catch (const std::exception& error) {
        // A failed read is logged and looks like a missing row to the caller. The writers here
        // call liveDeliveryOrder directly for that reason: they must stop on such a failure
        // instead of taking it for no delivery.
        AppLogger::e(QStringLiteral("Error loading delivery order for invoice %1").arg(invoiceId), error);
        return std::nullopt;
    }
}

void DeliveryDataService::updateDeliveryStatus(qint64 invoiceId, DeliveryStatus status)
{
    try {
        sql::Transaction tx(db_.connection(), sql::Transaction::Mode::immediate);
        // Packing or delivering a cancelled or deleted order would take its stock off the shelf.
        const auto invoice = db_.invoices().findByKey(invoiceId);
        if (invoice && (invoice->deletedAt || isCancelledOrderText(invoice->orderType)))
            throw std::runtime_error("Order is cancelled or deleted");
        const auto previous = liveDeliveryOrder(invoiceId);
        // Only the columns set here are written; address, notes and the other details stay as
        // stored.
        db::DeliveryOrdersCompanion change;
        change.deliveryStatus = deliveryStatusText(status);
        change.updatedAt = sql::DateTime::currentDateTime();
        change.isPushed = false;
        db_.deliveryOrders().update(change, QStringLiteral("invoice_id = ?"), {invoiceId});
        if (previous) (void)bookStatusChange(invoiceId, previous->deliveryStatus, status);
        tx.commit();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error updating delivery status"), error);
        throw;
    }
    AppLogger::i(
        QStringLiteral("Updated delivery status to %1 for invoice: %2").arg(deliveryStatusText(status)).arg(invoiceId));
}

bool DeliveryDataService::bookStatusChange(qint64 invoiceId, DeliveryStatus before, DeliveryStatus after)
{
    // Compares the two sides, not the two statuses. New to packed gives -1, delivered back to new
    // gives +1, and packed to delivered, or saving the same status again, returns here without
    // touching stock.
    if (holdsStock(before) == holdsStock(after)) return false;
    return moveInventoryForDeliveryOrder(invoiceId, holdsStock(after) ? -1 : 1);
}

bool DeliveryDataService::moveInventoryForDeliveryOrder(qint64 invoiceId, qint64 sign)
{
    const auto invoice = db_.invoices().findByKey(invoiceId);
    // A missing invoice is only a warning: it answers false and does not undo the status change
    // around it.
    if (!invoice) {
        AppLogger::w(QStringLiteral("Invoice not found for inventory update: %1").arg(invoiceId));
        return false;
    }
    // A document stored without a warehouse moves the stock of the default one.
    const QString warehouseId =
        invoice->warehouseId ? *invoice->warehouseId : WarehouseQueries(db_).getDefaultWarehouse().id;
    // Booked by the server when the delivery's status goes up; a delivery is
    // named by its document.
    StockQueries stock(db_);
    stock.forDocument(StockQueries::unbookedDocument(QStringLiteral("delivery_orders"), QString::number(invoiceId)));
    bool productsChanged = false;
    // A removed line was never handed over, so it neither leaves nor returns.
    for (const auto& line :
         db_.invoiceLines().select(QStringLiteral("WHERE invoice_id = ? AND deleted_at IS NULL"), {invoiceId})) {
        // A barcode on the line takes precedence over its product id. If no live product carries
        // that barcode, the id is not tried as a second choice.
        const bool byBarcode = line.productBarcode && !line.productBarcode->isEmpty();
        const auto product = byBarcode
                                 ? db_.products().selectOne(
                                       QStringLiteral("WHERE barcode = ? AND deleted_at IS NULL"), {*line.productBarcode})
                                 : db_.products().selectOne(QStringLiteral("WHERE id = ? AND deleted_at IS NULL"),
                                                            {line.productId.value_or(QString())});
        // One line without a live product is skipped with a warning; the document's other lines
        // still move.
        if (!product) {
            AppLogger::w(QStringLiteral("Product not found for invoice line: %1 - Product not found: %2")
                             .arg(line.productName.value_or(QString()),
                                  byBarcode ? *line.productBarcode : line.productId.value_or(QString())));
            continue;
        }
        // Packing a line of 3 gives -3 and taking it back gives +3. The same figure goes to the
        // warehouse row and to the product, which keeps the two in step.
        const qint64 q = sign * line.quantity;
        // The warehouse first: a row it still lacks starts from the product's
        // own figures, which must not have moved yet.
        stock.addDisplayStock(product->id, warehouseId, q);
        // A hand-counted stock figure stays; only the quantity for sale moves.
        db_.connection().execute(
            "UPDATE products SET display_stock_qty = display_stock_qty + ?, stock_qty = CASE WHEN "
            "stock_manually_adjusted = 1 THEN stock_qty ELSE stock_qty + ? END, updated_at = ?, is_pushed = 0 "
            "WHERE id = ?",
            {q, q, sql::DateTime::currentDateTime(), product->id});
        productsChanged = true;
        AppLogger::i(sign < 0 ? QStringLiteral("Decreased inventory for product %1 by %2 (packed delivery order)")
                                    .arg(product->id)
                                    .arg(line.quantity)
                              : QStringLiteral("Gave back inventory for product %1: %2 (delivery order back to new)")
                                    .arg(product->id)
                                    .arg(line.quantity));
    }
    return productsChanged;
}

void DeliveryDataService::updatePurchaseOrderReceivedQuantities(qint64 invoiceId,
                                                                const std::vector<InvoiceLine>& /*oldLines*/,
                                                                const std::vector<InvoiceLine>& newLines,
                                                                const QString& warehouseId)
{
    // What was received before comes from the stored lines, read inside the
    // transaction, never from the caller's old lines: a second receipt or a
    // stale screen then never counts the first one twice.
    sql::Transaction tx(db_.connection(), sql::Transaction::Mode::immediate);
    const auto rows =
        db_.invoiceLines().select(QStringLiteral("WHERE invoice_id = ? AND deleted_at IS NULL"), {invoiceId});
    // A line given without its id stands for every live line of its product;
    // the last one given of a product wins.
    QHash<qint64, qint64> receivedOf;
    QHash<QString, qint64> byProduct;
    // A line with an id speaks for that stored line alone, one without an id for its product, so
    // the two kinds are collected apart.
    for (const auto& line : newLines) {
        if (line.id) receivedOf.insert(*line.id, line.receivedQuantity);
        else byProduct.insert(line.product.id, line.receivedQuantity);
    }
    // These two lists run in parallel: the same lines in the same order, with the stored figure in
    // one and the new total in the other. A line stored with 4 received and now given as 10
    // appears as 4 and 10, so 6 more go into the warehouse.
    std::vector<InvoiceLine> before;
    std::vector<InvoiceLine> after;
    for (const auto& row : rows) {
        std::optional<qint64> received;
        // The line's own id is tried first; the product's figure applies only where no id matched.
        if (const auto it = receivedOf.constFind(row.id); it != receivedOf.cend()) {
            received = *it;
        } else if (const auto p = byProduct.constFind(row.productId.value_or(QString()));
                   row.productId && p != byProduct.cend()) {
            received = *p;
        }
        // A line the caller did not mention keeps its received figure and takes no part in the
        // stock move.
        if (!received) continue;
        InvoiceLine line;
        line.id = row.id;
        line.product.id = row.productId.value_or(QString());
        line.receivedQuantity = row.receivedQuantity;
        before.push_back(line);
        line.receivedQuantity = *received;
        after.push_back(line);
    }
    const sql::DateTime now = sql::DateTime::currentDateTime();
    // The given figure is a new total and replaces the stored one; it is not added to it.
    for (const auto& line : after) {
        db_.connection().execute("UPDATE invoice_lines SET received_quantity = ?, updated_at = ?, "
                                 "is_pushed = 0 WHERE id = ? AND invoice_id = ?",
                                 {line.receivedQuantity, now, *line.id, invoiceId});
    }
    // The document's head is marked for sync along with its lines, even when none of them matched.
    db_.connection().execute("UPDATE invoices SET updated_at = ?, is_pushed = 0 WHERE id = ?", {now, invoiceId});
    try {
        StockQueries(db_)
            .forDocument(StockQueries::unbookedDocument(QStringLiteral("invoices"), QString::number(invoiceId)))
            .applyReceivingDeltas(before, after, warehouseId);
    } catch (const std::exception& error) {
        // Throwing on skips the commit below, so the received figures written above do not stay
        // without their stock.
        AppLogger::e(QStringLiteral("Error applying PO receiving deltas to warehouse stock"), error);
        throw;
    }
    tx.commit();
}

}  // namespace orvo
