// Registers the school pages with the main window at start-up: the event
// editor ("/create_event", argument "eventId" to edit), which leaves the
// navigator with the saved event's id.
#pragma once

#include "app/features/shared_contacts/widgets/contact_screens.h"
#include "app/features/nursery/pages/parent_contact_pick.h"
#include "app/utils/required.h"
#include "app/widgets/document_list/document_details_options.h"

#include <QList>
#include <QVariantMap>

namespace orvo {

class AppDatabase;
class ContactChatRoad;

// What the school pages need from other features.
struct NurseryPorts {
    // A student's parent or guardian to an open conversation ("Message").
    RequiredShared<ContactChatRoad> chatRoad;
    // The signed-in user's file, open by the time a page is made.
    Required<AppDatabase&()> database;
    // Blocking, asked on a worker: whether the signed-in user is the
    // business's main user, and the business's accounts.
    Required<bool()> isMainUser;
    Required<QList<QVariantMap>()> businessUsers;
    // Whether a module is switched on (the subjects an event can add).
    Required<bool(const QString&)> featureOn;
    // A statement document's details page, over the students page.
    Required<MakeDocumentDetails> documentDetails;
    // A parent's contact details page ("View Customer Profile" on a student's page).
    Required<ContactDetailsScreen> contactDetails;
    // "Link Contact" on a student's parent tab: the till's customer picker.
    Required<ParentContactPickSignature> pickParentContact;
};

void registerNurseryPages(const NurseryPorts& ports);

}  // namespace orvo
