/*
 * Ties the shared notes tab to one student. setStudentId wraps the database and the student's id
 * in a source and hands it to the base tab, which reaches the notes through it. The source's calls
 * that read or change notes each make a short-lived StudentNotesService, so the source keeps only
 * the database reference and the id.
 */
#include "app/features/nursery/widgets/student_notes_tab.h"

#include "app/data/app_database.h"
#include "app/features/nursery/services/student_notes_service.h"

namespace orvo {

namespace {

// Holds the database by reference, so the database must outlive the source.
class StudentNotesSource : public NotesSource {
public:
    StudentNotesSource(AppDatabase& db, qint64 studentId) : db_(db), studentId_(studentId) {}

    [[nodiscard]] std::vector<NoteListing> listNotes() const override
    {
        return toNoteListings(StudentNotesService(db_).getNoteListingsByStudentId(studentId_));
    }
    void addNote(const QString& note, const std::optional<QString>& author, const NoteAttachmentLists& attachments) override
    {
        StudentNotesService(db_).addNote(studentId_, note, author, attachments);
    }
    // The note id alone picks the note here; studentId_ matters only for listing and adding.
    void updateNote(qint64 noteId, const QString& note, const NoteAttachmentLists& attachments) override
    {
        StudentNotesService(db_).updateNote(noteId, note, attachments);
    }
    void deleteNote(qint64 noteId) override { StudentNotesService(db_).deleteNote(noteId); }
    // The student service logs its own line for contents it cannot decode.
    [[nodiscard]] NoteAttachments loadAttachments(qint64 noteId, const QString&) const override
    {
        return StudentNotesService(db_).loadAttachments(noteId);
    }
    [[nodiscard]] QFuture<void> whenDurable() const override { return db_.connection().whenDurable(); }

private:
    AppDatabase& db_;
    qint64 studentId_;
};

NotesTabTexts studentNotesTexts()
{
    NotesTabTexts texts;
    texts.title = {"Notes", "ملاحظات"};
    texts.editTitle = {"Edit Note", "تعديل الملاحظة"};
    texts.addFirst = {"Add first note", "أضف أول ملاحظة"};
    texts.labelledAdd = true;
    return texts;
}

}  // namespace

StudentNotesTab::StudentNotesTab(AppDatabase& db, std::shared_ptr<ContactPrompts> prompts, QWidget* parent)
    : NotesTab(std::move(prompts), studentNotesTexts(), parent), db_(db)
{
}

void StudentNotesTab::setStudentId(qint64 studentId)
{
    // A source's id is set once in its constructor, so another student means a new source, whose
    // ownership passes to the base tab.
    setSource(std::make_unique<StudentNotesSource>(db_, studentId));
}

}  // namespace orvo
