// The limits of a return that the documents of several devices share, checked
// on the server where those documents meet: what is still refundable of the
// original's total, still returnable of each of its lines (a return line
// comes out of the line it copies), and still returnable (and, for a purchase
// return, still received) of each of its products, after every other return the server
// holds against it. Each device checks its own copy before it writes a
// return; two devices offline each allow the same unit, so the push checks
// again, with the original locked, and a return over what is left is held
// here instead of going up as a second refund. Runs in the caller's remote
// transaction, on its thread.
#pragma once

#include "app/services/sync/sync_records.h"

#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

#include <pqxx/transaction_base>

namespace orvo {

// A document left unsent because a limit shared with other devices' documents would be passed.
class HeldDocument : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ReturnLimits {
public:
    // Why the return `returnRemoteId` of type `orderType` (the return kinds
    // only), of `total` and `lines` (local rows), may not go up against the
    // server's original `originalRemoteId`; none when it may. Locks the
    // original's row in `tx` until it ends, so two pushes of returns of one
    // document are checked one after the other.
    [[nodiscard]] static std::optional<QString> exceeded(pqxx::transaction_base& tx, qint64 originalRemoteId,
                                                         qint64 returnRemoteId, const QString& orderType, double total,
                                                         const std::vector<SyncRow>& lines);
    [[nodiscard]] static bool isReturnType(const QString& orderType);
};

}  // namespace orvo
