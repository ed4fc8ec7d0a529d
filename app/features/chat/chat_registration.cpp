/*
 * Joins the app's page registry and chat navigation to the running chat session. registerChatPages
 * stores the ports and registers the page makers, and it has to run before a page is made because
 * servicesFor reads those ports. servicesFor gives the screens of one session a shared services
 * object, which turns their requests into calls on the session; each screen gets a plain reference
 * to it and a ServicesHold child that keeps it alive. A clicked notification takes its own path:
 * the chat row is read, the pending selection is set, and a navigation request raises the messages
 * page.
 */
#include "app/features/chat/chat_registration.h"

#include "app/features/chat/pages/chat_screen.h"
#include "app/features/chat/next_voice_provider.h"
#include "app/features/chat/session_chat_info.h"
#include "app/features/chat/session_group_watch.h"
#include "app/features/chat/session_message_actions.h"
#include "app/features/chat/pages/media_bubble_session.h"
#include "app/features/chat/pages/chat_list_screen.h"
#include "app/features/chat/pages/messages_page.h"
#include "app/features/chat/pages/messages_page_host.h"
#include "app/features/chat/pages/messages_page_session.h"
#include "app/features/chat/pages/voice_note_sending.h"
#include "app/features/chat/widgets/message_bubble_layout.h"
#include "app/pages/page_registry.h"
#include "app/pages/pos_home_page.h"
#include "app/widgets/navigator.h"
#include "app/services/backend/chat_startup.h"
#include "backend/client/backend_session.h"

#include "base/workers/worker_pool.h"
#include "chat/avatars/avatar_cache_service.h"
#include "chat/database/chat_queries.h"
#include "chat/database/message_queries.h"
#include "chat/services/chat_sending.h"
#include "chat/services/conversation_requests.h"
#include "chat/services/database_service.h"
#include "chat/services/chat_session.h"
#include "chat/services/active_chat_manager.h"
#include "chat/services/badge_service.h"
#include "chat/services/public_key_check.h"
#include "chat/services/recent_status_sync.h"
#include "chat/state/chat_navigation_service.h"
#include "chat/services/message_service.h"
#include "chat/services/message_status_manager.h"
#include "chat/notifications/chat_notification_service.h"
#include "chat/state/chat_view_state.h"
#include "chat/state/pending_chat_selection.h"
#include "chat/state/screen_wake_lock.h"
#include "chat/utils/logger.h"
#include "chat/voice/voice_message_manager.h"
#include "chat/media/background_download_manager.h"
#include "chat/avatars/avatar_sync_service.h"
#include "chat/media/video_probe.h"
#include "chat/services/media_path_resolver.h"
#include "app/utils/while_alive.h"

#include <QCoreApplication>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPromise>
#include <QVariant>
#include <QtConcurrent>

#include <memory>

namespace orvo {

namespace {

// The running chat session behind the screen: read marking (the chat row
// here, the messages and their receipts through the message service),
// notification clearing, avatars from the session's cache and the link
// preview cards, a group's members and name followed on the backend (a
// rename stored in the chat row), status reconciliation and the recent
// status pull, and the public-key check of an opened conversation.
class SessionChatScreenServices final : public QObject, public ChatScreenServices {
public:
    SessionChatScreenServices(std::shared_ptr<chat::ChatSession> session, const ChatPagePorts& ports)
        : session_(std::move(session)), ports_(ports), wakeLock_(),
          viewState_({session_->database(), ports.startup.messagingRegistry(), wakeLock_})
    {
        // What the chat's worker wrote or read again reaches this view state
        // while it lives; a later session's screens have their own.
        connect(&ports.startup, &ChatStartup::conversationWritten, this, [this](const QString& chatId) {
            // The signal comes from the startup object, not from this session, so it can still
            // arrive after the session has ended. The check drops it then, as it does for the
            // profile signal below.
            if (!session_->isEnded()) viewState_.refreshOpenConversation(chatId);
        });
        connect(&ports.startup, &ChatStartup::userProfileHydrated, this, [this](const QString& userId) {
            if (!session_->isEnded()) viewState_.invalidateUser(userId);
        });
        session_->avatarSync().setRefreshNotifier(&viewState_.avatarRefresh());
        // Without a backend session groups_ stays null, and both watch methods answer with an
        // empty subscription.
        if (backend::BackendSession* backend = session_->backendSession())
            groups_ = std::make_unique<SessionGroupWatch>(*backend, session_->rest());
    }

