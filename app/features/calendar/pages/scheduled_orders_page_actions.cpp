// ScheduledOrdersPage: printing, completing, postponing and cancelling
// orders, one at a time or in bulk, their note dialogs and the filter popup.
#include "app/features/calendar/pages/scheduled_orders_page.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/calendar/pages/scheduled_order_details_panel.h"
#include "app/features/calendar/pages/scheduled_order_palette.h"
#include "app/features/calendar/pages/scheduled_orders_prompts.h"
#include "app/features/calendar/pages/scheduled_orders_proxy.h"
#include "app/features/pos/services/calendar_service.h"
#include "app/features/pos/services/scheduled_order_completion_service.h"
#include "app/features/calendar/services/scheduled_order_formats.h"
#include "app/features/pos/services/order_completion_service.h"
#include "app/features/pos/services/scheduled_order_service.h"
#include "app/features/pos/services/receipt.h"
#include "app/features/pos/services/receipt_service.h"
#include "app/utils/while_alive.h"
#include "app/utils/document_number_text.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvo {

namespace pal = scheduled_palette;

namespace {

// Runs the page's order actions as prompt, callback, service call, reload, then message. The
// callbacks may run after the method that opened the prompt has returned, so they carry copies of
// the order and test a copy of alive_ before they touch the page. Changes are written through
// CalendarService or ScheduledOrderCompletionService, whose exceptions become error messages, and
// a successful change goes on to afterChange, which shows the result only once the page has loaded
// again. The bulk actions share runBulk, which counts failures instead of stopping at the first.
// busyIds_ holds the orders whose completion is still under way, so that they are not completed
// twice or cancelled meanwhile.
Receipt receiptOf(AppDatabase& db, const OrderEvent& order, const QString& number, double total)
{
    return ScheduledOrderService::receiptFor(db, order, number, total);
}

// The title carries the order's number ("Sales Order #FB0B-S001"): kept whole at its hyphen.
QString quoted(const OrderEvent& order)
{
    return QLatin1Char('"') + unbrokenDocumentNumber(ScheduledOrderFormats::displayTitle(order.title)) + QLatin1Char('"');
}

}  // namespace

// Reloads the page and runs then once, after the next loaded signal. With ordersChanged it first
// waits for options_.onOrdersChanged() to finish. Completing and cancelling pass true; postponing
// and note edits pass false, so for them then runs straight from the signal.
void ScheduledOrdersPage::afterChange(bool ordersChanged, std::function<void()> then)
{
    const auto alive = alive_;
    // The handler must disconnect itself, but its connection is known only after connect returns.
    // The lambda therefore holds a shared pointer that is filled in by that assignment.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(this, &ScheduledOrdersPage::loaded, this, [this, connection, ordersChanged, then] {
        // Dropped before anything else runs, so a later load, even one started from within then,
        // does not repeat the message or the panel update.
        disconnect(*connection);
        if (ordersChanged) {
            // The wait for onOrdersChanged can outlast the page; the guarded pointer turns null
            // when the page is destroyed, and then is skipped.
            const QPointer<ScheduledOrdersPage> self(this);
            whileAlive(this, options_.onOrdersChanged()).then([self, then] {
                if (self) then();
            });
        } else {
            then();
        }
    });
    // Started only after the handler is connected, so the signal is caught even if loading
    // finishes within this call.
    reload();
}

// Prints a receipt without changing the order, so there is no reload and no busy mark. Errors
// arrive by two routes: an exception thrown while the total or receipt is prepared lands in the
// catch below, while one raised during printing reaches onFailed. Both log the error and show the
// same message.
void ScheduledOrdersPage::printOrder(const OrderEvent& order)
{
    try {
        const double total = proxy_->grandTotal(order);
        const QPointer<ScheduledOrdersPage> self(this);
        // No document is created here, so the receipt is numbered with the order's own id;
        // completeOrder passes the number its completion returned instead.
        whileAlive(this, options_.prompts->printReceipt(receiptOf(db_, order, order.id, total)))
            .then([self, order](bool printed) {
                // A cancelled print dialog printed nothing and says nothing.
                if (self && printed) self->showMessage(self->t("Receipt printed for %1", "تم طباعة الإيصال لـ %1").arg(quoted(order)), pal::info());
            })
            .onFailed([self](const std::exception& error) {
                // Logged before the page is checked, so a print failure is recorded even when
                // there is no page left to show it on.
                AppLogger::e(QStringLiteral("Error printing scheduled order"), error);
                if (self) self->showMessage(self->t("Error printing receipt", "خطأ في طباعة الإيصال"), pal::error());
            });
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error printing scheduled order"), error);
        showMessage(t("Error printing receipt", "خطأ في طباعة الإيصال"), pal::error());
    }
}

