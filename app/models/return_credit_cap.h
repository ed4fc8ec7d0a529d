// How much a paid return credits: no more than its original still had open.
// A return that gives back all that was paid on an order is stored as paid,
// its rest settling what was still owed on that order; beyond that its rest
// is rounding (returns taken unit by unit are rounded each on its own) and
// credits nobody. The contact's balance and its statement read returns
// through this one rule. Plain values; any thread.
#pragma once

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

}  // namespace orvo
