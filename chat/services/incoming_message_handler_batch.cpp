// The receive path's batch for a page of the sync: one read of which rows are
// stored, one decryption pass, the new rows stored in slices (each one task
// that also reads what their notifications name) while the later rows are
// handled, one status call and one avatar sync per sender for their
// acknowledgements.
#include "chat/services/incoming_message_handler.h"

#include "chat/database/chat_database.h"
#include "chat/database/chat_queries.h"
#include "chat/services/database_service.h"
#include "chat/services/message_status_manager.h"
#include "chat/services/status_continuation.h"
#include "chat/utils/logger.h"

#include <QDateTime>
#include <QJsonDocument>

#include <algorithm>

namespace orvo::chat {

namespace {

constexpr qsizetype kAckSlice = 100;
// Rows stored in one transaction while the page's later rows are handled;
// those handled while a slice is being stored go together in the next one.
constexpr qsizetype kStoreSlice = 50;
// Sealed texts sent to be opened together while the page's later rows are read.
constexpr qsizetype kOpenedTogether = 50;

// The same sealed text opened by the same keys.
bool sameSealed(const IncomingDecryption& a, const IncomingDecryption& b)
{
    return a.data.encrypted == b.data.encrypted && a.data.iv == b.data.iv && a.conversationId == b.conversationId &&
           a.senderId == b.senderId && a.epoch == b.epoch;
}

}  // namespace

// The reads ahead of a page's rows: which are stored, and their bodies opened.
struct IncomingMessageHandler::OpenAheadPass {
    std::optional<QSet<QString>> stored;
    int opening = 0;         // parts of the bodies asked and not answered
    bool allAsked = false;   // every row read and its part asked
    qsizetype asked = 0;
    qsizetype opened = 0;
    std::function<void(const QSet<QString>&)> done;

    // Once, when the stored rows are known and every body part has answered.
    void finishIfBoth()
    {
        if (stored && allAsked && opening == 0 && done) std::exchange(done, {})(*stored);
    }
};

struct IncomingMessageHandler::BatchEnd {
    std::shared_ptr<QPromise<bool>> promise = std::make_shared<QPromise<bool>>();
    int running = 1;  // the batch's own hold, released by endSyncBatch
    int storing = 0;  // slices whose store has not answered
    // The last slice's store: done on the chat file's thread before its answer
    // reaches this one, which hears it only between rows.
    QFuture<DatabaseService::StoredPage> lastStore;
    bool ended = false;
    bool stored = true;
    std::function<void(bool)> onStored;
    qsizetype parked = 0;  // rows handed to the store so far: the next slice's first place
    std::shared_ptr<bool> halted = std::make_shared<bool>(false);  // a slice's store failed: later ones store nothing
    QStringList ids;  // acknowledged "delivered"
    QSet<QString> groups;
    QStringList senders;
    QList<std::pair<qsizetype, IncomingNotification>> notifications;

