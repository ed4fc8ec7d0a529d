/*
 * Keeps status updates that could not be applied yet in a database table and tries them again with
 * growing waits. Queueing inserts a row and sets the single timer; when it fires, a run reads the
 * due rows and handles them strictly one after another. Each row is applied through the attached
 * manager and removed, or counted as failed and postponed. A run that had due rows ends by purging
 * old rows and setting the timer for the earliest one left. The running flag spans the whole
 * asynchronous chain, so every step must call its `done` for the next run to be possible.
 */
#include "chat/services/status_retry_queue_service.h"

#include "chat/database/chat_database.h"
#include "chat/database/tables/messages_tables.h"
#include "chat/services/delivery_acknowledgment_service.h"
#include "chat/services/status_continuation.h"
#include "chat/utils/logger.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <QUuid>

#include <algorithm>

namespace orvo::chat {

// The part of a table row that a run needs, copied out so that it can be used after the database
// call has ended. `id` names the queue row and `messageId` the message; several rows may wait for
// the same message, as each queueing inserts a new one.
struct StatusRetryQueueService::Entry {
    QString id;
    QString messageId;
    QString targetStatus;
    qint64 targetTimestamp = 0;
    qint64 retryCount = 0;
};

namespace {

// Times are integers, or texts holding one.
std::optional<qint64> millis(const sql::SqlValue& value)
{
    // Gives nullopt for null, for other types and for text that is not a whole number. The text
    // "5000" gives 5000, while "5 s" gives nothing. The callers choose what stands in.
    if (value.type() == sql::SqlValue::Type::integer) return value.integer();
    if (value.type() == sql::SqlValue::Type::text) {
        bool ok = false;
        const qint64 n = value.text().toLongLong(&ok);
        if (ok) return n;
    }
    return std::nullopt;
}

}  // namespace

// Until another check is set, the service takes itself to be online, so runs are not held back.
StatusRetryQueueService::StatusRetryQueueService(ChatDatabase& database, StatusClock& clock, StatusTimings timings,
                                                 QObject* parent)
    : QObject(parent), database_(database), clock_(clock), timings_(timings), isOnline_([] { return true; })
{
}

StatusRetryQueueService::~StatusRetryQueueService() = default;

// Both are plain pointers that this class does not own. Until a manager is set, runs leave entries
// for stored messages as they are.
void StatusRetryQueueService::setSharedServices(DeliveryAcknowledgmentService* acknowledgments,
                                                QueuedStatusTarget* manager)
{
    acknowledgments_ = acknowledgments;
    manager_ = manager;
}

// Returns before the row is written. A failed insert is only logged, so the caller cannot learn of
// it.
void StatusRetryQueueService::queueStatusUpdate(const QString& messageId, const QVariantMap& metadata,
                                                const QString& source, const QString& targetStatus,
                                                const QDateTime& targetTime)
{
    const qint64 now = clock_.nowMs();
    const QString metadataText =
        QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(metadata)).toJson(QJsonDocument::Compact));
    // The order must match the placeholders in the statement below, where retry_count is a literal
    // 0 and has no argument. With the default timings, an entry queued at 1000000 ms is due at
    // 1005000 ms.
    const sql::Args args{QUuid::createUuid().toString(QUuid::WithoutBraces), messageId, targetStatus,
                         targetTime.toMSecsSinceEpoch(), now + timings_.retryFirstDelayMs, source, metadataText, now, now};
    auto insert = database_.run([args](ChatDatabaseBase& db) {
        db.connection().execute(
            "INSERT INTO status_retry_queue (id, message_id, target_status, target_timestamp, retry_count, next_retry_at, "
            "source, metadata, created_at, updated_at) VALUES (?, ?, ?, ?, 0, ?, ?, ?, ?, ?)",
            args);
    });
    // The timer starts now, so a later entry always postpones the run to 5 s after itself.
    Logger::info(QStringLiteral("Queued status update: %1 -> %2 (source: %3)").arg(messageId, targetStatus, source));
    // For example, with an entry queued at second 0 and another at second 3, the second call
    // replaces the timer, and one run at about second 8 finds both due.
    _scheduleNextRetryTimer(timings_.retryFirstDelayMs);
    whenDone(insert, this, [messageId](QFuture<void> done) {
        try {
            done.waitForFinished();
        } catch (const std::exception& error) {
            Logger::error(QStringLiteral("Failed to queue status update for %1: %2")
                              .arg(messageId, QString::fromUtf8(error.what())));
        }
    });
}

void StatusRetryQueueService::_scheduleNextRetryTimer(qint64 delayMs)
{
    // There is one timer for the whole queue. Without cancelling the old one here, each call would
    // add another run.
    if (timer_) timer_->cancel();
    timerDueAt_ = clock_.nowMs() + delayMs;
    timer_ = clock_.start(delayMs, this, [this] {
        timer_.reset();
        processQueue();
    });
}

