// Upgrade step 182: one stock figure per product and warehouse. Earlier files
// kept a product's own figure beside its warehouse rows, and the two drifted
// apart (an opening stock that never became a warehouse row, an adjustment
// added to both). What every screen showed wins: the live warehouse rows, and
// where the live default warehouse had no row for a product, the product's own
// figure, which that warehouse showed. That figure becomes the default
// warehouse's row; then the product's own figures are set to the sum of its
// rows, which they only mirror from here on. Rows marked as counted by hand
// lose the mark: stock no longer travels as a figure, and the stock pull
// starts again from the beginning, so rows a pull never corrected take the
// server's figure plus the moves still waiting here. Runs inside the step's
// transaction.
#pragma once

namespace orvo::sql {
class Connection;
}

namespace orvo {

class StockFiguresRepair {
public:
    static void run(sql::Connection& c);
};

}  // namespace orvo
