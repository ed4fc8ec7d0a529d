// Registers the contact pages with the main window at start-up: the
// contacts page (logical page "contacts"), the details
// page ("/contact_details", arguments "contactId" and "initialTabIndex") and
// the form ("/add_contact", argument "contactId" to edit).
#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace orvo {

class ContactChatRoad;

// What the contact pages need from other features.
struct ContactPorts {
    // A contact's user name to an open conversation ("Message").
    std::shared_ptr<ContactChatRoad> chatRoad;
    // A deleted contact is no customer of the till's active cart tab any more.
    std::function<void(const QString& contactId)> forgetCustomer;
};

void registerContactPages(const ContactPorts& ports);

}  // namespace orvo
