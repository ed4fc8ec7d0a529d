/*
 * Moves the user's own messages forward when the server reports a new status, and compares the
 * local store with the server in both directions. A realtime row is checked against the stored
 * message, then goes to the status manager, or to the retry queue when the message is not stored.
 * Reconciliation chains three stages: the newest own messages, own messages the server holds as
 * undecryptable, and received messages whose acknowledgement lags. The steps are continuations on
 * this object's thread, and a shared promise passed along them finishes when the chain ends. Row
 * lists are worked through one at a time, by functions that call themselves with the next index.
 */
#include "chat/services/status_receipts.h"

#include "chat/database/chat_database.h"
#include "chat/database/message_queries.h"
#include "chat/services/conversation_kinds.h"
#include "chat/services/incoming_message_row.h"
#include "chat/services/message_status.h"
#include "chat/services/message_status_manager.h"
#include "chat/services/status_continuation.h"
#include "chat/services/status_retry_queue_service.h"
#include "chat/utils/logger.h"

#include <QJsonArray>
#include <QPromise>

namespace orvo::chat {

namespace {

// QPromise can only be moved, while the callbacks here are stored in copyable std::function
// objects, so the promise is shared. It is started at once, and its future counts as running until
// a step calls finish(). If the last holder is dropped before that, for example because this
// object went away while waiting, the promise's destructor cancels and finishes the future.
std::shared_ptr<QPromise<void>> receiptPromise()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    return promise;
}

// A missing key, a JSON null and a value that is not text all come back as the empty string, so
// callers need a single isEmpty() test for all of them.
QString receiptText(const QJsonObject& row, const char* key)
{
    const QJsonValue value = row.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

// Picks the time column that belongs to the status: a "read" row gives read_at, a "delivered" row
// delivered_at. Other statuses, such as "decryption_failed" during reconciliation, have no time of
// their own and give nullopt.
std::optional<QDateTime> receiptTime(const QJsonObject& row, const QString& status)
{
    if (status == MessageStatus::read) return MessageServiceHelpers::_parsePostgresTimestamptzForStorage(row.value(QStringLiteral("read_at")));
    if (status == MessageStatus::delivered)
        return MessageServiceHelpers::_parsePostgresTimestamptzForStorage(row.value(QStringLiteral("delivered_at")));
    return std::nullopt;
}

struct ReceiptLocalRow {
    QString id;
    QString status;
    QString conversationId;
};

}  // namespace

// The database and the status manager are held by reference and must outlive this object. The
// retry queue and the conversation kinds may be null: without the first, receipts for unknown
// messages are logged and dropped, and without the second, no keys are invalidated.
StatusReceipts::StatusReceipts(ChatDatabase& database, MessageStatusManager& statuses, StatusRetryQueueService* retryQueue,
                               QString userId, CatchupPorts ports, ConversationKinds* kinds, QObject* parent)
    : QObject(parent),
      database_(database),
      statuses_(statuses),
      retryQueue_(retryQueue),
      userId_(std::move(userId)),
      ports_(std::move(ports)),
      kinds_(kinds)
{
}

StatusReceipts::~StatusReceipts() = default;

// Filters the row, then takes one of two roads. A decryption failure goes straight to key
// invalidation and the gate, without a look at the stored message; "delivered" and "read" are
// first compared with the stored status. The future reports only that handling has ended, not
// whether anything changed, and it also finishes for rows that are ignored.
QFuture<void> StatusReceipts::_handleMessageStatusUpdate(const QJsonObject& row)
{
    auto promise = receiptPromise();
    QFuture<void> future = promise->future();
    const QString id = receiptText(row, "id");
    const QString status = receiptText(row, "status");
    // The test for an empty user id is needed besides the sender comparison: a row without a
    // sender_id reads as empty too, so with no user set the two would be equal and the row would
    // pass as an own message.
    if (userId_.isEmpty() || status.isEmpty() || id.isEmpty() || receiptText(row, "sender_id") != userId_) {
        promise->finish();
        return future;
    }
    if (status == MessageStatus::decryptionFailed) {
        Logger::warning(QStringLiteral("DECRYPTION FAILED: Recipient could not decrypt message ") + id);
        // The hook replaces the whole sequence below: with it set, no key is dropped, no status is
        // stored and no resend is started from here.
        if (onDecryptionFailedReceipt) {
            onDecryptionFailedReceipt(row);
            promise->finish();
            return future;
        }
        // The receipt names no recipient: the conversation does, so the stale
        // secret is dropped before the message is sealed again.
        invalidateKeys(receiptText(row, "conversation_id"), [this, id, status, promise] {
            // The resend starts only after the gate has answered, so it finds the message with its
            // new status if the gate accepted it. The key was dropped one step earlier; in the
            // other order the message could be sealed with the stale secret again.
            whenDone(statuses_.updateMessageStatus(id, status, StatusUpdateSource::realTime), this, [this, id, promise](QFuture<bool>) {
                Logger::info(QStringLiteral("STATUS UPDATE: Message %1 marked as decryption_failed locally").arg(id));
                if (ports_.autoResendAfterDecryptFailure) ports_.autoResendAfterDecryptFailure(id);
                promise->finish();
            });
        });
        return future;
    }
    // Just these two statuses can advance a message from here. A row with, say, "sent" ends at
    // this point with nothing read or written.
    if (status != MessageStatus::delivered && status != MessageStatus::read) {
        promise->finish();
        return future;
    }
    Logger::info(QStringLiteral("OUR MESSAGE STATUS UPDATE: Message %1 changed to: %2").arg(id, status));
    whenDone(MessageQueries(database_).getMessageById(id), this, [this, row, id, status, promise](QFuture<std::optional<Message>> read) {
        // result() throws again whatever the database read threw. Catching it here keeps the
        // exception out of the event loop and lets the promise finish, so a caller waiting on the
        // future is not left hanging.
        try {
            const std::optional<Message> local = read.result();
            // The future finishes as soon as the receipt is handed to the queue; it does not wait
            // for the queued status to be applied.
            if (!local) {
                Logger::warning(QStringLiteral("STATUS UPDATE: Message %1 not found locally, queuing for later").arg(id));
                _queuePendingStatusUpdate(id, row);
                return promise->finish();
            }
            // A receipt only ever moves an own message.
            if (local->senderId != userId_) return promise->finish();
            const QString old = local->status;
            // A message marked undecryptable has to be sealed again first. A late "delivered" or
            // "read" for the earlier copy would hide that, so it is dropped whatever its rank.
            if (old == MessageStatus::decryptionFailed) {
                Logger::info(QStringLiteral("STATUS UPDATE: Ignoring %1 — message is decryption_failed (needs resend)").arg(status));
                return promise->finish();
            }
            // Equal ranks stop here as well, which makes repeated receipts harmless: a second
            // "read" for a message already at "read" compares equal and causes no write and no
            // second settling call.
            if (MessageStatus::rank(StatusOrder::receipts, old) >= MessageStatus::rank(StatusOrder::receipts, status)) {
                Logger::info(QStringLiteral("STATUS UPDATE: Skipping backward/same transition: %1 → %2").arg(old, status));
                return promise->finish();
            }
            whenDone(statuses_.updateMessageStatus(id, status, StatusUpdateSource::realTime, false, receiptTime(row, status)), this,
                     [this, id, old, status, promise](QFuture<bool>) {
                         Logger::info(QStringLiteral("STATUS UPDATE: Message %1 updated from %2 to %3").arg(id, old, status));
                         // The recipient could read it.
                         if (ports_.autoResendSettled) ports_.autoResendSettled(id);
                         promise->finish();
                     });
        } catch (const std::exception& error) {
            Logger::error(QStringLiteral("STATUS UPDATE ERROR: ") + QString::fromUtf8(error.what()));
            promise->finish();
        }
    });
    return future;
}

// Each refusal is thrown as an exception inside the function, so that a missing queue, a status
// that is not text and an unreadable time all end in the one logged error below. The caller learns
// nothing of it, and in these cases no entry is queued.
void StatusReceipts::_queuePendingStatusUpdate(const QString& messageId, const QJsonObject& row)
{
    try {
        if (!retryQueue_) throw std::runtime_error("no status retry queue");
        const QString status = receiptText(row, "status");
        if (status.isEmpty()) throw std::runtime_error("status is not text");
        QDateTime time = QDateTime::currentDateTimeUtc();
        for (const char* key : {"delivered_at", "read_at"}) {
            const QJsonValue value = row.value(QLatin1String(key));
            // A null or absent time is passed over. If both are, the time of this call, set above,
            // stands in. A value that is present but cannot be parsed is an error instead, and the
            // receipt is not queued.
            if (value.isNull() || value.isUndefined()) continue;
            const auto parsed = MessageServiceHelpers::_parsePostgresTimestamptzForStorage(value);
            if (!parsed) throw std::runtime_error("unreadable time");
            time = *parsed;
            break;
        }
        // The whole row travels along as metadata, while the id, status and time that the queue
        // works with are passed separately.
        retryQueue_->queueStatusUpdate(messageId, row.toVariantMap(), QStringLiteral("real_time_queue"), status, time);
        Logger::info(QStringLiteral("Queued status update for non-existent message %1: %2").arg(messageId, status));
    } catch (const std::exception& error) {
        Logger::error(QStringLiteral("Failed to queue pending status update for %1: %2").arg(messageId, QString::fromUtf8(error.what())));
    }
}

// The future finishes once the gate has answered and carries no result, so a caller cannot tell
// from it whether the status was accepted.
QFuture<void> StatusReceipts::updateMessageStatusDirect(const QString& messageId, const QString& status)
{
    auto promise = receiptPromise();
    whenDone(statuses_.updateMessageStatus(messageId, status, StatusUpdateSource::reconciliation, true), this,
             [promise](QFuture<bool>) { promise->finish(); });
    return promise->future();
}

// Runs `then` on every road that has nothing to drop: no lookup or port, no conversation id, a
// group, or no recipient found. Callers can therefore hang the storing and resending on it without
// checking whether a key was really invalidated. On the first of these roads `then` runs before
// this function returns; on the last road it is handed to the port, which calls it.
void StatusReceipts::invalidateKeys(const QString& conversationId, std::function<void()> then)
{
    if (!kinds_ || !ports_.invalidateKeysForRecipient || conversationId.isEmpty()) return then();
    // A group's messages use its epoch key, not a secret with one member.
    kinds_->_isGroupConversation(conversationId, [this, conversationId, then](bool group) {
        if (group) return then();
        kinds_->_getRecipientFromConversation(conversationId, userId_, [this, conversationId, then](std::optional<QString> recipient) {
            if (!recipient) return then();
            ports_.invalidateKeysForRecipient(*recipient, conversationId, this, then);
        });
    });
}

// A failed stage does not stop the ones after it: its error is logged and the next stage starts.
// The returned future finishes after the last stage, however the earlier ones ended.
QFuture<void> StatusReceipts::reconcileMessageStatuses()
{
    auto promise = receiptPromise();
    QFuture<void> future = promise->future();
    if (userId_.isEmpty()) {
        promise->finish();
        return future;
    }
    Logger::info(QStringLiteral("🔍 RECONCILIATION: Checking for status inconsistencies"));
    const QString me = userId_;
    // The work handed to the database captures a copy of the user id and not `this`, so it does
    // not touch this object's members. Own messages already at "read" or "decryption_failed" are
    // left out; the next stage asks the server about those. julianday() orders by the moment and
    // not by the text, so that differently written timestamps still sort by time.
    auto local = database_.run([me](ChatDatabaseBase& db) {
        QHash<QString, QJsonObject> rows;
        for (const Message& m : db.messages().select(
                 QStringLiteral("WHERE \"sender_id\" = ? AND \"status\" IN ('sending', 'sent', 'delivered', 'failed') "
                                "ORDER BY julianday(\"created_at\") DESC LIMIT 50"),
                 {me}))
            rows.insert(m.id, QJsonObject{{"status", m.status}, {"conversation_id", m.conversationId}});
        return rows;
    });
    // The common exit of the first stage. Each way out of it, be it a read error, no rows, no
    // query port, a failed request or a finished comparison, has to call this, or the later stages
    // would not run and the future would stay open.
    const auto received = [this, promise] {
        whenDone(_reconcileUnansweredDecryptionFailures(), this, [this, promise](QFuture<void>) {
            whenDone(_reconcileReceivedMessageStatuses(), this, [promise](QFuture<void>) { promise->finish(); });
        });
    };
    whenDone(local, this, [this, received, promise](QFuture<QHash<QString, QJsonObject>> read) {
        QHash<QString, QJsonObject> rows;
        try {
            rows = read.result();
        } catch (const std::exception& error) {
            Logger::error(QStringLiteral("❌ RECONCILIATION: Failed: ") + QString::fromUtf8(error.what()));
            return received();
        }
        if (rows.isEmpty() || !ports_.query) {
            Logger::info(QStringLiteral("✅ RECONCILIATION: No sent messages needing status check"));
            return received();
        }
        const auto query = backend::RestQuery::from(QStringLiteral("messages"))
                               .select(QStringLiteral("id, status, delivered_at, read_at"))
                               .in(QStringLiteral("id"), rows.keys());
        ports_.query(QStringLiteral("reconcile_message_status"), query, 3, 10000, this,
                     [this, rows, received](const backend::QueryResult& result) {
                         if (!result.success) {
                             Logger::error(QStringLiteral("❌ RECONCILIATION: Failed to fetch sent message statuses: ") + result.error);
                             return received();
                         }
                         // reconcileRows finishes a promise and knows nothing of the later stages.
                         // This second promise joins the two: when the row loop ends, its watcher
                         // starts the next stage. The outer promise stays open until then.
                         auto done = receiptPromise();
                         whenDone(done->future(), this, [received](QFuture<void>) { received(); });
                         reconcileRows(result.data.toArray(), rows, done, 0, 0);
                     });
    });
    return future;
}

// Skips to the next row where the server is ahead, applies it, and calls itself again from the
// continuation. For example, with three rows of which only the second is ahead, the call with
// index 0 moves to 1 and applies it; the next call has index 2 and updated 1, runs to 3, logs one
// update and finishes the promise. An empty answer finishes at once.
void StatusReceipts::reconcileRows(const QJsonArray& remote, const QHash<QString, QJsonObject>& local,
                                   std::shared_ptr<QPromise<void>> promise, int index, int updated)
{
    // One row after the other, so that each change is through the gate before the next.
    const auto ahead = [&](const QJsonObject& row) {
        const QString id = receiptText(row, "id");
        const QString status = receiptText(row, "status");
        // A row counts only if it has a status and its id was among the local rows asked about, so
        // local.value(id) below is known to exist.
        return !status.isEmpty() && local.contains(id) &&
               MessageServiceHelpers::_shouldUpdateLocalStatus(receiptText(local.value(id), "status"), status);
    };
    while (index < remote.size() && !ahead(remote.at(index).toObject())) ++index;
    if (index >= remote.size()) {
        if (updated > 0) Logger::info(QStringLiteral("✅ RECONCILIATION: Updated %1 sent message statuses").arg(updated));
        return promise->finish();
    }
    const QJsonObject row = remote.at(index).toObject();
    const QString id = receiptText(row, "id");
    const QString status = receiptText(row, "status");
    const QJsonObject mine = local.value(id);
    Logger::info(QStringLiteral("📝 RECONCILIATION: Updating %1: %2 → %3").arg(id, receiptText(mine, "status"), status));
    // Everything is captured by value because this may run long after the call has returned. The
    // JSON array and the hash are implicitly shared in Qt, so copying them into each step does not
    // copy their contents.
    const auto apply = [this, remote, local, promise, index, updated, id, status, row] {
        whenDone(statuses_.updateMessageStatus(id, status, StatusUpdateSource::reconciliation, false, receiptTime(row, status)),
                 this, [this, remote, local, promise, index, updated, id, status](QFuture<bool>) {
                     // Both notices come after the gate has answered: an undecryptable message is
                     // sent again, while a delivered or read one no longer needs a resend and is
                     // reported as settled.
                     if (status == MessageStatus::decryptionFailed && ports_.autoResendAfterDecryptFailure)
                         ports_.autoResendAfterDecryptFailure(id);
                     if ((status == MessageStatus::delivered || status == MessageStatus::read) && ports_.autoResendSettled)
                         ports_.autoResendSettled(id);
                     reconcileRows(remote, local, promise, index + 1, updated + 1);
                 });
    };
    // Only a decryption failure takes the detour over the keys, which must be gone before `apply`
    // stores the status and asks for the resend. The conversation id comes from the local row,
    // since the query did not select it from the server.
    if (status != MessageStatus::decryptionFailed) return apply();
    Logger::warning(QStringLiteral("🔑 RECONCILIATION: Recipient could not decrypt message %1 — invalidating keys").arg(id));
    invalidateKeys(receiptText(mine, "conversation_id"), apply);
}

// Without a resend port nothing could be done about a failure, so the server is not asked at all.
// answerFailures relies on this check and calls the port without testing it again.
QFuture<void> StatusReceipts::_reconcileUnansweredDecryptionFailures()
{
    auto promise = receiptPromise();
    QFuture<void> future = promise->future();
    if (userId_.isEmpty() || !ports_.query || !ports_.autoResendAfterDecryptFailure) {
        promise->finish();
        return future;
    }
    // Asked of the server: the failure may concern a row this file holds as
    // "read" or already as "decryption_failed", or not at all.
    const auto query = backend::RestQuery::from(QStringLiteral("messages"))
                           .select(QStringLiteral("id, conversation_id, encryption_metadata"))
                           .eq(QStringLiteral("sender_id"), userId_)
                           .eq(QStringLiteral("status"), MessageStatus::decryptionFailed)
                           .order(QStringLiteral("created_at"), backend::Direction::descending)
                           .limit(kUnansweredFailuresChecked);
    ports_.query(QStringLiteral("reconcile_decryption_failures"), query, 3, 10000, this,
                 [this, promise](const backend::QueryResult& result) {
                     if (!result.success) {
                         Logger::error(QStringLiteral("❌ RECONCILIATION: Failed to fetch unanswered decryption failures: ") + result.error);
                         return promise->finish();
                     }
                     QJsonArray open;
                     for (const QJsonValue& value : result.data.toArray()) {
                         // Answered already: the sender said it cannot seal it again.
                         if (!receiptText(value.toObject(), "id").isEmpty() && !IncomingMessageRow::refusedIn(value.toObject()))
                             open.append(value);
                     }
                     answerFailures(open, promise, 0, 0);
                 });
    return future;
}

// Decides by the stored status. "sending", "sent", "delivered" and "failed" are left alone; a
// message that is not stored, or stored as "decryption_failed", is only sealed again; any other
// status, such as "read", has its keys dropped and the failure stored before the resend.
// `answered` counts just the rows for which a resend was requested.
void StatusReceipts::answerFailures(const QJsonArray& rows, std::shared_ptr<QPromise<void>> promise, int index, int answered)
{
    if (index >= rows.size()) {
        if (answered > 0) Logger::info(QStringLiteral("✅ RECONCILIATION: Answered %1 unanswered decryption failures").arg(answered));
        return promise->finish();
    }
    const QJsonObject row = rows.at(index).toObject();
    const QString id = receiptText(row, "id");
    const QString conversation = receiptText(row, "conversation_id");
    whenDone(MessageQueries(database_).getMessageById(id), this,
             [this, rows, promise, index, answered, id, conversation](QFuture<std::optional<Message>> read) {
        std::optional<Message> local;
        // A read error costs this one row: it is logged, and the loop goes on with the next index
        // and an unchanged count.
        try {
            local = read.result();
        } catch (const std::exception& error) {
            Logger::error(QStringLiteral("❌ RECONCILIATION: Failed: ") + QString::fromUtf8(error.what()));
            return answerFailures(rows, promise, index + 1, answered);
        }
        const QString status = local ? local->status : QString();
        // Still on its way here: the comparison of the newest own messages and the backfill take those.
        static const QStringList kOnTheirWay{MessageStatus::sending, MessageStatus::sent, MessageStatus::delivered,
                                             MessageStatus::failed};
        if (kOnTheirWay.contains(status)) return answerFailures(rows, promise, index + 1, answered);
        // The resend is requested without waiting for its outcome; the next row follows directly.
        const auto next = [this, rows, promise, index, answered, id] {
            ports_.autoResendAfterDecryptFailure(id);
            answerFailures(rows, promise, index + 1, answered + 1);
        };
        // Held here as the failure, or not held: its answer was lost (an attempt
        // under way then, or no file row); another attempt is made, within the three.
        if (!local || status == MessageStatus::decryptionFailed) {
            Logger::warning(QStringLiteral("🔁 RECONCILIATION: Failure report of %1 still unanswered — sealing it again").arg(id));
            return next();
        }
        // The report came while the channel was down, for a message shown read.
        Logger::info(QStringLiteral("📝 RECONCILIATION: Updating %1: %2 → %3").arg(id, status, MessageStatus::decryptionFailed));
        Logger::warning(QStringLiteral("🔑 RECONCILIATION: Recipient could not decrypt message %1 — invalidating keys").arg(id));
        invalidateKeys(conversation, [this, id, next] {
            // The failure is stored before `next` asks for the resend, the same order as for a
            // realtime receipt.
            whenDone(statuses_.updateMessageStatus(id, MessageStatus::decryptionFailed, StatusUpdateSource::reconciliation), this,
                     [next](QFuture<bool>) { next(); });
        });
    });
}

// Looks the other way round from the own messages: here the local status is the truth and the
// server may lag, because an acknowledgement did not arrive. Nothing is changed locally; the
// missing acknowledgements are sent again in one batch.
QFuture<void> StatusReceipts::_reconcileReceivedMessageStatuses()
{
    auto promise = receiptPromise();
    QFuture<void> future = promise->future();
    const QString me = userId_;
    auto local = database_.run([me](ChatDatabaseBase& db) {
        QHash<QString, QString> rows;
        for (const Message& m : db.messages().select(
                 QStringLiteral("WHERE \"sender_id\" != ? AND \"status\" IN ('delivered', 'read') AND \"type\" != 'reaction' "
                                "ORDER BY julianday(\"created_at\") DESC LIMIT 50"),
                 {me}))
            rows.insert(m.id, m.status);
        return rows;
    });
    whenDone(local, this, [this, promise](QFuture<QHash<QString, QString>> read) {
        QHash<QString, QString> rows;
        try {
            rows = read.result();
        } catch (const std::exception& error) {
            Logger::error(QStringLiteral("❌ RECONCILIATION: Failed to reconcile received statuses: ") + QString::fromUtf8(error.what()));
            return promise->finish();
        }
        if (rows.isEmpty() || !ports_.query) {
            Logger::info(QStringLiteral("✅ RECONCILIATION: No received messages needing ACK check"));
            return promise->finish();
        }
        const auto query = backend::RestQuery::from(QStringLiteral("messages"))
                               .select(QStringLiteral("id, status"))
                               .in(QStringLiteral("id"), rows.keys());
        ports_.query(QStringLiteral("reconcile_received_status"), query, 3, 10000, this,
                     [this, rows, promise](const backend::QueryResult& result) {
                         if (!result.success) {
                             Logger::error(QStringLiteral("❌ RECONCILIATION: Failed to fetch received message statuses: ") + result.error);
                             return promise->finish();
                         }
                         QJsonArray payloads;
                         const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
                         for (const QJsonValue& value : result.data.toArray()) {
                             const QJsonObject row = value.toObject();
                             const QString id = receiptText(row, "id");
                             // Answers for ids that were not asked about are ignored, as there is
                             // no local status to compare them with.
                             if (!rows.contains(id)) continue;
                             const QString localStatus = rows.value(id);
                             const QString remote = receiptText(row, "status");
                             // A server status equal to the local one, or further on, needs
                             // nothing. Only a row where the server is behind gets past this test.
                             if (MessageStatus::rank(StatusOrder::reconciliation, remote) >=
                                 MessageStatus::rank(StatusOrder::reconciliation, localStatus))
                                 continue;
                             Logger::info(QStringLiteral("📤 RECONCILIATION: Local ahead for %1: server=%2, local=%3 — re-sending ACK")
                                              .arg(id, remote, localStatus));
                             // The time key is built from the status: "read" gives "read_at" and
                             // "delivered" gives "delivered_at". This works because the select
                             // above admits only these two. The time is that of this
                             // reconciliation, since the local map holds no earlier one.
                             payloads.append(QJsonObject{{"message_id", id}, {"status", localStatus}, {localStatus + QStringLiteral("_at"), now}});
                         }
                         if (payloads.isEmpty() || !ports_.sendStatuses) {
                             Logger::info(QStringLiteral("✅ RECONCILIATION: All received message ACKs in sync"));
                             return promise->finish();
                         }
                         Logger::info(QStringLiteral("📤 RECONCILIATION: Pushing %1 failed ACKs to server").arg(payloads.size()));
                         // The counts in the answer are only logged, with a missing one shown as
                         // 0. Acknowledgements that fail again are not retried here; a later
                         // reconciliation finds them still behind.
                         ports_.sendStatuses(payloads, std::nullopt, this, [promise](const QJsonObject& answer) {
                             const QJsonObject results = answer.value(QStringLiteral("results")).toObject();
                             Logger::info(QStringLiteral("✅ RECONCILIATION: ACK push result — %1 succeeded, %2 failed")
                                              .arg(results.value(QStringLiteral("successful")).toInt())
                                              .arg(results.value(QStringLiteral("failed")).toInt()));
                             promise->finish();
                         });
                     });
    });
    return future;
}

}  // namespace orvo::chat
