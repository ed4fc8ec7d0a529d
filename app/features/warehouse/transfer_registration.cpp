#include "app/features/warehouse/transfer_registration.h"

#include "app/data/app_database.h"
#include "app/features/warehouse/pages/transfer_orders_page.h"
#include "app/pages/page_registry.h"

namespace orvo {

void registerTransferPages()
{
    PageRegistry::registerLogicalPage(
        pageKeys::transferOrders,
        LogicalPage{[](HomeController&) { return new TransferOrdersPage(AppDatabase::getInstance()); }});
    PageRegistry::registerPage(routes::transferOrders,
                               [](const QVariantMap&) { return new TransferOrdersPage(AppDatabase::getInstance()); });
}

}  // namespace orvo
