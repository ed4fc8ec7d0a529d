/*
 * Collects acknowledgements in two separate queues, one for deliveries and one for reads, that
 * share the same code through Kind. Queuing stores the entry and restarts that queue's timer; the
 * timer, a full queue or an explicit flush then takes everything out as one batch. The batch is
 * completed with facts from the local database, sent, and its failure count comes back to flush,
 * which answers the caller and either resets the failure counter, puts the batch back with a
 * longer wait, or drops it. Queues are changed on the service's thread, while the database work
 * gets only copies.
 */
#include "chat/services/ack_batching_service.h"

#include "chat/database/chat_database.h"
#include "chat/database/tables/chats_tables.h"
#include "chat/database/tables/messages_tables.h"
#include "chat/services/status_continuation.h"
#include "chat/utils/logger.h"

#include <QPointer>
#include <QPromise>
#include <QSet>

namespace orvo::chat {

// One queue with its timer and retry state. order and pending hold the same message ids: the hash
// finds an entry by id, the list keeps the order of arrival, which a QHash does not. Both must
// change together, as put and takeAll do.
struct AckBatchingService::Kind {
    QString status;  // "delivered" or "read"
    QString word;    // "delivery" or "read", for log lines
    QStringList order;
    QHash<QString, PendingAck> pending;
    std::unique_ptr<StatusTimer> timer;
    // Failed sends in a row for the whole queue, not for a single entry.
    int failures = 0;

