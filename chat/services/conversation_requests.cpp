/*
 * Finds or creates direct and group conversations on the server, mirrors them as local chats, and
 * carries out group renames, member removals and leaving. The work runs as chains of futures: the
 * server call comes first and the local database is written only once it has succeeded, so a
 * refused change leaves no local trace. Errors thrown inside a continuation travel down the chain
 * to the caller's future unless a step marked best effort logs and swallows them. Group changes
 * start by resolving the signed-in user, and removal and renaming also read that user's role
 * before writing. Removal and leaving share the step that stamps a member as left and the one that
 * refreshes the local admin list.
 */
#include "chat/services/conversation_requests.h"

#include "backend/client/backend_session.h"
#include "backend/client/rest_query.h"
#include "chat/database/chat_queries.h"
#include "chat/services/database_service.h"
#include "chat/services/future_steps.h"
#include "chat/services/group_key_service.h"
#include "chat/services/membership_backend.h"
#include "chat/services/new_chat_row.h"
#include "chat/utils/logger.h"

#include <QDateTime>
#include <QJsonArray>
#include <QUuid>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace orvo::chat {

using backend::RestQuery;

namespace {

// Turns a failed precondition into a future that already holds the error, so callers of the
// asynchronous methods handle it in the same place as a server failure instead of needing a try
// block around the call.
template <class T>
QFuture<T> failedWith(const QString& message)
{
    return QtFuture::makeExceptionalFuture<T>(std::make_exception_ptr(std::runtime_error(message.toStdString())));
}

// ISO 8601 text with milliseconds and a trailing Z, for example 2024-05-01T09:30:00.250Z, taken
// from this device's clock. Starting from UTC matters: a local QDateTime would be written without
// an offset and could be read as another instant.
QString utcNow()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

}  // namespace

ConversationRequests::ConversationRequests(DatabaseService& service, QObject* context)
    : service_(service), context_(context)
{
}

// Gives a reference, so a missing backend has to be raised here. Inside a continuation the throw
// becomes a failed future; called directly it reaches the caller as an exception, which is why the
// public group methods call requireMe first.
MembershipBackend& ConversationRequests::backend() const
{
    if (!service_.backend()) throw std::runtime_error(kNotAuthenticated.toStdString());
    return *service_.backend();
}

// Fails in the same way for a missing backend and for a backend with nobody signed in, so a
// returned id is never empty.
QString ConversationRequests::requireMe() const
{
    const QString me = service_.backend() ? service_.backend()->signedInUserId() : QString();
    if (me.isEmpty()) throw std::runtime_error(kNotAuthenticated.toStdString());
    return me;
}

// Keeps the order of first appearance while dropping the caller and repeats: for caller a, the
// list a, b, b, c becomes b, c. Duplicates have to go before the size checks, or they would count
// against the limit and be invited twice.
QStringList ConversationRequests::groupInvitees(const QStringList& memberIds, const QString& me)
{
    QStringList others;
    for (const QString& id : memberIds) {
        if (id != me && !others.contains(id)) others.append(id);
    }
    if (others.isEmpty()) throw std::runtime_error("Add at least one other member");
    // The limit includes the caller, who was filtered out above, hence the minus one. The number
    // in the message is plain text and has to follow kMaxGroupMembers if that changes.
    if (others.size() > kMaxGroupMembers - 1) throw std::runtime_error("A group can have at most 50 members");
    return others;
}

// The local database is asked first, so a known direct chat is returned without a sign-in or a
// server call. Otherwise the conversation id is obtained from the server before the chat row is
// written, since the row is keyed to that id.
QFuture<Chat> ConversationRequests::getOrCreateDirectChat(const QString& otherUserId)
{
    return ChatQueries(service_.database())
        .getDirectChatWithUser(otherUserId)
        .then(context_, [this, otherUserId](const std::optional<Chat>& existing) -> QFuture<Chat> {
            if (existing) return QtFuture::makeReadyFuture(*existing);
            return _getOrCreateSupabaseConversation(otherUserId)
                .then(context_, [this, otherUserId](const QString& conversationId) {
                    return service_.createChatRow(NewChatRow::direct(conversationId, otherUserId));
                })
                .unwrap();
        })
        .unwrap();
}

