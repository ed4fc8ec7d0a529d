// The main window's "tables" page: the tables screen full page, with the
// open cart tabs per table for the chips' badges. UI thread.
#pragma once

#include "app/features/restaurant/pages/tables_management_content.h"

namespace orvo {

class TablesManagementPage : public TablesManagementContent {
    Q_OBJECT
public:
    explicit TablesManagementPage(AppDatabase& db, QHash<QString, int> openTabCounts = {}, QWidget* parent = nullptr);
};

}  // namespace orvo
