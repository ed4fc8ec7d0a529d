/*
 * Brings chat up for the signed-in user and takes it down again, one asynchronous step after
 * another: chat module, session, user row, device keys. The session may be shared with other
 * facades; `owner_` records whether it was not yet running when this one acquired it, and only
 * then does dispose() end it. `disposed_` is checked by the continuations, so a start overtaken by
 * dispose() does not mark the facade initialised. The early socket is let go on success, failure
 * and dispose alike. Looking up a conversation needs a finished start that also found a user.
 */
#include "chat/services/orvo_messaging_service.h"

#include "backend/client/backend_session.h"
#include "backend/client/rest_query.h"
#include "chat/services/database_service.h"
#include "chat/services/encryption_service.h"
#include "chat/services/future_failure.h"
#include "chat/services/membership_backend.h"
#include "chat/services/orvo_chat.h"
#include "chat/services/prepared_socket.h"
#include "chat/services/status_continuation.h"
#include "chat/utils/logger.h"

#include <QJsonDocument>
#include <QSettings>
#include <QThread>
#include <QTimer>

#include <algorithm>

#include <stdexcept>

namespace orvo::chat {

namespace {

QString facadeText(const char* text) { return QString::fromUtf8(text); }

// Gives a future that is already finished with a std::runtime_error, so callers meet early
// refusals the same way as later failures.
template <typename T = void>
QFuture<T> failed(const QString& message)
{
    QPromise<T> promise;
    promise.start();
    promise.setException(std::make_exception_ptr(std::runtime_error(message.toStdString())));
    promise.finish();
    return promise.future();
}

// A missing, empty or blank entry counts as none; other values come back trimmed.
std::optional<QString> preference(const char* key)
{
    const QVariant value = QSettings().value(QLatin1String(key));
    const QString text = value.toString().trimmed();
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

}  // namespace

OrvoMessagingService::OrvoMessagingService(backend::BackendSession& client, MessagingEnvironment environment,
                                           std::function<ChatSessionSetup()> setup, QObject* parent)
    : QObject(parent), client_(client), environment_(std::move(environment)), setup_(std::move(setup))
{
}

OrvoMessagingService::~OrvoMessagingService() { letGoOfSocket(); }

// The exchange clears the flag before the drop, so the several exits of a start can all call this
// and one open() gets at most one drop() from here.
void OrvoMessagingService::letGoOfSocket()
{
    if (std::exchange(socketPrepared_, false)) PreparedSocket::drop();
}

QFuture<void> OrvoMessagingService::initialize()
{
    if (initialized_) {
        Logger::warning(facadeText("OrvoMessagingService already initialized"));
        return QtFuture::makeReadyFuture();
    }
    Logger::info(facadeText("Initializing OrvoMessagingService wrapper..."));
    // Cleared so that a facade can be started again after dispose().
    disposed_ = false;
    // Made before the steps below because startModule() hands it to the module's config and the
    // session steps read the user from it. It refers to `client_`, which must outlive it.
    auth_ = std::make_shared<BackendSessionAuthProvider>(client_);
    // A new session's socket connects while the module and the session are set up.
    if (const std::optional<QString> id = auth_->currentUserId(); id && !ChatSession::isRunningFor(*id)) {
        PreparedSocket::open(client_);
        // Where the scheduler puts the woken service thread on this one's
        // processor, it would wait out the whole set-up below before it
        // could start the connect.
        QThread::yieldCurrentThread();
        socketPrepared_ = true;
    }
    // QPromise can only be moved, while the nested continuations and `fail` each need it, so they
    // share one.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    const auto fail = [this, promise](const QString& error) {
        letGoOfSocket();
        promise->setException(std::make_exception_ptr(std::runtime_error(error.toStdString())));
        promise->finish();
    };
    whenDone(startModule(), this, [this, promise, fail](const QFuture<void>& module) {
        if (const QString error = futureFailure(module); !error.isEmpty()) return fail(error);
        if (disposed_) {
            letGoOfSocket();
            // The future finishes without an error here although the facade is not initialised.
            return promise->finish();  // disposed meanwhile: no session is started
        }
        QFuture<void> started = startSession();
        // Taken by the session just made, or not needed.
        letGoOfSocket();
        whenDone(started, this, [this, promise, fail](const QFuture<void>& session) {
            if (const QString error = futureFailure(session); !error.isEmpty()) return fail(error);
            // The user row and the keys never stop the start; they log why they were skipped.
            whenDone(recordCurrentUser(), this, [this, promise](const QFuture<void>&) {
                // The keys are looked at only after the user row is dealt with. Both futures
                // finish normally after a logged failure, so their results are not examined.
                whenDone(ensureDeviceKeys(), this, [this, promise](const QFuture<void>&) {
                    // A dispose during the start wins: the facade stays uninitialised.
                    if (!disposed_) {
                        initialized_ = true;
                        Logger::info(facadeText("OrvoMessagingService wrapper initialized"));
                    }
                    promise->finish();
                });
            });
        });
    });
    return promise->future();
}

// URL and key are settled separately: a filled environment value wins, a blank or absent one falls
// back to the stored preference. With a URL in the environment and a blank key, only the key comes
// from the preferences. When the module already runs, none of this is read.
QFuture<void> OrvoMessagingService::startModule()
{
    if (OrvoChat::isInitialized()) return QtFuture::makeReadyFuture();
    std::optional<QString> url = environment_.supabaseUrl;
    std::optional<QString> key = environment_.supabaseAnonKey;
    if (url && url->trimmed().isEmpty()) url.reset();
    if (key && key->trimmed().isEmpty()) key.reset();
    if (!url) url = preference(OrvoChat::kUrlPreference);
    if (!key) key = preference(OrvoChat::kAnonKeyPreference);
    if (!url || !key) return failed(facadeText(kMissingCredentials));
    return OrvoChat::initialize(OrvoChatConfig{*url, *key, auth_, &client_});
}

// Without a signed-in user this succeeds and leaves `session_` empty, so the facade can become
// initialised without a session; methods that need one must check for it.
QFuture<void> OrvoMessagingService::startSession()
{
    const std::optional<QString> id = auth_->currentUserId();
    if (!id) {
        Logger::warning(facadeText("❌ Cannot initialize: No current user"));
        return QtFuture::makeReadyFuture();
    }
    try {
        // Asked before acquire(), since afterwards the session would count as running and
        // ownership could no longer be told.
        owner_ = !ChatSession::isRunningFor(*id);
        session_ = ChatSession::acquire(*id, setup_);
        connect(session_.get(), &ChatSession::incomingMessageStored, this, [this](const QJsonObject& message) {
            // Messages stored while the start is still under way, or after dispose(), are not
            // passed on.
            if (initialized_ && !disposed_) emit messageReceived(message);
        });
    } catch (const std::exception& error) {
        // Without a session of its own the facade must not end one in dispose().
        owner_ = false;
        return failed(QString::fromUtf8(error.what()));
    }
    return session_->started();
}

// Needs the session's database, so it runs after startSession(). Failures are logged and the
// returned future still finishes normally.
QFuture<void> OrvoMessagingService::recordCurrentUser()
{
    const QJsonObject user = auth_->sessionUser();
    const QString id = user.value(QStringLiteral("id")).toString();
    if (!session_ || id.isEmpty()) return QtFuture::makeReadyFuture();
    try {
        auto data = std::make_shared<DatabaseService>(session_->database(), [] { return std::optional<QString>(); });
        const QJsonValue email = user.value(QStringLiteral("email"));
        QFuture<void> recorded = data->initializeCurrentUser(
            ChatUser::displayNameOf(user), email.isString() ? std::optional(email.toString()) : std::nullopt, id,
            ChatUser::userNameOf(user));
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        // Copied now because dispose() clears `owner_` and may run before the continuation does.
        const bool repair = owner_;
        whenDone(recorded, this, [data, id, promise, repair](const QFuture<void>& done) {
            if (const QString error = futureFailure(done); !error.isEmpty()) {
                Logger::warning(facadeText("Current user initialization skipped: ") + error);
            } else {
                Logger::info(facadeText("Current user initialized in local database: ") + id);
            }
            // The one-time repair of old system rows runs once the user is known.
            if (repair) {
                // Not waited for: the promise below finishes while the repair may still run. The
                // captured `data` keeps the database service alive until it ends.
                data->_repairSystemMessageSenderIds().then(QtFuture::Launch::Sync, [data](QFuture<void> repaired) {
                    if (const QString error = futureFailure(repaired); !error.isEmpty())
                        Logger::warning(facadeText("System message repair skipped: ") + error);
                });
            }
            promise->finish();
        });
        return promise->future();
    } catch (const std::exception& error) {
        Logger::warning(facadeText("Current user initialization skipped: ") + QString::fromUtf8(error.what()));
        return QtFuture::makeReadyFuture();
    }
}

// The future finishes after this one attempt, ready or not, so missing keys delay the start by no
// more than that; later attempts run from the timer.
QFuture<void> OrvoMessagingService::ensureDeviceKeys()
{
    const std::optional<QString> id = auth_->currentUserId();
    if (!session_ || !id) return QtFuture::makeReadyFuture();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    const QString userId = *id;
    // Counted before the attempt, so the first failure reaches retryDeviceKeys() with 1 and a
    // shift of 0. Success sets it back to 0.
    ++keyAttempts_;
    session_->encryption().ensureUserKeys(userId, this, [this, promise, userId](const CryptoOutcome<bool>& ensured) {
        if (ensured.ok()) {
            Logger::info(facadeText("Encryption keys ready for user: ") + userId);
            keyAttempts_ = 0;
        } else {
            Logger::warning(facadeText("Encryption keys not ready, tried again later: ") + ensured.error);
            retryDeviceKeys();
        }
        promise->finish();
    });
    return promise->future();
}

// The sixth failure in a row waits 15000 << 5 = 480000 ms; from the seventh on, 15000 << 6 =
// 960000 is cut to 600000. Holding the shift at 6 keeps the product in range however many attempts
// fail.
void OrvoMessagingService::retryDeviceKeys()
{
    // 15 s, 30 s, 60 s ... at most 10 minutes apart, while this facade runs.
    const int delayMs = int(std::min<qint64>(15000LL << std::min(keyAttempts_ - 1, 6), 600000));
    QTimer::singleShot(delayMs, this, [this] {
        // The timer is not cancelled by dispose(), and another owner may have ended a shared
        // session meanwhile, so both are checked when it fires.
        if (disposed_ || !session_ || session_->isEnded()) return;
        (void)ensureDeviceKeys();
    });
}

// Resolves to the text the server function returns. Refusals before the call, such as no user,
// also arrive through the future and are not thrown.
QFuture<QString> OrvoMessagingService::getOrCreateDirectConversation(const QString& otherUserId)
{
    if (!initialized_ || !session_) return failed<QString>(facadeText(kNotInitialized));
    std::optional<ChatUser> me;
    try {
        me = OrvoChat::currentUser();
    } catch (const std::exception& error) {
        return failed<QString>(QString::fromUtf8(error.what()));
    }
    if (!me) return failed<QString>(facadeText("No authenticated user"));
    Logger::info(facadeText("Calling get_or_create_direct_conversation for ") + me->id + facadeText(" and ") + otherUserId);
    // Shared so that the continuation below can hold it until the answer has come.
    auto backend = std::make_shared<MembershipBackend>(client_, session_->rest());
    const QJsonObject args{{QStringLiteral("user1_id"), me->id}, {QStringLiteral("user2_id"), otherUserId}};
    return backend
        ->call(QStringLiteral("get_or_create_direct_conversation"),
               backend::RestQuery::rpc(QStringLiteral("get_or_create_direct_conversation"), QJsonDocument(args)))
        .then([backend](const QJsonValue& value) {
            // The throw lands in onFailed() below, which logs it like a failed call and throws
            // again, so the caller's future holds the error.
            if (!value.isString()) throw std::runtime_error("get_or_create_direct_conversation returned no text");
            Logger::info(facadeText("get_or_create_direct_conversation returned ") + value.toString());
            return value.toString();
        })
        .onFailed([](const std::exception& error) -> QString {
            Logger::error(facadeText("Supabase function failed: ") + QString::fromUtf8(error.what()));
            throw std::runtime_error(error.what());
        });
}

// Sets `disposed_` first so that a start in progress sees it. Session and ownership are taken out
// of the members at once, so a second call finds nothing to end and returns a ready future.
QFuture<void> OrvoMessagingService::dispose()
{
    Logger::info(facadeText("Disposing OrvoMessagingService..."));
    disposed_ = true;
    const std::shared_ptr<ChatSession> session = std::exchange(session_, nullptr);
    const bool owner = std::exchange(owner_, false);
    if (!session || !owner) {
        // A facade that joined a running session only lets go of it.
        initialized_ = false;
        Logger::info(facadeText("OrvoMessagingService disposed"));
        return QtFuture::makeReadyFuture();
    }
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // `session` is captured to keep it alive until its end has completed.
    whenDone(session->end(), this, [this, promise, session](const QFuture<void>& done) {
        if (const QString error = futureFailure(done); !error.isEmpty()) {
            // A failed reset leaves the facade initialised.
            promise->setException(std::make_exception_ptr(std::runtime_error(error.toStdString())));
        } else {
            // After a failed end `initialized_` stays true while `session_` is already empty, so
            // conversation lookups are refused; calling dispose() again clears the flag.
            initialized_ = false;
            Logger::info(facadeText("OrvoMessagingService disposed"));
        }
        promise->finish();
    });
    return promise->future();
}

}  // namespace orvo::chat