    // A message queued twice keeps its first place but takes the newer entry, so it is sent once.
    void put(const PendingAck& ack)
    {
        if (!pending.contains(ack.messageId)) order.append(ack.messageId);
        pending.insert(ack.messageId, ack);
    }
    QList<PendingAck> takeAll()
    {
        QList<PendingAck> batch;
        for (const QString& id : std::as_const(order)) batch.append(pending.value(id));
        order.clear();
        pending.clear();
        return batch;
    }
    [[nodiscard]] QString title() const { return word.left(1).toUpper() + word.mid(1); }
};

namespace {

// An already finished future, so callers get the same return type whether or not anything had to
// be sent.
QFuture<bool> readyBool(bool value)
{
    QPromise<bool> promise;
    promise.start();
    promise.addResult(value);
    promise.finish();
    return promise.future();
}

}  // namespace

AckBatchingService::AckBatchingService(ChatDatabase& database, StatusBatchSender send, StatusClock& clock,
                                       StatusTimings timings, QObject* parent)
    : QObject(parent),
      database_(database),
      send_(std::move(send)),
      clock_(clock),
      timings_(timings),
      deliveries_(new Kind{QStringLiteral("delivered"), QStringLiteral("delivery")}),
      reads_(new Kind{QStringLiteral("read"), QStringLiteral("read")})
{
}

// Defined here because unique_ptr<Kind> needs the complete type to delete it, and the header only
// declares Kind.
AckBatchingService::~AckBatchingService() = default;

QFuture<bool> AckBatchingService::queueDeliveryAck(const QString& conversationId, const QString& messageId,
                                                   const QDateTime& time)
{
    return queue(*deliveries_, conversationId, messageId, time);
}

QFuture<bool> AckBatchingService::queueReadAck(const QString& conversationId, const QString& messageId,
                                               const QDateTime& time)
{
    return queue(*reads_, conversationId, messageId, time);
}

QFuture<bool> AckBatchingService::flushDelivery() { return flush(*deliveries_); }
QFuture<bool> AckBatchingService::flushRead() { return flush(*reads_); }
int AckBatchingService::pendingDeliveryCount() const { return int(deliveries_->pending.size()); }
int AckBatchingService::pendingReadCount() const { return int(reads_->pending.size()); }

// Each new entry restarts the wait, so a steady stream is held until the size limit stops it. The
// limit counts different messages: with ackMaxBatchSize 3, queuing a, b, a leaves two pending, and
// c then flushes.
QFuture<bool> AckBatchingService::queue(Kind& kind, const QString& conversationId, const QString& messageId,
                                        const QDateTime& time)
{
    Logger::info(QStringLiteral("ACK BATCHING: Queuing %1 ACK for message %2").arg(kind.word, messageId));
    kind.put(PendingAck{messageId, conversationId, time, kind.status});
    startTimer(kind, timings_.ackBatchMs);
    if (kind.pending.size() < timings_.ackMaxBatchSize) return readyBool(true);
    Logger::info(QStringLiteral("ACK BATCHING: Max batch size reached, flushing %1 batch").arg(kind.word));
    return flush(kind);
}

// Replaces whatever wait is running, so a queue has at most one timer, be it the normal wait or a
// retry wait. Capturing kind by reference works because each Kind is owned by the service and is
// not replaced during its life.
void AckBatchingService::startTimer(Kind& kind, qint64 delayMs)
{
    if (kind.timer) kind.timer->cancel();
    kind.timer = clock_.start(delayMs, this, [this, &kind] {
        kind.timer.reset();
        if (!kind.pending.isEmpty()) (void)flush(kind);
    });
}

QFuture<bool> AckBatchingService::flush(Kind& kind)
{
    if (kind.pending.isEmpty()) return readyBool(true);
    // The queue is emptied before the send starts, so acknowledgements arriving meanwhile form a
    // new batch instead of joining, or being lost with, the one under way.
    const QList<PendingAck> batch = kind.takeAll();
    if (kind.timer) kind.timer->cancel();
    kind.timer.reset();
    Logger::info(QStringLiteral("ACK BATCHING: Flushing %1 %2 ACKs").arg(batch.size()).arg(kind.word));

    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QPointer<AckBatchingService> self(this);
    _sendBatch(batch, kind.status, [self, &kind, batch, promise](int failed) {
        bool ok = failed == 0;
        // The service may be gone when the answer comes. kind is destroyed with it, so it may be
        // touched only while self is set; the promise is answered in either case.
        if (self && ok) {
            kind.failures = 0;
        } else if (self) {
            ++kind.failures;
            // With ackMaxBatchFailures 3, failures 1 to 3 are retried and the fourth drops the
            // batch. Resetting the counter then gives the next batch its full number of retries.
            if (kind.failures > self->timings_.ackMaxBatchFailures) {
                Logger::warning(QStringLiteral("ACK BATCHING: %1 batch exceeded %2 retries, dropping %3 ACKs")
                                    .arg(kind.title())
                                    .arg(self->timings_.ackMaxBatchFailures)
                                    .arg(batch.size()));
                kind.failures = 0;
            } else {
                // The batch's entries go back in, replacing newer ones of the same message.
                for (const PendingAck& ack : batch) kind.put(ack);
                // The wait doubles with each failure: with ackRetryBaseMs 1000 it is 2000, 4000,
                // then 8000 ms.
                const qint64 delay = (qint64(1) << kind.failures) * self->timings_.ackRetryBaseMs;
                self->startTimer(kind, delay);
                Logger::warning(QStringLiteral("ACK BATCHING: %1 batch had failures, retry %2/%3 in %4ms")
                                    .arg(kind.title())
                                    .arg(kind.failures)
                                    .arg(self->timings_.ackMaxBatchFailures)
                                    .arg(delay));
            }
        }
        // Answered last, so a continuation of the caller already sees the restored queue and its
        // counts.
        promise->addResult(ok);
        promise->finish();
    });
    return promise->future();
}

// Works in two steps: a local database read finds the group chats and known delivery times, then
// the payloads are built and sent. The set of conversations means one lookup per chat even when
// many messages share it, and a chat not found locally is not reported as a group.
void AckBatchingService::_sendBatch(const QList<PendingAck>& batch, const QString& status, std::function<void(int)> done)
{
    struct Local {
        QSet<QString> groupConversations;
        QHash<QString, QDateTime> deliveredAt;
    };
    QSet<QString> conversations;
    QStringList messageIds;
    for (const PendingAck& ack : batch) {
        conversations.insert(ack.conversationId);
        messageIds.append(ack.messageId);
    }
    // A read entry also carries the stored delivery time. For a "delivered" batch the lookup is
    // skipped, so deliveredAt stays empty and the entry's own time is not overwritten under
    // "delivered_at".
    const bool wantDelivered = status == QLatin1String("read");
    const int size = int(batch.size());
    QPointer<AckBatchingService> self(this);
    // Reports the whole batch as failed, so a failed local read, after which nothing was sent,
    // takes flush's normal retry path.
    auto fail = [size, done](const QString& why) {
        Logger::error(QStringLiteral("ACK BATCHING: Exception sending batch: ") + why);
        done(size);
    };
    auto read = database_.run([conversations, messageIds, wantDelivered](ChatDatabaseBase& db) {
            Local local;
            for (const QString& id : conversations) {
                const auto chat = db.chats().findByKey(id);
                if (chat && chat->type == QLatin1String("group")) local.groupConversations.insert(id);
            }
            if (wantDelivered) {
                for (const QString& id : messageIds) {
                    const auto message = db.messages().findByKey(id);
                    if (message && message->deliveredAt) local.deliveredAt.insert(id, message->deliveredAt->toQDateTime());
                }
            }
            return local;
        });
    whenDone(read, this,
              [self, batch, status, done, fail](QFuture<Local> read) {
                  Local local;
                  try {
                      local = read.result();
                  } catch (const std::exception& error) {
                      fail(QString::fromUtf8(error.what()));
                      return;
                  }
                  QJsonArray payloads;
                  QSet<QString> groupIds;
                  for (const PendingAck& ack : batch) {
                      if (local.groupConversations.contains(ack.conversationId)) groupIds.insert(ack.messageId);
                      // The time's key is built from the status: "read" gives "read_at",
                      // "delivered" gives "delivered_at".
                      QJsonObject payload{{QStringLiteral("message_id"), ack.messageId},
                                          {QStringLiteral("status"), status},
                                          {status + QStringLiteral("_at"), StatusRpc::iso8601TimestamptzUtc(ack.time)}};
                      if (local.deliveredAt.contains(ack.messageId)) {
                          payload.insert(QStringLiteral("delivered_at"),
                                         StatusRpc::iso8601TimestamptzUtc(local.deliveredAt.value(ack.messageId)));
                      }
                      payloads.append(payload);
                  }
                  Logger::info(QStringLiteral("ACK BATCHING: Sending batch of %1 %2 ACKs").arg(payloads.size()).arg(status));
                  self->send_(payloads, groupIds, self, [done](const QJsonObject& answer) {
                      const QJsonObject results = answer.value(QStringLiteral("results")).toObject();
                      const int successful = results.value(QStringLiteral("successful")).toInt(0);
                      const int failed = results.value(QStringLiteral("failed")).toInt(0);
                      Logger::info(QStringLiteral("ACK BATCHING: Batch result - %1 succeeded, %2 failed")
                                       .arg(successful)
                                       .arg(failed));
                      done(failed);
                  });
              });
}

}  // namespace orvo::chat
