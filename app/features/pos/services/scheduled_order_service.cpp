/*
 * Builds an order event from a cart tab and stores it through CalendarService, hands completing
 * and cancelling to ScheduledOrderCompletionService, and fills the customer receipt of an order.
 * Scheduling depends on its order of steps: the order is stored and the tab's draft row deleted
 * before the commit, and the tab in memory is emptied only after it. The number passed in is only
 * what the order is submitted under; the result and its title are built from the number the
 * calendar service answers.
 */
#include "app/features/pos/services/scheduled_order_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service/contact_data_service.h"
#include "app/data/data_service/settings_data_service.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "app/features/pos/services/calendar_service.h"
#include "app/features/pos/services/order_event_items.h"
#include "app/features/pos/services/scheduled_order_completion_service.h"
#include "app/features/pos/services/cart_totals.h"
#include "app/features/pos/services/order_completion_service.h"
#include "app/features/pos/services/receipt_service.h"

namespace orvo {

// All three values go into one arg() call, which replaces the markers in a single pass, so a
// customer name that itself contains "%1" stays as typed. Older orders have their type read back
// from the title, so a change to this format also touches completing them.
QString ScheduledOrderService::titleFor(OrderType type, const QString& number, const std::optional<Contact>& customer)
{
    const QString name = customer ? customer->name : QString::fromLatin1(Contact::kWalkInName);
    return QStringLiteral("%1 #%2 - %3").arg(OrderCompletionService::orderTypeLabel(type), number, name);
}

bool ScheduledOrderService::isPayLater(const std::optional<QString>& method)
{
    return ScheduledOrderCompletionService::isPayLater(method);
}

// scheduleTab calls this inside its transaction because looking up the walk-in customer may have
// to create one, and that write belongs with the order's.
OrderEvent ScheduledOrderService::orderFor(const CartSession& tab, const QString& number, const QDateTime& when,
                                           const MoneySettings& money)
{
    OrderEvent order;
    order.id = number;
    order.title = titleFor(tab.orderType, number, tab.customer);
    order.dateTime = when;
    // What the order's pages show and completing it charges: with tax.
    order.total = OrderEventItems::toUsd(money, CartTotals::of(tab, money).grandTotal);
    order.items = tab.cart;
    order.customer = tab.customer ? *tab.customer : ContactDataService(db_).getOrCreateWalkInCustomer();
    order.description = OrderCompletionService::orderTypeLabel(tab.orderType) +
                        QStringLiteral(" scheduled for later completion");
    order.paymentStatus = QStringLiteral("unpaid");
    order.notes = tab.orderNote;
    // A tab without a discount is stored as 0, which ScheduledOrderTotals::of reads back as no
    // discount.
    order.orderDiscountPercent = tab.orderDiscountPercent.value_or(0.0);
    order.orderType = tab.orderType;
    order.warehouseId = tab.warehouseId;
    return order;
}

std::optional<ScheduledOrderService::Scheduled> ScheduledOrderService::scheduleTab(const CartTab& tab,
                                                                                   const QString& drawnNumber,
                                                                                   const QDateTime& when,
                                                                                   bool forKitchen)
{
    // A null tab or an empty cart leaves before the transaction opens, so the caller's nullopt
    // means the database was not touched.
    if (!tab || tab->cart.empty()) return std::nullopt;
    const MoneySettings money = MoneySettings::current();
    Scheduled scheduled;
    {
        sql::Transaction tx(db_.connection());
        OrderEvent order = orderFor(*tab, drawnNumber, when, money);
        // The caller's wish counts only for POS and sales orders; with any other type the flag is
        // stored as false even when forKitchen is true.
        order.sendToKitchen =
            forKitchen && (tab->orderType == OrderType::posOrder || tab->orderType == OrderType::salesOrder);
        const CalendarService::Stored stored = CalendarService(db_).addOrderEvent(order, money);
        // The lines leave with the stored order: a restart must not bring them back.
        if (tabs_.isRestored()) db_.connection().execute("DELETE FROM draft_cart_sessions WHERE id = ?", {tab->id});
        // An exception up to this point leaves the tab with its lines, since nothing in memory has
        // changed yet. Emptying the tab before the commit would lose the cart when storing fails.
        tx.commit();
        scheduled.id = stored.id;
        scheduled.orderNumber = stored.orderNumber;
        scheduled.title = titleFor(tab->orderType, stored.orderNumber, tab->customer);
    }
    // The tab's warehouse is not reset, so the next order in the same tab starts from the
    // warehouse already chosen.
    const auto clear = [](CartSession& s) {
        s.cart.clear();
        s.customer.reset();
        s.orderType = OrderType::posOrder;
        s.orderDiscountPercent.reset();
        s.orderNote.reset();
        s.scheduledTime.reset();
    };
    // The tab being scheduled need not be the one on screen. The active one is changed through
    // editActive; another is changed in place, and the save then has to be requested here.
    if (tabs_.active() == tab) {
        tabs_.editActive(clear);
    } else {
        clear(*tab);
        tabs_.scheduleSave();
    }
    AppLogger::i(QStringLiteral("Scheduled order %1 stored as #%2").arg(scheduled.id).arg(scheduled.orderNumber));
    return scheduled;
}

ScheduledOrderService::Completed ScheduledOrderService::complete(qint64 id,
                                                                 const std::optional<QString>& paymentMethod,
                                                                 const std::optional<QString>& posSessionId)
{
    const auto shared = ScheduledOrderCompletionService(db_).complete(id, paymentMethod, posSessionId);
    return Completed{shared.invoiceId, shared.orderNumber, shared.type, shared.stock};
}

// With storeDocument false no document id comes back, hence the discarded result.
void ScheduledOrderService::cancel(qint64 id, const QString& reason)
{
    // The till's panel keeps no cancelled document.
    (void)ScheduledOrderCompletionService(db_).cancel(id, reason, false);
}

// The number and total come from the caller rather than from the order, so the receipt can carry
// those of a completed document. The cart items are copied, so later edits to the order's lines do
// not reach the receipt.
Receipt ScheduledOrderService::receiptFor(AppDatabase& db, const OrderEvent& order, const QString& number,
                                          double total)
{
    const QVariantMap settings = SettingsDataService(db).loadSettings();
    Receipt r;
    for (const CartLine& line : order.items) r.items.push_back(*line);
    r.companyName = settings.value(QStringLiteral("companyName")).toString();
    if (order.customer) r.customerName = order.customer->name;
    const QByteArray logo = settings.value(QStringLiteral("logoBytes")).toByteArray();
    // Empty bytes leave the logo unset instead of setting an empty image.
    if (!logo.isEmpty()) r.logoBytes = logo;
    r.orderNote = order.notes;
    r.orderDiscountPercent = order.orderDiscountPercent;
    r.total = total;
    r.receiptNumber = number;
    if (order.customer) r.customerPhone = order.customer->phoneNumber;
    r.serverName = settings.value(QStringLiteral("serverName")).toString();
    // Both switches count as on when the settings hold no value for them.
    r.showCustomerPhoneOnReceipt = settings.value(QStringLiteral("showCustomerPhoneOnReceipt"), true).toBool();
    r.showProductItemCountOnReceipt = settings.value(QStringLiteral("showProductItemCountOnReceipt"), true).toBool();
    r.size = ReceiptService::getReceiptSize();
    r.scheduledTime = order.dateTime;
    return r;
}

}  // namespace orvo
