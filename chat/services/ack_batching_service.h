// Gathers delivery and read acknowledgements of received messages for a short
// while (or up to a full batch) and writes them to the backend in one status
// call per batch, telling it which messages belong to group conversations.
// A batch with a failed entry is tried again whole with a growing wait, then
// dropped; the flush that met the failure answers false so the caller can
// keep its own acknowledgement for later. Lives on the session's thread.
#pragma once

#include "chat/services/status_clock.h"
#include "chat/services/status_rpc.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QStringList>

#include <memory>

namespace orvo::chat {

class ChatDatabase;

struct PendingAck {
    QString messageId;
    QString conversationId;
    QDateTime time;
    QString status;
};

class AckBatchingService : public QObject {
    Q_OBJECT
public:
    AckBatchingService(ChatDatabase& database, StatusBatchSender send, StatusClock& clock = StatusClock::system(),
                       StatusTimings timings = {}, QObject* parent = nullptr);
    ~AckBatchingService() override;

    // True at once, or, when this one filled a batch, that batch's flush answer.
    QFuture<bool> queueDeliveryAck(const QString& conversationId, const QString& messageId, const QDateTime& time);
    QFuture<bool> queueReadAck(const QString& conversationId, const QString& messageId, const QDateTime& time);
    // True when nothing was pending or the batch went through without a failed entry.
    [[nodiscard]] QFuture<bool> flushDelivery();
    [[nodiscard]] QFuture<bool> flushRead();

    [[nodiscard]] int pendingDeliveryCount() const;
    [[nodiscard]] int pendingReadCount() const;

private:
    struct Kind;
    QFuture<bool> queue(Kind& kind, const QString& conversationId, const QString& messageId, const QDateTime& time);
    void startTimer(Kind& kind, qint64 delayMs);
    QFuture<bool> flush(Kind& kind);
    // Answers the number of failed entries.
    void _sendBatch(const QList<PendingAck>& batch, const QString& status, std::function<void(int)> done);

    ChatDatabase& database_;
    StatusBatchSender send_;
    StatusClock& clock_;
    StatusTimings timings_;
    std::unique_ptr<Kind> deliveries_;
    std::unique_ptr<Kind> reads_;
};

}  // namespace orvo::chat
