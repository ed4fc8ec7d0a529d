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
#include "chat/services/status_continuation.h"
#include "chat/transfer/message_transfer_state.h"
#include "chat/utils/logger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <algorithm>

namespace orvo::chat {

namespace {

const QString kUpdateLocked = QStringLiteral("\U0001F510 Message encrypted - refresh keys needed");
const QString kUpdateLockPrefix = QStringLiteral("\U0001F510");

template <class T>
std::shared_ptr<QPromise<T>> updatePromise()
{
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    return promise;
}

template <class T>
void updateGive(const std::shared_ptr<QPromise<T>>& promise, T value)
{
    promise->addResult(std::move(value));
    promise->finish();
}

void updateFail(const auto& promise, const std::exception& error)
{
    promise->setException(std::make_exception_ptr(std::runtime_error(error.what())));
    promise->finish();
}

QString updateText(const QJsonObject& row, const char* key)
{
    const QJsonValue value = row.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

bool updateFlag(const QJsonValue& value) { return ChatMessage::serverFlag(value.toVariant()); }

std::optional<QVariantMap> metadataWithFallback(const QJsonObject& row)
{
    if (auto metadata = IncomingMessageRow::metadataOf(row.value(QStringLiteral("encryption_metadata")))) return metadata;
    const QString iv = !updateText(row, "iv").isEmpty() ? updateText(row, "iv") : updateText(row, "encryption_iv");
    if (iv.isEmpty()) return std::nullopt;
    QVariantMap built{{QStringLiteral("iv"), iv}};
    const QString tag = !updateText(row, "auth_tag").isEmpty() ? updateText(row, "auth_tag") : updateText(row, "authTag");
    if (!tag.isEmpty()) built.insert(QStringLiteral("authTag"), tag);
    return built;
}

std::optional<int> updateEpoch(const QJsonObject& row)
{
    const QJsonValue epoch = row.value(QStringLiteral("encryption_epoch"));
    if (!epoch.isDouble()) return std::nullopt;
    return int(epoch.toDouble());
}

// An update names the author and conversation the message was stored with;
// one that names others is not the message's own change and is not applied.
bool sameOrigin(const QJsonObject& row, const Message& local)
{
    if (updateText(row, "sender_id") == local.senderId && updateText(row, "conversation_id") == local.conversationId)
        return true;
    Logger::warning(QStringLiteral("⚠️ SERVER UPDATE: %1 names another sender or conversation than the stored message; ignored")
                        .arg(local.id));
    return false;
}

bool updateReadable(const std::optional<QString>& text)
{
    return text && !text->isEmpty() && !text->startsWith(kUpdateLockPrefix) && *text != kUpdateLocked;
}

}  // namespace

struct MessageUpdates::Merge {
    QJsonObject row;
    Message local;
    QString kind;
    bool changed = false;
    std::shared_ptr<QPromise<bool>> promise = updatePromise<bool>();
};

MessageUpdates::MessageUpdates(ChatDatabase& database, QString userId, CatchupPorts ports, ConversationKinds* kinds,
                               QObject* parent)
    : QObject(parent), database_(database), userId_(std::move(userId)), ports_(std::move(ports)), kinds_(kinds)
{
}

MessageUpdates::~MessageUpdates() = default;

QString MessageUpdates::kindOf(const QJsonObject& row, bool messageTypeFirst)
{
    const QString first = updateText(row, messageTypeFirst ? "message_type" : "type");
    if (!first.isEmpty()) return first;
    const QString second = updateText(row, messageTypeFirst ? "type" : "message_type");
    return second.isEmpty() ? QStringLiteral("text") : second;
}

bool MessageUpdates::signedInAndReady() const
{
    if (ports_.moduleInitialized && !ports_.moduleInitialized())
        throw std::logic_error("OrvoChat not initialized. Call OrvoChat.initialize() first.");
    return !userId_.isEmpty();
}

void MessageUpdates::notifyChanged() { database_.notifyTablesChanged(); }

std::optional<QString> MessageUpdates::claim(const QJsonObject& row)
{
    const QString id = updateText(row, "id");
    // A second update of an id being applied is dropped, not queued.
    if (!signedInAndReady() || id.isEmpty() || _serverUpdateInFlight.contains(id)) return std::nullopt;
    _serverUpdateInFlight.insert(id);
    return id;
}

void MessageUpdates::_routeMessagesTablePostgresUpdate(const backend::PostgresChange& change)
{
    const QJsonObject row = change.record;
    const QJsonObject old = change.oldRecord;
    if (!signedInAndReady()) return;
    const QString cipher = updateText(row, "encrypted_content");
    const bool encrypted = updateFlag(row.value(QStringLiteral("is_encrypted")));
    const QString kind = kindOf(row, true);
    const bool own = updateText(row, "sender_id") == userId_;
    const QString status = updateText(row, "status");
    if (own && !status.isEmpty() && status != updateText(old, "status") && onOwnStatusChange) onOwnStatusChange(row);
    if (row.contains(QStringLiteral("is_announcement"))) (void)_maybeApplyAnnouncementFlagChangeFromServer(row);
    if (own) return;
    if (encrypted && IncomingMessageRow::refusedIn(row) && !IncomingMessageRow::refusedIn(old)) {
        (void)_maybeApplyResealRefusalFromServer(row);
        return;
    }
    if (encrypted && !cipher.isEmpty() && cipher != updateText(old, "encrypted_content") &&
        (kind == QLatin1String("text") || kind == QLatin1String("gif"))) {
        // Only texts are re-encrypted in place; a GIF ends here unchanged.
        if (kind == QLatin1String("text")) {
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
    if (encrypted && IncomingMessageRow::isMediaKind(kind)) {
        (void)_maybeApplyMediaMessageRewrapFromServer(row);
        return;
    }
    if (kind == QLatin1String("text") && !encrypted && updateFlag(row.value(QStringLiteral("is_edited"))) &&
        !updateFlag(old.value(QStringLiteral("is_edited"))))
        (void)_maybeApplyPlaintextMessageEditFromServer(row);
}

QFuture<CryptoOutcome<QString>> MessageUpdates::_decryptTextFromServerMessageRow(const QJsonObject& row)
{
    auto promise = updatePromise<CryptoOutcome<QString>>();
    const bool encrypted = updateFlag(row.value(QStringLiteral("is_encrypted")));
    if (!encrypted || updateText(row, "encrypted_content").isEmpty() || kindOf(row, false) == QLatin1String("reaction") ||
        !metadataWithFallback(row) || !ports_.decrypt) {
        updateGive(promise, CryptoOutcome<QString>::failure(QStringLiteral("not a sealed text")));
        return promise->future();
    }
    decryptAttempt(row, 1, promise);
    return promise->future();
}

void MessageUpdates::decryptAttempt(const QJsonObject& row, int attempt,
                                    std::shared_ptr<QPromise<CryptoOutcome<QString>>> promise)
{
    const QVariantMap metadata = *metadataWithFallback(row);
    EncryptedData data{updateText(row, "encrypted_content"), metadata.value(QStringLiteral("iv")).toString(), {}};
    if (metadata.value(QStringLiteral("authTag")).typeId() == QMetaType::QString)
        data.authTag = metadata.value(QStringLiteral("authTag")).toString();
    const std::optional<int> epoch = updateEpoch(row);
    ports_.decrypt({data, updateText(row, "conversation_id"), updateText(row, "sender_id"), epoch}, this,
                   [this, row, attempt, promise, epoch](const CryptoOutcome<QString>& outcome) {
                       if (outcome.ok()) return updateGive(promise, outcome);
                       Logger::info(QStringLiteral("🔐 MERGE DECRYPT: attempt %1 failed: %2").arg(attempt).arg(outcome.error));
                       // Keys that cannot be read now do not read a moment later.
                       if (attempt >= 3 || EncryptionService::isKeysUnreadable(outcome.error)) return updateGive(promise, outcome);
                       if (!epoch) return decryptAttempt(row, attempt + 1, promise);
                       QTimer::singleShot(groupRetryPauseMs, this,
                                          [this, row, attempt, promise] { decryptAttempt(row, attempt + 1, promise); });
                   });
}

QFuture<bool> MessageUpdates::_maybeApplyTextMessageCryptoRefreshFromServer(const QJsonObject& row)
{
    auto promise = updatePromise<bool>();
    QFuture<bool> future = promise->future();
    const std::optional<QString> claimed = updateText(row, "conversation_id").isEmpty() || updateText(row, "sender_id") == userId_
                                               ? std::nullopt
                                               : claim(row);
    if (!claimed) {
        updateGive(promise, false);
        return future;
    }
    const QString id = *claimed;
    // Every way out frees the id.
    auto done = updatePromise<bool>();
    whenDone(done->future(), this, [this, id, promise](QFuture<bool> finished) {
        _serverUpdateInFlight.remove(id);
        try {
            updateGive(promise, finished.result());
        } catch (const std::exception& error) {
            updateFail(promise, error);
        }
    });
    const QString cipher = updateText(row, "encrypted_content");
    if (kindOf(row, true) != QLatin1String("text") || cipher.isEmpty()) {
        updateGive(done, false);
        return future;
    }
    whenDone(MessageQueries(database_).getMessageById(id), this, [this, row, done](QFuture<std::optional<Message>> read) {
        try {
            const std::optional<Message> local = read.result();
            // Equal ciphertext: already applied.
            if (!local || (local->encryptedContent && *local->encryptedContent == updateText(row, "encrypted_content")) ||
                !sameOrigin(row, *local))
                return updateGive(done, false);
            refreshWithLocal(row, *local, done);
        } catch (const std::exception& error) {
            updateFail(done, error);
        }
    });
    return future;
}

void MessageUpdates::refreshWithLocal(const QJsonObject& row, const Message& local, std::shared_ptr<QPromise<bool>> promise)
{
    whenDone(_decryptTextFromServerMessageRow(row), this, [this, row, local, promise](QFuture<CryptoOutcome<QString>> read) {
        try {
            const CryptoOutcome<QString> opened = read.result();
            const std::optional<QString>& text = opened.value;
            if (!text || text->startsWith(kUpdateLockPrefix)) {
                // The sender sealed it again and it still does not open here (sealed, say,
                // for the key this device had before its current one was published): the
                // sender hears so and tries again, up to its limit; else it stayed locked.
                if (leftForKeys(row, local, opened)) return updateGive(promise, false);
                if (local.senderId != userId_ && local.status == QLatin1String("decryption_failed") &&
                    updateText(row, "status") == QLatin1String("sent"))
                    reportStillLocked(updateText(row, "id"), updateEpoch(row).has_value());
                return updateGive(promise, false);
            }
            const std::optional<QVariantMap> metadata = metadataWithFallback(row);
            if (!metadata || metadata->value(QStringLiteral("iv")).toString().isEmpty()) return updateGive(promise, false);
            refreshApply(row, local, *text, promise);
        } catch (const std::exception& error) {
            updateFail(promise, error);
        }
    });
}

void MessageUpdates::refreshApply(const QJsonObject& row, const Message& local, const QString& text,
                                  std::shared_ptr<QPromise<bool>> promise)
{
    const QVariantMap metadata = *metadataWithFallback(row);
    const QString id = updateText(row, "id");
    const auto apply = [this, row, local, text, metadata, id, promise](std::optional<QString> replyPreview) {
        const ChatMessage::EditMetadata edit = ChatMessage::editMetadataFromServerMap(row.toVariantMap());
        RewrapPatch patch;
        patch.ciphertext = updateText(row, "encrypted_content");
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
                         return updateFail(promise, error);
                     }
                     notifyChanged();
                     Logger::info(QStringLiteral("🔐 TEXT REWRAP: applied server ciphertext for ") + id);
                     if (healed) acknowledgeHealed(id, updateEpoch(row).has_value());
                     updateGive(promise, true);
                 });
    };
    const QString replyCipher = updateText(row, "encrypted_reply_preview");
    const auto replyMetadata = IncomingMessageRow::metadataOf(row.value(QStringLiteral("reply_encryption_metadata")));
    if (replyCipher.isEmpty() || !replyMetadata || !ports_.decrypt) return apply(std::nullopt);
    const std::optional<int> epoch = updateEpoch(row);
    const auto decryptReply = [this, row, replyCipher, replyMetadata, epoch, apply](bool group) {
        if (group && !epoch) return apply(std::nullopt);
        EncryptedData data{replyCipher, replyMetadata->value(QStringLiteral("iv")).toString(), {}};
        if (replyMetadata->value(QStringLiteral("authTag")).typeId() == QMetaType::QString)
            data.authTag = replyMetadata->value(QStringLiteral("authTag")).toString();
        ports_.decrypt({data, updateText(row, "conversation_id"), updateText(row, "sender_id"), group ? epoch : std::nullopt},
                       this, [apply](const CryptoOutcome<QString>& outcome) {
                           if (outcome.ok()) return apply(*outcome.value);
                           Logger::info(QStringLiteral("🔐 TEXT REWRAP: reply preview decrypt skipped: ") + outcome.error);
                           apply(std::nullopt);
                       });
    };
    if (!kinds_) return decryptReply(epoch.has_value());
    kinds_->_isGroupConversation(updateText(row, "conversation_id"), decryptReply);
}

bool MessageUpdates::leftForKeys(const QJsonObject& row, const Message& local, const CryptoOutcome<QString>& opened)
{
    const QString content = local.content.value_or(QString());
    if (opened.ok() || !EncryptionService::mayOpenLater(opened.error) || local.senderId == userId_ ||
        local.status != QLatin1String("decryption_failed") || content != kUpdateLocked)
        return false;
    Logger::info(QStringLiteral("🔐 TEXT REWRAP: %1 waits for keys that cannot be read or fetched now — nothing reported").arg(local.id));
    if (waitForKeys) waitForKeys(row);
    return true;
}

void MessageUpdates::reportStillLocked(const QString& id, bool group)
{
    if (!ports_.sendStatuses) return;
    Logger::warning(QStringLiteral("🔐 TEXT REWRAP: %1 still does not open here — asking the sender again").arg(id));
    const QJsonArray payload{QJsonObject{{QStringLiteral("message_id"), id}, {QStringLiteral("status"), QStringLiteral("decryption_failed")}}};
    ports_.sendStatuses(payload, group ? QSet<QString>{id} : QSet<QString>{}, this, [id](const QJsonObject& answer) {
        if (answer.value(QStringLiteral("success")) != QJsonValue(true))
            Logger::warning(QStringLiteral("🔐 TEXT REWRAP: failure report not sent for ") + id);
    });
}

void MessageUpdates::acknowledgeHealed(const QString& id, bool group)
{
    if (!ports_.sendStatuses) return;
    const QJsonArray payload{QJsonObject{{QStringLiteral("message_id"), id}, {QStringLiteral("status"), QStringLiteral("delivered")}}};
    ports_.sendStatuses(payload, group ? QSet<QString>{id} : QSet<QString>{}, this, [id](const QJsonObject& answer) {
        if (answer.value(QStringLiteral("success")) != QJsonValue(true))
            Logger::warning(QStringLiteral("🔐 TEXT REWRAP: delivery ack failed for ") + id);
    });
}

QFuture<void> MessageUpdates::_maybeApplyMediaMessageRewrapFromServer(const QJsonObject& row)
{
    auto promise = updatePromise<void>();
    QFuture<void> future = promise->future();
    const std::optional<QString> claimed = claim(row);
    if (!claimed) {
        promise->finish();
        return future;
    }
    const QString id = *claimed;
    auto done = updatePromise<void>();
    whenDone(done->future(), this, [this, id, promise](QFuture<void>) {
        _serverUpdateInFlight.remove(id);
        promise->finish();
    });
    whenDone(MessageQueries(database_).getMessageById(id), this, [this, row, id, done](QFuture<std::optional<Message>> read) {
        try {
            const std::optional<Message> local = read.result();
            if (!local || local->senderId == userId_ || !sameOrigin(row, *local)) return done->finish();
            rewrapWithLocal(row, *local, done);
        } catch (const std::exception& error) {
            Logger::error(QStringLiteral("🔐 MEDIA REWRAP RECV: failed for %1: %2").arg(id, QString::fromUtf8(error.what())));
            done->finish();
        }
    });
    return future;
}

void MessageUpdates::rewrapWithLocal(const QJsonObject& row, const Message& local, std::shared_ptr<QPromise<void>> done)
{
    const QString id = local.id;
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
    if (iv.isEmpty()) {
        Logger::warning(QStringLiteral("🔐 MEDIA REWRAP RECV: no iv in update for %1 — skipping").arg(id));
        return done->finish();
    }
    const QString tag = metadata->value(QStringLiteral("authTag")).toString();
    if (local.iv.value_or(QString()) == iv && local.authTag.value_or(QString()) == tag) {
        Logger::info(QStringLiteral("🔐 MEDIA REWRAP RECV: %1 already has the rotated IV locally — skipping").arg(id));
        return done->finish();
    }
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
            QString location = updateText(row, "media_url");
            if (location.isEmpty()) location = updateText(row, "media_path");
            if (location.isEmpty()) location = local.mediaPath.value_or(QString());
            if (location.isEmpty()) {
                Logger::warning(QStringLiteral("🔐 MEDIA REWRAP RECV: no media_url for %1 — skipping re-download").arg(id));
                notifyChanged();
                return done->finish();
            }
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

QFuture<void> MessageUpdates::_maybeApplyPlaintextMessageEditFromServer(const QJsonObject& row)
{
    auto promise = updatePromise<void>();
    QFuture<void> future = promise->future();
    const std::optional<QString> claimed = claim(row);
    if (!claimed) {
        promise->finish();
        return future;
    }
    const QString id = *claimed;
    const auto finish = [this, id, promise] {
        _serverUpdateInFlight.remove(id);
        promise->finish();
    };
    whenDone(MessageQueries(database_).getMessageById(id), this, [this, row, id, finish](QFuture<std::optional<Message>> read) {
        try {
            const std::optional<Message> local = read.result();
            if (!local || local->type != QLatin1String("text") || !sameOrigin(row, *local)) return finish();
            const QString content = updateText(row, "content");
            const ChatMessage::EditMetadata edit = ChatMessage::editMetadataFromServerMap(row.toVariantMap());
            if (content == local->content.value_or(QString()) && edit.isEdited == local->isEdited) return finish();
            whenDone(MessagePatches(database_).updateMessageAfterPlaintextEditFromServer(id, content, edit.isEdited, edit.editedAt),
                     this, [this, id, finish](QFuture<void> written) {
                         try {
                             written.waitForFinished();
                             notifyChanged();
                             Logger::info(QStringLiteral("📝 TEXT EDIT (plaintext): applied server body for ") + id);
                         } catch (const std::exception& error) {
                             Logger::warning(QStringLiteral("_maybeApplyPlaintextMessageEditFromServer: ") + QString::fromUtf8(error.what()));
                         }
                         finish();
                     });
        } catch (const std::exception& error) {
            Logger::warning(QStringLiteral("_maybeApplyPlaintextMessageEditFromServer: ") + QString::fromUtf8(error.what()));
            finish();
        }
    });
    return future;
}

QFuture<void> MessageUpdates::_maybeApplyAnnouncementFlagChangeFromServer(const QJsonObject& row)
{
    auto promise = updatePromise<void>();
    QFuture<void> future = promise->future();
    const QString id = updateText(row, "id");
    if (id.isEmpty()) {
        promise->finish();
        return future;
    }
    const bool flag = row.value(QStringLiteral("is_announcement")) == QJsonValue(true);
    whenDone(MessageQueries(database_).getMessageById(id), this, [this, row, id, flag, promise](QFuture<std::optional<Message>> read) {
        try {
            const std::optional<Message> local = read.result();
            if (!local || local->isAnnouncement == flag || !sameOrigin(row, *local)) return promise->finish();
            auto written = database_.run([id, flag](ChatDatabaseBase& db) {
                MessagesCompanion change;
                change.isAnnouncement = flag;
                change.updatedAt = sql::DateTime::currentDateTime();
                (void)db.messages().update(change, QStringLiteral("\"id\" = ?"), {id});
            });
            whenDone(written, this, [this, id, flag, promise](QFuture<void> f) {
                try {
                    f.waitForFinished();
                    notifyChanged();
                    Logger::info(QStringLiteral("📣 ANNOUNCEMENT flag → %1 applied from server for %2")
                                     .arg(QLatin1String(flag ? "true" : "false"), id));
                } catch (const std::exception& error) {
                    Logger::warning(QStringLiteral("_maybeApplyAnnouncementFlagChangeFromServer: ") + QString::fromUtf8(error.what()));
                }
                promise->finish();
            });
        } catch (const std::exception& error) {
            Logger::warning(QStringLiteral("_maybeApplyAnnouncementFlagChangeFromServer: ") + QString::fromUtf8(error.what()));
            promise->finish();
        }
    });
    return future;
}

QFuture<bool> MessageUpdates::_mergeExistingMessageFromServer(const QJsonObject& row, const Message& local)
{
    auto merge = std::make_shared<Merge>();
    merge->row = row;
    merge->local = local;
    merge->kind = kindOf(row, false);
    QFuture<bool> future = merge->promise->future();
    try {
        if (!signedInAndReady() || merge->kind == QLatin1String("reaction")) {
            updateGive(merge->promise, false);
            return future;
        }
    } catch (const std::exception& error) {
        updateFail(merge->promise, error);
        return future;
    }
    const ReactionMap server = _parseReactionsMapFromServer(row.value(QStringLiteral("reactions")));
    const ReactionMap mine = _parseReactions(local.reactions);
    QList<QFuture<void>> writes;
    // Empty server reactions never clear local ones.
    if (!server.empty() && !_reactionMapsEqual(server, mine)) {
        writes << MessageReactions(database_, nullptr).updateMessageReactions(local.id, server);
        merge->changed = true;
    }
    const ChatMessage::ForwardMetadata forward = ChatMessage::forwardMetadataFromServerMap(row.toVariantMap());
    if (forward.isForwarded != local.isForwarded || forward.forwardCount != local.forwardCount ||
        forward.forwardedFrom.value_or(QString()) != local.forwardedFrom.value_or(QString())) {
        writes << MessagePatches(database_).updateMessageForwardMetadata(local.id, forward.isForwarded,
                                                                         forward.forwardedFrom, forward.forwardCount);
        merge->changed = true;
    }
    whenDone(QtFuture::whenAll(writes.begin(), writes.end()), this, [this, merge](QFuture<QList<QFuture<void>>> all) {
        try {
            for (QFuture<void> write : all.result()) write.waitForFinished();
            mergeEdits(merge);
        } catch (const std::exception& error) {
            updateFail(merge->promise, error);
        }
    });
    return future;
}

void MessageUpdates::mergeEdits(const std::shared_ptr<Merge>& merge)
{
    const QJsonObject& row = merge->row;
    const Message& local = merge->local;
    if (!sameOrigin(row, local)) {
        merge->kind = QStringLiteral("foreign");
        return mergeRetryDecryption(merge);
    }
    if (merge->kind != QLatin1String("text")) return mergeRetryDecryption(merge);
    if (updateFlag(row.value(QStringLiteral("is_encrypted")))) {
        whenDone(_maybeApplyTextMessageCryptoRefreshFromServer(row), this, [this, merge](QFuture<bool> refreshed) {
            try {
                if (refreshed.result()) merge->changed = true;
                mergeRetryDecryption(merge);
            } catch (const std::exception& error) {
                updateFail(merge->promise, error);
            }
        });
        return;
    }
    if (!updateFlag(row.value(QStringLiteral("is_edited")))) return mergeRetryDecryption(merge);
    const QString content = updateText(row, "content");
    const QString localText = local.content.value_or(QString());
    if (content.isEmpty() && updateText(row, "encrypted_content").isEmpty() && !localText.isEmpty()) {
        Logger::info(QStringLiteral("🔄 SYNC MERGE: ignoring empty edit of %1 — the server row was wiped").arg(local.id));
        return mergeRetryDecryption(merge);
    }
    const ChatMessage::EditMetadata edit = ChatMessage::editMetadataFromServerMap(row.toVariantMap());
    if (content == localText && edit.isEdited == local.isEdited) return mergeRetryDecryption(merge);
    whenDone(MessagePatches(database_).updateMessageAfterPlaintextEditFromServer(local.id, content, edit.isEdited, edit.editedAt),
             this, [this, merge](QFuture<void> written) {
                 try {
                     written.waitForFinished();
                     merge->changed = true;
                     mergeRetryDecryption(merge);
                 } catch (const std::exception& error) {
                     updateFail(merge->promise, error);
                 }
             });
}

void MessageUpdates::mergeRetryDecryption(const std::shared_ptr<Merge>& merge)
{
    const Message& local = merge->local;
    const auto finish = [this, merge] {
        if (merge->changed) {
            notifyChanged();
            Logger::info(QStringLiteral("🔄 SYNC MERGE: updated message ") + merge->local.id);
        }
        updateGive(merge->promise, merge->changed);
    };
    const QString content = local.content.value_or(QString());
    // One waiting for its keys is the receive path's, which delivers it once it opens.
    const bool waitsForKeys = local.encryptionError == std::optional(DatabaseService::kWaitsForKeys);
    // A refresh above may already have unlocked it.
    if (merge->changed || !local.isEncrypted || local.type == QLatin1String("reaction") ||
        merge->kind == QLatin1String("foreign") ||
        (!content.isEmpty() && content != kUpdateLocked) || waitsForKeys)
        return finish();
    whenDone(_decryptTextFromServerMessageRow(merge->row), this, [this, merge, finish](QFuture<CryptoOutcome<QString>> read) {
        try {
            const CryptoOutcome<QString> opened = read.result();
            const std::optional<QString>& text = opened.value;
            // Refused by its sender, but not tried here yet with keys that read: it waits for them.
            const bool refused = !updateReadable(text) && IncomingMessageRow::refusedIn(merge->row);
            if (refused && !leftForKeys(merge->row, merge->local, opened))
                return markNotLoadable(merge->row, merge->local, [merge, finish](bool marked) {
                    merge->changed = merge->changed || marked;
                    finish();
                });
            if (!updateReadable(text)) return finish();
            whenDone(MessagePatches(database_).updateMessagePlaintextAfterDecryption(merge->local.id, *text), this,
                     [merge, finish](QFuture<void> written) {
                         written.waitForFinished();
                         merge->changed = true;
                         finish();
                     });
        } catch (const std::exception& error) {
            updateFail(merge->promise, error);
        }
    });
}

ReactionMap MessageUpdates::_parseReactionsMapFromServer(const QJsonValue& value)
{
    QJsonObject object;
    if (value.isObject()) {
        object = value.toObject();
    } else if (value.isString() && !value.toString().isEmpty() && value.toString() != QLatin1String("{}")) {
        const QJsonDocument decoded = QJsonDocument::fromJson(value.toString().toUtf8());
        if (!decoded.isObject()) return {};
        object = decoded.object();
    } else {
        return {};
    }
    ReactionMap map;
    for (auto it = object.begin(); it != object.end(); ++it) {
        QStringList users;
        for (const QJsonValue& user : it.value().toArray())
            users << (user.isString() ? user.toString() : user.toVariant().toString());
        map.emplace_back(it.key(), users);
    }
    return map;
}

ReactionMap MessageUpdates::_parseReactions(const QString& text)
{
    if (text.isEmpty() || text == QLatin1String("{}")) return {};
    const QJsonDocument decoded = QJsonDocument::fromJson(text.toUtf8());
    if (!decoded.isObject()) {
        Logger::error(QStringLiteral("❌ Error parsing reactions: not a JSON object"));
        return {};
    }
    return _parseReactionsMapFromServer(decoded.object());
}

bool MessageUpdates::_reactionMapsEqual(const ReactionMap& a, const ReactionMap& b)
{
    if (a.size() != b.size()) return false;
    for (const auto& [emoji, users] : a) {
        const auto other = std::find_if(b.begin(), b.end(), [&](const auto& entry) { return entry.first == emoji; });
        if (other == b.end() || other->second.size() != users.size()) return false;
        const QSet<QString> left(users.begin(), users.end());
        const QSet<QString> right(other->second.begin(), other->second.end());
        if (left != right) return false;
    }
    return true;
}

}  // namespace orvo::chat
