// Registers the document pages with the main window at start-up: the
// details page of one stored document ("/invoice_details", argument
// "invoiceId"; alone on its route, without a list).
#pragma once

#include "app/utils/required.h"

namespace orvo {

class AppDatabase;
struct Invoice;

// What the document pages need from other features.
struct DocumentPorts {
    // The signed-in user's file, open by the time the page is made.
    Required<AppDatabase&()> database;
    // "Edit Quotation": the till takes the quotation into a cart tab.
    Required<void(const Invoice&)> editQuotation;
};

void registerDocumentPages(const DocumentPorts& ports);

}  // namespace orvo
