// The last resort of a send whose local row could not be written at all: the
// text waits in the user's own chat file ("pending_message_queue") and becomes
// a "failed" row at the next start. Each element names its sender, so a user
// never takes over another user's text. Unsent plaintext never stays in the
// shared preferences: what an older program left there ("pending_message_queue")
// moves into the chat file at its owner's next recovery. The chat file's reset
// empties the table.
#pragma once

#include "chat/database/tables/messages_tables.h"

#include <QFuture>
#include <QJsonArray>
#include <QString>

#include <functional>

class QObject;
class QSettings;

namespace orvo::chat {

class ChatDatabase;
class DatabaseService;

class PendingMessageQueue {
public:
    // The older home of the queue, in the preferences.
    static constexpr const char* kKey = "pending_message_queue";

    PendingMessageQueue(ChatDatabase& database, QSettings& preferences) : database_(database), preferences_(preferences) {}

    // The waiting elements, oldest first, as JSON objects (messageId,
    // conversationId, type, content, mediaPath, senderId, timestamp).
    [[nodiscard]] QFuture<QJsonArray> elements() const;
    // Stores one element; never throws (a failure is logged).
    void save(const QString& content, const QString& conversationId, const QString& messageId, const QString& type,
              const QString& senderId, const std::optional<QString>& mediaPath = std::nullopt);
    // Turns `userId`'s elements into "failed" rows through `data`, each
    // element removed once its row is stored (one saved meanwhile stays);
    // other users' elements stay for them. Never fails.
    // Answers come back on `context`'s thread.
    [[nodiscard]] QFuture<void> recover(DatabaseService& data, const QString& userId, QObject* context);

    // The reduced row of a message that could not be sent nor stored whole.
    [[nodiscard]] static MessagesCompanion failedRow(const QString& messageId, const QString& chatId,
                                                     const QString& senderId, const QString& type,
                                                     const QString& content, const std::optional<QString>& mediaPath,
                                                     const sql::DateTime& createdAt, qint64 sequenceNumber);

private:
    // Moves `userId`'s elements of the preferences into the chat file.
    [[nodiscard]] QFuture<void> adoptPreferences(const QString& userId);

    ChatDatabase& database_;
    QSettings& preferences_;
};

}  // namespace orvo::chat
