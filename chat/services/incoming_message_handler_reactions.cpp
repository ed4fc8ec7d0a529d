// The receive path's reaction rows: applied to their parent message (queued
// until the parent is stored), never stored as messages, and the chat's
// preview kept in step.
#include "chat/database/chat_database.h"
#include "chat/database/chat_queries.h"
#include "chat/services/active_chat_manager.h"
#include "chat/services/database_service.h"
#include "chat/services/incoming_message_handler.h"
#include "chat/services/notification_texts.h"
#include "chat/services/reaction_scroll_target.h"
#include "chat/services/status_rpc.h"
#include "chat/utils/logger.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace orvo::chat {

namespace {

void logFailure(QFuture<void> future, QObject* context, const QString& prefix)
{
    future.then(context, [prefix](QFuture<void> done) {
        try {
            done.waitForFinished();
        } catch (const std::exception& error) {
            Logger::warning(prefix + QString::fromUtf8(error.what()));
        }
    });
}

}  // namespace

void IncomingMessageHandler::handleReaction(const JobPtr& job)
{
    const IncomingMessageRow& row = job->row;
    const QJsonValue parentValue = row.raw.value(QStringLiteral("reply_to_message_id"));
    if (!parentValue.isString() || parentValue.toString().isEmpty()) {
        Logger::error(QStringLiteral("❌ Reaction message missing reply_to_message_id: ") + job->id);
        return finish(job);
    }
    const QString parent = parentValue.toString();
    if (!row.isEncrypted && row.ciphertext.isEmpty() && !row.metadata && row.content.isEmpty()) {
        Logger::warning(QStringLiteral("REACTION: skipping wipe-suspect row %1 for parent %2 — content/encrypted_content/"
                                       "encryption_metadata all empty (server cleanup already removed the ciphertext; "
                                       "treating as already-applied)").arg(job->id, parent));
        return finish(job);
    }
    Logger::info(QStringLiteral("REACTION: %1 from %2 on %3")
                     .arg(job->content.isEmpty() ? QStringLiteral("(removal)") : job->content, row.senderId, parent));
    await(store_->getMessageById(parent), job, [this, job](const std::optional<Message>& stored) {
        applyReaction(job, stored.has_value(), stored ? stored->senderId : QString());
    });
}

void IncomingMessageHandler::applyReaction(const JobPtr& job, bool parentStored, const QString& parentSender)
{
    const IncomingMessageRow& row = job->row;
    const QString parent = row.raw.value(QStringLiteral("reply_to_message_id")).toString();
    const QString emoji = job->content;
    const auto markDelivered = [this, job] {
        if (!ports_.sendStatuses) return;
        const QJsonArray payload{QJsonObject{{QStringLiteral("message_id"), job->id},
                                             {QStringLiteral("status"), QStringLiteral("delivered")},
                                             {QStringLiteral("delivered_at"),
                                              StatusRpc::iso8601TimestamptzUtc(QDateTime::currentDateTimeUtc())}}};
        ports_.sendStatuses(payload, QSet<QString>{}, this, [](const QJsonObject& answer) {
            if (answer.value(QStringLiteral("success")) != QJsonValue(true))
                Logger::error(QStringLiteral("REACTION: Failed to mark as delivered: ") +
                              QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact)));
        });
    };
    if (!parentStored) {
        store_->queuePendingReaction(parent, emoji, row.senderId, row.createdAtText, job->id);
        Logger::info(QStringLiteral("⏳ REACTION: Parent not found, queued"));
        markDelivered();
        return finish(job);
    }
    QFuture<void> applied = emoji.isEmpty() ? store_->removeAllReactionsByUser(parent, row.senderId)
                                            : store_->addReactionLocally(parent, emoji, row.senderId);
    await(applied, job, [this, job, parentSender, markDelivered] {
        _updateChatPreviewForReaction(job);
        markDelivered();
        notifyReaction(job, parentSender);
    });
}

