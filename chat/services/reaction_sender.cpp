/*
 * Carries a reaction through a chain of asynchronous steps: change the local copy, load the chat,
 * seal the emoji, insert the row on the server, update the chat preview, answer the caller. A
 * shared Reaction object travels through the chain and holds the promise behind the returned
 * future. Toggling only decides between adding and removing, then joins the same chain. A failed
 * seal, or an insert that a server probe cannot confirm, goes through rollBack, which restores the
 * local copy before it answers false.
 */
#include "chat/services/reaction_sender.h"

#include "backend/client/rest_client.h"
#include "backend/client/rest_query.h"
#include "backend/client/supabase_query_service.h"
#include "chat/services/database_service.h"
#include "chat/services/message_reactions.h"
#include "chat/services/message_sender.h"
#include "chat/services/reaction_preview.h"
#include "chat/services/status_continuation.h"
#include "chat/services/text_sealer.h"
#include "chat/utils/logger.h"

#include <QJsonDocument>
#include <QPromise>
#include <QUuid>

#include <chrono>
#include <memory>

namespace orvo::chat {

namespace {

constexpr int kProbeTimeoutMs = 8000;

// The emoji `userId` has on the message, if any.
std::optional<QString> reactionOf(const std::optional<QString>& reactions, const QString& userId)
{
    // Stops at the first emoji that lists the user. That one is what a rollback puts back.
    for (const auto& [emoji, users] : MessageReactions::_parseReactionsJson(reactions.value_or(QString())))
        if (users.contains(userId)) return emoji;
    return std::nullopt;
}

// Whether `userId` is among those who chose `emoji`; a row from elsewhere may
// list the user under more than one emoji.
bool hasChosen(const std::optional<QString>& reactions, const QString& userId, const QString& emoji)
{
    for (const auto& [shown, users] : MessageReactions::_parseReactionsJson(reactions.value_or(QString())))
        if (shown == emoji && users.contains(userId)) return true;
    return false;
}

}  // namespace

// The state of one send. The callbacks share it by shared_ptr, so it lives until the last step has
// let go of it, and two sends running at once do not touch each other's values.
struct ReactionSender::Reaction {
    QString conversationId;
    QString emoji;  // "" removes
    QString messageId;
    // Chosen before the first insert and kept for all attempts. A repeated insert then collides
    // with the stored row instead of adding a second one, and the probe knows which id to look
    // for.
    QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Has to be read before the local change, which replaces or removes that emoji. Empty when the
    // user had no reaction or the message was not found.
    std::optional<QString> before;  // the user's emoji before this change
    bool group = false;
    std::optional<QString> peer;
    EncryptedData sealed;
    // Set only when the seal reports an epoch; the inserted row has the epoch column only then.
    std::optional<int> epoch;
    QPromise<bool> promise;

