// "Add items" on a table's order from a screen without a till of its own (the
// floors and tables inside the settings): the main window shows the till, and
// the order is loaded into a cart tab bound to the table. UI thread.
#pragma once

#include <QString>

namespace orvo {

struct Invoice;

void openTableOrderInTill(const QString& tableId, const Invoice& invoice);

}  // namespace orvo
