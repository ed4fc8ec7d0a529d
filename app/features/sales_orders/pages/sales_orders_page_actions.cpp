// The selection, the bulk actions and the actions on one document.
#include "app/features/sales_orders/pages/sales_orders_page.h"

#include "app/data/app_database.h"
#include "app/features/documents/services/order_balance.h"
#include "app/widgets/partial_payment_dialog.h"
#include "app/widgets/document_list/orders_proxy_model.h"
#include "app/features/sales_orders/services/sales_order_actions.h"
#include "app/features/sales_orders/widgets/cancellation_reason_dialog.h"
#include "app/utils/document_number_text.h"
#include "app/widgets/document_list/order_card_delegate.h"
#include "app/services/money/currency_service.h"
#include "app/widgets/material_icons.h"
#include "app/services/numbering/order_numbers.h"

#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QWidgetAction>

namespace orvo {

namespace {

// Used for the question's button and the result message alike: green for payment and success,
// purple for confirming, blue for packing, red for cancelling and errors, soft red for a sales
// order that is not in the list.
const QColor kGreen = QColor::fromRgba(0xFF4CAF50);
const QColor kRed = QColor::fromRgba(0xFFD32F2F);
const QColor kBlue = QColor::fromRgba(0xFF1E88E5);
const QColor kPurple = QColor::fromRgba(0xFF9C27B0);
const QColor kSoftRed = QColor::fromRgba(0xFFE57373);

QString errorText(const std::exception& error)
{
    // The exception's bytes are read as UTF-8, so Arabic text in an error stays readable in the
    // message.
    return QString::fromUtf8(error.what());
}

}  // namespace

void SalesOrdersPage::addBulkButtons()
{
    // Works on the filtered documents and the selection together, and asks the same
    // SalesOrderOffers functions as the bulk methods below. A button is therefore enabled exactly
    // when its action would find something to do.
    const auto filtered = filteredInvoices();
    if (query_.orderType == OrderType::quotation) {
        // Confirm and cancel apply to the same quotations, so one check serves both buttons.
        const bool any = !SalesOrderOffers::actionableQuotations(filtered, selected_).empty();
        addBulkButton("bulkConfirm", {}, kPurple, any, 0xe5ca, [this] { bulkConfirmQuotations(); }, bulkRunning_);
        addBulkButton("bulkCancel", {}, kRed, any, 0xe5cd, [this] { bulkCancelQuotations(); }, bulkRunning_);
    } else {
        // On every tab but quotations, "All" included, the one bulk action is payment; selected
        // documents that cannot be paid are left out by payable.
        addBulkButton("bulkMarkAsPaid", {}, kGreen, !SalesOrderOffers::payable(filtered, selected_).empty(), 0xef63,
                      [this] { bulkMarkAsPaid(); }, bulkRunning_);
    }
}

// Bulk actions: one after another, every failure named in the result.

namespace {

QString outcomeText(const BulkOutcome& outcome, const QString& done)
{
    // With three done and two failed this gives "3 order(s) marked as paid; 2 failed: " followed
    // by both reasons, parted by semicolons. The reasons are joined on after arg has run, so a
    // percent sign in one of them is not taken for a placeholder.
    QString text = done;
    if (!outcome.failures.isEmpty()) {
        text += QStringLiteral("; %1 failed: ").arg(outcome.failures.size()) + outcome.failures.join(QStringLiteral("; "));
    }
    return text;
}

}  // namespace

void SalesOrdersPage::bulkMarkAsPaid()
{
    // bulkRunning_ is shared by the three bulk actions, so while one is writing neither it nor
    // another can start.
    if (bulkRunning_) return;
    // Worked out once, before the question: the number the user agrees to is the number of orders
    // handed to the action, even if the list changes while the question is open.
    const auto payable = SalesOrderOffers::payable(filteredInvoices(), selected_);
    if (payable.empty()) return;
    if (!ask({t("Mark as Paid", "تحديد كمدفوع"), QStringLiteral("Mark %1 order(s) as paid?").arg(payable.size()),
              t("Mark as Paid", "تحديد كمدفوع"), kGreen})) {
        return;
    }
    // Raised only after the user agrees, so a refused question leaves the buttons as they were.
    bulkRunning_ = true;
    const BulkOutcome outcome = SalesOrderActions(db_).bulkMarkAsPaid(payable);
    bulkRunning_ = false;
    // A single failure turns the message red, even when the other orders were marked as paid; the
    // text carries both counts.
    message(outcomeText(outcome, QStringLiteral("%1 order(s) marked as paid").arg(outcome.succeeded)),
            outcome.failures.isEmpty() ? kGreen : kRed);
    // The selection ends before the reload, and it ends whatever the outcome, so orders that
    // failed must be selected again for another try.
    exitMultiSelectMode();
    refresh();
}

void SalesOrdersPage::bulkConfirmQuotations()
{
    if (bulkRunning_) return;
    // Selected quotations that can no longer be acted on are dropped here, so the question may
    // name fewer than the user selected.
    const auto quotations = SalesOrderOffers::actionableQuotations(filteredInvoices(), selected_);
    if (quotations.empty()) return;
    if (!ask({t("Confirm Quotation", "تأكيد عرض الأسعار"), QStringLiteral("Confirm %1 quotation(s)?").arg(quotations.size()),
              t("Confirm", "تأكيد"), kPurple})) {
        return;
    }
    // The same steps as in bulkMarkAsPaid: the flag goes up around the write alone, then the
    // result is shown, the selection ends and the owner reloads.
    bulkRunning_ = true;
    const BulkOutcome outcome = SalesOrderActions(db_).bulkConfirmQuotations(quotations);
    bulkRunning_ = false;
    message(outcomeText(outcome, QStringLiteral("%1 quotation(s) confirmed").arg(outcome.succeeded)),
            outcome.failures.isEmpty() ? kGreen : kRed);
    exitMultiSelectMode();
    refresh();
}

void SalesOrdersPage::bulkCancelQuotations()
{
    if (bulkRunning_) return;
    // Chosen by the same rule as for confirming. The bulk question asks for no reason, unlike
    // cancelQuotation for a single document.
    const auto quotations = SalesOrderOffers::actionableQuotations(filteredInvoices(), selected_);
    if (quotations.empty()) return;
    if (!ask({t("Cancel", "إلغاء"), QStringLiteral("Cancel %1 quotation(s)?").arg(quotations.size()), t("Cancel", "إلغاء"),
              kRed})) {
        return;
    }
    bulkRunning_ = true;
    const BulkOutcome outcome = SalesOrderActions(db_).bulkCancelQuotations(quotations);
    bulkRunning_ = false;
    // Red whether or not any failed, as cancelling is shown in red throughout; failures can be
    // told from the text alone.
    message(outcomeText(outcome, QStringLiteral("%1 quotation(s) cancelled").arg(outcome.succeeded)), kRed);
    exitMultiSelectMode();
    refresh();
}

// One document.

void SalesOrdersPage::markDeliveryOrderAsPaid(const Invoice& invoice)
{
    // Only the id and the number are carried into the steps below, and the action works from the
    // id, not from the copy of the order shown on the card.
    const qint64 id = invoice.id.value_or(0);
    const QString number = invoice.number();  // copied: the list is reloaded before the message
    // The body captures this method's locals by reference, so it may run only while the method is
    // still active and must not be stored for later.
    guarded({id}, [&] {
        if (!ask({t("Mark as Paid", "تحديد كمدفوع"),
                  isEnglish() ? QStringLiteral("Are you sure you want to mark delivery order #%1 as paid?").arg(unbrokenDocumentNumber(number))
                              : QStringLiteral("هل أنت متأكد من تحديد طلب التوصيل %1 كمدفوع؟").arg(arabicDocumentNumber(number)),
                  t("Mark as Paid", "تحديد كمدفوع"), kGreen})) {
            return;
        }
        // Errors are caught here and shown with words that fit this action. The early return skips
        // the success message and the reload, since there is nothing new to show.
        try {
            SalesOrderActions(db_).markAsPaid(id);
        } catch (const std::exception& error) {
            message(t("Error marking order as paid: ", "خطأ في تحديد الطلب كمدفوع: ") + errorText(error), kRed);
            return;
        }
        message(isEnglish() ? QStringLiteral("Delivery order #%1 marked as paid").arg(unbrokenDocumentNumber(number))
                            : QStringLiteral("تم تحديد طلب التوصيل %1 كمدفوع").arg(arabicDocumentNumber(number)),
                kGreen);
        refresh();
    });
}

void SalesOrdersPage::showPartialPaymentDialog(const Invoice& invoice)
{
    // The dialog below runs its own event loop, during which the list can be reloaded, so the
    // payment works from a copy and not from the caller's reference.
    const Invoice copy = invoice;
    // The two sides order their arguments differently: the dialog reports amount then method,
    // while addPartialPaymentToOrder takes method then amount.
    const auto add = [this, copy](double amount, const QString& method) { addPartialPaymentToOrder(copy, method, amount); };
    // An asker that has been set replaces the whole question, including the check on what is owed;
    // it gets the invoice and the same add callback as the dialog.
    if (paymentAsker_) {
        paymentAsker_(copy, add);
        return;
    }
    double owed = copy.total - copy.amountPaid;
    // What is owed is read from the file now and not from returnCredits_, which dates from the
    // last reload and is empty if that read failed. Without a sure amount no dialog is opened.
    try {
        owed = OrderBalance::stillOwed(db_, copy);
    } catch (const std::exception& error) {
        message(t("Error adding payment: ", "خطأ في إضافة الدفعة: ") + errorText(error), kRed);
        return;
    }
    // Returns can bring the amount to zero or below while the card on screen still offers a
    // payment, so the user is told instead of being shown a dialog with nothing to pay.
    if (owed <= 0.0) {
        message(t("Nothing is owed on this order after its returns", "لا شيء مستحق على هذا الطلب بعد مرتجعاته"), kRed);
        return;
    }
    // The dialog's third value, an optional text, is not passed on: a payment is recorded here by
    // method and amount alone.
    PartialPaymentDialog dialog(copy, owed, [add](double amount, const QString& method, const std::optional<QString>&) {
        add(amount, method);
    }, this);
    // Returns only once the dialog is closed, which is why the dialog can live on the stack and
    // use the locals above.
    dialog.exec();
}

void SalesOrdersPage::addPartialPaymentToOrder(const Invoice& invoice, const QString& method, double amount)
{
    const qint64 id = invoice.id.value_or(0);
    const QString number = invoice.number();  // copied: the list is reloaded before the message
    // No further question is asked, as the amount and method were already given by whoever called.
    guarded({id}, [&] {
        try {
            // The amount is not compared with what is owed in this method; a refusal comes as an
            // exception from addPayment and is shown as the error.
            SalesOrderActions(db_).addPayment(id, method, amount);
        } catch (const std::exception& error) {
            message(t("Error adding payment: ", "خطأ في إضافة الدفعة: ") + errorText(error), kRed);
            return;
        }
        refresh();
        // Formatted in the currency kept on the document, so the message matches the document even
        // where the main currency is a different one now.
        const QString shown = CurrencyService::formatCurrency(invoice.historicalMainCurrency, amount);
        message(isEnglish() ? QStringLiteral("Payment of %1 added to Order #%2").arg(shown).arg(unbrokenDocumentNumber(number))
                            : QStringLiteral("تم إضافة دفعة بقيمة %1 للطلب %2").arg(shown).arg(arabicDocumentNumber(number)),
                kGreen);
    });
}

void SalesOrdersPage::markDeliveryOrderAsPacked(const Invoice& invoice)
{
    const qint64 id = invoice.id.value_or(0);
    const QString number = invoice.number();  // copied: the list is reloaded before the message
    guarded({id}, [&] {
        // The question spells out the effect on stock, because this step lowers inventory and
        // leaves the payment status as it is.
        const QString question =
            isEnglish() ? QStringLiteral("Are you sure you want to mark delivery order #%1 as packed?\n\nThis will "
                                         "decrease inventory. Payment status can be set manually.").arg(unbrokenDocumentNumber(number))
                        : QStringLiteral("هل أنت متأكد من تحديد طلب التوصيل %1 كمعبأ؟\n\nسيتم تقليل المخزون. يمكن "
                                         "تعيين حالة الدفع يدوياً.").arg(arabicDocumentNumber(number));
        if (!ask({t("Mark as Packed", "تحديد كمعبأ"), question, t("Mark as Packed", "تحديد كمعبأ"), kBlue})) return;
        try {
            // A failure, for instance in the stock change, ends in the message below with no
            // reload, so the card keeps its earlier state.
            SalesOrderActions(db_).markAsPacked(id);
        } catch (const std::exception& error) {
            message(t("Error marking order as packed: ", "خطأ في تحديد الطلب كمعبأ: ") + errorText(error), kRed);
            return;
        }
        message(isEnglish() ? QStringLiteral("Delivery order #%1 marked as packed").arg(unbrokenDocumentNumber(number))
                            : QStringLiteral("تم تحديد طلب التوصيل %1 كمعبأ").arg(arabicDocumentNumber(number)),
                kGreen);
        refresh();
    });
}

void SalesOrdersPage::markDeliveryOrderAsDelivered(const Invoice& invoice)
{
    const qint64 id = invoice.id.value_or(0);
    const QString number = invoice.number();  // copied: the list is reloaded before the message
    guarded({id}, [&] {
        // Delivery changes no payment in this method and the question promises none; marking as
        // paid is a separate action.
        if (!ask({t("Mark as Delivered", "تحديد كتم التوصيل"),
                  isEnglish() ? QStringLiteral("Are you sure you want to mark delivery order #%1 as delivered?").arg(unbrokenDocumentNumber(number))
                              : QStringLiteral("هل أنت متأكد من تحديد طلب التوصيل %1 كتم التوصيل؟").arg(arabicDocumentNumber(number)),
                  t("Mark as Delivered", "تحديد كتم التوصيل"), kGreen})) {
            return;
        }
        try {
            SalesOrderActions(db_).markAsDelivered(id);
        } catch (const std::exception& error) {
            message(t("Error marking order as delivered: ", "خطأ في تحديد الطلب كتم التوصيل: ") + errorText(error), kRed);
            return;
        }
        message(isEnglish() ? QStringLiteral("Delivery order #%1 marked as delivered").arg(unbrokenDocumentNumber(number))
                            : QStringLiteral("تم تحديد طلب التوصيل %1 كتم التوصيل").arg(arabicDocumentNumber(number)),
                kGreen);
        refresh();
    });
}

void SalesOrdersPage::runConfirm(const Invoice& invoice)
{
    // The card and the table both have a single Confirm entry, and the document decides what it
    // means. confirmAction is asked at the moment of the click. Each branch asks its own question
    // before it writes, and a document with no step left does nothing.
    switch (SalesOrderOffers::confirmAction(invoice)) {
    case ConfirmAction::confirmQuotation: confirmQuotation(invoice); break;
    case ConfirmAction::markPacked: markDeliveryOrderAsPacked(invoice); break;
    case ConfirmAction::markDelivered: markDeliveryOrderAsDelivered(invoice); break;
    case ConfirmAction::none: break;
    }
}

void SalesOrdersPage::confirmQuotation(const Invoice& invoice)
{
    const qint64 id = invoice.id.value_or(0);
    const QString number = invoice.number();  // copied: the list is reloaded before the message
    // A quotation being confirmed has its id in confirming_, so a second click on it is ignored
    // and cannot create a second sales order. Other quotations are not held up.
    if (confirming_.contains(id)) return;
    const QString question =
        isEnglish() ? QStringLiteral("Are you sure you want to confirm quotation #%1?\n\nThis will create a new sales "
                                     "order and update inventory.").arg(unbrokenDocumentNumber(number))
                    : QStringLiteral("هل أنت متأكد من تأكيد عرض الأسعار %1؟\n\nسيتم إنشاء طلب مبيعات جديد وتحديث المخزون.")
                          .arg(arabicDocumentNumber(number));
    if (!ask({t("Confirm Quotation", "تأكيد عرض الأسعار"), question, t("Confirm", "تأكيد"), kPurple})) return;
    // Added only after the user agrees, so a refusal has nothing to undo. The refresh makes
    // fillCardState read the set again and show the card as confirming.
    confirming_.insert(id);
    refreshView();
    // The message and the reload run code outside this method, in which the page may be deleted.
    // The QPointer then turns null, and the members below must not be touched.
    QPointer<SalesOrdersPage> self(this);
    try {
        // confirmQuotation gives back the new sales order's id; numberOf turns it into the number
        // people know it by, which the message needs.
        const QString salesOrder = OrderNumbers(db_).numberOf(SalesOrderActions(db_).confirmQuotation(invoice));
        // Both numbers go into one arg call, which fills the two places in a single pass; with
        // chained calls a percent sign inside the first number could be mistaken for a
        // placeholder.
        message(isEnglish() ? QStringLiteral("Quotation #%1 confirmed! Sales Order #%2 created.").arg(unbrokenDocumentNumber(number), unbrokenDocumentNumber(salesOrder))
                            : QStringLiteral("تم تأكيد عرض الأسعار %1! تم إنشاء طلب المبيعات %2.").arg(arabicDocumentNumber(number), arabicDocumentNumber(salesOrder)),
                kGreen);
        refresh();
    } catch (const std::exception& error) {
        message(t("Error confirming quotation: ", "خطأ في تأكيد عرض الأسعار: ") + errorText(error), kRed);
    }
    if (!self) return;
    // Reached after success and after a caught error alike, so a quotation that failed can be
    // confirmed again without reopening the page.
    confirming_.remove(id);
    refreshView();
}

void SalesOrdersPage::cancelQuotation(const Invoice& invoice)
{
    const qint64 id = invoice.id.value_or(0);
    const QString number = invoice.number();  // copied: the list is reloaded before the message
    guarded({id}, [&] {
        // The reason takes the place of a yes or no question. No value means the user backed out
        // and nothing is cancelled; an empty text is still a value and goes on to the action.
        const auto reason =
            reasonAsker_ ? reasonAsker_(number) : CancellationReasonDialog::ask(number, isEnglish(), this);
        if (!reason) return;
        try {
            SalesOrderActions(db_).cancelQuotation(id, *reason);
        } catch (const std::exception& error) {
            message(t("Error cancelling quotation: ", "خطأ في إلغاء عرض الأسعار: ") + errorText(error), kRed);
            return;
        }
        // Red although it succeeded, the same as the bulk cancellation.
        message(isEnglish() ? QStringLiteral("Quotation #%1 cancelled").arg(unbrokenDocumentNumber(number))
                            : QStringLiteral("تم إلغاء عرض الأسعار %1").arg(arabicDocumentNumber(number)),
                kRed);
        refresh();
    });
}

void SalesOrdersPage::editQuotation(const Invoice& invoice)
{
    // Editing happens outside this page: the owner supplies the callback, and openDetails hands
    // the same one to the details.
    options_.onEditQuotation(invoice);
}

void SalesOrdersPage::navigateToSalesOrder(qint64 id)
{
    for (const Invoice& invoice : proxy_->invoices()) {
        // The id is optional, and an empty one equals no number, so unsaved documents are never
        // matched, not even by 0. The method returns right after opening and does not go on
        // through a list that opening could have changed.
        if (invoice.id == id) {
            openDetails(invoice);
            return;
        }
    }
    // With no document found there is no number to read, so the message shows the id it was asked
    // for.
    message(isEnglish() ? QStringLiteral("Sales Order #%1 not found").arg(id)
                        : QStringLiteral("طلب المبيعات %1 غير موجود").arg(arabicDocumentNumber(QString::number(id))),
            kSoftRed);
}

QMenu* SalesOrdersPage::buildPrintMenu(const Invoice& invoice)
{
    auto* menu = new QMenu(this);
    // The menu deletes itself when it closes, so callers must not keep or delete it after showing
    // it. One that is never shown lives until the page, its parent, is destroyed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("printOptionsMenu"));
    // A popup menu does not draw its title; the sheet's heading is its first row.
    auto* heading = new QLabel(t("Print Options", "خيارات الطباعة"), menu);
    heading->setObjectName(QStringLiteral("printOptionsTitle"));
    QFont font = heading->font();
    font.setBold(true);
    font.setPixelSize(18);
    heading->setFont(font);
    heading->setContentsMargins(16, 12, 16, 8);
    // Not a choice, so its action is disabled; the heading still reads as text, not greyed.
    heading->setStyleSheet(QStringLiteral("color:%1;").arg(palette().color(QPalette::WindowText).name()));
    auto* title = new QWidgetAction(menu);
    // The action takes over the heading widget and destroys it along with itself.
    title->setDefaultWidget(heading);
    title->setEnabled(false);
    menu->addAction(title);
    const QColor ink = palette().color(QPalette::WindowText);
    const auto iconOf = [](PrintAction what) -> char16_t {
        switch (what) {
        case PrintAction::printReceipt: return 0xe8b0;          // receipt
        case PrintAction::printA4: return 0xe873;               // description
        case PrintAction::printDeliveryLabel: return 0xe558;    // local shipping
        case PrintAction::saveReceiptPdf: return 0xe161;        // save
        case PrintAction::saveA4Pdf: return 0xe415;             // picture as pdf
        case PrintAction::saveDeliveryLabelPdf: return 0xe171;  // save to device
        }
        // Used for an action with no icon of its own above, so a new one still gets a picture.
        return 0xe8ad;
    };
    // popup returns at once and the choice comes later, possibly after a reload, so each entry
    // holds its own copy of the invoice and not the caller's reference.
    const Invoice copy = invoice;
    bool saving = false;
    for (const PrintMenuEntry& entry : SalesOrderOffers::printMenu(invoice, isEnglish())) {
        const PrintAction what = entry.action;
        const bool saves = what == PrintAction::saveReceiptPdf || what == PrintAction::saveA4Pdf ||
                           what == PrintAction::saveDeliveryLabelPdf;
        // One line parts printing from saving. It is drawn before the first saving entry, and
        // saving then stays true: two print entries followed by two saving ones get a single
        // separator, between the second and the third. This counts on printMenu listing the saving
        // entries last.
        if (saves && !saving) menu->addSeparator();
        saving = saving || saves;
        QAction* action = menu->addAction(MaterialIcons::icon(iconOf(what), ink, 22), entry.text);
        // The page is the connection's context, so an entry chosen after the page is gone calls
        // nothing.
        connect(action, &QAction::triggered, this, [this, copy, what] { printEntry(copy, what); });
    }
    return menu;
}

void SalesOrdersPage::showPrintMenu(const Invoice& invoice)
{
    // Opens at the mouse pointer and returns without waiting; the menu frees itself on closing.
    buildPrintMenu(invoice)->popup(QCursor::pos());
}

void SalesOrdersPage::onCardButton(int row, int button)
{
    const Invoice* found = rowInvoice(row);
    if (!found) return;
    // The pointer leads into the proxy's documents, which the actions below can replace by
    // reloading, so the actions get a copy that outlives that.
    const Invoice invoice = *found;
    switch (OrderCardButton(button)) {
    case OrderCardButton::edit: editQuotation(invoice); break;
    case OrderCardButton::cancel: cancelQuotation(invoice); break;
    case OrderCardButton::confirm: runConfirm(invoice); break;
    case OrderCardButton::print: showPrintMenu(invoice); break;
    case OrderCardButton::addPayment: showPartialPaymentDialog(invoice); break;
    case OrderCardButton::markAsPaid: markDeliveryOrderAsPaid(invoice); break;
    // Receiving products has no action on this page; the case is listed so that the switch covers
    // the button on purpose.
    case OrderCardButton::receiveProducts: break;
    }
}

void SalesOrdersPage::onTableEntry(int row, const QString& value)
{
    const Invoice* found = rowInvoice(row);
    if (!found) return;
    // Copied for the same reason as in onCardButton.
    const Invoice invoice = *found;
    // The table reports its entries as text, matched here letter for letter, and leads to the same
    // methods as the card buttons, so both views ask the same questions. Text that matches nothing
    // is ignored, and so is "viewSalesOrder" on a document without a linked sales order.
    if (value == QLatin1String("edit")) editQuotation(invoice);
    else if (value == QLatin1String("cancel")) cancelQuotation(invoice);
    else if (value == QLatin1String("confirm")) runConfirm(invoice);
    else if (value == QLatin1String("print")) showPrintMenu(invoice);
    else if (value == QLatin1String("addPayment")) showPartialPaymentDialog(invoice);
    else if (value == QLatin1String("markAsPaid")) markDeliveryOrderAsPaid(invoice);
    else if (value == QLatin1String("viewSalesOrder") && invoice.confirmedSalesOrderId)
        navigateToSalesOrder(*invoice.confirmedSalesOrderId);
}

}  // namespace orvo
