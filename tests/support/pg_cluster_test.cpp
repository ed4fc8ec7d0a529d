// The test cluster answers over TLS with its certificate verified.
#include "tests/support/pg_env.h"

#include <gtest/gtest.h>
#include <pqxx/pqxx>

TEST(PgCluster, ConnectsOverVerifiedTls)
{
    const auto server = orvo::test::pgTestServer();
    ASSERT_TRUE(server) << "no test cluster configured";
    pqxx::connection connection(server->connectionString());
    pqxx::work tx(connection);
    // pg_stat_ssl has one row per server process, so filtering on pg_backend_pid() reads the state
    // of this very session. The version number 150000 stands for 15.0.
    const auto row = tx.exec1("SELECT ssl, current_setting('server_version_num')::int FROM pg_stat_ssl "
                              "WHERE pid = pg_backend_pid()");
    EXPECT_TRUE(row[0].as<bool>());
    EXPECT_GE(row[1].as<int>(), 150000);
}

TEST(PgCluster, RefusesAServerCertificateItCannotVerify)
{
    auto server = orvo::test::pgTestServer();
    ASSERT_TRUE(server);
    // Only the trust root changes; host and login stay valid, so the expected failure comes from
    // certificate verification.
    server->rootCert = QStringLiteral("/etc/ssl/certs/ca-certificates.crt");
    EXPECT_THROW(pqxx::connection(server->connectionString()), pqxx::broken_connection);
}
