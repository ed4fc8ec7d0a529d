/*
 * Brings the chat up in two asynchronous steps and takes it down at logout. start() checks for a
 * signed-in session and a chat file, then reads the device key; once that read answers without an
 * error, startMessaging() builds the facade and initializes it. A failure in either step is
 * counted in failedStarts_, arms the retry timer and ends in the failed state, from which the
 * timer or an unlocked keyring calls start() again. startState_, messaging_ and startRound_ decide
 * together whether a call or a late answer still counts.
 */
#include "app/services/backend/chat_startup.h"

#include "app/core/app_logger.h"
#include "app/core/env_config.h"
#include "app/services/backend/hosted_backend.h"
#include "app/services/backend/program_notification_wording.h"
#include "app/services/credentials/secure_store.h"
#include "app/utils/while_alive.h"
#include "backend/client/token_store.h"
#include "chat/avatars/avatar_sync_service.h"
#include "chat/crypto/chat_key_names.h"
#include "chat/notifications/chat_notification_service.h"
#include "chat/notifications/unread_badge.h"
#include "chat/services/chat_session.h"
#include "chat/services/orvo_messaging_service.h"
#include "chat/state/chat_view_state.h"

#include <QGuiApplication>
#include <QMetaMethod>

#include <algorithm>

namespace orvo {

namespace {

// Atomic, because the chat receives isForeground() as a hook and may ask from another thread while
// the UI thread writes. True until the platform reports otherwise.
std::atomic<bool>& foreground()
{
    static std::atomic<bool> value{true};
    return value;
}

// Keeps a key that is not set (nullopt) apart from one that is set to some value.
std::optional<QString> envValue(const EnvConfig& env, const char* key)
{
    const QString name = QString::fromLatin1(key);
    return env.contains(name) ? std::optional(env.value(name)) : std::nullopt;
}

}  // namespace

ChatStartup& ChatStartup::instance()
{
    static ChatStartup* startup = new ChatStartup;  // lives as long as the process
    return *startup;
}

ChatStartup::ChatStartup()
{
    connect(&HostedBackend::instance(), &HostedBackend::chatOff, this, &ChatStartup::reportOff);
    // Handed over as a function, so the backend gets the future of the latest logout; a future
    // copied here would be the finished one lastDispose_ starts with.
    HostedBackend::instance().setLastChatDispose([this] { return lastDispose(); });
    // Needs the application object to exist already. Under a plain QCoreApplication the cast gives
    // null and the program counts as in the foreground throughout.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [](Qt::ApplicationState state) {
            // An inactive window (visible, without focus) still counts as foreground.
            foreground() = state != Qt::ApplicationHidden && state != Qt::ApplicationSuspended;
        });
    }
}

// Defined here because the header merely forward-declares the messaging service, and unique_ptr
// needs the whole type to delete it.
ChatStartup::~ChatStartup() = default;

bool ChatStartup::isForeground() { return foreground(); }

void ChatStartup::setActiveChat(const std::optional<QString>& chatId)
{
    QMutexLocker lock(&activeMutex_);
    activeChat_ = chatId;
}

std::optional<QString> ChatStartup::activeChat() const
{
    QMutexLocker lock(&activeMutex_);
    return activeChat_;
}

bool ChatStartup::requestConversation(const chat::ConversationOpenRequest& request)
{
    if (!isSignalConnected(QMetaMethod::fromSignal(&ChatStartup::conversationOpenRequested))) return false;
    // The signal carries no optional: a request without a message to scroll to sends a null
    // QString.
    emit conversationOpenRequested(request.conversationId, request.senderId, request.senderName,
                                   request.scrollToMessageId.value_or(QString()));
    return true;
}

void ChatStartup::startAfterSignIn()
{
    // Comes before start(), whose key read is what may raise the prompt. The retries call start()
    // directly and so do not allow it anew.
    if (SecureStore* store = HostedBackend::instance().secureStore()) store->allowUnlockPrompt();
    start();
}