    // Compares the session object itself, not the user: signing in again as the same user makes a
    // new session and so needs new services.
    [[nodiscard]] bool serves(const std::shared_ptr<chat::ChatSession>& s) const { return s == session_; }

    chat::ChatViewState& viewState() override { return viewState_; }
    std::optional<QString> currentUserId() const override { return session_->userId(); }
    QFuture<std::optional<chat::Chat>> directChatWithUser(const QString& userId) override
    {
        return chat::ChatQueries(session_->database()).getDirectChatWithUser(userId);
    }
    // Does two separate pieces of work. The messages are marked on the service thread and that
    // result is dropped, so the returned future tells only about the chat row.
    QFuture<void> markChatAsRead(const QString& chatId) override
    {
        session_->onServiceThread([chatId](chat::MessageService& service) {
            (void)service.statusManager().markConversationAsRead(chatId);
        });
        // Through the data service, which re-syncs the badge and the server's count.
        if (chat::ChatSending* sending = session_->sending()) return sending->data().markChatAsRead(chatId);
        // Without a sending side the row is written directly, and the badge has to be synced here,
        // after the write, or it would count the chat as still unread. The continuation captures
        // the badge service alone and needs no member of this object.
        chat::BadgeService& badge = ports_.badge;
        return whileAlive(this, chat::ChatQueries(session_->database()).markChatAsRead(chatId)).then([&badge] {
            badge.sync();
        });
    }
    QFuture<bool> clearNotifications(const QString& conversationId) override
    {
        // An ended session answers at once with false. Otherwise the clearing happens during the
        // call, and the future only wraps its result.
        if (session_->isEnded()) return QtFuture::makeReadyFuture(false);
        return QtFuture::makeReadyFuture(session_->notifications().clearNotificationsForConversation(conversationId));
    }
    QFuture<void> reconcileStatuses() override { return session_->reconcileStatuses(); }
    QFuture<void> quickRefreshSubscription() override { return session_->quickRefreshSubscription(); }
    QFuture<std::vector<ServerStatus>> recentUnfinished(const QString& chatId, const QString& userId) override
    {
        return chat::RecentStatusSync::recentUnfinished(session_->database(), chatId, userId).then(&statusRows);
    }
    QFuture<std::vector<ServerStatus>> serverStatuses(const QStringList& ids) override
    {
        // An ended session gives an empty list, not an error, so the caller sees it as nothing to
        // update. checkPublicKeys does the same.
        if (session_->isEnded()) return QtFuture::makeReadyFuture(std::vector<ServerStatus>{});
        return chat::RecentStatusSync::serverStatuses(session_->queries(), session_->rest(), ids, this).then(&statusRows);
    }
    QFuture<void> applyStatus(const QString& id, const QString& status) override
    {
        return session_->applyServerStatus(id, status);
    }
    QFuture<QStringList> checkPublicKeys(const std::optional<QString>& group, const std::optional<QString>& peer) override
    {
        if (session_->isEnded()) return QtFuture::makeReadyFuture(QStringList{});
        return chat::PublicKeyCheck::run(session_->encryption(), session_->queries(), session_->rest(),
                                         {session_->userId(), group, peer}, this);
    }
    // Builds the send request again from the stored message. The old id goes along as
    // providedMessageId, so the retry refers to the message already in the conversation. Nothing
    // happens without a sending side, and the result of the send is not reported here.
    void resend(const ChatResend& again) override
    {
        chat::ChatSending* sending = session_->sending();
        if (!sending) return;
        chat::TextSendRequest request;
        request.content = again.content;
        request.conversationId = again.conversationId;
        request.providedMessageId = again.messageId;
        request.replyToMessageId = again.replyToMessageId;
        request.replyPreviewContent = again.replyPreview;
        request.replyMediaPath = again.replyMediaPath;
        request.replyMessageType = again.replyMessageType;
        (void)sending->sender().sendMessage(request);
    }
    std::unique_ptr<ChatSubscription> watchMembership(const QString& conversationId,
                                                      std::function<void(bool)> changed) override
    {
        if (!groups_ || session_->isEnded()) return {};
        return groups_->watchMembership(conversationId, std::move(changed));
    }
    std::unique_ptr<ChatSubscription> watchConversation(
        const QString& conversationId,
        std::function<void(const QString&, const std::optional<QString>&)> changed) override
    {
        if (!groups_ || session_->isEnded()) return {};
        // A rename on the server goes into the local chat row as well, so the list follows it.
        std::weak_ptr<chat::ChatSession> weak = session_;
        // The callback holds the session weakly, so a subscription left open does not keep an
        // ended session in memory. The local row is written only while the session runs; the
        // screen's own callback is called in either case.
        return groups_->watchConversation(
            conversationId, [weak, conversationId, changed = std::move(changed)](const QString& name,
                                                                               const std::optional<QString>& photo) {
                if (const std::shared_ptr<chat::ChatSession> session = weak.lock(); session && !session->isEnded())
                    updateLocalChatRecord(session->database(), conversationId, name, photo);
                changed(name, photo);
            });
    }
    // Looks in up to three places: the avatar cache, the user's profile for a picture URL, and
    // then the download. With refetch the cache lookup is skipped and the flag is passed on to the
    // download. A missing user, a blank URL or a failed step is answered with an empty optional,
    // so callers need no error handler for these.
    QFuture<std::optional<QString>> avatarPath(const QString& userId, bool refetch) override
    {
        if (session_->isEnded()) return QtFuture::makeReadyFuture(std::optional<QString>());
        if (!refetch) {
            if (std::optional<QString> cached = session_->avatarCache().getCachedAvatarPath(userId))
                return QtFuture::makeReadyFuture(std::move(cached));
        }
        // Not cached (or asked again after a bad file): the user's picture URL, downloaded into the cache.
        auto promise = std::make_shared<QPromise<std::optional<QString>>>();
        promise->start();
        QFuture<std::optional<QString>> answer = promise->future();
        // QPromise cannot be copied, so the success and failure handlers share it through the
        // pointer. If they were all dropped without calling finish, destroying the promise would
        // cancel the future instead of leaving it waiting.
        const auto finish = [promise](std::optional<QString> path) {
            promise->addResult(std::move(path));
            promise->finish();
        };
        // The profile may arrive after this object is gone, so the continuation holds a QPointer
        // and not this.
        QPointer<SessionChatScreenServices> self(this);
        viewState_.user(userId)
            .then(QCoreApplication::instance(),
                  [self, userId, refetch, finish](const std::optional<chat::User>& user) {
                      const std::optional<QString> url = user ? user->profilePictureUrl : std::nullopt;
                      // The order matters: self is tested before its session is read, and url
                      // before it is dereferenced. A URL of spaces only counts as none.
                      if (!self || self->session_->isEnded() || !url || url->trimmed().isEmpty())
                          return finish(std::nullopt);
                      whileAlive(self.data(), self->session_->avatarCache().cacheAvatar(url->trimmed(), userId, refetch))
                          .then([finish](const std::optional<QString>& path) { finish(path); })
                          .onFailed([finish] { finish(std::nullopt); });
                  })
            .onFailed(QCoreApplication::instance(), [finish] { finish(std::nullopt); });
        return answer;
    }
    void setNextVoiceLookup(const void* owner, NextVoiceLookup lookup) override
    {
        ports_.nextVoice.set(owner, std::move(lookup));
    }
    void clearNextVoiceLookup(const void* owner) override { ports_.nextVoice.clear(owner); }
    chat::ActiveChatManager& activeChats() override { return ports_.activeChats; }
    chat::LinkPreviewProvider* linkPreviews() override { return session_->isEnded() ? nullptr : session_->linkPreviews(); }
    // Answers at once from names_ and never waits. The first call for a user stores an empty name,
    // which marks the lookup as begun, so a repaint asking again does not start another. That call
    // returns an empty string; once the profile has arrived, later calls return the trimmed
    // display name. If no user is found, the empty entry stays.
    QString senderName(const QString& userId) override
    {
        const auto it = names_.constFind(userId);
        if (it != names_.constEnd()) return *it;
        names_.insert(userId, QString());
        QPointer<SessionChatScreenServices> self(this);
        viewState_.user(userId).then(QCoreApplication::instance(), [self, userId](const std::optional<chat::User>& user) {
            if (self && user) self->names_.insert(userId, user->displayName.trimmed());
        });
        return {};
    }
    MessageActionServices* messageActions() override { return &actions_; }
    const VoiceNoteParts* voiceNotes() override
    {
        if (session_->isEnded()) return nullptr;
        // Made at the first request and then kept, so later calls return the same parts. The
        // pointer handed out points into voice_ and is valid only as long as this object lives.
        if (!voice_) voice_ = std::make_unique<SessionVoiceNotes>(session_, ports_.voicePlayer, ports_.memory);
        return &voice_->parts();
    }
    ChatInfoServices* info() override { return &info_; }
    MediaBubbleServices* mediaBubbles() override { return &media_; }

