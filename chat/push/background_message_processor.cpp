/*
 * Takes the conversations of a wake one after another, sharing one run object between the steps.
 * `makeHandler` wires the receive path's services so that what they would send, show or download
 * is gathered in that run instead. `_processConversations` checks the user, ties the run to the
 * engine and starts `nextConversation`, which empties the gathered lists, makes sure the local
 * chat exists and passes on to `saveParticipants`. The returned future finishes when no
 * conversation is left.
 */
#include "chat/push/background_message_processor.h"
#include "chat/push/background_message_run.h"

#include "chat/push/wake_sync_records.h"
#include "chat/services/chat_current_user.h"
#include "chat/services/database_service.h"
#include "chat/services/delivery_acknowledgment_service.h"
#include "chat/services/incoming_message_handler.h"
#include "chat/services/message_patches.h"
#include "chat/services/message_status_manager.h"
#include "chat/services/status_rpc.h"
#include "chat/transfer/worker_ports.h"
#include "chat/utils/logger.h"

#include <QJsonArray>
#include <QPromise>
#include <QSet>

namespace orvo::chat {


BackgroundMessageProcessor::BackgroundMessageProcessor(ChatDatabase& database, DatabaseService& store,
                                                       QSettings& preferences, BackgroundNotifier& notifier,
                                                       BackgroundProcessingPorts ports, QObject* parent)
    : QObject(parent), database_(database), store_(store), preferences_(preferences), notifier_(notifier), ports_(std::move(ports))
{
}

// Defined here because the header only forward-declares the engine, and `unique_ptr` needs the
// full type to delete it.
BackgroundMessageProcessor::~BackgroundMessageProcessor() = default;

void BackgroundMessageProcessor::makeHandler(const QString& me)
{
    // The engine's services are built for one user, so it is reused while the same user is signed
    // in and rebuilt for another.
    if (engine_ && engine_->user.currentUserId() == me) return;
    engine_.reset();
    auto engine = std::make_unique<Engine>(me);
    // The callbacks below end up inside objects the engine owns, so they hold it by plain pointer;
    // an owning pointer would form a cycle and never free it.
    Engine* e = engine.get();
    // Every acknowledgement of the run joins its one batch.
    StatusBatchSender gather = [e](const QJsonArray& payloads, const std::optional<QSet<QString>>&, QObject*,
                                   StatusBatchAnswer done) {
        // The engine outlives its runs and refers to the run weakly. Once the run is gone,
        // payloads are dropped but the sender still gets its answer.
        const std::shared_ptr<Run> run = e->run.lock();
        for (const QJsonValue& value : payloads) {
            const QJsonObject p = value.toObject();
            const QString id = p.value(QStringLiteral("message_id")).toString();
            if (!run || id.isEmpty()) continue;
            // Sorts ids by status and keeps each once: "delivered" twice for a and
            // "decryption_failed" for b leave a in one list and b in the other. Other statuses are
            // ignored.
            if (p.value(QStringLiteral("status")) == QLatin1String("decryption_failed")) {
                if (!run->undecryptable.contains(id)) run->undecryptable << id;
            } else if (p.value(QStringLiteral("status")) == QLatin1String("delivered") && !run->delivered.contains(id)) {
                run->delivered << id;
            }
        }
        // Success is reported at once, although the ids have only been gathered and nothing has
        // been sent yet.
        done(QJsonObject{{QStringLiteral("success"), true}});
    };
    // Order matters: the status manager takes the acknowledgement service by reference, and the
    // handler further down takes the status manager.
    engine->acknowledgments = std::make_unique<DeliveryAcknowledgmentService>(database_, engine->user, gather);
    engine->statuses = std::make_unique<MessageStatusManager>(database_, *engine->acknowledgments, nullptr, engine->user);
    // Changes a copy, so the ports given to the constructor stay intact for the next engine.
    IncomingMessagePorts ports = ports_.incoming;
    ports.sendStatuses = gather;
    ports.isSyncing = [] { return false; };
    // Nothing is stored for a body this worker cannot read; the server learns "decryption_failed".
    ports.keepUndecryptable = false;
    // Only queues the download and answers with the message's own id, so media does not hold up
    // the messages.
    ports.startDownload = [e](const IncomingDownload& download) -> std::optional<QString> {
        if (const std::shared_ptr<Run> run = e->run.lock()) run->downloads << download;
        return download.messageId;
    };
    ports.announceMany = nullptr;  // each message is matched to its entry here
    ports.announce = [e](const QJsonObject& message) {
        const std::shared_ptr<Run> run = e->run.lock();
        if (!run) return;
        const QString id = message.value(QStringLiteral("id")).toString();
        const QString conversation = message.value(QStringLiteral("conversation_id")).toString();
        // Finds the fetched row with this id and keeps its fields for the notification, but takes
        // type and content from the announced message. Without a matching row no result is added,
        // yet the main worker is still signalled below.
        for (const QJsonValue& value : run->entry().messages) {
            QJsonObject row = value.toObject();
            if (row.value(QStringLiteral("id")).toString() != id) continue;
            QVariantMap result = row.toVariantMap();
            result.insert(QStringLiteral("type"), message.value(QStringLiteral("message_type")).toString());
            result.insert(QStringLiteral("content"), message.value(QStringLiteral("content")).toString());
            run->results << result;
            break;
        }
        if (WorkerPorts::post(QString::fromLatin1(WorkerPorts::kBgWritesMain),
                              {{QStringLiteral("event"), QStringLiteral("inserted")},
                               {QStringLiteral("convId"), conversation},
                               {QStringLiteral("msgId"), id}}))
            Logger::info(QStringLiteral("BG_WRITE_PORT: main worker signalled for ") + id.left(8));
    };
    // A reaction to one of the user's messages: its notification joins the run's list.
    ports.notify = [e](const IncomingNotification& n) -> std::optional<qint64> {
        const std::shared_ptr<Run> run = e->run.lock();
        if (!run) return std::nullopt;
        for (const QJsonValue& value : run->entry().messages) {
            const QJsonObject row = value.toObject();
            // Only a reaction's own notification; a message's is built from what was stored.
            if (row.value(QStringLiteral("id")).toString() != n.messageId ||
                IncomingMessageRow::read(row).kind != QLatin1String("reaction"))
                continue;
            run->results << QVariantMap{{QStringLiteral("id"), n.messageId},
                                        {QStringLiteral("type"), QStringLiteral("reaction")},
                                        {QStringLiteral("message_type"), QStringLiteral("reaction")},
                                        {QStringLiteral("content"), n.body},
                                        {QStringLiteral("sender_id"), n.senderId},
                                        {QStringLiteral("created_at"), row.value(QStringLiteral("created_at")).toString()},
                                        {QStringLiteral("parent_message_id"),
                                         row.value(QStringLiteral("reply_to_message_id")).toString()}};
        }
        // No notification id is returned, because nothing has been shown yet; the entry only waits
        // in the run's results.
        return std::nullopt;
    };
    engine->handler = std::make_unique<IncomingMessageHandler>(database_, *engine->statuses, me, std::move(ports));
    engine_ = std::move(engine);
}

QFuture<void> BackgroundMessageProcessor::_processConversations(const QList<WakeConversation>& conversations,
                                                                bool editWake, const QString& senderName)
{
    auto run = std::make_shared<Run>();
    run->promise->start();
    QFuture<void> future = run->promise->future();
    // An unset port, no user and an empty id are treated alike. The failure reaches the caller
    // through the future, not as a throw.
    const std::optional<QString> me = ports_.signedInUser ? ports_.signedInUser() : std::nullopt;
    if (!me || me->isEmpty()) {
        run->promise->setException(std::make_exception_ptr(std::runtime_error("No authenticated user found")));
        run->promise->finish();
        return future;
    }
    run->conversations = conversations;
    run->editWake = editWake;
    run->senderName = senderName;
    run->me = *me;
    makeHandler(*me);
    // Set after `makeHandler`, which may have replaced the engine. The link is weak, so it is the
    // callbacks of the steps that keep the run alive.
    engine_->run = run;
    nextConversation(run);
    return future;
}

void BackgroundMessageProcessor::nextConversation(const RunPtr& run)
{
    // Stepping past the last entry finishes the promise, and with it the caller's future.
    if (++run->index >= run->conversations.size()) return run->promise->finish();
    const WakeConversation& entry = run->entry();
    // Everything gathered belongs to one conversation; without this reset its results and ids
    // would be handled again with the next.
    run->snapshot.clear();
    run->seen.clear();
    run->message = 0;
    run->results.clear();
    run->delivered.clear();
    run->undecryptable.clear();
    run->downloads.clear();
    Logger::info(QStringLiteral("Processing conversation: %1 (%2) with %3 messages")
                     .arg(entry.name.isEmpty() ? run->senderName : entry.name, entry.id).arg(entry.messages.size()));
    // The first sender who is not the user: senders me, u2, u3 give u2. It stays unset when the
    // user wrote all the messages.
    std::optional<QString> peer;
    for (const QJsonValue& m : entry.messages) {
        const QString sender = m.toObject().value(QStringLiteral("sender_id")).toString();
        if (!sender.isEmpty() && sender != run->me) {
            peer = sender;
            break;
        }
    }
    // The continuation takes the future rather than the chat, so it runs after a failure too. With
    // `this` as context it runs on this object's thread.
    store_.getOrCreateChatForConversation(entry.id, run->me, ChatEnsureOptions{false, peer})
        .then(this, [this, run](QFuture<Chat> done) {
            try {
                // Does not block, as the future has already finished; it is called to rethrow a
                // stored exception. A failure is only logged, and the conversation goes on.
                done.waitForFinished();
                Logger::info(QStringLiteral("Local chat created/verified for conversation: ") + run->entry().id);
            } catch (const std::exception& error) {
                Logger::warning(QStringLiteral("Local chat not made for %1: %2").arg(run->entry().id, QString::fromUtf8(error.what())));
            }
            saveParticipants(run);
        });
}

}  // namespace orvo::chat
