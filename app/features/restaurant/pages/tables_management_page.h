// The main window's "tables" page: the tables screen full page, with the
// open cart tabs per table for the chips' badges. UI thread.
#pragma once

#include "app/features/restaurant/pages/tables_management_content.h"

namespace orvo {

class TablesManagementPage : public TablesManagementContent {
    Q_OBJECT
public:
    TablesManagementPage(AppDatabase& db, const RestaurantTableSettingsService& settings,
                         QHash<QString, int> openTabCounts = {}, QWidget* parent = nullptr);
    // The till's tab counts, read at each redraw, the till that takes an
    // order for more items, and the kitchen's order display (none: no button).
    TablesManagementPage(AppDatabase& db, const RestaurantTableSettingsService& settings,
                         std::function<QHash<QString, int>()> openTabCounts,
                         std::function<void(const QString& tableId, const Invoice& invoice)> openInTill,
                         std::function<void(QWidget* from)> openOrderDisplay = {}, QWidget* parent = nullptr);
};

}  // namespace orvo