// Writes nothing: it returns the stored direct chat, or fails as unreachable when there is none,
// because a new conversation id can only come from the server.
QFuture<Chat> ConversationRequests::createDirectChatLocally(const QString& otherUserId)
{
    return ChatQueries(service_.database()).getDirectChatWithUser(otherUserId).then([](const std::optional<Chat>& existing) {
        if (!existing) throw std::runtime_error(kServerUnreachable.toStdString());
        return *existing;
    });
}

// The future ends normally both on a token change and when authWait_ runs out, so its completion
// does not prove a sign-in. The caller has to read the user id again afterwards.
QFuture<void> ConversationRequests::waitForSignIn()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    // One object is the context of both the timer and the signal connection, so deleting it drops
    // whichever of the two has not fired. Its parent is context_, which also ends the wait if the
    // context goes away.
    auto* waiter = new QObject(context_);
    auto finish = [promise, waiter] {
        // The timer and the signal can both arrive, and the signal can repeat, before deleteLater
        // takes effect. The first call finishes the promise and later ones must do nothing.
        if (promise->future().isFinished()) return;
        promise->finish();
        waiter->deleteLater();
    };
    QTimer::singleShot(authWait_, waiter, finish);
    // A sign-in during the wait ends it at once.
    if (service_.backend()) {
        QObject::connect(&service_.backend()->session(), &backend::BackendSession::accessTokenChanged, waiter, finish);
    }
    return future;
}

QFuture<QString> ConversationRequests::_getOrCreateSupabaseConversation(const QString& otherUserId)
{
    // Read through a lambda because the answer is needed twice, before and after the wait, and may
    // differ. A missing backend reads as an empty id, the same as nobody signed in.
    auto signedIn = [this] { return service_.backend() ? service_.backend()->signedInUserId() : QString(); };
    QFuture<QString> me = QtFuture::makeReadyFuture(signedIn());
    // The future was made ready on the line above, so result() does not block the thread here.
    if (me.result().isEmpty()) {
        Logger::info(QStringLiteral("AUTH RACE: No Supabase auth user, retrying after delay..."));
        // Replaces the ready future with one that waits and then checks once more. If the id is
        // still empty the failure skips the server call below and reaches the caller as
        // kAuthNotReady.
        me = waitForSignIn().then(context_, [signedIn] {
            const QString id = signedIn();
            if (id.isEmpty()) throw std::runtime_error(kAuthNotReady.toStdString());
            return id;
        });
    }
    return me.then(context_, [this, otherUserId](const QString& id) { return callDirectConversationRpc(id, otherUserId); })
        .unwrap();
}

// Finding and creating happen in one server function, so there is no gap between a lookup and an
// insert on this side in which the other person could start a second conversation.
QFuture<QString> ConversationRequests::callDirectConversationRpc(const QString& me, const QString& otherUserId)
{
    Logger::info(QStringLiteral("🔧 Creating/getting conversation via atomic RPC: %1 <-> %2").arg(me, otherUserId));
    const QJsonObject args{{QStringLiteral("user1_id"), me}, {QStringLiteral("user2_id"), otherUserId}};
    return backend()
        .call(QStringLiteral("get_or_create_direct_conversation"),
              RestQuery::rpc(QStringLiteral("get_or_create_direct_conversation"), QJsonDocument(args)))
        .then([](const QJsonValue& data) {
            // toString() gives an empty string for null or any other value that is not a string,
            // so a reply without an id is caught here rather than stored as a chat with an empty
            // conversation id.
            const QString id = data.toString();
            if (id.isEmpty()) throw std::runtime_error("get_or_create_direct_conversation returned no id");
            Logger::info(QStringLiteral("✅ Got conversation ID: ") + id);
            return id;
        })
        .onFailed([](const MembershipCallFailed& error) -> QString {
            // Only MembershipCallFailed is handled here; the error for a reply without an id
            // passes through with its own text.
            Logger::error(QStringLiteral("❌ Error in get_or_create_direct_conversation RPC: ") + QString::fromUtf8(error.what()));
            // No server: say so plainly; a refusal keeps the server's words.
            if (error.transport) throw std::runtime_error(kServerUnreachable.toStdString());
            throw std::runtime_error(error.what());
        });
}