    QFuture<bool> sendText(const chat::TextSendRequest& request) override
    {
        chat::ChatSending* sending = session_->sending();
        if (!sending) return notReady<bool>();
        return sending->sender().sendMessage(request);
    }
    QFuture<chat::Chat> getOrCreateDirectChat(const QString& userId) override
    {
        chat::ChatSending* sending = session_->sending();
        if (!sending) return notReady<chat::Chat>();
        return sending->data().getOrCreateDirectChat(userId);
    }
    QFuture<bool> sendMedia(const chat::MediaSendRequest& request) override
    {
        chat::ChatSending* sending = session_->sending();
        // The sending side can exist without its media part, so both are tested before the send.
        if (!sending || !sending->media()) return notReady<bool>();
        return sending->media()->send(request);
    }
    // Finds the folder on the calling thread and leaves probing and making the still to the worker
    // pool. The two results are independent: a video that cannot be probed has no dimensions but
    // may have a still, and an empty folder path skips only the still.
    QFuture<VideoSendDetails> videoDetails(const QString& messageId, const QString& path) override
    {
        QString documents;
        try {
            documents = chat::MediaPathResolver::documentsPath();
        } catch (const std::exception&) {
            // No media folders yet: the video goes without its still.
        }
        // Captures copies of the strings and not this, so the job can finish after the screen and
        // its services are gone.
        return QtConcurrent::run(orvo::workerPool(), [messageId, path, documents] {
            VideoSendDetails details;
            QString error;
            if (const std::optional<chat::VideoDimensions> size = chat::VideoProbe::dimensions(path, &error))
                details.dimensions = QSize(size->width, size->height);
            if (!documents.isEmpty())
                details.thumbnailPath =
                    chat::BackgroundDownloadManager::generateThumbnailForReceivedVideo(documents, path, messageId);
            return details;
        });
    }
    // Looks the ids up one by one within a single database job. The rows come in the order of the
    // ids, and an id without a row is left out: for a, b, a with b missing, the result is a, a.
    // Callers therefore must not match rows to ids by position.
    QFuture<std::vector<chat::Message>> messagesByIds(const QStringList& ids) override
    {
        return session_->database().run([ids](chat::ChatDatabaseBase& db) {
            std::vector<chat::Message> rows;
            for (const QString& id : ids) {
                if (std::optional<chat::Message> row = db.messages().findByKey(id)) rows.push_back(std::move(*row));
            }
            return rows;
        });
    }
    qint64 nextSequenceNumber() override
    {
        chat::ChatSending* sending = session_->sending();
        // 0 stands for no sending side, so no number was drawn from the data service.
        return sending ? sending->data().getNextSequenceNumber() : 0;
    }

private:
    // Turns the chat layer's rows into the screen's own type, one for one and in the same order.
    static std::vector<ServerStatus> statusRows(const std::vector<chat::MessageStatusRow>& rows)
    {
        std::vector<ServerStatus> statuses;
        statuses.reserve(rows.size());
        for (const chat::MessageStatusRow& row : rows) statuses.push_back({row.id, row.status});
        return statuses;
    }
    // Static and given the database because the watch callback holds only the session, not this
    // object. An empty name ends the call before the photo is looked at, and a missing or empty
    // photo leaves the stored address as it is. The two writes are separate, so one can fail while
    // the other is stored; a failure is only logged.
    static void updateLocalChatRecord(chat::ChatDatabase& database, const QString& chatId, const QString& name,
                                      const std::optional<QString>& photo)
    {
        if (name.isEmpty()) return;
        chat::ChatQueries chats(database);
        const auto failed = [](const std::exception& error) {
            chat::Logger::warning(QStringLiteral("Group rename not stored: ") + QString::fromUtf8(error.what()));
        };
        chats.updateChatName(chatId, name).onFailed(qApp, failed);
        if (photo && !photo->isEmpty()) chats.updateChatAvatarUrl(chatId, photo).onFailed(qApp, failed);
    }

