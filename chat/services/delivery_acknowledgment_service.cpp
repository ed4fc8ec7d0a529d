/*
 * Sends delivery and read acknowledgements through the batching service and answers each request
 * with a bool: true when nothing is left to send, false when the caller may ask again. A single
 * request is queued and flushed at once; a batch queues all its ids and then flushes what remains.
 * Messages that went through are remembered by key, in a set for look-up and a list for age, so
 * that they are not sent twice. Failures are logged and turned into false.
 */
#include "chat/services/delivery_acknowledgment_service.h"

#include "chat/services/chat_current_user.h"
#include "chat/services/status_continuation.h"
#include "chat/utils/logger.h"

#include <QPromise>

#include <QDateTime>
#include <QJsonObject>
#include <QPointer>

namespace orvo::chat {

namespace {

QFuture<bool> answerNow(bool value) { return QtFuture::makeReadyFuture(value); }

// `step` turns the finished future into the answer, on `context`'s thread.
template <typename T, typename Step>
QFuture<bool> answerAfter(QFuture<T> future, QObject* context, Step step)
{
    // Shared, so that the promise lives on in the callback after this function has returned.
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    whenDone(future, context, [promise, step = std::move(step)](QFuture<T> done) {
        // Stays false when `step` throws a std::exception, and the promise is still finished, so
        // the caller is not left waiting.
        bool value = false;
        try {
            value = step(done);
        } catch (const std::exception& error) {
            Logger::error(QStringLiteral("ACK: ") + QString::fromUtf8(error.what()));
        }
        promise->addResult(value);
        promise->finish();
    });
    return promise->future();
}

}  // namespace

DeliveryAcknowledgmentService::DeliveryAcknowledgmentService(ChatDatabase& database, const ChatCurrentUser& user,
                                                             StatusBatchSender send, StatusClock& clock,
                                                             StatusTimings timings, QObject* parent)
    : QObject(parent),
      user_(user),
      timings_(timings),
      _batchingService(std::make_unique<AckBatchingService>(database, std::move(send), clock, timings))
{
}

QFuture<bool> DeliveryAcknowledgmentService::acknowledgeDelivery(const QString& conversationId, const QString& messageId,
                                                                 const QString& senderId)
{
    return acknowledge(Kind::delivery, conversationId, messageId, senderId);
}

QFuture<bool> DeliveryAcknowledgmentService::acknowledgeRead(const QString& conversationId, const QString& messageId,
                                                             const QString& senderId)
{
    return acknowledge(Kind::read, conversationId, messageId, senderId);
}

// The order of the checks matters: without a user nothing can be compared, own messages end before
// the memory is touched, and only then is the key looked up.
QFuture<bool> DeliveryAcknowledgmentService::acknowledge(Kind kind, const QString& conversationId,
                                                         const QString& messageId, const QString& senderId)
{
    const bool delivery = kind == Kind::delivery;
    const QString label = delivery ? QStringLiteral("DELIVERY ACK") : QStringLiteral("READ ACK");
    try {
        const std::optional<QString> me = user_.currentUserId();
        if (!me) {
            Logger::warning(label + QStringLiteral(": No current user"));
            return answerNow(false);
        }
        // Nobody acknowledges his own message; true tells the caller that there is nothing to
        // repeat.
        if (*me == senderId) {
            Logger::info(label + QStringLiteral(": Skipping ACK for own message ") + messageId);
            return answerNow(true);
        }
        // Trimming comes before the look-up, so an old key dropped here no longer stops its
        // message from being sent again.
        if (delivery) trimProcessed();
        // Both kinds share one set. The prefix keeps them apart: "m1" is the delivery and
        // "read_m1" the read, so one does not block the other.
        const QString key = delivery ? messageId : QStringLiteral("read_") + messageId;
        if (processed_.contains(key)) {
            Logger::info(label + QStringLiteral(": Already processed ") + messageId);
            return answerNow(true);
        }
        Logger::info(label + (delivery ? QStringLiteral(": Acknowledging delivery for message ")
                                       : QStringLiteral(": Acknowledging read for message ")) +
                     messageId);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // The future of the queueing call is dropped, because the flush that follows decides the
        // answer.
        AckBatchingService& batching = *_batchingService;
        (void)(delivery ? batching.queueDeliveryAck(conversationId, messageId, now)
                        : batching.queueReadAck(conversationId, messageId, now));
        // The flush may outlast this service; the callback then still answers but remembers
        // nothing.
        QPointer<DeliveryAcknowledgmentService> self(this);
        return answerAfter(delivery ? batching.flushDelivery() : batching.flushRead(), this,
                           [self, delivery, label, key, messageId](QFuture<bool> flushed) {
                const bool sent = flushed.result();
                if (!sent) {
                    Logger::warning(label + QStringLiteral(": Flush failed for %1, will retry").arg(messageId));
                    return false;
                }
                // A read sent one by one may be sent again when asked again.
                if (self && delivery) self->remember(key);
                return true;
            });
    } catch (const std::exception& error) {
        Logger::error(label + QStringLiteral(": Failed to acknowledge %1: %2").arg(messageId, QString::fromUtf8(error.what())));
        return answerNow(false);
    }
}

// The whole batch counts as one: it answers true only if each flush went through, and only then
// are its ids remembered. After a failure none is, so the batch can be asked for again in full.
QFuture<bool> DeliveryAcknowledgmentService::acknowledgeBatchReadWithSenderIds(const QString& conversationId,
                                                                               const QJsonArray& messages)
{
    try {
        if (!user_.currentUserId()) {
            Logger::warning(QStringLiteral("BATCH READ ACK: No current user"));
            return answerNow(false);
        }
        const QDateTime now = QDateTime::currentDateTimeUtc();
        Logger::info(QStringLiteral("BATCH READ ACK: Marking %1 messages as read with proper sender IDs").arg(messages.size()));
        QStringList ids;
        for (const QJsonValue& value : messages) {
            const QJsonObject element = value.toObject();
            // `message_id` must be a string, while `sender_id` only has to be present; its value
            // is not used. One bad element throws before anything is queued, so no part of the
            // batch goes out.
            if (!element.value(QStringLiteral("message_id")).isString() || !element.contains(QStringLiteral("sender_id"))) {
                throw std::invalid_argument("element without message_id or sender_id");
            }
            ids.append(element.value(QStringLiteral("message_id")).toString());
        }
        // Full batches go out while queueing; every one of them must go through too.
        QList<QFuture<bool>> flushes;
        for (const QString& id : std::as_const(ids)) flushes.append(_batchingService->queueReadAck(conversationId, id, now));
        // Sends the remainder that did not fill a batch. Flushing last matters, as ids queued
        // after it would not be covered.
        flushes.append(_batchingService->flushRead());
        QPointer<DeliveryAcknowledgmentService> self(this);
        return answerAfter(QtFuture::whenAll(flushes.begin(), flushes.end()), this,
                           [self, ids](QFuture<QList<QFuture<bool>>> all) {
            bool sent = true;
            // whenAll has waited for all flushes, so reading the results does not block. After the
            // first false the rest are not read.
            for (const QFuture<bool>& flush : all.result()) sent = sent && flush.result();
            if (!sent) {
                Logger::warning(QStringLiteral("BATCH READ ACK: Flush failed, will be queued for retry"));
                return false;
            }
            if (self) {
                // The same key that `acknowledge` builds for a read, so a later single read of one
                // of these messages is answered without sending.
                for (const QString& id : ids) self->remember(QStringLiteral("read_") + id);
            }
            return true;
        });
    } catch (const std::exception& error) {
        Logger::error(QStringLiteral("BATCH READ ACK WITH IDS: Exception: ") + QString::fromUtf8(error.what()));
        return answerNow(false);
    }
}

void DeliveryAcknowledgmentService::remember(const QString& key)
{
    // Keeps one list entry per key. A second entry would outlive the first trim and later remove a
    // key that had been added anew.
    if (processed_.contains(key)) return;
    processed_.insert(key);
    processedOrder_.append(key);
}

// Drops the older half once the cap is exceeded, not one key per call. With a cap of 4 and 5 keys,
// 5 / 2 gives 2: the two oldest go and three stay.
void DeliveryAcknowledgmentService::trimProcessed()
{
    const int n = int(processedOrder_.size());
    if (n <= timings_.ackProcessedCap) return;
    // The set is cleared first, because the keys to remove are read from the list.
    for (int i = 0; i < n / 2; ++i) processed_.remove(processedOrder_.at(i));
    processedOrder_.remove(0, n / 2);
}

}  // namespace orvo::chat
