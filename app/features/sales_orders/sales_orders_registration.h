// Registers the sales documents list as the main window's logical page "sales".
#pragma once

namespace orvo {

void registerSalesOrdersPages();

}  // namespace orvo
