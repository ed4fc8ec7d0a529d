// What ties the tables screen to the till: the open cart tabs per table (the
// badges on the full page), the picker's "Manage" opening the tables page,
// and "Add items" from the full page loading the order into a tab of the
// till. UI thread.
#pragma once

#include "app/features/pos/services/cart_tabs.h"

#include <QHash>
#include <QString>

#include <functional>
#include <vector>

namespace orvo {

class AppDatabase;
struct Invoice;
class TillPage;

class TillTablesLink {
public:
    // One count per cart tab bound to a table.
    [[nodiscard]] static QHash<QString, int> openTabCounts(const std::vector<CartTab>& tabs);
    // The same from the tabs the till stored when it closed (no till is made
    // while the main window shows another page); empty when they cannot be read.
    [[nodiscard]] static QHash<QString, int> storedTabCounts(AppDatabase& db);
    // The picker's "Manage" runs `openTables`.
    static void attach(TillPage& till, std::function<void()> openTables);
    // A tab of its own (the active one only when it holds nothing), bound to
    // the table, with the document's lines to edit. Waits for the till's
    // catalogue when it is still loading.
    static void openOrder(TillPage& till, const QString& tableId, const Invoice& invoice);
};

}  // namespace orvo
