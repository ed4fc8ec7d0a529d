/*
 * Seals an own message again after a recipient failed to decrypt it, and rewrites its server row
 * before its local one. _autoResendAfterDecryptFailure counts attempts and picks a path by the
 * local row; start checks that row and the user's keys, prepareKeys renews keys, and for a text
 * sealText and writeTextRow do the rest. The steps are chained callbacks handing on one shared
 * job, and finish settles its promise once, whichever step ends it. Attempt counts, ids in flight
 * and refusals live in memory, so a new object starts with none.
 */
#include "chat/services/message_reencryption.h"

#include "backend/client/rest_client.h"
#include "backend/client/supabase_query_service.h"
#include "chat/database/chat_database.h"
#include "chat/database/chat_queries.h"
#include "chat/database/message_queries.h"
#include "chat/services/database_service.h"
#include "chat/services/encryption_service.h"
#include "chat/services/group_key_service.h"
#include "chat/services/message_backfill.h"
#include "chat/services/message_patches.h"
#include "chat/services/message_reencryption_job.h"
#include "chat/services/outgoing_text.h"
#include "chat/services/status_continuation.h"
#include "chat/services/text_sealer.h"
#include "chat/utils/logger.h"

#include <QJsonArray>
#include <QPromise>

namespace orvo::chat {

namespace {

const QString kLocked = QStringLiteral("\U0001F510 Message encrypted - refresh keys needed");

// The returned lookup reads a chat's type from the local database. An unknown chat and a failed
// read both answer nullopt.
ConversationKinds::LocalType localChatType(ChatDatabase* database, QObject* context)
{
    QPointer<QObject> guard(context);
    return [database, guard](const QString& conversationId, std::function<void(std::optional<QString>)> done) {
        whenDone(ChatQueries(*database).getChatById(conversationId), guard.data(), [done](QFuture<std::optional<Chat>> read) {
            try {
                const std::optional<Chat> chat = read.result();
                done(chat ? std::optional(chat->type) : std::nullopt);
            } catch (const std::exception&) {
                done(std::nullopt);
            }
        });
    };
}

// Fits the query service to the signature ConversationKinds calls. Both services are captured by
// reference and must outlive the returned function.
ConversationKinds::Query boundedQuery(backend::SupabaseQueryService& queries, backend::RestClient& rest)
{
    return [&queries, &rest](const QString& label, const backend::RestQuery& query, int attempts, int timeoutMs,
                             QObject* context, std::function<void(const backend::QueryResult&)> done) {
        queries.query(label, rest, query, attempts, std::chrono::milliseconds(timeoutMs), context, done);
    };
}

// A missing tag becomes an explicit JSON null, so the metadata has the same three keys with or
// without one.
QJsonObject sealedMetadata(const EncryptedData& sealed)
{
    return {{"encrypted", sealed.encrypted}, {"iv", sealed.iv},
            {"authTag", sealed.authTag ? QJsonValue(*sealed.authTag) : QJsonValue()}};
}

}  // namespace

// kinds_ is built from parts_, not from the moved-from parameter, so parts_ must stay declared
// before it in the class: members are initialised in declaration order.
MessageReencryption::MessageReencryption(Parts parts, QObject* parent)
    : QObject(parent),
      parts_(std::move(parts)),
      kinds_(localChatType(&parts_.database, this), boundedQuery(parts_.queries, parts_.rest), this),
      data_(std::make_unique<DatabaseService>(parts_.database, [] { return std::optional<QString>(); }))
{
}

MessageReencryption::~MessageReencryption() = default;

// A gif takes the text path: what gets sealed is the row's content, not a file.
bool MessageReencryption::isTextKind(const QString& type)
{
    return type == QLatin1String("text") || type == QLatin1String("gif");
}

bool MessageReencryption::isMediaKind(const QString& type)
{
    static const QStringList kinds{"voice", "audio", "image", "video", "document", "sticker"};
    return kinds.contains(type);
}

bool MessageReencryption::isReadablePlaintext(const QString& content)
{
    const QString text = content.trimmed();
    // This device's note for a row it could not open is no plaintext either:
    // sealed again, it would reach the recipient as the message.
    return !text.isEmpty() && text != kLocked && !text.startsWith(QStringLiteral("\U0001F510")) &&
           text != MessageBackfill::kUnreadableText;
}

// One call makes at most one attempt. An id in flight, or one whose refusal is still on its way,
// returns without spending any.
void MessageReencryption::_autoResendAfterDecryptFailure(const QString& messageId)
{
    if (messageId.isEmpty() || _autoResendInFlight.contains(messageId) || refusing_.contains(messageId)) return;
    const int made = _autoResendAttempts.value(messageId);
    // With a limit of 3, calls that find 0, 1 or 2 run as attempts 1, 2 and 3; a fourth finds 3
    // and sends the refusal instead. forgetAttempts brings the count back to 0.
    if (made >= kMaxAttempts) {
        // Answered once already: the mark on its row keeps the reconciliation from offering it again.
        if (refused_.contains(messageId)) return;
        Logger::info(QStringLiteral("🔁 AUTO-RESEND: %1 hit max attempts (3), waiting for manual resend").arg(messageId));
        // Else the recipient shows it as waiting for keys for ever.
        refuseReseal(messageId);
        return;
    }
    const int attempt = made + 1;
    // Both entries are made before the row is read, so a second call during the read is turned
    // away. The count rises even when the read then fails.
    _autoResendInFlight.insert(messageId);
    _autoResendAttempts.insert(messageId, attempt);
    QPointer<MessageReencryption> self(this);
    // Must run on each way out below: an id left in _autoResendInFlight would block later attempts
    // for this message.
    const auto settle = [self, messageId] {
        if (self) self->_autoResendInFlight.remove(messageId);
    };
    whenDone(MessageQueries(parts_.database).getMessageById(messageId), this,
             [this, messageId, attempt, settle](QFuture<std::optional<Message>> read) {
        std::optional<Message> local;
        try {
            local = read.result();
        } catch (const std::exception& error) {
            Logger::error(QStringLiteral("🔁 AUTO-RESEND: unexpected error for %1: %2").arg(messageId, QString::fromUtf8(error.what())));
            return settle();
        }
        if (local && local->status != QLatin1String("decryption_failed")) return settle();
        // Not in this file, or held only locked: the server row itself is opened here.
        const bool fromServer = !local || (isTextKind(local->type) && !isReadablePlaintext(local->content.value_or(QString())));
        Logger::info(QStringLiteral("🔁 AUTO-RESEND: starting attempt %1/3 for %2 (%3)")
                         .arg(attempt)
                         .arg(messageId, local ? local->type : QStringLiteral("not in this file")));
        QFuture<bool> done;
        // A text whose content is null, blank or a placeholder goes to the server path. Media
        // keeps to its local path whatever its content, as its file is what gets sealed.
        if (fromServer) done = reencryptTextFromServerRow(messageId);
        else if (isTextKind(local->type)) done = reencryptTextMessageInPlaceAfterDecryptFailure(messageId);
        else if (isMediaKind(local->type)) done = reencryptMediaMessageInPlaceAfterDecryptFailure(messageId);
        else {
            Logger::info(QStringLiteral("🔁 AUTO-RESEND: skipping unsupported type %1 for %2").arg(local->type, messageId));
            return settle();
        }
        whenDone(done, this, [messageId, attempt, settle](QFuture<bool> result) {
            bool ok = false;
            try {
                ok = result.result();
            } catch (const std::exception& error) {
                Logger::error(QStringLiteral("🔁 AUTO-RESEND: unexpected error for %1: %2").arg(messageId, QString::fromUtf8(error.what())));
                return settle();
            }
            // Success leaves the count as it is: the row is rewritten, but whether the recipient
            // can open it is not known yet.
            if (ok)
                Logger::info(QStringLiteral("🔁 AUTO-RESEND: rewrap completed for %1 (attempt %2/3) — waiting for delivered").arg(messageId).arg(attempt));
            else
                Logger::warning(QStringLiteral("🔁 AUTO-RESEND: attempt %1 failed for %2 — manual RESEND remains available").arg(attempt).arg(messageId));
            settle();
        });
    });
}

// Gate shared by the text and media paths: next runs only for an own message still in
// decryption_failed, of the right kind, when the user's keys exist. Otherwise the promise resolves
// to false, as it does when the read fails.
void MessageReencryption::start(const QString& messageId, bool media, std::function<void(const JobPtr&)> next,
                                const std::shared_ptr<QPromise<bool>>& promise)
{
    auto job = std::make_shared<Job>();
    job->id = messageId;
    job->media = media;
    job->promise = promise;
    job->prefix = media ? QStringLiteral("🔐 MEDIA REWRAP") : QStringLiteral("🔐 TEXT REWRAP");
    if (parts_.userId.isEmpty()) return finish(job, false);
    whenDone(MessageQueries(parts_.database).getMessageById(messageId), this, [this, job, next](QFuture<std::optional<Message>> read) {
        try {
            const std::optional<Message> local = read.result();
            if (!local || local->senderId != parts_.userId || local->status != QLatin1String("decryption_failed"))
                return finish(job, false);
            // A text needs readable content because that is what gets sealed; media is judged by
            // its type here, and its file is checked later.
            if (job->media ? !isMediaKind(local->type)
                           : (!isTextKind(local->type) || !isReadablePlaintext(local->content.value_or(QString()))))
                return finish(job, false);
            // The later steps seal from this copy, and a failed media job restores the local row
            // from it.
            job->message = *local;
        } catch (const std::exception& error) {
            Logger::error(job->prefix + QStringLiteral(": failed ") + QString::fromUtf8(error.what()));
            return finish(job, false);
        }
        parts_.encryption.hasUserKeys(parts_.userId, this, [this, job, next](const CryptoOutcome<bool>& keys) {
            if (!keys.ok() || !*keys.value) return finish(job, false);
            next(job);
        });
    });
}

// Sets job->group and, for a direct conversation, job->recipient, from which the seal target is
// built. A missing peer ends the job; a group goes on to next even when its rotation fails.
void MessageReencryption::prepareKeys(const JobPtr& job, std::function<void()> next)
{
    const QString conversation = job->message.conversationId;
    kinds_._isGroupConversation(conversation, [this, job, next, conversation](bool group) {
        job->group = group;
        if (!group) {
            kinds_._getRecipientFromConversation(conversation, parts_.userId, [this, job, next, conversation](std::optional<QString> peer) {
                if (!peer) {
                    Logger::warning(job->media ? QStringLiteral("🔐 MEDIA REWRAP: no DM recipient for ") + conversation
                                               : QStringLiteral("🔐 TEXT REWRAP DM: no recipient for conversation ") + conversation);
                    return finish(job, false);
                }
                // next runs whatever the invalidation answers, so its failure does not end the
                // job.
                job->recipient = *peer;
                // The peer could not read what the stored secret sealed: agree a new one.
                parts_.encryption.invalidateKeysForRecipient(*peer, conversation, this, [next](const CryptoOutcome<bool>&) { next(); });
            });
            return;
        }
        parts_.groupKeys.fetchActiveParticipantUserIds(conversation, this, [this, job, next, conversation](const CryptoOutcome<QStringList>& ids) {
            if (!ids.ok()) {
                Logger::warning(job->prefix + QStringLiteral(": pre-rewrap rotate skipped: ") + ids.error);
                return next();
            }
            // Rotation needs the user among the members and someone besides: a list of just the
            // user has size 1 and skips it, a list of two that includes the user rotates.
            if (!ids.value->contains(parts_.userId) || ids.value->size() <= 1) return next();
            parts_.groupKeys.rotateGroupEncryptionEpoch(
                *ids.value, parts_.userId, conversation, QStringLiteral("recipient_decryption_failed"), this,
                [job, next, conversation](const CryptoOutcome<GroupEpochRotationOutcome>& rotated) {
                    if (rotated.ok())
                        Logger::info(job->prefix + QStringLiteral(": rotated group epoch before rewrap for ") + conversation);
                    else
                        Logger::warning(job->prefix + QStringLiteral(": pre-rewrap rotate skipped: ") + rotated.error);
                    next();
                });
        });
    });
}

QFuture<bool> MessageReencryption::reencryptTextMessageInPlaceAfterDecryptFailure(const QString& messageId)
{
    // The future is taken from the started promise before start runs, since start settles it at
    // once when there is no user id. The job shares ownership of the promise, so it outlives this
    // call.
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> future = promise->future();
    start(messageId, false, [this](const JobPtr& job) { prepareKeys(job, [this, job] { sealText(job); }); }, promise);
    return future;
}

// Position carries meaning here: the message is the first text and the reply preview, when there
// is one, the second. The sealed results are read back in the same order.
void MessageReencryption::sealText(const JobPtr& job)
{
    const Message& m = job->message;
    const QString plaintext = m.content.value_or(QString()).trimmed();
    const bool withPreview = m.replyToMessageId && !m.replyToMessageId->isEmpty() && m.replyPreview && !m.replyPreview->isEmpty();
    QStringList texts{plaintext};
    if (withPreview) texts << OutgoingText::cutReplyPreview(*m.replyPreview);
    const SealTarget target{parts_.userId, m.conversationId, job->group,
                            job->group ? std::nullopt : std::optional<QString>(job->recipient)};
    const auto sealed = [this, job, plaintext](const SealOutcome& outcome) {
        if (!outcome.sealed || outcome.sealed->texts.empty()) {
            Logger::error(QStringLiteral("🔐 TEXT REWRAP: failed ") + outcome.error);
            return finish(job, false);
        }
        const EncryptedData& text = outcome.sealed->texts.front();
        job->sealed = text;
        // Empty content keeps the plaintext off the server row, and the status sent replaces
        // decryption_failed in the same update. Without an epoch the column is written as null, so
        // an old epoch does not stay beside the new ciphertext.
        QJsonObject values{{"encrypted_content", text.encrypted}, {"encryption_metadata", sealedMetadata(text)},
                           {"content", ""}, {"is_encrypted", true}, {"status", "sent"},
                           {"encryption_epoch", outcome.sealed->epoch ? QJsonValue(*outcome.sealed->epoch) : QJsonValue()}};
        if (job->message.replyToMessageId && !job->message.replyToMessageId->isEmpty())
            values.insert(QStringLiteral("reply_to_message_id"), *job->message.replyToMessageId);
        // The second text is absent after the fallback below; the preview columns are then not
        // part of the update.
        if (outcome.sealed->texts.size() > 1) {
            const EncryptedData& preview = outcome.sealed->texts.at(1);
            values.insert(QStringLiteral("encrypted_reply_preview"), preview.encrypted);
            values.insert(QStringLiteral("reply_encryption_metadata"), sealedMetadata(preview));
        }
        writeTextRow(job, values);
    };
    TextSealer sealer(parts_.encryption, parts_.groupKeys);
    QPointer<MessageReencryption> self(this);
    sealer.seal(target, texts, this, [self, job, target, plaintext, withPreview, sealed](const SealOutcome& outcome) {
        if (outcome.sealed || !withPreview || !self) return sealed(outcome);
        // The row goes out without its preview rather than not at all.
        Logger::warning(QStringLiteral("🔐 TEXT REWRAP SEND: %1 reply preview encrypt failed: %2")
                            .arg(QLatin1String(job->group ? "group" : "DM"), outcome.error));
        // This second result goes straight to sealed, so the seal is repeated without the preview
        // at most once.
        TextSealer(self->parts_.encryption, self->parts_.groupKeys).seal(target, {plaintext}, self.data(), sealed);
    });
}

// The server row goes first. If that update fails, this step has not touched the local row, which
// still reads decryption_failed as a later attempt requires.
void MessageReencryption::writeTextRow(const JobPtr& job, const QJsonObject& values)
{
    const QString label = job->group ? QStringLiteral("group_text_rewrap_in_place") : QStringLiteral("dm_text_rewrap_in_place");
    updateServerRow(label, job->id, values, [this, job](const QString& error) {
        if (!error.isEmpty()) {
            Logger::warning(QStringLiteral("🔐 TEXT REWRAP: server update failed: ") + error);
            return finish(job, false);
        }
        // The local row gets the ciphertext just sent plus the plaintext, trimmed as it was
        // sealed. The reply preview is stored uncut, though the sealed one went through
        // cutReplyPreview.
        RewrapPatch patch;
        patch.ciphertext = job->sealed.encrypted;
        patch.iv = job->sealed.iv;
        patch.authTag = job->sealed.authTag;
        patch.plaintext = job->message.content.value_or(QString()).trimmed();
        patch.replyPreview = job->message.replyPreview;
        patch.status = QStringLiteral("sent");
        whenDone(MessagePatches(parts_.database).patchTextMessageCryptoAfterServerRewrap(job->id, patch), this,
                 [this, job](QFuture<void> patched) {
            // waitForFinished rethrows a failure of the patch. It is logged, and the job still
            // ends true, since the result reports the server row.
            try {
                patched.waitForFinished();
            } catch (const std::exception& error) {
                // The server row is new: the next receipt or reconciliation brings the status.
                Logger::error(QStringLiteral("🔐 TEXT REWRAP: failed ") + QString::fromUtf8(error.what()));
            }
            parts_.database.notifyTablesChanged();
            Logger::info(QStringLiteral("🔐 TEXT REWRAP: completed in place for ") + job->id);
            // The rewrite dropped any refusal mark: a later failure may be answered again.
            refused_.remove(job->id);
            emit rewrapped(job->id);
            finish(job, true);
        });
    });
}

void MessageReencryption::updateServerRow(const QString& label, const QString& messageId, const QJsonObject& values,
                                          std::function<void(const QString& error)> done)
{
    // Only the user's own row: the id alone would let a wrong id rewrite someone else's message.
    const auto query = backend::RestQuery::from(QStringLiteral("messages"))
                           .update(QJsonDocument(values), backend::Returning::representation)
                           .eq(QStringLiteral("id"), messageId)
                           .eq(QStringLiteral("sender_id"), parts_.userId)
                           .select(QStringLiteral("id"));
    parts_.queries.query(label, parts_.rest, query, kUpdateAttempts, std::chrono::milliseconds(kUpdateTimeoutMs), this,
                         [done](const backend::QueryResult& result) {
        // A failure without a text is given one, because callers read an empty error as success.
        if (!result.success) return done(result.error.isEmpty() ? QStringLiteral("update failed") : result.error);
        // An update that matched no row changed nothing.
        if (result.data.isArray() && result.data.toArray().isEmpty()) return done(QStringLiteral("no own row with that id"));
        done(QString());
    });
}

// May be called more than once for a job: the first call decides the result and later ones do
// nothing, so the promise is not finished twice.
void MessageReencryption::finish(const JobPtr& job, bool ok)
{
    if (job->finished) return;
    job->finished = true;
    const auto complete = [job, ok] {
        job->promise->addResult(ok);
        job->promise->finish();
    };
    // Media cleans up first, so the future completes after the temporary file is dealt with and a
    // needed restore of the local row has ended.
    if (job->media) return finishMedia(job, complete);
    complete();
}

}  // namespace orvo::chat