// Asks for the payment method, then for confirmation, then completes the order, prints if asked
// to, and reports. The order's id stays in busyIds_ from the confirmed answer until the reload
// after completion or the failure handler takes it out.
void ScheduledOrdersPage::completeOrder(const OrderEvent& order)
{
    // The first of two checks: it avoids opening dialogs for an order already being completed. The
    // second comes after the confirmation, because the state can change while the dialogs are
    // open.
    if (busyIds_.contains(order.id)) return;
    const OrderType type = order.effectiveOrderType();
    const bool purchase = type == OrderType::purchaseOrder;
    const QString label = OrderCompletionService::orderTypeLabel(type);
    const auto alive = alive_;
    options_.prompts->paymentMethod(this, type == OrderType::salesOrder, [=, this](std::optional<QString> method) {
        // An empty method means that none was chosen, and the action ends with nothing written.
        // The page is tested first, since everything after it uses members.
        if (!*alive || !method) return;
        ScheduledOrdersPrompts::Confirmation q;
        q.title = t("Complete Scheduled Order", "إكمال الطلب المجدول");
        // Each arg call binds to its own sentence before the pieces are joined, so the %1 of the
        // second sentence takes the inventory word and not the order type. Passing label and title
        // in one arg call also keeps a title that itself contains %1 or %2 from being filled in
        // again.
        q.message = t("Are you sure you want to complete the scheduled %1 %2?", "هل أنت متأكد من إكمال %1 المجدول %2؟")
                        .arg(label.toLower(), quoted(order)) +
                    QStringLiteral("\n\n") +
                    t("This will mark it as completed, add it to your sales records, and %1 inventory.",
                      "سيتم تمييزه كمكتمل وإضافته إلى سجلات المبيعات و%1 المخزون.")
                        .arg(purchase ? t("increase", "زيادة") : t("decrease", "تقليل"));
        q.detail = t("Payment Method: %1", "طريقة الدفع: %1").arg(*method);
        q.cancelLabel = t("Cancel", "إلغاء");
        q.secondConfirmLabel = t("Print & Complete", "طباعة وإكمال");
        q.confirmLabel = t("Complete Order", "إكمال الطلب");
        q.confirmColor = pal::success();
        options_.prompts->confirm(this, q, [=, this](int answer) {
            // Answer 0 is a refusal, 2 is the second button, print and complete, and other values
            // complete without printing. The busy test here stops a second confirmation for the
            // same order from completing it again.
            if (!*alive || answer == 0 || busyIds_.contains(order.id)) return;
            // Marked before the service is called and the cards are redrawn at once, so the page
            // shows the order as busy while a receipt is printing.
            busyIds_.insert(order.id);
            refreshCards();
            const bool print = answer == 2;
            // Used only when the completion itself throws. Nothing is reloaded on this path, so
            // the busy mark has to be taken off here and the cards redrawn by hand.
            const auto fail = [this, order](const QString& what) {
                AppLogger::e(QStringLiteral("Error completing order"), what);
                busyIds_.remove(order.id);
                refreshCards();
                showMessage(t("Error completing order", "خطأ في إكمال الطلب"), pal::error());
            };
            // Completed first: a refused completion prints nothing, and the
            // receipt carries the number the stored document got.
            const double total = proxy_->grandTotal(order);
            // Declared outside the try so that its orderNumber is still at hand for the receipt
            // once the completion has succeeded.
            ScheduledOrderCompletionService::Completed completed;
            try {
                completed = ScheduledOrderCompletionService(db_).complete(order.id.toLongLong(), method,
                                                                         options_.openSessionId());
            } catch (const std::exception& error) {
                // Leaves the callback, so after a failed completion neither the print step nor
                // afterChange is reached.
                return fail(QString::fromUtf8(error.what()));
            }
            // The common end of each path on which the order was completed: no print wanted,
            // printed, print dialog declined, or printing failed. It is copied into the print
            // callbacks because they can run after this function has returned.
            const auto done = [=, this](bool printed, const QString& printFailure) {
                afterChange(true, [=, this] {
                    // Released only after the reload, so the order cannot be started again from a
                    // card that still shows its state from before completion.
                    busyIds_.remove(order.id);
                    refreshCards();
                    const QString prefix = printed ? t("Receipt printed and ", "تم طباعة الإيصال و") : QString();
                    QString text = prefix + (arabic() ? QStringLiteral("%1 %2 تم إكماله بنجاح! تم إنشاء الفاتورة و%3 المخزون.")
                                                            .arg(label, quoted(order), purchase ? QStringLiteral("زيادة") : QStringLiteral("تقليل"))
                                                      : QStringLiteral("%1 %2 completed successfully! Invoice created and inventory %3.")
                                                            .arg(label, quoted(order), purchase ? QStringLiteral("increased") : QStringLiteral("decreased")));
                    // Only whether printFailure is empty matters here; its text went to the log. A
                    // declined print dialog gives printed false with no failure, so the message
                    // has neither the receipt prefix nor the warning and stays in the success
                    // colour.
                    if (!printFailure.isEmpty()) text += QLatin1Char(' ') + t("Error printing receipt", "خطأ في طباعة الإيصال");
                    showMessage(text, printFailure.isEmpty() ? pal::success() : pal::warning());
                });
            };
            if (!print) return done(false, {});
            try {
                whileAlive(this, options_.prompts->printReceipt(receiptOf(db_, order, completed.orderNumber, total)))
                    .then([alive, done](bool printed) {
                        if (*alive) done(printed, {});
                    })
                    .onFailed([alive, done](const std::exception& error) {
                        AppLogger::e(QStringLiteral("Error printing scheduled order"), error);
                        // The order is already completed at this point, so a printing error must
                        // not go to fail, which would report the completion as failed. It goes
                        // through done, which reloads and adds the print error to the success
                        // text.
                        if (*alive) done(false, QString::fromUtf8(error.what()));
                    });
            } catch (const std::exception& error) {
                AppLogger::e(QStringLiteral("Error printing scheduled order"), error);
                done(false, QString::fromUtf8(error.what()));
            }
        });
    });
}

