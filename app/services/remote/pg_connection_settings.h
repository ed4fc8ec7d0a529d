// How one remote connection is opened: read from the environment file at
// every connection (never cached), TCP with TLS, connect and statement
// time-outs, UTF-8, time zone UTC and every other session setting the
// program relies on, set once connected. The server is verified with its name
// (verify-full); a weaker mode is refused. Also removes secrets from error texts
// before they reach a log line. Value type; safe from any thread.
#pragma once

#include "app/core/env_config.h"

#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <pqxx/connection>

namespace orvo {

// A missing or malformed setting; its message names the key, never a value.
class RemoteSettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A TLS mode the rules refuse: told to the user as it stands, since "try
// again" cannot mend it.
class TlsSettingsError : public RemoteSettingsError {
public:
    using RemoteSettingsError::RemoteSettingsError;
};

class PgConnectionSettings {
public:
    static constexpr int kConnectTimeoutSeconds = 15;
    static constexpr int kStatementTimeoutMs = 300000;
    // A transaction left open this long is a fault of ours: the server ends it.
    static constexpr int kIdleInTransactionTimeoutMs = 300000;
    // How long a statement waits for a lock before it fails (and the run retries).
    static constexpr int kLockTimeoutMs = 20000;
    // The only mode taken.
    static inline const QString kDefaultSslMode = QStringLiteral("verify-full");

    // Settings for the main database (`database` empty: DB_NAME) or for the
    // named account database. Throws RemoteSettingsError.
    [[nodiscard]] static PgConnectionSettings fromConfig(const EnvConfig& config, const QString& database = {});

    // The file's DB_SSLMODE as it will be used (verify-full when empty);
    // throws TlsSettingsError for any other mode.
    [[nodiscard]] static QString checkedSslMode(const EnvConfig& config);
    // Whether a connection error says the server's certificate was refused
    // (rather than the server being unreachable).
    [[nodiscard]] static bool isCertificateRefusal(const QString& error);

    [[nodiscard]] std::string connectionString() const;
    // Opens the connection; throws pqxx::broken_connection with a redacted message.
    [[nodiscard]] std::unique_ptr<pqxx::connection> open() const;

    // `text` with every secret of the environment file masked.
    [[nodiscard]] QString redact(const QString& text) const;
    [[nodiscard]] static QString redact(const EnvConfig& config, const QString& text);

    [[nodiscard]] const QString& host() const { return host_; }
    [[nodiscard]] int port() const { return port_; }
    [[nodiscard]] const QString& database() const { return database_; }
    [[nodiscard]] const QString& sslMode() const { return sslMode_; }
    [[nodiscard]] const QString& sslRootCert() const { return sslRootCert_; }

    // Connects as another role than the file's (an account's own role); its
    // password is masked in errors like the file's secrets.
    void setCredentials(const QString& user, const QString& password);
    [[nodiscard]] const QString& user() const { return user_; }

    // Tests only: a shorter connect time-out (libpq's floor is 2 seconds).
    void setConnectTimeoutSeconds(int seconds) { connectTimeoutSeconds_ = seconds; }
    // A longer statement time-out for work that needs it (a sync run).
    void setStatementTimeoutMs(int ms) { statementTimeoutMs_ = ms; }
    // One setting how the program reads and writes depends on. A limit
    // (`atLeast`) holds when the server's value is at least this one.
    struct SessionSetting {
        std::string name;  // as pg_settings names it
        std::string value;  // as pg_settings shows it (milliseconds for limits)
        bool atLeast = false;
    };
    [[nodiscard]] std::vector<SessionSetting> sessionSettings() const;
    // The SET statements of all of them.
    [[nodiscard]] std::string sessionStatements() const;
    // The same with another statement time-out (0: none), for a connection
    // opened otherwise (the administrator's maintenance).
    [[nodiscard]] static std::string sessionStatements(int statementTimeoutMs);
    // Checks the settings right after connecting and sets, by statements (a
    // pooler refuses them as a startup parameter), only those the session
    // does not already hold. The administrator's set-up makes them the
    // database's own defaults, which no user may change, so behind a pooler in
    // transaction mode, where a SET reaches one server connection only, every
    // transaction still has them; a role's or database's changed default never
    // decides them on a direct connection. Returns the names it had to set.
    // `check` is sessionCheck(), made before connecting (empty: made here).
    std::vector<std::string> applySession(pqxx::connection& connection, const std::string& check = {}) const;
    [[nodiscard]] std::string sessionCheck() const;
    // Server sessions the program set up since the process started (every
    // connection it opens passes applySession); tests and benchmarks.
    [[nodiscard]] static long long sessionsStarted();
    // The ALTER DATABASE statements that make these settings the defaults of
    // `quotedDatabase` (quoted by the caller's client library), with the
    // general statement time-out.
    [[nodiscard]] static std::string databaseDefaultsStatements(const std::string& quotedDatabase);
    // On an account database: acts as its owner (the business's role) when the
    // connected role is a member of it, whatever the role's own `role` default
    // says, so what the session makes belongs to the business and not to one user.
    static void actAsDatabaseOwner(pqxx::connection& connection);
    // On an account database: ends the other sessions that hold a lock of a
    // whole table that blocks writers (a user's role may take one: PostgreSQL
    // asks only for the right to write the table), through the function the
    // administrator's step installs; nothing where it is missing.
    static void endTableLockHolders(pqxx::connection& connection);

private:
    QString host_;
    int port_ = 0;
    QString database_;
    QString user_;
    QString password_;
    QString sslMode_;
    QString sslRootCert_;
    QStringList secrets_;
    int connectTimeoutSeconds_ = kConnectTimeoutSeconds;
    int statementTimeoutMs_ = kStatementTimeoutMs;
};

}  // namespace orvo
