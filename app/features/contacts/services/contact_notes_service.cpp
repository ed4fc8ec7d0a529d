/*
 * Writes, lists and soft-deletes the notes of a contact, and fetches the attachments of one note
 * on request. Adding and updating run the same two checks, requireText and packChecked, before any
 * SQL, so rejected input leaves the table untouched. The listing decodes names only, while
 * loadAttachments hands the stored columns to NoteAttachmentCodec, which also packs them on the
 * way in. The listing and the writes log a std::exception and throw it on, so the caller still has
 * to handle it.
 */
#include "app/features/contacts/services/contact_notes_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service/model_conversions.h"
#include "base/sqlite/connection.h"
#include "app/models/business_rule_error.h"

namespace orvo {

namespace {

qint64 nowSecs() { return QDateTime::currentSecsSinceEpoch(); }

// Keeps SQL NULL apart from an empty text: NULL becomes nullopt, an empty text stays a value.
std::optional<QString> optionalText(const sql::SqlValue& v)
{
    if (v.isNull()) return std::nullopt;
    return v.text();
}

}  // namespace

// Returns the trimmed text, and that is what gets stored. A note of spaces or line breaks only is
// refused as empty.
QString ContactNotesService::requireText(const QString& note)
{
    const QString trimmed = note.trimmed();
    if (trimmed.isEmpty()) throw BusinessRuleError(QStringLiteral("Note cannot be empty"));
    return trimmed;
}

// Returns nullopt when names or data are missing or empty, which is no error: addNote then stores
// NULL columns, and updateNote decides between clearing and keeping. The length check has to come
// before the loop, because the loop uses one index for both lists.
std::optional<PackedAttachments> ContactNotesService::packChecked(const NoteAttachmentLists& a)
{
    if (!a.names || !a.data || a.names->isEmpty() || a.data->isEmpty()) return std::nullopt;
    if (a.names->size() != a.data->size())
        throw BusinessRuleError(QStringLiteral("Attachment names and data lists must have the same length"));
    for (qsizetype i = 0; i < a.data->size(); ++i) {
        // The limit is inclusive: a size of 10 * 1024 * 1024 = 10485760 passes, 10485761 is
        // refused. One file too large rejects the whole call.
        if (a.data->at(i).size() > kMaxAttachmentBytes)
            throw BusinessRuleError(QStringLiteral("Attachment \"%1\" exceeds 10MB limit").arg(a.names->at(i)));
    }
    return NoteAttachmentCodec::pack(*a.names, *a.data, a.types);
}

std::vector<ContactNoteListing> ContactNotesService::getNotesByContactId(const QString& contactId) const
{
    try {
        // The contents column is only tested for presence: typeof() reads the
        // record header. The types column is stored after the contents, so
        // reading it would walk their overflow pages; the list takes each
        // type from the file name, the stored one comes with the contents.
        const auto rows = db_.connection().query(
            "SELECT id, contact_id, note, created_at, created_by, attachment_names, "
            "typeof(attachment_data) <> 'null' AS has_data FROM contact_notes "
            "WHERE contact_id = ? AND deleted_at IS NULL ORDER BY created_at DESC, id DESC",
            {contactId});
        std::vector<ContactNoteListing> notes;
        notes.reserve(rows.size());
        const QString logLine = QStringLiteral("Error parsing note attachments");
        for (const auto& row : rows) {
            ContactNoteListing n;
            n.id = row.valueAt(0).integer();
            n.contactId = row.valueAt(1).text();
            n.note = row.valueAt(2).text();
            // The column holds whole seconds, as nowSecs() writes them. Two notes added within the
            // same second therefore tie on created_at, and the query's second sort key puts the
            // higher id first.
            n.createdAt = QDateTime::fromSecsSinceEpoch(row.valueAt(3).integer());
            n.createdBy = optionalText(row.valueAt(4));
            const auto names = optionalText(row.valueAt(5));
            // Both columns must be filled: names whose contents are NULL are not listed, so no
            // chip appears for a file that cannot be opened.
            if (names && !names->isEmpty() && row.valueAt(6).integer() != 0) {
                if (auto decoded = NoteAttachmentCodec::decodeTextArray(*names)) {
                    n.attachmentNames = *decoded;
                    for (const QString& name : *decoded) n.attachmentTypes << NoteAttachmentCodec::typeForName(name);
                } else {
                    // Names that cannot be decoded cost the note its chips only; the note is still
                    // listed with its text and the loop goes on.
                    AppLogger::e(logLine, QStringLiteral("the attachment names are not a JSON list of texts"));
                }
            }
            notes.push_back(std::move(n));
        }
        AppLogger::d(QStringLiteral("Retrieved %1 notes for contact %2").arg(notes.size()).arg(contactId));
        return notes;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting notes for contact %1").arg(contactId), error);
        throw;
    }
}

qint64 ContactNotesService::addNote(const QString& contactId, const std::optional<QString>& author,
                                    const QString& note, const NoteAttachmentLists& attachments)
{
    try {
        const QString text = requireText(note);
        AppLogger::i(QStringLiteral("Adding note for contact %1").arg(contactId));
        const auto packed = packChecked(attachments);
        // One reading of the clock fills both created_at and updated_at, so a new note starts with
        // the two equal.
        const qint64 now = nowSecs();
        db_.connection().execute(
            "INSERT INTO contact_notes (contact_id, note, created_by, attachment_names, attachment_data, "
            "attachment_types, created_at, updated_at, is_pushed) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0)",
            {contactId, text, author ? sql::SqlValue(*author) : sql::SqlValue(),
             packed ? sql::SqlValue(packed->names) : sql::SqlValue(),
             packed ? sql::SqlValue(packed->data) : sql::SqlValue(),
             packed ? sql::SqlValue(packed->types) : sql::SqlValue(), now, now});
        // Has to follow the INSERT directly on the same connection; another insert in between
        // would change the id returned.
        const qint64 id = db_.connection().lastInsertRowId();
        AppLogger::i(QStringLiteral("Successfully added note with ID: %1").arg(id));
        return id;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error adding note for contact %1").arg(contactId), error);
        throw;
    }
}

void ContactNotesService::updateNote(qint64 noteId, const QString& note, const NoteAttachmentLists& attachments)
{
    try {
        const QString text = requireText(note);
        AppLogger::i(QStringLiteral("Updating note %1").arg(noteId));
        const auto packed = packChecked(attachments);
        const qint64 now = nowSecs();
        int changed = 0;
        // Three cases. Names ["a.pdf"] with one content replace all three attachment columns. An
        // empty names list sets them to NULL. Names not given, or names given without contents,
        // leave them as they are and change the text only. packChecked returns nullopt for both of
        // the last two, so the names pointer has to be tested again to tell them apart.
        if (packed) {
            changed = db_.connection().execute(
                "UPDATE contact_notes SET note = ?, attachment_names = ?, attachment_data = ?, "
                "attachment_types = ?, updated_at = ?, is_pushed = 0 WHERE id = ? AND deleted_at IS NULL",
                {text, packed->names, packed->data, packed->types, now, noteId});
        } else if (attachments.names && attachments.names->isEmpty()) {
            changed = db_.connection().execute(
                "UPDATE contact_notes SET note = ?, attachment_names = NULL, attachment_data = NULL, "
                "attachment_types = NULL, updated_at = ?, is_pushed = 0 WHERE id = ? AND deleted_at IS NULL",
                {text, now, noteId});
        } else {
            changed = db_.connection().execute(
                "UPDATE contact_notes SET note = ?, updated_at = ?, is_pushed = 0 WHERE id = ? AND deleted_at IS NULL",
                {text, now, noteId});
        }
        // A note deleted meanwhile (here or on another device) keeps no edit:
        // saying it was saved would lose the text without a trace.
        if (changed == 0) throw BusinessRuleError(QStringLiteral("This note no longer exists"));
        AppLogger::i(QStringLiteral("Successfully updated note %1").arg(noteId));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error updating note %1").arg(noteId), error);
        throw;
    }
}

// The statement does not test deleted_at, so deleting a note again moves its deletion time
// forward. An id that matches no row changes nothing and raises no error.
void ContactNotesService::deleteNote(qint64 noteId)
{
    try {
        AppLogger::i(QStringLiteral("Deleting note %1").arg(noteId));
        const qint64 now = nowSecs();
        db_.connection().execute(
            "UPDATE contact_notes SET deleted_at = ?, updated_at = ?, is_pushed = 0 WHERE id = ?", {now, now, noteId});
        AppLogger::i(QStringLiteral("Successfully deleted note %1").arg(noteId));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error deleting note %1").arg(noteId), error);
        throw;
    }
}

// Does not filter on deleted_at, so the attachments of a soft-deleted note can still be read. An
// unknown id gives an empty result. logLine is passed on to the decoder, and an exception from the
// query reaches the caller without being logged here.
NoteAttachments ContactNotesService::loadAttachments(qint64 noteId, const QString& logLine) const
{
    const auto rows = db_.connection().query(
        "SELECT attachment_names, attachment_data, attachment_types FROM contact_notes WHERE id = ?", {noteId});
    if (rows.empty()) return {};
    const auto& row = rows.front();
    return NoteAttachmentCodec::decode(optionalText(row.valueAt(0)), optionalText(row.valueAt(1)),
                                       optionalText(row.valueAt(2)), logLine);
}

}  // namespace orvo
