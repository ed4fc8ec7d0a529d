// Where the invoice pull finds its values in the rows it reads from the server.
#pragma once

#include "app/services/sync/invoice_sync_columns.h"

namespace orvo::invoice_pull {

// Layout of a pulled document row: id, customer_id, warehouse_id, original_invoice_id, updated_at, the shared
// columns, then the change mark, confirmed_sales_order_id, subscription_id and order_number.
inline constexpr int kInvoiceShared = 5;
inline int markColumn()
{
    return kInvoiceShared + int(invoice_columns::invoiceColumns().size());
}

// Layout of a pulled line: id, product_id, warehouse_id, updated_at, the probed columns, invoice_id.
inline constexpr int kLineShared = 4;

}  // namespace orvo::invoice_pull
