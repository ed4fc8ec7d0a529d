// Tells the backend that received messages were delivered or read: drops
// repeats and the user's own messages and hands the rest to its own
// `AckBatchingService`. Answers true when the backend took the
// acknowledgement or nothing had to be sent. Lives on the session's thread.
#pragma once

#include "chat/services/ack_batching_service.h"

#include <QFuture>
#include <QJsonArray>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <memory>

namespace orvo::chat {

class ChatCurrentUser;

class DeliveryAcknowledgmentService : public QObject {
    Q_OBJECT
public:
    DeliveryAcknowledgmentService(ChatDatabase& database, const ChatCurrentUser& user, StatusBatchSender send,
                                  StatusClock& clock = StatusClock::system(), StatusTimings timings = {},
                                  QObject* parent = nullptr);

    [[nodiscard]] QFuture<bool> acknowledgeDelivery(const QString& conversationId, const QString& messageId,
                                                    const QString& senderId);
    [[nodiscard]] QFuture<bool> acknowledgeRead(const QString& conversationId, const QString& messageId,
                                                const QString& senderId);
    // Elements carry "message_id" and "sender_id"; true when all were sent.
    [[nodiscard]] QFuture<bool> acknowledgeBatchReadWithSenderIds(const QString& conversationId,
                                                                  const QJsonArray& messages);

    [[nodiscard]] AckBatchingService& batching() { return *_batchingService; }
    [[nodiscard]] int processedCount() const { return int(processedOrder_.size()); }
    [[nodiscard]] bool isProcessed(const QString& key) const { return processed_.contains(key); }

private:
    enum class Kind { delivery, read };
    QFuture<bool> acknowledge(Kind kind, const QString& conversationId, const QString& messageId,
                              const QString& senderId);
    void remember(const QString& key);
    void trimProcessed();

    const ChatCurrentUser& user_;
    StatusTimings timings_;
    std::unique_ptr<AckBatchingService> _batchingService;
    // In insertion order; read acknowledgements under "read_<id>".
    QStringList processedOrder_;
    QSet<QString> processed_;
};

}  // namespace orvo::chat
