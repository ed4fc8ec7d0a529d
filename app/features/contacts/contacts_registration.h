// Registers the contact pages with the main window at start-up: the
// contacts page (logical page "contacts"), the details
// page ("/contact_details", arguments "contactId" and "initialTabIndex") and
// the form ("/add_contact", argument "contactId" to edit); and makes the
// contact screens other features open, which the root hands them.
#pragma once

#include "app/features/contacts/services/contact_attendance_port.h"
#include "app/features/shared_contacts/services/supabase_user_service.h"
#include "app/features/shared_contacts/widgets/contact_screens.h"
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
    // The remote directory a new contact's user name is looked up in.
    SupabaseUserService users;
    // The contacts' attendance figures and a group event's members.
    RequiredShared<const ContactAttendancePort> attendance;
};

void registerContactPages(const ContactPorts& ports);

// A contact's details page for another feature (a ContactDetailsScreen).
[[nodiscard]] QWidget* makeContactDetailsScreen(const ContactAttendance& attendance, AppDatabase& db,
                                                ContactDetailsRequest request, QWidget* parent);
// The form for a new contact for another feature (a NewContactScreen, once
// given the directory its user name is looked up in).
[[nodiscard]] QWidget* makeNewContactScreen(AppDatabase& db, const SupabaseUserService& users,
                                            std::function<void(std::optional<Contact>)> onClose, QWidget* parent);

}  // namespace orvo
