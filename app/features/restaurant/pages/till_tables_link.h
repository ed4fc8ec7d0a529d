// The open cart tabs per table, the badges on the tables page: counted from
// the till's tabs or from those it stored. The root ties the page to the till
// with them (app/startup/till_table_order.cpp). UI thread.
#pragma once

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace orvo {

class AppDatabase;

class TillTablesLink {
public:
    // One count per cart tab bound to a table, from the table of each open tab
    // (none for a tab bound to no table).
    [[nodiscard]] static QHash<QString, int> openTabCounts(const std::vector<std::optional<QString>>& tabTables);
    // The same from the tabs the till stored when it closed (no till is made
    // while the main window shows another page); empty when they cannot be read.
    [[nodiscard]] static QHash<QString, int> storedTabCounts(AppDatabase& db);
};

}  // namespace orvo
