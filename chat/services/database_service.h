// The chat data service: the one door to chat data for its thread. It stores
// received messages (row, chat preview and unread step in one transaction,
// each stored once however often it arrives), keeps the known users, the
// chats and their counters, and builds chats from the backend's membership
// through its own bounded calls. One per thread that touches chat data, over
// that thread's chat database instance, which must outlive it.
#pragma once

#include "chat/database/chat_database.h"
#include "chat/database/chat_message.h"
#include "chat/database/tables/messages_tables.h"
#include "chat/database/tables/users_tables.h"
#include "chat/services/message_deletion.h"
#include "chat/services/message_reactions.h"
#include "chat/services/conversation_membership.h"
#include "chat/services/conversation_requests.h"
#include "chat/services/message_preview_texts.h"

#include <QFuture>
#include <QPromise>
#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSettings;

namespace orvo::backend {
class BackendSession;
class RestClient;
class RestQuery;
}  // namespace orvo::backend

namespace orvo::chat {

class GroupKeyService;
class MembershipBackend;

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

    // `preferences` holds the sequence counter and the repair flag; null: the
    // program's own QSettings. Lives on its caller's thread, which needs an
    // event loop for the backend operations.
    DatabaseService(ChatDatabase& database, ActiveChat activeChat, QSettings* preferences = nullptr);
    ~DatabaseService();

    // The signed-in backend client (it must outlive the service); until then the
    // backend operations fail and hydration does nothing.
    void attachBackend(backend::BackendSession& session, backend::RestClient& rest);
    // How the profiles a group sentence names are read when no backend client
    // is attached (a receive path reads through its own query port): the rows
    // of `query` as the server answers them.
    using ProfilesRead = std::function<QFuture<QJsonValue>(const backend::RestQuery& query)>;
    void setProfilesRead(ProfilesRead read) { profilesRead_ = std::move(read); }
    // Group keys for the rotation after a removal; none: no rotation is asked for.
    void attachGroupKeys(GroupKeyService* groupKeys) { groupKeys_ = groupKeys; }
    [[nodiscard]] MembershipBackend* backend() const { return backend_.get(); }
    [[nodiscard]] GroupKeyService* groupKeys() const { return groupKeys_; }
    [[nodiscard]] ChatDatabase& database() const { return database_; }

    // Called with a user id after hydration stored that user's profile.
    std::function<void(const QString&)> onUserProfileHydrated;

    // Known users. Only the signed-in user is marked current.
    [[nodiscard]] QFuture<void> initializeCurrentUser(const QString& displayName, const std::optional<QString>& email,
                                                      const QString& userId, const QString& username);
    [[nodiscard]] QFuture<std::optional<User>> getCurrentUser();
    [[nodiscard]] QFuture<std::optional<User>> getUserById(const QString& userId);
    // A known user's names; an existing row keeps its block, e-mail, phone and creation time.
    [[nodiscard]] QFuture<void> upsertUser(const QString& displayName, const QString& userId, const QString& username);
    // Reads the server profile of a user not yet known by name; never fails.
    [[nodiscard]] QFuture<void> hydrateUserProfileFromServer(const QString& userId);
    // The user name and display name a server profile row gives `userId`.
    struct ProfileNames {
        QString username;
        QString displayName;
    };
    [[nodiscard]] static ProfileNames profileNamesOf(const QJsonObject& row, const QString& userId);
    // Names as the users table holds them (a user name of 3 to 30 characters,
    // a display name of 1 to 50): a longer profile name is cut, not refused.
    [[nodiscard]] static ProfileNames fitUserNames(const QString& displayName, const QString& userId,
                                                   const QString& username);
    // The server profiles of those of `userIds` not yet known by name: one
    // local read and one request per hundred ids; never fails.
    [[nodiscard]] QFuture<void> hydrateUserProfilesFromServer(const QStringList& userIds);
    // The peers of the direct chats, as above.
    [[nodiscard]] QFuture<void> hydrateDirectChatPeerProfiles();
    [[nodiscard]] QFuture<void> hydrateDirectChatPeerProfiles(const std::vector<Chat>& chats);
    [[nodiscard]] QFuture<void> setUserBlocked(const QString& userId, bool blocked);

    // Chats.
    [[nodiscard]] QFuture<std::optional<Chat>> getChatById(const QString& chatId);
    [[nodiscard]] QFuture<std::vector<Chat>> getAllChats();
    // Unread 0 and last opened now, then the badge sync starts.
    [[nodiscard]] QFuture<void> markChatAsRead(const QString& chatId);
    // The unread total of the non-archived chats, now and after each change of chats.
    [[nodiscard]] ChatWatch getTotalUnreadCountStream(QObject* context, std::function<void(qint64)> onTotal);
    // The missed-call preview.
    [[nodiscard]] QFuture<void> updateChatLastMessage(const QString& chatId, const QString& messageId,
                                                      const sql::DateTime& time);
    [[nodiscard]] QFuture<bool> isChatMutedNow(const QString& chatId);
    [[nodiscard]] static bool isMutedAt(const std::optional<Chat>& chat, const sql::DateTime& now);
    [[nodiscard]] QFuture<void> updateChatParticipant(const QString& chatId, const QString& userId);
    // Writes a new chat row and reads it back.
    [[nodiscard]] QFuture<Chat> createChatRow(const ChatsCompanion& row);
    // The chat row as it stands when one exists already, else `row` written:
    // for makers that raced (first messages of a new conversation), so a late
    // one never resets what the first began (unread count, preview).
    [[nodiscard]] QFuture<Chat> createChatRowIfAbsent(const ChatsCompanion& row);