    // Once the batch ended and every slice answered.
    void storedIfLast()
    {
        if (ended && storing == 0 && onStored) std::exchange(onStored, {})(stored);
    }
};

void IncomingMessageHandler::beginSyncBatch()
{
    // Those of a run that ended before it sent them.
    sendBatchAcknowledgements();
    batch_ = SyncBatch{};
    batch_.open = true;
    batch_.end = std::make_shared<BatchEnd>();
    batch_.end->promise->start();
}

void IncomingMessageHandler::openAhead(const QJsonArray& rows, std::function<void(const QSet<QString>& stored)> done)
{
    auto pass = std::make_shared<OpenAheadPass>();
    pass->done = std::move(done);
    // Asked first: it needs only the ids, and the database's worker answers it
    // while the rows are read and their bodies opened.
    readKnown(rows, pass);
    // A stored row's body is rarely in a page, and opening it costs less than
    // waiting. The bodies go in parts as the rows are read: the first parts are
    // opened while the later rows are still read, and the last part is small.
    QList<IncomingDecryption> requests;
    for (const QJsonValue& value : rows) {
        IncomingMessageRow row;
        try {
            row = IncomingMessageRow::read(value.toObject());
        } catch (const std::exception&) {
            continue;  // the row's own pass reports it
        }
        if (row.senderId == userId_) continue;
        if (batch_.open) batch_.rows.insert(row.id, row);
        if (row.hasCipher()) requests.append({row.body(), row.conversationId, row.senderId, row.epoch});
        if (const std::optional<EncryptedData> preview = row.replyPreview())
            requests.append({*preview, row.conversationId, row.senderId, row.epoch});
        if (const std::optional<EncryptedData> name = row.sealedFilename())
            requests.append({*name, row.conversationId, row.senderId, row.epoch});
        if (requests.size() >= kOpenedTogether) openBodies(std::exchange(requests, {}), pass);
    }
    openBodies(requests, pass);
    pass->allAsked = true;
    pass->finishIfBoth();
}

void IncomingMessageHandler::openBodies(const QList<IncomingDecryption>& requests, const std::shared_ptr<OpenAheadPass>& pass)
{
    if (requests.isEmpty() || !ports_.decryptMany) return;
    ++pass->opening;
    pass->asked += requests.size();
    ports_.decryptMany(requests, this, [this, requests, pass](const QList<CryptoOutcome<QString>>& outcomes) {
        // A body not opened here takes the one-row road, with its retries and reports.
        for (qsizetype i = 0; batch_.open && i < std::min(requests.size(), outcomes.size()); ++i)
            if (outcomes.at(i).ok()) {
                batch_.opened.insert(requests.at(i).data.encrypted, {requests.at(i), *outcomes.at(i).value});
                ++pass->opened;
            }
        --pass->opening;
        if (pass->allAsked && pass->opening == 0)
            Logger::info(QStringLiteral("🔐 SYNC: %1 of %2 sealed texts opened ahead").arg(pass->opened).arg(pass->asked));
        pass->finishIfBoth();
    });
}

void IncomingMessageHandler::readKnown(const QJsonArray& rows, const std::shared_ptr<OpenAheadPass>& pass)
{
    struct Known {
        QSet<QString> stored;
        QSet<QString> wholeChats;  // "conversation|sender", as ensureChat keys them
        QSet<QString> senders;
    };
    // Which are stored, and the chats and senders the page's rows name, in one
    // read: each row would otherwise wait for two reads of its own on the database's worker.
    QStringList ids;
    QSet<std::pair<QString, QString>> chatsOfSenders;
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        const QJsonValue id = row.value(QStringLiteral("id"));
        if (!id.isString()) continue;
        ids << id.toString();
        const QJsonValue conversation = row.value(QStringLiteral("conversation_id"));
        const QJsonValue sender = row.value(QStringLiteral("sender_id"));
        if (conversation.isString() && sender.isString() && sender.toString() != userId_)
            chatsOfSenders.insert({conversation.toString(), sender.toString()});
    }
    const auto read = database_.run([ids, chatsOfSenders](ChatDatabaseBase& db) {
        Known known;
        const auto stored = db.connection().query(
            "SELECT \"id\" FROM \"messages\" WHERE \"id\" IN (SELECT value FROM json_each(?))", {ChatQueries::idListText(ids)});
        for (const sql::ResultRow& row : stored) known.stored.insert(row.find(QStringLiteral("id"))->text());
        QHash<QString, std::optional<Chat>> chats;
        for (const auto& [conversation, sender] : chatsOfSenders) {
            auto chat = chats.find(conversation);
            if (chat == chats.end()) chat = chats.insert(conversation, db.chats().findByKey(conversation));
            if (wholeFor(*chat, sender)) known.wholeChats.insert(conversation + QLatin1Char('|') + sender);
            if (!known.senders.contains(sender) && db.users().findByKey(sender)) known.senders.insert(sender);
        }
        return known;
    });
    whenDone(read, this, [this, ids, pass](QFuture<Known> answered) {
        Known known;
        try {
            known = answered.result();
        } catch (const std::exception& error) {
            // Each row then looks itself up.
            Logger::warning(QStringLiteral("SYNC: stored-rows read failed: ") + QString::fromUtf8(error.what()));
            pass->stored = QSet<QString>();
            return pass->finishIfBoth();
        }
        pass->stored = known.stored;
        if (batch_.open) {
            for (const QString& id : ids)
                if (!pass->stored->contains(id)) batch_.absent.insert(id);
            batch_.wholeChats.unite(known.wholeChats);
            batch_.knownSenders.unite(known.senders);
        }
        pass->finishIfBoth();
    });
}