// Steps in order: insert the conversation, add the caller as admin, invite the others, write the
// local chat. A failure in either of the first two ends the chain with no invitations sent and no
// local chat, while a failed invitation does not stop it.
QFuture<Chat> ConversationRequests::createGroupConversation(const QString& name, const QStringList& memberIds)
{
    QString me;
    QStringList invitees;
    // Both checks throw, and nothing has been sent yet, so a bad member list or a missing sign-in
    // creates no conversation on the server.
    try {
        me = requireMe();
        invitees = groupInvitees(memberIds, me);
    } catch (const std::exception& error) {
        return failedWith<Chat>(QString::fromUtf8(error.what()));
    }
    const QString trimmed = name.trimmed();
    // A name of only spaces is empty after trimming and takes the default; "  Team " is stored as
    // "Team".
    const QJsonObject row{{QStringLiteral("name"), trimmed.isEmpty() ? NewChatRow::kDefaultGroupName : trimmed},
                          {QStringLiteral("is_group"), true}};
    // The inserted row is asked back as a single object because its id is needed by the steps that
    // follow.
    return backend()
        .call(QStringLiteral("conversations insert"),
              RestQuery::from(QStringLiteral("conversations")).insert(QJsonDocument(row), backend::Returning::representation).single())
        .then(context_, [this, me, invitees, joined = std::make_shared<QStringList>()](const QJsonValue& inserted) {
            const QJsonObject group = inserted.toObject();
            const QString id = group.value(QStringLiteral("id")).toString();
            // The name is taken from the returned row, not from the argument, so the local chat
            // matches what the server stored.
            const QString groupName = MembershipBackend::textOf(group.value(QStringLiteral("name"))).value_or(NewChatRow::kDefaultGroupName);
            const QJsonObject creator{{QStringLiteral("conversation_id"), id}, {QStringLiteral("user_id"), me},
                                      {QStringLiteral("role"), QStringLiteral("admin")}};
            return backend()
                .call(QStringLiteral("participants insert"), RestQuery::from(QStringLiteral("participants")).insert(QJsonDocument(creator)))
                .then(context_, [this, id, invitees, joined](const QJsonValue&) { return inviteAll(id, invitees, joined); })
                .unwrap()
                .then(context_, [this, id, groupName, me, joined] {
                    // The members the server has, so the group does not read as hers alone.
                    return service_.createChatRow(NewChatRow::group(id, groupName, std::nullopt, QStringList{me} + *joined, {me}));
                })
                .unwrap()
                .then([id, groupName](const Chat& chat) {
                    Logger::info(QStringLiteral("DATABASE: Created group conversation %1 (%2)").arg(id, groupName));
                    return chat;
                });
        })
        .unwrap();
}

// Fills joined with the invitees the server accepted. A failed invitation is logged and turned
// into a normal end, so the remaining ones still go out. With invitees b and c where c fails,
// joined holds b and the local group lists the caller and b. The list is shared because the caller
// reads it only after this future has finished.
QFuture<void> ConversationRequests::inviteAll(const QString& conversationId, const QStringList& invitees,
                                              std::shared_ptr<QStringList> joined)
{
    return FutureSteps::inTurn<QString>(context_, invitees, [this, conversationId, joined](const QString& invitee) {
        const QJsonObject args{{QStringLiteral("p_conversation_id"), conversationId}, {QStringLiteral("p_invitee"), invitee}};
        return backend()
            .call(QStringLiteral("invite_to_group"), RestQuery::rpc(QStringLiteral("invite_to_group"), QJsonDocument(args)))
            .then([joined, invitee](const QJsonValue&) { joined->append(invitee); })
            .onFailed([invitee](const std::exception& error) {
                Logger::warning(QStringLiteral("createGroupConversation: invite_to_group failed for %1: %2")
                                    .arg(invitee, QString::fromUtf8(error.what())));
            });
    });
}

