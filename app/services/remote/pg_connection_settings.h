// How one remote connection is opened: read from the environment file at
// every connection (never cached), TCP with TLS, connect and statement
// time-outs, UTF-8, time zone UTC and every other session setting the
// program relies on, set once connected. DB_HOST may list a primary and its
// replicas (DB_PORT one port for all, or one each): libpq tries them in turn
// and keeps the first that takes writes, each given up after a few seconds. The server is verified with its name
// (verify-full); a weaker mode is refused. Also removes secrets from error texts
// before they reach a log line. Value type; safe from any thread.
#pragma once

#include "app/core/env_config.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <pqxx/connection>
#include <pqxx/except>
#include <pqxx/result>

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

// Every host named answered read-only (a standby, or a read-only default): a
// settings or server fault, told as it stands rather than as a wrong password.
// Still a connection that could not be had, for whoever retries those.
class ReadOnlyServerError : public pqxx::broken_connection {
public:
    using pqxx::broken_connection::broken_connection;
};

class PgConnectionSettings {
public:
    // Per host of DB_HOST: a server that accepts and never answers (a hung
    // primary) is given up this soon, and the next host, or the next run, tried.
    static constexpr int kConnectTimeoutSeconds = 5;
    // A connection that goes silent once open: idle 10 s, then 3 probes 5 s
    // apart; data left unacknowledged gives up after 30 s.
    static constexpr int kKeepaliveIdleSeconds = 10;
    static constexpr int kKeepaliveIntervalSeconds = 5;
    static constexpr int kKeepaliveCount = 3;
    static constexpr int kTcpUserTimeoutMs = 30000;
    // What users are told when no host named takes writes.
    static inline const QString kReadOnlyMessage = QStringLiteral(
        "The server is read-only: no server named in DB_HOST accepts changes (a replica, or a primary not promoted yet)");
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
    // Whether a connection or statement error says the server takes no writes
    // (every host a standby, or a read-only transaction reached through a pooler).
    [[nodiscard]] static bool isReadOnlyRefusal(const QString& error);

    // Every host of DB_HOST, or (`hostIndex`) only that one with its port.
    [[nodiscard]] std::string connectionString(int hostIndex = -1) const;
    // Connects to the first host of the list, in order, that is a primary; a
    // host that refuses (a standby, or one that does not have the database
    // yet) passes the turn on, which libpq itself would not do past a
    // server's refusal. No session statements yet. Throws
    // pqxx::broken_connection naming each host's failure, unredacted.
    [[nodiscard]] std::unique_ptr<pqxx::connection> connectWritable() const;
    // Opens the connection; throws pqxx::broken_connection with a redacted
    // message, ReadOnlyServerError when only read-only servers answered.
    [[nodiscard]] std::unique_ptr<pqxx::connection> open() const;
    // The same, with `then` (statements of the program's own, never input)
    // sent in the session set-up's own round trip and its last statement's
    // rows handed to `take`. Where the server refuses `then`, the set-up runs
    // again alone (the refusal undid it) and `take` is not called.
    [[nodiscard]] std::unique_ptr<pqxx::connection> openThen(const std::string& then,
                                                             const std::function<void(const pqxx::result&)>& take) const;
    // open() in its two steps: connected and signed in (a server that
    // answers), then the session set up as openThen does, before anything
    // else runs on it. Both throw as open() does.
    [[nodiscard]] std::unique_ptr<pqxx::connection> connect() const;
    void setUp(pqxx::connection& connection, const std::string& check, const std::string& then = {},
               const std::function<void(const pqxx::result&)>& take = {}) const;

    // `text` with every secret of the environment file masked.
    [[nodiscard]] QString redact(const QString& text) const;
    [[nodiscard]] static QString redact(const EnvConfig& config, const QString& text);

    // The hosts of DB_HOST in order, and their ports (one each).
    [[nodiscard]] const QStringList& hosts() const { return hosts_; }
    [[nodiscard]] const QList<int>& ports() const { return ports_; }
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
    // The same check and `then` (statements of the program's own, never input)
    // in one round trip: the rows of `then`'s last statement.
    pqxx::result applySessionThen(pqxx::connection& connection, const std::string& check, const std::string& then) const;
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
    [[nodiscard]] static const char* actAsDatabaseOwnerStatement();
    // On an account database: ends the other sessions that hold a lock of a
    // whole table that blocks writers (a user's role may take one: PostgreSQL
    // asks only for the right to write the table), through the function the
    // administrator's step installs; nothing where it is missing.
    static void endTableLockHolders(pqxx::connection& connection);
    [[nodiscard]] static const char* endTableLockHoldersStatement();

private:
    [[noreturn]] void refused(const pqxx::broken_connection& error) const;

    QStringList hosts_;
    QList<int> ports_;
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
