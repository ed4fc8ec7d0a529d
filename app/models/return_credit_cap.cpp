/*
 * Caps what paid returns credit; the contact's documents must be added before creditedRest is
 * asked.
 */
#include "app/models/return_credit_cap.h"

#include <algorithm>

namespace orvo {

void ReturnCreditCap::addDocument(qint64 id, bool paid, double total, double amountPaid)
{
    stillOwed_.insert(id, paid ? 0.0 : std::max(0.0, total - amountPaid));
}

double ReturnCreditCap::creditedRest(bool paid, double total, double amountPaid,
                                     std::optional<qint64> originalId) const
{
    const double rest = total - amountPaid;
    if (!paid) return rest;
    // Total 100 with 60 paid leaves 40; if the original had 25 open, 25 is credited.
    return std::min(rest, originalId ? stillOwed_.value(*originalId) : 0.0);
}

bool handedAllBack(PaymentStatus status, double total, double amountPaid)
{
    return status == PaymentStatus::paid && total - amountPaid <= 0.01;
}

}  // namespace orvo
