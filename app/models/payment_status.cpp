/*
 * Turns payment states into stored names and back through one table, and works out the state from
 * amounts.
 */
#include "app/models/payment_status.h"

#include "app/models/enum_texts.h"

namespace orvo {

namespace {

constexpr EnumText<PaymentStatus> kStatusNames[] = {
    {PaymentStatus::unpaid, "unpaid"},
    {PaymentStatus::paid, "paid"},
    {PaymentStatus::partiallyPaid, "partiallyPaid"},
};

}  // namespace

QString paymentStatusName(PaymentStatus status)
{
    return enumText(kStatusNames, status);
}

PaymentStatus parsePaymentStatus(const QString& name)
{
    return enumFromText(kStatusNames, name);
}

PaymentStatus paymentStatusFor(double paid, double total)
{
    // Tested first, so a document with total 0 and nothing paid is unpaid; below, 99.995 paid of
    // 100 counts as paid.
    if (paid <= 0.01) return PaymentStatus::unpaid;
    return paid >= total - 0.01 ? PaymentStatus::paid : PaymentStatus::partiallyPaid;
}

}  // namespace orvo
