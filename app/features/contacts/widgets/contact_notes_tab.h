// The Notes tab of the contact details page, over the contact's notes.
// UI thread; owned by the page.
#pragma once

#include "app/features/shared_contacts/widgets/notes_tab.h"

#include <optional>

namespace orvo {

class AppDatabase;

class ContactNotesTab : public NotesTab {
public:
    ContactNotesTab(AppDatabase& db, std::shared_ptr<ContactPrompts> prompts, QWidget* parent = nullptr);

    // Another contact: the list empties, the search clears, a load starts.
    void setContactId(const std::optional<QString>& contactId);

private:
    AppDatabase& db_;
};

}  // namespace orvo
