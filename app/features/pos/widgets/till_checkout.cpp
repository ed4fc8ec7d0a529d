/*
 * Takes the active cart tab from the order rules through the dialogs to the completion service.
 * Both entry points, run() and completeNow(), pass passesRules() first; every order that is then
 * completed reaches store(), the one place that calls completeOrder(). The class holds no state of
 * its own, and the dialogs answer through callbacks, so each callback carries copies of the
 * context, the request and the receipt, plus a handle to the same tab. Widgets that may close
 * meanwhile are mostly held in QPointer and tested before use. A receipt for a completed sale is
 * printed from store(), after the stored number is known.
 */
#include "app/features/pos/widgets/till_checkout.h"

#include "app/features/pos/services/cart_tabs.h"
#include "app/features/pos/services/cart_totals.h"
#include "app/features/pos/services/checkout_payment.h"
#include "app/features/pos/services/checkout_receipt.h"
#include "app/services/numbering/order_numbers.h"
#include "app/features/pos/services/receipt_service.h"
#include "app/features/pos/widgets/checkout_payment_dialog.h"
#include "app/widgets/payment_method_dialog.h"
#include "app/features/pos/widgets/checkout_dialog.h"
#include "app/features/pos/services/delivery_order_validation_service.h"
#include "app/features/pos/widgets/customer_selection_dialog.h"
#include "app/features/pos/widgets/delivery_order_details_dialog.h"
#include "app/features/pos/widgets/order_discount_dialog.h"
#include "app/features/pos/widgets/order_note_dialog.h"
#include "app/features/pos/widgets/receipt_preview_dialog.h"
#include "app/features/pos/widgets/scheduled_time_picker.h"
#include "app/widgets/till_text.h"
#include "app/l10n/bidi_text.h"
#include "app/core/app_logger.h"
#include "app/data/data_service.h"
#include "app/services/money/currency_service.h"
#include "app/widgets/enhanced_snack_bar.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <algorithm>
#include <memory>

