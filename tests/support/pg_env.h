// How tests reach the throw-away PostgreSQL cluster: ORVO_TEST_PG_* variables,
// else the file the ctest fixture wrote.
#pragma once

#include <QString>

#include <optional>
#include <string>

namespace orvo::test {

struct PgTestServer {
    QString host;
    int port = 0;
    QString user;
    QString password;
    QString rootCert;  // the server certificate, for verify-full
    // Where an administrator's own sessions go: the server itself, also when
    // `port` is a pooler in front of it (ORVO_TEST_PG_ADMIN_PORT), as an
    // administrator sets a server up and looks at it past the pooler.
    int adminPort = 0;

    // A libpq connection string with TLS verified against rootCert.
    [[nodiscard]] std::string connectionString(const QString& database = QStringLiteral("postgres")) const;
    // The same to adminPort.
    [[nodiscard]] std::string adminConnectionString(const QString& database = QStringLiteral("postgres")) const;
};

// The cluster, or nullopt when none is configured.
[[nodiscard]] std::optional<PgTestServer> pgTestServer();

}  // namespace orvo::test
