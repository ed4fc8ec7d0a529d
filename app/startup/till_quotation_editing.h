// "Edit" on a quotation, wherever it is offered (the sales list, the document
// page): the main window shows the till, and the quotation is loaded into a
// cart tab of its own for editing (the cart being rung up stays). Saving the
// tab later rewrites the quotation in place. UI thread.
#pragma once

namespace orvo {

struct Invoice;

void editQuotationInTill(const Invoice& quotation);

}  // namespace orvo
