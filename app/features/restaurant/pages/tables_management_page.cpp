#include "app/features/restaurant/pages/tables_management_page.h"

namespace orvo {

namespace {

TablesManagementOptions pageOptions(QHash<QString, int> counts)
{
    TablesManagementOptions options;
    options.openTabCounts = std::move(counts);
    return options;
}

}  // namespace

TablesManagementPage::TablesManagementPage(AppDatabase& db, QHash<QString, int> openTabCounts, QWidget* parent)
    : TablesManagementContent(db, pageOptions(std::move(openTabCounts)), parent)
{
}

}  // namespace orvo
