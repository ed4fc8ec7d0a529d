// Registers the document pages with the main window at start-up: the
// details page of one stored document ("/invoice_details", argument
// "invoiceId"; alone on its route, without a list).
#pragma once

#include "app/utils/required.h"
#include "app/widgets/document_list/document_details_options.h"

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

// The details page as the lists and panels of other features embed it: what
// their `MakeDocumentDetails` port is bound to in the composition root.
[[nodiscard]] QWidget* makeDocumentDetailsPage(AppDatabase& db, InvoiceDetailsOptions options, QWidget* parent);

}  // namespace orvo
