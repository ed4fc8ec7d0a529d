// What an order still owes once its returns are counted: its total less what
// was paid less what its returns and credit notes took off it without handing
// money back (a return stores its cash refund as its amount paid; the rest of
// its total was credited against the order). The one figure the details page,
// the lists' cards, the payment dialog and Mark as Paid use, so a fully
// returned order asks for nothing. Nothing stored changes: the contact's
// balance reads the same rows through its own cap. Any thread, on the
// database's own.
#pragma once

#include "app/models/invoice.h"

#include <QHash>

namespace orvo {

class AppDatabase;

class OrderBalance {
public:
    // Original id -> what its live returns credited (total less refunded).
    using CreditByOriginal = QHash<qint64, double>;

    // Total less paid less credited, never below 0; 0 within a cent.
    [[nodiscard]] static double stillOwed(double total, double amountPaid, double credited);
    [[nodiscard]] static double stillOwed(const Invoice& order, const CreditByOriginal& credits);
    // Read from the file. Throws on a failed read.
    [[nodiscard]] static double creditedByReturns(AppDatabase& db, qint64 originalId);
    [[nodiscard]] static double stillOwed(AppDatabase& db, const Invoice& order);
    // Every original's credit in one grouped query, for lists. Throws on a failed read.
    [[nodiscard]] static CreditByOriginal creditsByOriginal(AppDatabase& db);
    // Whether returns left the order owing nothing though it is not stored as
    // paid: no payment is offered for it.
    [[nodiscard]] static bool settledByReturns(const Invoice& order, double owed);
};

}  // namespace orvo
