/*
 * Writes one reaction change into the last-message fields of its chat. The public call hands a
 * single job to the database, and inside it apply() either shows the reaction or, for an empty
 * emoji, goes to the restore path. Both paths write through ChatQueries::writeLastMessage, so a
 * preview is replaced as a whole: id, text, sender, time and status together. When the chat or the
 * parent message is not stored locally, nothing is written.
 */
#include "chat/services/reaction_preview.h"

#include "chat/database/chat_database.h"
#include "chat/database/chat_queries.h"
#include "chat/database/tables/chats_tables.h"
#include "chat/database/tables/messages_tables.h"
#include "chat/services/notification_texts.h"
#include "chat/utils/logger.h"

namespace orvo::chat {

namespace {

std::optional<Message> messageOf(ChatDatabaseBase& db, const QString& id)
{
    auto rows = db.messages().select(QStringLiteral("WHERE \"id\" = ?"), {id});
    return rows.empty() ? std::nullopt : std::optional(rows.front());
}

// A withdrawn reaction: the preview goes back to the latest real message
// unless it already shows one.
void restoreFromLatestRealMessage(ChatDatabaseBase& db, const Chat& chat)
{
    if (!chat.lastMessageId) return;
    const std::optional<Message> last = messageOf(db, *chat.lastMessageId);
    // Only a stored message of another type stops here. When the id has no local row the restore
    // goes on, since nothing shows that the preview is a real message.
    if (last && last->type != QLatin1String("reaction")) return;
    const auto latest = db.messages().select(
        QStringLiteral("WHERE \"conversation_id\" = ? AND \"type\" <> 'reaction' AND \"is_deleted\" = 0 "
                       "ORDER BY \"sequence_number\" DESC, julianday(\"created_at\") DESC LIMIT 1"),
        {chat.id});
    // With no real message left, the placeholder text goes in without id, sender, time or status.
    if (latest.empty()) {
        ChatQueries::writeLastMessage(db, chat.id, std::nullopt, QString::fromLatin1(NotificationTexts::kNoMessages),
                                      std::nullopt, std::nullopt, std::nullopt);
        return;
    }
    const Message& m = latest.front();
    const std::optional<QString> sender = m.type == QLatin1String("system") ? std::nullopt : std::optional(m.senderId);
    ChatQueries::writeLastMessage(db, chat.id, m.id, NotificationTexts::restoredPreview(m.type, m.content.value_or(QString())),
                                  sender, m.createdAt, m.status);
}

void apply(ChatDatabaseBase& db, const ReactionPreviewChange& change)
{
    const auto chats = db.chats().select(QStringLiteral("WHERE \"id\" = ?"), {change.conversationId});
    if (chats.empty()) return;
    const Chat& chat = chats.front();
    if (change.emoji.isEmpty()) return restoreFromLatestRealMessage(db, chat);
    const std::optional<Message> parent = messageOf(db, change.parentId);
    // Without the parent there is no snippet to quote, so the old preview stays.
    if (!parent) return;
    const QString snippet = NotificationTexts::_previewSnippetForMessage(parent->type, parent->content.value_or(QString()));
    const bool group = change.knownGroup || chat.type == QLatin1String("group");
    // The reaction's own id becomes the last message id. A later withdrawal looks that id up to
    // see whether the preview still shows a reaction.
    ChatQueries::writeLastMessage(
        db, change.conversationId, change.reactionId,
        NotificationTexts::reactionPreview(change.emoji, snippet, group, change.reactorId == change.currentUserId),
        change.reactorId, change.time, QStringLiteral("sent"));
}

}  // namespace

QFuture<void> updateChatPreviewForReaction(ChatDatabase& database, ReactionPreviewChange change)
{
    return database.run([change = std::move(change)](ChatDatabaseBase& db) {
        try {
            // Caught inside the job, so the caller's future does not carry this error.
            apply(db, change);
        } catch (const std::exception& error) {
            Logger::warning(QStringLiteral("Reaction preview update skipped: ") + QString::fromUtf8(error.what()));
        }
    });
}

}  // namespace orvo::chat
