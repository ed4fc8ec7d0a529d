// The slim form of a stored document that the reports read: only the fields
// the figures use, amounts as stored in the document's own currency, with the
// conversions and signs of the money rule (docs/money.md). Plain values.
#pragma once

#include "app/models/order_type.h"
#include "app/models/payment_status.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace orvo {

struct ReportLine {
    QString productId;
    QString productName;
    // The catalogue product's category; none when the catalogue has no such
    // product or it has no category.
    std::optional<QString> category;
    qint64 quantity = 0;
    double price = 0.0;
    double discountPercent = 0.0;
    double taxes = 0.0;
    bool taxIncluded = false;
    double unitCostUsd = 0.0;  // stored in US dollars, never converted
};

struct ReportDocument {
    qint64 id = 0;
    qint64 dateSecs = 0;
    QDate day;  // local calendar day of dateSecs
    QString customerId;
    QString customerName;
    OrderType kind = OrderType::posOrder;
    PaymentStatus paymentStatus = PaymentStatus::unpaid;
    std::optional<QString> paymentMethod;
    double total = 0.0;
    double tax = 0.0;  // the document's stored tax, inside its total
    double amountPaid = 0.0;
    QString currency = QStringLiteral("USD");
    double rate = 1.0;  // 0 when the file holds none
    std::optional<QString> orderNumber;
    std::vector<ReportLine> lines;

    // The number the document was printed under, else its id.
    [[nodiscard]] QString number() const
    {
        return orderNumber && !orderNumber->isEmpty() ? *orderNumber : QString::number(id);
    }

    // -1 for returns to us, returns to vendors and credit notes, else +1.
    [[nodiscard]] double sign() const;
    // False for a non-USD document without a usable rate: its amounts cannot
    // be brought to US dollars and add nothing (its costs, kept in US
    // dollars, still count).
    [[nodiscard]] bool convertible() const;
    [[nodiscard]] double toUsd(double amount) const;
    [[nodiscard]] double signedTotalUsd() const { return toUsd(total) * sign(); }
    // Revenue is before tax: the total less the tax it holds.
    [[nodiscard]] double signedNetUsd() const { return toUsd(total - tax) * sign(); }
    [[nodiscard]] double signedTaxUsd() const { return toUsd(tax) * sign(); }
    [[nodiscard]] double paidUsd() const { return toUsd(amountPaid); }
    // Price x quantity less the line discount, before tax (a tax-inclusive
    // line's taxes taken out); the document's own order discount is not
    // applied to lines.
    [[nodiscard]] double signedLineUsd(const ReportLine& line) const;
    [[nodiscard]] double signedLineCostUsd(const ReportLine& line) const;
    [[nodiscard]] qint64 lineQuantitySum() const;
    // The line's quantity, negative on a return or credit note.
    [[nodiscard]] qint64 signedQuantity(const ReportLine& line) const
    {
        return line.quantity * static_cast<qint64>(sign());
    }
    [[nodiscard]] QString dayKey() const;
};

}  // namespace orvo
