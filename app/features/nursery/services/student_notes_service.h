// Dated notes about a student with their files inline (`student_notes`: three
// JSON texts of names, Base64 contents and types). Checks the attachment
// limits before anything is written and requests the notes sync after each
// write. A note id that has no row is reported, not written or synced.
// Stateless over the database it is given; used on that database's thread.
#pragma once

#include "app/data/tables/school_tables.h"
#include "app/features/contacts/services/contact_notes_service.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace orvo {

class AppDatabase;

// A note as its card shows it, read without the attachment contents.
struct StudentNoteListing {
    qint64 id = 0;
    qint64 studentId = 0;
    QString note;
    QDateTime createdAt;
    std::optional<QString> createdBy;
    // Names, and the types their extensions suggest (for the chips' icons);
    // empty when the note has no stored contents.
    QStringList attachmentNames;
    QStringList attachmentTypes;
};

class StudentNotesService {
public:
    static constexpr qint64 kMaxAttachmentBytes = 10 * 1024 * 1024;

    explicit StudentNotesService(AppDatabase& db) : db_(db) {}

    // Live notes, newest first; throws on a read failure (logged).
    [[nodiscard]] std::vector<db::StudentNote> getNotesByStudentId(qint64 studentId) const;
    // Throws BusinessRuleError for a blank text, lists of unequal length or
    // a file over 10 MiB; nothing is stored then.
    // The same notes without their contents, which can be megabytes each;
    // throws on a read failure (logged).
    [[nodiscard]] std::vector<StudentNoteListing> getNoteListingsByStudentId(qint64 studentId) const;
    // One note's attachments with their contents, decoded as far as they pair.
    [[nodiscard]] NoteAttachments loadAttachments(qint64 noteId) const;
    qint64 addNote(qint64 studentId, const QString& note, const std::optional<QString>& author,
                   const NoteAttachmentLists& attachments = {});
    // Names and data both given and not empty replace the attachments; names
    // given empty clear them; anything else keeps them. Throws
    // BusinessRuleError for a missing note too.
    void updateNote(qint64 noteId, const QString& note, const NoteAttachmentLists& attachments = {});
    void deleteNote(qint64 noteId);

private:
    AppDatabase& db_;
};

}  // namespace orvo
