// The receive path's reaction rows: applied to their parent message (queued
// until the parent is stored), never stored as messages, and the chat's
// preview kept in step.
#include "chat/database/chat_database.h"
#include "chat/services/active_chat_manager.h"
#include "chat/services/database_service.h"
#include "chat/services/incoming_message_handler.h"
#include "chat/services/notification_texts.h"
#include "chat/services/reaction_preview.h"
#include "chat/services/reaction_scroll_target.h"
#include "chat/services/status_rpc.h"
#include "chat/utils/logger.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace orvo::chat {

namespace {

// The longest real emoji (a couple with two skin tones, a subdivision's
// flag) take 15 UTF-16 units; this leaves room and stops a page of text.
constexpr qsizetype kReactionUnits = 32;

// One short line without control characters: what an emoji can be.
bool isReactionKey(const QString& text)
{
    // The size is counted in UTF-16 units, so 32 pass and 33 do not. Text of nothing but spaces is
    // refused here, while a truly empty one is a removal and is not brought to this test.
    if (text.size() > kReactionUnits || text.trimmed().isEmpty()) return false;
    // Format characters are let through on purpose: the zero-width joiner inside a family emoji is
    // one of them, and refusing it would drop valid reactions.
    return std::none_of(text.begin(), text.end(), [](QChar c) {
        const QChar::Category kind = c.category();
        return kind == QChar::Other_Control || kind == QChar::Separator_Line || kind == QChar::Separator_Paragraph;
    });
}

}  // namespace

// Runs the checks that need no database first, then looks up the parent. A refused row is logged
// and handed to finish(), while one that passes goes to applyReaction, which takes over the duty
// to finish the job.
void IncomingMessageHandler::handleReaction(const JobPtr& job)
{
    const IncomingMessageRow& row = job->row;
    const QJsonValue parentValue = row.raw.value(QStringLiteral("reply_to_message_id"));
    if (!parentValue.isString() || parentValue.toString().isEmpty()) {
        Logger::error(QStringLiteral("❌ Reaction message missing reply_to_message_id: ") + job->id);
        return finish(job);
    }
    const QString parent = parentValue.toString();
    // Must come before the content is judged. An empty reaction means removal further down, so a
    // row emptied by the server would otherwise delete the reaction it once added. A row still
    // flagged as encrypted is not taken for wiped.
    if (!row.isEncrypted && row.ciphertext.isEmpty() && !row.metadata && row.content.isEmpty()) {
        Logger::warning(QStringLiteral("REACTION: skipping wipe-suspect row %1 for parent %2 — content/encrypted_content/"
                                       "encryption_metadata all empty (server cleanup already removed the ciphertext; "
                                       "treating as already-applied)").arg(job->id, parent));
        return finish(job);
    }
    // Empty takes the sender's reaction back.
    if (!job->content.isEmpty() && !isReactionKey(job->content)) {
        Logger::warning(QStringLiteral("REACTION: %1 from %2 (%3 characters) is no emoji; dropped")
                            .arg(job->id, row.senderId).arg(job->content.size()));
        return finish(job);
    }
    Logger::info(QStringLiteral("REACTION: %1 from %2 on %3")
                     .arg(job->content.isEmpty() ? QStringLiteral("(removal)") : job->content, row.senderId, parent));
    // A parent that is not stored is no error. Its conversation cannot be compared yet, so
    // applyReaction puts the reaction's own conversation id into the queue along with it.
    await(store_->getMessageById(parent), job, [this, job, parent](const std::optional<Message>& stored) {
        // A reaction lives in its parent's conversation: one sent elsewhere
        // would put its sender's reaction on a chat he may not even be in.
        if (stored && stored->conversationId != job->row.conversationId) {
            Logger::warning(QStringLiteral("REACTION: %1 names message %2 of another conversation; dropped").arg(job->id, parent));
            return finish(job);
        }
        applyReaction(job, stored.has_value(), stored ? stored->senderId : QString());
    });
}

