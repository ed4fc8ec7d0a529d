// How one remote connection is opened: read from the environment file at
// every connection (never cached), TCP with TLS, connect and statement
// time-outs, UTF-8, time zone UTC. Also removes secrets from error texts
// before they reach a log line. Value type; safe from any thread.
#pragma once

#include "app/core/env_config.h"

#include <QString>

#include <memory>
#include <stdexcept>
#include <string>

#include <pqxx/connection>

namespace orvo {

// A missing or malformed setting; its message names the key, never a value.
class RemoteSettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PgConnectionSettings {
public:
    static constexpr int kConnectTimeoutSeconds = 15;
    static constexpr int kStatementTimeoutMs = 300000;
    // The server is verified unless the file names a weaker mode itself.
    static inline const QString kDefaultSslMode = QStringLiteral("verify-full");

    // Settings for the main database (`database` empty: DB_NAME) or for the
    // named account database. Throws RemoteSettingsError.
    [[nodiscard]] static PgConnectionSettings fromConfig(const EnvConfig& config, const QString& database = {});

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
};

}  // namespace orvo
