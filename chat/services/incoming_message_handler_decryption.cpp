// Opening an incoming message: the reply preview, the body (retried while the
// sender's keys arrive), the file name, and what a failure reports and logs.
#include "chat/services/incoming_message_handler.h"

#include "chat/database/chat_database.h"
#include "chat/services/database_service.h"
#include "chat/services/encryption_service.h"
#include "chat/services/group_sender_cache.h"
#include "chat/services/incoming_message_handler_parts.h"
#include "chat/services/media_auto_download_prefs.h"
#include "chat/services/message_backfill.h"
#include "chat/utils/logger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <stdexcept>

namespace orvo::chat {

namespace {

using incoming_parts::utf8Text;
// For log lines only. An id shorter than eight characters comes back whole.
QString firstEight(const QString& id) { return id.left(8); }

std::optional<qint64> integerOf(const QJsonValue& value) { return IncomingMessageRow::integerOf(value); }
std::optional<QString> textOrNone(const QJsonObject& row, const char* key) { return IncomingMessageRow::textOrNone(row, key); }

}  // namespace

// The steps run as a chain: reply preview, body, file name, then systemSideEffects. Each one
// starts the next either directly or from its decrypt callback, and the callbacks capture the job
// by value, so what one step sets is there for the next. The preview comes first but never decides
// whether the body is tried.
void IncomingMessageHandler::decryptReply(const JobPtr& job)
{
    const std::optional<EncryptedData> preview = job->row.replyPreview();
    if (!preview || !ports_.decrypt) return decryptBody(job, 1);
    const IncomingMessageRow& row = job->row;
    // When openedAhead already has the text, the decrypt port is not called and the chain goes on
    // at once.
    if (const std::optional<QString> plain = openedAhead({*preview, row.conversationId, row.senderId, row.epoch})) {
        job->replyPreview = *plain;
        return decryptBody(job, 1);
    }
    ports_.decrypt({*preview, row.conversationId, row.senderId, row.epoch}, this,
                   [this, job](const CryptoOutcome<QString>& outcome) {
                       if (outcome.ok()) {
                           job->replyPreview = *outcome.value;
                       } else {
                           Logger::error((job->row.epoch ? utf8Text("❌ REPLY DECRYPTION (group): Failed: ")
                                                         : utf8Text("❌ REPLY DECRYPTION: Failed: ")) + outcome.error);
                           // openedOnceKeysRead compares the stored preview with this exact text
                           // to decide whether to decrypt the preview again, so both places must
                           // keep using the same constant.
                           job->replyPreview = kReplyUnavailable;
                       }
                       decryptBody(job, 1);
                   });
}

// Makes up to three attempts, numbered from 1, by calling itself. Every branch hands the job on:
// to another attempt, to afterDecryption, to waitForKeys or to finish. A new branch must do the
// same, or the message stops midway.
void IncomingMessageHandler::decryptBody(const JobPtr& job, int attempt)
{
    const IncomingMessageRow& row = job->row;
    // A body with no cipher passes through with the job's content untouched.
    if (!row.hasCipher() || !ports_.decrypt) return afterDecryption(job);
    if (const std::optional<QString> plain = openedAhead({row.body(), row.conversationId, row.senderId, row.epoch})) {
        job->content = *plain;
        return afterDecryption(job);
    }
    Logger::info(QStringLiteral("🔐 DECRYPTION: Incoming message %1 (attempt %2/3)").arg(job->id).arg(attempt));
    ports_.decrypt({row.body(), row.conversationId, row.senderId, row.epoch}, this,
                   [this, job, attempt](const CryptoOutcome<QString>& outcome) {
                       if (outcome.ok()) {
                           Logger::info(utf8Text("✅ DECRYPTION: Message decrypted successfully: ") + job->id);
                           job->content = *outcome.value;
                           return afterDecryption(job);
                       }
                       // The id and the error go in through one arg call, so a percent sequence
                       // inside the error text is not taken for a placeholder.
                       Logger::info(QStringLiteral("❌ DECRYPTION: Attempt %1 failed for %2: %3")
                                        .arg(attempt).arg(job->id, outcome.error));
                       // Failures of attempts 1 and 2 return from inside this block; only the
                       // third reaches the final handling below.
                       if (attempt < 3) {
                           // Group keys may still be arriving; a reaction's emoji waits the same.
                           const bool pause = job->row.epoch.has_value() || job->row.isReaction();
                           // A message with no epoch that is not a reaction is tried again at
                           // once, so its three attempts can follow each other without delay.
                           if (!pause) return decryptBody(job, attempt + 1);
                           // The handler is the timer's context, so the retry does not run once
                           // the handler is destroyed. A body that fails all three attempts goes
                           // through this pause twice.
                           QTimer::singleShot(ports_.groupRetryPauseMs, this, [this, job, attempt] { decryptBody(job, attempt + 1); });
                           return;
                       }
                       // Tested before the key check, so a reaction never reaches waitForKeys and
                       // no locked text is made for it: its id is queued and the job ends here.
                       if (job->row.isReaction()) {
                           store_->enqueueFailedReactionIngest(job->id);
                           return finish(job);
                       }
                       // Must come before the snapshot and the report below, which are for bodies
                       // that failed with their keys at hand.
                       if (EncryptionService::mayOpenLater(outcome.error)) return waitForKeys(job, outcome.error);
                       if (job->row.epoch)
                           _logGroupMembershipSnapshotOnDecryptFailure(job->row.conversationId, *job->row.epoch, job->id);
                       // With nothing kept locally, the report is sent from here and the job ends
                       // without passing through afterDecryption.
                       if (!ports_.keepUndecryptable) {
                           _reportDecryptionFailure(job->id);
                           Logger::info(QStringLiteral("Skipping local save for decryption-failed message: %1...").arg(firstEight(job->id)));
                           return finish(job);
                       }
                       // From here the message takes the same road as an opened one, with a fixed
                       // text in place of its body.
                       job->locked = true;
                       // Its sender already answered it cannot seal it again: nothing to wait or ask for.
                       job->refused = job->row.resealRefused();
                       // The choice of text matters later: whileStillLocked accepts only a row
                       // holding kLockedPlaceholder, so one stored with kUnreadableText is left
                       // alone by it.
                       job->content = job->refused ? MessageBackfill::kUnreadableText : kLockedPlaceholder;
                       afterDecryption(job);
                   });
}

// Reached with plain, opened or locked content. For media it only sets a flag, deferred or
// download; nothing is fetched here.
void IncomingMessageHandler::afterDecryption(const JobPtr& job)
{
    if (job->row.isReaction()) return handleReaction(job);
    const IncomingMessageRow& row = job->row;
    const QString path = row.storagePath();
    const std::optional<qint64> size = integerOf(row.raw.value(QStringLiteral("media_size")));
    // Messages from a sync are not logged one by one while a batch is open.
    if (!job->fromSync || !batch_.open)
        Logger::info(QStringLiteral("📥 Processing new message: %1 (type: %2, mediaUrl: %3, media_size: %4)")
                         .arg(job->id, row.kind, path.isEmpty() ? QStringLiteral("null") : QStringLiteral("present"),
                              size ? QString::number(*size) : QStringLiteral("null")));
    job->type = IncomingMessageRow::messageTypeOf(row.kind);
    // Media sent in plain are fetched too (and stored as they came).
    if (IncomingMessageRow::isMediaKind(row.kind) && !path.isEmpty() && (!row.isEncrypted || row.metadata)) {
        // The path comes from the message row, so it is checked against the backend's address
        // before a download is considered. On a mismatch neither flag is set, yet the message
        // itself goes on. Encrypted media without metadata skip this block altogether.
        if (!MessageServiceHelpers::isOwnMediaObject(path, ports_.backendUrl)) {
            Logger::warning(QStringLiteral("MEDIA: %1 names no media object of this backend; not downloading").arg(job->id));
        } else if (MediaAutoDownloadPrefs::shouldDeferIncomingAutoMediaDownloadForType(row.kind, size) ||
                   !ports_.startDownload) {
            // Without a download service it waits as "pending" for one.
            job->deferred = true;
        } else {
            job->download = true;
        }
    }
    decryptFilename(job);
}

void IncomingMessageHandler::decryptFilename(const JobPtr& job)
{
    const IncomingMessageRow& row = job->row;
    // The name sent in plain is the starting value and stays when there is no sealed name or no
    // decrypt port.
    job->filename = textOrNone(row.raw, "original_filename");
    const std::optional<EncryptedData> sealed = row.sealedFilename();
    if (!sealed || !ports_.decrypt) return systemSideEffects(job);
    // Sealed as the caption is: with the group's epoch key, else the conversation's key.
    const IncomingDecryption request{*sealed, row.conversationId, row.senderId, row.epoch};
    if (const std::optional<QString> plain = openedAhead(request)) {
        job->filename = *plain;
        return systemSideEffects(job);
    }
    // Asked once, unlike the body: a failure here is not retried and does not hold the message
    // back.
    ports_.decrypt(request, this, [this, job](const CryptoOutcome<QString>& outcome) {
        if (outcome.ok()) {
            job->filename = *outcome.value;
        } else {
            // Never the sealed form as a name: the locked text until the keys come.
            Logger::warning(utf8Text("⚠️ Could not decrypt filename of ") + job->id + QStringLiteral(": ") + outcome.error);
            job->filename = kLockedPlaceholder;
        }
        systemSideEffects(job);
    });
}

void IncomingMessageHandler::_reportDecryptionFailure(const QString& messageId)
{
    if (!ports_.sendStatuses) return;
    const QJsonArray payload{QJsonObject{{QStringLiteral("message_id"), messageId},
                                         {QStringLiteral("status"), QStringLiteral("decryption_failed")}}};
    ports_.sendStatuses(payload, QSet<QString>{}, this, [messageId](const QJsonObject& answer) {
        // Only a JSON true counts as success. A missing field, the number 1 or the text "true" all
        // end in the warning, which prints the whole answer.
        if (answer.value(QStringLiteral("success")) == QJsonValue(true))
            Logger::info(utf8Text("📤 Reported decryption failure for message ") + messageId);
        else
            Logger::warning(QStringLiteral("Failed to report decryption failure for %1: %2")
                                .arg(messageId, QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact))));
    });
}

