#include "app/features/restaurant/tables_registration.h"

#include "app/data/app_database.h"
#include "app/features/restaurant/pages/tables_management_page.h"
#include "app/pages/page_registry.h"

namespace orvo {

void registerTablesPages()
{
    PageRegistry::registerLogicalPage(QStringLiteral("tables"), LogicalPage{[](HomeController&) -> QWidget* {
        return new TablesManagementPage(AppDatabase::getInstance());
    }});
}

}  // namespace orvo
