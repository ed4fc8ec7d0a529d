#include "app/startup/till_table_order.h"

#include "app/features/restaurant/pages/till_tables_link.h"
#include "app/models/invoice.h"
#include "app/startup/shown_till.h"

namespace orvo {

void openTableOrderInTill(const QString& tableId, const Invoice& invoice)
{
    onShownTill("A table's order cannot be opened", [tableId, invoice](TillPage& till) {
        TillTablesLink::openOrder(till, tableId, invoice);
    });
}

}  // namespace orvo
