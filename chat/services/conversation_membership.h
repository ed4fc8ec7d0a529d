// Local chats built from the backend's membership of conversations: the chat
// of a conversation made on first need (group, direct or placeholder), healed
// when its members or peer become known, placeholders repaired or pruned,
// group names, avatars and member lists refreshed. Part of the chat data
// service, on its thread; continuations run on the service's context object.
#pragma once

#include "chat/database/tables/chats_tables.h"
#include "chat/services/chat_creation_plan.h"

#include <QFuture>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

class QObject;

namespace orvo::chat {

class DatabaseService;
class MembershipBackend;

struct ChatEnsureOptions {
    // Raise `PlaceholderChatRejected` instead of writing a direct chat.
    bool forbidPlaceholderDirect = false;
    std::optional<QString> senderId;
    // The message asking is sealed with a group key: the conversation is a
    // group whatever the backend's rows let us read, never a direct chat.
    bool knownGroup = false;
};

class ConversationMembership {
public:
    static constexpr std::chrono::milliseconds kEmptyGroupRetry{500};
    static constexpr int kRefreshChunk = 40;

    ConversationMembership(DatabaseService& service, QObject* context);

    [[nodiscard]] QFuture<Chat> getOrCreateChatForConversation(const QString& conversationId, const QString& me,
                                                               const ChatEnsureOptions& options = {});
    // Whether a stored chat is what getOrCreateChatForConversation gives a
    // caller without a sender: it has nothing to refill (a group listing no members).
    [[nodiscard]] static bool isCompleteAsStored(const Chat& chat);
    // Active members in the backend's order; failures pass to the caller.
    [[nodiscard]] QFuture<QStringList> _loadActiveParticipantUserIds(const QString& conversationId);
    // The conversation row and its active members, read again once after a
    // pause when a group lists none; a failed read is recorded, not raised.
    [[nodiscard]] QFuture<ConversationFacts> readFacts(const QString& conversationId);
    // Deletes placeholder direct chats without a message; the number deleted.
    [[nodiscard]] QFuture<int> pruneEmptyPlaceholderDirectChats();
    [[nodiscard]] QFuture<void> repairChatsWithPlaceholderDirectPeer(const QString& me);
    [[nodiscard]] QFuture<void> refreshGroupChatsMetadataFromServer();
    [[nodiscard]] QFuture<void> refreshGroupChatsMetadataFromServer(const std::vector<Chat>& chats);
    // One group chat's name and picture as the server holds them (after a rename was told).
    [[nodiscard]] QFuture<void> refreshGroupChatMetadataFromServer(const QString& conversationId);
    // Members and admins of a group chat again; the member count, none on failure.
    [[nodiscard]] QFuture<std::optional<int>> syncGroupParticipantIdsFromSupabase(const QString& conversationId);

private:
    [[nodiscard]] QFuture<Chat> healExisting(const Chat& chat, const QString& me, const std::optional<QString>& senderId);
    [[nodiscard]] QFuture<Chat> healPeer(const Chat& chat, const QString& senderId);
    [[nodiscard]] QFuture<Chat> createFromServer(const QString& conversationId, const QString& me,
                                                 const ChatEnsureOptions& options);
    [[nodiscard]] QFuture<Chat> write(const QString& conversationId, const ChatPlan& plan);
    [[nodiscard]] QFuture<Chat> readBack(const QString& chatId);
    [[nodiscard]] QFuture<void> repairOne(const Chat& chat, const QString& me);
    [[nodiscard]] QFuture<void> refreshChunk(const QList<Chat>& chunk);
    [[nodiscard]] MembershipBackend& backend() const;

    DatabaseService& service_;
    QObject* context_;
};

}  // namespace orvo::chat
