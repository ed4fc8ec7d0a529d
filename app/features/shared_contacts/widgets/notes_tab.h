// The Notes tab of a details page (a contact's, a student's): every note of
// the record shown with a search box that filters and highlights, add, edit
// and delete through the note editor, attachment chips, the all-attachments
// dialog and the notes dialog. What it lists comes from a NotesSource bound
// to the record; the list reads no attachment contents, which are read when
// one is opened, saved or edited. UI thread; owned by the page.
#pragma once

#include "app/features/shared_contacts/widgets/contact_prompts.h"
#include "app/features/shared_contacts/widgets/notes_source.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QDialog;
class QLineEdit;

namespace orvo {

// The English and Arabic texts that differ between the pages using the tab.
struct NotesTabTexts {
    using Pair = std::pair<const char*, const char*>;
    Pair title{"Notes", "الملاحظات"};
    Pair editTitle{"Edit", "تعديل"};
    Pair addFirst{"Add first note", "إضافة أول ملاحظة"};
    // The header's add button carries its "Add Note" label, not the icon alone.
    bool labelledAdd = false;
};

class NotesTab : public QWidget {
    Q_OBJECT
public:
    NotesTab(std::shared_ptr<ContactPrompts> prompts, NotesTabTexts texts, QWidget* parent = nullptr);
    ~NotesTab() override;

    [[nodiscard]] bool isLoading() const { return loading_; }
    [[nodiscard]] int noteCount() const { return int(notes_.size()); }
    [[nodiscard]] const std::vector<NoteListing>& notes() const { return notes_; }
    [[nodiscard]] std::vector<NoteListing> shownNotes() const;
    [[nodiscard]] QLineEdit* searchBox() const { return search_; }
    void setSearchQuery(const QString& query);

    void loadNotes();
    void showAddNoteDialog();
    void showEditNoteDialog(const NoteListing& note);
    void deleteNote(const NoteListing& note);
    void showAllAttachments();
    // Opens the details dialog of one attachment, reading its contents.
    void showAttachment(qint64 noteId, int index);

    // Every note as it is now, without search, under "Notes" and `subtitle`.
    // A change made from it closes it and opens it again afterwards.
    void showNotesDialog(const QString& subtitle);
    [[nodiscard]] QDialog* notesDialog() const;

signals:
    void notesChanged();

protected:
    // Another record (none: nothing to list): the list empties, the search
    // clears, a load starts.
    void setSource(std::unique_ptr<NotesSource> source);

private:
    void rebuild();
    void fillNotesDialog(QDialog* dialog);
    QWidget* buildCard(const NoteListing& note, QWidget* parent, const QString& query, bool inDialog);
    QWidget* emptyState(QWidget* parent, char16_t icon, const QString& message, bool offerAdd);
    // Closes the notes dialog around `work`, which calls its argument when
    // done, and opens the dialog again then.
    void aroundNotesDialog(const std::function<void(std::function<void()>)>& work);
    void addNote(std::function<void()> done);
    void editNote(const NoteListing& note, std::function<void()> done);

    [[nodiscard]] static QString text(const NotesTabTexts::Pair& pair);

    std::shared_ptr<ContactPrompts> prompts_;
    NotesTabTexts texts_;
    std::unique_ptr<NotesSource> source_;
    std::vector<NoteListing> notes_;
    bool loading_ = true;
    QString query_;
    int generation_ = 0;
    QLineEdit* search_ = nullptr;
    QWidget* searchRow_ = nullptr;
    QWidget* body_ = nullptr;
    QPointer<QDialog> dialog_;
    QString dialogSubtitle_;
};

}  // namespace orvo