    // Ends the send. Each path through the chain calls it once, as its last step, because the
    // caller's future waits for it.
    void finish(bool onServer)
    {
        promise.addResult(onServer);
        promise.finish();
    }
};

ReactionSender::ReactionSender(DatabaseService& data, EncryptionService& encryption, GroupKeyService& groupKeys,
                               backend::RestClient& rest, backend::SupabaseQueryService& queries, QString userId,
                               QObject* parent)
    : QObject(parent), data_(data), encryption_(encryption), groupKeys_(groupKeys), rest_(rest), queries_(queries),
      userId_(std::move(userId))
{
}

// Reads the message to learn its conversation and the user's present choice. With 👍 set, toggling
// 👍 passes an empty emoji on and so removes it, while toggling ❤ passes ❤ on. The answer is that
// of sendReaction, or false when the message is missing or cannot be read.
QFuture<bool> ReactionSender::toggleReaction(const QString& messageId, const QString& emoji)
{
    if (userId_.isEmpty()) return QtFuture::makeReadyFuture(false);
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    whenDone(data_.getMessageById(messageId), this, [this, promise, messageId, emoji](QFuture<std::optional<Message>> found) {
        const auto answer = [promise](bool value) {
            promise->addResult(value);
            promise->finish();
        };
        try {
            const std::optional<Message> message = found.result();
            if (!message) {
                Logger::error(QStringLiteral("Message not found: ") + messageId);
                return answer(false);
            }
            // Asks for this very emoji rather than for the first one found, so a user listed under
            // two emojis can still switch off either.
            const bool mine = hasChosen(message->reactions, userId_, emoji);
            whenDone(sendReaction(message->conversationId, mine ? QString() : emoji, messageId), this,
                     [answer](QFuture<bool> sent) { answer(sent.result()); });
        } catch (const std::exception& error) {
            Logger::error(QStringLiteral("Error toggling reaction: ") + QString::fromUtf8(error.what()));
            answer(false);
        }
    });
    return promise->future();
}

// Sets up the state and starts the chain. The future is returned while the steps are still
// running; true means the row is on the server, not merely that the local copy changed.
QFuture<bool> ReactionSender::sendReaction(const QString& conversationId, const QString& emoji, const QString& messageId)
{
    auto reaction = std::make_shared<Reaction>();
    reaction->conversationId = conversationId;
    reaction->emoji = emoji;
    reaction->messageId = messageId;
    reaction->promise.start();
    QFuture<bool> result = reaction->promise.future();
    if (userId_.isEmpty()) {
        Logger::error(QStringLiteral("Cannot send reaction: No authenticated user"));
        reaction->finish(false);
        return result;
    }
    Logger::info((emoji.isEmpty() ? QStringLiteral("➖") : QStringLiteral("➕")) + QStringLiteral(" Sending reaction ") +
                 (emoji.isEmpty() ? QStringLiteral("(removal)") : emoji) + QStringLiteral(" to message: ") + messageId);
    changeLocally(reaction);
    return result;
}

void ReactionSender::changeLocally(const std::shared_ptr<Reaction>& reaction)
{
    whenDone(data_.getMessageById(reaction->messageId), this, [this, reaction](QFuture<std::optional<Message>> found) {
        try {
            // result() throws when the read failed, and the send then ends with nothing changed. A
            // message that is merely absent does not stop it; before just stays empty.
            if (const std::optional<Message> message = found.result())
                reaction->before = reactionOf(message->reactions, userId_);
        } catch (const std::exception& error) {
            Logger::error(QStringLiteral("Error sending reaction: ") + QString::fromUtf8(error.what()));
            return reaction->finish(false);
        }
        const QFuture<void> changed = reaction->emoji.isEmpty()
                                          ? data_.reactions().removeAllReactionsByUser(reaction->messageId, userId_)
                                          : data_.addReactionLocally(reaction->messageId, reaction->emoji, userId_);
        whenDone(changed, this, [this, reaction](QFuture<void> done) {
            try {
                // The future is already finished here, so this does not block. It is called to
                // rethrow an error of the local change, which would otherwise pass unnoticed.
                done.waitForFinished();
            } catch (const std::exception& error) {
                Logger::error(QStringLiteral("Error sending reaction: ") + QString::fromUtf8(error.what()));
                return reaction->finish(false);
            }
            sealAndInsert(reaction);
        });
    });
}

// Works out for whom the emoji is sealed. A group is marked as such and gets no single recipient;
// a direct chat names its participant. A chat without a local row counts as not a group and leaves
// the recipient empty.
void ReactionSender::sealAndInsert(const std::shared_ptr<Reaction>& reaction)
{
    whenDone(data_.getChatById(reaction->conversationId), this, [this, reaction](QFuture<std::optional<Chat>> found) {
        std::optional<Chat> chat;
        try {
            chat = found.result();
        } catch (const std::exception& error) {
            Logger::error(QStringLiteral("Error sending reaction: ") + QString::fromUtf8(error.what()));
            return reaction->finish(false);
        }
        SealTarget target{userId_, reaction->conversationId, chat && chat->type == QLatin1String("group"), std::nullopt};
        // The text "unknown" stands in the participant field when there is no real id, so it must
        // not be used as a recipient.
        if (chat && !target.group && chat->participantId != QStringLiteral("unknown")) target.recipient = chat->participantId;
        reaction->group = target.group;
        // A removal is sealed too, as an empty text, and takes the same way to the server as any
        // other reaction.
        TextSealer(encryption_, groupKeys_).seal(target, {reaction->emoji}, this, [this, reaction](const SealOutcome& outcome) {
            if (!outcome.sealed) {
                if (outcome.failure == SealFailure::noDeviceKeys)
                    Logger::error(QStringLiteral("Group reaction aborted: no device keys yet"));
                else if (outcome.failure == SealFailure::noRecipient)
                    Logger::error(QStringLiteral("Cannot send reaction: No recipient found"));
                else
                    Logger::error(QStringLiteral("Failed to encrypt reaction: ") + outcome.error);
                return rollBack(reaction);
            }
            // One text was handed in, so its sealed form is at index 0.
            reaction->sealed = outcome.sealed->texts.at(0);
            reaction->epoch = outcome.sealed->epoch;
            insertRemote(reaction);
        });
    });
}

// Stores the sealed reaction as a message row and settles whether it arrived. Success and a
// duplicate id both count as sent; after any other error the server is asked for the row before
// the send is given up.
void ReactionSender::insertRemote(const std::shared_ptr<Reaction>& reaction)
{
    // The emoji goes into the row in sealed form only; the plain content column is left empty.
    QJsonObject row{{QStringLiteral("id"), reaction->id},
                    {QStringLiteral("conversation_id"), reaction->conversationId},
                    {QStringLiteral("sender_id"), userId_},
                    {QStringLiteral("content"), QString()},
                    {QStringLiteral("encrypted_content"), reaction->sealed.encrypted},
                    {QStringLiteral("encryption_metadata"), reaction->sealed.toJson()},
                    {QStringLiteral("is_encrypted"), true},
                    {QStringLiteral("message_type"), QStringLiteral("reaction")},
                    {QStringLiteral("reply_to_message_id"), reaction->messageId},
                    {QStringLiteral("status"), QStringLiteral("sent")}};
    if (reaction->epoch) row.insert(QStringLiteral("encryption_epoch"), *reaction->epoch);
    const backend::RestQuery insert = backend::RestQuery::from(QStringLiteral("messages"))
                                          .insert(QJsonDocument(row), backend::Returning::representation)
                                          .single();
    // Up to 3 attempts, with a time-out of 15 seconds.
    queries_.query(QStringLiteral("insert_reaction_message"), rest_, insert, 3, std::chrono::seconds(15), this,
                   [this, reaction](const backend::QueryResult& result) {
                       // Shared by the direct answer and the probe, so both finish alike. The
                       // preview's own outcome is not looked at: once the row is on the server the
                       // answer is true.
                       const auto sent = [this, reaction] {
                           Logger::info(QStringLiteral("Reaction message sent: %1 (emoji: %2)")
                                            .arg(reaction->id, reaction->emoji.isEmpty() ? QStringLiteral("removal")
                                                                                         : reaction->emoji));
                           // The preview is written before the answer, so a caller that reads the chat sees it.
                           whenDone(updateChatPreviewForReaction(
                                        data_.database(),
                                        {reaction->conversationId, reaction->emoji, reaction->messageId, reaction->id,
                                         userId_, userId_, sql::DateTime::currentDateTime(), reaction->group}),
                                    this, [reaction](QFuture<void>) { reaction->finish(true); });
                       };
                       // A unique violation here means that an earlier attempt got through. If the
                       // first insert was stored but its answer lost, the second meets its own id
                       // and is refused, and the reaction has in fact been sent.
                       if (result.success || (result.thrown && result.thrown->isUniqueViolation())) return sent();
                       const QString error = QStringLiteral("Failed to insert reaction message: ") + result.error;
                       // The answer may have been lost after the server stored the row.
                       MessageSender::probeMessageOnServer(
                           rest_, this, reaction->id, kProbeTimeoutMs,
                           [this, reaction, error, sent](std::optional<QString> status, QString) {
                               // Any status proves that the row exists; which one it is does not
                               // matter. With none, the insert counts as failed and the local copy
                               // goes back.
                               if (status) return sent();
                               Logger::error(QStringLiteral("Failed to send reaction message: ") + error);
                               rollBack(reaction);
                           });
                   });
}

// Clears first and then adds the earlier emoji. If the user had 👍 and the send of ❤ failed, ❤ is
// removed and 👍 put back; if the user had nothing, clearing is enough. The answer is false either
// way, and comes only after the local steps have ended.
void ReactionSender::rollBack(const std::shared_ptr<Reaction>& reaction)
{
    // Back to what the user had: the displaced emoji, or the removed one.
    whenDone(data_.reactions().removeAllReactionsByUser(reaction->messageId, userId_), this,
             [this, reaction](QFuture<void>) {
                 if (!reaction->before) return reaction->finish(false);
                 whenDone(data_.addReactionLocally(reaction->messageId, *reaction->before, userId_), this,
                          [reaction](QFuture<void>) { reaction->finish(false); });
             });
}

}  // namespace orvo::chat