// Moves one order to a time picked by the user. The picked day decides the wording of the
// question, the button and its colour, and the final message; the service call is the same in both
// cases.
void ScheduledOrdersPage::postponeOrder(const OrderEvent& order)
{
    const auto alive = alive_;
    options_.prompts->dateTime(this, order.dateTime, [=, this](std::optional<QDateTime> when) {
        if (!*alive || !when) return;
        // Compares dates only. An order for Monday 10:00 moved to Monday 18:30 counts as
        // rescheduled; moved to Tuesday 10:00 it counts as postponed, though the clock time is the
        // same.
        const bool sameDay = when->date() == order.dateTime.date();
        ScheduledOrdersPrompts::Confirmation q;
        q.title = sameDay ? t("Reschedule Order", "إعادة جدولة الطلب") : t("Postpone Order", "تأجيل الطلب");
        q.message = (sameDay ? t("Are you sure you want to reschedule %1 to a different time on the same day?",
                                 "هل أنت متأكد من إعادة جدولة %1 إلى وقت مختلف في نفس اليوم؟")
                             : t("Are you sure you want to postpone %1 to a different day?", "هل أنت متأكد من تأجيل %1 إلى يوم مختلف؟"))
                        .arg(quoted(order));
        // Formatted once in the system's short style and reused in the final message, so the
        // question and the result show the same time.
        const QString time = QLocale::system().toString(when->time(), QLocale::ShortFormat);
        q.detail = (sameDay ? t("Rescheduling history will be preserved", "سيتم الحفاظ على سجل إعادة الجدولة")
                            : t("A new order will be created and the original will be marked as postponed",
                                "سيتم إنشاء طلب جديد وتمييز الأصلي كمؤجل")) +
                   QStringLiteral("\n") + t("From: ", "من: ") + order.formattedDateTime() + QStringLiteral("\n") +
                   t("To: ", "إلى: ") + when->toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" at ") + time;
        q.cancelLabel = t("Cancel", "إلغاء");
        q.confirmLabel = sameDay ? t("Reschedule", "إعادة جدولة") : t("Postpone", "تأجيل");
        q.confirmColor = sameDay ? pal::info() : pal::warning();
        options_.prompts->confirm(this, q, [=, this](int answer) {
            // This question has no second confirm button, so 1 is the only answer that goes ahead.
            if (!*alive || answer != 1) return;
            QString result;
            try {
                CalendarService calendar(db_);
                // Holds the service's answer at first. For a move to another day it is replaced by
                // the follow-up order's id when one is found, and otherwise stays as it was. The
                // same-day message does not show it.
                result = calendar.postponeOrderEvent(order.id.toLongLong(), *when);
                // Another day answers the move's marker; the user is told the follow-up order.
                if (!sameDay)
                    if (const auto next = calendar.followUpOf(order.id.toLongLong())) result = QString::number(*next);
            } catch (const std::exception& error) {
                // Returns before afterChange, so on an error the page is not reloaded and only the
                // message appears.
                return showMessage(t("Error postponing order: %1", "خطأ في تأجيل الطلب: %1").arg(QString::fromUtf8(error.what())),
                                   pal::error());
            }
            // Passes false, so options_.onOrdersChanged() is not called for a moved order; the
            // page only reloads itself.
            afterChange(false, [=, this] {
                showMessage(sameDay ? t("Order %1 rescheduled to %2 on the same day. History preserved.",
                                        "تم إعادة جدولة الطلب %1 إلى %2 في نفس اليوم. تم الحفاظ على السجل.")
                                          .arg(quoted(order), time)
                                    : t("Order %1 postponed to %2 at %3. New order ID: %4",
                                        "تم تأجيل الطلب %1 إلى %2 الساعة %3. رقم الطلب الجديد: %4")
                                          .arg(quoted(order), when->toString(QStringLiteral("dd/MM/yyyy")), time, result),
                            pal::info());
            });
        });
    });
}

