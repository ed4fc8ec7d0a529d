/*
 * Stores transfer orders and moves stock between warehouses as their status changes. The public
 * writers that touch an order open the transaction; insertOrder, insertLine, applyStatus and the
 * stock helpers run inside it and open none of their own. Each status change goes through
 * applyStatus, which asks TransferStatusTable for the stock step and then walks the order's live
 * lines. The shipped and received figures stored on a line are the shared state: one step fills
 * them in and later steps, including a reversal, rely on them.
 */
#include "app/features/warehouse/services/transfer_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/queries/stock_queries.h"
#include "app/features/warehouse/services/transfer_status_table.h"
#include "app/features/warehouse/services/warehouse_stock_service.h"
#include "app/models/business_rule_error.h"
#include "base/sqlite/transaction.h"

#include <QDateTime>
#include <QUuid>

namespace orvo {

namespace {

const char* const kLiveOrder = "WHERE id = ? AND deleted_at IS NULL";
const char* const kLiveLines = "WHERE transfer_order_id = ? AND deleted_at IS NULL ORDER BY id";

// A line's moves are named by the line: the server books each line (with its
// order's status) as it arrives, so each line's moves are its own once the
// line and its order are on the server.
StockQueries& movesOf(StockQueries& stock, qint64 lineId)
{
    // Called for a line before that line's stock is added, so that the move is booked under the
    // right line id.
    return stock.forDocument(StockQueries::unbookedDocument(QStringLiteral("transfer_order_lines"), QString::number(lineId)));
}

}  // namespace


QString TransferService::createTransferOrder(const db::TransferOrdersCompanion& order)
{
    return createTransferOrderWithLines(order, {});
}

QString TransferService::createTransferOrderWithLines(const db::TransferOrdersCompanion& order,
                                                      const std::vector<db::TransferOrderLinesCompanion>& lines)
{
    QString id;
    {
        sql::Transaction tx(db_.connection());
        id = insertOrder(order);
        for (auto line : lines) {
            // The loop works on a copy, and the new order's id replaces whatever order id the
            // caller's line carried.
            line.transferOrderId = id;
            (void)insertLine(line);
        }
        tx.commit();
    }
    // Logged after the commit, so the log does not report an order that was rolled back.
    AppLogger::i(QStringLiteral("Created transfer order: ") + id);
    return id;
}

// Runs inside the caller's transaction. The id is always a new UUID, even when the companion
// carries one, so callers must use the returned id for lines.
QString TransferService::insertOrder(const db::TransferOrdersCompanion& order)
{
    // Presence is tested before value() is read; an unset warehouse and an empty one are refused
    // alike.
    if (!order.sourceWarehouseId.present() || !order.destinationWarehouseId.present() ||
        order.sourceWarehouseId.value().isEmpty() || order.destinationWarehouseId.value().isEmpty()) {
        throw BusinessRuleError(QStringLiteral("Please select both source and destination warehouses"));
    }
    if (order.sourceWarehouseId.value() == order.destinationWarehouseId.value()) {
        throw BusinessRuleError(QStringLiteral("Source and destination warehouses must be different"));
    }
    db::TransferOrdersCompanion row = order;
    if (!row.transferNumber.present() || row.transferNumber.value().isEmpty()) {
        row.transferNumber = _generateTransferNumber();
    }
    row.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    (void)db_.transferOrders().insert(row);
    return row.id.value();
}

QString TransferService::_generateTransferNumber() const
{
    // Deleted rows count too, so a number is never handed out twice.
    const auto count = db_.connection().queryValue("SELECT COUNT(*) FROM transfer_orders");
    // With 41 rows in the table the number ends in 42, after the current time in milliseconds.
    // COUNT(*) gives a row even for an empty table, so the first order ends in 1.
    return QStringLiteral("TRF-%1-%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(count->integer() + 1);
}

qint64 TransferService::addTransferOrderLine(const db::TransferOrderLinesCompanion& line)
{
    qint64 lineId = 0;
    {
        // The transaction spans the order lookup, the stock check and the insert, so all three see
        // the same state.
        sql::Transaction tx(db_.connection());
        lineId = insertLine(line);
        tx.commit();
    }
    return lineId;
}

// Refuses a line whose order is absent or deleted. No stock moves or is reserved here; that waits
// for the status change. The line must carry a productId, which is read for the stock check.
qint64 TransferService::insertLine(const db::TransferOrderLinesCompanion& line)
{
    const db::TransferOrder order = requireOrder(line.transferOrderId.present() ? line.transferOrderId.value()
                                                                                : QString());
    // The default of 0 serves only the stock comparison below; the line itself is stored as given.
    const qint64 quantity = line.quantity.present() ? line.quantity.value() : 0;
    // The server holds a line's figures as 32-bit integers: a larger line could never be sent.
    for (const auto* figure : {&line.quantity, &line.quantityShipped, &line.quantityReceived}) {
        if (figure->present() && !WarehouseStockService::fitsServer(figure->value())) {
            throw BusinessRuleError(QStringLiteral("The quantity is too large"));
        }
    }
    const qint64 stock = StockQueries(db_).getWarehouseStock(line.productId.value(), order.sourceWarehouseId);
    if (stock < quantity) {
        AppLogger::w(QStringLiteral("Insufficient stock in source warehouse: %1 < %2").arg(stock).arg(quantity));
    }
    return db_.transferOrderLines().insert(line);
}

// Returns a snapshot of a live order or throws. The snapshot keeps its old status after
// applyStatus has written a new one, so a caller making several moves has to read the order again
// between them.
db::TransferOrder TransferService::requireOrder(const QString& orderId) const
{
    auto order = db_.transferOrders().selectOne(QString::fromLatin1(kLiveOrder), {orderId});
    if (!order) throw BusinessRuleError(QStringLiteral("Transfer order not found"));
    return *order;
}

// Returns true or throws; a refused move arrives as BusinessRuleError, not as false.
bool TransferService::updateTransferOrderStatus(const QString& orderId, const QString& newStatus)
{
    {
        // Read inside the write transaction: a second tap finds the new status and is refused.
        sql::Transaction tx(db_.connection());
        applyStatus(requireOrder(orderId), newStatus);
        tx.commit();
    }
    AppLogger::i(QStringLiteral("Updated transfer order %1 status to %2").arg(orderId, newStatus));
    return true;
}

void TransferService::applyStatus(const db::TransferOrder& order, const QString& newStatus)
{
    const QString oldStatus = order.status;
    // Checked before the first write, against the status in the snapshot that was passed in.
    if (!TransferStatusTable::isValidTransition(oldStatus, newStatus)) {
        throw BusinessRuleError(TransferStatusTable::invalidTransitionMessage(oldStatus, newStatus));
    }
    db::TransferOrdersCompanion change;
    change.status = newStatus;
    change.updatedAt = sql::DateTime::currentDateTime();
    // Marks the order as still to be sent, since its status now differs from what was last pushed.
    change.isPushed = false;
    (void)db_.transferOrders().update(change, QStringLiteral("id = ?"), {order.id});

    using Step = TransferStatusTable::StockStep;
    // The step depends on both ends of the move: "received" brings in everything from "in_transit"
    // but only the rest from "partial_received".
    const Step step = TransferStatusTable::stockStep(oldStatus, newStatus);
    switch (step) {
    case Step::shipFromSource: _decreaseSourceWarehouseStock(order); break;
    case Step::receiveAll:
    case Step::receiveEntered:
    case Step::receiveRemainder: _increaseDestinationWarehouseStock(order, step); break;
    case Step::reverse: _reverseStockChanges(order, oldStatus); break;
    // Moves such as "draft" to "requested" or "received" to "completed" change the status alone.
    case Step::none: break;
    }
}

// Takes the shipped units out of the source. A line with quantity 10 and shipped 0 ships all 10;
// one with shipped 7 already entered takes out only 7.
void TransferService::_decreaseSourceWarehouseStock(const db::TransferOrder& order)
{
    StockQueries stock(db_);
    for (const auto& line : db_.transferOrderLines().select(QString::fromLatin1(kLiveLines), {order.id})) {
        qint64 shipped = line.quantityShipped;
        if (shipped == 0) {
            shipped = line.quantity;
            // The figure is stored as well as used, because receiving and reversing later read
            // quantityShipped from the line to know how much left the source.
            setLineFigures(line.id, shipped, std::nullopt);
        }
        if (shipped >= 1) movesOf(stock, line.id).addDisplayStock(line.productId, order.sourceWarehouseId, -shipped);
    }
}

// Adds to the destination what arrives in this step, not the running total. Take a line with 10
// shipped: a partial receipt of 4 adds 4, and the later move to "received" adds 6 and sets the
// received figure to 10. For receiveEntered the stored figure is used as it stands.
void TransferService::_increaseDestinationWarehouseStock(const db::TransferOrder& order,
                                                         TransferStatusTable::StockStep step)
{
    using Step = TransferStatusTable::StockStep;
    StockQueries stock(db_);
    for (const auto& line : db_.transferOrderLines().select(QString::fromLatin1(kLiveLines), {order.id})) {
        qint64 arriving = line.quantityReceived;
        if (step == Step::receiveRemainder) {
            // After a partial receipt the rest of what was shipped arrives now.
            arriving = line.quantityShipped - line.quantityReceived;
            // When the received figure already reaches or exceeds what was shipped, nothing is
            // left to arrive: the line stays as it is and no stock moves.
            if (arriving > 0) setLineFigures(line.id, std::nullopt, line.quantityShipped);
        } else if (step == Step::receiveAll && arriving == 0) {
            // Applies when the received figure is 0: the shipped amount arrives, or the ordered
            // quantity if nothing was recorded as shipped. A figure already entered, say 9 of 10,
            // is left alone and 9 arrive.
            arriving = line.quantityShipped >= 1 ? line.quantityShipped : line.quantity;
            setLineFigures(line.id, std::nullopt, arriving);
        }
        if (arriving >= 1) movesOf(stock, line.id).addDisplayStock(line.productId, order.destinationWarehouseId, arriving);
    }
}

// Undoes the stock effect of the status the order is leaving. Cancelled from "in_transit" with 10
// shipped, the source gets 10 back. From "partial_received" with 4 received, the source gets 10
// back and the destination loses 4.
void TransferService::_reverseStockChanges(const db::TransferOrder& order, const QString& oldStatus)
{
    const bool giveBack = TransferStatusTable::shippedFrom(oldStatus);
    const bool takeBack = TransferStatusTable::receivedIn(oldStatus);
    // A "draft", "requested" or "approved" order has moved nothing yet, so its lines need no
    // reading.
    if (!giveBack && !takeBack) return;
    StockQueries stock(db_);
    for (const auto& line : db_.transferOrderLines().select(QString::fromLatin1(kLiveLines), {order.id})) {
        // Names the moves for both adds below, which belong to the same line.
        movesOf(stock, line.id);
        if (giveBack && line.quantityShipped >= 1) {
            stock.addDisplayStock(line.productId, order.sourceWarehouseId, line.quantityShipped);
        }
        if (takeBack && line.quantityReceived >= 1) {
            stock.addDisplayStock(line.productId, order.destinationWarehouseId, -line.quantityReceived);
        }
    }
}

// An empty optional leaves that column untouched, so shipping does not overwrite the received
// figure, nor receiving the shipped one. The line is marked as still to be sent.
void TransferService::setLineFigures(qint64 lineId, std::optional<qint64> shipped, std::optional<qint64> received)
{
    db::TransferOrderLinesCompanion change;
    change.id = lineId;
    if (shipped) change.quantityShipped = *shipped;
    if (received) change.quantityReceived = *received;
    change.updatedAt = sql::DateTime::currentDateTime();
    change.isPushed = false;
    (void)db_.transferOrderLines().updateByKey(change);
}

bool TransferService::cancelTransferOrder(const QString& orderId, const QString& reason)
{
    // Narrower than TransferStatusTable, which also lets "partial_received" move to "cancelled";
    // that move is refused here but accepted by updateTransferOrderStatus.
    static const QStringList cancellable{QStringLiteral("draft"), QStringLiteral("requested"),
                                         QStringLiteral("approved"), QStringLiteral("in_transit")};
    {
        sql::Transaction tx(db_.connection());
        const db::TransferOrder order = requireOrder(orderId);
        if (!cancellable.contains(order.status)) {
            throw BusinessRuleError(QStringLiteral("Cannot cancel transfer order with status: ") + order.status);
        }
        // Goes through applyStatus so that an order in transit also gives its stock back, in the
        // same transaction as the note.
        applyStatus(order, QStringLiteral("cancelled"));
        db::TransferOrdersCompanion note;
        // Built from the notes read before the change: "Urgent" with reason "Damaged" becomes
        // "Urgent", a line break, then "Cancelled: Damaged".
        note.notes = std::optional<QString>(order.notes.value_or(QString()) + QStringLiteral("\nCancelled: ") + reason);
        note.updatedAt = sql::DateTime::currentDateTime();
        (void)db_.transferOrders().update(note, QStringLiteral("id = ?"), {orderId});
        tx.commit();
    }
    AppLogger::i(QStringLiteral("Updated transfer order %1 status to cancelled").arg(orderId));
    AppLogger::i(QStringLiteral("Cancelled transfer order %1: %2").arg(orderId, reason));
    return true;
}

// Runs a one-line order through its whole course in a single transaction, so a failure at any
// status leaves neither the order nor a half-done stock move behind.
QString TransferService::quickTransfer(const QString& sourceWarehouseId, const QString& destinationWarehouseId,
                                       const QString& productId, qint64 quantity, const QString& reason)
{
    const sql::DateTime now = sql::DateTime::currentDateTime();
    // The empty id and number are placeholders that insertOrder replaces.
    auto order = db::TransferOrdersCompanion::insert(QString(), QString(), sourceWarehouseId, destinationWarehouseId);
    order.status = QStringLiteral("draft");
    order.transferType = QStringLiteral("standard");
    order.reason = std::optional<QString>(reason);
    order.createdAt = now;
    order.updatedAt = now;
    QString id;
    {
        sql::Transaction tx(db_.connection());
        id = insertOrder(order);
        auto line = db::TransferOrderLinesCompanion::insert(id, productId, quantity);
        // With both figures set in advance, the status steps move exactly this amount: for 5
        // units, "in_transit" takes 5 from the source, "received" adds 5 to the destination, and
        // "completed" moves nothing.
        line.quantityShipped = quantity;
        line.quantityReceived = quantity;
        line.createdAt = now;
        line.updatedAt = now;
        (void)insertLine(line);
        for (const char* status : {"in_transit", "received", "completed"}) {
            // The order is read afresh each time because applyStatus judges the move by the
            // snapshot's status; one still saying "draft" could not go to "received".
            applyStatus(requireOrder(id), QString::fromLatin1(status));
        }
        tx.commit();
    }
    AppLogger::i(QStringLiteral("Quick transfer completed: ") + id);
    return id;
}

// Changes the row only: no stock moves. Later status steps work from whatever shipped and received
// figures are stored here.
bool TransferService::updateTransferOrderLine(const db::TransferOrderLinesCompanion& line)
{
    if (!line.id.present()) throw BusinessRuleError(QStringLiteral("Transfer order line id is required"));
    db::TransferOrderLinesCompanion change = line;
    // An edit here waits to be sent.
    change.isPushed = false;
    (void)db_.transferOrderLines().updateByKey(change);
    return true;
}

bool TransferService::receiveTransferOrder(const QString& orderId,
                                           const std::vector<std::pair<qint64, qint64>>& receivedByLine,
                                           const QString& newStatus)
{
    {
        sql::Transaction tx(db_.connection());
        const db::TransferOrder order = requireOrder(orderId);
        // Refused before any line is written, so a stale dialog changes nothing.
        if (!TransferStatusTable::isValidTransition(order.status, newStatus)) {
            throw BusinessRuleError(TransferStatusTable::invalidTransitionMessage(order.status, newStatus));
        }
        // The figures are the totals received out of what was shipped: over an
        // earlier partial receipt they would be stored without their stock.
        if (order.status != QLatin1String("in_transit")) {
            throw BusinessRuleError(
                QStringLiteral("This transfer is no longer in transit (its status is %1)").arg(order.status));
        }
        // Matching on the order id too means that a line id from another order updates nothing.
        for (const auto& [lineId, received] : receivedByLine) {
            db::TransferOrderLinesCompanion change;
            change.quantityReceived = received;
            change.updatedAt = sql::DateTime::currentDateTime();
            change.isPushed = false;
            (void)db_.transferOrderLines().update(change, QStringLiteral("id = ? AND transfer_order_id = ?"),
                                                  {lineId, orderId});
        }
        // Must follow the loop, since it reads the lines again and picks up the figures just
        // written. With 10 shipped and 7 entered, 7 are added to the destination.
        applyStatus(order, newStatus);
        tx.commit();
    }
    AppLogger::i(QStringLiteral("Updated transfer order %1 status to %2").arg(orderId, newStatus));
    return true;
}

std::vector<db::TransferOrder> TransferService::getTransferHistory() const
{
    // Orders created at the same moment are told apart by rowid, the later insert first.
    return db_.transferOrders().select(
        QStringLiteral("WHERE deleted_at IS NULL ORDER BY created_at DESC, rowid DESC"));
}

std::vector<db::TransferOrderLine> TransferService::getTransferOrderLines(const QString& orderId) const
{
    return db_.transferOrderLines().select(QString::fromLatin1(kLiveLines), {orderId});
}

// Gives an empty optional for an absent or deleted order, where requireOrder would throw.
std::optional<db::TransferOrder> TransferService::getTransferOrderById(const QString& orderId) const
{
    return db_.transferOrders().selectOne(QString::fromLatin1(kLiveOrder), {orderId});
}

}  // namespace orvo