    // Once per installation: chats previewing a system message name no sender.
    static constexpr const char* kRepairFlag = "repair_system_msg_sender_v1";
    [[nodiscard]] QFuture<void> _repairSystemMessageSenderIds();

    // Chats built and repaired from the server's membership.
    [[nodiscard]] ConversationMembership& membership() { return *membership_; }
    [[nodiscard]] QFuture<Chat> getOrCreateChatForConversation(const QString& conversationId, const QString& me,
                                                               const ChatEnsureOptions& options = {})
    {
        return membership_->getOrCreateChatForConversation(conversationId, me, options);
    }
    [[nodiscard]] static QString _resolveDirectPeerUserId(const QStringList& members, const QString& me,
                                                          const std::optional<QString>& senderId)
    {
        return ChatCreationPlan::resolveDirectPeer(members, me, senderId);
    }
    // Direct chats, new groups, removals and leaving.
    [[nodiscard]] ConversationRequests& conversations() { return *conversations_; }
    [[nodiscard]] QFuture<Chat> getOrCreateDirectChat(const QString& otherUserId)
    {
        return conversations_->getOrCreateDirectChat(otherUserId);
    }
    [[nodiscard]] QFuture<Chat> createGroupConversation(const QString& name, const QStringList& memberIds)
    {
        return conversations_->createGroupConversation(name, memberIds);
    }
    [[nodiscard]] QFuture<RemoveMemberFromGroupResult> removeMemberFromGroup(const QString& conversationId,
                                                                             const QString& memberId)
    {
        return conversations_->removeMemberFromGroup(conversationId, memberId);
    }
    [[nodiscard]] QFuture<void> leaveGroupConversation(const QString& conversationId)
    {
        return conversations_->leaveGroupConversation(conversationId);
    }
    [[nodiscard]] QFuture<void> renameGroup(const QString& conversationId, const QString& name)
    {
        return conversations_->renameGroup(conversationId, name);
    }

