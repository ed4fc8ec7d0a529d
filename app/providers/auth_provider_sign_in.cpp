// AuthProvider's sign-in, sign-out and password change.
#include "app/providers/auth_provider.h"
#include "app/providers/auth_provider_parts.h"

#include "app/core/app_logger.h"
#include "app/core/env_config.h"
#include "app/data/app_database.h"
#include "app/services/backend/chat_startup.h"
#include "app/services/backend/hosted_backend.h"
#include "app/services/backend/hosted_password_change.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/connectivity/offline_auth.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/sync_texts.h"
#include "app/services/remote/connection_limit.h"
#include "app/services/remote/postgres_service.h"
#include "app/services/startup/injection_container.h"
#include "app/utils/while_alive.h"

#include <QFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace orvo {

namespace {

using auth_parts::checkVersion;
using auth_parts::s;
using auth_parts::withoutPrefix;

// The password change's outcome once the hosted backend answered: the main
// change stands either way; a hosted failure is said.
LoginResult finishPasswordChange(const QString& user, const HostedPasswordChange::Answer& hosted)
{
    LoginResult outcome = LoginResult::succeeded();
    switch (hosted.outcome) {
    case HostedPasswordChange::Outcome::notConfigured:
        AppLogger::i(s("Hosted backend not configured - skipping its password update"));
        break;
    case HostedPasswordChange::Outcome::changed:
        AppLogger::i(s("Password changed successfully in Supabase as well"));
        break;
    case HostedPasswordChange::Outcome::failed:
        AppLogger::w(s("Password changed in PostgreSQL but failed in Supabase. User may need to update Supabase "
                       "password separately. (") + hosted.error + s(")"));
        outcome.message = s("Password changed for signing in, but not for messaging: ") + hosted.error;
        break;
    }
    AppLogger::i(s("Password changed successfully for user: ") + user);
    return outcome;
}

// Carries status reports from a worker thread to the UI thread; deleted
// there once the worker lets go of it.
class StatusRelay : public QObject {
    Q_OBJECT
signals:
    void status(const std::optional<QString>& text);
};

// What the worker of a sign-in found.
struct LoginOutcome {
    AuthResult auth;
    std::optional<VersionMismatchException> mismatch;
    QString versionError;
    QString failure;  // an exception outside the guarded steps
};

}  // namespace

// ---- sign-in ----

void AuthProvider::login(const QString& username, const QString& password, QObject* context, ResultCallback done,
                         LoginStatusCallback onStatus)
{
    QPointer<QObject> guard = context;
    const bool guarded = context != nullptr;
    if (isLoading_) {
        // The start check is still running (the login page stays on screen
        // during it); it would sign out what this sign-in opened. It goes on
        // once the check has ended.
        auto* waiting = new QObject(this);
        connect(this, &AuthProvider::sessionCheckFinished, waiting,
                [this, waiting, guard, guarded, username, password, done, onStatus] {
                    waiting->deleteLater();
                    if (guarded && !guard) return;
                    login(username, password, guard.data(), done, onStatus);
                });
        return;
    }
    startupNotice_.reset();
    // A worker that answers before the continuation is chained (a refusal
    // within a few milliseconds on a busy machine) would run it inside this
    // call: its result goes to the next turn instead, so a caller never hears
    // the outcome before login() has returned.
    const auto inCall = std::make_shared<bool>(true);
    auto deliver = [this, inCall, guard, guarded, done = std::move(done)](const LoginResult& result) {
        if (!done || (guarded && !guard)) return;
        if (!*inCall) {
            done(result);
            return;
        }
        QMetaObject::invokeMethod(
            this, [guard, guarded, done, result] {
                if (!guarded || guard) done(result);
            },
            Qt::QueuedConnection);
    };
    std::shared_ptr<StatusRelay> relay(new StatusRelay, [](StatusRelay* r) { r->deleteLater(); });
    if (onStatus) {
        connect(relay.get(), &StatusRelay::status, this, [guard, guarded, onStatus](const std::optional<QString>& text) {
            if (!guarded || guard) onStatus(text);
        });
    }
    whileAlive(this, QtConcurrent::run(orvo::workerPool(), [username, password, relay] {
        LoginOutcome outcome;
        try {
            outcome.auth = PostgresService::instance().authenticateUserWithDetails(
                username, password, [relay](const std::optional<QString>& text) { emit relay->status(text); });
            if (outcome.auth.success && outcome.auth.user) checkVersion(outcome.mismatch, outcome.versionError);
        } catch (const std::exception& error) {
            outcome.failure = QString::fromUtf8(error.what());
        }
        return outcome;
    })).then([this, username, password, deliver](const LoginOutcome& outcome) {
        if (!outcome.failure.isEmpty()) {
            AppLogger::e(s("Login error"), outcome.failure);
            clearUser();
            emit changed();
            deliver(LoginResult::failure(s("Login failed. Please try again.")));
            return;
        }
        if (!outcome.auth.success || !outcome.auth.user) {
            QString message = outcome.auth.error.value_or(s("Login failed"));
            AppLogger::w(QStringLiteral("Login failed for user: %1 - %2").arg(username, message));
            // The server's session limit, in the user's language.
            if (const auto limit = ConnectionLimit::reached(message, ConnectionLimit::kInstallationSessions))
                message = AppLocalizations::of().sync().tooManyDevices(*limit);
            clearUser();
            emit changed();
            deliver(LoginResult::failure(message));
            return;
        }
        completeLogin(username, password, *outcome.auth.user, outcome.mismatch, outcome.versionError, deliver);
    });
    *inCall = false;
}

