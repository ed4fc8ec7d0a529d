#include "app/features/restaurant/tables_registration.h"

#include "app/data/app_database.h"
#include "app/features/restaurant/pages/tables_management_page.h"
#include "app/models/invoice.h"
#include "app/pages/home_controller.h"
#include "app/pages/page_registry.h"

#include <QPointer>

namespace orvo {

void registerTablesPages(const TablesPorts& ports)
{
    // The till is registered before this module: each till made from now on
    // gets its "Manage" link to the tables page.
    ports.till.linkManage();
    const auto database = ports.database;
    const TablesTillPorts till = ports.till;
    const RestaurantTableSettingsService* settings = &ports.tableSettings;
    const auto displayOn = ports.orderDisplayOn.function();
    const auto openDisplay = ports.openOrderDisplay.function();
    const auto makePage = [database, till, settings, displayOn, openDisplay](HomeController& home) -> QWidget* {
        QPointer<HomeController> controller(&home);
        return new TablesManagementPage(
            database(), *settings,
            // Outside the split view the till is gone while this page shows: its stored tabs count.
            till.tabCounts.function(),
            [controller, open = till.openOrder](const QString& tableId, const Invoice& invoice) {
                if (controller) open(*controller, tableId, invoice);
            },
            // Where the floor's orders are served, the kitchen's display opens too.
            displayOn() ? openDisplay : std::function<void(QWidget*)>());
    };
    PageRegistry::registerLogicalPage(pageKeys::tables, LogicalPage{makePage});
}

}  // namespace orvo
