#include "app/features/pos/widgets/till_checkout.h"

#include "app/features/pos/services/cart_tabs.h"
#include "app/features/pos/services/cart_totals.h"
#include "app/features/pos/services/order_numbers.h"
#include "app/features/pos/widgets/checkout_dialog.h"
#include "app/features/pos/services/delivery_order_validation_service.h"
#include "app/features/pos/widgets/customer_selection_dialog.h"
#include "app/features/pos/widgets/delivery_order_details_dialog.h"
#include "app/features/pos/widgets/order_discount_dialog.h"
#include "app/features/pos/widgets/order_note_dialog.h"
#include "app/features/pos/widgets/scheduled_time_picker.h"
#include "app/features/pos/widgets/till_text.h"
#include "app/core/app_logger.h"
#include "app/widgets/enhanced_snack_bar.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <memory>

namespace orvo {

bool TillCheckout::passesRules(QWidget* parent, const CartTab& tab, const Context& context)
{
    const auto refusal = CheckoutRules::check(*tab, context.till);
    if (!refusal) return true;
    if (refusal->kind == CheckoutRefusal::Kind::needsTable) {
        EnhancedSnackBar::showWarning(parent, tillText("Please select a table for this dine-in order.",
                                                       "يرجى اختيار طاولة لطلب الأكل في المطعم."));
    }
    if (context.onRefused) context.onRefused(*refusal);
    return false;
}

void TillCheckout::complete(QWidget* parent, const Context& context, const CartTab& tab, const QString& shownNumber)
{
    CompletionRequest request;
    request.orderNumber = shownNumber;
    if (tab->orderType == OrderType::deliveryOrder && !tab->isEditTab()) {
        completeDelivery(parent, context, tab, std::move(request));
        return;
    }
    store(parent, context, tab, std::move(request));
}

void TillCheckout::completeDelivery(QWidget* parent, const Context& context, const CartTab& tab,
                                    CompletionRequest request)
{
    if (!DeliveryOrderValidationService::validateCustomerAddress(tab->customer)) {
        const char* english = "Customer must have an address (Address1) for delivery orders.";
        auto* box = new QMessageBox(QMessageBox::Warning, tillText("Invalid Customer", "عميل غير صالح"),
                                    tillText(english, "يجب أن يكون للعميل عنوان (العنوان1) لطلبات التوصيل."),
                                    QMessageBox::NoButton, parent);
        box->setObjectName(QStringLiteral("invalidDeliveryCustomer"));
        box->addButton(tillText("OK", "حسناً"), QMessageBox::AcceptRole);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        if (context.onRefused)
            context.onRefused({CheckoutRefusal::Kind::invalidDeliveryCustomer, QString::fromLatin1(english)});
        return;
    }
    // Backing out of the form leaves the tab as it was.
    showDeliveryOrderDetailsDialog(parent, *tab->customer,
                                   [parent, context, tab, request](std::optional<DeliveryOrderDetailsResult> details) {
        if (!details) return;
        CompletionRequest withDetails = request;
        withDetails.delivery = details->deliveryOrder;
        withDetails.deliveryPaymentMethod = details->paymentMethod;
        store(parent, context, tab, std::move(withDetails));
    });
}

void TillCheckout::store(QWidget* parent, const Context& context, const CartTab& tab, CompletionRequest request)
{
    QPointer<QWidget> owner(parent);
    request.orderTime = QDateTime::currentDateTime();
    const CompletionResult result = context.completion->completeOrder(tab, request, context.till);
    if (owner) {
        if (result.status == CompletionResult::Status::completed && !result.laterFailure) {
            EnhancedSnackBar::showSuccess(owner, result.message);
        } else if (!result.message.isEmpty()) {
            EnhancedSnackBar::showError(owner, result.message);
        }
    }
    if (context.onFinished) context.onFinished(result);
}

bool TillCheckout::completeNow(QWidget* parent, Context context)
{
    const CartTab tab = context.tabs->active();
    if (!tab || tab->cart.empty()) return false;
    if (!passesRules(parent, tab, context)) return false;
    // No number was shown: the completion takes the next one itself.
    complete(parent, context, tab, QString());
    return true;
}

CheckoutDialog* TillCheckout::run(QWidget* parent, Context context)
{
    CartTab tab = context.tabs->active();
    if (!tab) return nullptr;
    if (!passesRules(parent, tab, context)) return nullptr;
    const QDateTime now = QDateTime::currentDateTime();
    const bool scheduling = context.schedule && tab->scheduledTime && *tab->scheduledTime > now;
    QString shown;
    try {
        // A scheduled order is numbered outside the cash session, as the calendar stores it.
        shown = OrderNumbers(*context.db).peek(scheduling ? std::nullopt : context.till.openPosSessionId);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Could not read the next order number"), error);
    }
    const QDateTime when = scheduling ? *tab->scheduledTime : now;
    auto shared = std::make_shared<Context>(std::move(context));
    auto* dialog = new CheckoutDialog(tab, shown, when, {}, parent);
    if (scheduling) {
        dialog->setWindowTitle(tillText("Schedule Order", "جدولة الطلب"));
        if (auto* title = dialog->findChild<QLabel*>(QStringLiteral("checkoutTitle")))
            title->setText(tillText("Schedule Order", "جدولة الطلب") + QStringLiteral("  #") + shown + QLatin1Char('\n') +
                           ScheduledTimePicker::checkoutWording(when, now));
        if (auto* confirm = dialog->findChild<QPushButton*>(QStringLiteral("checkoutComplete")))
            confirm->setText(tillText("Confirm", "تأكيد"));
    }
    dialog->setAttribute(Qt::WA_DeleteOnClose);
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
        if (guard) guard->refresh();
    };
    CheckoutDialog::Actions actions;
    actions.selectCustomer = [shared, tab, guard, edit] {
        if (!guard) return;
        showCustomerSelectionDialog(guard, shared->contacts, tab->customer, *shared->db,
                                    [edit, shared](CustomerSelectionDialog::Outcome outcome, std::optional<Contact> c) {
            // A dismissal keeps the tab's customer; "No Customer" clears it.
            if (outcome == CustomerSelectionDialog::Outcome::dismissed) return;
            if (c && std::none_of(shared->contacts.begin(), shared->contacts.end(),
                                  [&](const Contact& k) { return k.id == c->id; })) {
                shared->contacts.push_back(*c);
            }
            edit([c](CartSession& s) { s.customer = c; });
        });
    };
    actions.editNote = [tab, guard, edit] {
        if (!guard) return;
        showOrderNoteDialog(guard, tab->orderNote, [edit](std::optional<QString> note) {
            if (!note) return;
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
                s.orderDiscountPercent = *percent == 0.0 ? std::nullopt : percent;
            });
        });
    };
    QPointer<QWidget> owner(parent);
    actions.complete = [shared, tab, guard, owner, scheduling, when] {
        if (scheduling) {
            shared->schedule(guard ? guard->orderNumber() : QString(), when);
            return;
        }
        complete(owner, *shared, tab, guard ? guard->orderNumber() : QString());
    };
    dialog->setActions(std::move(actions));
    dialog->open();
    return dialog;
}

}  // namespace orvo