namespace orvo {

namespace {

// Ends in a colon and a space because store() appends the text of the flush error.
QString notFlushedText()
{
    return tillText("The order was written but the disk did not confirm it; no receipt was printed: ",
                    "تمت كتابة الطلب لكن القرص لم يؤكد حفظه؛ لم تتم طباعة إيصال: ");
}

}  // namespace

// Answers true only when CheckoutRules::check() has nothing to refuse. Each refusal answers false,
// even one the cashier can settle in the prompt: the order then goes on through `retry`, not
// through the return value, so a caller must stop on false.
bool TillCheckout::passesRules(QWidget* parent, const CartTab& tab, const Context& context, std::function<void()> retry)
{
    const auto refusal = CheckoutRules::check(*tab, context.till);
    if (!refusal) return true;
    if (refusal->kind == CheckoutRefusal::Kind::unavailableProducts) {
        QPointer<QWidget> owner(parent);
        // Copied out of `context`, which is only a reference here; the cashier may answer after
        // this call has returned.
        const auto settle = context.settleUnavailable;
        showUnavailableLinesPrompt(parent, CheckoutRules::unavailableLines(*tab),
                                   [owner, tab, settle, retry](std::optional<UnavailableLinesChoice> choice) {
            if (!choice || !owner || !settle) return;  // backed out: the cart as it was
            settle(tab, *choice);
            // The cart is looked at after settle() changed it. If the only line was an unavailable
            // one and it was removed, the cart is empty and nothing is retried; with one line
            // left, `retry` runs the rules again from the start.
            if (retry && !tab->cart.empty()) retry();
        });
    }
    if (refusal->kind == CheckoutRefusal::Kind::totalTooLarge) {
        EnhancedSnackBar::showWarning(parent, tillText("The order's total is too large. Lower a quantity or a price.",
                                                       "إجمالي الطلب كبير جداً. خفّض كمية أو سعراً."));
    }
    if (refusal->kind == CheckoutRefusal::Kind::needsTable) {
        EnhancedSnackBar::showWarning(parent, tillText("Please select a table for this dine-in order.",
                                                       "يرجى اختيار طاولة لطلب الأكل في المطعم."));
    }
    // Reached for each kind of refusal, including those with a message or prompt above, so the
    // till hears of it before the caller gets its false.
    if (context.onRefused) context.onRefused(*refusal);
    return false;
}

// Turns the stored methods into the list to offer, with the order type deciding whether paying
// later is among the choices.
QStringList TillCheckout::paymentMethods(const Context& context, OrderType type)
{
    QStringList stored;
    try {
        stored = DataService(*context.db).settings().loadPaymentMethods();
    } catch (const std::exception& error) {
        // A failed read does not stop the sale: `stored` stays empty and offeredMethods() decides
        // what to offer from an empty list.
        AppLogger::e(QStringLiteral("Could not read the payment methods"), error);
    }
    return PaymentMethodDialog::offeredMethods(stored, CheckoutPaymentRules::offersPayLater(type));
}

// Chooses the last step by order type. Only a new delivery order asks for its details; an edited
// one goes straight to store(), with no delivery details in the request.
void TillCheckout::complete(QWidget* parent, const Context& context, const CartTab& tab, CompletionRequest request,
                            std::optional<Receipt> receipt)
{
    if (tab->orderType == OrderType::deliveryOrder && !tab->isEditTab()) {
        completeDelivery(parent, context, tab, std::move(request), std::move(receipt));
        return;
    }
    store(parent, context, tab, std::move(request), std::move(receipt));
}

// Puts the payment dialog before store(). Orders that take no payment, by type or because they are
// edits, go through complete() instead, which is how a new delivery order reaches its details
// form.
void TillCheckout::payAndComplete(QWidget* parent, const Context& context, const CartTab& tab,
                                  CompletionRequest request, std::optional<Receipt> receipt)
{
    if (!CheckoutPaymentRules::takesPayment(tab->orderType, tab->isEditTab(), false)) {
        complete(parent, context, tab, std::move(request), std::move(receipt));
        return;
    }
    // Worked out once, so the amount the dialog asks for and the balance printed on the receipt
    // come from the same figure.
    const double total = CartTotals::of(*tab).grandTotal;
    CheckoutPaymentDialog* dialog = showCheckoutPaymentDialog(parent, total, paymentMethods(context, tab->orderType),
                              [parent, context, tab, request, receipt, total](std::optional<CheckoutPayment> payment) {
        if (!payment) return;  // backed out: nothing stored, the tab as it was
        // The captured request is const inside the lambda, so the payment is written to a copy.
        CompletionRequest paid = request;
        paid.payLater = payment->payLater;
        paid.paymentMethod = payment->method;
        // The request gets an amount only for a partial payment; in the other cases the field
        // keeps the value it came with.
        if (payment->status == PaymentStatus::partiallyPaid) paid.amountPaid = payment->amountPaid;
        std::optional<Receipt> printed = receipt;
        // A POS order's receipt stays as the checkout dialog made it. Other types also show what
        // was paid and what is owed.
        if (printed && tab->orderType != OrderType::posOrder) {
            printed->orderType = orderTypeName(tab->orderType);
            printed->amountPaid = payment->amountPaid;
            // With a total of 50 and 20 paid, the balance is 30. A payment above the total gives
            // 0, not a negative balance.
            printed->remainingBalance = std::max(0.0, total - payment->amountPaid);
        }
        // The change is told only for a stored sale: its card would replace the failure's.
        const bool stored = store(parent, context, tab, std::move(paid), std::move(printed));
        if (stored && payment->change > 0 && parent) {
            EnhancedSnackBar::showInfo(parent, tillText("Change: ", "الباقي: ") +
                                                   figureInLine(CurrencyService::formatMainCurrency(payment->change),
                                                                tillIsArabic()));
        }
    });
    if (dialog) dialog->setOrderNumber(request.orderNumber);
}

// Checks the customer's address, then asks for the delivery details and stores the order from the
// form's answer. There is no payment dialog on this path: the payment method comes from the form.
void TillCheckout::completeDelivery(QWidget* parent, const Context& context, const CartTab& tab,
                                    CompletionRequest request, std::optional<Receipt> receipt)
{
    // The form below dereferences tab->customer, so this check has to come first and return on
    // failure.
    if (!DeliveryOrderValidationService::validateCustomerAddress(tab->customer)) {
        const char* english = "Customer must have an address (Address1) for delivery orders.";
        auto* box = new QMessageBox(QMessageBox::Warning, tillText("Invalid Customer", "عميل غير صالح"),
                                    tillText(english, "يجب أن يكون للعميل عنوان (العنوان1) لطلبات التوصيل."),
                                    QMessageBox::NoButton, parent);
        box->setObjectName(QStringLiteral("invalidDeliveryCustomer"));
        box->addButton(tillText("OK", "حسناً"), QMessageBox::AcceptRole);
        box->setAttribute(Qt::WA_DeleteOnClose);
        // open() does not block, so the method goes on and returns with the box still showing; the
        // box deletes itself when closed.
        box->open();
        // The till gets the English text whatever language the box is shown in.
        if (context.onRefused)
            context.onRefused({CheckoutRefusal::Kind::invalidDeliveryCustomer, QString::fromLatin1(english)});
        return;
    }
    // Backing out of the form leaves the tab as it was.
    showDeliveryOrderDetailsDialog(parent, *tab->customer,
                                   [parent, context, tab, request, receipt](std::optional<DeliveryOrderDetailsResult> details) {
        if (!details) return;
        CompletionRequest withDetails = request;
        withDetails.delivery = details->deliveryOrder;
        withDetails.deliveryPaymentMethod = details->paymentMethod;
        std::optional<Receipt> printed = receipt;
        if (printed) printed = CheckoutReceipt::forDelivery(std::move(*printed), details->deliveryOrder);
        store(parent, context, tab, std::move(withDetails), std::move(printed));
    });
}

// Completes the order, then reports it and prints. False means that completeOrder() did not answer
// `completed`. True covers a completed order with a later failure, and one whose flush to the disk
// failed or is still running.
bool TillCheckout::store(QWidget* parent, const Context& context, const CartTab& tab, CompletionRequest request,
                         std::optional<Receipt> receipt)
{
    QPointer<QWidget> owner(parent);
    // Stamped here rather than when the checkout opened, so time spent in the payment or delivery
    // dialog is not lost. The receipt gets the same time below.
    request.orderTime = QDateTime::currentDateTime();
    // Asked before completeOrder() is handed the tab, so the notice describes the order as it was
    // placed.
    const std::optional<QString> noDrawer = tab ? noDrawerNotice(*tab, context.till) : std::nullopt;
    const CompletionResult result = context.completion->completeOrder(tab, request, context.till);
    if (result.status != CompletionResult::Status::completed) {
        if (owner && !result.message.isEmpty()) EnhancedSnackBar::showError(owner, result.message);
        // onFinished is called for failures too, so the till can rely on hearing the result of
        // each call to store().
        if (context.onFinished) context.onFinished(result);
        return false;
    }
    // "Stored" and the receipt wait for the document to reach the disk; the
    // UI thread goes on meanwhile. Printed only once stored, under the stored
    // number: a refused or failed sale leaves no receipt behind.
    if (receipt) {
        // Replaces the number shown at checkout with the stored one. If the result carries none,
        // the receipt keeps the number it had.
        if (!result.orderNumber.isEmpty()) receipt->receiptNumber = result.orderNumber;
        receipt->scheduledTime = request.orderTime;
    }
    const QString message = noDrawer ? result.message + QLatin1Char('\n') + *noDrawer : result.message;
    // The order itself is completed here, but the result also carries a failure, so its message is
    // shown as an error instead of a success.
    const bool laterFailure = result.laterFailure.has_value();
    // A copy, because `result` is const and then() needs a future it may change.
    QFuture<void> durable = result.durable;
    const auto notFlushed = [owner](const std::exception& error) {
        AppLogger::e(QStringLiteral("The stored document could not be flushed to the disk"), error);
        if (owner) EnhancedSnackBar::showError(owner, notFlushedText() + QString::fromUtf8(error.what()));
    };
    // Captures by value, since it may run after store() has returned and its locals are gone.
    const auto announce = [owner, message, laterFailure, receipt] {
        if (owner) {
            if (!laterFailure) {
                EnhancedSnackBar::showSuccess(owner, message);
            } else if (!message.isEmpty()) {
                EnhancedSnackBar::showError(owner, message);
            }
        }
        // Not tied to `owner`: if the parent widget has closed meanwhile, the receipt is still
        // printed and only the on-screen messages are dropped.
        if (receipt) printReceipt(owner, *receipt, false);
    };
    // An invalid future means there is no flush to wait for. That case and a finished flush are
    // handled in place, so the message appears before onFinished runs and before payAndComplete()
    // tells the change.
    if (!durable.isValid() || durable.isFinished()) {
        try {
            // Does not wait here, as the future is finished; the call is made because it rethrows
            // an exception stored in the future.
            if (durable.isValid()) durable.waitForFinished();
        } catch (const std::exception& error) {
            notFlushed(error);
            // The order was completed and only the disk's confirmation failed, so the till is
            // still told and the answer is true. announce() is skipped, and with it the receipt.
            if (context.onFinished) context.onFinished(result);
            return true;
        }
        announce();
    } else {
        // Using the application object as context runs both handlers on its thread, where widgets
        // may be touched. A failed flush skips announce() and lands in notFlushed().
        durable.then(QCoreApplication::instance(), announce).onFailed(QCoreApplication::instance(), notFlushed);
    }
    // Does not wait for a flush still running, so the till may refresh before the success message
    // appears.
    if (context.onFinished) context.onFinished(result);
    return true;
}

std::optional<QString> TillCheckout::noDrawerNotice(const CartSession& tab, const TillState& till)
{
    // Only a new POS order with no session id gets the notice; edits, deliveries and sales orders
    // get none.
    if (tab.isEditTab() || tab.orderType != OrderType::posOrder || till.openPosSessionId) return std::nullopt;
    return tillText("No cash session is open: this sale is in no drawer's count. Start a session to count the cash.",
                    "لا توجد جلسة نقدية مفتوحة: هذا البيع غير محسوب في أي درج. ابدأ جلسة لاحتساب النقد.");
}

// Prints in the background and reports on the UI thread. In preview mode it only opens the
// preview, whose print callback comes back here with `preview` false, so it cannot loop.
void TillCheckout::printReceipt(QWidget* parent, const Receipt& receipt, bool preview)
{
    QPointer<QWidget> owner(parent);
    if (preview) {
        // Seen inside the program; the desktop's viewer is one choice in it.
        ReceiptPreviewDialog::showFor(owner, receipt, [owner](const Receipt& r) { printReceipt(owner, r, false); });
        return;
    }
    // Copied before printing starts, because the callback may run after the caller's receipt is
    // gone.
    const QString number = receipt.receiptNumber.value_or(QString());
    ReceiptService::printReceipt(receipt, false)
        .then(QCoreApplication::instance(), [owner, number](bool printed) {
            if (!printed || !owner) return;  // a cancelled dialog printed nothing
            EnhancedSnackBar::showInfo(owner, tillText("Receipt printed for Order #", "تم طباعة الإيصال للطلب #") + number);
        })
        .onFailed(QCoreApplication::instance(), [owner](const std::exception& error) {
            AppLogger::e(QStringLiteral("Error printing receipt"), error);
            if (owner) {
                EnhancedSnackBar::showError(owner, tillText("Error printing receipt: ", "خطأ في طباعة الإيصال: ") +
                                                       QString::fromUtf8(error.what()));
            }
        });
}

// True means the order passed the rules and was handed on, not that it was stored: a delivery may
// still wait for its form, and a failure in store() is told through onFinished.
bool TillCheckout::completeNow(QWidget* parent, Context context)
{
    const CartTab tab = context.tabs->active();
    // No tab or an empty cart ends here silently, without a message or onRefused.
    if (!tab || tab->cart.empty()) return false;
    if (!passesRules(parent, tab, context, [parent, context, tab] {
            // The cashier may have switched tabs while the prompt was open; without this test the
            // retry would complete whichever tab is active now.
            if (context.tabs->active() == tab) (void)completeNow(parent, context);
        })) return false;
    // No number was shown: the completion takes the next one itself. A quick
    // POS order is paid at once by the business's first cash method (else
    // its first method), so the document names how it was paid.
    CompletionRequest request;
    // Other orders leave here without a payment method.
    if (tab->orderType == OrderType::posOrder && !tab->isEditTab()) {
        request.paymentMethod = PaymentMethodDialog::resolvedDefault(paymentMethods(context, tab->orderType));
    }
    complete(parent, context, tab, std::move(request));
    return true;
}

// Builds the checkout dialog for the active tab and returns while it is still open. Completing
// happens later, through the actions given to the dialog.
CheckoutDialog* TillCheckout::run(QWidget* parent, Context context)
{
    CartTab tab = context.tabs->active();
    if (!tab) return nullptr;
    if (!passesRules(parent, tab, context, [parent, context, tab] {
            if (context.tabs->active() == tab) (void)run(parent, context);
        })) return nullptr;
    const QDateTime now = QDateTime::currentDateTime();
    // Needs the till's callback as well as a time strictly ahead. A tab set for 18:00 is scheduled
    // at 17:30; at 18:05 it is an ordinary checkout dated now.
    const bool scheduling = context.schedule && tab->scheduledTime && *tab->scheduledTime > now;
    QString shown;
    CheckoutDialog::Options options;
    try {
        // An edited document keeps its own number; a scheduled order is
        // numbered outside the cash session, as the calendar stores it.
        if (tab->editingInvoiceId) {
            shown = OrderNumbers(*context.db).numberOf(*tab->editingInvoiceId);
        } else {
            const OrderType kind = scheduling ? OrderType::posOrder : tab->orderType;
            shown = OrderNumbers(*context.db).peek(kind, scheduling ? std::nullopt : context.till.openPosSessionId);
        }
        options.identity = CheckoutReceipt::identityFrom(DataService(*context.db).settings().loadSettings());
    } catch (const std::exception& error) {
        // The dialog still opens after a failed read, with whatever was read before the error:
        // possibly no number, or a number but no receipt identity.
        AppLogger::e(QStringLiteral("Could not read the next order number or the receipt settings"), error);
    }
    options.kitchenDisplayEnabled = context.till.kitchenDisplayEnabled;
    options.tablesEnabled = context.till.tablesEnabled;
    options.scheduling = scheduling;
    if (tab->selectedTableId && context.tableName) options.tableName = context.tableName(*tab->selectedTableId);
    const QDateTime when = scheduling ? *tab->scheduledTime : now;
    // `context` is moved from here on and must not be read below this line. The dialog's actions
    // share this one copy, so a contact added by one is seen by the next.
    auto shared = std::make_shared<Context>(std::move(context));
    auto* dialog = new CheckoutDialog(tab, shown, when, std::move(options), {}, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Set after construction because the actions need the dialog pointer; the constructor gets
    // empty ones.
    dialog->setActions(actionsFor(parent, shared, tab, dialog));
    dialog->open();
    return dialog;
}

// Builds the callbacks behind the dialog's controls. They share the context and the tab, and hold
// the dialog through a guard because a nested dialog may answer after it has closed.
CheckoutDialog::Actions TillCheckout::actionsFor(QWidget* parent, const std::shared_ptr<Context>& shared,
                                                 const CartTab& tab, CheckoutDialog* dialog)
{
    QPointer<CheckoutDialog> guard(dialog);
    // Changes land on the tab at once (and in its draft), so they stay when
    // the dialog is closed without completing.
    auto edit = [shared, tab, guard](const std::function<void(CartSession&)>& change) {
        if (shared->tabs->active() == tab) {
            shared->tabs->editActive(change);
        } else {
            change(*tab);
            shared->tabs->scheduleSave();
        }
        if (shared->onTabEdited) shared->onTabEdited();
        if (guard) guard->refresh();
    };
    CheckoutDialog::Actions actions;
    actions.selectCustomer = [shared, tab, guard, edit] {
        if (!guard) return;
        showCustomerSelectionDialog(guard, shared->contacts, tab->customer, *shared->db,
                                    [edit, shared](CustomerSelectionDialog::Outcome outcome, std::optional<Contact> c) {
            // A dismissal keeps the tab's customer; "No Customer" clears it.
            if (outcome == CustomerSelectionDialog::Outcome::dismissed) return;
            // A contact the list does not have yet is added, so the next opening of the selection
            // offers it; comparing ids keeps a known one from being listed twice.
            if (c && std::none_of(shared->contacts.begin(), shared->contacts.end(),
                                  [&](const Contact& k) { return k.id == c->id; })) {
                shared->contacts.push_back(*c);
            }
            edit([c](CartSession& s) { s.customer = c; });
        });
    };
    actions.clearCustomer = [edit] { edit([](CartSession& s) { s.customer.reset(); }); };
    const bool tables = shared->till.tablesEnabled;
    actions.toggleKitchen = [edit, tables] {
        // Flips what goesToKitchen() answers now rather than the stored field, so the first press
        // changes what is in effect.
        edit([tables](CartSession& s) { s.sendToKitchenDisplay = !s.goesToKitchen(tables); });
    };
    actions.editNote = [tab, guard, edit] {
        if (!guard) return;
        showOrderNoteDialog(guard, tab->orderNote, [edit](std::optional<QString> note) {
            if (!note) return;
            // An emptied note is stored as no note at all, while a dismissed dialog has already
            // returned above.
            edit([note](CartSession& s) { s.orderNote = note->isEmpty() ? std::nullopt : note; });
        });
    };
    actions.editDiscount = [tab, guard, edit] {
        if (!guard) return;
        OrderDiscountInputs in;
        // The checkout keeps line discounts: the order discount applies after them.
        in.currentTotal = OrderDiscountDialog::discountBase(*tab, MoneySettings::current(), false);
        in.currentDiscountPercent = tab->orderDiscountPercent;
        in.currentDiscountAmount = CartTotals::of(*tab).orderDiscountAmount;
        showOrderDiscountDialog(guard, in, [edit](std::optional<double> percent) {
            if (!percent) return;
            edit([percent](CartSession& s) {
                // Entering 0 removes the discount instead of storing a discount of 0 percent;
                // entering 10 stores 10.
                s.orderDiscountPercent = *percent == 0.0 ? std::nullopt : percent;
            });
        });
    };
    QPointer<QWidget> owner(parent);
    // A new time reopens the checkout on it, in schedule mode.
    actions.editSchedule = [shared, tab, guard, owner] {
        if (!guard || !shared->schedule) return;
        // The picker starts from the dialog's time only when that is a scheduled one; otherwise it
        // gets no initial time.
        const std::optional<QDateTime> initial = guard->isScheduling() ? std::optional(guard->orderTime()) : std::nullopt;
        showScheduledTimePicker(guard, initial, [shared, tab, guard, owner](std::optional<QDateTime> when) {
            if (!when || !owner) return;
            // Written directly, not through `edit`, because this dialog is closed and rebuilt
            // rather than refreshed. The time must be set before run(), which reads it to choose
            // schedule mode. If another tab is active by then, the time is kept but no checkout
            // opens.
            tab->scheduledTime = when;
            shared->tabs->scheduleSave();
            if (guard) guard->reject();
            if (shared->tabs->active() == tab) run(owner, *shared);
        });
    };
    actions.print = [owner](const Receipt& receipt, bool preview) { printReceipt(owner, receipt, preview); };
    // Takes the number and the receipt from the dialog while it still exists, then schedules the
    // order or goes on to payment.
    actions.complete = [shared, tab, guard, owner](bool print, bool nonReceived) {
        const QString number = guard ? guard->orderNumber() : QString();
        std::optional<Receipt> receipt;
        if (print && guard) receipt = guard->receipt();
        if (guard && guard->isScheduling()) {
            // Called without a test because run() turns scheduling on only when this callback is
            // set. Payment and store() are skipped, so the receipt is printed under the number
            // shown.
            shared->schedule(number, guard->orderTime());
            if (receipt) printReceipt(owner, *receipt, false);
            return;
        }
        CompletionRequest request;
        request.orderNumber = number;
        request.requireReceivingBeforeStocking = nonReceived;
        payAndComplete(owner, *shared, tab, std::move(request), std::move(receipt));
    };
    return actions;
}

}  // namespace orvo
