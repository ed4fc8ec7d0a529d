// The chat data service's store of received messages: each one written with
// its chat list preview and unread step in one transaction of the chat
// database, numbered by the local message sequence, stored once however often
// it arrives. One per thread that stores chat data, over that thread's chat
// database instance, which must outlive it.
#pragma once

#include "chat/database/chat_database.h"
#include "chat/database/chat_message.h"
#include "chat/database/tables/messages_tables.h"
#include "chat/database/tables/users_tables.h"

#include <QFuture>
#include <QString>

#include <functional>
#include <optional>

class QSettings;

namespace orvo::chat {

class DatabaseService {
public:
    // The conversation on top of the open-chat stack, asked on the caller's thread.
    using ActiveChat = std::function<std::optional<QString>()>;

    // `preferences` holds the sequence counter; null: the program's own QSettings.
    DatabaseService(ChatDatabase& database, ActiveChat activeChat, QSettings* preferences = nullptr);

    // Row, preview and unread step in one transaction; failures are logged and rethrown.
    [[nodiscard]] QFuture<void> insertMessage(const ChatMessage& message,
                                              const std::optional<sql::DateTime>& serverTime = std::nullopt);
    // As insertMessage, but a message already stored is skipped with a log line.
    [[nodiscard]] QFuture<void> insertMessageIfNotExists(const ChatMessage& message,
                                                         const std::optional<sql::DateTime>& serverTime = std::nullopt);
    [[nodiscard]] qint64 getNextSequenceNumber();

    // The messages row of a received message (status "delivered"); reply
    // previews past 100 characters are cut so the message is never refused.
    [[nodiscard]] static MessagesCompanion rowOf(const ChatMessage& message, qint64 sequenceNumber,
                                                 const std::optional<sql::DateTime>& serverTime);
    [[nodiscard]] static std::optional<QString> _extractEncryptionIv(const ChatMessage& message);
    [[nodiscard]] static std::optional<QString> _extractEncryptionAuthTag(const ChatMessage& message);

private:
    struct Insert;
    static void store(ChatDatabaseBase& db, const Insert& insert);
    static void logBeforeInsert(const ChatMessage& message);

    ChatDatabase& database_;
    ActiveChat activeChat_;
    QSettings* preferences_;
};

}  // namespace orvo::chat