    // The sending side comes with the signed-in backend session.
    template <class T>
    static QFuture<T> notReady()
    {
        // The error travels inside the future, so a caller meets it in the same onFailed handler
        // as a failed send and not as an exception thrown by the call itself.
        return QtFuture::makeExceptionalFuture<T>(
            std::make_exception_ptr(std::runtime_error(chat::ConversationRequests::kAuthNotReady.toStdString())));
    }

    // The order of these members matters. They are built from top to bottom, and viewState_,
    // actions_, info_ and media_ read session_ while being built; viewState_ is also given
    // wakeLock_. Destruction runs the other way, so the users go before what they use.
    std::shared_ptr<chat::ChatSession> session_;
    ChatPagePorts ports_;
    chat::ScreenSaverInhibitor wakeLock_;
    chat::ChatViewState viewState_;
    QHash<QString, QString> names_;
    SessionMessageActions actions_{session_};
    std::unique_ptr<SessionVoiceNotes> voice_;
    // Hands avatarPath to the chat info services, so their pictures come through the same cache
    // and download steps. The lambda may capture this because info_ is a part of the object it
    // calls.
    SessionChatInfo info_{session_, [this](const QString& id, bool refetch) { return avatarPath(id, refetch); }};
    SessionMediaBubbleServices media_{session_};
    std::unique_ptr<SessionGroupWatch> groups_;
};

// Keeps the services alive while anything holds it: the application (until
// it quits) and every screen made over it, so a screen of an earlier session
// never outlives what it calls.
class ServicesHold final : public QObject {
public:
    // The parent decides how long the share is held: Qt deletes children with their parent, and
    // deleting this object releases its share of the services.
    ServicesHold(std::shared_ptr<SessionChatScreenServices> services, QObject* parent)
        : QObject(parent), services_(std::move(services))
    {
    }

private:
    std::shared_ptr<SessionChatScreenServices> services_;
};

// What the composition handed over at registration.
std::optional<ChatPagePorts> chatPorts;

// Returns the same services for repeated calls with one session, so its screens share one view
// state and one name cache. The static pointer is weak; what keeps the object alive is the
// application's hold and those of the screens.
std::shared_ptr<SessionChatScreenServices> servicesFor(const std::shared_ptr<chat::ChatSession>& session)
{
    static std::weak_ptr<SessionChatScreenServices> current;
    static QPointer<ServicesHold> appHold;
    std::shared_ptr<SessionChatScreenServices> services = current.lock();
    if (services && services->serves(session)) return services;
    // Deleting null is allowed, which covers the first call. When session B follows A with a
    // screen of A still open, only the application's share of A's services goes here; they are
    // destroyed when that screen closes, while new screens get B's.
    delete appHold.data();  // the earlier session's: its screens still hold theirs
    services = std::make_shared<SessionChatScreenServices>(session, *chatPorts);
    current = services;
    appHold = new ServicesHold(services, qApp);
    return services;
}

// Routes pass plain strings, where empty means not given; the screen's arguments express that as
// an empty optional.
std::optional<QString> text(const QString& value)
{
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

QWidget* makeChatScreen(const routes::ChatArgs& arguments)
{
    std::shared_ptr<chat::ChatSession> session = chat::ChatSession::current();
    // Without a running session there is nothing to show, and the null result tells the caller
    // that no screen was made.
    if (!session || session->isEnded()) return nullptr;
    std::shared_ptr<SessionChatScreenServices> services = servicesFor(session);
    ChatScreenArgs args;
    args.chatName = text(arguments.chatName).value_or(QStringLiteral("Chat"));
    args.chatId = text(arguments.chatId);
    args.otherUserId = text(arguments.otherUserId);
    args.conversationId = text(arguments.conversationId);
    args.isGroup = arguments.isGroup;
    args.scrollToMessageId = text(arguments.scrollToMessageId);
    args.onBack = arguments.onBack;
    args.backArrow = arguments.backArrow;
    auto* screen = new ChatScreen(std::move(args), *services);
    // The screen keeps only a reference, so the hold is made its child. Qt deletes children in the
    // base class destructor, after ChatScreen's own destructor has run, so the services are still
    // there while the screen cleans up.
    new ServicesHold(services, screen);
    return screen;
}

QWidget* sessionMessagesPage(const std::shared_ptr<chat::ChatSession>& session)
{
    std::shared_ptr<SessionChatScreenServices> services = servicesFor(session);
    QWidget* page = makeSessionMessagesPage(*services, session);
    new ServicesHold(services, page);
    if (auto* messages = qobject_cast<MessagesPage*>(page)) {
        // A conversation pushed over the list may outlive the page: it holds the services itself.
        messages->setFullPageOpener([services, from = QPointer<QWidget>(page)](QWidget* screen) {
            // Attached before the push, so the screen is covered whichever way it goes. Without a
            // navigator no one would take the screen over, so it is deleted, and its hold with it.
            new ServicesHold(services, screen);
            if (Navigator* navigator = Navigator::forOpening(from)) navigator->push(screen);
            else delete screen;
        });
    }
    return page;
}

QWidget* makeMessagesPage(HomeController&)
{
    std::shared_ptr<chat::ChatSession> session = chat::ChatSession::current();
    if (session && !session->isEnded()) return sessionMessagesPage(session);
    // Made before the chat runs (or while its start is retried): the page
    // fills as soon as it does.
    return new MessagesPageHost(chatPorts->startup, []() -> QWidget* {
        // The session is asked for again at each call, since the one read above was missing or
        // ended. Null tells the host that the chat is still not running.
        std::shared_ptr<chat::ChatSession> running = chat::ChatSession::current();
        return running && !running->isEnded() ? sessionMessagesPage(running) : nullptr;
    });
}

// A clicked chat notification: the chat waits in the pending selection and
// the main window is asked to raise the messages page, which opens it.
void openFromNotification(const QString& conversationId, const QString& senderName)
{
    std::shared_ptr<chat::ChatSession> session = chat::ChatSession::current();
    if (!session || session->isEnded() || conversationId.isEmpty()) return;
    // The continuation captures these services by value, so they and their pending selection live
    // until the chat row has been read.
    std::shared_ptr<SessionChatScreenServices> services = servicesFor(session);
    chat::ChatQueries(session->database())
        .getChatById(conversationId)
        .then(qApp,
              [services, conversationId, senderName](const std::optional<chat::Chat>& chat) {
                  // A chat row without a participant is a group. One with no participant and the
                  // name "Team" opens as the group "Team"; one with participant u7 opens under the
                  // sender's name with contactId u7. If no row is found, the chat is treated as
                  // direct, under the sender's name and without a contactId. An empty name becomes
                  // "Chat" in all cases.
                  const bool group = chat && (!chat->participantId || chat->participantId->isEmpty());
                  QString name = group ? chat->name.value_or(QString()) : senderName;
                  if (name.isEmpty()) name = QStringLiteral("Chat");
                  QVariantMap selection{{QStringLiteral("chatId"), conversationId}, {QStringLiteral("contactName"), name},
                                        {QStringLiteral("isGroup"), group}};
                  if (chat && !group) selection.insert(QStringLiteral("contactId"), *chat->participantId);
                  // Set before the navigation request, because the messages page takes the
                  // conversation from here once it is raised; the other way round it could come up
                  // with nothing to open.
                  services->viewState().pendingChatSelection().set(selection);
                  chatPorts->navigation.navigateToChat(conversationId, name);
              })
        .onFailed(qApp, [](const std::exception& error) {
            chat::Logger::error(QStringLiteral("Chat navigation failed: ") + QString::fromUtf8(error.what()));
        });
}

// The main window's answer to a navigation request: its "messages" page.
void raiseMessagesPage(const chat::ChatNavigationRequest& request)
{
    chat::Logger::info(QStringLiteral("Chat navigation request: %1 (%2)").arg(request.conversationId, request.chatName));
    // The home page may be a top-level window itself or sit inside one, so both are tried, and one
    // without a controller is passed over. The request's id and name are only logged here; the
    // page learns the conversation from the pending selection.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* frame = qobject_cast<POSHomePage*>(top);
        if (!frame) frame = top->findChild<POSHomePage*>();
        if (frame && frame->controller()) frame->controller()->navigate(QStringLiteral("messages"), HomeController::Source::rail);
    }
}

}  // namespace

void registerChatPages(const ChatPagePorts& ports)
{
    // The ports hold references, which cannot be assigned anew, so emplace destroys the earlier
    // value and constructs another.
    chatPorts.emplace(ports);
    ChatStartup& startup = ports.startup;
    PageRegistry::registerPage(routes::chat, &makeChatScreen);
    PageRegistry::registerLogicalPage(pageKeys::messages, LogicalPage{&makeMessagesPage});
    static bool listening = false;
    // A repeated call renews the ports and page makers but stops here. Connecting again would make
    // one click on a notification run the handler twice.
    if (listening) return;
    listening = true;
    // Only the conversation id and the sender's name are used out of the signal's four values.
    // With qApp as the context, the handler runs on the application's thread.
    QObject::connect(&startup, &ChatStartup::conversationOpenRequested, qApp,
                     [](const QString& conversationId, const QString&, const QString& senderName, const QString&) {
                         openFromNotification(conversationId, senderName);
                     });
    QObject::connect(&ports.navigation, &chat::ChatNavigationService::navigationRequested, qApp,
                     &raiseMessagesPage);
    // Placed after the check above, so the warm-ups run on the first registration only.
    MessageBubbleLayout::warmUp();
    ChatListScreen::warmUp();
}

}  // namespace orvo
