#include "app/services/remote/pg_connection_settings.h"

#include "tests/services/remote/remote_test_env.h"

#include <gtest/gtest.h>
#include <pqxx/transaction>

using orvo::EnvConfig;
using orvo::PgConnectionSettings;
using orvo::RemoteSettingsError;

namespace {

const QString kBase = QStringLiteral("DB_HOST=db.example\nDB_PORT=5432\nDB_NAME=main\nDB_USERNAME=app\n"
                                     "DB_PASSWORD=s3cr3t-pw\n");

TEST(PgConnectionSettings, TlsAndTimeoutsAreAlwaysAsked)
{
    const auto settings = PgConnectionSettings::fromConfig(EnvConfig::fromText(kBase));
    const std::string text = settings.connectionString();
    for (const char* part : {"host='db.example'", "port=5432", "dbname='main'", "sslmode='verify-full'",
                             "connect_timeout=15", "client_encoding='UTF8'",
                             "options='-c TimeZone=UTC -c statement_timeout=300000'"})
        EXPECT_NE(text.find(part), std::string::npos) << part << " in " << settings.redact(QString::fromStdString(text)).toStdString();
    // Without a root certificate named, the system's authorities verify the server.
    EXPECT_FALSE(settings.sslRootCert().isEmpty());
    EXPECT_NE(text.find("sslrootcert='" + settings.sslRootCert().toStdString() + "'"), std::string::npos);

    // A weaker mode only when the file names it.
    const auto weaker = PgConnectionSettings::fromConfig(EnvConfig::fromText(kBase + QStringLiteral("DB_SSLMODE=require\n")));
    EXPECT_NE(weaker.connectionString().find("sslmode='require'"), std::string::npos);
    EXPECT_EQ(weaker.connectionString().find("sslrootcert"), std::string::npos);

    const auto account = PgConnectionSettings::fromConfig(
        EnvConfig::fromText(kBase + QStringLiteral("DB_SSLMODE=verify-full\nDB_SSLROOTCERT=/etc/ca.pem\n")),
        QStringLiteral("real_user_a_db"));
    EXPECT_EQ(account.database(), QStringLiteral("real_user_a_db"));
    EXPECT_NE(account.connectionString().find("sslmode='verify-full' sslrootcert='/etc/ca.pem'"), std::string::npos);
}

TEST(PgConnectionSettings, BadOrMissingSettingsNameTheKeyNeverTheValue)
{
    struct Case {
        QString text;
        const char* expected;
    };
    const Case cases[] = {
        {QString(kBase).remove(QStringLiteral("DB_PORT=5432\n")), "missing setting DB_PORT"},
        {QString(kBase).replace(QStringLiteral("5432"), QStringLiteral("54x")), "DB_PORT is not a port number"},
        {QString(kBase).remove(QStringLiteral("DB_PASSWORD=s3cr3t-pw\n")), "missing setting DB_PASSWORD"},
        {kBase + QStringLiteral("DB_SSLMODE=disable\n"), "DB_SSLMODE must be require, verify-ca or verify-full"},
        {QString(), "the environment file is not loaded"},
    };
    for (const Case& c : cases) {
        try {
            (void)PgConnectionSettings::fromConfig(EnvConfig::fromText(c.text));
            ADD_FAILURE() << "accepted: " << c.expected;
        } catch (const RemoteSettingsError& error) {
            EXPECT_STREQ(error.what(), c.expected);
        }
    }
}

TEST(PgConnectionSettings, RedactsEverySecretOfTheFile)
{
    const auto config = EnvConfig::fromText(kBase + QStringLiteral("SUPABASE_SERVICE_ROLE_KEY=srk-123456\n"));
    EXPECT_EQ(PgConnectionSettings::redact(config, QStringLiteral("auth s3cr3t-pw and srk-123456 for app")),
              QStringLiteral("auth **** and **** for app"));
}

TEST(PgConnectionSettings, PasswordWithQuotesAndBackslashesConnects)
{
    orvo::test::RemoteTestEnv env;
    ASSERT_TRUE(env.ready());
    const QString password = QStringLiteral("it's a \\ \"pass\" word");
    const QString role = env.newRole(password);
    const QString text =
        QStringLiteral("DB_HOST=%1\nDB_PORT=%2\nDB_NAME=postgres\nDB_USERNAME=%3\nDB_PASSWORD=%4\nDB_SSLROOTCERT=%5\n")
            .arg(env.server().host)
            .arg(env.server().port)
            .arg(role, password, env.server().rootCert);
    auto connection = PgConnectionSettings::fromConfig(EnvConfig::fromText(text)).open();
    pqxx::work tx(*connection);
    const auto row = tx.exec1("SELECT current_user, current_setting('TimeZone'), current_setting('statement_timeout'), "
                              "(SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid())");
    EXPECT_EQ(QString::fromUtf8(row[0].c_str()), role);
    EXPECT_STREQ(row[1].c_str(), "UTC");
    EXPECT_STREQ(row[2].c_str(), "5min");
    EXPECT_TRUE(row[3].as<bool>());
}

}  // namespace
