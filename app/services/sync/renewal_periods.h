// One renewal per subscription period, settled on the server where the
// devices' invoices meet. Each device renews a subscription it sees due; two
// devices apart each see it due and each make a renewal invoice of the same
// period, which would bill the customer twice once both are up. So the push
// of a renewal locks the subscription's server row and looks for a live
// renewal of that period already there (the server's unique key on
// subscription and period backs it); a later one is held on its device with
// the first one named, as a document that was not sent. Runs in the caller's
// remote transaction, on its thread.
#pragma once

#include <QString>
#include <QVariant>

#include <optional>

#include <pqxx/transaction_base>

namespace orvo {

class RenewalPeriods {
public:
    // Why the renewal `invoiceRemoteId` of server subscription `subscription`
    // billing the period due at `period` (a local date value) may not go up;
    // none when it may (also for a document that is no renewal).
    [[nodiscard]] static std::optional<QString> taken(pqxx::transaction_base& tx, const QVariant& subscription,
                                                      const QVariant& period, qint64 invoiceRemoteId);
};

}  // namespace orvo