void ChatStartup::start()
{
    HostedBackend& hosted = HostedBackend::instance();
    backend::BackendSession* session = hosted.session();
    const auto database = HostedBackend::chatDatabase();
    // Returns without touching the state, so an "off" reported earlier stays on the page with its
    // reason.
    if (!session || !session->isSignedIn() || !database) {
        AppLogger::i(QStringLiteral("Messaging: no backend session or chat file - chat not started"));
        return;
    }
    // The state covers the key read, when messaging_ is still null; messaging_ covers the time
    // from startMessaging() on. A second call in either phase does nothing.
    if (messaging_ || startState_ == StartState::starting) return;
    if (retry_) retry_->stop();
    waitsOnKeyring_ = false;
    setStartState(StartState::starting);
    // The device key is read before anything starts: a keyring that cannot
    // be read says nothing of the key in it, and a chat running without it
    // would take every text it receives for unreadable. Tried again later.
    backend::TokenStore* keys = hosted.keyStore();
    if (!keys) return startMessaging();
    // Example: this start is round 1, a logout makes it 2 and the next sign-in 3. The answer of
    // round 1 is then dropped, although the state is "starting" again.
    const int round = ++startRound_;
    QPointer<ChatStartup> self(this);
    keys->load(chat::ChatKeyNames::privateKey(session->userId()), [self, round](std::optional<QString>, const QString& error) {
        if (!self || round != self->startRound_ || self->startState_ != StartState::starting) return;
        // The value read is ignored. A key that does not exist yet is no error, and the chat
        // starts.
        if (error.isEmpty()) return self->startMessaging();
        AppLogger::w(QStringLiteral("Messaging: the chat's keys cannot be read: ") + error);
        // Counted before scheduleRetry(), which computes the wait from it. The state is set last,
        // so that whoever hears the signal reads the new retryInSeconds().
        ++self->failedStarts_;
        self->scheduleRetry();
        self->followKeyring();
        self->setStartState(StartState::failed, QStringLiteral("the keyring could not be read (%1)").arg(error));
    });
}

void ChatStartup::followKeyring()
{
    waitsOnKeyring_ = true;
    SecureStore* store = HostedBackend::instance().secureStore();
    // One connection per store: without this test each failed start would add another, and a
    // single unlock would call start() several times.
    if (!store || store == keyring_) return;
    if (keyring_) disconnect(keyring_, &SecureStore::keyringUnlocked, this, nullptr);
    keyring_ = store;
    connect(store, &SecureStore::keyringUnlocked, this, [this] {
        // The flag tells a keyring failure from one of the messaging service, which an unlock
        // would not mend.
        if (startState_ == StartState::failed && waitsOnKeyring_) start();
    });
}

void ChatStartup::startMessaging()
{
    HostedBackend& hosted = HostedBackend::instance();
    backend::BackendSession* session = hosted.session();
    const auto database = HostedBackend::chatDatabase();
    // Tested again because the key read answered later, and the session may have ended meanwhile.
    if (!session || !session->isSignedIn() || !database) {
        setStartState(StartState::idle);
        return;
    }
    const EnvConfig env = EnvConfig::current();
    chat::MessagingEnvironment environment{envValue(env, "SUPABASE_URL"), envValue(env, "SUPABASE_ANON_KEY")};
    const QString salt = env.value(QStringLiteral("CHAT_GROUP_KEY_SALT"));
    backend::TokenStore* keys = hosted.keyStore();
    // Captures plain pointers by value: the session and the key store must live as long as the
    // facade may call this.
    auto setup = [session, database, keys, salt] {
        chat::ChatSessionSetup s;
        s.backend = session;
        s.database = database;
        s.keyStore = keys;
        s.groupKeySalt = salt;
        s.hooks.isForeground = &ChatStartup::isForeground;
        s.hooks.activeChatId = [] { return ChatStartup::instance().activeChat(); };
        s.hooks.refreshActiveChat = [](const QString& chatId) {
            emit ChatStartup::instance().conversationWritten(chatId);
        };
        s.hooks.userProfileHydrated = [](const QString& userId) {
            emit ChatStartup::instance().userProfileHydrated(userId);
        };
        s.notificationWording = std::make_shared<const ProgramNotificationWording>();
        s.openConversation = [](const chat::ConversationOpenRequest& request) {
            return ChatStartup::instance().requestConversation(request);
        };
        // The backend client's lines belong in the program's log file.
        s.queryLog = [](backend::SupabaseQueryService::LogLevel level, const QString& line) {
            switch (level) {
            case backend::SupabaseQueryService::LogLevel::info: AppLogger::i(line); break;
            case backend::SupabaseQueryService::LogLevel::warning: AppLogger::w(line); break;
            case backend::SupabaseQueryService::LogLevel::error: AppLogger::e(line); break;
            }
        };
        return s;
    };
    messaging_ = std::make_unique<chat::OrvoMessagingService>(*session, environment, setup);
    whileAlive(this, messaging_->initialize()).then([this] {
        AppLogger::i(QStringLiteral("Messaging: global messaging service initialized"));
        // The next failure begins again at the shortest wait.
        failedStarts_ = 0;
        // Null when a logout took the facade away during the initialization; the chat must not be
        // shown as running then.
        if (messaging_) {
            setStartState(StartState::running);
            registry_.setRunning(true);
        }
        // The badge counts from the local truth, and the avatars catch up on
        // profiles changed while the program was closed.
        if (const auto session = chat::ChatSession::current()) {
            session->badge().sync();
            (void)session->avatarSync().cursorSync();
        }
    }).onFailed([this](const std::exception& error) {
        AppLogger::e(QStringLiteral("Messaging: global messaging service failed to start"), QString::fromUtf8(error.what()));
        // Must go before the retry: start() returns at once while messaging_ is set.
        messaging_.reset();
        registry_.setRunning(false);
        ++failedStarts_;
        scheduleRetry();
        setStartState(StartState::failed, QString::fromUtf8(error.what()));
    });
}