void AuthProvider::completeLogin(const QString& username, const QString& password, const QVariantMap& serverUser,
                                 const std::optional<VersionMismatchException>& mismatch, const QString& versionError,
                                 const std::function<void(const LoginResult&)>& deliver)
{
    QVariantMap user = serverUser;
    user.insert(s("username"), withoutPrefix(serverUser.value(s("username")).toString()));
    ConnectivityService::instance().reportServerAnswered();
    if (mismatch) {
        // Nothing is kept for an outdated program: no stored session, credential
        // or offline mark, so the next start cannot restore it offline.
        user_ = user;
        versionMismatch_ = mismatch;
        isAuthenticated_ = false;
        AppLogger::e(s("Version mismatch detected: ") + mismatch->message());
        emit changed();
        deliver(LoginResult::failure(mismatch->message()));
        return;
    }
    try {
        reinitializeDatabaseForUser(username);
        AppLogger::i(s("Database reinitialized for user: ") + username);
    } catch (const std::exception& error) {
        AppLogger::e(s("Failed to reinitialize database for user"), error);
        PostgresService::instance().logout();
        clearUser();
        versionMismatch_.reset();
        emit changed();
        deliver(LoginResult::failure(s("Your business file could not be opened: ") + QString::fromUtf8(error.what())));
        return;
    }
    user_ = user;
    isAuthenticated_ = true;
    storeUserSession(serverUser);
    ConnectivityService::instance().storeLastAuthentication(username, password);
    OfflineAuth::markLoggedIn();
    versionMismatch_.reset();
    if (!versionError.isEmpty()) AppLogger::w(s("Version sync failed but continuing: ") + versionError);
    startSyncTimerAfterAuth(true);
    signInToHostedBackend(username, password);
    AppLogger::i(s("User logged in successfully: ") + username);
    emit changed();
    deliver(LoginResult::succeeded());
}

void AuthProvider::signInToHostedBackend(const QString& username, const QString& password)
{
    // Its answer only logs: the business sign-in never waits for the backend.
    HostedBackend& backend = HostedBackend::instance();
    backend.configure(EnvConfig::current(), ConnectivityService::instance().secureStore());
    // The chat starts once the backend session and the user's chat file exist.
    backend.signInAfterLogin(username, password, [](bool signedIn) {
        if (signedIn) ChatStartup::instance().startAfterSignIn();
    });
}

void AuthProvider::resumeHostedBackend()
{
    // A restored session starts the chat as a sign-in does, from the backend
    // session saved then; offline, the restore fails and only logs.
    HostedBackend& backend = HostedBackend::instance();
    backend.configure(EnvConfig::current(), ConnectivityService::instance().secureStore());
    backend.resumeAfterRestore([](bool signedIn) {
        if (signedIn) ChatStartup::instance().startAfterSignIn();
    });
}

// ---- sign-out and password ----

void AuthProvider::logout()
{
    setLoading(true);
    try {
        PostgresService::instance().logout();
        try {
            AppDatabase::closeDatabase();
            AppLogger::i(s("Database connection closed on logout"));
        } catch (const std::exception& error) {
            AppLogger::e(s("Failed to close database on logout"), error);
        }
        ChatStartup::instance().disposeOnLogout();
        HostedBackend::instance().signOutOnLogout();
        clearStoredSession();
        OfflineAuth::clear();
        ConnectivityService::instance().clearLastAuthentication();
        clearUser();
        versionMismatch_.reset();
        stopSyncTimerOnLogout();
        AppLogger::i(s("User logged out successfully"));
        emit signedOut();
        emit changed();
    } catch (const std::exception& error) {
        AppLogger::e(s("Logout error"), error);
    }
    setLoading(false);
}

void AuthProvider::changePassword(const QString& currentPassword, const QString& newPassword, QObject* context,
                                  ResultCallback done)
{
    QPointer<QObject> guard = context;
    const bool guarded = context != nullptr;
    auto deliver = [guard, guarded, done = std::move(done)](const LoginResult& result) {
        if (done && (!guarded || guard)) done(result);
    };
    const auto name = username();
    if (!name || name->isEmpty()) {
        deliver(LoginResult::failure(s("No user is currently logged in")));
        return;
    }
    // Not the loading state: that would replace the main window, and with it
    // the page that asked, by the start-up progress. The page shows its own progress.
    setChangingPassword(true);
    const QString user = *name;
    whileAlive(this, QtConcurrent::run(orvo::workerPool(), [user, currentPassword, newPassword] {
        return PostgresService::instance().changePassword(user, currentPassword, newPassword);
    })).then([this, user, currentPassword, newPassword, deliver](const ChangePasswordResult& result) {
        if (!result.success) {
            AppLogger::w(s("Failed to change password in PostgreSQL: ") + result.error.value_or(QString()));
            setChangingPassword(false);
            deliver(LoginResult::failure(result.error.value_or(s("Failed to change password"))));
            return;
        }
        AppLogger::i(s("Password changed successfully in PostgreSQL"));
        ConnectivityService::instance().storeLastAuthentication(user, newPassword);
        // Her chat's seal opens with the password she signs in with.
        HostedBackend::instance().chatPasswordChanged(currentPassword, newPassword);
        // The hosted backend's account follows, so the chat's next sign-in
        // works; its failure leaves the main change standing and is said.
        HostedPasswordChange::run(HostedBackend::instance(), user, currentPassword, newPassword, this,
                                  [this, user, deliver](const HostedPasswordChange::Answer& hosted) {
                                      setChangingPassword(false);
                                      deliver(finishPasswordChange(user, hosted));
                                  });
    });
}

}  // namespace orvo

#include "auth_provider_sign_in.moc"
#include "base/workers/worker_pool.h"
