// Makes the transfer orders page reachable as the logical page "transfer_orders".
#pragma once

#include "app/features/warehouse/warehouse_registration.h"

namespace orvo {
void registerTransferPages(const WarehousePorts& ports);
}