void ChatStartup::scheduleRetry()
{
    // 5 s, 10 s, 20 s ... at most 5 minutes apart, while signed in.
    retryInSeconds_ = std::min(5 << std::min(failedStarts_ - 1, 6), 300);
    if (!retry_) {
        retry_ = new QTimer(this);
        retry_->setSingleShot(true);
        connect(retry_, &QTimer::timeout, this, [this] {
            // A timer that fires after the state moved on, for instance to "off", does nothing.
            if (startState_ == StartState::failed) start();
        });
    }
    retry_->start(retryInSeconds_ * 1000);
    AppLogger::i(QStringLiteral("Messaging: chat start tried again in %1 s").arg(retryInSeconds_));
}

void ChatStartup::setStartState(StartState state, const QString& error)
{
    // Both fields are set before the signal, so a slot that reads them sees the new pair. Without
    // an error argument the old text is cleared.
    startState_ = state;
    startError_ = error;
    emit startStateChanged(state);
}

void ChatStartup::reportOff(const QString& why)
{
    // A chat that runs or is starting is left alone. A failed one turns "off", which also ends its
    // retries, since they ask for "failed".
    if (startState_ == StartState::running || startState_ == StartState::starting) return;
    AppLogger::w(QStringLiteral("Messaging: the chat is off: ") + why);
    setStartState(StartState::off, why);
}

void ChatStartup::disposeOnLogout()
{
    // Makes a key read still under way drop its answer.
    ++startRound_;
    if (retry_) retry_->stop();
    failedStarts_ = 0;
    waitsOnKeyring_ = false;
    // The next user's sign-in may ask for the keyring's unlock again.
    if (SecureStore* store = HostedBackend::instance().secureStore()) store->allowUnlockPrompt();
    if (startState_ != StartState::idle) setStartState(StartState::idle);
    registry_.setRunning(false);
    if (!messaging_) return;
    // The continuations below share the facade, which keeps it alive until its dispose finished.
    // messaging_ is null from here on, so a new sign-in can build another one meanwhile.
    std::shared_ptr<chat::OrvoMessagingService> facade(messaging_.release());
    lastDispose_ = facade->dispose();
    whileAlive(this, lastDispose_).then([facade] {
        AppLogger::i(QStringLiteral("Messaging: chat disposed on logout"));
    }).onFailed([facade](const std::exception& error) {
        AppLogger::e(QStringLiteral("Messaging: chat dispose failed"), QString::fromUtf8(error.what()));
    });
}

}  // namespace orvo

#include "moc_chat_startup.cpp"
