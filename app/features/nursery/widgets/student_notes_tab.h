// The Notes tab of the student details page, over the student's notes, with
// the notes dialog its Notes figure opens. UI thread; owned by the page.
#pragma once

#include "app/features/shared_contacts/widgets/notes_tab.h"

namespace orvo {

class AppDatabase;

class StudentNotesTab : public NotesTab {
public:
    StudentNotesTab(AppDatabase& db, std::shared_ptr<ContactPrompts> prompts, QWidget* parent = nullptr);

    // Another student: the list empties, the search clears, a load starts.
    void setStudentId(qint64 studentId);

private:
    AppDatabase& db_;
};

}  // namespace orvo
