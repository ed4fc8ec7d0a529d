#include "app/providers/auth_provider.h"
#include "app/providers/auth_provider_parts.h"

#include "app/core/app_logger.h"
#include "app/core/initialization_progress_service.h"
#include "app/core/preferences.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/connectivity/offline_auth.h"
#include "app/services/remote/postgres_service.h"
#include "app/services/startup/injection_container.h"
#include "app/services/sync/auto_sync_service.h"
#include "app/utils/while_alive.h"
#include "base/workers/worker_pool.h"

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace orvo {

namespace {

using auth_parts::checkVersion;
using auth_parts::s;
using auth_parts::withoutPrefix;

QString yesNo(bool value) { return value ? s("true") : s("false"); }

void report(const char* message, double step)
{
    InitializationProgressService::instance().updateProgress(s(message), step);
}

// What the worker of an online restore found after the user look-up.
struct DatabaseOutcome {
    // The server could not say whether the database is there (a refused or
    // broken connection): like an unreachable server, not a missing database.
    QString unknown;
    bool found = false;
    bool recreated = false;
    QString recreateError;
    std::optional<VersionMismatchException> mismatch;
    QString versionError;
};

}  // namespace

AuthProvider::AuthProvider(QObject* parent) : QObject(parent) {}

std::optional<QString> AuthProvider::username() const
{
    if (!user_) return std::nullopt;
    return user_->value(s("username")).toString();
}

void AuthProvider::setLoading(bool loading)
{
    isLoading_ = loading;
    emit changed();
}

void AuthProvider::setChangingPassword(bool running)
{
    changingPassword_ = running;
    emit changed();
}

void AuthProvider::clearUser()
{
    user_.reset();
    isAuthenticated_ = false;
}

// ---- start-up session check ----

void AuthProvider::checkAuthStatus()
{
    setLoading(true);
    report("Checking connectivity...", 9.2);
    ConnectivityService::instance().shouldSkipLogin(
        this, [this](ConnectivityService::StoredSignIn answer) { onSkipLoginAnswer(answer); });
}

void AuthProvider::onSkipLoginAnswer(ConnectivityService::StoredSignIn answer)
{
    try {
        report("Validating session...", 9.4);
        if (answer == ConnectivityService::StoredSignIn::rejected) {
            refuseStoredSignIn(s("The server refused the stored sign-in - user must authenticate"));
            return;
        }
        if (answer == ConnectivityService::StoredSignIn::unconfirmed) {
            // Not the offline window: the server is up and would have to be asked.
            PostgresService::instance().logout();
            clearUser();
            AppLogger::i(s("The server answers but the stored sign-in cannot be re-validated - user must authenticate"));
            finishCheck();
            return;
        }
        if (answer == ConnectivityService::StoredSignIn::unverified) {
            applyOfflineRule();
            return;
        }
        const auto session = readStoredSession();
        if (!session) {
            clearUser();
            AppLogger::i(s("Should skip login but no valid session found"));
            finishCheck();
            return;
        }
        checkStoredSessionOnline(*session);
    } catch (const std::exception& error) {
        AppLogger::e(s("Error checking auth status"), error);
        clearUser();
        finishCheck();
    }
}

void AuthProvider::applyOfflineRule()
{
    if (!OfflineAuth::hasRecentSession()) {
        clearUser();
        AppLogger::i(s("Not skipping login - user must authenticate"));
        finishCheck();
        return;
    }
    const auto session = readStoredSession();
    if (!session) {
        clearUser();
        AppLogger::i(s("Has offline session but no valid stored session found"));
        finishCheck();
        return;
    }
    AppLogger::i(s("Skipping online validation - restoring session from stored data"));
    if (!restoreUser(*session)) {
        finishCheck();
        return;
    }
    versionMismatch_.reset();
    isAuthenticated_ = true;
    startSyncTimerAfterAuth(false);
    resumeHostedBackend();
    AppLogger::i(s("Offline session restored successfully"));
    AppLogger::i(s("Valid offline session found - allowing offline access"));
    finishCheck();
}

void AuthProvider::checkStoredSessionOnline(const StoredSession& session)
{
    report("Checking user exists...", 9.6);
    AppLogger::i(s("Validating user exists..."));
    const QString name = session.username;
    whileAlive(this, QtConcurrent::run(orvo::workerPool(), [name] { return ConnectivityService::lookupUser(name); }))
        .then([this, session](ConnectivityService::UserLookup lookup) {
            if (lookup == ConnectivityService::UserLookup::unreachable) {
                // The server went away after it accepted the stored sign-in:
                // the offline window decides, as for a server down at start.
                AppLogger::w(s("Account server unreachable while validating the session - using the offline rule"));
                applyOfflineRule();
                return;
            }
            const bool exists = lookup == ConnectivityService::UserLookup::found;
            AppLogger::i(s("User exists: ") + yesNo(exists));
            if (!exists) {
                refuseStoredSignIn(s("Should skip login but no valid session found"));
                return;
            }
            verifyUserDatabase(session);
        });
}

void AuthProvider::verifyUserDatabase(const StoredSession& session)
{
    report("Verifying database...", 9.8);
    AppLogger::i(s("Validating user database exists..."));
    const QString dbName = session.dbName;
    const QString name = session.username;
    whileAlive(this, QtConcurrent::run(orvo::workerPool(), [dbName, name] {
        DatabaseOutcome outcome;
        PostgresService& postgres = PostgresService::instance();
        try {
            outcome.found = postgres.checkDatabaseExists(dbName);
        } catch (const std::exception& error) {
            // Left unanswered, the check would never finish and the start
            // would wait on "Checking authentication" for good.
            outcome.unknown = PostgresService::redactedError(error);
            return outcome;
        }
        if (!outcome.found) {
            AppLogger::w(s("User exists but database is missing. Attempting to recreate database..."));
            AppLogger::i(QStringLiteral("Attempting to recreate database for user: %1, database: %2").arg(name, dbName));
            outcome.recreated = postgres.recreateUserDatabase(dbName);
            if (!outcome.recreated) return outcome;
        } else {
            // A till that restores its session every day must still get a newer
            // program's remote steps; up to date, this is one read. Before the
            // session opens, so no sync runs against a half-migrated schema.
            postgres.runSchemaMigrations(dbName);
        }
        checkVersion(outcome.mismatch, outcome.versionError);
        return outcome;
    })).then([this, session](const DatabaseOutcome& outcome) {
        if (!outcome.unknown.isEmpty()) {
            AppLogger::w(s("Account database could not be checked - using the offline rule: ") + outcome.unknown);
            applyOfflineRule();
            return;
        }
        AppLogger::i(s("Database exists: ") + yesNo(outcome.found));
        if (!outcome.found && !outcome.recreated) {
            AppLogger::e(s("Failed to recreate user database"));
            PostgresService::instance().logout();
            clearUser();
            AppLogger::i(s("Should skip login but no valid session found"));
            finishCheck();
            return;
        }
        if (outcome.mismatch) {
            // The mismatch screen needs no business file: none is opened for an outdated program.
            user_ = userMap(session);
            versionMismatch_ = outcome.mismatch;
            isAuthenticated_ = false;
            AppLogger::e(s("Version mismatch detected: ") + outcome.mismatch->message());
            emit changed();
            finishCheck();
            return;
        }
        if (!restoreUser(session)) {
            finishCheck();
            return;
        }
        versionMismatch_.reset();
        if (!outcome.versionError.isEmpty()) AppLogger::w(s("Version sync failed but continuing: ") + outcome.versionError);
        isAuthenticated_ = true;
        startSyncTimerAfterAuth(true);
        resumeHostedBackend();
        AppLogger::i(outcome.found ? s("Online session restored successfully")
                                   : s("User database recreated and session restored successfully"));
        AppLogger::i(s("Valid user session found on startup - skipping login"));
        finishCheck();
    });
}

void AuthProvider::finishCheck()
{
    report("Authentication validated", 10);
    setLoading(false);
    emit sessionCheckFinished();
}

bool AuthProvider::hasStoredSession()
{
    for (const char* key : {kStoredUsernameKey, kStoredUserDbKey, kStoredUserIdKey})
        if (Preferences::getString(QLatin1String(key)).value_or(QString()).isEmpty()) return false;
    return true;
}

std::optional<AuthProvider::StoredSession> AuthProvider::readStoredSession()
{
    StoredSession session;
    session.username = Preferences::getString(QLatin1String(kStoredUsernameKey)).value_or(QString());
    session.dbName = Preferences::getString(QLatin1String(kStoredUserDbKey)).value_or(QString());
    session.userId = Preferences::getString(QLatin1String(kStoredUserIdKey)).value_or(QString());
    const auto mode = Preferences::getString(QLatin1String(kStoredBuildModeKey));
    AppLogger::i(s("Checking stored session..."));
    AppLogger::i(s("Stored username: ") + session.username);
    AppLogger::i(s("Stored user DB: ") + session.dbName);
    AppLogger::i(s("Stored user ID: ") + session.userId);
    AppLogger::i(s("Stored build mode: ") + mode.value_or(s("null")));
    AppLogger::i(s("Current build mode: release"));
    if (session.username.isEmpty() || session.dbName.isEmpty() || session.userId.isEmpty()) {
        AppLogger::i(s("Missing session data - cannot restore session"));
        return std::nullopt;
    }
    if (mode && *mode != QLatin1String(kBuildMode)) {
        AppLogger::w(s("Stored session is from ") + *mode +
                     s(" build, but current build is release. Invalidating stored session to prevent cross-build "
                       "contamination."));
        clearStoredSession();
        return std::nullopt;
    }
    if (!mode) {
        AppLogger::w(s("Stored session found but build mode is missing (legacy session). Invalidating stored session "
                       "to prevent cross-build contamination."));
        clearStoredSession();
        return std::nullopt;
    }
    AppLogger::i(s("All session data found"));
    return session;
}

QVariantMap AuthProvider::userMap(const StoredSession& session)
{
    return QVariantMap{{s("id"), session.userId}, {s("username"), session.username}, {s("db_name"), session.dbName}};
}

bool AuthProvider::restoreUser(const StoredSession& session)
{
    try {
        reinitializeDatabaseForUser(session.username);
        AppLogger::i(s("Database reinitialized for restored user: ") + session.username);
    } catch (const std::exception& error) {
        // Without the user's own file there is no session to restore: the login page says why.
        AppLogger::e(s("Failed to reinitialize database for restored user"), error);
        startupNotice_ = s("Your business file could not be opened: ") + QString::fromUtf8(error.what());
        PostgresService::instance().logout();
        clearUser();
        return false;
    }
    user_ = userMap(session);
    // Every remote service (sync, account pages, version check) asks the
    // account service who is signed in: a restored session is that user.
    PostgresService::instance().restoreSignedIn(session.username, session.dbName);
    ConnectivityService::instance().restoreAccountRole(session.dbName);
    return true;
}

void AuthProvider::refuseStoredSignIn(const QString& why)
{
    // The server is up and says no (password changed elsewhere, user removed):
    // the offline window must not let this sign-in in either.
    OfflineAuth::clear();
    PostgresService::instance().logout();
    clearUser();
    AppLogger::i(why);
    finishCheck();
}

void AuthProvider::storeUserSession(const QVariantMap& user)
{
    try {
        Preferences::setString(QLatin1String(kStoredUsernameKey), withoutPrefix(user.value(s("username")).toString()));
        Preferences::setString(QLatin1String(kStoredUserDbKey), user.value(s("db_name")).toString());
        Preferences::setString(QLatin1String(kStoredUserIdKey), user.value(s("id")).toString());
        Preferences::setString(QLatin1String(kStoredBuildModeKey), QLatin1String(kBuildMode));
        AppLogger::i(s("User session stored successfully (build mode: release)"));
    } catch (const std::exception& error) {
        AppLogger::e(s("Error storing user session"), error);
    }
}

void AuthProvider::clearStoredSession()
{
    try {
        for (const char* key : {kStoredUsernameKey, kStoredUserDbKey, kStoredUserIdKey, kStoredBuildModeKey})
            Preferences::remove(QLatin1String(key));
        AppLogger::i(s("Stored session cleared successfully"));
    } catch (const std::exception& error) {
        AppLogger::e(s("Error clearing stored session"), error);
    }
}

void AuthProvider::startSyncTimerAfterAuth(bool serverAnswered)
{
    try {
        AutoSyncService::instance().startAfterSignIn(serverAnswered);
    } catch (const std::exception& error) {
        AppLogger::e(s("Failed to start sync timer after authentication"), error);
    }
}

void AuthProvider::stopSyncTimerOnLogout()
{
    try {
        AutoSyncService::instance().stopPeriodicSyncTimer();
    } catch (const std::exception& error) {
        AppLogger::e(s("Failed to stop sync timer on logout"), error);
    }
}

}  // namespace orvo

#include "moc_auth_provider.cpp"
