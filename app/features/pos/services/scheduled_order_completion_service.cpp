/*
 * Turns a pending scheduled order into a stored document, or cancels it with or without one. Both
 * operations run in one transaction on the shared connection: check that the order is pending,
 * build its lines, write the document, claim the order's row, then update the calendar. The claim
 * repeats the pending test inside its UPDATE, so an order changed in between is refused. An
 * exception before the commit undoes the document together with the flags.
 */
#include "app/features/pos/services/scheduled_order_completion_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service/contact_data_service.h"
#include "app/data/data_service/document_data_service.h"
#include "app/data/data_service/product_data_service.h"
#include "app/data/queries/local_day.h"
#include "app/data/queries/stock_queries.h"
#include "app/data/queries/warehouse_queries.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "app/features/pos/services/calendar_service.h"
#include "app/features/pos/services/order_event_items.h"
#include "app/features/pos/services/stock_figure_check.h"
#include "app/features/pos/models/json_fields.h"
#include "app/services/numbering/order_numbers.h"
#include "app/models/business_rule_error.h"

namespace orvo {

// Ignores case but not spaces: "Pay Later" matches, " pay later" does not. A missing method is not
// pay later, so complete() treats such an order as paid.
bool ScheduledOrderCompletionService::isPayLater(const std::optional<QString>& method)
{
    return method && method->toLower() == QLatin1String("pay later");
}

// The gate both complete() and cancel() pass first. It tests existence, then the order's own
// flags, then the documents, since the flags alone do not show a completion made elsewhere.
OrderEvent ScheduledOrderCompletionService::pendingOrder(qint64 id) const
{
    const std::optional<OrderEvent> order = CalendarService(db_).getOrderEvent(id);
    if (!order) throw BusinessRuleError(QStringLiteral("Scheduled order not found: %1").arg(id));
    if (!order->isPending()) throw BusinessRuleError(notPendingMessage(*order));
    // Completed on another till whose sale arrived before the order did.
    if (const auto number = documentOf(*order)) {
        throw BusinessRuleError(QStringLiteral("This scheduled order was already completed as %1").arg(*number));
    }
    return *order;
}

QString ScheduledOrderCompletionService::notPendingMessage(const OrderEvent& order)
{
    // Falls back to the order's id, so the message names something even when no number was ever
    // given.
    const QString number = order.orderNumber && !order.orderNumber->isEmpty() ? *order.orderNumber : order.id;
    if (order.isCancelled) return QStringLiteral("This scheduled order was already cancelled (%1)").arg(number);
    return QStringLiteral("This scheduled order was already completed as %1").arg(number);
}

std::optional<QString> ScheduledOrderCompletionService::documentOf(const OrderEvent& order) const
{
    // Without a number there is nothing to match on, so such an order counts as having no
    // document.
    if (!order.orderNumber || order.orderNumber->isEmpty()) return std::nullopt;
    // The completion's document carries the order's number and its time.
    const auto found = db_.connection().queryValue(
        "SELECT order_number FROM invoices WHERE order_number = ? AND scheduled_date = ? AND deleted_at IS NULL "
        "AND order_type NOT LIKE '%_CANCELLED' LIMIT 1",
        {*order.orderNumber, sql::DateTime::fromQDateTime(order.dateTime)});
    if (!found || found->isNull()) return std::nullopt;
    return found->text();
}

void ScheduledOrderCompletionService::claimPending(qint64 id, bool completed, const QString& number)
{
    // Marked for sync in the same write, so the flag is a change of this
    // device that goes up (and is not taken back by the next pull).
    const sql::DateTime now = sql::DateTime::currentDateTime();
    // Both statements take number, time and id in the same order, so one parameter list serves
    // either. The WHERE clause makes test and change one step: a row already completed, cancelled
    // or deleted yields 0 changes and the exception below.
    const int changed = db_.connection().execute(
        completed ? "UPDATE order_events SET is_completed = 1, order_number = ?, updated_at = ?, is_pushed = 0 "
                    "WHERE id = ? AND is_completed = 0 AND is_cancelled = 0 AND deleted_at IS NULL"
                  : "UPDATE order_events SET is_cancelled = 1, order_number = coalesce(?, order_number), "
                    "updated_at = ?, is_pushed = 0 "
                    "WHERE id = ? AND is_completed = 0 AND is_cancelled = 0 AND deleted_at IS NULL",
        {number.isEmpty() ? sql::SqlValue() : sql::SqlValue(number), now, id});
    if (changed != 1) throw BusinessRuleError(QStringLiteral("This scheduled order was already completed or cancelled"));
}

CartLines ScheduledOrderCompletionService::linesOf(qint64 id, const MoneySettings& money, OrderType type) const
{
    try {
        // The row is read without a check, so `id` must name an existing order; both callers have
        // run pendingOrder() before.
        const auto row = db_.orderEvents().findByKey(id);
        return OrderEventItems::linesForCompletion(row->items, ProductDataService(db_).loadProducts(), money, type);
    } catch (const JsonTypeError& error) {
        AppLogger::e(QStringLiteral("Error parsing order event items"), error);
        // Unreadable items count as no lines: complete() then refuses the order, while cancel()
        // still cancels it but stores no document.
        return {};
    }
}

Contact ScheduledOrderCompletionService::customerOf(const OrderEvent& order)
{
    // A snapshot without a stored contact id ("pending-sync") names no contact
    // a document could refer to.
    if (order.customer && order.customer->id && !order.customer->id->isEmpty() &&
        *order.customer->id != QLatin1String("pending-sync")) {
        return *order.customer;
    }
    // This may create the contact; it happens on the same database inside the caller's
    // transaction.
    return ContactDataService(db_).getOrCreateWalkInCustomer();
}

QString ScheduledOrderCompletionService::documentNumber(const OrderEvent& order, qint64 id,
                                                       const std::optional<QString>& posSessionId) const
{
    // The number the customer was given stays the order's, so every till
    // completing it gives its document that number (the server takes it
    // once). One given on an earlier day gives way only where a document of
    // today already carries it: numbers start again every day.
    const auto row = db_.orderEvents().findByKey(id);
    if (order.orderNumber && !order.orderNumber->isEmpty() && row) {
        // An order created today keeps its number without a search. One created yesterday as 12
        // keeps 12 unless a document dated today, from today.start up to but not including
        // today.end, already has it; then a new number is allocated.
        if (row->createdAt.toQDateTime().date() == QDate::currentDate()) return *order.orderNumber;
        const LocalDay today = LocalDay::today();
        const auto taken = db_.connection().queryValue(
            "SELECT 1 FROM invoices WHERE order_number = ? AND date >= ? AND date < ? AND deleted_at IS NULL LIMIT 1",
            {*order.orderNumber, today.start, today.end});
        if (!taken || taken->isNull()) return *order.orderNumber;
    }
    // Otherwise numbered as the document it becomes: a sale of the open session in its form.
    const OrderType type = order.effectiveOrderType();
    return OrderNumbers(db_).allocate(type, type == OrderType::posOrder ? posSessionId : std::nullopt);
}

ScheduledOrderCompletionService::Completed ScheduledOrderCompletionService::complete(
    qint64 id, const std::optional<QString>& paymentMethod, const std::optional<QString>& posSessionId)
{
    Completed done;
    // Opened before the first check, so that every later throw, even for an order without lines,
    // leaves the database as it was.
    sql::Transaction tx(db_.connection());
    const OrderEvent order = pendingOrder(id);
    done.type = order.effectiveOrderType();
    const MoneySettings money = MoneySettings::current();
    const CartLines lines = linesOf(id, money, done.type);
    if (lines.empty()) throw BusinessRuleError(QStringLiteral("Cannot complete order with no items"));

    std::vector<InvoiceLine> documentLines;
    for (const CartLine& line : lines) documentLines.push_back(line->toInvoiceLine(done.type, money));
    const Contact customer = customerOf(order);
    const bool payLater = isPayLater(paymentMethod);
    // Zero or a negative percentage is passed on as no discount at all.
    const std::optional<double> discount =
        order.orderDiscountPercent > 0 ? std::optional<double>(order.orderDiscountPercent) : std::nullopt;

    InvoiceOptions options;
    options.paymentMethod = payLater ? std::nullopt : paymentMethod;
    options.orderDiscountPercent = discount;
    options.notes = order.notes;
    options.scheduledDate = order.dateTime;
    options.posSessionId = posSessionId;
    // Paid orders are recorded as paid in full, with the total computed from the same lines,
    // discount and tax settings as the document. For pay later both amount and method stay unset
    // and the status is unpaid.
    if (!payLater) {
        options.amountPaid =
            DocumentDataService::computeTotals(documentLines, discount, money.taxPercentage, money.taxIncluded).total;
    }
    if (done.type == OrderType::purchaseOrder) {
        options.warehouseId = order.warehouseId ? *order.warehouseId : WarehouseQueries(db_).getDefaultWarehouse().id;
    }
    // Chosen before the document is added; otherwise the search for a document of today with this
    // number could find the new one itself.
    done.orderNumber = documentNumber(order, id, posSessionId);
    // Has to be taken before addInvoice, so that the check below covers the stock moves this
    // document causes.
    const qint64 movesBefore = StockQueries(db_).unbookedMark();
    // The document first; the order is marked only once it exists.
    done.invoiceId = DocumentDataService(db_).addInvoice(QDateTime::currentDateTime(), customer, documentLines,
                                                         done.type,
                                                         payLater ? PaymentStatus::unpaid : PaymentStatus::paid,
                                                         options);
    // A figure the server cannot hold rolls the whole completion back.
    StockFigureCheck(db_).afterMovesSince(movesBefore);
    // Puts the chosen number in place of whatever addInvoice stored, so document and order end up
    // with the same one.
    db_.connection().execute("UPDATE invoices SET order_number = ? WHERE id = ?", {done.orderNumber, done.invoiceId});
    if (order.sendToKitchen) {
        // The kitchen's ticket goes on as the document's, where the kitchen had got with it.
        const auto status = db_.connection().queryValue(
            "SELECT json_extract(details, '$.kitchenStatus') FROM order_events WHERE id = ? AND json_valid(details)", {id});
        const QString preparation = status && !status->isNull() ? status->text() : QStringLiteral("new");
        db_.connection().execute("UPDATE invoices SET preparation_status = ? WHERE id = ?", {preparation, done.invoiceId});
    }
    if (OrderStockUpdateService::refreshesStock(done.type, false)) {
        // The customer acts as the vendor only on a purchase order; other types pass none.
        const std::optional<QString> vendor = done.type == OrderType::purchaseOrder ? customer.id : std::nullopt;
        done.stock = OrderStockUpdateService(db_).updateInventoryFromOrder(lines, done.type, vendor);
    }
    // Claimed before the calendar calls, so an order that is no longer pending throws here and
    // takes the document and stock changes back with it.
    claimPending(id, true, done.orderNumber);
    CalendarService calendar(db_);
    calendar.markOrderAsCompleted(id);
    calendar.updatePaymentStatus(id, payLater ? QStringLiteral("unpaid") : QStringLiteral("paid"));
    tx.commit();
    // Logged after the commit, so the log does not report a completion that was rolled back.
    AppLogger::i(QStringLiteral("Scheduled order %1 completed as document %2").arg(id).arg(done.invoiceId));
    return done;
}

// The result is nullopt when no document was asked for or the order has no lines; the order is
// cancelled in those cases too.
std::optional<qint64> ScheduledOrderCompletionService::cancel(qint64 id, const QString& reason, bool storeDocument)
{
    sql::Transaction tx(db_.connection());
    const OrderEvent order = pendingOrder(id);
    std::optional<qint64> documentId;
    if (storeDocument) {
        const MoneySettings money = MoneySettings::current();
        const OrderType type = order.effectiveOrderType();
        std::vector<InvoiceLine> documentLines;
        for (const CartLine& line : linesOf(id, money, type)) documentLines.push_back(line->toInvoiceLine(type, money));
        // Nothing to record for an order without lines.
        if (!documentLines.empty()) {
            // Takes the order's scheduled time where complete() passes the current time.
            documentId = DocumentDataService(db_).addCancelledInvoice(order.dateTime, customerOf(order), documentLines,
                                                                      type);
            // Kept under the number the customer was given, else one of its kind.
            const QString number = order.orderNumber && !order.orderNumber->isEmpty()
                                       ? *order.orderNumber
                                       : OrderNumbers(db_).allocate(type, std::nullopt);
            db_.connection().execute("UPDATE invoices SET order_number = ? WHERE id = ?", {number, *documentId});
        }
    }
    // The empty number leaves the order's own number untouched; one newly allocated above goes on
    // the document only.
    claimPending(id, false, {});
    CalendarService(db_).markOrderAsCancelled(id, reason);
    tx.commit();
    return documentId;
}

}  // namespace orvo
