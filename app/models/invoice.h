// A stored sales or purchase document with its customer and lines, as the
// document reads build it. Amounts are in `historicalMainCurrency` at
// `historicalExchangeRate` (docs/money.md).
#pragma once

#include "app/models/contact.h"
#include "app/models/delivery_order.h"
#include "app/models/invoice_line.h"
#include "app/models/order_type.h"
#include "app/models/payment_status.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace orvo {

struct Invoice {
    std::optional<qint64> id;
    QDateTime date;
    Contact customer;
    std::vector<InvoiceLine> lines;
    OrderType orderType = OrderType::posOrder;
    InvoiceStatus status = InvoiceStatus::completed;
    PaymentStatus paymentStatus = PaymentStatus::unpaid;
    // The stored order-type text with any suffix.
    QString rawOrderType;
    std::optional<QString> paymentMethod;
    double amountPaid = 0.0;
    double total = 0.0;
    double historicalTaxPercentage = 10.0;
    bool historicalTaxIncluded = false;
    QString historicalMainCurrency = QStringLiteral("USD");
    double historicalExchangeRate = 1.0;
    std::optional<double> orderDiscountPercent;
    std::optional<qint64> subscriptionId;
    std::optional<qint64> confirmedSalesOrderId;
    std::optional<DeliveryOrder> deliveryOrder;
    std::optional<QString> warehouseId;
    std::optional<QString> posSessionId;
    std::optional<qint64> originalInvoiceId;
    std::optional<QString> notes;
    std::optional<QDateTime> scheduledDate;
    std::optional<QDateTime> deletedAt;
    // The till's number of a sale ("014", "S02-007"); none for documents
    // made elsewhere.
    std::optional<QString> orderNumber;

    // The one number the document is shown and printed under: the till's
    // number when it has one, else its id.
    [[nodiscard]] QString number() const
    {
        if (orderNumber && !orderNumber->trimmed().isEmpty()) return *orderNumber;
        return QString::number(id.value_or(0));
    }

    // Total less what was paid; negative when overpaid.
    [[nodiscard]] double remainingBalance() const { return total - amountPaid; }
    [[nodiscard]] bool isCancelled() const { return isCancelledOrderText(rawOrderType); }

    bool operator==(const Invoice&) const = default;
};

// A document's return status from what can still be returned per product id
// (entries above 0 only): nothing open is fully returned, less open than
// ordered is partly returned.
[[nodiscard]] inline InvoiceReturnStatus returnStatusOf(const Invoice& invoice,
                                                        const QHash<QString, qint64>& returnable)
{
    qint64 ordered = 0;
    qint64 open = 0;
    for (const InvoiceLine& line : invoice.lines) {
        ordered += line.quantity;
        open += returnable.value(line.product.id, 0);
    }
    if (open == 0) return InvoiceReturnStatus::fullyReturned;
    return open < ordered ? InvoiceReturnStatus::partiallyReturned : InvoiceReturnStatus::none;
}

}  // namespace orvo
