/*
 * Connects the parts that repair unreadable messages and moves each call to the thread its target
 * lives on. The catch-up's ports and the message service's hooks lead to the re-encryption and the
 * rekey signals. A rekey signal or a new epoch can lead on to retryStale, which reaches the retry
 * object through a mutex-guarded holder. Until attachServiceSide has filled that holder,
 * retryStale does nothing.
 */
#include "chat/services/decryption_recovery.h"

#include "backend/client/storage_client.h"
#include "chat/services/group_key_service.h"
#include "chat/services/message_reencryption.h"
#include "chat/services/orvo_chat.h"
#include "chat/services/rekey_signals.h"
#include "chat/services/stale_decryption_retry.h"

#include <QMutexLocker>

namespace orvo::chat {

namespace {

// Runs `work` on `target`'s thread while it lives.
template <class T, class Work>
void postTo(const QPointer<T>& target, Work work)
{
    // From another thread the call is queued, and the target may be destroyed before it runs, so
    // the pointer is checked again inside.
    QMetaObject::invokeMethod(target.data(), [target, work] {
        if (target) work(*target);
    });
}

}  // namespace

DecryptionRecovery::DecryptionRecovery(Parts parts, QObject* parent)
    : QObject(parent), parts_(std::move(parts)), stale_(std::make_shared<StaleHolder>())
{
    storage_ = std::make_unique<backend::StorageClient>(parts_.backend);
    // It is handed *storage_, so the storage client must be created first; declared earlier in the
    // class, it is also destroyed later.
    reencryption_ = std::make_unique<MessageReencryption>(MessageReencryption::Parts{
        parts_.database, parts_.encryption, parts_.groupKeys, parts_.queries, parts_.rest, *storage_, parts_.userId,
        parts_.documentsFolder});
    QPointer<DecryptionRecovery> self(this);
    rekeys_ = std::make_unique<RekeySignals>(RekeySignals::Parts{
        parts_.groupKeys, parts_.queries, parts_.rest, parts_.clock, [] { return OrvoChat::isInitialized(); },
        [self](const QString& conversationId) {
            if (self) self->retryStale(conversationId);
        }});
}

DecryptionRecovery::~DecryptionRecovery() = default;

// The two ports are set in any case, while a hook is filled only when it is empty.
void DecryptionRecovery::plug(MessageServiceHooks& hooks, CatchupPorts& ports)
{
    QPointer<MessageReencryption> reencryption(reencryption_.get());
    QPointer<RekeySignals> rekeys(rekeys_.get());
    QPointer<DecryptionRecovery> self(this);
    ports.autoResendAfterDecryptFailure = [reencryption](const QString& id) {
        postTo(reencryption, [id](MessageReencryption& r) { r._autoResendAfterDecryptFailure(id); });
    };
    ports.autoResendSettled = [reencryption](const QString& id) {
        postTo(reencryption, [id](MessageReencryption& r) { r.forgetAttempts(id); });
    };
    if (!hooks.handleGroupPeerRekeySignal)
        hooks.handleGroupPeerRekeySignal = [rekeys](const QJsonObject& row, const QString& userId) {
            postTo(rekeys, [row, userId](RekeySignals& r) { (void)r._handleGroupPeerRekeySignal(row, userId); });
        };
    if (!hooks.catchUpMissedPeerRekeySignals)
        hooks.catchUpMissedPeerRekeySignals = [rekeys](const QString& userId) {
            postTo(rekeys, [userId](RekeySignals& r) { (void)r._catchUpMissedPeerRekeySignals(userId); });
        };
    if (!hooks.onGroupEpochInserted) {
        GroupKeyService* groupKeys = &parts_.groupKeys;
        hooks.onGroupEpochInserted = [self, groupKeys](const GroupEpochInsert& insert, const QString& userId, bool retry) {
            postTo(self, [groupKeys, insert, userId](DecryptionRecovery&) {
                groupKeys->onRemoteGroupEpochInserted(insert.conversationId, userId, insert.epoch);
            });
            // Called directly, because retryStale makes its own hop to the retry's thread.
            if (retry && self) self->retryStale(insert.conversationId);
        };
    }
}

void DecryptionRecovery::attachServiceSide(MessageUpdates& updates, decltype(CatchupPorts::query) query, QObject* parent)
{
    // The parent owns the object. The holder keeps only a QPointer, which turns null when the
    // parent deletes it.
    auto* retry = new StaleDecryptionRetry(parts_.database, updates, std::move(query), parts_.userId, parent);
    QMutexLocker lock(&stale_->mutex);
    stale_->retry = retry;
}

void DecryptionRecovery::retryStale(const QString& conversationId)
{
    // Copied under the lock and used after it, so the mutex is not held while the retry runs,
    // which on its own thread happens at once.
    QPointer<StaleDecryptionRetry> retry;
    {
        QMutexLocker lock(&stale_->mutex);
        retry = stale_->retry;
    }
    if (retry)
        postTo(retry, [conversationId](StaleDecryptionRetry& r) { (void)r._retryStaleDecryptionInConversation(conversationId); });
}

}  // namespace orvo::chat
