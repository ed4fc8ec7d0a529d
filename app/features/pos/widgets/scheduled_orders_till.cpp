/*
 * Keeps the list of pending scheduled orders and turns the cashier's choices into service calls:
 * storing the active tab for later, cancelling an order, or completing it with or without a
 * receipt. The dialogs answer through callbacks, so cancel() and complete() return before anything
 * is stored; the callbacks hold a copy of the order and a QPointer to this object, and go on only
 * while it exists. A completion passes through the payment dialog, then the confirmation dialog,
 * then finishCompletion(). After a stored change load() refreshes the list, and changed() tells
 * the panel.
 */
#include "app/features/pos/widgets/scheduled_orders_till.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/pos/services/calendar_service.h"
#include "app/features/pos/services/scheduled_order_totals.h"
#include "app/features/pos/services/stock_figure_check.h"
#include "app/features/pos/services/order_completion_service.h"
#include "app/features/pos/services/receipt_service.h"
#include "app/widgets/payment_method_dialog.h"
#include "app/features/pos/widgets/scheduled_order_cancel_dialog.h"
#include "app/features/pos/widgets/scheduled_order_complete_dialog.h"
#include "app/features/pos/widgets/scheduled_time_picker.h"
#include "app/widgets/till_icons.h"
#include "app/widgets/till_text.h"
#include "app/models/business_rule_error.h"
#include "app/theme/app_theme.h"
#include "app/utils/while_alive.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"

#include <QWidget>

#include <chrono>

