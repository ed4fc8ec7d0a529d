// The last resort of a send whose local row could not be written at all: the
// preference "pending_message_queue", a JSON array of messages that become
// "failed" rows at the next start. Each element names its sender, so a user
// who signs in on the same machine never takes over another user's text.
#pragma once

#include "chat/database/tables/messages_tables.h"

#include <QFuture>
#include <QJsonArray>
#include <QString>

#include <functional>

class QObject;
class QSettings;

namespace orvo::chat {

class DatabaseService;

class PendingMessageQueue {
public:
    static constexpr const char* kKey = "pending_message_queue";

    explicit PendingMessageQueue(QSettings& preferences) : preferences_(preferences) {}

    [[nodiscard]] QJsonArray elements() const;
    // Appends one element; never throws (a failure is logged).
    void save(const QString& content, const QString& conversationId, const QString& messageId, const QString& type,
              const QString& senderId, const std::optional<QString>& mediaPath = std::nullopt);
    // Turns `userId`'s elements into "failed" rows through `data`; other
    // users' elements stay for them. Never fails.
    // Answers come back on `context`'s thread.
    [[nodiscard]] QFuture<void> recover(DatabaseService& data, const QString& userId, QObject* context);

    // The reduced row of a message that could not be sent nor stored whole.
    [[nodiscard]] static MessagesCompanion failedRow(const QString& messageId, const QString& chatId,
                                                     const QString& senderId, const QString& type,
                                                     const QString& content, const std::optional<QString>& mediaPath,
                                                     const sql::DateTime& createdAt, qint64 sequenceNumber);

private:
    void write(const QJsonArray& elements);
    QSettings& preferences_;
};

}  // namespace orvo::chat