    // Row, preview and unread step in one transaction; failures are logged and rethrown.
    [[nodiscard]] QFuture<void> insertMessage(const ChatMessage& message,
                                              const std::optional<sql::DateTime>& serverTime = std::nullopt);
    // As insertMessage, but a message already stored is skipped with a log line;
    // either way the reactions queued for it are applied after.
    [[nodiscard]] QFuture<void> insertMessageIfNotExists(const ChatMessage& message,
                                                         const std::optional<sql::DateTime>& serverTime = std::nullopt);
    // The same; true when this call stored it (false: it was there already).
    [[nodiscard]] QFuture<bool> insertMessageIfNew(const ChatMessage& message,
                                                   const std::optional<sql::DateTime>& serverTime = std::nullopt);
    // Many received at once, each stored as insertMessageIfNew would, in one
    // transaction with one preview and one unread step per chat; then, for
    // their notifications, which of their chats are muted and the local rows
    // of `namedUserIds` (a failure of that read leaves both empty).
    struct NewMessage {
        ChatMessage message;
        std::optional<sql::DateTime> serverTime;
    };
    struct StoredPage {
        QList<bool> stored;  // whether each was new, in order
        QSet<QString> mutedChats;
        std::vector<User> users;
    };
    // `halted`, when given, is shared by the slices of one page: once a slice's
    // store fails it is set, and the later slices store nothing (each answers
    // all false), so the page is never stored out of its order.
    [[nodiscard]] QFuture<StoredPage> insertMessagesIfNew(const QList<NewMessage>& messages,
                                                          const QStringList& namedUserIds = {},
                                                          std::shared_ptr<bool> halted = {});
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
    // Others' texts stored locked here ("decryption_failed", the placeholder
    // or nothing), by id with the ciphertext they hold; empty on failure.
    [[nodiscard]] QFuture<QHash<QString, QString>> getLockedReceivedTextCiphers(const QString& userId);
    // Received texts stored locked only because the keys could not be read (a
    // locked keyring): their "encryption_error" holds kWaitsForKeys, so a
    // later start tries them again as the receive path does, and a text that
    // failed for real is never among them.
    static const QString kWaitsForKeys;
    // A copy still locked (the placeholder) is marked so, with the sticky
    // "decryption_failed"; true when it was.
    [[nodiscard]] QFuture<bool> holdForKeys(const QString& messageId);
    // It waits no longer (its keys read, and it did not open).
    [[nodiscard]] QFuture<void> stopWaitingForKeys(const QString& messageId);
    // Others' messages marked so and still locked, oldest first; empty on failure.
    [[nodiscard]] QFuture<QStringList> getReceivedWaitingForKeys(const QString& userId);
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
    // sendTextMessage in two halves, for a caller storing it inside a task of
    // its own: the row with its sequence number, made on the caller's thread,
    // and its write on the database's worker.
    struct OutgoingTextRow {
        MessagesCompanion row;
        QString chatPreview;
        sql::DateTime time;
    };
    [[nodiscard]] OutgoingTextRow outgoingTextRow(const QString& conversationId, const QString& content,
                                                  const QString& senderId, const QString& typeName,
                                                  const QString& messageId, const OutgoingMessageExtras& extras = {});
    [[nodiscard]] static Message storeOutgoingText(ChatDatabaseBase& db, const OutgoingTextRow& text);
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
                              const std::optional<QString>& createdAt, const QString& reactionMessageId,
                              const QString& conversationId = {})
    {
        reactions_->queuePendingReaction(parentId, emoji, senderId, createdAt, reactionMessageId, conversationId);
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
    struct Insert {
        ChatMessage message;
        MessagesCompanion row;
        std::optional<QString> activeChatId;
        // Of its group sentence, when read before the store (through the
        // profiles); otherwise the store names it from the local rows.
        std::optional<MessagePreviewTexts::Names> names;
    };
    // The names of group sentences, by message id.
    using SentenceNames = QHash<QString, MessagePreviewTexts::Names>;
    // Local rows first, then one profile read for the ids they do not name,
    // then the names remembered for the conversation; what the sentences name
    // is remembered in turn. On this service's thread; never fails.
    [[nodiscard]] QFuture<SentenceNames> readSentenceNames(const QList<ChatMessage>& messages);
    [[nodiscard]] static bool tellsGroupSentence(const QList<ChatMessage>& messages);
    // The names the local rows give a group sentence, read in the store's own task.
    [[nodiscard]] static MessagePreviewTexts::Names localSentenceNamesOn(ChatDatabaseBase& db, const QString& content);
    // Runs `enqueue` (which queues a store on the database) once the names of
    // the messages' group sentences are read and every earlier store has been
    // queued, so the database takes the stores in the order they were asked.
    template <typename Enqueue>
    auto inTurn(const QList<ChatMessage>& messages, Enqueue enqueue)
        -> std::invoke_result_t<Enqueue, const SentenceNames&>
    {
        using Result = std::invoke_result_t<Enqueue, const SentenceNames&>;
        // Without a profile reader the store names what the local rows name, in its own task.
        const bool named = tellsGroupSentence(messages) && (backend_ || profilesRead_);
        if (!named && turn_.isFinished()) return enqueue(SentenceNames());
        QFuture<SentenceNames> names = named ? readSentenceNames(messages) : QtFuture::makeReadyFuture(SentenceNames());
        auto queued = std::make_shared<QPromise<void>>();
        queued->start();
        QFuture<void> earlier = std::exchange(turn_, queued->future());
        QObject* context = context_.get();
        return earlier.then(context, [names] { return names; })
            .unwrap()
            .then(context,
                  [enqueue = std::move(enqueue), queued](const SentenceNames& told) mutable {
                      Result stored = enqueue(told);
                      queued->finish();
                      return stored;
                  })
            .unwrap();
    }
    [[nodiscard]] static bool isDuplicate(const std::exception& error);
    [[nodiscard]] static QString chatPreviewOn(ChatDatabaseBase& db, const Insert& insert,
                                               const std::optional<QString>& currentUserId);
    static void writeChatPreviewOn(ChatDatabaseBase& db, const ChatMessage& message, const QString& preview);
    static void store(ChatDatabaseBase& db, const Insert& insert);
    [[nodiscard]] static QList<bool> storePageOn(ChatDatabaseBase& db, const std::vector<Insert>& inserts,
                                                 MessageReactions& reactions);
    [[nodiscard]] static StoredPage readForNotificationsOn(ChatDatabaseBase& db, const std::vector<Insert>& inserts,
                                                           QList<bool> stored, const QStringList& namedUserIds);
    static void insertOn(ChatDatabaseBase& db, const Insert& insert);
    // Inserts unless stored: false for a duplicate; rethrows anything else.
    static bool insertNewOn(ChatDatabaseBase& db, const Insert& insert, MessageReactions& reactions);
    static void logBeforeInsert(const ChatMessage& message);

    ChatDatabase& database_;
    ActiveChat activeChat_;
    QSettings* preferences_;
    // Continuations of the backend operations run on this object's thread.
    std::unique_ptr<QObject> context_;
    std::unique_ptr<MembershipBackend> backend_;
    ProfilesRead profilesRead_;
    GroupKeyService* groupKeys_ = nullptr;
    std::unique_ptr<ConversationMembership> membership_;
    std::unique_ptr<ConversationRequests> conversations_;
    std::shared_ptr<MessageReactions> reactions_;
    MessageDeletion deletion_;
    // Finished once every store asked so far has been queued on the database.
    QFuture<void> turn_ = QtFuture::makeReadyFuture();
};

}  // namespace orvo::chat
