// The Notes tab of the contact details page: every note of the contact with
// a search box that filters and highlights, add, edit and delete through the
// note editor, attachment chips and the all-attachments dialog. Loads are
// tied to the contact shown; the list reads no attachment contents, which
// are read when one is opened, saved or edited. UI thread; owned by the page.
#pragma once

#include "app/features/contacts/services/contact_notes_service.h"
#include "app/features/contacts/widgets/contact_prompts.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QLineEdit;
class QVBoxLayout;

namespace orvo {

class AppDatabase;

class ContactNotesTab : public QWidget {
    Q_OBJECT
public:
    ContactNotesTab(AppDatabase& db, std::shared_ptr<ContactPrompts> prompts, QWidget* parent = nullptr);

    // Another contact: the list empties, the search clears, a load starts.
    void setContactId(const std::optional<QString>& contactId);
    [[nodiscard]] bool isLoading() const { return loading_; }
    [[nodiscard]] int noteCount() const { return int(notes_.size()); }
    [[nodiscard]] const std::vector<ContactNoteListing>& notes() const { return notes_; }
    [[nodiscard]] std::vector<ContactNoteListing> shownNotes() const;
    [[nodiscard]] QLineEdit* searchBox() const { return search_; }
    void setSearchQuery(const QString& query);

    void loadNotes();
    void showAddNoteDialog();
    void showEditNoteDialog(const ContactNoteListing& note);
    void deleteNote(const ContactNoteListing& note);
    void showAllAttachments();
    // Opens the details dialog of one attachment, reading its contents.
    void showAttachment(qint64 noteId, int index);

signals:
    void notesChanged();

private:
    void rebuild();
    QWidget* buildCard(const ContactNoteListing& note);

    AppDatabase& db_;
    std::shared_ptr<ContactPrompts> prompts_;
    std::optional<QString> contactId_;
    std::vector<ContactNoteListing> notes_;
    bool loading_ = true;
    QString query_;
    int generation_ = 0;
    QLineEdit* search_ = nullptr;
    QWidget* searchRow_ = nullptr;
    QWidget* body_ = nullptr;
};

}  // namespace orvo
