/*
 * Walks asynchronous steps from a user name to a conversation: a backend session, then a running
 * chat, then the user lookup and the direct chat. Each step takes a continuation for success and
 * the caller's callback for failure, and calls one of them, so the first failure ends the walk
 * with its own result. Steps that are already satisfied go on at once, so the answer can come
 * before the start call returns. The callbacks hold a guarded pointer to the road; if it is
 * destroyed midway, the walk stops without an answer.
 */
#include "app/startup/session_chat_road.h"

#include "app/core/app_logger.h"
#include "app/core/preferences.h"
#include "app/core/user_session.h"
#include "app/features/shared_contacts/services/supabase_user_service.h"
#include "app/services/backend/chat_startup.h"
#include "app/services/backend/hosted_backend.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/credentials/secure_store.h"
#include "chat/services/chat_session.h"
#include "chat/services/chat_sending.h"
#include "chat/services/database_service.h"

#include <QPointer>

#include <memory>

namespace orvo {

namespace {

using Failure = ContactChatResult::Failure;

// Builds a failure the page can tell apart by its kind as well as its text. The text may be empty,
// as it is when nobody is signed in.
ContactChatResult plain(Failure failure, const QString& text)
{
    ContactChatResult r;
    r.message = text;
    r.failure = failure;
    return r;
}

// The same failure with plainMessage switched off; the road uses it where the user has to log in
// again.
ContactChatResult error(Failure failure, const QString& text)
{
    ContactChatResult r = plain(failure, text);
    r.plainMessage = false;
    return r;
}

// Three cases reach this: the server refused, the sign-in was skipped for a stated reason, or
// neither is known. Only the last is logged here. A refusal's message and code are joined by a
// space and trimmed, so an empty code leaves no trailing blank. The wording of the result is left
// to ContactChatRoad::signInFailure.
ContactChatResult failedSignIn(const HostedBackend::SignInAnswer& answer, const QString& user)
{
    if (!answer.error && answer.skipped.isEmpty())
        AppLogger::w(QStringLiteral("Supabase authentication failed for ") + user + QLatin1Char('@') +
                     HostedBackend::instance().emailDomain());
    std::optional<ContactChatRoad::SignInRefusal> refusal;
    if (answer.error)
        refusal = ContactChatRoad::SignInRefusal{answer.error->status,
                                                 (answer.error->message + QLatin1Char(' ') + answer.error->code).trimmed()};
    return ContactChatRoad::signInFailure(refusal, answer.skipped);
}

}  // namespace

// The steps are nested, not listed in sequence, because each may finish later. The callback is
// copied into every level, as any of them may be the one that ends the walk.
void SessionChatRoad::start(const QString& username, Done done)
{
    QPointer<SessionChatRoad> self(this);
    ensureSession(
        [self, username, done] {
            if (!self) return;
            self->ensureChat([self, username, done] { if (self) self->openConversation(username, done); }, done);
        },
        done);
}

// Checks from cheapest to dearest: no configured backend is a failure, an existing session goes
// straight on, and only then is the local user needed. The name passed on is therefore never
// empty.
void SessionChatRoad::ensureSession(std::function<void()> next, Done done)
{
    HostedBackend& hosted = HostedBackend::instance();
    backend::BackendSession* session = hosted.session();
    if (!session) {
        const QString why = QStringLiteral("the hosted backend is not configured");
        AppLogger::e(QStringLiteral("Unexpected error in Supabase authentication"), why);
        return done(plain(Failure::signInFailed, QStringLiteral("Unexpected error: ") + why));
    }
    if (session->isSignedIn()) return next();
    const std::shared_ptr<UserSession> user = UserSession::current();
    if (!user || user->username().isEmpty()) {
        AppLogger::w(QStringLiteral("No username available for Supabase authentication"));
        return done(plain(Failure::notSignedIn, {}));
    }
    signInWithStoredLogin(user->username(), std::move(next), std::move(done));
}

void SessionChatRoad::signInWithStoredLogin(const QString& user, std::function<void()> next, Done done)
{
    const auto storedName = Preferences::getString(QLatin1String(ConnectivityService::kLastAuthenticatedUserKey));
    // One stored login exists for the last authenticated user. Its name must equal the current
    // user's exactly, or another person's password would be sent under this name. A missing stored
    // name reads as empty and cannot match, as the user's name is not empty here.
    if (storedName.value_or(QString()) != user)
        return done(error(Failure::passwordRequired, QStringLiteral("Password required for messaging. Please log in again.")));
    QPointer<SessionChatRoad> self(this);
    ConnectivityService::instance().secureStore().read(
        QLatin1String(ConnectivityService::kLastAuthenticatedPasswordKey), this,
        [self, user, next = std::move(next), done](const SecretResult& stored) {
            if (!self) return;
            // A failed read, a missing value and an empty password all count as no password, so
            // the dereference below has a value.
            if (!stored.ok() || stored.value.value_or(QString()).isEmpty())
                return done(error(Failure::passwordRequired, QStringLiteral("Password required for messaging. Please log in again.")));
            HostedBackend::instance().signInAnswering(
                user, *stored.value, [self, user, next, done](const HostedBackend::SignInAnswer& answer) {
                    // The road is checked again because it may have been destroyed during the
                    // sign-in, after the check that followed the read.
                    if (!self) return;
                    if (!answer.signedIn) return done(failedSignIn(answer, user));
                    AppLogger::i(QStringLiteral("Supabase authentication successful for ") + user + QLatin1Char('@') +
                                 HostedBackend::instance().emailDomain());
                    next();
                });
        });
}

// Goes on at once when the chat is usable, starts it when it is idle, and otherwise waits for the
// start's outcome. An idle or failed state right after the start request is answered immediately,
// since no later signal could be counted on.
void SessionChatRoad::ensureChat(std::function<void()> next, Done done)
{
    // Looks at the chat session itself rather than the start's state: it must exist, not have
    // ended and have its sending part, which the next step uses.
    const auto running = [] {
        const std::shared_ptr<chat::ChatSession> session = chat::ChatSession::current();
        return session && !session->isEnded() && session->sending();
    };
    if (running()) return next();
    ChatStartup& startup = ChatStartup::instance();
    const auto fail = [done](const QString& why) {
        AppLogger::e(QStringLiteral("Error initializing messaging service"), why);
        done(plain(Failure::chatNotStarted, QStringLiteral("Failed to initialize messaging: ") + why));
    };
    // Started here when the start after the sign-in did not happen; the
    // start's next answer (running or failed) goes on with the road.
    if (startup.startState() == ChatStartup::StartState::idle) startup.startAfterSignIn();
    if (startup.startState() == ChatStartup::StartState::idle) return fail(QStringLiteral("the chat did not start"));
    if (startup.startState() == ChatStartup::StartState::failed)
        return fail(startup.startError().isEmpty() ? QStringLiteral("the chat did not start") : startup.startError());
    // This object exists only as the receiver of the signal. It gives this wait its own connection
    // to drop, so several waits do not disturb each other, and as a child of the road it ends with
    // the road.
    auto* wait = new QObject(this);
    const auto onState = [wait, running, next, fail](ChatStartup::StartState state) {
        if (state == ChatStartup::StartState::starting) return;
        // Disconnecting comes before any answer, so a further state change cannot continue the
        // same walk twice. The deletion is deferred because this code may be running from a signal
        // delivered to the object.
        QObject::disconnect(&ChatStartup::instance(), nullptr, wait, nullptr);
        wait->deleteLater();
        // A reported running state is not enough; the session is checked again, and a start that
        // has no usable session is answered as a failure.
        if (state == ChatStartup::StartState::running && running()) {
            AppLogger::i(QStringLiteral("Messaging service initialized successfully"));
            return next();
        }
        const QString why = ChatStartup::instance().startError();
        fail(why.isEmpty() ? QStringLiteral("the chat did not start") : why);
    };
    QObject::connect(&startup, &ChatStartup::startStateChanged, wait, onState);
    // The start may have reached running before the connection was made, in which case its signal
    // has already passed. The handler is then called by hand, or the walk would wait for a change
    // that need not come.
    if (startup.startState() == ChatStartup::StartState::running) onState(ChatStartup::StartState::running);
}

void SessionChatRoad::openConversation(const QString& username, Done done)
{
    QPointer<SessionChatRoad> self(this);
    users_.findUser(username, this, [self, done](std::optional<UserProfile> found) {
        if (!self) return;
        if (!found) return done(plain(Failure::userNotFound, QStringLiteral("User not found in messaging system")));
        const std::shared_ptr<chat::ChatSession> session = chat::ChatSession::current();
        // The chat was running before the lookup, but it may have ended while the answer was on
        // its way, so the session is fetched and checked anew.
        chat::ChatSending* sending = session && !session->isEnded() ? session->sending() : nullptr;
        if (!sending) return done(plain(Failure::chatNotStarted, QStringLiteral("Failed to initialize messaging: the chat is not running")));
        const UserProfile profile = *found;
        // Both continuations are tied to the road as their context object. Success fills in the
        // conversation and the remote user; a standard exception from the chat's data layer
        // becomes a conversation failure with its text.
        sending->data()
            .getOrCreateDirectChat(profile.id)
            .then(self.data(),
                  [done, profile](const chat::Chat& conversation) {
                      ContactChatResult r;
                      r.conversationId = conversation.id;
                      r.remoteUserId = profile.id;
                      r.displayName = profile.displayName;
                      done(std::move(r));
                  })
            .onFailed(self.data(), [done](const std::exception& failure) {
                AppLogger::e(QStringLiteral("Error starting chat with contact"), failure);
                done(plain(Failure::conversation, QStringLiteral("Error: ") + QString::fromUtf8(failure.what())));
            });
    });
}

}  // namespace orvo
