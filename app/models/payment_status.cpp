#include "app/models/payment_status.h"

namespace orvo {

QString paymentStatusName(PaymentStatus status)
{
    switch (status) {
    case PaymentStatus::partiallyPaid: return QStringLiteral("partiallyPaid");
    case PaymentStatus::paid: return QStringLiteral("paid");
    case PaymentStatus::unpaid: break;
    }
    return QStringLiteral("unpaid");
}

PaymentStatus parsePaymentStatus(const QString& name)
{
    if (name == QLatin1String("paid")) return PaymentStatus::paid;
    if (name == QLatin1String("partiallyPaid")) return PaymentStatus::partiallyPaid;
    return PaymentStatus::unpaid;
}

PaymentStatus paymentStatusFor(double paid, double total)
{
    if (paid <= 0.01) return PaymentStatus::unpaid;
    return paid >= total - 0.01 ? PaymentStatus::paid : PaymentStatus::partiallyPaid;
}

}  // namespace orvo