// For diagnosis only: it changes no state, and decryptBody does not wait for it, so its line may
// appear after the message has been dealt with.
void IncomingMessageHandler::_logGroupMembershipSnapshotOnDecryptFailure(const QString& conversationId, int epoch,
                                                                          const QString& messageId)
{
    if (!ports_.query) return;
    const auto query = backend::RestQuery::from(QStringLiteral("participants"))
                           .select(QStringLiteral("user_id, left_at, role"))
                           .eq(QStringLiteral("conversation_id"), conversationId);
    ports_.query(QStringLiteral("decrypt_fail_membership_snapshot"), query, 2, 10000, this,
                 [this, conversationId, epoch, messageId](const backend::QueryResult& result) {
                     if (!result.success) return;
                     int active = 0;
                     bool meActive = false;
                     // Data that is not an array gives an empty loop, logged as me_active=false
                     // and active_members=0.
                     for (const QJsonValue& value : result.data.toArray()) {
                         const QJsonObject member = value.toObject();
                         // Both tests are needed: an absent key reads as undefined, which isNull
                         // does not cover. Either one means the member has not left. With three
                         // rows, one of them with a left_at and this user among the other two, the
                         // line says me_active=true and active_members=2.
                         if (!member.value(QStringLiteral("left_at")).isNull() &&
                             !member.value(QStringLiteral("left_at")).isUndefined())
                             continue;
                         ++active;
                         if (member.value(QStringLiteral("user_id")).toString() == userId_) meActive = true;
                     }
                     Logger::warning(QStringLiteral("DELIVERY_AUDIT: decrypt_failed_snapshot mid=%1 conv=%2 epoch=%3 "
                                                    "me_active=%4 active_members=%5")
                                         .arg(firstEight(messageId), conversationId, QString::number(epoch),
                                              QLatin1String(meActive ? "true" : "false"), QString::number(active)));
                 });
}

}  // namespace orvo::chat
