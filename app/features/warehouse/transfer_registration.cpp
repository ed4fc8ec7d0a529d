/*
 * Registers the transfer orders page twice, under a logical key and under a route; either way a
 * new page is built on each call.
 */
#include "app/features/warehouse/transfer_registration.h"

#include "app/data/app_database.h"
#include "app/features/warehouse/pages/transfer_orders_page.h"
#include "app/pages/page_registry.h"

namespace orvo {

void registerTransferPages(const WarehousePorts& ports)
{
    // Copied because the factories outlive this call and its ports reference. The database itself
    // is asked for only when a page is built.
    const auto database = ports.database;
    PageRegistry::registerLogicalPage(
        pageKeys::transferOrders,
        LogicalPage{[database](HomeController&) { return new TransferOrdersPage(database()); }});
    PageRegistry::registerPage(routes::transferOrders,
                               [database](const QVariantMap&) { return new TransferOrdersPage(database()); });
}

}  // namespace orvo
