// An edited document saved from a cart tab over what the file holds now. The
// tab keeps the document's lines as it loaded them; when the stored lines
// moved on since (another till's items arrived with a sync, another window
// saved), the save keeps those changes instead of writing the tab's old copy
// over them: per product, what the tab holds plus what was added elsewhere,
// less what was taken off elsewhere (never below none). Pure; UI thread, like the tabs.
#pragma once

#include "app/features/pos/models/cart_session.h"
#include "app/models/invoice.h"
#include "app/models/money_settings.h"

#include <QStringList>

namespace orvo {

struct EditedLinesMerge {
    CartLines cart;              // the lines to store
    QStringList addedElsewhere;  // "Coffee × 2": kept although the tab never showed them
    QStringList removedElsewhere;

    [[nodiscard]] bool changed() const { return !addedElsewhere.isEmpty() || !removedElsewhere.isEmpty(); }

    // `stored`: the document as the file holds it now, with its live lines;
    // `catalogue`: the products of those lines.
    // The tab's lines are left as they are (a reduced line is a copy).
    [[nodiscard]] static EditedLinesMerge over(const CartSession& tab, const Invoice& stored, const std::vector<Product>& catalogue,
                                  const MoneySettings& money);
};

}  // namespace orvo
