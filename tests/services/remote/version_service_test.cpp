// The app-version record of a signed-in account on the test cluster.
#include "app/services/remote/version_service.h"

#include "app/services/remote/password_hasher.h"
#include "app/services/remote/postgres_service.h"
#include "tests/services/remote/remote_test_env.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using orvo::PostgresService;
using orvo::VersionMismatchException;
using orvo::VersionService;
using orvo::test::execute;
using orvo::test::LogCapture;
using orvo::test::queryText;
using orvo::test::RemoteTestEnv;

namespace {

class VersionServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(env.ready());
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0.19"));
        db = env.newDatabaseName(QStringLiteral("ver"));
        env.addUser(QStringLiteral("real_owner"), orvo::PasswordHasher::sha256Hex(QStringLiteral("pw")), db);
        ASSERT_TRUE(PostgresService::instance().authenticateUserWithDetails(QStringLiteral("owner"), QStringLiteral("pw")).success);
        account = env.connect(db);
    }
    void TearDown() override
    {
        PostgresService::instance().logout();
        QCoreApplication::setApplicationVersion(QString());
    }

    QString rows() { return queryText(*account, "SELECT string_agg(id || ':' || coalesce(app_version, '-') || "
                                                "CASE WHEN deleted_at IS NULL THEN '' ELSE 'x' END, ' ' ORDER BY id) FROM settings"); }

    RemoteTestEnv env;
    QString db;
    std::unique_ptr<pqxx::connection> account;
};

TEST_F(VersionServiceTest, RecordIsWrittenRaisedOrEnforced)
{
    struct Case {
        const char* name;
        const char* setup;  // settings rows before the check
        const char* after;
        bool mismatch;
    };
    const Case cases[] = {
        {"no record", "", "1:1.0.19", false},
        {"live row without a version", "INSERT INTO settings (id, company_name) VALUES (1, 'Shop')", "1:1.0.19", false},
        {"older record", "INSERT INTO settings (id, app_version) VALUES (1, '1.0.18')", "1:1.0.19", false},
        {"same record", "INSERT INTO settings (id, app_version) VALUES (1, '1.0.19')", "1:1.0.19", false},
        {"newer record", "INSERT INTO settings (id, app_version) VALUES (1, '1.0.20')", "1:1.0.20", true},
        {"record not comparable", "INSERT INTO settings (id, app_version) VALUES (1, '1.0.20-beta')", "1:1.0.20-beta", false},
        {"newest live row counts",
         "INSERT INTO settings (id, app_version) VALUES (1, '2.0.0'), (2, '1.0.0'); "
         "INSERT INTO settings (id, app_version, deleted_at) VALUES (3, '9.9.9', now())",
         "1:2.0.0 2:1.0.19 3:9.9.9x", false},
    };
    for (const Case& c : cases) {
        execute(*account, "TRUNCATE settings");
        if (*c.setup) execute(*account, c.setup);
        execute(*account, "UPDATE settings SET updated_at = '2001-01-01T00:00:00Z'");
        bool threw = false;
        try {
            VersionService::syncVersionWithPostgres();
        } catch (const VersionMismatchException& e) {
            threw = true;
            EXPECT_EQ(e.currentVersion(), QStringLiteral("1.0.19")) << c.name;
            EXPECT_EQ(e.requiredVersion(), QStringLiteral("1.0.20")) << c.name;
        }
        EXPECT_EQ(threw, c.mismatch) << c.name;
        EXPECT_EQ(rows(), QString::fromUtf8(c.after)) << c.name;
    }
    // A raised record carries the server's time of the update.
    execute(*account, "TRUNCATE settings; INSERT INTO settings (id, app_version, updated_at) VALUES (1, '1.0.18', '2001-01-01Z')");
    VersionService::syncVersionWithPostgres();
    EXPECT_EQ(queryText(*account, "SELECT (abs(extract(epoch FROM updated_at - now())) < 60) FROM settings"), QStringLiteral("t"));
}

TEST_F(VersionServiceTest, MismatchPassesThroughTheServiceOtherFailuresDoNot)
{
    execute(*account, "INSERT INTO settings (app_version) VALUES ('1.0.20')");
    LogCapture log;
    EXPECT_THROW(PostgresService::instance().syncAppVersion(), VersionMismatchException);
    EXPECT_TRUE(log.text().contains(QStringLiteral("Version mismatch detected: A newer version (1.0.20) is required.")));

    env.useSettings(QStringLiteral("DB_PORT=1\nDB_HOST=127.0.0.1\n"));
    EXPECT_NO_THROW(PostgresService::instance().syncAppVersion());
    EXPECT_TRUE(log.text().contains(QStringLiteral("Error syncing app version: ")));
}

TEST_F(VersionServiceTest, FailedReadWritesNothing)
{
    execute(*account, "INSERT INTO settings (app_version) VALUES ('99.0.0')");
    // This role may write the record but not read it.
    const QString role = env.newRole(QStringLiteral("writer-only"));
    const std::string r = "\"" + role.toStdString() + "\"";
    execute(*account, "GRANT INSERT, UPDATE ON settings TO " + r + "; GRANT USAGE ON SEQUENCE settings_id_seq TO " + r);
    env.useSettings(QStringLiteral("DB_USERNAME=%1\nDB_PASSWORD=writer-only\n").arg(role));

    LogCapture log;
    EXPECT_NO_THROW(PostgresService::instance().syncAppVersion());
    EXPECT_TRUE(log.text().contains(QStringLiteral("Error syncing version with PostgreSQL: ")));
    EXPECT_EQ(rows(), QStringLiteral("1:99.0.0")) << "the requirement was not lowered";
}

TEST_F(VersionServiceTest, ReadAndWriteTheRecord)
{
    EXPECT_EQ(VersionService::getVersionFromPostgres(), std::nullopt);
    VersionService::setVersionInPostgres(QStringLiteral("1.2.3"));
    EXPECT_EQ(VersionService::getVersionFromPostgres(), QStringLiteral("1.2.3"));
    VersionService::setVersionInPostgres(QStringLiteral("1.2.4"));
    EXPECT_EQ(rows(), QStringLiteral("1:1.2.4"));

    PostgresService::instance().logout();
    env.useSettings(QStringLiteral("DB_PORT=1\nDB_HOST=127.0.0.1\n"));  // signed out: no server is asked
    LogCapture log;
    EXPECT_EQ(VersionService::getVersionFromPostgres(), std::nullopt);
    EXPECT_NO_THROW(VersionService::setVersionInPostgres(QStringLiteral("2.0.0")));
    EXPECT_NO_THROW(PostgresService::instance().syncAppVersion());
    const QString logged = log.text();
    EXPECT_TRUE(logged.contains(QStringLiteral("[WARN] Cannot get version from PostgreSQL: no user logged in")));
    EXPECT_TRUE(logged.contains(QStringLiteral("[WARN] Cannot set version in PostgreSQL: no user logged in")));
    EXPECT_TRUE(logged.contains(QStringLiteral("[WARN] Cannot sync app version: no user logged in")));
    EXPECT_FALSE(logged.contains(QStringLiteral("[ERROR]")));
}

}  // namespace
