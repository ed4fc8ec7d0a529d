// Which line of an original document a return's units come from. A return
// line is a copy of the original line it returns (product, price, discount
// and options), so one product sold on two lines at two prices (with options,
// or one line discounted) is returned and counted line by line. Pure values.
#pragma once

#include "app/models/invoice_line.h"

#include <vector>

namespace orvo {

struct ReturnLineShare {
    // Units placed on each line of the original, in its order.
    std::vector<qint64> placed;
    // Units of lines that found no room.
    qint64 unplaced = 0;

    // Whether `returned` copies `original` (the line it was made from).
    [[nodiscard]] static bool copies(const InvoiceLine& returned, const InvoiceLine& original);

    // Places each returned line's units on the original's lines it copies,
    // first first, each up to its `room`. A line that copies none of them
    // (stored by hand, or with another price) goes on the product's lines in
    // order; so does the rest of one that copies a line without room when
    // `spill` is true, else that rest is unplaced.
    [[nodiscard]] static ReturnLineShare of(const std::vector<InvoiceLine>& original,
                                            const std::vector<InvoiceLine>& returned, std::vector<qint64> room,
                                            bool spill);
};

}  // namespace orvo
