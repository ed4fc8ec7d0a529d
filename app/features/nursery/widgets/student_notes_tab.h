// The Notes tab of the student details page: every note of the student with
// a search box that filters and highlights, add, edit and delete through the
// note editor, attachment chips and the all-attachments dialog. Loads are
// tied to the student shown; the list reads no attachment contents, which
// are read when one is opened, saved or edited. UI thread; owned by the page.
#pragma once

#include "app/features/nursery/services/student_notes_service.h"
#include "app/features/contacts/widgets/contact_prompts.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QLineEdit;
class QVBoxLayout;

namespace orvo {

class AppDatabase;

class StudentNotesTab : public QWidget {
    Q_OBJECT
public:
    StudentNotesTab(AppDatabase& db, std::shared_ptr<ContactPrompts> prompts, QWidget* parent = nullptr);

    // Another student: the list empties, the search clears, a load starts.
    void setStudentId(qint64 studentId);
    [[nodiscard]] bool isLoading() const { return loading_; }
    [[nodiscard]] int noteCount() const { return int(notes_.size()); }
    [[nodiscard]] const std::vector<StudentNoteListing>& notes() const { return notes_; }
    [[nodiscard]] std::vector<StudentNoteListing> shownNotes() const;
    [[nodiscard]] QLineEdit* searchBox() const { return search_; }
    void setSearchQuery(const QString& query);

    void loadNotes();
    void showAddNoteDialog();
    void showEditNoteDialog(const StudentNoteListing& note);
    void deleteNote(const StudentNoteListing& note);
    void showAllAttachments();
    // Opens the details dialog of one attachment, reading its contents.
    void showAttachment(qint64 noteId, int index);

signals:
    void notesChanged();

private:
    void rebuild();
    QWidget* buildCard(const StudentNoteListing& note);

    AppDatabase& db_;
    std::shared_ptr<ContactPrompts> prompts_;
    std::optional<qint64> studentId_;
    std::vector<StudentNoteListing> notes_;
    bool loading_ = true;
    QString query_;
    int generation_ = 0;
    QLineEdit* search_ = nullptr;
    QWidget* searchRow_ = nullptr;
    QWidget* body_ = nullptr;
};

}  // namespace orvo
