// Registers the contact pages with the main window at start-up: the
// contacts page (logical page "contacts"), the details
// page ("/contact_details", arguments "contactId" and "initialTabIndex") and
// the form ("/add_contact", argument "contactId" to edit).
#pragma once

namespace orvo {

void registerContactPages();

}  // namespace orvo
