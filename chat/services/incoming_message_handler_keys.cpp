// Bodies that did not open only because the keys could not be read (a locked
// or unreachable keyring): nothing is wrong with them, so their senders are
// not told of a failure (that would spend their few re-seals). They are
// stored locked and tried again, the pause doubling from the first to 5 min,
// until the keys read: then they open and are delivered, or, still not
// opening, are reported as any other failure.
#include "chat/services/incoming_message_handler.h"

#include "chat/database/chat_database.h"
#include "chat/services/database_service.h"
#include "chat/services/encryption_service.h"
#include "chat/services/message_patches.h"
#include "chat/services/status_continuation.h"
#include "chat/utils/logger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <algorithm>

namespace orvo::chat {

namespace {

constexpr int kKeysRetryMaxMs = 5 * 60 * 1000;

}  // namespace

void IncomingMessageHandler::waitForKeys(const JobPtr& job, const QString& error)
{
    Logger::info(QStringLiteral("🔐 DECRYPTION: %1 waits for keys that cannot be read now: %2").arg(job->id, error));
    // Nothing stored here (the background processor): the next catch-up takes it.
    if (!ports_.keepUndecryptable) return finish(job);
    job->locked = true;
    job->waitsForKeys = true;
    job->content = kLockedPlaceholder;
    afterDecryption(job);
}

// Called once the locked row is stored: the retry patches that row.
void IncomingMessageHandler::keepWaitingForKeys(const QString& messageId, const IncomingMessageRow& row)
{
    waitingForKeys_.insert(messageId, row);
    if (!keysRetry_) {
        keysRetry_ = new QTimer(this);
        keysRetry_->setSingleShot(true);
        connect(keysRetry_, &QTimer::timeout, this, &IncomingMessageHandler::retryWaitingForKeys);
    }
    if (keysRetry_->isActive() || keysRound_) return;
    keysRetryMs_ = ports_.keysRetryFirstMs;
    keysRetry_->start(keysRetryMs_);
}

void IncomingMessageHandler::retryWaitingForKeys()
{
    const QHash<QString, IncomingMessageRow> waiting = std::exchange(waitingForKeys_, {});
    if (waiting.isEmpty() || !ports_.decrypt) return;
    keysRound_ = true;
    auto left = std::make_shared<qsizetype>(waiting.size());
    const auto settled = [this, left] {
        if (--*left > 0) return;
        keysRound_ = false;
        if (waitingForKeys_.isEmpty()) return;
        keysRetryMs_ = std::clamp(keysRetryMs_ * 2, 1000, kKeysRetryMaxMs);
        keysRetry_->start(keysRetryMs_);
    };
    for (auto it = waiting.cbegin(); it != waiting.cend(); ++it) {
        const QString id = it.key();
        const IncomingMessageRow row = it.value();
        ports_.decrypt({row.body(), row.conversationId, row.senderId, row.epoch}, this,
                       [this, id, row, settled](const CryptoOutcome<QString>& outcome) {
                           if (outcome.ok()) {
                               openedOnceKeysRead(id, row, *outcome.value);
                           } else if (EncryptionService::isKeysUnreadable(outcome.error)) {
                               waitingForKeys_.insert(id, row);
                           } else {
                               Logger::info(QStringLiteral("❌ DECRYPTION: %1 does not open with the keys read now: %2")
                                                .arg(id, outcome.error));
                               _reportDecryptionFailure(id);
                           }
                           settled();
                       });
    }
}

void IncomingMessageHandler::openedOnceKeysRead(const QString& messageId, const IncomingMessageRow& row, const QString& text)
{
    whenDone(store_->getMessageById(messageId), this, [this, messageId, row, text](QFuture<std::optional<Message>> read) {
        std::optional<Message> local;
        try {
            local = read.result();
        } catch (const std::exception& error) {
            Logger::warning(QStringLiteral("🔐 DECRYPTION: %1 not read back: %2").arg(messageId, QString::fromUtf8(error.what())));
            return;
        }
        const EncryptedData body = row.body();
        // Gone, delivered by another road, or sealed again since.
        if (!local || local->status != QLatin1String("decryption_failed") || local->encryptedContent != std::optional(body.encrypted))
            return;
        const auto write = [this, messageId, row, text, body](std::optional<QString> replyPreview) {
            RewrapPatch patch;
            patch.ciphertext = body.encrypted;
            patch.iv = body.iv;
            patch.authTag = body.authTag;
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
                acknowledgeOpened(messageId, row.epoch.has_value());
            });
        };
        // Its reply preview did not open then either.
        const std::optional<EncryptedData> preview = row.replyPreview();
        if (!preview || local->replyPreview != std::optional(kReplyUnavailable) || !ports_.decrypt) return write(std::nullopt);
        ports_.decrypt({*preview, row.conversationId, row.senderId, row.epoch}, this, [write](const CryptoOutcome<QString>& outcome) {
            write(outcome.ok() ? std::optional(*outcome.value) : std::nullopt);
        });
    });
}

void IncomingMessageHandler::acknowledgeOpened(const QString& messageId, bool group)
{
    if (!ports_.sendStatuses) return;
    const QJsonArray payload{QJsonObject{{QStringLiteral("message_id"), messageId},
                                         {QStringLiteral("status"), QStringLiteral("delivered")}}};
    const std::optional<QSet<QString>> groups = group ? std::optional(QSet<QString>{messageId}) : QSet<QString>{};
    ports_.sendStatuses(payload, groups, this, [messageId](const QJsonObject& answer) {
        if (answer.value(QStringLiteral("success")) != QJsonValue(true))
            Logger::error(QStringLiteral("❌ DELIVERY ACK: Server ack failed for %1: %2")
                              .arg(messageId, QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact))));
    });
}

}  // namespace orvo::chat