std::optional<QString> IncomingMessageHandler::openedAhead(const IncomingDecryption& request) const
{
    if (!batch_.open) return std::nullopt;
    for (auto [at, end] = batch_.opened.equal_range(request.data.encrypted); at != end; ++at)
        if (sameSealed(at->request, request)) return at->text;
    return std::nullopt;
}

void IncomingMessageHandler::park(const JobPtr& job, const ChatMessage& message)
{
    // The id stays in the processing set until stored, so the live road leaves it to this one.
    job->message = message;
    job->released = true;
    batch_.parked.append(job);
    batch_.parkedIds.insert(job->id);
    job->promise->finish();
    // A full slice is stored while the page's later rows are handled, one at a
    // time: each commit costs about as much as storing a slice's rows. The next
    // goes once the chat file stored the last, not once this thread heard it,
    // which a page handled in one pass hears only after its last row.
    const bool fileIdle = batch_.end->storing == 0 || batch_.end->lastStore.isFinished();
    if (batch_.parked.size() >= kStoreSlice && fileIdle) storeParked(batch_.end, std::exchange(batch_.parked, {}));
}

QFuture<bool> IncomingMessageHandler::endSyncBatch(std::function<void(bool stored)> stored)
{
    std::shared_ptr<BatchEnd> end = batch_.end;
    if (!end) {
        end = std::make_shared<BatchEnd>();
        end->promise->start();
    }
    const QList<JobPtr> parked = batch_.parked;
    batch_ = SyncBatch{};
    QFuture<bool> future = end->promise->future();
    end->ended = true;
    end->onStored = std::move(stored);
    if (!parked.isEmpty()) storeParked(end, parked);
    end->storedIfLast();
    endOfBatchJob(end);
    return future;
}

void IncomingMessageHandler::storeParked(const std::shared_ptr<BatchEnd>& end, const QList<JobPtr>& parked)
{
    // Held until every stored row of the slice has been notified.
    ++end->running;
    ++end->storing;
    const qsizetype first = std::exchange(end->parked, end->parked + parked.size());
    QList<DatabaseService::NewMessage> messages;
    QStringList named;
    for (const JobPtr& job : parked) {
        messages.append({*job->message, job->createdAt});
        named += notificationNameIds(job);
    }
    end->lastStore = store_->insertMessagesIfNew(messages, named, end->halted);
    whenDone(end->lastStore, this, [this, end, parked, first](QFuture<DatabaseService::StoredPage> done) {
        DatabaseService::StoredPage page;
        try {
            page = done.result();
        } catch (const std::exception& error) {
            Logger::error(QStringLiteral("❌ SYNC: storing %1 messages failed: %2").arg(parked.size()).arg(QString::fromUtf8(error.what())));
            end->stored = false;
        }
        --end->storing;
        end->storedIfLast();
        // Those handled meanwhile go now, unless the page's end stores them.
        const bool fileIdle = end->storing == 0 || end->lastStore.isFinished();
        if (batch_.open && batch_.end == end && batch_.parked.size() >= kStoreSlice && fileIdle)
            storeParked(end, std::exchange(batch_.parked, {}));
        const NotificationNames names = NotificationNames::of(page.users);
        QList<std::pair<QString, ChatMessage>> announced;
        int saved = 0;
        for (qsizetype i = 0; i < parked.size(); ++i) {
            const JobPtr& job = parked.at(i);
            _processingMessageIds.remove(job->id);
            job->held = false;
            // Another road stored it first (that road notified and acknowledged it), or
            // an earlier slice failed and the next run reads it again.
            if (i >= page.stored.size() || !page.stored.at(i)) {
                finish(job);
                continue;
            }
            ++saved;
            if (ports_.announceMany) announced.append({job->id, *job->message});
            else if (ports_.announce) {
                QJsonObject message = job->message->toJson();
                message.insert(QStringLiteral("id"), job->id);
                ports_.announce(message);
            }
            job->batchEnd = end;
            job->batchIndex = first + i;
            ++end->running;
            // A locked one first takes its sticky status, on its own.
            if (job->locked) afterInsert(job);
            else notifyFromPage(job, page.mutedChats, names);
        }
        if (!announced.isEmpty()) ports_.announceMany(announced);
        if (saved > 0) Logger::info(QStringLiteral("✅ SYNC: %1 of %2 messages saved to DB in one transaction").arg(saved).arg(parked.size()));
        endOfBatchJob(end);
    });
}

