#include "app/features/pos/services/scheduled_order_service.h"

#include "app/core/app_logger.h"
#include "app/core/sync_triggers.h"
#include "app/data/app_database.h"
#include "app/data/data_service/contact_data_service.h"
#include "app/data/data_service/document_data_service.h"
#include "app/data/data_service/product_data_service.h"
#include "app/data/queries/warehouse_queries.h"
#include "app/data/sqlite/connection.h"
#include "app/data/sqlite/transaction.h"
#include "app/features/calendar/services/calendar_service.h"
#include "app/features/calendar/services/order_event_items.h"
#include "app/features/pos/models/json_fields.h"
#include "app/features/pos/services/cart_totals.h"
#include "app/features/pos/services/order_completion_service.h"
#include "app/features/pos/services/order_numbers.h"
#include "app/models/business_rule_error.h"

namespace orvo {

QString ScheduledOrderService::titleFor(OrderType type, const QString& number, const std::optional<Contact>& customer)
{
    const QString name = customer ? customer->name : QString::fromLatin1(Contact::kWalkInName);
    return QStringLiteral("%1 #%2 - %3").arg(OrderCompletionService::orderTypeLabel(type), number, name);
}

bool ScheduledOrderService::isPayLater(const std::optional<QString>& method)
{
    return method && method->toLower() == QLatin1String("pay later");
}

OrderEvent ScheduledOrderService::orderFor(const CartSession& tab, const QString& number, const QDateTime& when,
                                           const MoneySettings& money)
{
    OrderEvent order;
    order.id = number;
    order.title = titleFor(tab.orderType, number, tab.customer);
    order.dateTime = when;
    order.total = OrderEventItems::toUsd(money, CartTotals::of(tab, money).total);
    order.items = tab.cart;
    order.customer = tab.customer ? *tab.customer : ContactDataService(db_).getOrCreateWalkInCustomer();
    order.description = OrderCompletionService::orderTypeLabel(tab.orderType) +
                        QStringLiteral(" scheduled for later completion");
    order.paymentStatus = QStringLiteral("unpaid");
    order.notes = tab.orderNote;
    order.orderDiscountPercent = tab.orderDiscountPercent.value_or(0.0);
    order.orderType = tab.orderType;
    order.warehouseId = tab.warehouseId;
    return order;
}

std::optional<ScheduledOrderService::Scheduled> ScheduledOrderService::scheduleTab(const CartTab& tab,
                                                                                   const QString& drawnNumber,
                                                                                   const QDateTime& when)
{
    if (!tab || tab->cart.empty()) return std::nullopt;
    const MoneySettings money = MoneySettings::current();
    Scheduled scheduled;
    {
        sql::Transaction tx(db_.connection());
        const OrderEvent order = orderFor(*tab, drawnNumber, when, money);
        const CalendarService::Stored stored = CalendarService(db_).addOrderEvent(order, money);
        // The lines leave with the stored order: a restart must not bring them back.
        if (tabs_.isRestored()) db_.connection().execute("DELETE FROM draft_cart_sessions WHERE id = ?", {tab->id});
        tx.commit();
        scheduled.id = stored.id;
        scheduled.orderNumber = stored.orderNumber;
        scheduled.title = titleFor(tab->orderType, stored.orderNumber, tab->customer);
    }
    const auto clear = [](CartSession& s) {
        s.cart.clear();
        s.customer.reset();
        s.orderType = OrderType::posOrder;
        s.orderDiscountPercent.reset();
        s.orderNote.reset();
        s.scheduledTime.reset();
    };
    if (tabs_.active() == tab) {
        tabs_.editActive(clear);
    } else {
        clear(*tab);
        tabs_.scheduleSave();
    }
    AppLogger::i(QStringLiteral("Scheduled order %1 stored as #%2").arg(scheduled.id).arg(scheduled.orderNumber));
    return scheduled;
}

OrderEvent ScheduledOrderService::pendingOrder(qint64 id) const
{
    const std::optional<OrderEvent> order = CalendarService(db_).getOrderEvent(id);
    if (!order) throw BusinessRuleError(QStringLiteral("Scheduled order not found: %1").arg(id));
    if (!order->isPending()) {
        throw BusinessRuleError(QStringLiteral("This scheduled order was already completed or cancelled"));
    }
    return *order;
}

Contact ScheduledOrderService::customerOf(const OrderEvent& order)
{
    // A snapshot without a stored contact id ("pending-sync") names nobody here.
    if (order.customer && order.customer->id && !order.customer->id->isEmpty() &&
        *order.customer->id != QLatin1String("pending-sync")) {
        return *order.customer;
    }
    return ContactDataService(db_).getOrCreateWalkInCustomer();
}

QString ScheduledOrderService::documentNumber(const OrderEvent& order, qint64 id) const
{
    // The number held since today is the customer's; an older one may be another sale's today.
    const auto row = db_.orderEvents().findByKey(id);
    if (order.orderNumber && !order.orderNumber->isEmpty() && row &&
        row->createdAt.toQDateTime().date() == QDate::currentDate()) {
        return *order.orderNumber;
    }
    return OrderNumbers(db_).allocate(std::nullopt);
}

ScheduledOrderService::Completed ScheduledOrderService::complete(qint64 id,
                                                                 const std::optional<QString>& paymentMethod)
{
    Completed done;
    sql::Transaction tx(db_.connection());
    const OrderEvent order = pendingOrder(id);
    done.type = order.effectiveOrderType();
    const MoneySettings money = MoneySettings::current();
    CartLines lines;
    try {
        const auto row = db_.orderEvents().findByKey(id);
        lines = OrderEventItems::linesForCompletion(row->items, ProductDataService(db_).loadProducts(), money);
    } catch (const JsonTypeError& error) {
        AppLogger::e(QStringLiteral("Error parsing order event items"), error);
    }
    if (lines.empty()) throw BusinessRuleError(QStringLiteral("Cannot complete order with no items"));

    std::vector<InvoiceLine> documentLines;
    for (const CartLine& line : lines) documentLines.push_back(line->toInvoiceLine(done.type, money));
    const Contact customer = customerOf(order);
    const bool payLater = isPayLater(paymentMethod);
    const std::optional<double> discount =
        order.orderDiscountPercent > 0 ? std::optional<double>(order.orderDiscountPercent) : std::nullopt;

    InvoiceOptions options;
    options.paymentMethod = payLater ? std::nullopt : paymentMethod;
    options.orderDiscountPercent = discount;
    options.notes = order.notes;
    options.scheduledDate = order.dateTime;
    if (!payLater) {
        options.amountPaid =
            DocumentDataService::computeTotals(documentLines, discount, money.taxPercentage, money.taxIncluded).total;
    }
    if (done.type == OrderType::purchaseOrder) {
        options.warehouseId = order.warehouseId ? *order.warehouseId : WarehouseQueries(db_).getDefaultWarehouse().id;
    }
    done.orderNumber = documentNumber(order, id);
    done.invoiceId = DocumentDataService(db_).addInvoice(QDateTime::currentDateTime(), customer, documentLines,
                                                         done.type,
                                                         payLater ? PaymentStatus::unpaid : PaymentStatus::paid,
                                                         options);
    db_.connection().execute("UPDATE invoices SET order_number = ? WHERE id = ?", {done.orderNumber, done.invoiceId});
    if (OrderStockUpdateService::refreshesStock(done.type, false)) {
        const std::optional<QString> vendor = done.type == OrderType::purchaseOrder ? customer.id : std::nullopt;
        done.stock = OrderStockUpdateService(db_).updateInventoryFromOrder(lines, done.type, vendor);
    }
    CalendarService calendar(db_);
    calendar.markOrderAsCompleted(id);
    calendar.updatePaymentStatus(id, payLater ? QStringLiteral("unpaid") : QStringLiteral("paid"));
    tx.commit();

    if (!done.stock.empty()) {
        SyncTriggers::request(&SyncTriggers::triggerProductSync,
                              QStringLiteral("Failed to trigger auto-sync after inventory update: "));
    }
    AppLogger::i(QStringLiteral("Scheduled order %1 completed as document %2").arg(id).arg(done.invoiceId));
    return done;
}

void ScheduledOrderService::cancel(qint64 id, const QString& reason)
{
    sql::Transaction tx(db_.connection());
    (void)pendingOrder(id);
    CalendarService(db_).markOrderAsCancelled(id, reason);
    tx.commit();
}

}  // namespace orvo
