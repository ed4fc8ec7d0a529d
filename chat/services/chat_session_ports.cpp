// The chat session's bindings to the rest of the process and the status work
// it does for the screens: the transfer queue's token, the status retry
// queue's reachability, reconciliation and forward-only status writes.
#include "chat/services/chat_session.h"

#include "backend/client/backend_session.h"
#include "chat/services/future_failure.h"
#include "chat/services/message_catchup.h"
#include "chat/services/network_health.h"
#include "chat/services/status_continuation.h"
#include "chat/services/status_retry_queue_service.h"
#include "chat/transfer/session_token_source.h"
#include "chat/transfer/transfer_callbacks.h"
#include "chat/transfer/transfer_queue.h"
#include "chat/utils/logger.h"

namespace orvo::chat {

// Runs `work` later on the thread of anchor_ and returns a future that finishes when the work
// does. A throw from `work` or a failed future of it is logged and still ends as a plain finish,
// so a waiting caller learns that the work is over, not whether it succeeded.
QFuture<void> ChatSession::relay(std::function<QFuture<void>(MessageService&, MessageCatchup*)> work) const
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> answer = promise->future();
    // The shared QPointer is copied here but read inside the posted call, so a catch-up deleted in
    // between arrives as null; the callers' lambdas test for that.
    const std::shared_ptr<QPointer<MessageCatchup>> catchup = messageCatchup_;
    const bool posted = !ended_ && anchor_ && QMetaObject::invokeMethod(anchor_, [this, work, catchup, promise] {
        // Tested on arrival and not before posting, since the service may go away between the two.
        if (!service_) return promise->finish();
        QFuture<void> done;
        try {
            done = work(*service_, catchup->data());
        } catch (const std::exception& error) {
            Logger::warning(QStringLiteral("Chat status work failed: ") + QString::fromUtf8(error.what()));
            return promise->finish();
        }
        whenDone(done, service_, [promise](const QFuture<void>& finished) {
            if (const QString failure = futureFailure(finished); !failure.isEmpty())
                Logger::warning(QStringLiteral("Chat status work failed: ") + failure);
            promise->finish();
        });
    });
    // An ended session, a missing anchor or a refused post lands here. Without this finish the
    // promise would be destroyed unfinished and the caller's future would read as cancelled.
    if (!posted) promise->finish();
    return answer;
}

QFuture<void> ChatSession::reconcileStatuses() const
{
    return relay([](MessageService&, MessageCatchup* catchup) {
        return catchup ? catchup->reconcileMessageStatuses() : QtFuture::makeReadyFuture();
    });
}

QFuture<void> ChatSession::quickRefreshSubscription() const
{
    return relay([](MessageService& service, MessageCatchup*) { return service.quickRefreshSubscription(); });
}

QFuture<void> ChatSession::applyServerStatus(const QString& messageId, const QString& status) const
{
    // Id and status are captured by value because the call runs after the caller's references may
    // be gone.
    return relay([messageId, status](MessageService&, MessageCatchup* catchup) {
        return catchup ? catchup->updateMessageStatusDirect(messageId, status) : QtFuture::makeReadyFuture();
    });
}

void ChatSession::wireTransfersAndHealth()
{
    // Each attempt of an upload or download carries the token of that moment,
    // not the one it was queued with.
    if (TransferQueue* queue = TransferCallbacks::processQueue()) {
        // The token source must exist before the queue is handed its function, and tokens_ keeps
        // it for as long as the queue may ask.
        tokens_ = std::make_unique<SessionTokenSource>(*setup_.backend);
        queue->setTokenSource(tokens_->source());
    }
    // Just the return of reachability starts the retry queue; with `this` as context the
    // connection ends with the session.
    connect(&NetworkHealth::instance(), &NetworkHealth::reachableChanged, this, [this](bool reachable, const QString&) {
        if (!reachable || ended_) return;
        onServiceThread([](MessageService& service) { service.retryQueue().processQueue(); });
    });
}

void ChatSession::unwireTransfers()
{
    // Null tokens_ means that no source was set or that it was already withdrawn, so a second call
    // does nothing.
    if (!tokens_) return;
    // The queue lets go of the source before tokens_ destroys it; the other order would leave the
    // queue with a function whose object is gone.
    if (TransferQueue* queue = TransferCallbacks::processQueue()) queue->setTokenSource({});
    tokens_.reset();
}

}  // namespace orvo::chat