// Cancels one order after a single confirmation. The order is not deleted: as the question tells
// the user, it is marked as cancelled and kept.
void ScheduledOrdersPage::cancelOrder(const OrderEvent& order)
{
    // An order that completeOrder has marked busy may still be waiting for its receipt or for the
    // reload, so the cancel question is not even opened for it.
    if (busyIds_.contains(order.id)) return;
    const auto alive = alive_;
    ScheduledOrdersPrompts::Confirmation q;
    q.title = t("Cancel Scheduled Order", "إلغاء الطلب المجدول");
    q.message = t("Are you sure you want to cancel the scheduled order %1? This will mark the order as cancelled and "
                  "keep it in the system for historical records.",
                  "هل أنت متأكد من إلغاء الطلب المجدول %1؟ سيتم تمييز الطلب كملغى والاحتفاظ به في النظام للسجلات التاريخية.")
                    .arg(quoted(order));
    // The refusing button is worded as keeping the order, because a plain Cancel beside Cancel
    // Order could be read either way.
    q.cancelLabel = t("Keep Order", "الاحتفاظ بالطلب");
    q.confirmLabel = t("Cancel Order", "إلغاء الطلب");
    q.confirmColor = pal::warning();
    options_.prompts->confirm(this, q, [=, this](int answer) {
        if (!*alive || answer != 1) return;
        try {
            (void)ScheduledOrderCompletionService(db_).cancel(order.id.toLongLong(), {}, true);
        } catch (const std::exception& error) {
            return showMessage(t("Error cancelling order: %1", "خطأ في إلغاء الطلب: %1").arg(QString::fromUtf8(error.what())),
                               pal::error());
        }
        // Passes true as completion does, so options_.onOrdersChanged() has finished before the
        // message is shown.
        afterChange(true, [=, this] {
            showMessage(t("Scheduled order %1 cancelled and kept for historical records",
                          "تم إلغاء الطلب المجدول %1 والاحتفاظ به للسجلات التاريخية")
                            .arg(quoted(order)),
                        pal::warning());
        });
    });
}

void ScheduledOrdersPage::noteFailed(const std::exception& error)
{
    // The order may be gone meanwhile: the panel keeps what it showed, and the note is not said to be saved.
    AppLogger::e(QStringLiteral("Error saving order note"), error);
    // Both note editors return through here from their catch, before afterChange, so there is no
    // reload and the open panel is not rebuilt.
    showMessage(t("Error saving note: %1", "خطأ في حفظ الملاحظة: %1").arg(QString::fromUtf8(error.what())), pal::error());
}

