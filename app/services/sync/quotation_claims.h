// The one sales order a quotation is confirmed into, settled on the server
// where the devices' orders meet. Each device checks its own copy before it
// confirms; two devices apart each see an open quotation and each make an
// order, whose lines would move the stock twice once both are up. So the
// push of an order that a quotation here names as its confirmed order locks
// the quotation's server row and, in the same transaction as the order,
// links it to that order; an order of another device that comes later finds
// it taken and is held on its device (its stock back on the shelf, the
// reason on its page). Once held so it stays held until the person removes
// it, and the quotation here points at the order that won, as on the server.
// Runs on the sync thread: claim in the caller's remote transaction, settle
// after it ended.
#pragma once

#include "base/sqlite/connection.h"

#include <QString>

#include <optional>

#include <pqxx/transaction_base>

namespace orvo {

class QuotationClaims {
public:
    // Why an order may not go up: the quotation it lost, and the order that won it.
    struct Loss {
        QString reason;
        qint64 quotation = 0;       // the quotation's id here; 0 when no quotation here names the order any more
        qint64 winnerServerId = 0;  // the server's id of the order that won; 0 when unknown
    };

    // Why the local order `orderLocalId`, to be written as server row
    // `orderRemoteId`, may not go up; none when it may, the quotations it
    // was confirmed from then claimed for it in `tx`.
    [[nodiscard]] static std::optional<Loss> claim(pqxx::transaction_base& tx, sql::Connection& local,
                                                   qint64 orderLocalId, qint64 orderRemoteId);
    // After the push that refused the order: it is held for good as one that
    // lost its quotation, and the quotation here points at `winnerLocalId`
    // (the winning order as stored here; none leaves the link for a later run).
    static void settle(sql::Connection& local, qint64 orderLocalId, const Loss& loss, std::optional<qint64> winnerLocalId);
};

}  // namespace orvo
