// Registers the contact pages with the main window at start-up: the
// contacts page (logical page "contacts"), the details
// page ("/contact_details", arguments "contactId" and "initialTabIndex") and
// the form ("/add_contact", argument "contactId" to edit).
#pragma once

#include "app/utils/required.h"

#include <QString>

namespace orvo {

class AppDatabase;
class ContactChatRoad;

// What the contact pages need from other features.
struct ContactPorts {
    // The signed-in user's file, open by the time a page is made.
    Required<AppDatabase&()> database;
    // A contact's user name to an open conversation ("Message").
    RequiredShared<ContactChatRoad> chatRoad;
    // A deleted contact is no customer of the till's active cart tab any more.
    Required<void(const QString& contactId)> forgetCustomer;
};

void registerContactPages(const ContactPorts& ports);

}  // namespace orvo