void IncomingMessageHandler::notifyReaction(const JobPtr& job, const QString& parentSender)
{
    const IncomingMessageRow& row = job->row;
    const bool syncing = ports_.isSyncing && ports_.isSyncing();
    if (syncing || job->content.isEmpty() || parentSender != userId_ || !ports_.notify ||
        ActiveChatManager::instance().currentChatId() == row.conversationId)
        return finish(job);
    store_->isChatMutedNow(row.conversationId).then(this, [this, job](QFuture<bool> muted) {
        bool isMuted = false;
        try {
            isMuted = muted.result();
        } catch (const std::exception&) {
        }
        if (isMuted) return finish(job);
        await(store_->getUserById(job->row.senderId), job, [this, job](const std::optional<User>& sender) {
            try {
                IncomingNotification n;
                n.conversationId = job->row.conversationId;
                n.body = QStringLiteral("Reacted with ") + job->content;
                n.messageId = job->id;
                n.senderId = job->row.senderId;
                const QString nickname = sender ? sender->nickname.value_or(QString()).trimmed() : QString();
                n.senderName = !sender ? QStringLiteral("Unknown User") : nickname.isEmpty() ? sender->displayName : nickname;
                if (const std::optional<qint64> shown = ports_.notify(n))
                    ReactionScrollTarget::set(*shown, job->row.raw.value(QStringLiteral("reply_to_message_id")).toString());
            } catch (const std::exception& error) {
                Logger::error(QStringLiteral("❌ REACTION: Failed to show notification: ") + QString::fromUtf8(error.what()));
            }
            finish(job);
        });
    });
}

void IncomingMessageHandler::_updateChatPreviewForReaction(const JobPtr& job)
{
    const IncomingMessageRow& row = job->row;
    const QString conversation = row.conversationId;
    const QString emoji = job->content;
    const QString parent = row.raw.value(QStringLiteral("reply_to_message_id")).toString();
    const QString reactionId = job->id;
    const QString reactor = row.senderId;
    const sql::DateTime time = sql::DateTime::currentDateTime();
    const QString me = userId_;
    const bool epochGroup = row.epoch.has_value();
    // Read and written on the database's worker in one go; a failure only logs.
    auto work = database_.run([conversation, emoji, parent, reactionId, reactor, time, me, epochGroup](ChatDatabaseBase& db) {
        const auto chats = db.chats().select(QStringLiteral("WHERE \"id\" = ?"), {conversation});
        if (chats.empty()) return;
        const Chat& chat = chats.front();
        const auto messageOf = [&db](const QString& id) -> std::optional<Message> {
            auto rows = db.messages().select(QStringLiteral("WHERE \"id\" = ?"), {id});
            return rows.empty() ? std::nullopt : std::optional(rows.front());
        };
        if (emoji.isEmpty()) {
            if (!chat.lastMessageId) return;
            const std::optional<Message> last = messageOf(*chat.lastMessageId);
            if (last && last->type != QLatin1String("reaction")) return;
            const auto latest = db.messages().select(
                QStringLiteral("WHERE \"conversation_id\" = ? AND \"type\" <> 'reaction' AND \"is_deleted\" = 0 "
                               "ORDER BY \"sequence_number\" DESC, julianday(\"created_at\") DESC LIMIT 1"),
                {conversation});
            if (latest.empty()) {
                ChatQueries::writeLastMessage(db, conversation, std::nullopt,
                                                     QString::fromLatin1(NotificationTexts::kNoMessages), std::nullopt,
                                                     std::nullopt, std::nullopt);
                return;
            }
            const Message& m = latest.front();
            const std::optional<QString> sender = m.type == QLatin1String("system") ? std::nullopt : std::optional(m.senderId);
            ChatQueries::writeLastMessage(db, conversation, m.id,
                                                 NotificationTexts::restoredPreview(m.type, m.content.value_or(QString())),
                                                 sender, m.createdAt, m.status);
            return;
        }
        const std::optional<Message> parentRow = messageOf(parent);
        if (!parentRow) return;
        const QString snippet = NotificationTexts::_previewSnippetForMessage(parentRow->type, parentRow->content.value_or(QString()));
        const bool group = epochGroup || chat.type == QLatin1String("group");
        ChatQueries::writeLastMessage(db, conversation, reactionId,
                                             NotificationTexts::reactionPreview(emoji, snippet, group, reactor == me),
                                             reactor, time, QStringLiteral("sent"));
    });
    logFailure(work, this, QStringLiteral("Reaction preview update skipped: "));
}

}  // namespace orvo::chat
