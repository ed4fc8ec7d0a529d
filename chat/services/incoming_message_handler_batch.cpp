// The receive path's batch for a page of the sync: one read of which rows are
// stored, one decryption pass, one transaction for the new rows, one status
// call and one avatar sync per sender for their acknowledgements.
#include "chat/services/incoming_message_handler.h"

#include "chat/database/chat_database.h"
#include "chat/services/database_service.h"
#include "chat/services/message_status_manager.h"
#include "chat/services/status_continuation.h"
#include "chat/utils/logger.h"

#include <QJsonDocument>

#include <algorithm>

namespace orvo::chat {

namespace {

constexpr qsizetype kAckSlice = 100;

// A sealed text and whose keys open it.
QString sealedKey(const IncomingDecryption& r)
{
    return r.data.encrypted + QLatin1Char('|') + r.data.iv + QLatin1Char('|') + r.conversationId + QLatin1Char('|') +
           r.senderId + QLatin1Char('|') + (r.epoch ? QString::number(*r.epoch) : QString());
}

}  // namespace

struct IncomingMessageHandler::BatchEnd {
    std::shared_ptr<QPromise<bool>> promise = std::make_shared<QPromise<bool>>();
    int running = 0;
    bool stored = true;
    QStringList ids;
    QJsonArray payload;
    QSet<QString> groups;
    QStringList senders;
    QList<std::pair<qsizetype, IncomingNotification>> notifications;
};

void IncomingMessageHandler::beginSyncBatch()
{
    // Those of a run that ended before it sent them.
    sendBatchAcknowledgements();
    batch_ = SyncBatch{};
    batch_.open = true;
}

void IncomingMessageHandler::openAhead(const QJsonArray& rows, std::function<void(const QSet<QString>& stored)> done)
{
    QStringList ids;
    for (const QJsonValue& value : rows)
        if (const QJsonValue id = value.toObject().value(QStringLiteral("id")); id.isString()) ids << id.toString();
    const auto read = database_.run([ids](ChatDatabaseBase& db) {
        QSet<QString> stored;
        for (const QString& id : ids)
            if (db.messages().findByKey(id)) stored.insert(id);
        return stored;
    });
    whenDone(read, this, [this, rows, ids, done](QFuture<QSet<QString>> answered) {
        QSet<QString> stored;
        try {
            stored = answered.result();
        } catch (const std::exception& error) {
            // Each row then looks itself up.
            Logger::warning(QStringLiteral("SYNC: stored-rows read failed: ") + QString::fromUtf8(error.what()));
            return done({});
        }
        if (!batch_.open) return done(stored);
        for (const QString& id : ids)
            if (!stored.contains(id)) batch_.absent.insert(id);
        QList<IncomingDecryption> requests;
        for (const QJsonValue& value : rows) {
            IncomingMessageRow row;
            try {
                row = IncomingMessageRow::read(value.toObject());
            } catch (const std::exception&) {
                continue;  // the row's own pass reports it
            }
            if (stored.contains(row.id) || row.senderId == userId_) continue;
            if (row.hasCipher()) requests.append({row.body(), row.conversationId, row.senderId, row.epoch});
            if (const std::optional<EncryptedData> preview = row.replyPreview())
                requests.append({*preview, row.conversationId, row.senderId, row.epoch});
            if (const std::optional<EncryptedData> name = row.sealedFilename())
                requests.append({*name, row.conversationId, row.senderId, row.epoch});
        }
        if (requests.isEmpty() || !ports_.decryptMany) return done(stored);
        ports_.decryptMany(requests, this, [this, requests, stored, done](const QList<CryptoOutcome<QString>>& outcomes) {
            // A body not opened here takes the one-row road, with its retries and reports.
            for (qsizetype i = 0; batch_.open && i < std::min(requests.size(), outcomes.size()); ++i)
                if (outcomes.at(i).ok()) batch_.opened.insert(sealedKey(requests.at(i)), *outcomes.at(i).value);
            Logger::info(QStringLiteral("🔐 SYNC: %1 of %2 sealed texts opened in one pass")
                             .arg(batch_.opened.size()).arg(requests.size()));
            done(stored);
        });
    });
}

std::optional<QString> IncomingMessageHandler::openedAhead(const IncomingDecryption& request) const
{
    if (!batch_.open) return std::nullopt;
    const auto found = batch_.opened.constFind(sealedKey(request));
    if (found == batch_.opened.constEnd()) return std::nullopt;
    return *found;
}

void IncomingMessageHandler::park(const JobPtr& job, const ChatMessage& message)
{
    // The id stays in the processing set until stored, so the live road leaves it to this one.
    job->message = message;
    job->released = true;
    batch_.parked.append(job);
    batch_.parkedIds.insert(job->id);
    job->promise->finish();
}

QFuture<bool> IncomingMessageHandler::endSyncBatch()
{
    const QList<JobPtr> parked = batch_.parked;
    batch_ = SyncBatch{};
    auto end = std::make_shared<BatchEnd>();
    end->promise->start();
    QFuture<bool> future = end->promise->future();
    // Held by the store step until every stored row has been notified.
    end->running = 1;
    if (parked.isEmpty()) {
        endOfBatchJob(end);
        return future;
    }
    QList<DatabaseService::NewMessage> messages;
    for (const JobPtr& job : parked) messages.append({*job->message, job->createdAt});
    whenDone(store_->insertMessagesIfNew(messages), this, [this, end, parked](QFuture<QList<bool>> done) {
        QList<bool> stored;
        try {
            stored = done.result();
        } catch (const std::exception& error) {
            Logger::error(QStringLiteral("❌ SYNC: storing %1 messages failed: %2").arg(parked.size()).arg(QString::fromUtf8(error.what())));
            end->stored = false;
        }
        for (qsizetype i = 0; i < parked.size(); ++i) {
            const JobPtr& job = parked.at(i);
            _processingMessageIds.remove(job->id);
            job->held = false;
            // Another road stored it first: that road notified and acknowledged.
            if (i >= stored.size() || !stored.at(i)) {
                finish(job);
                continue;
            }
            Logger::info(QStringLiteral("✅ Message saved to DB: ") + job->id);
            if (ports_.announce) {
                QJsonObject announced = job->message->toJson();
                announced.insert(QStringLiteral("id"), job->id);
                ports_.announce(announced);
            }
            job->batchEnd = end;
            job->batchIndex = i;
            ++end->running;
            afterInsert(job);
        }
        endOfBatchJob(end);
    });
    return future;
}

void IncomingMessageHandler::sendBatchAcknowledgements()
{
    const PendingAcks acks = std::exchange(pendingAcks_, {});
    const qsizetype count = acks.ids.size();
    // In calls of at most a hundred, as the acknowledgement batches go.
    for (qsizetype from = 0; ports_.sendStatuses && from < count; from += kAckSlice) {
        QJsonArray slice;
        QSet<QString> groups;
        for (qsizetype i = from; i < std::min<qsizetype>(count, from + kAckSlice); ++i) {
            slice.append(acks.payload.at(i));
            if (acks.groups.contains(acks.ids.at(i))) groups.insert(acks.ids.at(i));
        }
        const int size = int(slice.size());
        ports_.sendStatuses(slice, groups, this, [size](const QJsonObject& answer) {
            if (answer.value(QStringLiteral("success")) != QJsonValue(true))
                Logger::error(QStringLiteral("❌ DELIVERY ACK: Server ack failed for %1 messages: %2")
                                  .arg(size).arg(QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact))));
        });
    }
    if (count > 0) Logger::info(QStringLiteral("📬 DELIVERY ACK: Sent for %1 messages in one batch").arg(count));
}

