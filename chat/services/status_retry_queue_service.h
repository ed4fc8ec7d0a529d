// Status changes whose backend half failed, kept in the chat database table
// status_retry_queue and run again later through the status manager with
// the source `retry`: first 5 s after queueing (every new entry postpones the
// run), then 10, 20, 40 and 80 s after each failed run, given up after five,
// purged after a day. Entries left by an earlier run are run at `start` and
// when the connection returns; an entry goes only once the backend took its
// acknowledgement; entries already due again at the end of a run get the
// next run at once. Lives on the session's thread; one per signed-in user.
#pragma once

#include "chat/services/status_clock.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace orvo::sql {
class ResultRow;
}

namespace orvo::chat {

class ChatDatabase;
class DeliveryAcknowledgmentService;
// What applies a queued status again: the gate of the message statuses.
class QueuedStatusTarget : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // True once applied and, where one was due, the backend took its acknowledgement.
    [[nodiscard]] virtual QFuture<bool> applyQueuedStatus(const QString& messageId, const QString& status,
                                                          const QDateTime& at) = 0;
};

class StatusRetryQueueService : public QObject {
    Q_OBJECT
public:
    explicit StatusRetryQueueService(ChatDatabase& database, StatusClock& clock = StatusClock::system(),
                                     StatusTimings timings = {}, QObject* parent = nullptr);
    ~StatusRetryQueueService() override;

    // Never throws; a failure is logged and nothing is queued.
    void queueStatusUpdate(const QString& messageId, const QVariantMap& metadata, const QString& source,
                           const QString& targetStatus, const QDateTime& targetTime);
    void setSharedServices(DeliveryAcknowledgmentService* acknowledgments, QueuedStatusTarget* manager);
    // Whether the device has a connection now; always yes until set.
    void setConnectivity(std::function<bool()> isOnline) { isOnline_ = std::move(isOnline); }

    // Runs the entries already due (left by an earlier run) and sets the timer for the rest.
    void start();
    // The connection came back: the same as start.
    void connectionRestored() { start(); }
    // Runs the due entries; the timer calls it.
    void processQueue();

    // When the processing timer is due (ms since the epoch), if one runs.
    [[nodiscard]] std::optional<qint64> timerDueAt() const { return timer_ ? std::optional(timerDueAt_) : std::nullopt; }

signals:
    // A run ended (also one that found nothing to do).
    void runFinished();

private:
    struct Entry;
    void run(bool alwaysSchedule);
    void _scheduleNextRetryTimer(qint64 delayMs);
    void processEntries(std::shared_ptr<std::vector<Entry>> entries, size_t next, std::function<void()> done);
    void _processQueueEntryRow(const Entry& entry, std::function<void()> done);
    void _incrementRetryCountRow(const Entry& entry, std::function<void()> done);
    void _removeFromQueue(const QString& entryId, std::function<void()> done);
    void finishRun(bool alwaysSchedule);

    ChatDatabase& database_;
    StatusClock& clock_;
    StatusTimings timings_;
    std::function<bool()> isOnline_;
    std::unique_ptr<StatusTimer> timer_;
    qint64 timerDueAt_ = 0;
    bool running_ = false;
    QPointer<DeliveryAcknowledgmentService> acknowledgments_;
    QPointer<QueuedStatusTarget> manager_;
};

}  // namespace orvo::chat