// Edits the note of the whole order, starting from the present one or from empty text. A dismissed
// dialog and an emptied field are different answers: the first changes nothing, the second removes
// the note.
void ScheduledOrdersPage::editOrderNote(const OrderEvent& order)
{
    const auto alive = alive_;
    options_.prompts->noteText(this, t("Order Note", "ملاحظة الطلب"), QString(), t("Enter order note...", "أدخل ملاحظة الطلب..."),
                               order.notes.value_or(QString()), [=, this](std::optional<QString> text) {
                                   if (!*alive || !text) return;
                                   // Text of nothing but spaces trims to empty and is passed on as
                                   // nullopt, so the note is cleared rather than stored as blanks;
                                   // " no ice " is stored as "no ice".
                                   const QString trimmed = text->trimmed();
                                   try {
                                       CalendarService(db_).updateOrderNotes(
                                           order.id.toLongLong(), trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed));
                                   } catch (const std::exception& error) {
                                       return noteFailed(error);
                                   }
                                   afterChange(false, [=, this] {
                                       // The captured order still has the old note, so the panel
                                       // is reopened from the freshly loaded copy with the same
                                       // id. If the reload no longer lists the order, the loop
                                       // finds no match and opens nothing.
                                       for (const OrderEvent& o : proxy_->orders())
                                           if (o.id == order.id) openOrder(o);
                                   });
                               });
}

// Edits the note of one item, named by its position in order.items. The same position is handed to
// the service, so it has to count items in the order in which they are stored.
void ScheduledOrdersPage::editItemNote(const OrderEvent& order, int index)
{
    // Guards the element access below. With three items, 0 to 2 pass while -1 and 3 return without
    // a dialog; an order without items returns for every index. The size is cast to int so that
    // the comparison is signed.
    if (index < 0 || index >= int(order.items.size())) return;
    const auto alive = alive_;
    // Used only to fill in the dialog while this call runs. The callback does not capture this
    // reference; it works from its own copy of order and the index.
    const CartItem& item = *order.items[index];
    options_.prompts->noteText(
        this, t("Item Note", "ملاحظة المنتج"), item.product.name,
        t("Enter item note (e.g., no onions, extra sauce)...", "أدخل ملاحظة المنتج (مثل: بدون بصل، صلصة إضافية)..."),
        item.notes.value_or(QString()), [=, this](std::optional<QString> text) {
            if (!*alive || !text) return;
            const QString trimmed = text->trimmed();
            try {
                CalendarService(db_).updateItemNotes(order.id.toLongLong(), index,
                                                     trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed));
            } catch (const std::exception& error) {
                return noteFailed(error);
            }
            // The same ending as for an order note: reload, then show the stored version of the
            // order again.
            afterChange(false, [=, this] {
                for (const OrderEvent& o : proxy_->orders())
                    if (o.id == order.id) openOrder(o);
            });
        });
}

// Applies step to each order in turn and reports once at the end. The orders are independent: a
// step that throws is logged and skipped, and the earlier ones stay done. The verb appears only in
// the log, while message builds the user's text from the number that succeeded.
void ScheduledOrdersPage::runBulk(const QString& verb, std::vector<OrderEvent> orders,
                                  const std::function<void(const OrderEvent&)>& step, bool ordersChanged,
                                  const std::function<QString(int)>& message, const QColor& color)
{
    int done = 0;
    for (const OrderEvent& order : orders) {
        try {
            step(order);
            // Reached only when step returned without throwing, so done counts successes.
            ++done;
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error %1 order %2").arg(verb, order.id), error);
        }
    }
    // Selection ends whether or not steps failed, and before the reload, so the reloaded page is
    // no longer in selection mode.
    exitMultiSelectMode();
    // Derived from the count of successes: five orders with two exceptions give done 3 and failed
    // 2, and the text reads as the message for 3, a dot, and 2 failed. If all five throw, the
    // message is still built, for 0.
    const int failed = int(orders.size()) - done;
    // Runs after this function has returned. Capturing by value copies message and color, although
    // they are parameters by reference; capturing them by reference would leave them dangling.
    afterChange(ordersChanged, [=, this] {
        // Failures are named, in the error colour, beside what succeeded.
        if (failed == 0) return showMessage(message(done), color);
        showMessage(message(done) + QStringLiteral(" · ") +
                        t("%1 failed", "فشل %1").arg(ScheduledOrderFormats::orderCount(failed, arabic())),
                    pal::error());
    });
}

