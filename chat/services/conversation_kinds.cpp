/*
 * Tells groups from direct conversations and finds the other member of a direct one, handing each
 * answer to a callback. The group question goes through the cache, then the local chat, then a
 * server query, and stops at the first that settles it. The recipient question goes to the server
 * on each call and is not cached. Failures reach the callback as false or none and are told apart
 * in the log alone.
 */
#include "chat/services/conversation_kinds.h"

#include "chat/utils/logger.h"

#include <QJsonArray>
#include <QJsonObject>

namespace orvo::chat {

// The group callbacks use `this`, so the object must outlive the local and server lookups it has
// started.
ConversationKinds::ConversationKinds(LocalType localType, Query query, QObject* context)
    : localType_(std::move(localType)), query_(std::move(query)), context_(context)
{
}

void ConversationKinds::_isGroupConversation(const QString& conversationId, std::function<void(bool)> done)
{
    // A cached answer calls `done` before this method returns; callers must not count on a later
    // call.
    if (cache_.contains(conversationId)) return done(cache_.value(conversationId));
    localType_(conversationId, [this, conversationId, done](const std::optional<QString>& type) {
        // No local type compares unequal to "group" and so goes on to the server as well.
        if (type == QStringLiteral("group")) {
            cache_.insert(conversationId, true);
            return done(true);
        }
        // A local chat of another type never answers by itself: only the server does.
        const auto request = backend::RestQuery::from(QStringLiteral("conversations"))
                                 .select(QStringLiteral("is_group"))
                                 .eq(QStringLiteral("id"), conversationId)
                                 .limit(1);
        query_(QStringLiteral("conversation_is_group"), request, 2, 10000, context_,
               [this, conversationId, done](const backend::QueryResult& result) {
                   const QJsonArray rows = result.data.toArray();
                   if (!result.success || rows.isEmpty()) {
                       Logger::info(QStringLiteral("⚠️ _isGroupConversation: no server row for %1 (success=%2), not caching false")
                                        .arg(conversationId, QLatin1String(result.success ? "true" : "false")));
                       // A failed query or an absent row proves nothing about the kind. Caching
                       // this false would make a real group count as direct until the entry is
                       // invalidated.
                       return done(false);
                   }
                   // Just the JSON value true counts: a null, a number or the text "true" gives
                   // false, and that false is cached.
                   const bool group = rows.first().toObject().value(QStringLiteral("is_group")) == QJsonValue(true);
                   cache_.insert(conversationId, group);
                   done(group);
               });
    });
}

backend::RestQuery ConversationKinds::participantsQuery(const QString& conversationId)
{
    return backend::RestQuery::from(QStringLiteral("participants"))
        .select(QStringLiteral("user_id"))
        .eq(QStringLiteral("conversation_id"), conversationId);
}

// For rows a, b, c and user a the answer is b; rows without a usable id are skipped.
std::optional<QString> ConversationKinds::firstOtherMember(const QJsonArray& rows, const QString& userId)
{
    for (const QJsonValue& row : rows) {
        const QString id = row.toObject().value(QStringLiteral("user_id")).toString();
        if (!id.isEmpty() && id != userId) return id;
    }
    return std::nullopt;
}

// None can mean a failed query, an empty member list or a list holding nobody but `userId`. The
// callback captures values and not `this`.
void ConversationKinds::_getRecipientFromConversation(const QString& conversationId, const QString& userId,
                                                      std::function<void(std::optional<QString>)> done)
{
    query_(QStringLiteral("get_conversation_participants"), participantsQuery(conversationId), 3, 10000, context_,
           [conversationId, userId, done](const backend::QueryResult& result) {
               if (!result.success) {
                   Logger::error(QStringLiteral("❌ Failed to get conversation participants: ") + result.error);
                   return done(std::nullopt);
               }
               const QJsonArray rows = result.data.toArray();
               if (rows.isEmpty()) {
                   Logger::warning(QStringLiteral("⚠️ No participants found in conversation: ") + conversationId);
                   return done(std::nullopt);
               }
               const std::optional<QString> recipient = firstOtherMember(rows, userId);
               if (!recipient)
                   Logger::warning(QStringLiteral("⚠️ Could not find recipient in conversation: ") + conversationId);
               done(recipient);
           });
}

}  // namespace orvo::chat
