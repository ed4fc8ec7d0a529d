// Conversations the user starts or changes: a direct chat with a user (always
// keyed by the server's conversation id), a new group, an admin removing a
// member or renaming the group, leaving a group. The backend changes first; the local chat row
// follows in the same call. Part of the chat data service, on its thread;
// continuations run on the service's context object.
#pragma once

#include "chat/database/tables/chats_tables.h"

#include <QFuture>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

class QObject;

namespace orvo::chat {

class DatabaseService;
class MembershipBackend;
struct GroupEpochRotationOutcome;

// A member removal that went through; it carries nothing.
struct RemoveMemberFromGroupResult {};

class ConversationRequests {
public:
    static constexpr std::chrono::milliseconds kAuthWait{1000};
    static constexpr int kMaxGroupMembers = 50;
    static inline const QString kNotAuthenticated = QStringLiteral("Not authenticated");
    static inline const QString kAuthNotReady =
        QStringLiteral("Authentication not ready - please wait a moment and try again");
    static inline const QString kGroupNeedsAName = QStringLiteral("A group needs a name");
    static inline const QString kOnlyAdminsRename = QStringLiteral("Only group admins can rename the group");
    static inline const QString kServerUnreachable =
        QStringLiteral("Cannot reach the chat server - check the connection and try again");

    ConversationRequests(DatabaseService& service, QObject* context);

    // Tests shorten the wait for a sign-in.
    void setAuthWait(std::chrono::milliseconds wait) { authWait_ = wait; }

    // The local direct chat with the user, else one made from the server's conversation.
    [[nodiscard]] QFuture<Chat> getOrCreateDirectChat(const QString& otherUserId);
    [[nodiscard]] QFuture<QString> _getOrCreateSupabaseConversation(const QString& otherUserId);
    // The local direct chat with the user; without one it fails: a chat row is
    // only ever made from a server conversation.
    [[nodiscard]] QFuture<Chat> createDirectChatLocally(const QString& otherUserId);
    [[nodiscard]] QFuture<Chat> createGroupConversation(const QString& name, const QStringList& memberIds);
    [[nodiscard]] QFuture<RemoveMemberFromGroupResult> removeMemberFromGroup(const QString& conversationId,
                                                                             const QString& memberId);
    [[nodiscard]] QFuture<void> _syncLocalGroupAdminIdsFromServer(const QString& conversationId);
    // Never fails: none when no rotation was made.
    [[nodiscard]] QFuture<std::optional<GroupEpochRotationOutcome>> _rotateGroupEncryptionBestEffort(
        const QStringList& remainingMemberIds, const QString& actorId, const QString& conversationId);
    [[nodiscard]] QFuture<void> leaveGroupConversation(const QString& conversationId);
    // An admin names the group anew: the server's row, the local chat, and a
    // system message telling the members who renamed it. Fails with the
    // refusal's text ("A group needs a name", "Only group admins can rename
    // the group"); the server checks the admin right on both writes too.
    [[nodiscard]] QFuture<void> renameGroup(const QString& conversationId, const QString& name);

    // The members to invite: `memberIds` without `me`, each once, in order;
    // throws when none are left or the group would exceed its limit.
    [[nodiscard]] static QStringList groupInvitees(const QStringList& memberIds, const QString& me);

private:
    // Whether `userId` is an admin of the group, by its participant row.
    [[nodiscard]] QFuture<bool> isAdmin(const QString& conversationId, const QString& userId);
    [[nodiscard]] QFuture<void> waitForSignIn();
    [[nodiscard]] QFuture<QString> callDirectConversationRpc(const QString& me, const QString& otherUserId);
    // Invites each in turn; a refused invite is logged and skipped. `joined`
    // gets those the server took, in order.
    [[nodiscard]] QFuture<void> inviteAll(const QString& conversationId, const QStringList& invitees,
                                          std::shared_ptr<QStringList> joined);
    [[nodiscard]] QFuture<void> markLeft(const QString& conversationId, const QString& userId);
    [[nodiscard]] QFuture<RemoveMemberFromGroupResult> applyRemoval(const QString& conversationId, const QString& me,
                                                                    const QString& target, const QStringList& active);
    // The signed-in user's id; throws "Not authenticated" when there is none.
    [[nodiscard]] QString requireMe() const;
    [[nodiscard]] MembershipBackend& backend() const;

    DatabaseService& service_;
    QObject* context_;
    std::chrono::milliseconds authWait_ = kAuthWait;
};

}  // namespace orvo::chat