// Differs from processQueue() when nothing is due: start() still purges old rows and sets the
// timer for entries left from earlier, while processQueue() ends without setting one.
void StatusRetryQueueService::start() { run(true); }

void StatusRetryQueueService::processQueue() { run(false); }

void StatusRetryQueueService::run(bool alwaysSchedule)
{
    // One run at a time: the running one sets the timer for what is left when it ends.
    if (running_) return;
    // Offline, no entry is read and no attempt is counted, so a long outage does not use up the
    // retries. No timer is set here either; a new entry or another call brings the next run. The
    // signal is still emitted for those who wait for the end of a run.
    if (!isOnline_()) {
        Logger::info(QStringLiteral("RETRY QUEUE: Offline, leaving the queue for when the connection returns"));
        emit runFinished();
        return;
    }
    // Set before the first asynchronous step and cleared on each way a run can end: a failed read,
    // nothing due, or the end of finishRun.
    running_ = true;
    const qint64 now = clock_.nowMs();
    const int maxAttempts = timings_.retryMaxAttempts;
    auto select = database_.run([now, maxAttempts](ChatDatabaseBase& db) {
        std::vector<Entry> entries;
        const auto rows = db.connection().query(
            "SELECT * FROM status_retry_queue WHERE next_retry_at <= ? AND retry_count < ? ORDER BY next_retry_at",
            {now, maxAttempts});
        for (const auto& row : rows) {
            Entry entry;
            entry.id = row.value(QStringLiteral("id")).text();
            entry.messageId = row.value(QStringLiteral("message_id")).text();
            entry.targetStatus = row.value(QStringLiteral("target_status")).text();
            // An unreadable target time falls back to the time of this run, and an unreadable
            // count to 0, so a damaged row is still tried and not lost.
            entry.targetTimestamp = millis(row.value(QStringLiteral("target_timestamp"))).value_or(now);
            entry.retryCount = millis(row.value(QStringLiteral("retry_count"))).value_or(0);
            entries.push_back(entry);
        }
        return entries;
    });
    whenDone(select, this, [this, alwaysSchedule](QFuture<std::vector<Entry>> done) {
        std::shared_ptr<std::vector<Entry>> entries;
        try {
            // The list is shared because the closures for the later entries outlive this callback.
            entries = std::make_shared<std::vector<Entry>>(done.result());
        } catch (const std::exception& error) {
            Logger::error(QStringLiteral("RETRY QUEUE: Error processing queue: ") + QString::fromUtf8(error.what()));
            running_ = false;
            emit runFinished();
            return;
        }
        if (entries->empty()) {
            if (alwaysSchedule) {
                finishRun(true);
            } else {
                running_ = false;
                emit runFinished();
            }
            return;
        }
        Logger::info(QStringLiteral("RETRY QUEUE: Processing %1 pending status updates").arg(entries->size()));
        processEntries(entries, 0, [this] { finishRun(true); });
    });
}

// Works through the list by passing itself on as the `done` of each entry, so that an entry starts
// only after the one before it has been applied, postponed or removed. `done` must be called
// exactly once per entry: without it the run would never end and the running flag would block
// later runs.
void StatusRetryQueueService::processEntries(std::shared_ptr<std::vector<Entry>> entries, size_t next,
                                             std::function<void()> done)
{
    if (next >= entries->size()) {
        done();
        return;
    }
    _processQueueEntryRow((*entries)[next], [this, entries, next, done] { processEntries(entries, next + 1, done); });
}

void StatusRetryQueueService::_processQueueEntryRow(const Entry& entry, std::function<void()> done)
{
    auto read = database_.run([id = entry.messageId](ChatDatabaseBase& db) { return db.messages().findByKey(id).has_value(); });
    whenDone(read, this, [this, entry, done](QFuture<bool> stored) {
        try {
            // A message that is still not stored counts as a failed attempt. This is the usual
            // case for a receipt that came before its message, and the growing wait gives the
            // message time to arrive.
            if (!stored.result()) {
                _incrementRetryCountRow(entry, done);
                return;
            }
        } catch (const std::exception& error) {
            Logger::error(QStringLiteral("Error processing queue entry: ") + QString::fromUtf8(error.what()));
            _incrementRetryCountRow(entry, done);
            return;
        }
        if (!manager_) {
            // Nothing to run it through yet; it keeps its place and its count.
            Logger::warning(QStringLiteral("RETRY QUEUE: No status manager attached, keeping ") + entry.messageId);
            done();
            return;
        }
        const QDateTime time = QDateTime::fromMSecsSinceEpoch(entry.targetTimestamp, QTimeZone::utc());
        auto applied = manager_->applyQueuedStatus(entry.messageId, entry.targetStatus, time);
        whenDone(applied, this, [this, entry, done](QFuture<bool> ok) {
            bool success = false;
            // An exception from the manager is treated like the answer false: `success` stays
            // false and the entry is postponed.
            try {
                success = ok.result();
            } catch (...) {
            }
            if (!success) {
                _incrementRetryCountRow(entry, done);
                return;
            }
            Logger::info(QStringLiteral("Successfully applied queued status: %1 -> %2").arg(entry.messageId, entry.targetStatus));
            _removeFromQueue(entry.id, done);
        });
    });
}

