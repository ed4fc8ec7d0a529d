// The one sales order a quotation is confirmed into, settled on the server
// where the devices' orders meet. Each device checks its own copy before it
// confirms; two devices apart each see an open quotation and each make an
// order, whose lines would move the stock twice once both are up. So the
// push of an order that a quotation here names as its confirmed order locks
// the quotation's server row and, in the same transaction as the order,
// links it to that order; an order of another device that comes
// later finds it taken and is held on its device (its stock back on the
// shelf, the reason on the sales orders page) instead of going up. Runs in
// the caller's remote transaction, on its thread.
#pragma once

#include "base/sqlite/connection.h"

#include <QString>

#include <optional>

#include <pqxx/transaction_base>

namespace orvo {

class QuotationClaims {
public:
    // Why the local order `orderLocalId`, to be written as server row
    // `orderRemoteId`, may not go up; none when it may, the quotations it
    // was confirmed from then claimed for it in `tx`.
    [[nodiscard]] static std::optional<QString> claim(pqxx::transaction_base& tx, sql::Connection& local,
                                                      qint64 orderLocalId, qint64 orderRemoteId);
};

}  // namespace orvo