// The participant row is kept and stamped with left_at rather than deleted. The reply is dropped;
// a failed call still fails the future.
QFuture<void> ConversationRequests::markLeft(const QString& conversationId, const QString& userId)
{
    return backend()
        .call(QStringLiteral("participants left_at"), RestQuery::from(QStringLiteral("participants"))
                                                          .update(QJsonDocument(QJsonObject{{QStringLiteral("left_at"), utcNow()}}))
                                                          .eq(QStringLiteral("conversation_id"), conversationId)
                                                          .eq(QStringLiteral("user_id"), userId))
        .then([](const QJsonValue&) {});
}

QFuture<RemoveMemberFromGroupResult> ConversationRequests::removeMemberFromGroup(const QString& conversationId,
                                                                                 const QString& memberId)
{
    QString me;
    try {
        me = requireMe();
    } catch (const std::exception& error) {
        return failedWith<RemoveMemberFromGroupResult>(QString::fromUtf8(error.what()));
    }
    // Refused before any request goes out: leaving has its own path, which needs no admin role.
    if (memberId == me) return failedWith<RemoveMemberFromGroupResult>(QStringLiteral("Use leaveGroupConversation to leave"));
    // Both reads go out together.
    QFuture<bool> adminRead = isAdmin(conversationId, me);
    QFuture<QStringList> active = backend().activeMembers(conversationId);
    // The inner continuation runs once both reads have finished, so the admin check and the member
    // list are both at hand before anything is written. The lambda is mutable because then()
    // cannot be called on a const captured future.
    return adminRead
        .then(context_, [this, active, conversationId, me, memberId](bool admin) mutable {
            return active
                .then(context_, [this, admin, conversationId, me, memberId](const QStringList& members) {
                    if (!admin) throw std::runtime_error("Only group admins can remove members");
                    return applyRemoval(conversationId, me, memberId, members);
                })
                .unwrap();
        })
        .unwrap();
}

// No row and a role other than admin both give false. A failed read is a failed future, not false,
// so callers can tell a refusal from a lost connection.
QFuture<bool> ConversationRequests::isAdmin(const QString& conversationId, const QString& userId)
{
    return backend()
        .call(QStringLiteral("participants role"), RestQuery::from(QStringLiteral("participants"))
                                                       .select(QStringLiteral("role"))
                                                       .eq(QStringLiteral("conversation_id"), conversationId)
                                                       .eq(QStringLiteral("user_id"), userId)
                                                       .limit(1))
        .then(context_, [](const QJsonValue& rows) {
            const QJsonArray found = rows.toArray();
            return !found.isEmpty() && found.first().toObject().value(QStringLiteral("role")).toString() == QLatin1String("admin");
        });
}

