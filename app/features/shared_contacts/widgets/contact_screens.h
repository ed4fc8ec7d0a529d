// The contact screens other features show inside their own: a contact's
// details page and the form for a new contact. The contacts feature makes
// them; the composition root hands them, as ports, to the features that
// open them (the school's customer profile, the people module's "View
// Contact" and new person), which do not include the contact screens. UI
// thread; a made screen is owned by `parent`.
#pragma once

#include "app/features/shared_contacts/widgets/contact_prompts.h"
#include "app/models/contact.h"

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace orvo {

class AppDatabase;

// What a contact's details page opened by another feature is made with.
struct ContactDetailsRequest {
    Contact contact;
    // Called when the page is left.
    std::function<void()> onClose;
    // Laid over the opener's page rather than shown on its own.
    bool isEmbedded = false;
    // The opener's questions; the real dialogs when none.
    std::shared_ptr<ContactPrompts> prompts;
};

// A contact's details page over the file `db`.
using ContactDetailsScreen = QWidget*(AppDatabase& db, ContactDetailsRequest request, QWidget* parent);
// The form for a new contact over the file `db`: `onClose` gets the saved
// contact, or none when the form is left otherwise.
using NewContactScreen = QWidget*(AppDatabase& db, std::function<void(std::optional<Contact>)> onClose,
                                  QWidget* parent);

}  // namespace orvo
