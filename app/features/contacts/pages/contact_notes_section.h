// The notes section at the foot of the contacts side panel: the selected
// contact's three newest notes with their author, time, text and attachment
// chips, the number of notes, "Add" through the note editor, and "View All
// (+n)" when there are more (the page opens the contact's Notes tab). The
// last list of each contact is kept while the section lives, so a contact
// selected again shows its count and footer while its notes are read again.
// Reads the signed-in business file on the UI thread, queued after the
// selection. UI thread; owned by the side panel.
#pragma once

#include "app/features/contacts/services/contact_notes_service.h"
#include "app/features/shared_contacts/widgets/contact_prompts.h"

#include <QFrame>
#include <QHash>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace orvo {

class AppDatabase;

class ContactNotesSection : public QFrame {
    Q_OBJECT
public:
    static constexpr int kShownNotes = 3;

    // Reads and writes the notes in `db`; without one there are none.
    ContactNotesSection(AppDatabase* db, std::shared_ptr<ContactPrompts> prompts, QWidget* parent = nullptr);

    // Another selection (none: nothing to show): the notes are read afresh.
    void showContact(const std::optional<QString>& contactId);
    void loadNotes();
    void showAddNoteDialog();
    // Opens the details dialog of one attachment of a note, reading its contents.
    void showAttachment(qint64 noteId, int index);

    [[nodiscard]] bool isLoading() const { return loading_; }
    // The list last read for the contact shown, newest first.
    [[nodiscard]] std::vector<ContactNoteListing> notes() const;
    [[nodiscard]] int shownItems() const;
    [[nodiscard]] QPushButton* addButton() const { return add_; }
    [[nodiscard]] QPushButton* viewAllButton() const { return viewAll_; }
    [[nodiscard]] QLabel* countBadge() const { return count_; }

signals:
    void viewAllRequested();

private:
    void rebuild();
    QWidget* buildItem(const ContactNoteListing& note, QWidget* parent);

    std::shared_ptr<ContactPrompts> prompts_;
    AppDatabase* db_ = nullptr;
    std::optional<QString> contactId_;
    QHash<QString, std::vector<ContactNoteListing>> byContact_;
    bool loading_ = false;
    quint64 generation_ = 0;
    QLabel* count_ = nullptr;
    QPushButton* add_ = nullptr;
    QWidget* body_ = nullptr;
    QWidget* footer_ = nullptr;
    QPushButton* viewAll_ = nullptr;
};

}  // namespace orvo
