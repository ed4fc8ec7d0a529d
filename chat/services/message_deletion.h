// Removing a message from this device for good: its row, its files unless
// another message uses them, its encrypted copies, its status retries, and the
// chat preview when it was the last message. Files are deleted only inside the
// chat's own media folders: a sent file's stored path is the user's original.
#pragma once

#include "chat/database/chat_database.h"

#include <QFuture>
#include <QString>

namespace orvo::chat {

class MessageDeletion {
public:
    explicit MessageDeletion(ChatDatabase& database) : database_(database) {}

    // Failures before the status retries are logged and reach the caller.
    [[nodiscard]] QFuture<void> hardDeleteMessage(const QString& messageId);
    [[nodiscard]] QFuture<bool> isMediaFileReferencedElsewhere(const QString& path, const QString& excludeMessageId);
    // Never fails; a missing file is only logged.
    static void _deletePhysicalFile(const QString& path);
    // The encrypted copies of a media file, in the order they are tried.
    [[nodiscard]] static QStringList encryptedCopiesOf(const QString& mediaPath);
    [[nodiscard]] static bool referencedElsewhere(ChatDatabaseBase& db, const QString& path, const QString& excludeId);

private:
    ChatDatabase& database_;
};

}  // namespace orvo::chat
