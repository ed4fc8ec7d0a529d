// The reads and writes of the chat list, the chat users and the group
// invitations over the chat database: single chats, all chats and their live
// list, direct and placeholder chats, the last-message preview, read state and
// unread count, group members and administrators, users. Every statement runs
// on the database's worker; answers come as futures or, for the live list, on
// the thread of the given context. Holds a reference to the database, which
// must outlive it.
#pragma once

#include "chat/database/chat_database.h"
#include "chat/database/tables/chats_tables.h"
#include "chat/database/tables/users_tables.h"

#include <QFuture>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace orvo::chat {

class ChatQueries {
public:
    using ListReceiver = std::function<void(const std::vector<Chat>&)>;
    using ErrorReceiver = std::function<void(const QString&)>;

    explicit ChatQueries(ChatDatabase& database) : database_(database) {}

    [[nodiscard]] QFuture<std::optional<Chat>> getChatById(const QString& chatId);
    // Chats that are not archived, in no particular order.
    [[nodiscard]] QFuture<std::vector<Chat>> getAllChats();
    // Not archived; pinned first, then by the instant of the last message (or
    // of the chat's creation when it has none), newest first. A failed read
    // goes to `onError` (the watch goes on).
    [[nodiscard]] ChatWatch watchAllChats(QObject* context, ListReceiver onList, ErrorReceiver onError = {});
    // Fails when more than one direct chat has this peer.
    [[nodiscard]] QFuture<std::optional<Chat>> getDirectChatWithUser(const QString& userId);
    // Direct chats whose peer is "unknown", null, or whose member list is "[]".
    [[nodiscard]] QFuture<std::vector<Chat>> getDirectChatsWithPlaceholderPeer();
    // Inserts, or sets the record's present columns on the existing chat.
    [[nodiscard]] QFuture<QString> createChat(const ChatsCompanion& chat);

    // Null arguments clear their columns; a null status keeps the stored one.
    [[nodiscard]] QFuture<void> updateChatLastMessage(const QString& chatId, const std::optional<QString>& messageId,
                                                      const std::optional<QString>& text,
                                                      const std::optional<QString>& senderId,
                                                      const std::optional<sql::DateTime>& time,
                                                      const std::optional<QString>& status = std::nullopt);
    // Unread count 0 and last_opened_at now; updated_at only when it had unread messages.
    [[nodiscard]] QFuture<void> markChatAsRead(const QString& chatId);
    // One raw statement, so concurrent increments all count.
    [[nodiscard]] QFuture<void> incrementUnreadCount(const QString& chatId);
    [[nodiscard]] QFuture<void> updateChatName(const QString& chatId, const QString& name);
    [[nodiscard]] QFuture<void> updateChatAvatarUrl(const QString& chatId, const std::optional<QString>& avatarUrl);
    [[nodiscard]] QFuture<void> updateGroupParticipantIds(const QString& chatId, const QStringList& userIds);
    [[nodiscard]] QFuture<void> updateGroupAdminIds(const QString& chatId, const QStringList& userIds);
    // The peer of a direct chat, also as its one-member list.
    [[nodiscard]] QFuture<void> updateChatParticipant(const QString& chatId, const QString& userId);
    // A placeholder direct chat becomes a group; participant_id stays as it was.
    [[nodiscard]] QFuture<void> rewriteChatAsGroup(const QString& chatId, const QString& name,
                                                   const QStringList& memberIds, const QStringList& adminIds);
    // The chat's messages stay.
    [[nodiscard]] QFuture<void> deleteChatById(const QString& chatId);

    [[nodiscard]] QFuture<void> upsertUser(const UsersCompanion& user);
    [[nodiscard]] QFuture<std::optional<User>> getUserById(const QString& userId);
    // Fails when more than one user is marked current.
    [[nodiscard]] QFuture<std::optional<User>> getCurrentUser();
    // Each known id once, in no particular order; an empty list runs no statement.
    [[nodiscard]] QFuture<std::vector<User>> getUsersByIds(const QStringList& userIds);

    [[nodiscard]] QFuture<void> deleteGroupInvite(const QString& conversationId, const QString& inviteeUserId);

    // The JSON text of a list of ids, as participant_ids and admin_ids hold it.
    [[nodiscard]] static QString idListText(const QStringList& ids);

    // The same writes on the worker, for callers that group them into one
    // transaction of their own.
    static void writeLastMessage(ChatDatabaseBase& db, const QString& chatId, const std::optional<QString>& messageId,
                                 const std::optional<QString>& text, const std::optional<QString>& senderId,
                                 const std::optional<sql::DateTime>& time,
                                 const std::optional<QString>& status = std::nullopt);
    static void markReadOn(ChatDatabaseBase& db, const QString& chatId);
    static void incrementUnreadOn(ChatDatabaseBase& db, const QString& chatId, int by = 1);

private:
    [[nodiscard]] QFuture<void> updateChat(const QString& chatId, ChatsCompanion change);

    ChatDatabase& database_;
};

}  // namespace orvo::chat
