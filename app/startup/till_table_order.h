// The till's side of the restaurant's tables: "Add items" on a table's order
// from a screen without a till of its own (the floors and tables inside the
// settings): the main window shows the till, and the order is loaded into a
// cart tab bound to the table; and the tables page's ports to the till the
// main window made. Part of the composition root. UI thread.
#pragma once

#include "app/features/restaurant/tables_registration.h"

#include <QString>

namespace orvo {

struct Invoice;

void openTableOrderInTill(const QString& tableId, const Invoice& invoice);

// The tables page's "Manage" link, open tab counts and "Add items", over the
// till the main window made last.
[[nodiscard]] TablesTillPorts tablesTillPorts();

}  // namespace orvo
