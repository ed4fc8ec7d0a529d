// Makes the transfer orders page reachable as the logical page "transfer_orders".
#pragma once

namespace orvo {
void registerTransferPages();
}
