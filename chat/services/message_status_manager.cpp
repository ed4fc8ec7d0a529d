#include "chat/services/message_status_manager.h"

#include "chat/database/chat_database.h"
#include "chat/database/tables/messages_tables.h"
#include "chat/database/message_queries.h"
#include "chat/services/chat_current_user.h"
#include "chat/services/delivery_acknowledgment_service.h"
#include "chat/services/status_continuation.h"
#include "chat/services/status_retry_queue_service.h"
#include "chat/utils/logger.h"

#include "base/sqlite/transaction.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QTimeZone>
#include <QVariantMap>

namespace orvo::chat {

namespace {

using Promise = std::shared_ptr<QPromise<bool>>;

Promise newPromise()
{
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    return promise;
}

void answer(const Promise& promise, bool value)
{
    promise->addResult(value);
    promise->finish();
}

struct ChangeOutcome {
    bool found = false;
    QString stored;
    bool written = false;
    QString why;
};

struct ReadBatch {
    QJsonArray messages;
};

QString errorText(const std::exception& error) { return QString::fromUtf8(error.what()); }

}  // namespace

MessageStatusManager::MessageStatusManager(ChatDatabase& database, DeliveryAcknowledgmentService& acknowledgments,
                                           StatusRetryQueueService* retryQueue, const ChatCurrentUser& user,
                                           StatusClock& clock, StatusTimings timings, QObject* parent)
    : QueuedStatusTarget(parent),
      database_(database),
      acknowledgments_(acknowledgments),
      retryQueue_(retryQueue),
      user_(user),
      clock_(clock),
      timings_(timings)
{
}

MessageStatusManager::~MessageStatusManager() { dispose(); }

QFuture<bool> MessageStatusManager::updateMessageStatus(const QString& messageId, const QString& status,
                                                        StatusUpdateSource source, bool forceUpdate,
                                                        const std::optional<QDateTime>& timestamp)
{
    const bool direct = forceUpdate || source == StatusUpdateSource::realTime ||
                        source == StatusUpdateSource::reconciliation;
    if (direct && inProgress_.contains(messageId)) {
        Logger::info(QStringLiteral("STATUS MANAGER: Real-time update waiting for lock: ") + messageId);
        const Promise promise = newPromise();
        auto timer = std::make_shared<std::unique_ptr<StatusTimer>>();
        *timer = clock_.start(timings_.managerLockWaitMs, this,
                              [this, timer, promise, messageId, status, source, forceUpdate, timestamp] {
                                  whenDone(runLocked(messageId, status, source, forceUpdate, timestamp), this,
                                           [promise](QFuture<bool> done) { answer(promise, done.result()); });
                                  timer->reset();
                              });
        return promise->future();
    }
    if (!direct && inProgress_.contains(messageId)) {
        Logger::info(QStringLiteral("STATUS MANAGER: Update already in progress for %1, queuing...").arg(messageId));
        return _queueStatusUpdate(StatusUpdate{messageId, status, source, timestamp, {}});
    }
    return runLocked(messageId, status, source, forceUpdate, timestamp);
}

QFuture<bool> MessageStatusManager::applyQueuedStatus(const QString& messageId, const QString& status, const QDateTime& at)
{
    return updateMessageStatus(messageId, status, StatusUpdateSource::retry, false, at);
}

QFuture<bool> MessageStatusManager::runLocked(const QString& messageId, const QString& status, StatusUpdateSource source,
                                              bool force, const std::optional<QDateTime>& timestamp)
{
    inProgress_.insert(messageId);
    const Promise promise = newPromise();
    QPointer<MessageStatusManager> self(this);
    whenDone(_processStatusUpdate(messageId, status, source, timestamp, force), this,
             [self, messageId, promise](QFuture<bool> done) {
                 if (self) self->inProgress_.remove(messageId);
                 answer(promise, done.result());
             });
    return promise->future();
}

QFuture<bool> MessageStatusManager::_queueStatusUpdate(StatusUpdate update)
{
    const QString id = update.messageId;
    if (auto running = debounceTimers_.take(id)) running->cancel();
    const Promise caller = newPromise();
    // Whoever waited for the change this one replaces gets this one's answer.
    update.callers = waiting_.take(id).callers;
    update.callers.append(caller);
    waiting_.insert(id, std::move(update));
    debounceTimers_.insert(id, clock_.start(timings_.managerDebounceMs, this, [this, id] { fireDebounce(id); }));
    return caller->future();
}

void MessageStatusManager::fireDebounce(const QString& messageId)
{
    debounceTimers_.remove(messageId);
    if (!waiting_.contains(messageId)) return;
    StatusUpdate update = waiting_.take(messageId);
    const QList<Promise> callers = update.callers;
    whenDone(updateMessageStatus(update.messageId, update.status, update.source, false, update.timestamp), this,
             [callers](QFuture<bool> done) {
                 bool ok = false;
                 try {
                     ok = done.result();
                 } catch (...) {
                 }
                 for (const Promise& caller : callers) answer(caller, ok);
             });
}

QFuture<bool> MessageStatusManager::_processStatusUpdate(const QString& messageId, const QString& status,
                                                         StatusUpdateSource source,
                                                         const std::optional<QDateTime>& timestamp, bool force)
{
    Logger::info(QStringLiteral("STATUS MANAGER: Processing update for %1: %2 (source: %3)")
                     .arg(messageId, status, MessageStatus::sourceName(source)));
    std::optional<sql::DateTime> time;
    if (timestamp) {
        time = sql::DateTime::fromQDateTime(timestamp->toUTC());
    } else if (status == MessageStatus::delivered || status == MessageStatus::read) {
        time = sql::DateTime::fromMSecsSinceEpoch(clock_.nowMs(), true);
    }
    const Promise promise = newPromise();
    QPointer<MessageStatusManager> self(this);
    auto write = [messageId, status, source, time, force](ChatDatabaseBase& db) {
        ChangeOutcome outcome;
        sql::Transaction tx(db.connection());
        const std::optional<Message> row = db.messages().findByKey(messageId);
        if (!row) return outcome;
        outcome.found = true;
        outcome.stored = row->status;
        outcome.written = force || MessageStatus::shouldUpdateStatus(row->status, status, source, &outcome.why);
        if (outcome.written) MessageQueries::writeStatus(db, messageId, status, time);
        tx.commit();
        return outcome;
    };
    // The queue keeps its time exactly; a change without one queues the time stored here.
    const std::optional<QDateTime> retryTime =
        timestamp ? timestamp : (time ? std::optional<QDateTime>(time->toQDateTime()) : std::nullopt);
    whenDone(database_.run(write), this, [self, promise, messageId, status, source, retryTime](QFuture<ChangeOutcome> done) {
        try {
            const ChangeOutcome outcome = done.result();
            if (!outcome.found) {
                Logger::warning(QStringLiteral("STATUS MANAGER: Message %1 not found in local database").arg(messageId));
            } else if (outcome.written) {
                if (!outcome.why.isEmpty()) Logger::debug(QStringLiteral("STATUS MANAGER: ") + outcome.why);
                Logger::info(QStringLiteral("STATUS MANAGER: DB update complete: %1: %2 -> %3")
                                 .arg(messageId, outcome.stored, status));
            } else {
                Logger::info(QStringLiteral("STATUS MANAGER: %1").arg(outcome.why));
                Logger::info(QStringLiteral("STATUS MANAGER: Skipping DB update for %1: %2 >= %3")
                                 .arg(messageId, outcome.stored, status));
            }
        } catch (const std::exception& error) {
            Logger::error(QStringLiteral("STATUS MANAGER: Failed to update status for %1: %2").arg(messageId, errorText(error)));
            answer(promise, false);
            return;
        }
        if (!self || !MessageStatus::shouldSyncToRemote(status, source)) {
            answer(promise, true);
            return;
        }
        Logger::info(QStringLiteral("STATUS MANAGER: Remote sync needed for %1 (non-blocking)").arg(messageId));
        QFuture<bool> remote = self->_syncStatusToRemote(messageId, status, retryTime, source);
        if (source != StatusUpdateSource::retry) {
            answer(promise, true);
            return;
        }
        // A queued change is done only once the backend took it.
        whenDone(remote, self.data(), [promise](QFuture<bool> sent) { answer(promise, sent.result()); });
    });
    return promise->future();
}

QFuture<bool> MessageStatusManager::_syncStatusToRemote(const QString& messageId, const QString& status,
                                                        const std::optional<QDateTime>& timestamp,
                                                        StatusUpdateSource source)
{
    const Promise promise = newPromise();
    QPointer<MessageStatusManager> self(this);
    auto read = database_.run([messageId](ChatDatabaseBase& db) { return db.messages().findByKey(messageId); });
    whenDone(read, this, [self, promise, messageId, status, timestamp, source](QFuture<std::optional<Message>> done) {
        if (!self) {
            answer(promise, false);
            return;
        }
        try {
            const std::optional<Message> message = done.result();
            if (!message) {
                Logger::error(QStringLiteral("STATUS MANAGER: Message %1 not found for remote sync").arg(messageId));
                answer(promise, false);
                return;
            }
            if (self->user_.currentUserId() == message->senderId) {
                Logger::info(QStringLiteral("STATUS MANAGER: Skipping remote ACK for own message ") + messageId);
                answer(promise, true);
                return;
            }
            QFuture<bool> ack = QtFuture::makeReadyFuture(false);
            if (status == MessageStatus::delivered) {
                ack = self->acknowledgments_.acknowledgeDelivery(message->conversationId, messageId, message->senderId);
            } else if (status == MessageStatus::read) {
                ack = self->acknowledgments_.acknowledgeRead(message->conversationId, messageId, message->senderId);
            }
            const QString sender = message->senderId;
            const QString conversation = message->conversationId;
            whenDone(ack, self.data(), [self, promise, messageId, status, timestamp, source, sender, conversation](QFuture<bool> sent) {
                const bool ok = sent.result();
                if (!self) {
                    answer(promise, ok);
                    return;
                }
                if (ok) {
                    Logger::info(QStringLiteral("STATUS MANAGER: Remote sync complete for ") + messageId);
                } else {
                    Logger::error(QStringLiteral("STATUS MANAGER: Remote sync FAILED for %1 - %2 acknowledgment not sent")
                                      .arg(messageId, status));
                    if (self->retryQueue_ && timestamp && source != StatusUpdateSource::retry) {
                        const QVariantMap metadata{{QStringLiteral("senderId"), sender},
                                                   {QStringLiteral("conversationId"), conversation},
                                                   {QStringLiteral("failure_reason"),
                                                    status + QStringLiteral("_acknowledgment_service_failed")}};
                        self->retryQueue_->queueStatusUpdate(messageId, metadata,
                                                             status + QStringLiteral("_acknowledgment_failed"), status,
                                                             *timestamp);
                        Logger::info(QStringLiteral("STATUS MANAGER: Queued %1 status for retry: %2").arg(status, messageId));
                    }
                }
                answer(promise, ok);
            });
        } catch (const std::exception& error) {
            Logger::error(QStringLiteral("STATUS MANAGER: EXCEPTION in sync status to remote for %1: %2")
                              .arg(messageId, errorText(error)));
            answer(promise, false);
        }
    });
    return promise->future();
}

QFuture<bool> MessageStatusManager::markConversationAsRead(const QString& conversationId)
{
    const Promise promise = newPromise();
    const QDateTime readAt = QDateTime::fromMSecsSinceEpoch(clock_.nowMs(), QTimeZone::utc());
    auto markRead = [conversationId, readAt](ChatDatabaseBase& db) {
        ReadBatch batch;
        const auto rows = db.connection().query(
            "SELECT id, sender_id, created_at FROM messages WHERE conversation_id = ? AND status IN ('sent', 'delivered') "
            "AND sender_id != (SELECT id FROM users WHERE is_current_user = 1) ORDER BY created_at ASC",
            {conversationId});
        if (rows.empty()) return batch;
        sql::Transaction tx(db.connection());
        MessagesCompanion change;
        change.status = MessageStatus::read;
        change.readAt = std::optional<sql::DateTime>(sql::DateTime::fromQDateTime(readAt));
        change.updatedAt = sql::DateTime::currentDateTime();
        for (const auto& row : rows) {
            const QString id = row.value(QStringLiteral("id")).text();
            db.messages().update(change, QStringLiteral("\"id\" = ?"), {id});
            batch.messages.append(QJsonObject{{QStringLiteral("message_id"), id},
                                              {QStringLiteral("sender_id"), row.value(QStringLiteral("sender_id")).text()}});
        }
        tx.commit();
        return batch;
    };
    QPointer<MessageStatusManager> self(this);
    whenDone(database_.run(markRead), this, [self, promise, conversationId, readAt](QFuture<ReadBatch> done) {
        ReadBatch batch;
        if (!self) {
            answer(promise, false);
            return;
        }
        try {
            batch = done.result();
        } catch (const std::exception& error) {
            Logger::error(QStringLiteral("STATUS MANAGER: Failed to batch mark conversation as read: ") + errorText(error));
            answer(promise, false);
            return;
        }
        if (batch.messages.isEmpty()) {
            Logger::info(QStringLiteral("STATUS MANAGER: No messages to mark as read in conversation ") + conversationId);
            answer(promise, true);
            return;
        }
        const int count = int(batch.messages.size());
        whenDone(self->acknowledgments_.acknowledgeBatchReadWithSenderIds(conversationId, batch.messages), self.data(),
                 [self, promise, conversationId, batch, readAt, count](QFuture<bool> sent) {
                     if (!self) {
                         answer(promise, false);
                         return;
                     }
                     if (sent.result()) {
                         Logger::info(QStringLiteral("STATUS MANAGER: Remote batch sync successful"));
                     } else {
                         Logger::error(QStringLiteral("STATUS MANAGER: Remote batch sync failed - will retry"));
                         self->queueBatchRetries(conversationId, batch.messages, readAt);
                     }
                     Logger::info(QStringLiteral("STATUS MANAGER: Batch read complete for %1 messages").arg(count));
                     answer(promise, true);
                 });
    });
    return promise->future();
}

void MessageStatusManager::queueBatchRetries(const QString& conversationId, const QJsonArray& messages,
                                             const QDateTime& readAt)
{
    if (!retryQueue_) return;
    const QVariantMap metadata{{QStringLiteral("conversation_id"), conversationId}, {QStringLiteral("batch_update"), true}};
    for (const QJsonValue& value : messages) {
        retryQueue_->queueStatusUpdate(value.toObject().value(QStringLiteral("message_id")).toString(), metadata,
                                       QStringLiteral("batch_read_failed"), MessageStatus::read, readAt);
    }
}

void MessageStatusManager::dispose()
{
    for (const auto& timer : std::as_const(debounceTimers_)) timer->cancel();
    debounceTimers_.clear();
    for (const StatusUpdate& update : std::as_const(waiting_)) {
        for (const Promise& caller : update.callers) answer(caller, false);
    }
    waiting_.clear();
    inProgress_.clear();
}

}  // namespace orvo::chat
