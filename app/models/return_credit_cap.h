// How much a paid return credits: no more than its original still had open.
// A return that gives back all that was paid on an order is stored as paid,
// its rest settling what was still owed on that order; beyond that its rest
// is rounding (returns taken unit by unit are rounded each on its own) and
// credits nobody. The contact's balance and its statement read returns
// through this one rule. Plain values; any thread.
#pragma once

#include "app/models/payment_status.h"

#include <QHash>

#include <optional>

namespace orvo {

class ReturnCreditCap {
public:
    // One of the contact's documents: what its payments left open.
    void addDocument(qint64 id, bool paid, double total, double amountPaid);
    // What a return's open rest (total less paid) credits: for a paid return
    // at most what its original, among the documents added, left open (0 when
    // it has none there); any other return's rest as it stands.
    [[nodiscard]] double creditedRest(bool paid, double total, double amountPaid,
                                      std::optional<qint64> originalId) const;

private:
    QHash<qint64, double> stillOwed_;
};

// Whether a return or credit note handed all of itself back: stored as paid
// and paid to within a cent of its total. Otherwise what was not handed back
// was credited against what the contact owed (a part-paid order's return is
// stored as paid once it gives back what was paid).
[[nodiscard]] bool handedAllBack(PaymentStatus status, double total, double amountPaid);

}  // namespace orvo
