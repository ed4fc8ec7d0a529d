// Notes about a contact with their file attachments, in the local table
// `contact_notes` (never synchronised; every write still marks the row
// unpushed). Lists read the note texts with the attachment names only: the
// contents, up to 10 MiB a file, and the stored types (kept after the
// contents in the row, so reading them walks the contents' pages) are read
// when one note's attachments are opened, saved or edited. Stateless over
// the database it is given; used on that database's thread.
#pragma once

#include "app/features/shared_contacts/services/note_attachments.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace orvo {

class AppDatabase;

// One note as the lists show it.
struct ContactNoteListing {
    qint64 id = 0;
    QString contactId;
    QString note;
    QDateTime createdAt;
    std::optional<QString> createdBy;
    // Names, and the types their extensions suggest (for the chips' icons);
    // empty when the note has no stored contents.
    QStringList attachmentNames;
    QStringList attachmentTypes;
};

class ContactNotesService {
public:
    static constexpr qint64 kMaxAttachmentBytes = 10 * 1024 * 1024;

    explicit ContactNotesService(AppDatabase& db) : db_(db) {}

    // Live notes of the contact, newest first. Throws on a read failure (logged).
    [[nodiscard]] std::vector<ContactNoteListing> getNotesByContactId(const QString& contactId) const;
    // The new note's id. Throws BusinessRuleError for a blank text, lists of
    // unequal length or a file over 10 MiB; nothing is stored then.
    qint64 addNote(const QString& contactId, const std::optional<QString>& author, const QString& note,
                   const NoteAttachmentLists& attachments = {});
    // Names and data both given and not empty replace the attachments; names
    // given empty clear them; anything else keeps them.
    void updateNote(qint64 noteId, const QString& note, const NoteAttachmentLists& attachments = {});
    // Soft: the row and its attachments stay, marked deleted.
    void deleteNote(qint64 noteId);

    // One note's attachments with their contents, decoded as far as they pair.
    [[nodiscard]] NoteAttachments loadAttachments(qint64 noteId, const QString& logLine) const;

private:
    static QString requireText(const QString& note);
    static std::optional<PackedAttachments> packChecked(const NoteAttachmentLists& attachments);

    AppDatabase& db_;
};

}  // namespace orvo