void IncomingMessageHandler::gatherAcknowledgement(const JobPtr& job)
{
    BatchEnd& end = *job->batchEnd;
    if (!end.senders.contains(job->row.senderId)) end.senders << job->row.senderId;
    // A locked message is never acknowledged "delivered".
    if (job->locked) return;
    end.ids << job->id;
    end.payload.append(QJsonObject{{QStringLiteral("message_id"), job->id}, {QStringLiteral("status"), QStringLiteral("delivered")}});
    if (job->row.epoch) end.groups.insert(job->id);
}

void IncomingMessageHandler::gatherNotification(const JobPtr& job, const IncomingNotification& notification)
{
    job->batchEnd->notifications.append({job->batchIndex, notification});
}

void IncomingMessageHandler::endOfBatchJob(const std::shared_ptr<BatchEnd>& end)
{
    if (--end->running > 0) return;
    // In the page's order, whichever answered first.
    std::stable_sort(end->notifications.begin(), end->notifications.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<IncomingNotification> notifications;
    for (const auto& [index, n] : end->notifications) notifications.append(n);
    if (!notifications.isEmpty() && ports_.notifyMany) ports_.notifyMany(notifications);
    else if (ports_.notify)
        for (const IncomingNotification& n : notifications) (void)ports_.notify(n);
    if (ports_.syncAvatar)
        for (const QString& sender : end->senders) ports_.syncAvatar(sender);
    const int count = int(end->ids.size());
    if (count > 0) {
        whenDone(statuses_.markDeliveredFromSync(end->ids, QDateTime::currentDateTimeUtc()), this, [count](QFuture<int> done) {
            try {
                Logger::info(QStringLiteral("📬 DELIVERY ACK: %1 of %2 stored delivered").arg(done.result()).arg(count));
            } catch (const std::exception& error) {
                Logger::error(QStringLiteral("❌ DELIVERY ACK: Local status update failed for %1 messages: %2")
                                  .arg(count).arg(QString::fromUtf8(error.what())));
            }
        });
    }
    // The status call waits for sendBatchAcknowledgements: the run's reads go first.
    for (qsizetype i = 0; i < count; ++i) {
        pendingAcks_.payload.append(end->payload.at(i));
        pendingAcks_.ids << end->ids.at(i);
        if (end->groups.contains(end->ids.at(i))) pendingAcks_.groups.insert(end->ids.at(i));
    }
    end->promise->addResult(end->stored);
    end->promise->finish();
}

}  // namespace orvo::chat
