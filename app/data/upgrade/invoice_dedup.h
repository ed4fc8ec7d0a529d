// Merges invoices that an earlier release stored twice: invoices of one date,
// customer, total and order type, where every line of the copy is found in the
// one kept. The copies' payments, delivery details and table orders move to
// the kept invoice (or are retired when it already has its own); the copies
// and their lines are soft-deleted and marked for push, so the remote
// database learns of the merge as of any other delete.
#pragma once

#include <QtGlobal>

namespace orvo::sql {
class Connection;
}

namespace orvo {

class InvoiceDedup {
public:
    // Returns the number of copies retired. Runs inside the caller's transaction
    // on tables in their current form.
    static int run(sql::Connection& c, qint64 now);
};

}  // namespace orvo
