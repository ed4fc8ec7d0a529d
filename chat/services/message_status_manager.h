// The gate through which the local status of one message changes: changes of
// one message are serialised (realtime and forced ones wait once, the others
// are debounced and the newest waiting one wins), statuses only move forward
// by the transition rule, the read-compare-write is one chat database
// transaction, and deliveries and reads of received messages are told to the
// backend, with failures handed to the retry queue. Lives on the session's
// thread; waits and timers run on its event loop. Answers never throw.
//
// A caller whose waiting change is replaced by a newer one of the same
// message receives the newer change's outcome; one dropped by `dispose`
// receives false.
#pragma once

#include "chat/services/message_status.h"
#include "chat/services/status_clock.h"
#include "chat/services/status_retry_queue_service.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPromise>
#include <QSet>

#include <memory>
#include <optional>

namespace orvo::chat {

class ChatCurrentUser;
class ChatDatabase;
class DeliveryAcknowledgmentService;

class MessageStatusManager : public QueuedStatusTarget {
    Q_OBJECT
public:
    MessageStatusManager(ChatDatabase& database, DeliveryAcknowledgmentService& acknowledgments,
                         StatusRetryQueueService* retryQueue, const ChatCurrentUser& user,
                         StatusClock& clock = StatusClock::system(), StatusTimings timings = {},
                         QObject* parent = nullptr);
    ~MessageStatusManager() override;

    // A status the retry queue kept, applied again as a retry.
    [[nodiscard]] QFuture<bool> applyQueuedStatus(const QString& messageId, const QString& status,
                                                  const QDateTime& at) override;

    // True unless processing failed (a rejected change and a change of a
    // message that is not stored answer true). A change from the retry queue
    // answers true only once the backend took its acknowledgement (or none was due).
    [[nodiscard]] QFuture<bool> updateMessageStatus(const QString& messageId, const QString& status,
                                                    StatusUpdateSource source, bool forceUpdate = false,
                                                    const std::optional<QDateTime>& timestamp = std::nullopt);
    [[nodiscard]] QFuture<bool> markConversationAsRead(const QString& conversationId);
    void dispose();

private:
    using Promise = std::shared_ptr<QPromise<bool>>;
    struct StatusUpdate {
        QString messageId;
        QString status;
        StatusUpdateSource source;
        std::optional<QDateTime> timestamp;
        QList<Promise> callers;
    };

    QFuture<bool> runLocked(const QString& messageId, const QString& status, StatusUpdateSource source, bool force,
                            const std::optional<QDateTime>& timestamp);
    QFuture<bool> _queueStatusUpdate(StatusUpdate update);
    void fireDebounce(const QString& messageId);
    QFuture<bool> _processStatusUpdate(const QString& messageId, const QString& status, StatusUpdateSource source,
                                       const std::optional<QDateTime>& timestamp, bool force);
    // True when the backend took it, or when nothing had to be sent.
    QFuture<bool> _syncStatusToRemote(const QString& messageId, const QString& status,
                                      const std::optional<QDateTime>& timestamp, StatusUpdateSource source);
    void queueBatchRetries(const QString& conversationId, const QJsonArray& messages, const QDateTime& readAt);

    ChatDatabase& database_;
    DeliveryAcknowledgmentService& acknowledgments_;
    StatusRetryQueueService* retryQueue_;
    const ChatCurrentUser& user_;
    StatusClock& clock_;
    StatusTimings timings_;
    QHash<QString, std::shared_ptr<StatusTimer>> debounceTimers_;
    QHash<QString, StatusUpdate> waiting_;
    QSet<QString> inProgress_;
};

}  // namespace orvo::chat