// Counts the failure and either postpones the entry or gives it up. With the defaults, failures
// one to four wait 10, 20, 40 and 80 seconds, and the fifth removes the row. The ten-minute cap
// would first matter at k = 7, where 5000 << 7 is 640000 ms. The shift happens before the cap, so
// the attempt limit is also what keeps it from overflowing.
void StatusRetryQueueService::_incrementRetryCountRow(const Entry& entry, std::function<void()> done)
{
    const qint64 k = entry.retryCount + 1;
    if (k >= timings_.retryMaxAttempts) {
        Logger::warning(QStringLiteral("Max retries reached for %1, removing from queue").arg(entry.messageId));
        _removeFromQueue(entry.id, done);
        return;
    }
    const qint64 now = clock_.nowMs();
    const qint64 delay = std::min(timings_.retryBaseDelayMs << k, timings_.retryMaxDelayMs);
    const sql::Args args{k, now + delay, now, entry.id};
    auto update = database_.run([args](ChatDatabaseBase& db) {
        db.connection().execute(
            "UPDATE status_retry_queue SET retry_count = ?, next_retry_at = ?, updated_at = ? WHERE id = ?", args);
    });
    Logger::info(QStringLiteral("Retry %1/%2 for %3 scheduled at %4")
                     .arg(k)
                     .arg(timings_.retryMaxAttempts)
                     .arg(entry.messageId, QDateTime::fromMSecsSinceEpoch(now + delay).toString(Qt::ISODate)));
    // A failed update is logged and the run goes on. The row then keeps its old count and due
    // time, and a later run picks it up again.
    whenDone(update, this, [done](QFuture<void> finished) {
        try {
            finished.waitForFinished();
        } catch (const std::exception& error) {
            Logger::error(QStringLiteral("Error processing queue entry: ") + QString::fromUtf8(error.what()));
        }
        done();
    });
}

// Calls `done` even if the delete fails, so one bad row does not stall the run; such a row stays
// in the table and is still due.
void StatusRetryQueueService::_removeFromQueue(const QString& entryId, std::function<void()> done)
{
    auto remove = database_.run([entryId](ChatDatabaseBase& db) {
        db.connection().execute("DELETE FROM status_retry_queue WHERE id = ?", {entryId});
    });
    whenDone(remove, this, [done](QFuture<void> finished) {
        try {
            finished.waitForFinished();
        } catch (const std::exception& error) {
            Logger::error(QStringLiteral("Error processing queue entry: ") + QString::fromUtf8(error.what()));
        }
        done();
    });
}

void StatusRetryQueueService::finishRun(bool)
{
    const qint64 now = clock_.nowMs();
    // Age is counted from when the entry was queued, a day by default, whatever its retry count.
    // Since the purge comes after the processing, an entry that grew too old while the program was
    // not running still gets one attempt before it is deleted.
    const qint64 purgeBefore = now - timings_.retryMaxAgeMs;
    const int maxAttempts = timings_.retryMaxAttempts;
    auto purge = database_.run([purgeBefore, maxAttempts](ChatDatabaseBase& db) -> std::optional<qint64> {
        db.connection().execute("DELETE FROM status_retry_queue WHERE created_at < ?", {purgeBefore});
        // MIN over no rows yields null, which millis turns into nullopt: with an empty queue no
        // timer is set.
        const auto next = db.connection().queryValue(
            "SELECT MIN(next_retry_at) as next_at FROM status_retry_queue WHERE retry_count < ?", {maxAttempts});
        return next ? millis(*next) : std::nullopt;
    });
    whenDone(purge, this, [this](QFuture<std::optional<qint64>> done) {
        try {
            const std::optional<qint64> nextAt = done.result();
            // The time is read again because the purge took a while. With the default slack of 100
            // ms, an entry due 2000 ms from now sets the timer to 2100 ms, and one overdue by 1000
            // ms sets it to 100 ms. The slack puts the run just after the due time, so that the
            // select finds the row.
            const qint64 now = clock_.nowMs();
            // An entry already due again (a long run) gets the next run soon, not
            // only after the next new entry.
            if (nextAt) _scheduleNextRetryTimer(std::max<qint64>(*nextAt - now, 0) + timings_.retryTimerSlackMs);
        } catch (const std::exception& error) {
            Logger::error(QStringLiteral("RETRY QUEUE: Error processing queue: ") + QString::fromUtf8(error.what()));
        }
        // The flag is cleared before the signal, so a directly connected slot can start a new run;
        // in the other order run() would return at once. Both happen after a failed purge too.
        running_ = false;
        emit runFinished();
    });
}

}  // namespace orvo::chat
