/*
 * Supplies one contact's notes to the shared NotesTab. setContactId() wraps the database and the
 * id in a ContactNotesSource and gives it to the base, whose reads and writes then pass through
 * that adapter. Calls that touch notes each build a short-lived ContactNotesService, so the source
 * holds no notes itself.
 */
#include "app/features/contacts/widgets/contact_notes_tab.h"

#include "app/data/app_database.h"
#include "app/features/contacts/services/contact_notes_service.h"

namespace orvo {

namespace {

class ContactNotesSource : public NotesSource {
public:
    ContactNotesSource(AppDatabase& db, QString contactId) : db_(db), contactId_(std::move(contactId)) {}

    [[nodiscard]] std::vector<NoteListing> listNotes() const override
    {
        return toNoteListings(ContactNotesService(db_).getNotesByContactId(contactId_));
    }
    void addNote(const QString& note, const std::optional<QString>& author, const NoteAttachmentLists& attachments) override
    {
        ContactNotesService(db_).addNote(contactId_, author, note, attachments);
    }
    void updateNote(qint64 noteId, const QString& note, const NoteAttachmentLists& attachments) override
    {
        ContactNotesService(db_).updateNote(noteId, note, attachments);
    }
    void deleteNote(qint64 noteId) override { ContactNotesService(db_).deleteNote(noteId); }
    [[nodiscard]] NoteAttachments loadAttachments(qint64 noteId, const QString& logLine) const override
    {
        return ContactNotesService(db_).loadAttachments(noteId, logLine);
    }
    [[nodiscard]] QFuture<void> whenDurable() const override { return db_.connection().whenDurable(); }

private:
    // Held by reference, so the database must outlive the source.
    AppDatabase& db_;
    QString contactId_;
};

}  // namespace

ContactNotesTab::ContactNotesTab(AppDatabase& db, std::shared_ptr<ContactPrompts> prompts, QWidget* parent)
    : NotesTab(std::move(prompts), {}, parent), db_(db)
{
}

void ContactNotesTab::setContactId(const std::optional<QString>& contactId)
{
    // A source is tied to one id, so another contact needs a new one. Without an id the base gets
    // a null source.
    setSource(contactId ? std::make_unique<ContactNotesSource>(db_, *contactId) : nullptr);
}

}  // namespace orvo
