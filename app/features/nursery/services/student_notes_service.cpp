/*
 * Stores and reads student notes whose attachments sit in three parallel columns of the same row.
 * Lists for display come from getNoteListingsByStudentId, which leaves the contents out, and
 * loadAttachments fetches them for a single note. Adding and editing check the text first, then
 * the attachments, and only then fill a companion row and run the query, so rejected input changes
 * nothing. Editing and deleting turn a query that found no row into a BusinessRuleError.
 */
#include "app/features/nursery/services/student_notes_service.h"

#include "app/features/nursery/services/logged_calls.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/queries/school_queries.h"
#include "app/models/business_rule_error.h"

namespace orvo {

namespace {

// Returns the trimmed text, and that is what gets stored: "  Fever \n" becomes "Fever", and a text
// of spaces alone throws.
QString requireNoteText(const QString& note)
{
    const QString trimmed = note.trimmed();
    if (trimmed.isEmpty()) throw BusinessRuleError(QStringLiteral("Note cannot be empty"));
    return trimmed;
}

// Gives nullopt when there is nothing to pack, which addNote and updateNote read differently: no
// attachments for a new note, but not necessarily a removal for an existing one. The empty test
// comes before the length test, so two names with an empty data list give nullopt, while two names
// with one file throw.
std::optional<PackedAttachments> checkedAttachments(const NoteAttachmentLists& a)
{
    if (!a.names || !a.data || a.names->isEmpty() || a.data->isEmpty()) return std::nullopt;
    if (a.names->size() != a.data->size())
        throw BusinessRuleError(QStringLiteral("Attachment names and data lists must have the same length"));
    for (qsizetype i = 0; i < a.data->size(); ++i) {
        // Measures each file as given, before packing. The limit is 10 * 1024 * 1024 = 10485760
        // bytes: a file of exactly that size passes and one byte more throws.
        if (a.data->at(i).size() > StudentNotesService::kMaxAttachmentBytes)
            throw BusinessRuleError(QStringLiteral("Attachment \"%1\" exceeds 10MB limit").arg(a.names->at(i)));
    }
    return NoteAttachmentCodec::pack(*a.names, *a.data, a.types);
}

// Called inside the logFailure lambdas, so the error is logged like any other and the success
// message after the call is not reached.
void missingNote(qint64 id)
{
    throw BusinessRuleError(QStringLiteral("No note found with ID: %1").arg(id));
}

}  // namespace

std::vector<db::StudentNote> StudentNotesService::getNotesByStudentId(qint64 studentId) const
{
    return logFailure(QStringLiteral("Error getting notes for student %1").arg(studentId), [&] {
        auto notes = SchoolQueries(db_).getNotesByStudentId(studentId);
        AppLogger::d(QStringLiteral("Retrieved %1 notes for student %2").arg(notes.size()).arg(studentId));
        return notes;
    });
}

std::vector<StudentNoteListing> StudentNotesService::getNoteListingsByStudentId(qint64 studentId) const
{
    return logFailure(QStringLiteral("Error getting notes for student %1").arg(studentId), [&] {
        // typeof() reads only the record header, so the contents' overflow
        // pages stay unread; each type comes from the file name.
        const auto rows = db_.connection().query(
            "SELECT id, student_id, note, created_at, created_by, attachment_names, "
            "typeof(attachment_data) <> 'null' FROM student_notes "
            "WHERE student_id = ? AND deleted_at IS NULL ORDER BY created_at DESC, id DESC",
            {studentId});
        // The columns are read by position, so the indexes 0 to 6 below must follow the order of
        // the SELECT list; index 6 is the typeof() test, 1 when contents are stored. Since
        // created_at counts whole seconds, the id decides the order of notes made within the same
        // second.
        std::vector<StudentNoteListing> notes;
        notes.reserve(rows.size());
        for (const auto& row : rows) {
            StudentNoteListing n;
            n.id = row.valueAt(0).integer();
            n.studentId = row.valueAt(1).integer();
            n.note = row.valueAt(2).text();
            n.createdAt = QDateTime::fromSecsSinceEpoch(row.valueAt(3).integer());
            if (!row.valueAt(4).isNull()) n.createdBy = row.valueAt(4).text();
            // Both the names and the contents must be present, otherwise the note is listed
            // without attachments.
            if (!row.valueAt(5).isNull() && row.valueAt(6).integer() != 0) {
                if (auto names = NoteAttachmentCodec::decodeTextArray(row.valueAt(5).text())) {
                    n.attachmentNames = *names;
                    // Adds one type for each name, so the two lists keep the same length and can
                    // be read by the same index.
                    for (const QString& name : *names) n.attachmentTypes << NoteAttachmentCodec::typeForName(name);
                } else {
                    // Unreadable names cost the note only its attachment list; the note itself is
                    // still added below.
                    AppLogger::e(QStringLiteral("Error parsing note attachments"),
                                 QStringLiteral("the attachment names are not a JSON list of texts"));
                }
            }
            notes.push_back(std::move(n));
        }
        return notes;
    });
}

// An unknown id gives an empty result, not an error. The query is not wrapped in logFailure, so an
// exception from it reaches the caller without a log entry from here.
NoteAttachments StudentNotesService::loadAttachments(qint64 noteId) const
{
    const auto rows = db_.connection().query(
        "SELECT attachment_names, attachment_data, attachment_types FROM student_notes WHERE id = ?", {noteId});
    if (rows.empty()) return {};
    const auto& row = rows.front();
    // Keeps a null column apart from an empty text, so the decoder can tell "nothing stored" from
    // "stored but empty".
    const auto text = [&](int i) -> std::optional<QString> {
        if (row.valueAt(i).isNull()) return std::nullopt;
        return row.valueAt(i).text();
    };
    return NoteAttachmentCodec::decode(text(0), text(1), text(2), QStringLiteral("Error parsing note attachments"));
}

qint64 StudentNotesService::addNote(qint64 studentId, const QString& note, const std::optional<QString>& author,
                                    const NoteAttachmentLists& attachments)
{
    return logFailure(QStringLiteral("Error adding note for student %1").arg(studentId), [&] {
        const QString text = requireNoteText(note);
        AppLogger::i(QStringLiteral("Adding note for student %1").arg(studentId));
        const auto packed = checkedAttachments(attachments);
        // Taken once, so that a new note has equal creation and update times.
        const sql::DateTime now = sql::DateTime::currentDateTime();
        auto row = db::StudentNotesCompanion::insert(studentId, text);
        row.createdAt = now;
        row.updatedAt = now;
        row.createdBy = author;
        // The three columns are filled together or set to none together, because names, contents
        // and types belong to each other by position.
        row.attachmentNames = packed ? std::optional(packed->names) : std::nullopt;
        row.attachmentData = packed ? std::optional(packed->data) : std::nullopt;
        row.attachmentTypes = packed ? std::optional(packed->types) : std::nullopt;
        row.isPushed = false;
        row.isPushedToSupabase = false;
        const qint64 id = SchoolQueries(db_).addNote(row);
        AppLogger::i(QStringLiteral("Successfully added note with ID: %1").arg(id));
        return id;
    });
}

// Sets only the text, the update time, the push flags and, when asked to, the attachments. The
// author and the creation time are not set here.
void StudentNotesService::updateNote(qint64 noteId, const QString& note, const NoteAttachmentLists& attachments)
{
    logFailure(QStringLiteral("Error updating note %1").arg(noteId), [&] {
        const QString text = requireNoteText(note);
        AppLogger::i(QStringLiteral("Updating note %1").arg(noteId));
        const auto packed = checkedAttachments(attachments);
        db::StudentNotesCompanion row;
        row.id = noteId;
        row.note = text;
        // There are three outcomes: packed files replace the stored ones, an empty list of names
        // clears them, and otherwise the slots stay unset. An unset slot keeps its column, whereas
        // a slot holding an empty optional writes null. Names given without data therefore leave
        // the stored files alone.
        if (packed) {
            row.attachmentNames = std::optional(packed->names);
            row.attachmentData = std::optional(packed->data);
            row.attachmentTypes = std::optional(packed->types);
        } else if (attachments.names && attachments.names->isEmpty()) {
            // Every attachment removed in the editor.
            row.attachmentNames = std::optional<QString>();
            row.attachmentData = std::optional<QString>();
            row.attachmentTypes = std::optional<QString>();
        }
        row.updatedAt = sql::DateTime::currentDateTime();
        row.isPushed = false;
        row.isPushedToSupabase = false;
        // The row is known to be missing only after the query, which reports it by returning
        // false.
        if (!SchoolQueries(db_).updateNote(row)) missingNote(noteId);
        AppLogger::i(QStringLiteral("Successfully updated note %1").arg(noteId));
    });
}

void StudentNotesService::deleteNote(qint64 noteId)
{
    logFailure(QStringLiteral("Error deleting note %1").arg(noteId), [&] {
        AppLogger::i(QStringLiteral("Deleting note %1").arg(noteId));
        if (!SchoolQueries(db_).deleteNote(noteId)) missingNote(noteId);
        AppLogger::i(QStringLiteral("Successfully deleted note %1").arg(noteId));
    });
}

}  // namespace orvo