// Queues the reaction when the parent is missing, else removes or adds it. The delivered status is
// sent only after the queueing call or once the store's change is done, so the server is not told
// of a reaction that was not yet handled.
void IncomingMessageHandler::applyReaction(const JobPtr& job, bool parentStored, const QString& parentSender)
{
    const IncomingMessageRow& row = job->row;
    const QString parent = row.raw.value(QStringLiteral("reply_to_message_id")).toString();
    const QString emoji = job->content;
    // Shared by both routes. It waits for nothing: the job goes on whatever the server answers.
    const auto markDelivered = [this, job] {
        if (!ports_.sendStatuses) return;
        const QJsonArray payload{QJsonObject{{QStringLiteral("message_id"), job->id},
                                             {QStringLiteral("status"), QStringLiteral("delivered")},
                                             {QStringLiteral("delivered_at"),
                                              StatusRpc::iso8601TimestamptzUtc(QDateTime::currentDateTimeUtc())}}};
        ports_.sendStatuses(payload, QSet<QString>{}, this, [](const QJsonObject& answer) {
            // Only a JSON true counts as success; an answer without the key, or with the text
            // "true", is logged as a failure.
            if (answer.value(QStringLiteral("success")) != QJsonValue(true))
                Logger::error(QStringLiteral("REACTION: Failed to mark as delivered: ") +
                              QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact)));
        });
    };
    // An empty emoji is queued as well, so a removal that overtakes its parent is kept. This route
    // changes no preview and shows no notification.
    if (!parentStored) {
        store_->queuePendingReaction(parent, emoji, row.senderId, row.createdAtText, job->id, row.conversationId);
        Logger::info(QStringLiteral("⏳ REACTION: Parent not found, queued"));
        markDelivered();
        return finish(job);
    }
    // A removal carries no emoji to match, so it goes by parent and sender alone.
    QFuture<void> applied = emoji.isEmpty() ? store_->removeAllReactionsByUser(parent, row.senderId)
                                            : store_->addReactionLocally(parent, emoji, row.senderId);
    // notifyReaction comes last because it finishes the job on each of its routes; calling
    // finish() here too would end the job twice.
    await(applied, job, [this, job, parentSender, markDelivered] {
        _updateChatPreviewForReaction(job);
        markDelivered();
        notifyReaction(job, parentSender);
    });
}

// Only a reaction to this user's own message is announced, and not during a sync, for a removal,
// or while its chat is open. Each way out calls finish(job).
void IncomingMessageHandler::notifyReaction(const JobPtr& job, const QString& parentSender)
{
    const IncomingMessageRow& row = job->row;
    const bool syncing = ports_.isSyncing && ports_.isSyncing();
    if (syncing || job->content.isEmpty() || parentSender != userId_ || !ports_.notify ||
        ActiveChatManager::instance().currentChatId() == row.conversationId)
        return finish(job);
    whenDone(store_->isChatMutedNow(row.conversationId), this, [this, job](QFuture<bool> muted) {
        bool isMuted = false;
        try {
            // result() rethrows a failed lookup. isMuted then stays false, so the notification is
            // shown rather than lost.
            isMuted = muted.result();
        } catch (const std::exception&) {
        }
        if (isMuted) return finish(job);
        await(store_->getUserById(job->row.senderId), job, [this, job](const std::optional<User>& sender) {
            // What is thrown while building or showing the notification stops here, so that
            // finish(job) below is still reached.
            try {
                IncomingNotification n;
                n.conversationId = job->row.conversationId;
                n.body = QStringLiteral("Reacted with ") + job->content;
                // The reaction row's own id. The message reacted to is kept apart, as the scroll
                // target below.
                n.messageId = job->id;
                n.senderId = job->row.senderId;
                const QString nickname = sender ? sender->nickname.value_or(QString()).trimmed() : QString();
                // A nickname of only spaces is trimmed to nothing and gives way to the display
                // name; "Unknown User" is used only when no user was found.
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

// Passes the current time, not the row's created_at, and tells a group reaction by the presence of
// a key epoch. An empty content is passed on as it is and stands for a removal.
void IncomingMessageHandler::_updateChatPreviewForReaction(const JobPtr& job)
{
    const IncomingMessageRow& row = job->row;
    (void)updateChatPreviewForReaction(
        database_, {row.conversationId, job->content, row.raw.value(QStringLiteral("reply_to_message_id")).toString(),
                    job->id, row.senderId, userId_, sql::DateTime::currentDateTime(), row.epoch.has_value()});
}

}  // namespace orvo::chat