namespace orvo {

namespace {

// Gives the snackbar its background by order type; a type without a case of its own takes the
// theme's primary colour.
QColor scheduledTypeColor(OrderType type)
{
    const AppColors& c = appColors();
    switch (type) {
    case OrderType::salesOrder: return c.info;
    case OrderType::purchaseOrder: return c.accentOrange;
    case OrderType::quotation: return c.accentPurple;
    case OrderType::deliveryOrder: return c.indigo;
    default: return AppTheme::current().scheme.primary;
    }
}

QString failureText(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

}  // namespace

// The page is the QObject parent, so this object is deleted with it. It is also held in a
// QPointer, which is why the other methods test page_ before opening a dialog or snackbar.
ScheduledOrdersTill::ScheduledOrdersTill(AppDatabase& db, CartTabs& tabs, QWidget* page,
                                         Required<std::optional<QString>()> openSessionId)
    : QObject(page), db_(db), tabs_(tabs), service_(db, tabs), openSessionId_(std::move(openSessionId)), page_(page)
{
}

// "Today" and "Tomorrow" come from calendar dates, not from hours elapsed: with now at 23:50, an
// order for 00:10 is twenty minutes away yet reads as tomorrow.
QString ScheduledOrdersTill::scheduledMessage(OrderType type, const QString& number, const QDateTime& when,
                                              const QDateTime& now)
{
    return OrderCompletionService::orderTypeLabel(type) + QStringLiteral(" #") + number +
           tillText(" scheduled for ", " مجدول في ") + ScheduledTimePicker::describe(when, now);
}

void ScheduledOrdersTill::load()
{
    // A slot of the first changed() that calls load() again ends here. By the second changed() the
    // flag is already down, so a slot that calls load() from there starts another load.
    if (loading_) return;
    loading_ = true;
    emit changed();
    try {
        orders_ = CalendarService(db_).getAllPendingOrdersGrouped();
    } catch (const std::exception& error) {
        // The previous list stays.
        AppLogger::e(QStringLiteral("Failed to load scheduled orders"), error);
    }
    // Cleared after the catch, so a failed load also lowers the flag; otherwise the guard above
    // would turn away each later load.
    loading_ = false;
    emit changed();
}

void ScheduledOrdersTill::scheduleActive(const QString& drawnNumber, const QDateTime& when, bool forKitchen)
{
    const CartTab tab = tabs_.active();
    if (!tab || tab->cart.empty()) return;
    if (!tab->customer) {
        // A scheduled order is collected or delivered later: it needs someone to belong to.
        if (page_) {
            EnhancedSnackBar::showError(page_, tillText("Select a customer to schedule this order",
                                                        "اختر عميلاً لجدولة هذا الطلب"));
        }
        return;
    }
    // Read before scheduleTab(), which empties the tab once the order is stored; the snackbar
    // below still needs the type.
    const OrderType type = tab->orderType;
    std::optional<ScheduledOrderService::Scheduled> stored;
    try {
        stored = service_.scheduleTab(tab, drawnNumber, when, forKitchen);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Failed to schedule order"), error);
        if (page_) EnhancedSnackBar::showError(page_, tillText("Failed to schedule order: ", "فشل جدولة الطلب: ") + failureText(error));
        return;
    }
    // No value means nothing was stored: no reload and no message.
    if (!stored) return;
    load();
    if (!page_) return;
    // The snackbar's action can be pressed seconds after this method returned, so it holds the
    // number and time by value and this object through a QPointer.
    QPointer<ScheduledOrdersTill> self(this);
    EnhancedSnackBar::showCustom(page_, scheduledTypeColor(type), MaterialIcons::icon(till_icon::schedule, Qt::white),
                                 scheduledMessage(type, stored->orderNumber, when),
                                 tillText("Show in Calendar", "عرض في التقويم"),
                                 [self, number = stored->orderNumber, when] {
                                     if (self) emit self->calendarRequested(number, when);
                                 },
                                 std::chrono::milliseconds(4000));
}

void ScheduledOrdersTill::cancel(const OrderEvent& order)
{
    if (!page_) return;
    QPointer<ScheduledOrdersTill> self(this);
    showScheduledOrderCancelDialog(page_, order.title, [self, order](std::optional<QString> reason) {
        // A missing reason means the dialog was dismissed, and the order stays as it is.
        if (!self || !reason) return;
        try {
            bool ok = false;
            // The event carries its id as text while the service takes a number: "42" passes, an
            // empty or non-numeric id clears ok and ends in the catch below.
            const qint64 id = order.id.toLongLong(&ok);
            if (!ok) throw BusinessRuleError(QStringLiteral("Scheduled order not found: ") + order.id);
            self->service_.cancel(id, *reason);
            self->load();
            if (self->page_) EnhancedSnackBar::showInfo(self->page_, tillText("Order cancelled", "تم إلغاء الطلب"));
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Failed to cancel scheduled order"), error);
            // Reloaded after a failure too, since the order may have changed since the list was
            // last read.
            self->load();
            if (self->page_) {
                EnhancedSnackBar::showError(self->page_, tillText("Failed to cancel order: ", "فشل إلغاء الطلب: ") +
                                                             failureText(error));
            }
        }
    });
}

void ScheduledOrdersTill::complete(const OrderEvent& order)
{
    if (!page_) return;
    // Worked out once, so the payment dialog and the confirmation dialog go by the same type.
    const OrderType type = order.effectiveOrderType();
    QPointer<ScheduledOrdersTill> self(this);
    // "Pay Later" only for a sales order.
    showPaymentMethodDialog(page_, type == OrderType::salesOrder, PaymentMethodDialog::defaultConfirmText(),
                            PaymentMethodDialog::defaultTitleText(), [self, order, type](std::optional<QString> method) {
        // The page is tested again because it may have closed while the payment dialog was open,
        // and the next dialog opens over it.
        if (!self || !method || !self->page_) return;
        showScheduledOrderCompleteDialog(self->page_, order.title, type, *method,
                                         [self, order, method](ScheduledOrderCompleteDialog::Answer answer) {
            if (!self || answer == ScheduledOrderCompleteDialog::Answer::cancelled) return;
            // The two remaining answers both complete the order; they differ only in whether a
            // receipt is printed.
            self->finishCompletion(order, *method, answer == ScheduledOrderCompleteDialog::Answer::printAndComplete);
        });
    });
}

// `order` must not refer into orders_: load() replaces that list halfway through, and the receipt
// is built from `order` afterwards. complete() meets this by passing the copy its callback holds.
void ScheduledOrdersTill::finishCompletion(const OrderEvent& order, const QString& method, bool print)
{
    try {
        bool ok = false;
        const qint64 id = order.id.toLongLong(&ok);
        if (!ok) throw BusinessRuleError(QStringLiteral("Scheduled order not found: ") + order.id);
        // Completed before printing: a refused completion prints nothing, and
        // the receipt carries the number the stored document got.
        const double total = ScheduledOrderTotals::of(order, MoneySettings::current()).grandTotal;
        // The cash session is asked for here and not when the dialogs opened, so the document
        // joins the one open at this moment.
        const ScheduledOrderService::Completed done = service_.complete(id, method, openSessionId_());
        // Sent before the reload and the printing, so listeners hear of the document whatever
        // becomes of the receipt.
        emit documentStored(done);
        load();
        const QString completed =
            OrderCompletionService::orderTypeLabel(done.type) + tillText(" completed successfully", " اكتمل بنجاح");
        if (!print) {
            if (page_) EnhancedSnackBar::showSuccessOnceDurable(page_, db_.connection().whenDurable(), completed);
            return;
        }
        const Receipt receipt = ScheduledOrderService::receiptFor(db_, order, done.orderNumber, total);
        const QPointer<ScheduledOrdersTill> self(this);
        // A printer set through setReceiptPrinter() replaces the default one. The result arrives
        // later, so both continuations check the object and its page again.
        whileAlive(this, printer_ ? printer_(receipt) : ReceiptService::printReceipt(receipt, false))
            .then([self, completed](bool printed) {
                if (!self || !self->page_) return;
                // A false result is not treated as an error: the message then reports the
                // completion alone, without claiming a receipt.
                const QString prefix = printed ? tillText("Receipt printed. ", "تم طباعة الإيصال. ") : QString();
                EnhancedSnackBar::showSuccessOnceDurable(self->page_, self->db_.connection().whenDurable(),
                                                         prefix + completed);
            })
            .onFailed([self, completed](const std::exception& error) {
                AppLogger::e(QStringLiteral("Error printing scheduled order"), error);
                if (!self || !self->page_) return;
                // The order is already stored by now, so the message opens with the completion and
                // adds the printing error after it.
                EnhancedSnackBar::showError(self->page_, completed + tillText(". Error printing receipt: ",
                                                                              ". خطأ في طباعة الإيصال: ") +
                                                             failureText(error));
            });
    } catch (const StockFigureTooLarge& tooLarge) {
        // Has its own handler so that the cashier reads the localized wording. Nothing was stored,
        // so the list is not reloaded.
        AppLogger::w(QStringLiteral("Scheduled order refused, nothing stored: ") + tooLarge.message());
        if (page_) EnhancedSnackBar::showError(page_, tooLarge.localized());
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Failed to complete scheduled order"), error);
        load();
        if (page_) {
            EnhancedSnackBar::showError(page_, tillText("Failed to complete order: ", "فشل إكمال الطلب: ") +
                                                   failureText(error));
        }
    }
}

}  // namespace orvo

#include "moc_scheduled_orders_till.cpp"
