#include "chat/services/chat_session.h"

#include "backend/client/backend_session.h"
#include "backend/client/realtime_client.h"
#include "backend/client/rest_client.h"
#include "backend/client/supabase_query_service.h"
#include "chat/avatars/avatar_cache_service.h"
#include "chat/avatars/avatar_sync_service.h"
#include "chat/database/chat_database.h"
#include "chat/notifications/chat_notification_service.h"
#include "chat/notifications/freedesktop_notifier.h"
#include "chat/notifications/unread_badge.h"
#include "chat/services/active_chat_manager.h"
#include "chat/services/badge_service.h"
#include "chat/database/chat_queries.h"
#include "chat/link_preview/link_preview_provider.h"
#include "chat/services/chat_current_user.h"
#include "chat/services/chat_sending.h"
#include "chat/services/decryption_recovery.h"
#include "chat/services/encryption_service.h"
#include "chat/services/group_key_catchup.h"
#include "chat/services/group_key_service.h"
#include "chat/services/group_sender_cache.h"
#include "chat/services/incoming_message_bridge.h"
#include "chat/services/incoming_message_handler.h"
#include "chat/services/message_backfill.h"
#include "chat/services/message_catchup.h"
#include "chat/services/message_status_manager.h"
#include "chat/services/network_health.h"
#include "chat/services/orvo_chat.h"
#include "chat/services/chat_service_thread.h"
#include "chat/services/prepared_socket.h"
#include "chat/services/status_continuation.h"
#include "chat/services/status_retry_queue_service.h"
#include "chat/media/background_download_manager.h"
#include "chat/media/media_file_decryptor.h"
#include "chat/services/media_path_resolver.h"
#include "chat/transfer/session_token_source.h"
#include "chat/transfer/transfer_callbacks.h"
#include "chat/voice/voice_file_decryptor.h"
#include "chat/voice/voice_message_manager.h"
#include "chat/voice/voice_note_store.h"
#include "chat/utils/logger.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QDateTime>
#include <QThread>

#include <optional>

