/*
 * Derives table texts, badge colours and menu entries from a document's type, state and payment,
 * keeping nothing between calls. The order of the tests carries the rules: in the badge the first
 * match wins, in the menu the order of the add calls is the order shown. A menu entry generally
 * needs both a fitting document and the page's callback for it.
 */
#include "app/widgets/document_list/orders_table_rules.h"

#include "app/widgets/document_list/order_card_rules.h"

namespace orvo {

QString OrdersTableRules::typeLabel(OrderType type)
{
    // The switch has no default, so a compiler can point out a new type without a label; a value
    // outside the list gives an empty one.
    switch (type) {
    case OrderType::posOrder: return QStringLiteral("POS");
    case OrderType::salesOrder: return QStringLiteral("Sales");
    case OrderType::purchaseOrder: return QStringLiteral("Purchase");
    case OrderType::quotation: return QStringLiteral("Quote");
    case OrderType::subscriptionOrder: return QStringLiteral("Sub");
    case OrderType::deliveryOrder: return QStringLiteral("Delivery");
    case OrderType::salesReturn: return QStringLiteral("Return");
    case OrderType::purchaseReturn: return QStringLiteral("P. Return");
    case OrderType::creditNote: return QStringLiteral("Credit");
    case OrderType::stockAdjustment: return QStringLiteral("Adjust");
    }
    return {};
}

// Cancelled hides everything else and confirmed hides the payment, so a confirmed and unpaid
// document reads "Confirmed". Payment decides only after that, with its own words for refund
// kinds: partiallyPaid reads "Part refunded" there and "Partial" elsewhere.
OrdersStatusBadge OrdersTableRules::statusBadge(const Invoice& invoice)
{
    if (OrderCardRules::isCancelled(invoice)) return {QStringLiteral("Cancelled"), order_colors::errorRed};
    if (OrderCardRules::isConfirmed(invoice)) return {QStringLiteral("Confirmed"), order_colors::infoBlue};
    if (isRefundKind(invoice.orderType)) {
        switch (invoice.paymentStatus) {
        case PaymentStatus::paid: return {QStringLiteral("Refunded"), order_colors::purple};
        case PaymentStatus::partiallyPaid: return {QStringLiteral("Part refunded"), order_colors::purple};
        case PaymentStatus::unpaid: return {QStringLiteral("Credited"), order_colors::secondaryGrey};
        }
    }
    switch (invoice.paymentStatus) {
    case PaymentStatus::paid: return {QStringLiteral("Paid"), order_colors::successGreen};
    case PaymentStatus::partiallyPaid: return {QStringLiteral("Partial"), order_colors::warningOrange};
    case PaymentStatus::unpaid: return {QStringLiteral("Unpaid"), order_colors::mutedGrey};
    }
    return {};
}

std::vector<OrdersTableEntry> OrdersTableRules::menuEntries(const Invoice& invoice, const OrdersTableCallbacks& given)
{
    using namespace order_colors;
    const OrderType type = invoice.orderType;
    const bool cancelled = OrderCardRules::isCancelled(invoice);
    const bool confirmed = OrderCardRules::isConfirmed(invoice);
    const bool openQuotation = type == OrderType::quotation && !cancelled && !confirmed;
    // A partly paid document counts as unpaid here, so it can still take payments.
    const bool unpaid = invoice.paymentStatus != PaymentStatus::paid;
    const bool paid = invoice.paymentStatus == PaymentStatus::paid;
    const bool delivery = type == OrderType::deliveryOrder;
    // Without a delivery part this stays empty, and an empty optional equals no status, so neither
    // packing nor delivering is offered.
    const auto status = invoice.deliveryOrder ? std::optional(invoice.deliveryOrder->deliveryStatus) : std::nullopt;

    // For example, a delivery that is new, unpaid and neither cancelled nor confirmed, with every
    // callback given, gets Mark as Packed, Print, Add Payment and Mark as Paid.
    std::vector<OrdersTableEntry> entries;
    const auto add = [&entries](const char* caption, const char* value, quint32 color) {
        entries.push_back({QString::fromLatin1(caption), QString::fromLatin1(value), color});
    };
    if (openQuotation && given.edit) add("Edit", "edit", secondaryGrey);
    if (given.confirm && openQuotation) add("Confirm", "confirm", successGreen);
    // Packing and delivering send the same value "confirm" as a quotation does. Whoever handles it
    // has to look at the document to know which step is meant.
    if (given.confirm && delivery && !cancelled && status == DeliveryStatus::new_)
        add("Mark as Packed", "confirm", infoBlue);
    if (given.confirm && delivery && !cancelled && status == DeliveryStatus::packed)
        add("Mark as Delivered", "confirm", successGreen);
    if (openQuotation && given.cancel) add("Cancel", "cancel", errorRed);
    // Quotations, deliveries and confirmed documents print at any payment state; other types only
    // once fully paid.
    if (!cancelled && (type == OrderType::quotation || confirmed || delivery || paid) && given.print)
        add("Print", "print", secondaryGrey);
    // Types left out, such as POS orders, returns and credit notes, take no payment from this
    // menu. Mark as Paid below is narrower still: an unpaid sales order gets Add Payment alone.
    const bool payable = type == OrderType::salesOrder || type == OrderType::subscriptionOrder || delivery ||
                         type == OrderType::purchaseOrder;
    if (!cancelled && payable && unpaid) add("Add Payment", "addPayment", infoBlue);
    if ((delivery || type == OrderType::purchaseOrder) && !cancelled && unpaid)
        add("Mark as Paid", "markAsPaid", successGreen);
    if (type == OrderType::purchaseOrder && !cancelled && given.receiveProducts &&
        OrderCardRules::receivingState(invoice) != ReceivingState::received) {
        add("Receive Products", "receiveProducts", infoBlue);
    }
    // The id is tested too, since without it there would be no sales order to open.
    if (confirmed && invoice.confirmedSalesOrderId && given.viewSalesOrder)
        add("View Sales Order", "viewSalesOrder", infoBlue);
    return entries;
}

QString OrdersTableRules::customerText(const Invoice& invoice)
{
    return invoice.customer.name.isEmpty() ? QStringLiteral("Walk-in") : invoice.customer.name;
}

QString OrdersTableRules::dateText(const Invoice& invoice)
{
    // The pattern is fixed and on a 24-hour clock, whatever the locale; an invalid date gives an
    // empty text.
    return invoice.date.toString(QStringLiteral("MM/dd/yyyy HH:mm"));
}

}  // namespace orvo
