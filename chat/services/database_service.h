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
#include "chat/services/message_deletion.h"
#include "chat/services/message_reactions.h"

#include <QFuture>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSettings;

namespace orvo::chat {

// What an outgoing message may carry besides its text.
struct OutgoingMessageExtras {
    std::optional<QString> replyToMessageId;
    std::optional<QString> replyPreview;
    std::optional<QString> replyMediaPath;
    std::optional<QString> replyMessageType;
    bool isForwarded = false;
    std::optional<QString> forwardedFrom;
    qint64 forwardCount = 0;
};

class DatabaseService {
public:
    // The conversation on top of the open-chat stack, asked on the caller's thread.
    using ActiveChat = std::function<std::optional<QString>()>;

    // `preferences` holds the sequence counter; null: the program's own QSettings.
    DatabaseService(ChatDatabase& database, ActiveChat activeChat, QSettings* preferences = nullptr);

    // Row, preview and unread step in one transaction; failures are logged and rethrown.
    [[nodiscard]] QFuture<void> insertMessage(const ChatMessage& message,
                                              const std::optional<sql::DateTime>& serverTime = std::nullopt);
    // As insertMessage, but a message already stored is skipped with a log line;
    // either way the reactions queued for it are applied after.
    [[nodiscard]] QFuture<void> insertMessageIfNotExists(const ChatMessage& message,
                                                         const std::optional<sql::DateTime>& serverTime = std::nullopt);
    [[nodiscard]] qint64 getNextSequenceNumber();

    // Statuses only move forward ("decryption_failed" is sticky); the decision
    // and the write share one transaction. "delivered" and "read" without a
    // time take the current UTC time.
    [[nodiscard]] QFuture<void> updateMessageStatus(const QString& messageId, const QString& status,
                                                    const std::optional<sql::DateTime>& timestamp = std::nullopt);
    // Whether `status` may replace `current`.
    [[nodiscard]] static bool statusMayReplace(const QString& current, const QString& status);
    [[nodiscard]] QFuture<std::optional<Message>> getMessageById(const QString& messageId);
    [[nodiscard]] QFuture<std::vector<Message>> getMessagesForChat(const QString& conversationId, int limit);
    // Own messages still "sent" or "delivered", newest first; empty on failure.
    [[nodiscard]] QFuture<std::vector<Message>> getSentMessagesNeedingStatusUpdate(const QString& userId);
    // Others' text messages of the last 3 days, newest first, at most 300; empty on failure.
    [[nodiscard]] QFuture<QStringList> getRecentReceivedTextMessageIds(const QString& userId);
    // Encrypted messages still without readable content, newest first, at most 40; empty on failure.
    [[nodiscard]] QFuture<std::vector<Message>> findStaleEncryptedMessagesForRetry(const QString& conversationId);
    // Starred messages of the conversation, oldest first, again after every change of messages.
    [[nodiscard]] ChatWatch watchStarredMessages(const QString& conversationId, QObject* context,
                                                 std::function<void(const std::vector<Message>&)> onList);
    [[nodiscard]] QFuture<void> setMessageStarred(const QString& messageId, bool starred);
    // Logs a failure instead of reporting it.
    [[nodiscard]] QFuture<void> setMessageAnnouncementFlag(const QString& messageId, bool announcement);

    // The local copy of an outgoing text, GIF or contact message in status
    // "sending", with the chat preview, in one transaction.
    [[nodiscard]] QFuture<Message> sendTextMessage(const QString& conversationId, const QString& content,
                                                   const QString& senderId, const QString& typeName,
                                                   const QString& messageId, const OutgoingMessageExtras& extras = {});
    // A call's system message, stored at most once; nothing when the call id is
    // already a message. The chat row is left to the caller.
    [[nodiscard]] QFuture<std::optional<Message>> insertLocalCallSystemMessage(const QString& callId,
                                                                               const QString& conversationId,
                                                                               const QString& content,
                                                                               const QString& senderId);

    // Reactions of stored messages, the queue of early ones and the failed list.
    [[nodiscard]] MessageReactions& reactions() { return *reactions_; }
    QFuture<void> updateMessageReactions(const QString& messageId, const ReactionMap& reactions)
    {
        return reactions_->updateMessageReactions(messageId, reactions);
    }
    QFuture<void> addReactionLocally(const QString& messageId, const QString& emoji, const QString& userId)
    {
        return reactions_->addReactionLocally(messageId, emoji, userId);
    }
    QFuture<void> removeReactionLocally(const QString& messageId, const QString& emoji, const QString& userId)
    {
        return reactions_->removeReactionLocally(messageId, emoji, userId);
    }
    QFuture<void> removeAllReactionsByUser(const QString& messageId, const QString& userId)
    {
        return reactions_->removeAllReactionsByUser(messageId, userId);
    }
    void queuePendingReaction(const QString& parentId, const QString& emoji, const QString& senderId,
                              const std::optional<QString>& createdAt, const QString& reactionMessageId)
    {
        reactions_->queuePendingReaction(parentId, emoji, senderId, createdAt, reactionMessageId);
    }
    QFuture<void> applyPendingReactions(const QString& parentId) { return reactions_->applyPendingReactions(parentId); }
    void enqueueFailedReactionIngest(const QString& id) { reactions_->enqueueFailedReactionIngest(id); }
    [[nodiscard]] static ReactionMap _parseReactionsJson(const QString& text)
    {
        return MessageReactions::_parseReactionsJson(text);
    }

    // Removes the message from this device for good (rows, own files, preview).
    [[nodiscard]] QFuture<void> hardDeleteMessage(const QString& messageId) { return deletion_.hardDeleteMessage(messageId); }
    [[nodiscard]] QFuture<bool> isMediaFileReferencedElsewhere(const QString& path, const QString& excludeMessageId)
    {
        return deletion_.isMediaFileReferencedElsewhere(path, excludeMessageId);
    }

    // The content stored for a message that cannot be decrypted yet.
    static const QString encryptedPlaceholder;

    // The messages row of a received message (status "delivered"); reply
    // previews past 100 characters are cut so the message is never refused.
    [[nodiscard]] static MessagesCompanion rowOf(const ChatMessage& message, qint64 sequenceNumber,
                                                 const std::optional<sql::DateTime>& serverTime);
    [[nodiscard]] static std::optional<QString> _extractEncryptionIv(const ChatMessage& message);
    [[nodiscard]] static std::optional<QString> _extractEncryptionAuthTag(const ChatMessage& message);

private:
    struct Insert;
    static void store(ChatDatabaseBase& db, const Insert& insert);
    static void insertOn(ChatDatabaseBase& db, const Insert& insert);
    static void logBeforeInsert(const ChatMessage& message);

    ChatDatabase& database_;
    ActiveChat activeChat_;
    QSettings* preferences_;
    std::shared_ptr<MessageReactions> reactions_;
    MessageDeletion deletion_;
};

}  // namespace orvo::chat
