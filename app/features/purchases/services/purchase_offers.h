// The purchase list's choices over a document: which card buttons and table
// entries it wires and which selected documents a bulk action takes. A
// cancelled document is never offered a payment or a receipt. Pure
// functions, usable on any thread.
#pragma once

#include "app/widgets/document_list/order_card_rules.h"
#include "app/widgets/document_list/orders_table_rules.h"
#include "app/models/invoice.h"

#include <QSet>

#include <vector>

namespace orvo {

class PurchaseOffers {
public:
    // Not cancelled and unpaid or partly paid.
    [[nodiscard]] static bool isPayable(const Invoice& invoice);
    // A live purchase order with a line still short of its quantity.
    [[nodiscard]] static bool isReceivable(const Invoice& invoice);
    // `tab` is the list's active tab: receiving only on the purchase orders tab.
    [[nodiscard]] static OrderCardCallbacks cardCallbacks(const Invoice& invoice, OrderType tab);
    [[nodiscard]] static OrdersTableCallbacks tableCallbacks(OrderType tab);

    // The selected documents of `filtered` a bulk action takes, in its order.
    [[nodiscard]] static std::vector<Invoice> payable(const std::vector<Invoice>& filtered, const QSet<qint64>& selected);
    [[nodiscard]] static std::vector<Invoice> receivable(const std::vector<Invoice>& filtered,
                                                         const QSet<qint64>& selected);
};

}  // namespace orvo
