/*
 * Compares the new and old record of a realtime change and starts the operation that fits, then
 * carries it through chained futures. The text refresh and the media rewrap share one path: claim
 * the message id, read the stored copy, leave if it is missing, foreign or already current, write
 * the patch, announce the table change, free the id. Text is decrypted before its patch is
 * written, with a few attempts; media gets its new IV first and is then downloaded again. The set
 * of ids in flight is the state these operations share, so a claimed id has to be released on
 * success and on failure alike.
 */
#include "chat/services/message_updates.h"

#include "backend/client/realtime_channel.h"
#include "chat/database/chat_database.h"
#include "chat/database/chat_message.h"
#include "chat/database/message_queries.h"
#include "chat/services/conversation_kinds.h"
#include "chat/services/database_service.h"
#include "chat/services/encryption_service.h"
#include "chat/services/incoming_message_row.h"
#include "chat/services/media_auto_download_prefs.h"
#include "chat/services/message_patches.h"
#include "chat/services/message_updates_parts.h"
#include "chat/services/status_continuation.h"
#include "chat/transfer/message_transfer_state.h"
#include "chat/utils/logger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <algorithm>

namespace orvo::chat {

// The database is held by reference and has to outlive this object. `kinds` may be null;
// refreshApply then tells a group from a direct conversation by whether the row has an epoch.
MessageUpdates::MessageUpdates(ChatDatabase& database, QString userId, CatchupPorts ports, ConversationKinds* kinds,
                               QObject* parent)
    : QObject(parent), database_(database), userId_(std::move(userId)), ports_(std::move(ports)), kinds_(kinds)
{
}

MessageUpdates::~MessageUpdates() = default;

// The order matters when a row carries both fields: with type "text" and message_type "gif", the
// answer is "gif" if messageTypeFirst is true and "text" if it is false. An empty first field
// falls through to the second.
QString MessageUpdates::kindOf(const QJsonObject& row, bool messageTypeFirst)
{
    const QString first = updates_detail::updateText(row, messageTypeFirst ? "message_type" : "type");
    if (!first.isEmpty()) return first;
    const QString second = updates_detail::updateText(row, messageTypeFirst ? "type" : "message_type");
    return second.isEmpty() ? QStringLiteral("text") : second;
}

// Two different refusals: a module that is not initialised throws, while a missing user id merely
// answers false. When no moduleInitialized port is set, that check is skipped.
bool MessageUpdates::signedInAndReady() const
{
    // The throw leaves claim() and the apply operations directly, as they call this before
    // returning, so their callers meet it as an exception and not as a failed future.
    if (ports_.moduleInitialized && !ports_.moduleInitialized())
        throw std::logic_error("OrvoChat not initialized. Call OrvoChat.initialize() first.");
    return !userId_.isEmpty();
}

void MessageUpdates::notifyChanged() { database_.notifyTablesChanged(); }

// Whoever receives an id owns its place in the in-flight set and must remove it when finished; an
// id left behind would make each later claim of that message answer nothing.
std::optional<QString> MessageUpdates::claim(const QJsonObject& row)
{
    const QString id = updates_detail::updateText(row, "id");
    // A second update of an id being applied is dropped, not queued.
    if (!signedInAndReady() || id.isEmpty() || _serverUpdateInFlight.contains(id)) return std::nullopt;
    _serverUpdateInFlight.insert(id);
    return id;
}

// The order of the checks is the rule here. Own status and announcement flags come first because
// they also concern own rows; after that own rows stop, and a received row reaches at most one of
// refusal, text refresh, media rewrap or plaintext edit.
void MessageUpdates::_routeMessagesTablePostgresUpdate(const backend::PostgresChange& change)
{
    const QJsonObject row = change.record;
    const QJsonObject old = change.oldRecord;
    if (!signedInAndReady()) return;
    const QString cipher = updates_detail::updateText(row, "encrypted_content");
    const bool encrypted = updates_detail::updateFlag(row.value(QStringLiteral("is_encrypted")));
    const QString kind = kindOf(row, true);
    const bool own = updates_detail::updateText(row, "sender_id") == userId_;
    const QString status = updates_detail::updateText(row, "status");
    // Only a real change is passed on: "sent" to "delivered" calls the handler, while an update of
    // another column with the status still "delivered" does not. The handler is optional and is
    // called synchronously, before the other operations start.
    if (own && !status.isEmpty() && status != updates_detail::updateText(old, "status") && onOwnStatusChange) onOwnStatusChange(row);
    if (row.contains(QStringLiteral("is_announcement"))) (void)_maybeApplyAnnouncementFlagChangeFromServer(row);
    if (own) return;
    // Reacts to the step from not refused to refused. A later update of a row that was refused
    // before does not start this again and goes on to the checks below.
    if (encrypted && IncomingMessageRow::refusedIn(row) && !IncomingMessageRow::refusedIn(old)) {
        (void)_maybeApplyResealRefusalFromServer(row);
        return;
    }
    // Comparing with the old ciphertext keeps updates that touch other columns, such as the
    // status, from starting a decryption. Media kinds are left out here and handled by their own
    // branch below.
    if (encrypted && !cipher.isEmpty() && cipher != updates_detail::updateText(old, "encrypted_content") &&
        (kind == QLatin1String("text") || kind == QLatin1String("gif"))) {
        // Only texts are re-encrypted in place; a GIF ends here unchanged.
        if (kind == QLatin1String("text")) {
            // The router does not wait for the result, so this continuation is where a failure
            // surfaces: waitForFinished rethrows the exception stored in the future, and it is
            // logged.
            whenDone(_maybeApplyTextMessageCryptoRefreshFromServer(row), this, [](QFuture<bool> done) {
                try {
                    done.waitForFinished();
                } catch (const std::exception& error) {
                    Logger::warning(QStringLiteral("🔐 TEXT REWRAP: failed: ") + QString::fromUtf8(error.what()));
                }
            });
        }
        return;
    }
    // No ciphertext is compared for media; any update of an encrypted media row goes on, and
    // rewrapWithLocal finds out from the IV and tag whether something new arrived.
    if (encrypted && IncomingMessageRow::isMediaKind(kind)) {
        (void)_maybeApplyMediaMessageRewrapFromServer(row);
        return;
    }
    if (kind == QLatin1String("text") && !encrypted && updates_detail::updateFlag(row.value(QStringLiteral("is_edited"))) &&
        !updates_detail::updateFlag(old.value(QStringLiteral("is_edited"))))
        (void)_maybeApplyPlaintextMessageEditFromServer(row);
}

// A row that cannot be a sealed text is answered at once with a failure outcome, not with an
// exception, so callers handle it like a failed decryption. The metadata check here is also what
// allows decryptAttempt to dereference the metadata unchecked.
QFuture<CryptoOutcome<QString>> MessageUpdates::_decryptTextFromServerMessageRow(const QJsonObject& row)
{
    auto promise = updates_detail::updatePromise<CryptoOutcome<QString>>();
    const bool encrypted = updates_detail::updateFlag(row.value(QStringLiteral("is_encrypted")));
    if (!encrypted || updates_detail::updateText(row, "encrypted_content").isEmpty() || kindOf(row, false) == QLatin1String("reaction") ||
        !updates_detail::metadataWithFallback(row) || !ports_.decrypt) {
        updates_detail::updateGive(promise, CryptoOutcome<QString>::failure(QStringLiteral("not a sealed text")));
        return promise->future();
    }
    decryptAttempt(row, 1, promise);
    return promise->future();
}

// Calls itself with the next attempt number until the text opens, the third attempt fails or the
// keys turn out to be unreadable. The same promise is handed along, so it is answered once, with
// the last outcome.
void MessageUpdates::decryptAttempt(const QJsonObject& row, int attempt,
                                    std::shared_ptr<QPromise<CryptoOutcome<QString>>> promise)
{
    const QVariantMap metadata = *updates_detail::metadataWithFallback(row);
    EncryptedData data{updates_detail::updateText(row, "encrypted_content"), metadata.value(QStringLiteral("iv")).toString(), {}};
    // The tag is taken over only when the metadata holds a string; a null or missing tag leaves
    // the field at its default instead of turning into an empty string.
    if (metadata.value(QStringLiteral("authTag")).typeId() == QMetaType::QString)
        data.authTag = metadata.value(QStringLiteral("authTag")).toString();
    const std::optional<int> epoch = updates_detail::updateEpoch(row);
    ports_.decrypt({data, updates_detail::updateText(row, "conversation_id"), updates_detail::updateText(row, "sender_id"), epoch}, this,
                   [this, row, attempt, promise, epoch](const CryptoOutcome<QString>& outcome) {
                       if (outcome.ok()) return updates_detail::updateGive(promise, outcome);
                       Logger::info(QStringLiteral("🔐 MERGE DECRYPT: attempt %1 failed: %2").arg(attempt).arg(outcome.error));
                       // Keys that cannot be read now do not read a moment later.
                       if (attempt >= 3 || EncryptionService::isKeysUnreadable(outcome.error)) return updates_detail::updateGive(promise, outcome);
                       // Without an epoch the next attempt follows immediately. With one, each
                       // retry waits groupRetryPauseMs: at the default of 450, three failing
                       // attempts contain two pauses, so 900 ms of waiting.
                       if (!epoch) return decryptAttempt(row, attempt + 1, promise);
                       // Having `this` as the timer's context means that no retry runs after the
                       // object is destroyed during the pause.
                       QTimer::singleShot(groupRetryPauseMs, this,
                                          [this, row, attempt, promise] { decryptAttempt(row, attempt + 1, promise); });
                   });
}

// Uses two promises: `done` ends the internal work, and its continuation frees the id and passes
// the result or the exception on to `promise`, which the caller holds. Code after the claim must
// therefore answer `done`; answering `promise` directly would leave the id claimed.
QFuture<bool> MessageUpdates::_maybeApplyTextMessageCryptoRefreshFromServer(const QJsonObject& row)
{
    auto promise = updates_detail::updatePromise<bool>();
    QFuture<bool> future = promise->future();
    // Rows without a conversation and own rows are sorted out before claim() is called, so they
    // never occupy an id. These and a refused claim answer false, which means that nothing was
    // changed.
    const std::optional<QString> claimed = updates_detail::updateText(row, "conversation_id").isEmpty() || updates_detail::updateText(row, "sender_id") == userId_
                                               ? std::nullopt
                                               : claim(row);
    if (!claimed) {
        updates_detail::updateGive(promise, false);
        return future;
    }
    const QString id = *claimed;
    // Every way out frees the id.
    auto done = updates_detail::updatePromise<bool>();
    whenDone(done->future(), this, [this, id, promise](QFuture<bool> finished) {
        // The id is freed before the caller hears the result, so a caller that reacts by applying
        // another update of the same message can claim it again.
        _serverUpdateInFlight.remove(id);
        try {
            updates_detail::updateGive(promise, finished.result());
        } catch (const std::exception& error) {
            updates_detail::updateFail(promise, error);
        }
    });
    const QString cipher = updates_detail::updateText(row, "encrypted_content");
    // This check comes after the claim, so it leaves through `done`. It repeats the router's test
    // because the method is public and can be called with rows the router has not sorted.
    if (kindOf(row, true) != QLatin1String("text") || cipher.isEmpty()) {
        updates_detail::updateGive(done, false);
        return future;
    }
    whenDone(MessageQueries(database_).getMessageById(id), this, [this, row, done](QFuture<std::optional<Message>> read) {
        try {
            const std::optional<Message> local = read.result();
            // Equal ciphertext: already applied.
            if (!local || (local->encryptedContent && *local->encryptedContent == updates_detail::updateText(row, "encrypted_content")) ||
                !updates_detail::sameOrigin(row, *local))
                return updates_detail::updateGive(done, false);
            refreshWithLocal(row, *local, done);
        } catch (const std::exception& error) {
            updates_detail::updateFail(done, error);
        }
    });
    return future;
}

// Decides between three ends: the text opened and is written, it stays locked and waits for keys,
// or it stays locked and the sender is told. Both locked cases answer false, since the stored
// message did not change.
void MessageUpdates::refreshWithLocal(const QJsonObject& row, const Message& local, std::shared_ptr<QPromise<bool>> promise)
{
    whenDone(_decryptTextFromServerMessageRow(row), this, [this, row, local, promise](QFuture<CryptoOutcome<QString>> read) {
        try {
            const CryptoOutcome<QString> opened = read.result();
            const std::optional<QString>& text = opened.value;
            // A successful decryption can still yield text beginning with the lock prefix. It
            // counts as locked, otherwise the placeholder would be stored as the message's
            // plaintext.
            if (!text || text->startsWith(updates_detail::kUpdateLockPrefix)) {
                // The sender sealed it again and it still does not open here (sealed, say,
                // for the key this device had before its current one was published): the
                // sender hears so and tries again, up to its limit; else it stayed locked.
                if (leftForKeys(row, local, opened)) return updates_detail::updateGive(promise, false);
                // The report needs both sides to agree: the local copy is marked as failed and the
                // server row stands at "sent". With any other server status, nothing is sent and
                // the copy simply stays as it is.
                if (local.senderId != userId_ && local.status == QLatin1String("decryption_failed") &&
                    updates_detail::updateText(row, "status") == QLatin1String("sent"))
                    reportStillLocked(updates_detail::updateText(row, "id"), updates_detail::updateEpoch(row).has_value());
                return updates_detail::updateGive(promise, false);
            }
            const std::optional<QVariantMap> metadata = updates_detail::metadataWithFallback(row);
            // The patch replaces ciphertext and IV together, so a row without an IV is refused
            // here. Passing this line also guarantees the metadata that refreshApply dereferences.
            if (!metadata || metadata->value(QStringLiteral("iv")).toString().isEmpty()) return updates_detail::updateGive(promise, false);
            refreshApply(row, local, *text, promise);
        } catch (const std::exception& error) {
            updates_detail::updateFail(promise, error);
        }
    });
}

// The reply preview is settled first and the patch written once, with or without it. A preview
// that is missing or does not open never holds back the message text, as each of those paths still
// calls `apply` with no preview.
void MessageUpdates::refreshApply(const QJsonObject& row, const Message& local, const QString& text,
                                  std::shared_ptr<QPromise<bool>> promise)
{
    const QVariantMap metadata = *updates_detail::metadataWithFallback(row);
    const QString id = updates_detail::updateText(row, "id");
    // The values are captured by copy because this may run later, after the conversation kind has
    // been looked up and the preview decrypted, when the caller's references are gone.
    const auto apply = [this, row, local, text, metadata, id, promise](std::optional<QString> replyPreview) {
        const ChatMessage::EditMetadata edit = ChatMessage::editMetadataFromServerMap(row.toVariantMap());
        RewrapPatch patch;
        patch.ciphertext = updates_detail::updateText(row, "encrypted_content");
        patch.iv = metadata.value(QStringLiteral("iv")).toString();
        if (metadata.value(QStringLiteral("authTag")).typeId() == QMetaType::QString)
            patch.authTag = metadata.value(QStringLiteral("authTag")).toString();
        patch.plaintext = text;
        patch.replyPreview = replyPreview;
        if (local.senderId == userId_) patch.status = QStringLiteral("sent");
        // A received message this device could not read is readable now: it
        // is delivered, and its sender hears so (else it stays "sent" there).
        const bool healed = local.senderId != userId_ && local.status == QLatin1String("decryption_failed");
        if (healed) patch.status = QStringLiteral("delivered");
        patch.setMessageEdited = edit.isEdited;
        patch.messageEditedAt = edit.editedAt;
        whenDone(MessagePatches(database_).patchTextMessageCryptoAfterServerRewrap(id, patch), this,
                 [this, id, row, healed, promise](QFuture<void> written) {
                     try {
                         written.waitForFinished();
                     } catch (const std::exception& error) {
                         return updates_detail::updateFail(promise, error);
                     }
                     // Listeners and the sender are told only after the write succeeded, so a
                     // delivery is not acknowledged for text that failed to be stored. The true
                     // given below stands for the local write; it does not wait for the receipt.
                     notifyChanged();
                     Logger::info(QStringLiteral("🔐 TEXT REWRAP: applied server ciphertext for ") + id);
                     if (healed) acknowledgeHealed(id, updates_detail::updateEpoch(row).has_value());
                     updates_detail::updateGive(promise, true);
                 });
    };
    const QString replyCipher = updates_detail::updateText(row, "encrypted_reply_preview");
    const auto replyMetadata = IncomingMessageRow::metadataOf(row.value(QStringLiteral("reply_encryption_metadata")));
    if (replyCipher.isEmpty() || !replyMetadata || !ports_.decrypt) return apply(std::nullopt);
    const std::optional<int> epoch = updates_detail::updateEpoch(row);
    const auto decryptReply = [this, row, replyCipher, replyMetadata, epoch, apply](bool group) {
        // A group preview cannot be tried without an epoch, so the text is applied alone. In a
        // direct conversation the epoch is left out of the request below even if the row has one.
        if (group && !epoch) return apply(std::nullopt);
        EncryptedData data{replyCipher, replyMetadata->value(QStringLiteral("iv")).toString(), {}};
        if (replyMetadata->value(QStringLiteral("authTag")).typeId() == QMetaType::QString)
            data.authTag = replyMetadata->value(QStringLiteral("authTag")).toString();
        ports_.decrypt({data, updates_detail::updateText(row, "conversation_id"), updates_detail::updateText(row, "sender_id"), group ? epoch : std::nullopt},
                       this, [apply](const CryptoOutcome<QString>& outcome) {
                           if (outcome.ok()) return apply(*outcome.value);
                           Logger::info(QStringLiteral("🔐 TEXT REWRAP: reply preview decrypt skipped: ") + outcome.error);
                           apply(std::nullopt);
                       });
    };
    // Without a lookup for conversation kinds the epoch decides: a row with epoch 3 is treated as
    // a group message, a row with none as a direct one.
    if (!kinds_) return decryptReply(epoch.has_value());
    kinds_->_isGroupConversation(updates_detail::updateText(row, "conversation_id"), decryptReply);
}

// True means that the caller must not report the failure. It requires a received message marked as
// failed whose content is exactly the locked placeholder, and an error that may pass; null content
// is read as empty and so does not match.
bool MessageUpdates::leftForKeys(const QJsonObject& row, const Message& local, const CryptoOutcome<QString>& opened)
{
    const QString content = local.content.value_or(QString());
    if (opened.ok() || !EncryptionService::mayOpenLater(opened.error) || local.senderId == userId_ ||
        local.status != QLatin1String("decryption_failed") || content != updates_detail::kUpdateLocked)
        return false;
    Logger::info(QStringLiteral("🔐 TEXT REWRAP: %1 waits for keys that cannot be read or fetched now — nothing reported").arg(local.id));
    // The callback is optional. Without it the message still counts as waiting, and the sender is
    // not told.
    if (waitForKeys) waitForKeys(row);
    return true;
}

// Sends a single status and does not wait for it. The id is also put in the set argument for a
// group message; for a direct one the set is empty.
void MessageUpdates::reportStillLocked(const QString& id, bool group)
{
    if (!ports_.sendStatuses) return;
    Logger::warning(QStringLiteral("🔐 TEXT REWRAP: %1 still does not open here — asking the sender again").arg(id));
    const QJsonArray payload{QJsonObject{{QStringLiteral("message_id"), id}, {QStringLiteral("status"), QStringLiteral("decryption_failed")}}};
    ports_.sendStatuses(payload, group ? QSet<QString>{id} : QSet<QString>{}, this, [id](const QJsonObject& answer) {
        // Only a JSON true counts as success; a missing field, a number or the string "true" is
        // logged as a failure. The lambda captures just the id, so it does not touch this object.
        if (answer.value(QStringLiteral("success")) != QJsonValue(true))
            Logger::warning(QStringLiteral("🔐 TEXT REWRAP: failure report not sent for ") + id);
    });
}

// Runs after the local status was written as "delivered". A failed answer is logged and the local
// status is not rolled back.
void MessageUpdates::acknowledgeHealed(const QString& id, bool group)
{
    if (!ports_.sendStatuses) return;
    const QJsonArray payload{QJsonObject{{QStringLiteral("message_id"), id}, {QStringLiteral("status"), QStringLiteral("delivered")}}};
    ports_.sendStatuses(payload, group ? QSet<QString>{id} : QSet<QString>{}, this, [id](const QJsonObject& answer) {
        if (answer.value(QStringLiteral("success")) != QJsonValue(true))
            Logger::warning(QStringLiteral("🔐 TEXT REWRAP: delivery ack failed for ") + id);
    });
}

// Unlike the text refresh, failures end here: they are logged and the future finishes normally.
// The router can therefore drop the future without losing an error.
QFuture<void> MessageUpdates::_maybeApplyMediaMessageRewrapFromServer(const QJsonObject& row)
{
    auto promise = updates_detail::updatePromise<void>();
    QFuture<void> future = promise->future();
    const std::optional<QString> claimed = claim(row);
    if (!claimed) {
        promise->finish();
        return future;
    }
    const QString id = *claimed;
    auto done = updates_detail::updatePromise<void>();
    // Whatever way the work ends, finishing `done` leads here, where the id is released before the
    // caller's future finishes. A path that forgot to finish it would keep the id blocked.
    whenDone(done->future(), this, [this, id, promise](QFuture<void>) {
        _serverUpdateInFlight.remove(id);
        promise->finish();
    });
    whenDone(MessageQueries(database_).getMessageById(id), this, [this, row, id, done](QFuture<std::optional<Message>> read) {
        try {
            const std::optional<Message> local = read.result();
            if (!local || local->senderId == userId_ || !updates_detail::sameOrigin(row, *local)) return done->finish();
            rewrapWithLocal(row, *local, done);
        } catch (const std::exception& error) {
            Logger::error(QStringLiteral("🔐 MEDIA REWRAP RECV: failed for %1: %2").arg(id, QString::fromUtf8(error.what())));
            done->finish();
        }
    });
    return future;
}

// Passes the reasons to skip first, then stores the new IV and tag, resets the download to pending
// and asks for the file again. The claim made by the caller lasts until `done` is finished, so no
// second rewrap of this message overlaps these steps.
void MessageUpdates::rewrapWithLocal(const QJsonObject& row, const Message& local, std::shared_ptr<QPromise<void>> done)
{
    const QString id = local.id;
    // A null download status reads as empty and so counts as unfinished. For example, "delivered"
    // with "completed" is skipped below, while "decryption_failed" with "completed" and
    // "delivered" with "pending" both go on.
    const QString download = local.downloadStatus.value_or(QString());
    // The old key still serves a copy that finished downloading and shows; a
    // download not yet finished would decrypt the new bytes with the old IV.
    if (local.status != QLatin1String("decryption_failed") && download == QLatin1String("completed")) {
        Logger::info(QStringLiteral("🔐 MEDIA REWRAP RECV: skipping %1 — local status=%2, downloadStatus=%3 (no rewrap needed)")
                         .arg(id, local.status, download));
        return done->finish();
    }
    const std::optional<QVariantMap> metadata = IncomingMessageRow::metadataOf(row.value(QStringLiteral("encryption_metadata")));
    const QString iv = metadata ? metadata->value(QStringLiteral("iv")).toString() : QString();
    // Absent metadata and metadata without an IV both end here, so past this point the metadata
    // can be dereferenced.
    if (iv.isEmpty()) {
        Logger::warning(QStringLiteral("🔐 MEDIA REWRAP RECV: no iv in update for %1 — skipping").arg(id));
        return done->finish();
    }
    const QString tag = metadata->value(QStringLiteral("authTag")).toString();
    // Recognises a repeated update: the same IV and tag as stored means the rewrap was applied
    // before, and a second download would bring nothing new. A null local tag and a missing server
    // tag both become empty strings and compare as equal.
    if (local.iv.value_or(QString()) == iv && local.authTag.value_or(QString()) == tag) {
        Logger::info(QStringLiteral("🔐 MEDIA REWRAP RECV: %1 already has the rotated IV locally — skipping").arg(id));
        return done->finish();
    }
    // The IV is written before the status, so a message set to pending by this step already
    // carries the key data for the new file. If the first write fails, waitForFinished rethrows,
    // the status stays untouched and the error reaches the continuation below; unwrap turns the
    // nested future into a plain one.
    auto written = MessagePatches(database_).updateMessageEncryptionMetadata(id, iv, tag.isEmpty() ? std::nullopt : std::optional(tag))
                       .then(QtFuture::Launch::Sync, [this, id](QFuture<void> f) {
                           f.waitForFinished();
                           return MessageTransferState(database_).updateMessageDownloadStatus(id, DownloadStatus::pending);
                       })
                       .unwrap();
    whenDone(written, this, [this, row, local, metadata, done](QFuture<void> f) {
        const QString id = local.id;
        try {
            f.waitForFinished();
            // The location is taken from the row's media_url, then its media_path, then the path
            // stored locally. If all three are empty, the message stays pending with its new IV
            // and no download starts.
            QString location = updates_detail::updateText(row, "media_url");
            if (location.isEmpty()) location = updates_detail::updateText(row, "media_path");
            if (location.isEmpty()) location = local.mediaPath.value_or(QString());
            if (location.isEmpty()) {
                Logger::warning(QStringLiteral("🔐 MEDIA REWRAP RECV: no media_url for %1 — skipping re-download").arg(id));
                notifyChanged();
                return done->finish();
            }
            // A deferred download leaves the status at pending, with the new IV and tag already
            // stored. A missing startDownload port is treated the same way.
            if (MediaAutoDownloadPrefs::shouldDeferIncomingAutoMediaDownloadForType(local.type, local.mediaSize) ||
                !ports_.startDownload) {
                Logger::info(QStringLiteral("🔐 MEDIA REWRAP RECV: deferring re-download for %1 by network policy").arg(id));
                notifyChanged();
                return done->finish();
            }
            const std::optional<QString> task =
                ports_.startDownload(IncomingDownload{*metadata, location, id, local.type, local.mediaSize});
            if (task) {
                notifyChanged();
                Logger::info(QStringLiteral("🔐 MEDIA REWRAP RECV: re-download enqueued for %1 (%2)").arg(id, local.type));
                return done->finish();
            }
            // No task was created, so the status moves from pending to failed, with an error text;
            // otherwise the message would look as if a download were still to come. The operation
            // finishes whether or not this last write succeeds.
            Logger::warning(QStringLiteral("🔐 MEDIA REWRAP RECV: failed to enqueue re-download for ") + id);
            TransferStatusFields fields;
            fields.error = QStringLiteral("Re-download enqueue failed after rewrap");
            whenDone(MessageTransferState(database_).updateMessageDownloadStatus(id, DownloadStatus::failed, fields), this,
                     [this, done](QFuture<void>) {
                         notifyChanged();
                         done->finish();
                     });
        } catch (const std::exception& error) {
            Logger::error(QStringLiteral("🔐 MEDIA REWRAP RECV: failed for %1: %2").arg(id, QString::fromUtf8(error.what())));
            done->finish();
        }
    });
}

}  // namespace orvo::chat