namespace orvo::chat {

namespace {

std::shared_ptr<ChatSession>& running()
{
    static std::shared_ptr<ChatSession> session;
    return session;
}

QString sessionText(const char* text) { return QString::fromUtf8(text); }

}  // namespace

QThread* ChatSession::serviceThread()
{
    return chatServiceThread();
}

std::shared_ptr<ChatSession> ChatSession::current() { return running(); }

bool ChatSession::isRunningFor(const QString& userId)
{
    return running() && running()->userId() == userId && !running()->isEnded();
}

std::shared_ptr<ChatSession> ChatSession::acquire(const QString& userId, const std::function<ChatSessionSetup()>& setup)
{
    if (isRunningFor(userId)) return running();
    if (running()) {
        // A session of another user never serves this one.
        Logger::warning(sessionText("Chat session of another user still running - ended"));
        (void)running()->end();
    }
    MessageBackfill::noteSessionStart(userId, QDateTime::currentMSecsSinceEpoch());
    std::shared_ptr<ChatSession> made(new ChatSession(userId, setup()));
    running() = made;
    made->wireKeys();
    made->attachNotifications();
    made->startService();
    made->wireTransfersAndHealth();
    made->attachVoice();
    return made;
}

ChatSession::ChatSession(QString userId, ChatSessionSetup setup) : userId_(std::move(userId)), setup_(std::move(setup))
{
    if (!setup_.backend || !setup_.database) throw std::invalid_argument("chat session without backend or chat file");
    rest_ = std::make_unique<backend::RestClient>(*setup_.backend);
    queries_ = std::make_unique<backend::SupabaseQueryService>(*setup_.backend);
    if (setup_.queryLog) queries_->setLogSink(setup_.queryLog);
    rpc_ = std::make_unique<StatusRpc>(*rest_);
    encryption_ = std::make_unique<EncryptionService>(*queries_, *rest_, setup_.keyStore);
    groupKeys_ = std::make_unique<GroupKeyService>(*encryption_, *queries_, *rest_, setup_.keyStore, setup_.groupKeySalt);
}

ChatSession::~ChatSession()
{
    if (!ended_) {
        detachVoice();
        detachNotifications();
    }
    stopThread();
}

void ChatSession::storeSignedInUser()
{
    if (ended_) return;
    // On the chat file's queue, off this thread (the write syncs the settings
    // file); the sign-out's wipe, queued there later, removes it after.
    (void)setup_.database->run([id = userId_](ChatDatabaseBase&) { OrvoChat::storeUserId(id); });
}

void ChatSession::attachVoice()
{
    voiceUser_ = std::make_unique<FixedChatCurrentUser>(userId_);
    voiceStore_ = std::make_unique<ChatVoiceNoteStore>(*setup_.database, *voiceUser_);
    voiceDecryptor_ = std::make_unique<EncryptionVoiceFileDecryptor>(*encryption_, *groupKeys_);
    VoiceMessageManager::instance().attach(voiceStore_.get(), voiceDecryptor_.get());
}

void ChatSession::detachVoice()
{
    if (voiceStore_) VoiceMessageManager::instance().attach(nullptr, nullptr);
}

void ChatSession::attachNotifications()
{
    DesktopNotifier* notifier = setup_.notifier;
    if (!notifier) {
        ownNotifier_ = std::make_unique<FreedesktopNotifier>();
        notifier = ownNotifier_.get();
    }
    // Pictures in the deployment's own public storage come from its host, wherever it is.
    avatarCache_ = std::make_unique<AvatarCacheService>(
        setup_.avatarFolder, AvatarLimits{},
        setup_.backend->config().url.toString(QUrl::StripTrailingSlash) + QStringLiteral("/storage/v1/object/public/"));
    avatarSync_ = std::make_unique<AvatarSyncService>(*avatarCache_, *setup_.backend, *rest_, *setup_.database);
    AvatarCacheService* avatars = avatarCache_.get();
    notifications_ = std::make_unique<ChatNotificationService>(
        *setup_.database, *notifier, [avatars](const QString& userId) { return avatars->getCachedAvatarPath(userId); },
        setup_.notificationWording);
    notifications_->setOpenConversation(setup_.openConversation);
    badge_ = std::make_unique<UnreadBadge>(*setup_.backend, *rest_, *setup_.database);
    // Reading a chat, on whichever thread, syncs this session's badge on its own.
    badgeRequests_ = connect(&BadgeService::instance(), &BadgeService::syncRequested, badge_.get(), &UnreadBadge::sync);
    // A new message raises the count as reading lowers it.
    connect(this, &ChatSession::incomingMessageStored, badge_.get(), &UnreadBadge::sync);
    // Opening a conversation, from whichever screen, takes its notification away.
    ChatNotificationService* notes = notifications_.get();
    conversationOpenings_ = connect(&ActiveChatManager::instance(), &ActiveChatManager::opened, notes,
                                    [notes](const QString& conversationId) { (void)notes->clearNotificationsForConversation(conversationId); });
}

void ChatSession::plugNotifications(IncomingMessagePorts& ports)
{
    // Called on the service's thread; these objects outlive it (stopThread).
    ChatNotificationService* notes = notifications_.get();
    ports.notify = [notes](const IncomingNotification& n) { return notes->showGroupedNotification(n); };
    ports.notifyMany = [notes](const QList<IncomingNotification>& n) { notes->showGroupedNotifications(n); };
    AvatarSyncService* sync = avatarSync_.get();
    ports.syncAvatar = [sync](const QString& userId) {
        QMetaObject::invokeMethod(sync, [sync, userId] { (void)sync->syncAvatarsForUsers({userId}); });
    };
}

void ChatSession::detachNotifications()
{
    if (!notifications_) return;
    disconnect(conversationOpenings_);
    disconnect(badgeRequests_);
    badge_->stop();
    // Nothing of this user stays on the desktop after sign-out.
    notifications_->clearAll();
}

void ChatSession::wireDownloads(IncomingMessagePorts& ports)
{
    TransferQueue* queue = TransferCallbacks::processQueue();
    if (!queue) return;
    const QString folder = QFileInfo(setup_.database->filePath()).absolutePath();
    MediaPathResolver::initializeForDatabase(folder);
    mediaDecryptor_ = std::make_unique<EncryptionMediaFileDecryptor>(*encryption_, *groupKeys_);
    downloads_ = std::make_unique<BackgroundDownloadManager>(BackgroundDownloadManager::Parts{
        *queue, *setup_.database, *mediaDecryptor_, rpc_->sender(), userId_, setup_.backend->config().url, folder});
    (void)downloads_->initialize();
    BackgroundDownloadManager* downloads = downloads_.get();
    ports.startDownload = [downloads](const IncomingDownload& d) {
        return downloads->startMediaDownload(d.metadata, d.storagePath, d.messageId, d.typeName, {d.sizeBytes, false});
    };
}

void ChatSession::stopThread()
{
    sending_.reset();
    if (!thread_) return;
    const auto endService = [this] {
        if (service_) {
            service_->dispose();
            delete service_;
            service_ = nullptr;
        }
        delete anchor_;
        // The next user meets none of these names.
        GroupSenderCache::clear();
    };
    // The service leaves its channel and stops its timers on its own thread;
    // after the application ended that thread, here.
    if (thread_->isRunning()) QMetaObject::invokeMethod(anchor_, endService, Qt::BlockingQueuedConnection);
    else endService();
    anchor_ = nullptr;
    thread_ = nullptr;
}

void ChatSession::wireKeys()
{
    const auto database = setup_.database;
    backend::BackendSession* backend = setup_.backend;
    catchup_ = std::make_unique<GroupKeyCatchup>(
        [database, this](std::function<void(const QList<CatchupChat>&)> give) {
            auto listed = ChatQueries(*database).getAllChats().then([](const std::vector<Chat>& chats) {
                QList<CatchupChat> list;
                for (const Chat& chat : chats) list.append(CatchupChat{chat.id, chat.type, chat.participantIds});
                return list;
            });
            // The sweep goes on with the group keys, on this thread, not the chat file's.
            whenDone(listed, this, [give](QFuture<QList<CatchupChat>> done) {
                try {
                    give(done.result());
                } catch (const std::exception& error) {
                    Logger::warning(sessionText("GROUP_E2EE_CATCHUP: chat list unreadable: ") + QString::fromUtf8(error.what()));
                    give({});
                }
            });
        },
        [backend] { return backend->isSignedIn() ? backend->userId() : QString(); },
        [this] {
            return std::make_unique<GroupKeyService>(*encryption_, *queries_, *rest_, setup_.keyStore,
                                                     setup_.groupKeySalt);
        });
    catchup_->setEnabledCheck([] { return OrvoChat::groupCatchupAllowed(); });
    connect(encryption_.get(), &EncryptionService::userKeysPublished, catchup_.get(),
            [this](const QString& id) { catchup_->scheduleDebounced(id); });
}

// What the service's thread needs to build the service: made on the UI
// thread, copied into the task that builds it.
struct ChatSession::ServiceStart {
    MessageServiceSettings settings;
    StatusBatchSender sender;
    MessageServiceHooks hooks;
    std::shared_ptr<QPointer<QObject>> serviceRef = std::make_shared<QPointer<QObject>>();
    std::shared_ptr<QPromise<void>> promise = std::make_shared<QPromise<void>>();
    std::shared_ptr<QPointer<IncomingMessageHandler>> receiverRef =
        std::make_shared<QPointer<IncomingMessageHandler>>();
    std::optional<IncomingMessagePorts> receiverPorts;
    std::shared_ptr<QPointer<MessageCatchup>> catchupRef;
    std::optional<CatchupPorts> catchupPorts;
    DecryptionRecovery* recovery = nullptr;
};

void ChatSession::startService()
{
    thread_ = serviceThread();

    ServiceStart start;
    start.settings = serviceSettings();
    start.sender = statusSender();
    start.hooks = setup_.hooks;
    start.catchupRef = messageCatchup_;
    recoverPendingBeforeJoin(start.hooks);
    if (!start.hooks.probe) probeOnUiThread(start.hooks, start.serviceRef);
    // The receive path, unless the caller hears the rows itself.
    if (!start.hooks.handleIncomingMessage) wireReceivePath(start);

    start.promise->start();
    started_ = start.promise->future();
    anchor_ = new QObject;
    anchor_->moveToThread(thread_);
    start.recovery = recovery_.get();
    QMetaObject::invokeMethod(anchor_, [this, start]() mutable { buildService(start); });
    // As at the socket's connect: the service thread makes the service and
    // joins before the rest of this set-up, not after it.
    QThread::yieldCurrentThread();
    connect(setup_.backend, &backend::BackendSession::accessTokenChanged, this, [this](const QByteArray& token) {
        onServiceThread([token](MessageService& service) { service.setAccessToken(token); });
    });
    startSending();
}

MessageServiceSettings ChatSession::serviceSettings() const
{
    MessageServiceSettings settings;
    settings.backend = setup_.backend->config();
    settings.accessToken = setup_.backend->isSignedIn() ? setup_.backend->accessToken() : QByteArray();
    settings.userId = userId_;
    settings.timings = setup_.timings;
    settings.statusTimings = setup_.statusTimings;
    settings.socketRetryDelaysMs = setup_.socketRetryDelaysMs;
    settings.clock = setup_.clock;
    return settings;
}

// Acknowledgements go out through the REST client on this (the UI) thread;
// answers come back on the service's thread.
StatusBatchSender ChatSession::statusSender() const
{
    QPointer<StatusRpc> rpc(rpc_.get());
    return [rpc](const QJsonArray& payloads, const std::optional<QSet<QString>>& groups, QObject* context,
                 StatusBatchAnswer done) {
        // Guarded here, on the caller's thread, where `context` surely still lives:
        // by the time the UI thread runs the call it may be gone.
        QPointer<QObject> caller(context);
        const bool posted = rpc && QMetaObject::invokeMethod(rpc.data(), [rpc, payloads, groups, caller, done] {
            if (rpc) rpc->updateMessageStatusBatch(payloads, groups, caller, done);
        });
        if (!posted) done(StatusRpc::failedAnswer(int(payloads.size())));
    };
}

void ChatSession::recoverPendingBeforeJoin(MessageServiceHooks& hooks)
{
    pendingRecovered_ = std::make_shared<QPromise<void>>();
    pendingRecovered_->start();
    if (hooks.recoverPendingMessages) return;
    // Texts left unsent at the last run become rows before the channel
    // opens; with none waiting (the usual case) the channel does not wait
    // for the sending side's start on the UI thread.
    const QFuture<void> recovered = pendingRecovered_->future();
    const std::shared_ptr<ChatDatabase> database = setup_.database;
    const QString user = userId_;
    const auto readWaiting = [database, user] {
        return database->run([user](ChatDatabaseBase& db) {
            return db.connection()
                       .queryValue("SELECT COUNT(*) FROM pending_message_queue WHERE sender_id = ?", {user})
                       ->integer() > 0;
        });
    };
    // Asked now, ahead of what the rest of this start queues on the chat
    // file (the sending side's reads, the user's row): asked by the service
    // once it is made, the join waited behind those on two busy processors.
    auto early = std::make_shared<std::optional<QFuture<bool>>>(readWaiting());
    hooks.recoverPendingMessages = [recovered, readWaiting, early] {
        // The first start of the service takes the early read; any later one reads again.
        const QFuture<bool> waiting = *early ? **early : readWaiting();
        early->reset();
        return QFuture<bool>(waiting)
            .then([recovered](bool pending) { return pending ? recovered : QtFuture::makeReadyFuture(); })
            .unwrap();
    };
}

// The health probe lives on the UI thread; its answer goes back to the service.
void ChatSession::probeOnUiThread(MessageServiceHooks& hooks, const std::shared_ptr<QPointer<QObject>>& serviceRef)
{
    QPointer<ChatSession> self(this);
    hooks.probe = [self, serviceRef](std::function<void(bool)> answer) {
        if (!self) return;
        QMetaObject::invokeMethod(self.data(), [serviceRef, answer] {
            NetworkHealth::probe(true, [serviceRef, answer](bool reachable) {
                if (QObject* target = serviceRef->data())
                    QMetaObject::invokeMethod(target, [answer, reachable] { answer(reachable); });
            });
        });
    };
}

void ChatSession::wireReceivePath(ServiceStart& start)
{
    incoming_ = std::make_unique<IncomingMessageBridge>(IncomingMessageBridge::Parts{
        *setup_.backend, *rest_, *queries_, *encryption_, *groupKeys_, *setup_.database, userId_});
    start.receiverPorts = incoming_->ports(start.sender);
    IncomingMessagePorts& ports = *start.receiverPorts;
    incoming_->setProfileListener(start.hooks.userProfileHydrated);
    announceStoredMessages(ports);
    plugNotifications(ports);
    wireDownloads(ports);
    if (setup_.adjustIncoming) setup_.adjustIncoming(ports);
    start.hooks.handleIncomingMessage = [receiverRef = start.receiverRef](const QJsonObject& row) {
        if (IncomingMessageHandler* receiver = receiverRef->data()) (void)receiver->_handleIncomingMessage(row);
    };
    start.catchupPorts = incoming_->catchupPorts(ports);
    wireCatchup(start.hooks, start.catchupRef);
    recovery_ = std::make_unique<DecryptionRecovery>(DecryptionRecovery::Parts{
        *setup_.backend, *rest_, *queries_, *encryption_, *groupKeys_, *setup_.database, userId_,
        QFileInfo(setup_.database->filePath()).absolutePath(), setup_.clock});
    recovery_->plug(start.hooks, *start.catchupPorts);
}

void ChatSession::announceStoredMessages(IncomingMessagePorts& ports)
{
    QPointer<ChatSession> self(this);
    ports.announce = [self](const QJsonObject& message) {
        QMetaObject::invokeMethod(self.data(), [self, message] {
            if (self) emit self->incomingMessageStored(message);
        });
    };
    // A page in one event, its JSON made here rather than on the receive path's thread.
    ports.announceMany = [self](const QList<std::pair<QString, ChatMessage>>& messages) {
        QMetaObject::invokeMethod(self.data(), [self, messages] {
            for (const auto& [id, message] : messages) {
                if (!self) return;
                QJsonObject json = message.toJson();
                json.insert(QStringLiteral("id"), id);
                emit self->incomingMessageStored(json);
            }
        });
    };
}

// Runs on the service's thread.
void ChatSession::buildService(ServiceStart& start)
{
    // A socket opened ahead of this start is joined on at once.
    std::unique_ptr<backend::RealtimeClient> socket = PreparedSocket::take(start.settings.backend);
    service_ = new MessageService(*setup_.database, start.sender, std::move(start.settings), std::move(start.hooks));
    if (socket) service_->adoptRealtime(std::move(socket));
    // Status retries wait while the backend is out of reach.
    service_->retryQueue().setConnectivity([] { return NetworkHealth::isReachable(); });
    *start.serviceRef = service_;
    attachReceiveSide(start);
    relaySubscribed();
    try {
        service_->initialize();
    } catch (const std::exception& error) {
        start.promise->setException(std::make_exception_ptr(std::runtime_error(error.what())));
    }
    start.promise->finish();
}

// The receiver, the catch-up and the recovery's service side (service's thread).
void ChatSession::attachReceiveSide(ServiceStart& start)
{
    auto& receiverRef = start.receiverRef;
    auto& catchupRef = start.catchupRef;
    if (start.receiverPorts) {
        *receiverRef = new IncomingMessageHandler(*setup_.database, service_->statusManager(), userId_,
                                                  std::move(*start.receiverPorts), service_);
        // Those an earlier run left waiting for a locked keyring.
        (*receiverRef)->resumeWaitingForKeys();
    }
    const auto staleQuery = start.catchupPorts ? start.catchupPorts->query : decltype(CatchupPorts::query){};
    if (start.catchupPorts && *receiverRef)
        *catchupRef = new MessageCatchup({*setup_.database, service_->statusManager(), &service_->retryQueue(),
                                          **receiverRef, userId_, std::move(*start.catchupPorts), setup_.clock},
                                         service_);
    if (start.recovery && *catchupRef)
        start.recovery->attachServiceSide((*catchupRef)->updates(), staleQuery, service_);
}

// The service is gone before this object (stopThread), and a post to a
// deleted object is dropped.
void ChatSession::relaySubscribed()
{
    connect(service_, &MessageService::subscribed, service_, [this] {
        QMetaObject::invokeMethod(this, [this] {
            if (ended_) return;
            // The backend answered the join: a circuit opened while it was
            // away would refuse the catch-up that the join starts.
            if (queries_) queries_->noteHostAnswered();
            // The user's id is recorded once the channel is live: its
            // settings write syncs the disk, which would slow the join.
            if (++timesSubscribed_ == 1) storeSignedInUser();
            emit subscribed();
        });
    });
}

void ChatSession::wireCatchup(MessageServiceHooks& hooks, const std::shared_ptr<QPointer<MessageCatchup>>& catchup)
{
    if (!hooks.requestSync)
        hooks.requestSync = [catchup]() -> QFuture<bool> {
            if (MessageCatchup* c = catchup->data()) return c->requestSync();
            return QtFuture::makeReadyFuture(false);
        };
    if (!hooks.routeMessageUpdate)
        hooks.routeMessageUpdate = [catchup](const backend::PostgresChange& change) {
            if (MessageCatchup* c = catchup->data()) c->routeUpdate(change);
        };
    if (!hooks.reconcileMessageStatuses)
        hooks.reconcileMessageStatuses = [catchup]() -> QFuture<void> {
            if (MessageCatchup* c = catchup->data()) return c->reconcileMessageStatuses();
            return QtFuture::makeReadyFuture();
        };
}

void ChatSession::startSending()
{
    ChatSendingSetup sending{setup_.backend, rest_.get(), queries_.get(), setup_.database.get(), encryption_.get(),
                             groupKeys_.get(), userId_, {}};
    // Status writes go through the status gate on the service's thread.
    sending.updateStatus = [this](const QString& id, const QString& status) {
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        const bool posted = anchor_ && QMetaObject::invokeMethod(anchor_, [this, id, status, promise] {
            if (!service_) return promise->finish();
            service_->statusManager()
                .updateMessageStatus(id, status, StatusUpdateSource::sending)
                .then(QtFuture::Launch::Sync, [promise](QFuture<bool>) { promise->finish(); });
        });
        if (!posted) promise->finish();
        return promise->future();
    };
    sending_ = std::make_unique<ChatSending>(sending);
    whenDone(sending_->start(), this, [recovered = pendingRecovered_](const QFuture<void>&) { recovered->finish(); });
}

void ChatSession::onServiceThread(std::function<void(MessageService&)> work) const
{
    if (!anchor_) return;
    QMetaObject::invokeMethod(anchor_, [this, work] {
        if (service_) work(*service_);
    });
}

void ChatSession::onServiceThreadBlocking(std::function<void(MessageService&)> work) const
{
    if (!anchor_) return;
    QMetaObject::invokeMethod(
        anchor_, [this, work] {
            if (service_) work(*service_);
        },
        Qt::BlockingQueuedConnection);
}

LinkPreviewProvider* ChatSession::linkPreviews()
{
    if (ended_) return nullptr;
    if (!linkPreviews_) linkPreviews_ = std::make_unique<LinkPreviewProvider>(setup_.linkReader);
    return linkPreviews_.get();
}

QFuture<void> ChatSession::end()
{
    if (ending_) return *ending_;
    ended_ = true;
    detachVoice();
    linkPreviews_.reset();
    detachNotifications();
    unwireTransfers();
    if (running().get() == this) running().reset();
    stopThread();
    downloads_.reset();
    recovery_.reset();
    catchup_.reset();
    // The receive path's chat-file work in flight ends first: the bridge is
    // not destroyed under it, and nothing of this session writes afterwards.
    const QFuture<void> settled = incoming_ ? incoming_->close() : QtFuture::makeReadyFuture();
    // The chat file, the device and group keys and the backfill's place stay:
    // they are this user's alone (the file is named by the user's id, the keys
    // by the user's id and conversations), and the history sealed under the
    // device key is readable on this device only as long as the key is kept.
    // The next sign-in goes on from where this session stood.
    ending_ = OrvoChat::reset([settled]() -> QFuture<void> {
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        QFuture<void> done = promise->future();
        whenDone(settled, QCoreApplication::instance(), [promise](const QFuture<void>&) { promise->finish(); });
        return done;
    });
    return *ending_;
}

}  // namespace orvo::chat
