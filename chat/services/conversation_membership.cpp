/*
 * Finds or creates the local chat row of a conversation and brings stored rows in line with the
 * server. A lookup either heals the row it finds or reads the server's facts, turns them into a
 * plan and writes the row the plan names. Separate passes walk the stored rows to prune or repair
 * placeholders and to refresh groups. Steps that use `this` run on context_, so this object must
 * stay alive while such steps are pending. Server access starts at backend(), whose throw is
 * turned into a failed future.
 */
#include "chat/services/conversation_membership.h"

#include "backend/client/rest_query.h"
#include "chat/database/chat_queries.h"
#include "chat/database/message_queries.h"
#include "chat/services/database_service.h"
#include "chat/services/future_steps.h"
#include "chat/services/membership_backend.h"
#include "chat/services/new_chat_row.h"
#include "chat/utils/logger.h"

#include <QJsonArray>
#include <QJsonObject>

#include <memory>

namespace orvo::chat {

namespace {

// To be called inside a catch block, since std::current_exception is null elsewhere. It lets a
// throw made before any future exists reach the caller the same way as a later failure.
template <class T>
QFuture<T> failedFuture()
{
    return QtFuture::makeExceptionalFuture<T>(std::current_exception());
}

// A missing row or a missing name gives the default; a name that is present but empty is returned
// as it is.
QString groupNameOf(const ConversationFacts& facts)
{
    return facts.row && facts.row->name ? *facts.row->name : NewChatRow::kDefaultGroupName;
}

}  // namespace

ConversationMembership::ConversationMembership(DatabaseService& service, QObject* context)
    : service_(service), context_(context)
{
}

// Throws on the caller's stack. Inside a `then` step the future takes up the exception; code that
// runs before its first future has to catch it.
MembershipBackend& ConversationMembership::backend() const
{
    if (!service_.backend()) throw std::runtime_error("Not authenticated");
    return *service_.backend();
}

QFuture<QStringList> ConversationMembership::_loadActiveParticipantUserIds(const QString& conversationId)
{
    try {
        return backend().activeMembers(conversationId);
    } catch (...) {
        return failedFuture<QStringList>();
    }
}

// Reads the row, then the members, into one shared object. A std::exception from either read does
// not fail the future: it delivers what was read so far with readError set. If the row arrives and
// the members fail, the result has the row, no members and the error text, so callers must look at
// readError before trusting an empty list.
QFuture<ConversationFacts> ConversationMembership::readFacts(const QString& conversationId)
{
    auto facts = std::make_shared<ConversationFacts>();
    QFuture<std::optional<ConversationRow>> row;
    try {
        // No future exists yet to take up a throw from backend(), hence the catch around this
        // call.
        row = backend().conversationRow(conversationId);
    } catch (...) {
        row = failedFuture<std::optional<ConversationRow>>();
    }
    return row
        .then(context_, [this, conversationId, facts](const std::optional<ConversationRow>& found) {
            facts->row = found;
            return _loadActiveParticipantUserIds(conversationId);
        })
        .unwrap()
        .then(context_, [this, conversationId, facts](const QStringList& members) -> QFuture<void> {
            facts->members = members;
            // An empty member list is doubted for a group alone: it is asked for once more after
            // kEmptyGroupRetry, and the second answer stands even if it is empty again.
            if (!facts->isGroup() || !members.isEmpty()) return QtFuture::makeReadyFuture();
            return FutureSteps::after(kEmptyGroupRetry, context_)
                .then(context_, [this, conversationId] { return _loadActiveParticipantUserIds(conversationId); })
                .unwrap()
                .then(context_, [conversationId, facts](const QStringList& again) {
                    facts->members = again;
                    Logger::debug(QStringLiteral("[CHAT_ENSURE] conv=%1 post_retry members=%2").arg(conversationId).arg(again.size()));
                });
        })
        .unwrap()
        .then(context_, [facts] { return *facts; })
        .onFailed(context_, [facts](const std::exception& error) {
            ConversationFacts failed = *facts;
            failed.readError = QString::fromUtf8(error.what());
            return failed;
        });
}

// Used after a write so that the caller gets the row as stored and not the copy read before. A row
// that has vanished meanwhile fails the future.
QFuture<Chat> ConversationMembership::readBack(const QString& chatId)
{
    return ChatQueries(service_.database()).getChatById(chatId).then([chatId](const std::optional<Chat>& chat) {
        if (!chat) throw std::runtime_error(QStringLiteral("Chat %1 is missing").arg(chatId).toStdString());
        return *chat;
    });
}

QFuture<Chat> ConversationMembership::getOrCreateChatForConversation(const QString& conversationId, const QString& me,
                                                                     const ChatEnsureOptions& options)
{
    return ChatQueries(service_.database())
        .getChatById(conversationId)
        .then(context_, [this, conversationId, me, options](const std::optional<Chat>& existing) {
            // A group's message never makes its sender the peer of a direct chat.
            const std::optional<QString> healer = options.knownGroup ? std::nullopt : options.senderId;
            // For an existing chat just the sender and knownGroup matter; forbidPlaceholderDirect
            // has a say in creation alone.
            return existing ? healExisting(*existing, me, healer) : createFromServer(conversationId, me, options);
        })
        .unwrap();
}

// Compares the stored text literally with "[]". Chats that are not groups count as complete here,
// even with an unknown peer; healExisting looks at the peer itself.
bool ConversationMembership::isCompleteAsStored(const Chat& chat)
{
    return !(chat.type == QLatin1String("group") && chat.participantIds == QLatin1String("[]"));
}

// Applies at most one repair: an empty group gets its members, or a direct chat gets its peer. A
// failed refill is dropped and the stored chat returned, while a failure in healPeer goes on to
// the caller.
QFuture<Chat> ConversationMembership::healExisting(const Chat& chat, const QString& me,
                                                   const std::optional<QString>& senderId)
{
    const QString id = chat.id;
    // None stands for "nothing refilled", whether no refill was needed, the server had no members
    // or the refill failed, so one continuation serves these cases.
    QFuture<std::optional<Chat>> refilled = QtFuture::makeReadyFuture(std::optional<Chat>());
    if (!isCompleteAsStored(chat)) {
        refilled = _loadActiveParticipantUserIds(id)
                       .then(context_, [this, id](const QStringList& members) -> QFuture<std::optional<Chat>> {
                           // An empty answer would replace an empty list with another, so nothing
                           // is written.
                           if (members.isEmpty()) return QtFuture::makeReadyFuture(std::optional<Chat>());
                           return ChatQueries(service_.database())
                               .updateGroupParticipantIds(id, members)
                               .then(context_, [this, id, count = members.size()] {
                                   Logger::debug(QStringLiteral("[CHAT_ENSURE] conv=%1 refreshed empty group member list (%2)").arg(id).arg(count));
                                   return readBack(id);
                               })
                               .unwrap()
                               .then([](const Chat& read) { return std::optional<Chat>(read); });
                       })
                       .unwrap()
                       .onFailed(context_, [] { return std::optional<Chat>(); });
    }
    return refilled
        .then(context_, [this, chat, me, senderId](const std::optional<Chat>& read) -> QFuture<Chat> {
            // A refilled chat is a group, so the peer check below does not concern it.
            if (read) return QtFuture::makeReadyFuture(*read);
            // One's own message says nothing about who the other party is, so the user is not made
            // the peer of their own chat.
            if (senderId && *senderId != me && chat.type == QLatin1String("direct")) {
                const QString peer = chat.participantId.value_or(QString());
                const bool known = !peer.trimmed().isEmpty() && peer != NewChatRow::kUnknownPeer;
                // With sender u7, a stored peer u7 is kept, while a blank one, kUnknownPeer or a
                // different id such as u3 is replaced by u7.
                if (!(known && peer == *senderId)) return healPeer(chat, *senderId);
            }
            Logger::debug(QStringLiteral("[CHAT_ENSURE] conv=%1 hit_existing type=%2").arg(chat.id, chat.type));
            return QtFuture::makeReadyFuture(chat);
        })
        .unwrap();
}

// Stores the peer first, then loads the profile, then reads the row back. If the profile load
// fails, the future fails although the new peer is already stored; the next lookup then finds that
// peer in place.
QFuture<Chat> ConversationMembership::healPeer(const Chat& chat, const QString& senderId)
{
    const QString id = chat.id;
    // Taken before the update, for the log line that shows the old and the new peer.
    const QString previous = chat.participantId.value_or(QStringLiteral("null"));
    return service_.updateChatParticipant(id, senderId)
        .then(context_, [this, senderId] { return service_.hydrateUserProfileFromServer(senderId); })
        .unwrap()
        .then(context_, [this, id, previous, senderId] {
            Logger::info(QStringLiteral("[CHAT_ENSURE] conv=%1 healed DM participantId (%2 → %3)").arg(id, previous, senderId));
            return readBack(id);
        })
        .unwrap();
}

// A failed server read arrives here as facts with readError and not as a failed future, so the
// plan is made in that case too.
QFuture<Chat> ConversationMembership::createFromServer(const QString& conversationId, const QString& me,
                                                       const ChatEnsureOptions& options)
{
    return readFacts(conversationId)
        .then(context_, [this, conversationId, me, options](const ConversationFacts& facts) {
            return write(conversationId, ChatCreationPlan::plan(conversationId, facts, me, options.senderId,
                                                                options.forbidPlaceholderDirect, options.knownGroup));
        })
        .unwrap();
}

QFuture<Chat> ConversationMembership::write(const QString& conversationId, const ChatPlan& plan)
{
    // Messages arriving together may each find no chat and make it: the first row stands.
    switch (plan.kind) {
    case ChatPlan::Kind::group:
        return service_.createChatRowIfAbsent(NewChatRow::group(conversationId, plan.name, plan.avatarUrl, plan.memberIds));
    case ChatPlan::Kind::placeholder:
        return service_.createChatRowIfAbsent(NewChatRow::placeholder(conversationId));
    case ChatPlan::Kind::direct:
        // The direct case leaves the switch because, unlike the other two, it has the peer's
        // profile to load after the row is made.
        break;
    }
    return service_.createChatRowIfAbsent(NewChatRow::direct(conversationId, plan.peerId))
        .then(context_, [this, peer = plan.peerId](const Chat& chat) {
            // The chat is handed on once the profile load is over; if that load fails, the caller
            // sees the failure although the row exists.
            return service_.hydrateUserProfileFromServer(peer).then([chat] { return chat; });
        })
        .unwrap();
}

// Goes through the placeholder chats in turn, deletes those without messages and answers with the
// number deleted.
QFuture<int> ConversationMembership::pruneEmptyPlaceholderDirectChats()
{
    ChatDatabase& database = service_.database();
    return ChatQueries(database)
        .getDirectChatsWithPlaceholderPeer()
        .then(context_, [this, &database](const std::vector<Chat>& placeholders) {
            // Shared because the steps that count run after this lambda has returned.
            auto removed = std::make_shared<int>(0);
            return FutureSteps::inTurn<Chat>(context_, QList<Chat>(placeholders.begin(), placeholders.end()),
                                             [this, &database, removed](const Chat& chat) {
                                                 const QString id = chat.id;
                                                 // One message is enough to keep the chat, so no more
                                                 // than one is fetched.
                                                 return MessageQueries(database)
                                                     .getMessagesForChat(id, 1)
                                                     .then(context_, [&database, id, removed](const std::vector<Message>& kept) {
                                                         if (!kept.empty()) return QtFuture::makeReadyFuture();
                                                         return ChatQueries(database).deleteChatById(id).then([id, removed] {
                                                             Logger::info(QStringLiteral("[CHAT_PRUNE] removed empty placeholder id=") + id);
                                                             // Counted after the deletion has succeeded, so the
                                                             // total names rows that are really gone.
                                                             ++*removed;
                                                         });
                                                     })
                                                     .unwrap();
                                             })
                .then(context_, [removed] {
                    if (*removed > 0) Logger::info(QStringLiteral("[CHAT_PRUNE] total_removed=%1").arg(*removed));
                    return *removed;
                });
        })
        .unwrap();
}

QFuture<void> ConversationMembership::repairChatsWithPlaceholderDirectPeer(const QString& me)
{
    return ChatQueries(service_.database())
        .getDirectChatsWithPlaceholderPeer()
        .then(context_, [this, me](const std::vector<Chat>& placeholders) {
            if (placeholders.empty()) return QtFuture::makeReadyFuture();
            Logger::info(QStringLiteral("DATABASE: Repairing %1 placeholder direct chat(s)").arg(placeholders.size()));
            return FutureSteps::inTurn<Chat>(context_, QList<Chat>(placeholders.begin(), placeholders.end()),
                                             [this, me](const Chat& chat) {
                                                 // The handler sits on the single chat: a failure is
                                                 // logged and the remaining chats still get their
                                                 // turn.
                                                 return repairOne(chat, me).onFailed(context_, [id = chat.id](const std::exception& error) {
                                                     Logger::warning(QStringLiteral("DATABASE: repairChatsWithPlaceholderDirectPeer failed for %1: %2")
                                                                         .arg(id, QString::fromUtf8(error.what())));
                                                 });
                                             });
        })
        .unwrap();
}

// Decides by what the server says: a group, or more than two members, is rewritten as a group;
// exactly two members give a direct peer; none or one leaves the placeholder for a later pass.
QFuture<void> ConversationMembership::repairOne(const Chat& chat, const QString& me)
{
    const QString id = chat.id;
    return readFacts(id)
        .then(context_, [this, id, me](const ConversationFacts& facts) -> QFuture<void> {
            // readFacts reports failure as a value, so it is turned back into an exception here.
            // Otherwise the empty member list of a failed read would pass for a chat with nothing
            // to repair.
            if (facts.readError) throw std::runtime_error(facts.readError->toStdString());
            // The member count overrides a missing group mark: three active members make a group
            // even if the row does not say so.
            if (facts.isGroup() || facts.members.size() > 2) {
                return ChatQueries(service_.database())
                    .rewriteChatAsGroup(id, NewChatRow::fitName(groupNameOf(facts)), facts.members, {})
                    .then([id] { Logger::info(QStringLiteral("DATABASE: Repaired chat %1 as group").arg(id)); });
            }
            if (facts.members.size() != 2) return QtFuture::makeReadyFuture();
            const QString peer = ChatCreationPlan::resolveDirectPeer(facts.members, me, std::nullopt);
            return service_.updateChatParticipant(id, peer)
                .then(context_, [this, peer] { return service_.hydrateUserProfileFromServer(peer); })
                .unwrap()
                .then([id, peer] { Logger::info(QStringLiteral("DATABASE: Repaired chat %1 direct peer → %2").arg(id, peer)); });
        })
        .unwrap();
}

QFuture<void> ConversationMembership::refreshGroupChatsMetadataFromServer()
{
    return service_.getAllChats()
        .then(context_, [this](const std::vector<Chat>& chats) { return refreshGroupChatsMetadataFromServer(chats); })
        .unwrap();
}

// Splits the groups into chunks of at most kRefreshChunk so that each server request names a
// bounded number of ids. Were the limit 2, five groups would go out as 2, 2 and 1; chats of other
// types are left out.
QFuture<void> ConversationMembership::refreshGroupChatsMetadataFromServer(const std::vector<Chat>& chats)
{
    QList<QList<Chat>> chunks;
    for (const Chat& chat : chats) {
        if (chat.type != QLatin1String("group")) continue;
        // The test for an empty list comes first because last() must not be called on one.
        if (chunks.isEmpty() || chunks.last().size() == kRefreshChunk) chunks.append(QList<Chat>());
        chunks.last().append(chat);
    }
    return FutureSteps::inTurn<QList<Chat>>(context_, chunks, [this](const QList<Chat>& chunk) {
        // Caught per chunk, so one failed request does not keep the later chunks from being
        // refreshed.
        return refreshChunk(chunk).onFailed(context_, [](const std::exception& error) {
            Logger::warning(QStringLiteral("refreshGroupChatsMetadataFromServer: chunk failed: ") + QString::fromUtf8(error.what()));
        });
    });
}

// Does nothing for an unknown chat or one that is not a group. In contrast to the pass over many
// chats, a failed request reaches the caller.
QFuture<void> ConversationMembership::refreshGroupChatMetadataFromServer(const QString& conversationId)
{
    return ChatQueries(service_.database())
        .getChatById(conversationId)
        .then(context_, [this](const std::optional<Chat>& chat) {
            if (!chat || chat->type != QLatin1String("group")) return QtFuture::makeReadyFuture();
            return refreshChunk({*chat});
        })
        .unwrap();
}

// Fetches avatar and name for the chunk in one request, compares them with the given chats and
// writes just the differences. A chat the server does not return stays as it is.
QFuture<void> ConversationMembership::refreshChunk(const QList<Chat>& chunk)
{
    QStringList ids;
    // Replies are matched by id, not by position, since the order of the returned rows is not
    // fixed by the request.
    QHash<QString, Chat> local;
    for (const Chat& chat : chunk) {
        ids.append(chat.id);
        local.insert(chat.id, chat);
    }
    QFuture<QJsonValue> rows;
    try {
        rows = backend().call(QStringLiteral("conversations"), backend::RestQuery::from(QStringLiteral("conversations"))
                                                                   .select(QStringLiteral("id, avatar_url, name"))
                                                                   .in(QStringLiteral("id"), ids));
    } catch (...) {
        rows = failedFuture<QJsonValue>();
    }
    ChatDatabase& database = service_.database();
    return rows
        .then(context_, [&database, local](const QJsonValue& data) {
            QList<ChatsCompanion> changes;
            QStringList changedIds;
            for (const QJsonValue& value : data.toArray()) {
                const QJsonObject row = value.toObject();
                const QString id = row.value(QStringLiteral("id")).toString();
                if (id.isEmpty() || !local.contains(id)) continue;
                const Chat& chat = local[id];
                ChatsCompanion change;
                const auto serverAvatar = ChatCreationPlan::trimmedText(MembershipBackend::textOf(row.value(QStringLiteral("avatar_url"))));
                const auto localAvatar = ChatCreationPlan::trimmedText(chat.avatarUrl);
                // The avatar follows the server whenever the trimmed values differ, whereas a
                // blank server name is passed over below and the stored name stays.
                if (serverAvatar != localAvatar) change.avatarUrl = serverAvatar;
                const QString serverName = MembershipBackend::textOf(row.value(QStringLiteral("name"))).value_or(QString()).trimmed();
                // The comparison uses the fitted name because that is what gets stored. If fitName
                // alters a name, comparing the raw one would find a difference at each refresh.
                if (!serverName.isEmpty() && NewChatRow::fitName(serverName) != chat.name.value_or(QString()).trimmed())
                    change.name = std::optional<QString>(NewChatRow::fitName(serverName));
                // Checked before updatedAt is set; setting it first would make each change
                // non-empty and touch rows where nothing differs.
                if (!change.presentMask().any()) continue;
                change.updatedAt = sql::DateTime::currentDateTime();
                changes.append(change);
                changedIds.append(id);
            }
            if (changes.isEmpty()) return QtFuture::makeReadyFuture();
            // The two lists run in parallel: entry i of changedIds is the row for entry i of
            // changes. They are captured by value because the update may run after this lambda has
            // returned.
            return database.run([changes, changedIds](ChatDatabaseBase& db) {
                for (qsizetype i = 0; i < changes.size(); ++i)
                    (void)db.chats().update(changes[i], QStringLiteral("\"id\" = ?"), {changedIds[i]});
            });
        })
        .unwrap();
}

// Replaces the stored member and admin lists of a group with the server's and answers with the
// member count. None means no stored group or a failure, which is logged; 0 means that the sync
// ran and found no active members.
QFuture<std::optional<int>> ConversationMembership::syncGroupParticipantIdsFromSupabase(const QString& conversationId)
{
    ChatDatabase& database = service_.database();
    return ChatQueries(database)
        .getChatById(conversationId)
        .then(context_, [this, &database, conversationId](const std::optional<Chat>& chat) -> QFuture<std::optional<int>> {
            if (!chat || chat->type != QLatin1String("group")) return QtFuture::makeReadyFuture(std::optional<int>());
            // A throw from backend() needs no catch here: it happens inside a `then` step and so
            // arrives at the failure handler at the end.
            return backend()
                .participants(conversationId)
                .then(context_, [&database, conversationId](const QList<ParticipantRow>& rows) {
                    QStringList admins;
                    for (const ParticipantRow& row : rows) {
                        // An admin who is no longer active is left out: active admin A, active
                        // member B and inactive admin C give the admin list A.
                        if (row.isActive() && row.role == QLatin1String("admin")) admins.append(row.userId);
                    }
                    const QStringList members = MembershipBackend::activeIds(rows);
                    // Both lists come from the same reply and go into one update, so the stored
                    // admins and members belong to the same moment.
                    return database.run([conversationId, members, admins](ChatDatabaseBase& db) {
                        ChatsCompanion change;
                        change.participantIds = ChatQueries::idListText(members);
                        change.adminIds = ChatQueries::idListText(admins);
                        change.updatedAt = sql::DateTime::currentDateTime();
                        (void)db.chats().update(change, QStringLiteral("\"id\" = ?"), {conversationId});
                        return std::optional<int>(int(members.size()));
                    });
                })
                .unwrap();
        })
        .unwrap()
        .onFailed(context_, [conversationId](const std::exception& error) {
            Logger::warning(QStringLiteral("syncGroupParticipantIdsFromSupabase failed for %1: %2")
                                .arg(conversationId, QString::fromUtf8(error.what())));
            return std::optional<int>();
        });
}

}  // namespace orvo::chat
