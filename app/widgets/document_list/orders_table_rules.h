// What a row of the document table shows, as plain values: the short type
// label, the status badge and the entries of its actions menu. Shared by
// the sales and purchase lists. Pure functions, usable on any thread.
#pragma once

#include "app/models/invoice.h"

#include <QString>

#include <vector>

namespace orvo {

// Which menu callbacks the page gave the table (Add Payment and Mark as
// Paid are always given).
struct OrdersTableCallbacks {
    bool edit = false;
    bool cancel = false;
    bool confirm = false;
    bool print = false;
    bool receiveProducts = false;
    bool viewSalesOrder = false;
};

struct OrdersTableEntry {
    QString caption;
    QString value;  // "edit", "confirm", "cancel", "print", "addPayment", "markAsPaid", ...
    quint32 color = 0;
    bool operator==(const OrdersTableEntry&) const = default;
};

struct OrdersStatusBadge {
    QString text;
    quint32 color = 0;
    bool operator==(const OrdersStatusBadge&) const = default;
};

class OrdersTableRules {
public:
    [[nodiscard]] static QString typeLabel(OrderType type);  // "POS", "Quote", "P. Return" ...
    [[nodiscard]] static OrdersStatusBadge statusBadge(const Invoice& invoice);
    // The menu's entries in order; empty means no menu button. No delivery
    // step is offered on a cancelled document: packing one would take its
    // goods out of stock.
    [[nodiscard]] static std::vector<OrdersTableEntry> menuEntries(const Invoice& invoice,
                                                                   const OrdersTableCallbacks& given);
    [[nodiscard]] static QString customerText(const Invoice& invoice);  // "Walk-in" for no name
    [[nodiscard]] static QString dateText(const Invoice& invoice);      // "03/05/2025 09:07"
};

}  // namespace orvo