// The server's name changes first, then the local one, then a system message tells the group. Each
// step waits for the one before, so no message announces a rename that was refused.
QFuture<void> ConversationRequests::renameGroup(const QString& conversationId, const QString& name)
{
    QString me;
    try {
        me = requireMe();
    } catch (const std::exception& error) {
        return failedWith<void>(QString::fromUtf8(error.what()));
    }
    // Emptiness is tested on the fitted name, the same text that is later stored and announced, so
    // what passes the check is exactly what is written.
    const QString fitted = NewChatRow::fitName(name.trimmed());
    if (fitted.isEmpty()) return failedWith<void>(kGroupNeedsAName);
    QFuture<bool> adminRead = isAdmin(conversationId, me);
    return adminRead
        .then(context_, [this, conversationId, fitted](bool admin) {
            if (!admin) throw std::runtime_error(kOnlyAdminsRename.toStdString());
            // The changed row is asked back so that the next step can tell an update that matched
            // nothing from one that took effect.
            return backend().call(QStringLiteral("conversations name"),
                                  RestQuery::from(QStringLiteral("conversations"))
                                      .update(QJsonDocument(QJsonObject{{QStringLiteral("name"), fitted},
                                                                        {QStringLiteral("updated_at"), utcNow()}}),
                                              backend::Returning::representation)
                                      .eq(QStringLiteral("id"), conversationId));
        })
        .unwrap()
        .then(context_, [this, conversationId, me, fitted](const QJsonValue& updated) {
            // The row's policy lets only an admin change it: no row back is a refusal.
            if (updated.toArray().isEmpty()) throw std::runtime_error(kOnlyAdminsRename.toStdString());
            Logger::info(QStringLiteral("MEMBERSHIP_AUDIT: rename_group conv=%1 actor=%2").arg(conversationId, me));
            return ChatQueries(service_.database()).updateChatName(conversationId, fitted);
        })
        .unwrap()
        .then(context_, [this, conversationId, me, fitted] {
            // The same id and content go to the server and to the local copy, so both describe one
            // message. For a rename to Team by u1 the content is
            // {"by":"u1","k":"group_name_changed","to":"Team"}.
            ChatMessage told;
            told.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            told.conversationId = conversationId;
            told.senderId = me;
            told.messageType = MessageType::system;
            told.content = QString::fromUtf8(
                QJsonDocument(QJsonObject{{QStringLiteral("k"), QStringLiteral("group_name_changed")},
                                          {QStringLiteral("by"), me},
                                          {QStringLiteral("to"), fitted}})
                    .toJson(QJsonDocument::Compact));
            told.createdAt = sql::DateTime::currentDateTime();
            told.updatedAt = told.createdAt;
            // In the clear, as the server reads who may tell of a rename.
            QFuture<QJsonValue> sent = backend().call(
                QStringLiteral("messages rename"),
                RestQuery::from(QStringLiteral("messages"))
                    .insert(QJsonDocument(QJsonObject{{QStringLiteral("id"), told.id},
                                                      {QStringLiteral("conversation_id"), conversationId},
                                                      {QStringLiteral("sender_id"), me},
                                                      {QStringLiteral("content"), told.content},
                                                      {QStringLiteral("message_type"), QStringLiteral("system")},
                                                      {QStringLiteral("type"), QStringLiteral("system")}})));
            // The local copy is written only after the server has taken the message. If sending
            // fails, the returned future fails too, although the new name is already stored on
            // both sides.
            return sent.then(context_, [this, told](const QJsonValue&) { return service_.insertMessageIfNotExists(told); })
                .unwrap();
        })
        .unwrap();
}

// Expects the admin check to have passed already; active is the member list read before the
// removal. The list afterwards is worked out here instead of being read again: a, b, c without b
// gives a, c, which is then used for the local chat and for the new group key.
QFuture<RemoveMemberFromGroupResult> ConversationRequests::applyRemoval(const QString& conversationId, const QString& me,
                                                                        const QString& target, const QStringList& active)
{
    const QString audit = QStringLiteral("conv=%1 actor=%2 target=%3").arg(conversationId, me, target);
    Logger::info(QStringLiteral("MEMBERSHIP_AUDIT: remove_member start %1 active_before=%2").arg(audit).arg(active.size()));
    QStringList remaining = active;
    remaining.removeAll(target);
    return markLeft(conversationId, target)
        .then(context_, [this, conversationId, remaining, audit] {
            Logger::info(QStringLiteral("MEMBERSHIP_AUDIT: remove_member applied %1 active_after=%2").arg(audit).arg(remaining.size()));
            return ChatQueries(service_.database()).updateGroupParticipantIds(conversationId, remaining);
        })
        .unwrap()
        .then(context_, [this, conversationId, remaining, me] {
            // Both start now; the removal waits for both.
            QFuture<std::optional<GroupEpochRotationOutcome>> rotation =
                _rotateGroupEncryptionBestEffort(remaining, me, conversationId);
            QFuture<void> admins = _syncLocalGroupAdminIdsFromServer(conversationId);
            // The outcome of the rotation is ignored, so a key failure does not undo or fail the
            // removal. A failed admin refresh does fail the returned future, since that future is
            // the one handed on.
            return rotation.then(context_, [admins](const std::optional<GroupEpochRotationOutcome>&) { return admins; }).unwrap();
        })
        .unwrap()
        .then(context_, [audit, count = remaining.size()] {
            Logger::info(QStringLiteral("MEMBERSHIP_AUDIT: remove_member complete %1 active_after=%2").arg(audit).arg(count));
            return RemoveMemberFromGroupResult{};
        });
}

