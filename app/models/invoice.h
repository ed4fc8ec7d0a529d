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

    bool operator==(const Invoice&) const = default;
};

}  // namespace orvo
