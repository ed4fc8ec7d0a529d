// Payment state of a document and the other small document enumerations.
// Plain values, usable on any thread.
#pragma once

#include <QString>

namespace orvo {

// Stored by name: "unpaid", "partiallyPaid", "paid".
enum class PaymentStatus { unpaid, partiallyPaid, paid };

// What every document read gives.
enum class InvoiceStatus { completed };

enum class InvoiceReturnStatus { none, partiallyReturned, fullyReturned };

[[nodiscard]] QString paymentStatusName(PaymentStatus status);
// An unknown name reads as unpaid.
[[nodiscard]] PaymentStatus parsePaymentStatus(const QString& name);
// The status of `paid` against `total`: paid once it reaches the total less
// 0.01, partly paid above 0.01, unpaid otherwise.
[[nodiscard]] PaymentStatus paymentStatusFor(double paid, double total);

}  // namespace orvo
