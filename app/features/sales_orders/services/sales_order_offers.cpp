/*
 * Works out, from a document's type, cancelled and confirmed state, payment status and delivery
 * step, what the sales list offers for it. isOpenQuotation is the shared test: the confirm action,
 * the card's edit and cancel flags and the bulk quotation choice all rest on it. The two bulk
 * choosers return copies of the matching documents, in list order. Nothing here writes or reads
 * the database, so an offer is only as fresh as the Invoice passed in.
 */
#include "app/features/sales_orders/services/sales_order_offers.h"

namespace orvo {

// A quotation stays open until it is cancelled or confirmed. Another document type is never open,
// whatever its state.
bool SalesOrderOffers::isOpenQuotation(const Invoice& invoice)
{
    return invoice.orderType == OrderType::quotation && !OrderCardRules::isCancelled(invoice) &&
           !OrderCardRules::isConfirmed(invoice);
}

ConfirmAction SalesOrderOffers::confirmAction(const Invoice& invoice)
{
    // A cancelled or confirmed quotation fails this test and ends as none on the next line, since
    // its type is not deliveryOrder.
    if (isOpenQuotation(invoice)) return ConfirmAction::confirmQuotation;
    // The test for delivery details must come before the switch, which dereferences them. A
    // delivery order without details gets no step.
    if (invoice.orderType != OrderType::deliveryOrder || !invoice.deliveryOrder) return ConfirmAction::none;
    if (OrderCardRules::isCancelled(invoice)) return ConfirmAction::none;
    // One step at a time: new_ offers markPacked, packed offers markDelivered, and delivered ends
    // the chain. There is no default case, so a compiler can warn when a status is added; the
    // return after the switch covers a value outside the enumerators.
    switch (invoice.deliveryOrder->deliveryStatus) {
    case DeliveryStatus::new_: return ConfirmAction::markPacked;
    case DeliveryStatus::packed: return ConfirmAction::markDelivered;
    case DeliveryStatus::delivered: return ConfirmAction::none;
    }
    return ConfirmAction::none;
}

OrderCardCallbacks SalesOrderOffers::cardCallbacks(const Invoice& invoice)
{
    const bool cancelled = OrderCardRules::isCancelled(invoice);
    const bool confirmed = OrderCardRules::isConfirmed(invoice);
    const bool unpaid = invoice.paymentStatus != PaymentStatus::paid;
    const OrderType type = invoice.orderType;
    OrderCardCallbacks given;
    given.edit = given.cancel = isOpenQuotation(invoice);
    // Taken from confirmAction, so the button is offered exactly when it has something to do: a
    // packed delivery order has it, a delivered one does not.
    given.confirm = confirmAction(invoice) != ConfirmAction::none;
    // Quotations, confirmed documents and delivery orders print whether paid or not; the other
    // types print only once paid. An unpaid, unconfirmed salesOrder therefore has no print button,
    // and a cancelled document has none at all.
    given.print = !cancelled && (type == OrderType::quotation || confirmed || type == OrderType::deliveryOrder ||
                                 invoice.paymentStatus == PaymentStatus::paid);
    // Quotation is left out on purpose of payment: SalesOrderActions::markAsPaid refuses one.
    const bool payableKind = type == OrderType::salesOrder || type == OrderType::subscriptionOrder ||
                             type == OrderType::deliveryOrder || type == OrderType::salesReturn ||
                             type == OrderType::purchaseReturn || type == OrderType::creditNote;
    // An unpaid delivery order gets both addPayment and markAsPaid, an unpaid sales order only
    // addPayment.
    given.addPayment = !cancelled && payableKind && unpaid;
    given.markAsPaid = type == OrderType::deliveryOrder && !cancelled && unpaid;
    // Needs the linked order's id as well as the confirmed state, since the id is what there is to
    // open.
    given.salesOrderTap = confirmed && invoice.confirmedSalesOrderId.has_value();
    return given;
}

OrdersTableCallbacks SalesOrderOffers::tableCallbacks(const Invoice& invoice)
{
    OrdersTableCallbacks given;
    // These four are set whatever the document's state; only viewSalesOrder looks at the invoice.
    given.edit = given.cancel = given.confirm = given.print = true;
    given.viewSalesOrder = invoice.confirmedSalesOrderId.has_value();
    return given;
}

std::vector<PrintMenuEntry> SalesOrderOffers::printMenu(const Invoice& invoice, bool english)
{
    const auto t = [english](const char* en, const char* ar) {
        return english ? QString::fromUtf8(en) : QString::fromUtf8(ar);
    };
    // A confirmed document keeps the quotation wording on its A4 entries, even if its type is no
    // longer quotation.
    const bool quotationForm = invoice.orderType == OrderType::quotation || OrderCardRules::isConfirmed(invoice);
    const bool delivery = invoice.orderType == OrderType::deliveryOrder;
    // Entries appear in the order they are pushed: printing first, then saving. A delivery order
    // gets six, with its label last in each group; other documents get four.
    std::vector<PrintMenuEntry> entries;
    entries.push_back({PrintAction::printReceipt, t("Print Receipt", "طباعة الإيصال")});
    entries.push_back({PrintAction::printA4, quotationForm ? t("Print A4 Quotation", "طباعة عرض أسعار A4")
                                                           : t("Print A4 Sales Order", "طباعة طلب مبيعات A4")});
    if (delivery) entries.push_back({PrintAction::printDeliveryLabel, t("Print Delivery Label", "طباعة ملصق التوصيل")});
    entries.push_back({PrintAction::saveReceiptPdf, t("Save Receipt as PDF", "حفظ الإيصال كـ PDF")});
    entries.push_back({PrintAction::saveA4Pdf, quotationForm ? t("Save A4 Quotation as PDF", "حفظ عرض أسعار A4 كـ PDF")
                                                             : t("Save A4 Order as PDF", "حفظ الطلب A4 كـ PDF")});
    if (delivery) {
        entries.push_back(
            {PrintAction::saveDeliveryLabelPdf, t("Save Delivery Label as PDF", "حفظ ملصق التوصيل كـ PDF")});
    }
    return entries;
}

// Walks the filtered list rather than the selection, so the result keeps the list's order and a
// selected document hidden by the filter is not paid. With 1, 2, 3 filtered and 3, 1, 9 selected,
// the candidates are 1 and 3.
std::vector<Invoice> SalesOrderOffers::payable(const std::vector<Invoice>& filtered, const QSet<qint64>& selected)
{
    std::vector<Invoice> out;
    for (const Invoice& invoice : filtered) {
        // A document without an id cannot be matched to the selection and is skipped.
        if (!invoice.id || !selected.contains(*invoice.id)) continue;
        if (OrderCardRules::isCancelled(invoice) || invoice.orderType == OrderType::quotation) continue;
        if (invoice.paymentStatus == PaymentStatus::paid) continue;
        out.push_back(invoice);
    }
    return out;
}

// Same walk as payable, but only open quotations pass, so one list's selection can feed both kinds
// of bulk action.
std::vector<Invoice> SalesOrderOffers::actionableQuotations(const std::vector<Invoice>& filtered,
                                                           const QSet<qint64>& selected)
{
    std::vector<Invoice> out;
    for (const Invoice& invoice : filtered) {
        if (invoice.id && selected.contains(*invoice.id) && isOpenQuotation(invoice)) out.push_back(invoice);
    }
    return out;
}

const QStringList& SalesOrderOffers::cancellationReasons()
{
    // Built once and returned by reference. CancellationReasonDialog compares "Other" by its exact
    // text, so changing that entry means changing the dialog's constant too.
    static const QStringList reasons{QStringLiteral("High Price"),          QStringLiteral("Changed Mind"),
                                     QStringLiteral("Competitor"),          QStringLiteral("Alternative Solution"),
                                     QStringLiteral("No Response"),         QStringLiteral("Budget Constraints"),
                                     QStringLiteral("Timeline Issues"),     QStringLiteral("Other")};
    return reasons;
}

}  // namespace orvo
