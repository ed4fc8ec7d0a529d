// Registers the sales documents list as the main window's logical page "sales".
#pragma once

#include "app/utils/required.h"

namespace orvo {

struct Invoice;

// What the sales documents list needs from other features.
struct SalesOrdersPorts {
    // "Edit" on an open quotation: the till takes it into a cart tab.
    Required<void(const Invoice&)> editQuotation;
};

void registerSalesOrdersPages(const SalesOrdersPorts& ports);

}  // namespace orvo
