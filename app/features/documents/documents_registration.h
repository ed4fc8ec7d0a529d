// Registers the document pages with the main window at start-up: the
// details page of one stored document ("/invoice_details", argument
// "invoiceId"; alone on its route, without a list).
#pragma once

namespace orvo {

void registerDocumentPages();

}  // namespace orvo
