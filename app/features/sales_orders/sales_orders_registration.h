// Registers the sales documents list as the main window's logical page "sales".
#pragma once

#include "app/utils/required.h"
#include "app/widgets/document_list/document_details_options.h"

namespace orvo {

class AppDatabase;
struct Invoice;

// What the sales documents list needs from other features.
struct SalesOrdersPorts {
    // "Edit" on an open quotation: the till takes it into a cart tab.
    Required<void(const Invoice&)> editQuotation;
    // The signed-in user's file, when a list is made.
    Required<AppDatabase&()> database;
    // Whether the online shop's documents are offered.
    Required<bool()> ecommerceEnabled;
    // A document's details page, opened over the list.
    Required<MakeDocumentDetails> documentDetails;
};

void registerSalesOrdersPages(const SalesOrdersPorts& ports);

}  // namespace orvo
