// The selection, the bulk actions and the actions on one document.
#include "app/features/purchases/pages/purchase_page.h"

#include "app/data/data_service/contact_data_service.h"
#include "app/l10n/bidi_text.h"
#include "app/utils/document_number_text.h"
#include "app/widgets/partial_payment_dialog.h"
#include "app/features/purchases/services/purchase_offers.h"
#include "app/features/purchases/services/purchase_order_actions.h"
#include "app/features/purchases/widgets/receive_products_dialog.h"
#include "app/features/purchases/widgets/vendor_picker_dialog.h"
#include "app/widgets/document_list/orders_proxy_model.h"
#include "app/widgets/document_list/order_card_delegate.h"
#include "app/services/money/currency_service.h"

#include <QDialog>

namespace orvo {

namespace {

// Green marks payments and successful results, red marks failures, and blue belongs to receiving
// products.
const QColor kPaidGreen = QColor::fromRgba(0xFF4CAF50);
const QColor kErrorRed = QColor::fromRgba(0xFFD32F2F);
const QColor kInfoBlue = QColor::fromRgba(0xFF1976D2);

// A document without an id counts as 0, so several unsaved ones would share the same entry.
QList<qint64> idsOf(const std::vector<Invoice>& invoices)
{
    QList<qint64> ids;
    for (const Invoice& invoice : invoices) ids << invoice.id.value_or(0);
    return ids;
}

}  // namespace

// Reads the contacts anew on each call, so the picker offers what the database holds now. A
// dismissed picker, or one accepted with no vendor chosen, starts nothing.
void PurchasePage::startPurchaseOrder()
{
    if (!options_.onStartPurchaseOrder) return;
    VendorPickerDialog picker(ContactDataService(db_).loadContacts(), this);
    QPointer<PurchasePage> self(this);
    if (runDialog(picker) != QDialog::Accepted || !self || !picker.chosen()) return;
    options_.onStartPurchaseOrder(*picker.chosen());
}

int PurchasePage::runDialog(QDialog& dialog)
{
    // Every dialog the page runs itself goes through here, so a runner set by a test can answer in
    // place of the blocking exec().
    return dialogRunner_ ? dialogRunner_(dialog) : dialog.exec();
}

void PurchasePage::addBulkButtons()
{
    const auto filtered = filteredInvoices();
    // The flag is true when at least one selected document in the filtered list can be paid.
    // bulkMarkAsPaid works out the same set again when clicked, so the two agree on what counts.
    addBulkButton("bulkMarkAsPaid", t("Mark as Paid", "تحديد كمدفوع"), kPaidGreen,
                  !PurchaseOffers::payable(filtered, selected_).empty(), 0xef63, [this] { bulkMarkAsPaid(); });
    // Purchase returns have nothing to receive, so their tab gets the payment button alone.
    if (*query_.orderType == OrderType::purchaseOrder) {
        addBulkButton("bulkReceive", t("Receive Products", "استلام المنتجات"), kInfoBlue,
                      !PurchaseOffers::receivable(filtered, selected_).empty(), 0xe179, [this] { bulkReceiveProducts(); });
    }
}

// Bulk actions: one document after another; failures are named, not hidden.

namespace {

// The failure texts are appended after arg() has run, so a "%1" inside one of them stays as it is.
// Two failures read "2 failed: first; second".
QString failuresText(const BulkOutcome& outcome, bool english)
{
    return (english ? QStringLiteral("%1 failed: ") : QStringLiteral("فشل %1: ")).arg(outcome.failures.size()) +
           outcome.failures.join(QStringLiteral("; "));
}

}  // namespace

// The set is fixed before the question is asked, so the number the cashier confirms is the number
// of documents handed to PurchaseOrderActions. Selected documents that the filter hides or that
// cannot be paid are left out of both.
void PurchasePage::bulkMarkAsPaid()
{
    const auto payable = PurchaseOffers::payable(filteredInvoices(), selected_);
    if (payable.empty()) return;
    guarded(idsOf(payable), [&] {
        const QString title = t("Mark as Paid", "تحديد كمدفوع");
        const QString orders = t("Orders", "الطلبات");
        if (!ask({title, QStringLiteral("%1 %2 %3?").arg(title).arg(payable.size()).arg(orders), title, kPaidGreen}))
            return;
        const BulkOutcome outcome = PurchaseOrderActions(db_).bulkMarkAsPaid(payable);
        exitMultiSelectMode();
        refresh();
        // Both messages can appear: with 3 of 5 paid, a green one for the 3 and a red one for the
        // 2. If all 5 fail only the red one is shown, so "0 Orders marked as paid" never stands
        // beside a list of failures.
        if (outcome.succeeded > 0 || outcome.failures.isEmpty())
            message(QStringLiteral("%1 %2 marked as paid").arg(outcome.succeeded).arg(orders), kPaidGreen);
        if (!outcome.failures.isEmpty()) message(failuresText(outcome, isEnglish()), kErrorRed);
    });
}

// Follows the same steps as bulkMarkAsPaid: fix the set, ask, write, leave the selection, reload,
// then report.
void PurchasePage::bulkReceiveProducts()
{
    const auto receivable = PurchaseOffers::receivable(filteredInvoices(), selected_);
    if (receivable.empty()) return;
    guarded(idsOf(receivable), [&] {
        const QString title = t("Receive Products", "استلام المنتجات");
        const QString orders = t("Orders", "الطلبات");
        const QString hint = t("Enter the quantity received for each product. You can do partial receiving.",
                               "أدخل الكمية المستلمة لكل منتج. يمكنك الاستلام الجزئي.");
        // title and the count go in first; the two-argument arg() then fills %3 and %4 in a single
        // pass, so neither text is searched for the other's marker.
        if (!ask({title, QStringLiteral("%1 %2 %3? %4").arg(title).arg(receivable.size()).arg(orders, hint), title,
                  kInfoBlue})) {
            return;
        }
        const BulkOutcome outcome = PurchaseOrderActions(db_).bulkReceive(receivable);
        exitMultiSelectMode();
        refresh();
        if (outcome.succeeded > 0 || outcome.failures.isEmpty())
            message(QStringLiteral("%1 %2 %3").arg(outcome.succeeded).arg(orders, t("Received", "المستلم")), kPaidGreen);
        if (!outcome.failures.isEmpty()) message(failuresText(outcome, isEnglish()), kErrorRed);
    });
}

// One document.

void PurchasePage::markPurchaseOrderAsPaid(const Invoice& invoice)
{
    const qint64 id = invoice.id.value_or(0);
    // Copied: the list the invoice belongs to is reloaded before the message.
    const QString number = invoice.number();
    guarded({id}, [&] {
        const QString title = t("Mark as Paid", "تحديد كمدفوع");
        if (!ask({title, QStringLiteral("Are you sure you want to mark purchase order #%1 as paid?").arg(unbrokenDocumentNumber(number)), title,
                  kPaidGreen})) {
            return;
        }
        // A failed write is reported and ends the action without a reload, so the list stays as it
        // was and no success message follows.
        try {
            PurchaseOrderActions(db_).markAsPaid(id);
        } catch (const std::exception& error) {
            message(QStringLiteral("Error marking order as paid: ") + QString::fromUtf8(error.what()), kErrorRed);
            return;
        }
        message(QStringLiteral("Purchase order #%1 marked as paid").arg(unbrokenDocumentNumber(number)), kPaidGreen);
        refresh();
    });
}

// The dialog only collects the amount and method; the payment is written after it has closed. The
// dialog's result code is ignored, because chosen alone tells whether a payment was entered: it
// stays empty when the dialog is dismissed.
void PurchasePage::showPartialPaymentDialog(const Invoice& invoice)
{
    const qint64 id = invoice.id.value_or(0);
    // While the dialog is open for a document, a second call for the same id returns here instead
    // of stacking another dialog.
    if (busy_.contains(id)) return;
    const Invoice copy = invoice;
    std::optional<std::pair<double, QString>> chosen;
    PartialPaymentDialog dialog(copy, [&chosen](double amount, const QString& method, const std::optional<QString>&) {
        chosen = std::make_pair(amount, method);
    }, this);
    QPointer<PurchasePage> self(this);
    busy_.insert(id);
    runDialog(dialog);
    if (!self) return;
    // Released before the payment is added, because addPartialPaymentToOrder runs its own guarded
    // block on the same id.
    busy_.remove(id);
    // The pair holds the amount first and the method second, the reverse of the parameter order
    // here.
    if (chosen) addPartialPaymentToOrder(copy, chosen->second, chosen->first);
}

void PurchasePage::addPartialPaymentToOrder(const Invoice& invoice, const QString& method, double amount)
{
    const qint64 id = invoice.id.value_or(0);
    // Copied: the list the invoice belongs to is reloaded before the message.
    const QString number = invoice.number();
    guarded({id}, [&] {
        try {
            PurchaseOrderActions(db_).addPayment(id, method, amount);
        } catch (const std::exception& error) {
            message(QStringLiteral("Error adding payment: ") + QString::fromUtf8(error.what()), kErrorRed);
            return;
        }
        // refresh() runs the owner's callback, so the page is checked again before the message is
        // shown on it.
        QPointer<PurchasePage> self(this);
        refresh();
        if (!self) return;
        const QString shown = CurrencyService::formatCurrency(invoice.historicalMainCurrency, amount);
        message(QStringLiteral("Payment of %1 added to Purchase Order #%2").arg(shown, unbrokenDocumentNumber(number)), kPaidGreen);
    });
}

void PurchasePage::showReceiveProductsDialog(const Invoice& invoice)
{
    const qint64 id = invoice.id.value_or(0);
    const QString number = invoice.number();
    // Only purchase orders that are not cancelled can be received; for others the call does
    // nothing and shows no message.
    if (invoice.isCancelled() || invoice.orderType != OrderType::purchaseOrder) return;
    guarded({id}, [&] {
        QPointer<PurchasePage> self(this);
        // The dialog's save reloads the list itself (onSaved); once is enough.
        ReceiveProductsDialog dialog(db_, invoice, [self] {
            if (self) self->refresh();
        }, this);
        // Anything but acceptance ends without a message. The number shown below was copied
        // earlier, since a save has already reloaded the list by now.
        if (runDialog(dialog) != QDialog::Accepted || !self) return;
        message(isEnglish() ? QStringLiteral("Received quantities updated for PO #%1").arg(unbrokenDocumentNumber(number))
                            : QStringLiteral("تم تحديث الكميات المستلمة لأمر الشراء %1")
                                  .arg(figureInLine(QStringLiteral("#") + unbrokenDocumentNumber(number), true)),
                kPaidGreen);
    });
}

// row counts in the proxy behind the cards, while onTableEntry looks its row up in tableRows_, so
// the two must not be exchanged. The invoice is copied because the actions reload the list that
// found points into.
void PurchasePage::onCardButton(int row, int button)
{
    const Invoice* found = proxy_->invoiceAt(row);
    if (!found) return;
    const Invoice invoice = *found;
    switch (OrderCardButton(button)) {
    case OrderCardButton::addPayment: showPartialPaymentDialog(invoice); break;
    case OrderCardButton::markAsPaid: markPurchaseOrderAsPaid(invoice); break;
    case OrderCardButton::receiveProducts: showReceiveProductsDialog(invoice); break;
    default: break;
    }
}

void PurchasePage::onTableEntry(int row, const QString& value)
{
    const Invoice* found = tableRows_->invoiceAt(row);
    if (!found) return;
    const Invoice invoice = *found;
    // These strings must match the entry values the table sends; an unknown value is ignored.
    if (value == QLatin1String("addPayment")) showPartialPaymentDialog(invoice);
    else if (value == QLatin1String("markAsPaid")) markPurchaseOrderAsPaid(invoice);
    else if (value == QLatin1String("receiveProducts")) showReceiveProductsDialog(invoice);
}

}  // namespace orvo
