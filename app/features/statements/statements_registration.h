// Registers the contact statement page as the route "/contact_statement".
// Arguments: "contactId" (text, required); optional "onBack" holding a
// std::function<void()> and "onInvoiceTap" holding a
// std::function<void(const Invoice&, const std::vector<Invoice>&, int)>.
#pragma once

#include "app/utils/required.h"

namespace orvo {

class AppDatabase;

// What the statement pages read.
struct StatementsPorts {
    // The signed-in user's file, open by the time a page is made.
    Required<AppDatabase&()> database;
};

void registerStatementsPages(const StatementsPorts& ports);

}  // namespace orvo