// Replaces the local admin list with the one the server holds now. A row counts only if its member
// has not left: an admin who left and a plain member are both dropped.
QFuture<void> ConversationRequests::_syncLocalGroupAdminIdsFromServer(const QString& conversationId)
{
    // Captured by reference in the continuation, so the database has to outlive the request.
    ChatDatabase& database = service_.database();
    return backend()
        .participants(conversationId)
        .then(context_, [&database, conversationId](const QList<ParticipantRow>& rows) {
            QStringList admins;
            for (const ParticipantRow& row : rows) {
                if (!row.left && row.role == QLatin1String("admin")) admins.append(row.userId);
            }
            return ChatQueries(database).updateGroupAdminIds(conversationId, admins);
        })
        .unwrap();
}

// Wraps the callback of the key service in a future. An empty result means that there was no key
// service, nobody was left to hold a key, or the rotation gave no value.
QFuture<std::optional<GroupEpochRotationOutcome>> ConversationRequests::_rotateGroupEncryptionBestEffort(
    const QStringList& remainingMemberIds, const QString& actorId, const QString& conversationId)
{
    using Outcome = std::optional<GroupEpochRotationOutcome>;
    GroupKeyService* keys = service_.groupKeys();
    if (!keys || remainingMemberIds.isEmpty()) return QtFuture::makeReadyFuture(Outcome());
    auto promise = std::make_shared<QPromise<Outcome>>();
    promise->start();
    QFuture<Outcome> future = promise->future();
    keys->rotateGroupEncryptionEpoch(
        remainingMemberIds, actorId, conversationId, QStringLiteral("member_remove"), context_,
        [promise, conversationId](const CryptoOutcome<GroupEpochRotationOutcome>& outcome) {
            // A failure is logged and not raised, and the promise is finished either way; without
            // that the removal waiting on this future would never complete.
            if (!outcome.ok()) {
                Logger::error(QStringLiteral("MEMBERSHIP_AUDIT: rotate failed (after remove_member) conv=%1: %2")
                                  .arg(conversationId, outcome.error),
                              outcome.error);
            }
            promise->addResult(outcome.value);
            promise->finish();
        });
    return future;
}

// Only marking the caller as left can fail the returned future. What follows refreshes the local
// copy, and an error there is logged and swallowed because the server has already recorded the
// departure.
QFuture<void> ConversationRequests::leaveGroupConversation(const QString& conversationId)
{
    QString me;
    try {
        me = requireMe();
    } catch (const std::exception& error) {
        return failedWith<void>(QString::fromUtf8(error.what()));
    }
    Logger::info(QStringLiteral("MEMBERSHIP_AUDIT: leave_group start conv=%1 actor=%2").arg(conversationId, me));
    return markLeft(conversationId, me)
        .then(context_, [this, conversationId, me] {
            // Shared between two continuations: one sets it when the members arrive, the other
            // logs it at the end. Unlike in applyRemoval, the members are read from the server
            // after the change, so the count is the server's own.
            auto count = std::make_shared<qsizetype>(0);
            return backend()
                .activeMembers(conversationId)
                .then(context_, [this, conversationId, count](const QStringList& members) {
                    *count = members.size();
                    return ChatQueries(service_.database()).updateGroupParticipantIds(conversationId, members);
                })
                .unwrap()
                .then(context_, [this, conversationId] { return _syncLocalGroupAdminIdsFromServer(conversationId); })
                .unwrap()
                .then([conversationId, me, count] {
                    Logger::info(QStringLiteral("MEMBERSHIP_AUDIT: leave_group complete conv=%1 actor=%2 active_after=%3")
                                     .arg(conversationId, me)
                                     .arg(*count));
                })
                .onFailed([conversationId](const std::exception& error) {
                    Logger::warning(QStringLiteral("MEMBERSHIP_AUDIT: leave_group local refresh failed (non-fatal) conv=%1: %2")
                                        .arg(conversationId, QString::fromUtf8(error.what())));
                });
        })
        .unwrap();
}

}  // namespace orvo::chat
