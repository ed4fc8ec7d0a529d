// Where a notes tab reads and writes the notes of the one record it shows
// (a contact, a student): the listing without attachment contents, the
// writes, and one note's contents when they are shown, opened or edited.
// Reads and writes throw on failure, as the notes services do. UI thread.
#pragma once

#include "app/features/shared_contacts/services/note_attachments.h"

#include <QDateTime>
#include <QFuture>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace orvo {

// A note as its card shows it.
struct NoteListing {
    qint64 id = 0;
    QString note;
    QDateTime createdAt;
    std::optional<QString> createdBy;
    QStringList attachmentNames;
    QStringList attachmentTypes;
};

// A service's own listings (contact or student notes) as the tab's.
template <typename Listing>
[[nodiscard]] std::vector<NoteListing> toNoteListings(std::vector<Listing> listings)
{
    std::vector<NoteListing> notes;
    notes.reserve(listings.size());
    for (auto& n : listings)
        notes.push_back({n.id, std::move(n.note), n.createdAt, std::move(n.createdBy), std::move(n.attachmentNames),
                         std::move(n.attachmentTypes)});
    return notes;
}

class NotesSource {
public:
    virtual ~NotesSource() = default;

    // Newest first.
    [[nodiscard]] virtual std::vector<NoteListing> listNotes() const = 0;
    virtual void addNote(const QString& note, const std::optional<QString>& author,
                         const NoteAttachmentLists& attachments) = 0;
    virtual void updateNote(qint64 noteId, const QString& note, const NoteAttachmentLists& attachments) = 0;
    virtual void deleteNote(qint64 noteId) = 0;
    // Decoded as far as names and contents pair; a fault logs `logLine`.
    [[nodiscard]] virtual NoteAttachments loadAttachments(qint64 noteId, const QString& logLine) const = 0;
    // Finishes once the last write above is on the disk.
    [[nodiscard]] virtual QFuture<void> whenDurable() const = 0;
};

}  // namespace orvo
