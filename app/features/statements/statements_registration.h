// Registers the contact statement page as the route "/contact_statement".
// Arguments: "contactId" (text, required); optional "onBack" holding a
// std::function<void()> and "onInvoiceTap" holding a
// std::function<void(const Invoice&, const std::vector<Invoice>&, int)>.
#pragma once

namespace orvo {

void registerStatementsPages();

}  // namespace orvo
