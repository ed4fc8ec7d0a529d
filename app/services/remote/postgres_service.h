// The gateway to the remote PostgreSQL server: the sign-in through the main
// database's sign-in functions (deploy/postgres/main_access.sql: the
// environment file's role never reads a password hash), the account databases
// (opened with the account's own role, created when missing, kept at the
// current schema), account administration and the version check.
//
// Threads: every call that reaches the server BLOCKS (connect time-out 15 s,
// statement time-out 300 s), so callers run it off the UI thread (a
// QThreadPool task or QtConcurrent) and report back by a queued signal. Each
// operation opens its own connection and closes it before it returns. The
// signed-in state (username, dbname) is guarded by a mutex and may be read
// from any thread. One process-wide instance, never destroyed.
#pragma once

#include "app/services/remote/auth_result.h"
#include "app/services/remote/change_password_result.h"
#include "app/services/remote/password_hasher.h"
#include "app/services/remote/pg_connection_settings.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <pqxx/connection>

namespace orvo {

class PostgresService {
public:
    // Called with "migration" before the schema work of a sign-in and with
    // nothing after it; runs on the calling (worker) thread.
    using LoginStatusCallback = std::function<void(const std::optional<QString>&)>;

    static inline const QString kUserPrefix = QStringLiteral("real_");

    // What a sign-in does beyond checking the password: a sign-in from the
    // login page makes a missing account database and brings its schema up
    // to date; the start's re-check of stored credentials does neither.
    enum class AccountSetup { full, credentialsOnly };

    [[nodiscard]] static PostgresService& instance();

    // Begins one sign-in attempt for the stored name in a transaction of its
    // own (the server counts it before it looks at any proof) and answers how
    // the proof is made; nullopt: no such user.
    [[nodiscard]] static std::optional<PasswordHasher::ProofParameters> beginAttempt(pqxx::connection& connection,
                                                                                   const QString& storedName);
    // What the user reads while the server makes the name or address wait; nullopt when it does not.
    [[nodiscard]] static std::optional<QString> throttledMessage(const PasswordHasher::ProofParameters& parameters);

    // Signed-in state: the name as typed and the account database name.
    [[nodiscard]] std::optional<QString> username() const;
    [[nodiscard]] std::optional<QString> dbname() const;

    // A new connection to the main database / to an account database; the
    // caller owns and closes it. Throws on a missing setting or a failed connection.
    [[nodiscard]] std::unique_ptr<pqxx::connection> openMainConnection() const;
    // openMainConnection in its two steps: connected and signed in (the
    // server answers), then set up before anything else runs on it.
    [[nodiscard]] std::unique_ptr<pqxx::connection> connectMain() const;
    void setUpMain(pqxx::connection& connection) const;
    [[nodiscard]] std::unique_ptr<pqxx::connection> getUserConnection(const QString& dbName) const;
    // The main database as the signed-in account's own role (for what only
    // that account may ask, such as its list of users); the file's role
    // without one.
    [[nodiscard]] std::unique_ptr<pqxx::connection> openMainConnectionAsAccount() const;
    // The settings every connection to an account database uses: the
    // environment file's server, and the account's own role once a sign-in
    // (or the credential store at a restore) gave it.
    [[nodiscard]] PgConnectionSettings accountSettings(const QString& dbName) const;

    // An account database's own role, as the sign-in function answered it.
    struct AccountCredentials {
        QString dbName;
        QString role;
        QString password;
    };
    [[nodiscard]] std::optional<AccountCredentials> accountCredentials() const;
    void setAccountCredentials(const AccountCredentials& credentials);

    // Never throws; the state changes only when the answer is a success.
    [[nodiscard]] AuthResult authenticateUserWithDetails(const QString& username, const QString& password,
                                                         const LoginStatusCallback& onLoginStatus = {},
                                                         AccountSetup setup = AccountSetup::full);

    [[nodiscard]] bool checkUserExists(const QString& username) const;
    [[nodiscard]] bool checkDatabaseExists(const QString& dbName) const;
    [[nodiscard]] bool recreateUserDatabase(const QString& dbName) const;
    // Creates the database when it is missing and brings its schema up to
    // date; throws on failure. Of two devices signing in first at the same
    // time one makes it; the other is told it exists and goes on.
    void createUserDatabase(const QString& dbName) const;
    // Brings an account database up to date; logs and never throws.
    void runSchemaMigrations(const QString& dbName) const;

    // Nothing to release: no connection outlives its operation.
    void close() {}
    void logout();
    // A session restored at start (online or within the offline window) is
    // signed in for every remote service exactly as a typed sign-in is.
    void restoreSignedIn(const QString& username, const QString& dbName);

    [[nodiscard]] ChangePasswordResult changePassword(const QString& username, const QString& currentPassword,
                                                      const QString& newPassword) const;
    [[nodiscard]] QList<QVariantMap> getUsersInSameDatabase() const;
    [[nodiscard]] bool isMainUser() const;
    [[nodiscard]] bool isUserMainUser(const QString& username) const;
    // Throws only VersionMismatchException; other failures are logged.
    void syncAppVersion() const;
    // The same on the caller's connection to the signed-in account's database.
    void syncAppVersion(pqxx::connection& connection) const;

    // Whether a name may be given to CREATE DATABASE (1 to 63 bytes, no
    // control characters).
    [[nodiscard]] static bool isValidDatabaseName(const QString& dbName);
    // An error's text with the secrets of the environment file masked.
    [[nodiscard]] static QString redactedError(const std::exception& error);

    // Tests only: a shorter connect time-out; 0 restores the standard one.
    void setConnectTimeoutForTesting(int seconds) { connectTimeoutForTesting_ = seconds; }

private:
    PostgresService() = default;
    [[nodiscard]] PgConnectionSettings mainSettings() const;
    void setSignedIn(const QString& username, const QString& dbName);

    mutable QMutex mutex_;
    std::optional<QString> username_;
    std::optional<QString> dbname_;
    std::optional<AccountCredentials> account_;
    std::atomic<int> connectTimeoutForTesting_{0};
};

}  // namespace orvo