// Completes the selected orders after one question. There is no payment dialog and no receipt
// here: each order is completed with the method cash.
void ScheduledOrdersPage::bulkComplete()
{
    // A copy taken before the dialog opens, so the number in the question and the orders later
    // completed agree even if the selection changes meanwhile. With nothing to act on, no dialog
    // appears.
    const std::vector<OrderEvent> orders = selectedActionableOrders();
    if (orders.empty()) return;
    const auto alive = alive_;
    const QString count = ScheduledOrderFormats::orderCount(int(orders.size()), arabic());
    ScheduledOrdersPrompts::Confirmation q;
    q.title = t("Complete Orders", "إكمال الطلبات");
    q.message = t("Complete %1? Invoices will be created and inventory updated.", "إكمال %1؟ سيتم إنشاء الفواتير وتحديث المخزون.").arg(count);
    q.cancelLabel = t("Cancel", "إلغاء");
    q.confirmLabel = t("Complete All", "إكمال الكل");
    q.confirmColor = pal::success();
    options_.prompts->confirm(this, q, [=, this](int answer) {
        if (!*alive || answer != 1) return;
        runBulk(QStringLiteral("completing"), orders,
                [this](const OrderEvent& o) {
                    (void)ScheduledOrderCompletionService(db_).complete(o.id.toLongLong(), QStringLiteral("cash"),
                                                                        options_.openSessionId());
                },
                true,
                [this](int n) {
                    return t("%1 completed successfully", "تم إكمال %1 بنجاح").arg(ScheduledOrderFormats::orderCount(n, arabic()));
                },
                pal::success());
    });
}

// Moves the selected orders to one shared date and time, picked once. Unlike postponeOrder it does
// not distinguish a same-day move and does not look up or show follow-up ids.
void ScheduledOrdersPage::bulkPostpone()
{
    const std::vector<OrderEvent> orders = selectedActionableOrders();
    if (orders.empty()) return;
    const auto alive = alive_;
    // The picker starts at the present time tomorrow, since the selected orders may have different
    // times of their own.
    options_.prompts->dateTime(this, QDateTime::currentDateTime().addDays(1), [=, this](std::optional<QDateTime> when) {
        if (!*alive || !when) return;
        ScheduledOrdersPrompts::Confirmation q;
        q.title = t("Postpone Orders", "تأجيل الطلبات");
        // The date and time are written in English form whatever the page's language, so 14:05
        // reads 02:05 PM in the Arabic question too.
        const QLocale en(QLocale::English);
        q.message = t("Postpone %1 to %2 at %3?", "تأجيل %1 إلى %2 الساعة %3؟")
                        .arg(ScheduledOrderFormats::orderCount(int(orders.size()), arabic()),
                             en.toString(*when, QStringLiteral("MMM dd, yyyy")), en.toString(*when, QStringLiteral("hh:mm AP")));
        q.cancelLabel = t("Cancel", "إلغاء");
        q.confirmLabel = t("Postpone All", "تأجيل الكل");
        q.confirmColor = pal::warning();
        options_.prompts->confirm(this, q, [=, this](int answer) {
            if (!*alive || answer != 1) return;
            runBulk(QStringLiteral("postponing"), orders,
                    [this, when](const OrderEvent& o) { (void)CalendarService(db_).postponeOrderEvent(o.id.toLongLong(), *when); },
                    false,
                    [this](int n) { return t("%1 postponed", "تم تأجيل %1").arg(ScheduledOrderFormats::orderCount(n, arabic())); },
                    pal::success());
        });
    });
}

// Cancels the selected orders after one question, with the same service arguments as cancelOrder,
// so a bulk cancellation treats each order as a single one does.
void ScheduledOrdersPage::bulkCancel()
{
    const std::vector<OrderEvent> orders = selectedActionableOrders();
    if (orders.empty()) return;
    const auto alive = alive_;
    ScheduledOrdersPrompts::Confirmation q;
    q.title = t("Cancel Orders", "إلغاء الطلبات");
    q.message = t("Cancel %1? They will be marked as cancelled and kept for historical records.",
                  "إلغاء %1؟ سيتم تمييزها كملغاة والاحتفاظ بها للسجلات التاريخية.")
                    .arg(ScheduledOrderFormats::orderCount(int(orders.size()), arabic()));
    q.cancelLabel = t("Keep Orders", "الاحتفاظ بالطلبات");
    q.confirmLabel = t("Cancel All", "إلغاء الكل");
    q.confirmColor = pal::warning();
    options_.prompts->confirm(this, q, [=, this](int answer) {
        if (!*alive || answer != 1) return;
        // Passes true for ordersChanged as bulkComplete does, so options_.onOrdersChanged() is
        // called once for the whole batch and not once per order.
        runBulk(QStringLiteral("cancelling"), orders,
                [this](const OrderEvent& o) { (void)ScheduledOrderCompletionService(db_).cancel(o.id.toLongLong(), {}, true); },
                true,
                [this](int n) { return t("%1 cancelled", "تم إلغاء %1").arg(ScheduledOrderFormats::orderCount(n, arabic())); },
                pal::warning());
    });
}

}  // namespace orvo