void IncomingMessageHandler::sendBatchAcknowledgements(std::function<void()> answered)
{
    const PendingAcks acks = std::exchange(pendingAcks_, {});
    const qsizetype count = acks.ids.size();
    const auto left = std::make_shared<qsizetype>(ports_.sendStatuses ? (count + kAckSlice - 1) / kAckSlice : 0);
    if (*left == 0 && answered) answered();
    // In calls of at most a hundred, as the acknowledgement batches go.
    for (qsizetype from = 0; ports_.sendStatuses && from < count; from += kAckSlice) {
        QJsonArray slice;
        QSet<QString> groups;
        for (qsizetype i = from; i < std::min<qsizetype>(count, from + kAckSlice); ++i) {
            const QString& id = acks.ids.at(i);
            const auto again = acks.again.constFind(i);
            slice.append(again != acks.again.constEnd()
                             ? *again
                             : QJsonObject{{QStringLiteral("message_id"), id}, {QStringLiteral("status"), QStringLiteral("delivered")}});
            if (acks.groups.contains(id)) groups.insert(id);
        }
        const int size = int(slice.size());
        ports_.sendStatuses(slice, groups, this, [size, left, answered](const QJsonObject& answer) {
            if (answer.value(QStringLiteral("success")) != QJsonValue(true))
                Logger::error(QStringLiteral("❌ DELIVERY ACK: Server ack failed for %1 messages: %2")
                                  .arg(size).arg(QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact))));
            if (--*left == 0 && answered) answered();
        });
    }
    if (count > 0) Logger::info(QStringLiteral("📬 DELIVERY ACK: Sent for %1 messages in one batch").arg(count));
}

void IncomingMessageHandler::acknowledgeAgain(const QString& messageId, const QString& status, bool group)
{
    if (pendingAcks_.ids.contains(messageId)) return;
    QJsonObject payload{{QStringLiteral("message_id"), messageId}, {QStringLiteral("status"), status}};
    if (status == QLatin1String("read"))
        payload.insert(QStringLiteral("read_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    pendingAcks_.again.insert(pendingAcks_.ids.size(), payload);
    pendingAcks_.ids << messageId;
    if (group) pendingAcks_.groups.insert(messageId);
}

void IncomingMessageHandler::gatherAcknowledgement(const JobPtr& job)
{
    BatchEnd& end = *job->batchEnd;
    if (!end.senders.contains(job->row.senderId)) end.senders << job->row.senderId;
    // A locked message is never acknowledged "delivered".
    if (job->locked) return;
    end.ids << job->id;
    if (job->row.epoch) end.groups.insert(job->id);
}

void IncomingMessageHandler::gatherNotification(const JobPtr& job, const IncomingNotification& notification)
{
    job->batchEnd->notifications.append({job->batchIndex, notification});
}

void IncomingMessageHandler::endOfBatchJob(const std::shared_ptr<BatchEnd>& end)
{
    if (--end->running > 0) return;
    // The rows were stored "delivered"; only the server still has to hear it,
    // and its call waits for sendBatchAcknowledgements: the run's reads go first.
    pendingAcks_.ids += end->ids;
    pendingAcks_.groups.unite(end->groups);
    end->promise->addResult(end->stored);
    end->promise->finish();
    // In the page's order, whichever answered first; shown just after the
    // batch answered, as recording them writes the preferences file, which
    // the run's next requests need not wait for.
    std::stable_sort(end->notifications.begin(), end->notifications.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<IncomingNotification> notifications;
    for (const auto& [index, n] : end->notifications) notifications.append(n);
    QMetaObject::invokeMethod(this, [this, notifications, senders = end->senders] {
        if (!notifications.isEmpty() && ports_.notifyMany) ports_.notifyMany(notifications);
        else if (ports_.notify)
            for (const IncomingNotification& n : notifications) (void)ports_.notify(n);
        if (ports_.syncAvatar)
            for (const QString& sender : senders) ports_.syncAvatar(sender);
    }, Qt::QueuedConnection);
}

}  // namespace orvo::chat
