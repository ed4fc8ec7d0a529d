// Scheduled orders an earlier release stored with the total of their lines
// before tax and before the order discount, where their pages show and
// completing charges the document's total (docs/money.md). Each such order's
// stored total becomes the total with tax worked out from its lines with the
// file's money settings, and is marked for push so the server learns it too.
// An order whose stored total already is that total, or is neither figure
// (its lines unreadable, an amount typed elsewhere), keeps it: a second run
// changes nothing.
#pragma once

#include <QtGlobal>

namespace orvo::sql {
class Connection;
}

namespace orvo {

class OrderEventTotals {
public:
    // Returns the number of orders whose total was recomputed. Runs inside
    // the caller's transaction on tables in their current form.
    static int run(sql::Connection& c, qint64 now);
};

}  // namespace orvo
