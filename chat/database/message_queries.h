// The reads and writes of chat messages over the chat database: pages and the
// live list of a conversation, one message, a new message, its delivery status
// with the chat list row's mirror of it, and the text search. Every statement
// runs on the database's worker; answers come as futures or, for the live
// list, on the thread of the given context. Holds a reference to the database,
// which must outlive it.
#pragma once

#include "chat/database/chat_database.h"
#include "chat/database/tables/messages_tables.h"

#include <QFuture>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace orvo::chat {

// What a conversation's live list changed since the watch's last delivery.
struct MessageChanges {
    bool whole = false;         // the first delivery: `rows` is the whole list
    std::vector<Message> rows;  // whole: every row; else the new ones and those changed in a shown column, in list order
    QStringList removedIds;     // rows the list no longer holds
};

class MessageQueries {
public:
    using ListReceiver = std::function<void(const std::vector<Message>&)>;
    // The delivery is the receiver's to take (its rows may be moved out).
    using ChangeReceiver = std::function<void(MessageChanges&)>;
    using ErrorReceiver = std::function<void(const QString&)>;

    explicit MessageQueries(ChatDatabase& database) : database_(database) {}

    // Newest first: by sequence number, then by the instant of created_at.
    [[nodiscard]] QFuture<std::vector<Message>> getMessagesForChat(const QString& chatId, int limit, int offset = 0);
    // The whole conversation in page order, again after every announced change
    // of messages. A failed read goes to `onError` (the watch goes on).
    [[nodiscard]] ChatWatch watchMessagesForChat(const QString& chatId, QObject* context, ListReceiver onList,
                                                 ErrorReceiver onError = {});
    // As watchMessagesForChat, but after the first delivery only what changed,
    // worked out on the database's worker against the rows it delivered last
    // (a progress write to one row of 10,000 hands one row to the receiver).
    // A changed row is one whose status, reactions, deletion, content, media
    // or thumbnail path, download or upload progress or status, voice place or
    // played flag, star, edit flag, edit time or original content changed:
    // what a message window shows. Other columns come along with such a row.
    [[nodiscard]] ChatWatch watchMessageChangesForChat(const QString& chatId, QObject* context, ChangeReceiver onChanges,
                                                       ErrorReceiver onError = {});
    // Deleted messages are found too.
    [[nodiscard]] QFuture<std::optional<Message>> getMessageById(const QString& messageId);
    // A plain insert: an existing id fails and leaves that message as it was.
    [[nodiscard]] QFuture<QString> sendMessage(const MessagesCompanion& message);
    // "delivered" and "read" with a time also set delivered_at or read_at. The
    // chat row takes the status only while this message is its last one.
    [[nodiscard]] QFuture<void> updateMessageStatus(const QString& messageId, const QString& status,
                                                    const std::optional<sql::DateTime>& statusTime);
    // Content or file name containing the trimmed query (SQLite LIKE), at most
    // 500, never deleted messages or reactions.
    [[nodiscard]] QFuture<std::vector<Message>> searchMessages(const QString& query,
                                                               const std::optional<QString>& chatId = std::nullopt);

    static constexpr int searchLimit = 500;

    // The status change on the worker, for callers that decide it inside a
    // transaction of their own.
    static void writeStatus(ChatDatabaseBase& db, const QString& messageId, const QString& status,
                            const std::optional<sql::DateTime>& statusTime);

private:
    ChatDatabase& database_;
};

}  // namespace orvo::chat
