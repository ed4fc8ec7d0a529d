// Registers the purchase documents list as the main window's logical page "purchase".
#pragma once

#include "app/utils/required.h"
#include "app/widgets/document_list/document_details_options.h"

namespace orvo {

class AppDatabase;
struct Contact;

// What the purchase list needs from other features.
struct PurchasePorts {
    // The signed-in user's file, open by the time the page is made.
    Required<AppDatabase&()> database;
    // "New Purchase Order" with its vendor chosen: the till opens a purchase order for it.
    Required<void(const Contact&)> startPurchaseOrder;
    // A document's details page, opened over the list.
    Required<MakeDocumentDetails> documentDetails;
};

void registerPurchasePages(const PurchasePorts& ports);

}  // namespace orvo
