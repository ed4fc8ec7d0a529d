// Loads a stored document back into a cart tab so that it can be edited and
// written back in place by the order completion. Every line comes back whole
// (hand-set price, discount, note, chosen options, package fields), so a
// rewrite without changes stores what was there. UI thread, like the tabs.
#pragma once

#include "app/features/pos/models/cart_session.h"
#include "app/models/invoice.h"
#include "app/models/money_settings.h"
#include "app/models/product.h"

#include <optional>
#include <vector>

namespace orvo {

class CartTabs;

class InvoiceEditing {
public:
    // Replaces the tab's lines and original-line snapshots by the document's
    // and takes its customer, order type and order discount; the tab's note,
    // schedule, table, warehouse and kitchen flag stay. A line's product is
    // the catalogue's of that id, else of that barcode, else rebuilt from the
    // line's own snapshot. Amounts come into the main currency of `money`.
    static void loadInto(CartSession& tab, const Invoice& invoice, const std::vector<Product>& catalogue,
                         const MoneySettings& money);
    // One stored line as the cart holds it (the product found as above).
    [[nodiscard]] static CartLine cartLineOf(const InvoiceLine& stored, const Invoice& invoice,
                                             const std::vector<Product>& catalogue, const MoneySettings& money);
    // The same on the active tab (a new one when none is open), with a draft
    // save; answers the message the till shows.
    static QString loadIntoActiveTab(CartTabs& tabs, const Invoice& invoice, const std::vector<Product>& catalogue);
    // Opens the document for editing at the till: the tab that already edits
    // it becomes active with its changes kept (a second tab's stale copy
    // would write over them); otherwise it is loaded into the active tab when
    // that holds nothing, else into a new tab, bound to `tableId` when given.
    static QString openForEditing(CartTabs& tabs, const Invoice& invoice, const std::vector<Product>& catalogue,
                                  const std::optional<QString>& tableId = std::nullopt);
};

}  // namespace orvo
