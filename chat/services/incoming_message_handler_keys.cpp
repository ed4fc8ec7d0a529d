// Bodies that did not open only because their keys could not be read (a
// locked or unreachable keyring) or fetched (the server out of reach):
// nothing is wrong with them, so their senders are not told of a failure
// (that would spend their few re-seals). They are stored locked and tried
// again, the pause doubling from the first to 5 min, until the keys read:
// then they open and are delivered, or, still not opening, are reported as
// any other failure. They are marked so where they are stored, so a later
// start takes them up again (their server rows read back): a body that
// failed for real is never tried again here.
#include "chat/services/incoming_message_handler.h"

#include "chat/database/chat_database.h"
#include "chat/services/database_service.h"
#include "chat/services/encryption_service.h"
#include "chat/services/message_backfill.h"
#include "chat/services/message_patches.h"
#include "chat/services/message_rows_by_id.h"
#include "chat/services/status_continuation.h"
#include "chat/utils/logger.h"

#include <QJsonArray>
#include <QTimer>

#include <algorithm>

namespace orvo::chat {

namespace {

constexpr int kKeysRetryMaxMs = 5 * 60 * 1000;

}  // namespace

void IncomingMessageHandler::waitForKeys(const JobPtr& job, const QString& error)
{
    Logger::info(QStringLiteral("🔐 DECRYPTION: %1 waits for keys that cannot be read or fetched now: %2").arg(job->id, error));
    // Nothing stored here (the background processor): the next catch-up takes it.
    if (!ports_.keepUndecryptable) return finish(job);
    job->locked = true;
    job->waitsForKeys = true;
    job->content = kLockedPlaceholder;
    afterDecryption(job);
}

// Called once the locked row is stored: the retry patches that row. A newer
// row of the same text (its sender's rewrite) takes the older one's place.
void IncomingMessageHandler::keepWaitingForKeys(const QString& messageId, const IncomingMessageRow& row)
{
    Logger::info(QStringLiteral("🔐 DECRYPTION: %1 is kept locked until its keys can be read").arg(messageId));
    waitingForKeys_.insert(messageId, row);
    if ((keysRetry_ && keysRetry_->isActive()) || keysRound_) return;
    scheduleKeysRetry(false);
}

void IncomingMessageHandler::scheduleKeysRetry(bool again)
{
    if (!keysRetry_) {
        keysRetry_ = new QTimer(this);
        keysRetry_->setSingleShot(true);
        connect(keysRetry_, &QTimer::timeout, this, &IncomingMessageHandler::retryWaitingForKeys);
    }
    keysRetryMs_ = again ? std::clamp(keysRetryMs_ * 2, 1000, kKeysRetryMaxMs) : ports_.keysRetryFirstMs;
    keysRetry_->start(keysRetryMs_);
}

void IncomingMessageHandler::resumeWaitingForKeys()
{
    keysReadBack_ = true;
    retryWaitingForKeys();
}

void IncomingMessageHandler::waitForKeysWith(const QJsonObject& serverRow)
{
    IncomingMessageRow row;
    try {
        row = IncomingMessageRow::read(serverRow);
    } catch (const std::exception& error) {
        Logger::warning(QStringLiteral("🔐 DECRYPTION: a row to wait for keys with is not readable: ") +
                        QString::fromUtf8(error.what()));
        return;
    }
    if (!row.hasCipher() || row.senderId == userId_) return;
    Logger::info(QStringLiteral("🔐 DECRYPTION: %1 (its server row changed) waits for keys that cannot be read now").arg(row.id));
    whenDone(store_->holdForKeys(row.id), this, [this, row](QFuture<bool> held) {
        try {
            if (held.result()) keepWaitingForKeys(row.id, row);
        } catch (const std::exception& error) {
            Logger::warning(
                QStringLiteral("🔐 DECRYPTION: %1 not kept waiting for keys: %2").arg(row.id, QString::fromUtf8(error.what())));
        }
    });
}

void IncomingMessageHandler::retryWaitingForKeys()
{
    if (keysRound_) return;  // its end schedules the next
    if (keysReadBack_) return readBackWaitingForKeys();
    const QHash<QString, IncomingMessageRow> waiting = std::exchange(waitingForKeys_, {});
    if (waiting.isEmpty() || !ports_.decrypt) return;
    keysRound_ = true;
    auto left = std::make_shared<qsizetype>(waiting.size());
    const auto settled = [this, left] {
        if (--*left > 0) return;
        keysRound_ = false;
        if (!waitingForKeys_.isEmpty() || keysReadBack_) scheduleKeysRetry(true);
    };
    for (auto it = waiting.cbegin(); it != waiting.cend(); ++it) {
        const QString id = it.key();
        const IncomingMessageRow row = it.value();
        ports_.decrypt({row.body(), row.conversationId, row.senderId, row.epoch}, this,
                       [this, id, row, settled](const CryptoOutcome<QString>& outcome) {
                           if (outcome.ok()) {
                               openedOnceKeysRead(id, row, *outcome.value);
                           } else if (EncryptionService::mayOpenLater(outcome.error)) {
                               // A newer row of it may have come meanwhile.
                               if (!waitingForKeys_.contains(id)) waitingForKeys_.insert(id, row);
                           } else if (!waitingForKeys_.contains(id)) {
                               Logger::info(QStringLiteral("❌ DECRYPTION: %1 does not open with the keys read now: %2")
                                                .arg(id, outcome.error));
                               failedOnceKeysRead(id, row);
                           }
                           settled();
                       });
    }
}

void IncomingMessageHandler::readBackWaitingForKeys()
{
    keysRound_ = true;
    whenDone(store_->getReceivedWaitingForKeys(userId_), this, [this](QFuture<QStringList> read) {
        QStringList ids;
        try {
            ids = read.result();
        } catch (const std::exception& error) {
            Logger::warning(QStringLiteral("🔐 DECRYPTION: messages waiting for keys not read: ") + QString::fromUtf8(error.what()));
            return readBackEnded(false);
        }
        ids.removeIf([this](const QString& id) { return waitingForKeys_.contains(id); });
        if (ids.isEmpty() || !ports_.query) return readBackEnded(true);
        Logger::info(QStringLiteral("🔐 DECRYPTION: %1 messages stored waiting for keys are read again from the server")
                         .arg(ids.size()));
        MessageRowsById::read(ports_.query, QStringLiteral("read_back_waiting_for_keys"), ids, 2, 15000, this,
                              [this](const QJsonArray& rows, const QStringList& errors) {
                                  for (const QString& error : errors)
                                      Logger::warning(QStringLiteral("🔐 DECRYPTION: messages waiting for keys not read back: ") + error);
                                  takeReadBack(rows);
                                  readBackEnded(errors.isEmpty());
                              });
    });
}

void IncomingMessageHandler::takeReadBack(const QJsonArray& rows)
{
    for (const QJsonValue& value : rows) {
        try {
            const IncomingMessageRow row = IncomingMessageRow::read(value.toObject());
            if (row.hasCipher() && !waitingForKeys_.contains(row.id)) waitingForKeys_.insert(row.id, row);
        } catch (const std::exception& error) {
            Logger::warning(QStringLiteral("🔐 DECRYPTION: a row read back is not readable: ") + QString::fromUtf8(error.what()));
        }
    }
}

// Not complete (the backend out of reach): asked again with the next retry.
void IncomingMessageHandler::readBackEnded(bool complete)
{
    keysRound_ = false;
    if (!complete) return scheduleKeysRetry(true);
    keysReadBack_ = false;
    retryWaitingForKeys();
}

void IncomingMessageHandler::whileStillLocked(const QString& messageId, std::function<void(const Message&)> next)
{
    whenDone(store_->getMessageById(messageId), this, [messageId, next](QFuture<std::optional<Message>> read) {
        std::optional<Message> local;
        try {
            local = read.result();
        } catch (const std::exception& error) {
            Logger::warning(QStringLiteral("🔐 DECRYPTION: %1 not read back: %2").arg(messageId, QString::fromUtf8(error.what())));
            return;
        }
        // Gone, or opened by another road since.
        if (!local || local->status != QLatin1String("decryption_failed") || local->content != std::optional(kLockedPlaceholder))
            return;
        next(*local);
    });
}

void IncomingMessageHandler::openedOnceKeysRead(const QString& messageId, const IncomingMessageRow& row, const QString& text)
{
    whileStillLocked(messageId, [this, messageId, row, text](const Message& local) {
        const auto write = [this, messageId, row, text](std::optional<QString> replyPreview) {
            // The row's own IV and tag, as stored: a medium's are its file's, not its caption's.
            const QVariantMap metadata = row.metadata.value_or(QVariantMap());
            RewrapPatch patch;
            patch.ciphertext = row.ciphertext;
            patch.iv = metadata.value(QStringLiteral("iv")).toString();
            if (metadata.value(QStringLiteral("authTag")).typeId() == QMetaType::QString)
                patch.authTag = metadata.value(QStringLiteral("authTag")).toString();
            patch.plaintext = text;
            patch.replyPreview = std::move(replyPreview);
            patch.status = QStringLiteral("delivered");
            whenDone(MessagePatches(database_).patchTextMessageCryptoAfterServerRewrap(messageId, patch), this,
                     [this, messageId, row](QFuture<void> written) {
                try {
                    written.waitForFinished();
                } catch (const std::exception&) {
                    return;  // logged by the patch; the row stays locked
                }
                database_.notifyTablesChanged();
                Logger::info(QStringLiteral("✅ DECRYPTION: %1 opened once its keys could be read").arg(messageId));
                sendDelivered(messageId, row.epoch.has_value());
            });
        };
        // Its reply preview did not open then either.
        const std::optional<EncryptedData> preview = row.replyPreview();
        if (!preview || local.replyPreview != std::optional(kReplyUnavailable) || !ports_.decrypt) return write(std::nullopt);
        ports_.decrypt({*preview, row.conversationId, row.senderId, row.epoch}, this, [write](const CryptoOutcome<QString>& outcome) {
            write(outcome.ok() ? std::optional(*outcome.value) : std::nullopt);
        });
    });
}

// A failure now, as any other; its sender hears of it, unless it answered
// already that it cannot seal it again: then it is shown so.
void IncomingMessageHandler::failedOnceKeysRead(const QString& messageId, const IncomingMessageRow& row)
{
    const bool refused = row.resealRefused();
    whileStillLocked(messageId, [this, messageId, refused](const Message&) {
        QFuture<void> written = refused ? MessagePatches(database_).updateMessagePlaintextAfterDecryption(
                                              messageId, MessageBackfill::kUnreadableText)
                                        : store_->stopWaitingForKeys(messageId);
        whenDone(written, this, [this, messageId, refused](QFuture<void> done) {
            try {
                done.waitForFinished();
            } catch (const std::exception& error) {
                // Still marked: a later start tries it again.
                Logger::warning(QStringLiteral("🔐 DECRYPTION: %1 still marked waiting for keys: %2")
                                    .arg(messageId, QString::fromUtf8(error.what())));
                return;
            }
            if (refused) database_.notifyTablesChanged();
            else _reportDecryptionFailure(messageId);
        });
    });
}

}  // namespace orvo::chat
