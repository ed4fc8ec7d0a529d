/*
 * Keeps one signed-in user's live message feed running and passes what it hears to the hooks it
 * was given. initialize() connects the socket and listens on the background-write port. Once
 * pending messages are recovered, it has the ChannelKeeper open the channel and starts the
 * reconciliation, sync and retry work. The keeper decides when a channel is opened, closed or
 * rebuilt and calls back through its Port; each open carries a generation number, by which a late
 * status of a replaced channel is told apart. Rows missed while no channel was live are fetched by
 * a backfill after the join. disposed_ ends it all: later callbacks see it and do nothing more.
 */
#include "chat/services/message_service.h"

#include "backend/client/realtime_channel.h"
#include "backend/client/realtime_client.h"
#include "chat/database/chat_database.h"
#include "chat/services/database_service.h"
#include "chat/services/delivery_acknowledgment_service.h"
#include "chat/services/future_failure.h"
#include "chat/services/message_status_manager.h"
#include "chat/services/status_continuation.h"
#include "chat/services/status_retry_queue_service.h"
#include "chat/transfer/worker_ports.h"
#include "chat/utils/logger.h"

#include <QPromise>

#include <cmath>
#include <limits>
#include <utility>

namespace orvo::chat {

namespace {

QString serviceText(const char* text) { return QString::fromUtf8(text); }

KeptChannelStatus kept(backend::ChannelStatus status)
{
    // With no default label, the compiler can warn when a new enumerator is missing here. A value
    // outside the four falls through to the last return and counts as closed.
    switch (status) {
    case backend::ChannelStatus::subscribed: return KeptChannelStatus::subscribed;
    case backend::ChannelStatus::channelError: return KeptChannelStatus::channelError;
    case backend::ChannelStatus::timedOut: return KeptChannelStatus::timedOut;
    case backend::ChannelStatus::closed: return KeptChannelStatus::closed;
    }
    return KeptChannelStatus::closed;
}

// Log lines show message ids by their first 8 characters.
QString shortId(const QString& id)
{
    if (id.isEmpty()) return serviceText("-");
    return id.size() >= 8 ? id.left(8) : id;
}

}  // namespace

// Takes the epoch only as a JSON number and drops its fraction: 3.7 gives 3, while the string "3"
// or an empty conversation id gives none.
std::optional<GroupEpochInsert> GroupEpochInsert::fromRecord(const QJsonObject& record)
{
    const QJsonValue conversation = record.value(QStringLiteral("conversation_id"));
    const QJsonValue epoch = record.value(QStringLiteral("epoch"));
    if (!conversation.isString() || conversation.toString().isEmpty() || !epoch.isDouble()) return std::nullopt;
    // Written by any member of the group: an epoch no int holds is no epoch.
    const double value = std::trunc(epoch.toDouble());
    // Checked before the cast, since converting a double that no int can hold is undefined
    // behaviour. 2147483647 passes and 2147483648 is refused; so is -2147483648, because the bound
    // is on the absolute value.
    if (!std::isfinite(value) || std::fabs(value) > double(std::numeric_limits<int>::max())) return std::nullopt;
    return GroupEpochInsert{conversation.toString(), int(value)};
}

// An empty user id becomes nullopt for the services built here, while settings_.userId stays empty
// and is what initialize() and quickRefreshSubscription() test.
MessageService::MessageService(ChatDatabase& database, StatusBatchSender sendStatuses, MessageServiceSettings settings,
                               MessageServiceHooks hooks, QObject* parent)
    : QObject(parent),
      database_(database),
      settings_(std::move(settings)),
      hooks_(std::move(hooks)),
      clock_(settings_.clock ? *settings_.clock : StatusClock::system()),
      currentUser_(settings_.userId.isEmpty() ? std::nullopt : std::optional(settings_.userId))
{
    _deliveryService = std::make_unique<DeliveryAcknowledgmentService>(database_, currentUser_, std::move(sendStatuses),
                                                                       clock_, settings_.statusTimings);
    // The retry queue and the status manager need each other. The queue is built first, the
    // manager takes its pointer, and setSharedServices then hands the queue the two services it
    // could not get in its constructor; it has to run before the queue is started.
    statusRetryQueue_ = std::make_unique<StatusRetryQueueService>(database_, clock_, settings_.statusTimings);
    _statusManager = std::make_unique<MessageStatusManager>(database_, *_deliveryService, statusRetryQueue_.get(),
                                                            currentUser_, clock_, settings_.statusTimings);
    statusRetryQueue_->setSharedServices(_deliveryService.get(), _statusManager.get());
    ChannelKeeper::Port port;
    port.open = [this](int generation, bool rebuilt) { openChannel(generation, rebuilt); };
    port.close = [this] { closeChannel(); };
    // With no probe hook the answer is true at once, within the call, so the keeper has to accept
    // an answer that arrives before probe returns.
    port.probe = [this](std::function<void(bool)> answer) {
        if (hooks_.probe) hooks_.probe(std::move(answer));
        else answer(true);
    };
    // As at the start, the catch-up goes out once the rebuilt channel is live:
    // its query no longer reaches the backend ahead of the join, and a signal
    // stored while the join was under way is still fetched.
    port.rebuilt = [this] { rekeyAfterRebuild_ = true; };
    keeper_ = std::make_unique<ChannelKeeper>(std::move(port), clock_, settings_.timings);
}

MessageService::~MessageService()
{
    if (!disposed_) dispose();
}

// Has two stages: the socket and the port are set up at once, and the rest waits in `recovered`
// until the recovery hook's future ends. Without a user nothing is started.
void MessageService::initialize()
{
    if (settings_.userId.isEmpty()) {
        Logger::warning(serviceText("❌ Cannot initialize: No current user"));
        return;
    }
    const QString& id = settings_.userId;
    Logger::info(serviceText("🚀 Initializing message service for ") + id);
    closeChannel();
    // A client taken in earlier by adoptRealtime() is kept, along with the handshake it may
    // already have begun.
    if (!realtime_) realtime_ = std::make_unique<backend::RealtimeClient>(settings_.backend, settings_.accessToken);
    if (!settings_.socketRetryDelaysMs.empty()) realtime_->setRetryDelays(settings_.socketRetryDelaysMs);
    // The socket's handshake goes on while the port is set up and pending
    // messages are recovered.
    realtime_->ensureConnected();
    _setupBgWritePort();
    const auto recovered = [this] {
        // dispose() may have run while the recovery was under way; without this test the timers
        // and the channel would be started again on a disposed service.
        if (disposed_) return;
        Logger::info(serviceText("✅ MessageService: Pending message recovery complete"));
        keeper_->open();
        Logger::info(serviceText("✅ Real-time channel active for user: ") + settings_.userId);
        keeper_->startHeartbeat();
        _startStatusReconciliation();
        _startPeriodicSync();
        statusRetryQueue_->start();
        // The rekey catch-up and the first backfill wait for the join's answer (or
        // its deadline): the backend answers the join first, and a row stored
        // before the channel was live is still fetched.
        afterJoin_ = clock_.start(kFirstCatchUpDeadlineMs, this, [this] { runAfterJoin(); });
    };
    // Without a recovery hook the second stage runs right here. With one, a failed recovery is
    // only logged and the start goes on, so the live feed does not depend on it.
    if (!hooks_.recoverPendingMessages) return recovered();
    whenDone(hooks_.recoverPendingMessages(), this, [recovered](const QFuture<void>& done) {
        const QString failure = futureFailure(done);
        if (!failure.isEmpty()) Logger::warning(serviceText("Pending message recovery failed: ") + failure);
        recovered();
    });
}

// Takes ownership of a socket client opened ahead of the service. It has an effect only before
// initialize() has made its own; a client that comes too late is destroyed with the parameter.
void MessageService::adoptRealtime(std::unique_ptr<backend::RealtimeClient> client)
{
    if (realtime_ || !client) return;
    realtime_ = std::move(client);
    // The token may have been renewed since the socket was opened.
    realtime_->setAccessToken(settings_.accessToken);
}

// Called by the keeper through Port::open. Failure is reported by exception, so the caller must be
// ready for a throw. The handlers are all registered before subscribe(), and `rebuilt` is false
// only for a channel that is not a replacement.
void MessageService::openChannel(int generation, bool rebuilt)
{
    if (disposed_) throw std::runtime_error("message service disposed");
    if (!realtime_) throw std::runtime_error("no realtime client");
    const QString userId = settings_.userId;
    backend::RealtimeChannel* channel = realtime_->channel(QStringLiteral("messages_") + userId);
    const QString schema = QStringLiteral("public");
    channel->onPostgresChanges(QStringLiteral("INSERT"), schema, QStringLiteral("messages"), {},
                               [this](const backend::PostgresChange& change) {
                                   _markSubscriptionActive();
                                   emit changeHeard(change.table, change.event);
                                   if (hooks_.handleIncomingMessage) hooks_.handleIncomingMessage(change.record);
                               });
    channel->onPostgresChanges(QStringLiteral("UPDATE"), schema, QStringLiteral("messages"), {},
                               [this](const backend::PostgresChange& change) {
                                   _markSubscriptionActive();
                                   emit changeHeard(change.table, change.event);
                                   if (hooks_.routeMessageUpdate) hooks_.routeMessageUpdate(change);
                               });
    channel->onPostgresChanges(QStringLiteral("INSERT"), schema, QStringLiteral("group_encryption_epochs"), {},
                               [this, userId, rebuilt](const backend::PostgresChange& change) {
                                   _markSubscriptionActive();
                                   emit changeHeard(change.table, change.event);
                                   // A record that does not parse still counts as life on the
                                   // channel and is still announced by changeHeard; just the hook
                                   // is skipped.
                                   const auto insert = GroupEpochInsert::fromRecord(change.record);
                                   if (insert && hooks_.onGroupEpochInserted)
                                       hooks_.onGroupEpochInserted(*insert, userId, !rebuilt);
                               });
    channel->onPostgresChanges(QStringLiteral("INSERT"), schema, QStringLiteral("group_peer_rekey_signals"), {},
                               [this, userId](const backend::PostgresChange& change) {
                                   _markSubscriptionActive();
                                   emit changeHeard(change.table, change.event);
                                   if (hooks_.handleGroupPeerRekeySignal)
                                       hooks_.handleGroupPeerRekeySignal(change.record, userId);
                               });
    _messagesChannel = channel;
    // This callback can run many times for one channel, and also after the channel was replaced.
    // The keeper is told each status with its generation; what follows here is for the current
    // channel alone. `current` is taken before onStatus runs, so it describes the channel as it
    // was when the status came.
    channel->subscribe([this, generation, rebuilt](backend::ChannelStatus status, const QString& error) {
        const bool current = generation == keeper_->generation() && !disposed_;
        // A join the server answered is life on the channel, as a row is.
        if (current && status == backend::ChannelStatus::subscribed) _markSubscriptionActive();
        keeper_->onStatus(generation, kept(status), error);
        if (!current) return;
        if (status == backend::ChannelStatus::subscribed) emit subscribed();
        // What a rebuilt channel missed while it was down comes now, not at the next periodic run.
        if (rebuilt && status == backend::ChannelStatus::subscribed) {
            // The flag is cleared as it is read, so one rebuild gives one rekey catch-up even if
            // the channel reports subscribed again. The backfill is requested each time.
            if (std::exchange(rekeyAfterRebuild_, false) && hooks_.catchUpMissedPeerRekeySignals)
                hooks_.catchUpMissedPeerRekeySignals(settings_.userId);
            requestBackfill("⚠️ Backfill after rebuild failed: ");
        }
        if (rebuilt) return;
        // The first channel went live only after the start's catch-up ran (the
        // backend was away then): rows stored before this join come now, not at
        // the next periodic run.
        if (status == backend::ChannelStatus::subscribed && firstCatchUpRan_ && !afterJoin_) {
            if (hooks_.catchUpMissedPeerRekeySignals) hooks_.catchUpMissedPeerRekeySignals(settings_.userId);
            requestBackfill("⚠️ Backfill after a late join failed: ");
        }
        // Any status of the first channel ends the wait, an error as well as a join. Say the join
        // fails before the deadline: the catch-up runs now and sets firstCatchUpRan_, and a later
        // subscribed takes the branch above, after which this call does nothing. If the join
        // succeeds in time, afterJoin_ is still set, the branch above is skipped and the catch-up
        // runs once, here.
        runAfterJoin();
    });
}

void MessageService::closeChannel()
{
    // The member is cleared before the channel is removed, so a nested or repeated call finds
    // nothing left to close.
    backend::RealtimeChannel* old = std::exchange(_messagesChannel, nullptr);
    if (old && realtime_) realtime_->removeChannel(old);
}

void MessageService::_startStatusReconciliation()
{
    _statusReconciliationTimer.reset();
    Logger::info(serviceText("🔍 Starting status reconciliation service"));
    armReconciliation();
}

void MessageService::armReconciliation()
{
    // Each tick arms the next one before its own work, so the rhythm does not depend on how long a
    // run takes or whether it fails, and a missing hook does not stop it.
    _statusReconciliationTimer = clock_.start(settings_.timings.reconciliationMs, this, [this] {
        armReconciliation();
        if (!hooks_.reconcileMessageStatuses) return;
        whenDone(hooks_.reconcileMessageStatuses(), this, [](const QFuture<void>& done) {
            const QString failure = futureFailure(done);
            if (!failure.isEmpty()) Logger::warning(serviceText("Status reconciliation failed: ") + failure);
        });
    });
}

void MessageService::_startPeriodicSync()
{
    // Unlike the reconciliation, a sync timer that is already running is left alone, so a second
    // start does not push its next tick back.
    if (_periodicSyncTimer) return;
    Logger::info(serviceText("🔄 Starting periodic sync safety net (every 45s)"));
    armPeriodicSync();
}

void MessageService::armPeriodicSync()
{
    _periodicSyncTimer = clock_.start(settings_.timings.periodicSyncMs, this, [this] {
        armPeriodicSync();
        // A tick in the background is skipped but the timer goes on, so syncing resumes by itself
        // at the first tick in the foreground. Without an isForeground hook the app counts as
        // being in the foreground. periodicSyncRuns_ counts just the runs that were requested.
        if (!hooks_.requestSync || (hooks_.isForeground && !hooks_.isForeground())) return;
        ++periodicSyncRuns_;
        whenDone(hooks_.requestSync(), this, [](const QFuture<bool>& done) {
            if (const QString error = futureFailure(done); !error.isEmpty())
                Logger::error(serviceText("❌ Periodic sync failed: ") + error);
        });
    });
}

// Reached both from the deadline timer and from the channel's status callback. The timer handle
// serves as the token: whoever comes first resets it, and the other returns at once, so the first
// catch-up is not run twice.
void MessageService::runAfterJoin()
{
    if (!afterJoin_ || disposed_) return;
    afterJoin_.reset();
    firstCatchUpRan_ = true;
    if (hooks_.catchUpMissedPeerRekeySignals) hooks_.catchUpMissedPeerRekeySignals(settings_.userId);
    runInitialBackfill();
}

void MessageService::runInitialBackfill()
{
    Logger::info(serviceText("🔄 Kicking off initial backfill sync (fire-and-forget)..."));
    if (!hooks_.requestSync) return;
    whenDone(hooks_.requestSync(), this, [](const QFuture<bool>& done) {
        try {
            // result() rethrows an exception stored in the future, hence the try block. A false
            // result is no error here; the periodic sync is the next attempt.
            if (QFuture<bool>(done).result()) Logger::info(serviceText("✅ Initial backfill sync completed"));
            else Logger::info(serviceText("⚠️ Initial backfill sync returned false (will retry on next periodic tick)"));
        } catch (const std::exception& error) {
            Logger::warning(serviceText("⚠️ Initial backfill sync failed: ") + QString::fromUtf8(error.what()));
        }
    });
}

// failureText is kept as a bare pointer until the sync ends, so it must outlive the call; pass a
// string literal, as the callers here do.
void MessageService::requestBackfill(const char* failureText)
{
    if (!hooks_.requestSync) return;
    whenDone(hooks_.requestSync(), this, [failureText](const QFuture<bool>& done) {
        if (const QString error = futureFailure(done); !error.isEmpty()) Logger::warning(serviceText(failureText) + error);
    });
}

// Covers the keeper, both periodic timers and the pending wait for the join. Whatever the retry
// queue or the status manager has running is not included.
bool MessageService::hasTimers() const
{
    return keeper_->hasTimers() || _statusReconciliationTimer || _periodicSyncTimer || afterJoin_;
}

void MessageService::setAccessToken(const QByteArray& token)
{
    // Stored even when there is no client yet, because initialize() and adoptRealtime() read the
    // token from the settings.
    settings_.accessToken = token;
    if (realtime_) realtime_->setAccessToken(token);
}

// The returned future ends when the reconciliation does; it does not wait for the refreshed
// channel to join. A failure is logged and the future still finishes normally, so a caller cannot
// learn from it whether the refresh worked.
QFuture<void> MessageService::quickRefreshSubscription()
{
    if (disposed_ || settings_.userId.isEmpty()) return QtFuture::makeReadyFuture();
    Logger::info(serviceText("QUICK REFRESH: Refreshing subscription for immediate status sync"));
    // The keeper owns every rebuild: a channel opened beside it would miss the
    // key listeners and could live next to the keeper's own.
    keeper_->refreshNow();
    // QPromise cannot be copied, so it is shared with the callback, which finishes it later.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> done = promise->future();
    if (!hooks_.reconcileMessageStatuses) {
        Logger::info(serviceText("QUICK REFRESH: Subscription refreshed and statuses synced"));
        promise->finish();
        return done;
    }
    whenDone(hooks_.reconcileMessageStatuses(), this, [promise](const QFuture<void>& reconciled) {
        if (const QString failure = futureFailure(reconciled); !failure.isEmpty())
            Logger::error(serviceText("QUICK REFRESH: Failed: ") + failure);
        else
            Logger::info(serviceText("QUICK REFRESH: Subscription refreshed and statuses synced"));
        promise->finish();
    });
    return done;
}

void MessageService::_setupBgWritePort()
{
    _teardownBgWritePort();
    // The service started last takes the name over; an earlier one hears no more.
    WorkerPorts::registerPort(QString::fromLatin1(WorkerPorts::kBgWritesMain), this,
                              [this](const PortMessage& message) { _handleBgWriteSignal(message); });
    bgPortHeld_ = true;
    Logger::info(serviceText("BG_WRITE_PORT: listening on orvo_chat_bg_writes_main"));
}

void MessageService::_teardownBgWritePort()
{
    // bgPortHeld_ makes this harmless before the first setup and on repeated calls, which lets
    // _setupBgWritePort() and dispose() call it unconditionally.
    if (!bgPortHeld_) return;
    WorkerPorts::removePort(QString::fromLatin1(WorkerPorts::kBgWritesMain), this);
    bgPortHeld_ = false;
}

// Handles three events and ignores others. "download_update" and "upload_update" just announce
// changed tables. "inserted" must also name its conversation: with convId "c1" the tables are
// announced, and the chat is refreshed only if "c1" is the active one.
void MessageService::_handleBgWriteSignal(const PortMessage& message)
{
    if (disposed_) return;
    const QString event = message.value(QStringLiteral("event"));
    const bool rowChanged = event == QLatin1String("download_update") || event == QLatin1String("upload_update");
    if (event != QLatin1String("inserted") && !rowChanged) return;
    if (rowChanged) {
        database_.notifyTablesChanged();
        return;
    }
    const QString conversation = message.value(QStringLiteral("convId"));
    if (conversation.isEmpty()) return;
    Logger::info(serviceText("BG_WRITE_PORT: received inserted convId=") + conversation + serviceText(" msgId=") +
                 shortId(message.value(QStringLiteral("msgId"))));
    database_.notifyTablesChanged();
    if (!hooks_.activeChatId || hooks_.activeChatId() != conversation) return;
    Logger::info(serviceText("BG_WRITE_PORT: refreshing active chat ") + conversation);
    if (hooks_.refreshActiveChat) hooks_.refreshActiveChat(conversation);
}

void MessageService::dispose()
{
    if (disposed_) return;
    // Set before anything is torn down: a status that arrives while the socket closes is then no
    // longer current and starts no catch-up. Nothing in this code clears it again, so a disposed
    // service cannot be restarted.
    disposed_ = true;
    // The keeper is stopped before the socket is disconnected further down, so the loss of the
    // connection meets a keeper that has already been told to stop.
    keeper_->stop();
    _statusReconciliationTimer.reset();
    _periodicSyncTimer.reset();
    afterJoin_.reset();
    _processingMessageIds.clear();
    _messageStatusCache.clear();
    _teardownBgWritePort();
    _statusManager->dispose();
    if (realtime_) realtime_->disconnectSocket();
    Logger::info(serviceText("Message service disposed"));
}

}  // namespace orvo::chat
