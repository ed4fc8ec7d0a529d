// The business sign-in with the hosted backend beside it: down, the sign-in
// completes and the log says why the backend step failed; up, the backend
// session's tokens land in the credential store and in no file of the
// program's own folders, and logout clears them.
#include "app/providers/auth_provider.h"
#include "app/services/backend/hosted_backend.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/remote/password_hasher.h"
#include "app/services/remote/postgres_service.h"
#include "app/services/sync/auto_sync_service.h"
#include "app/data/app_database.h"
#include "tests/backend/standin_process.h"
#include "tests/services/credentials/file_secure_store.h"
#include "tests/services/remote/remote_test_env.h"
#include "tests/services/remote/unreachable_port.h"
#include "tests/support/temp_preferences.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using orvo::HostedBackend;
using orvo::backend::BackendSession;

class AuthProviderHostedBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(env.ready());
        accountDb = env.newDatabaseName(QStringLiteral("acct"));
        env.addUser(QStringLiteral("real_nadia"), orvo::PasswordHasher::hash(QStringLiteral("secret7")), accountDb);
        orvo::ConnectivityService::instance().resetForTesting();
        orvo::ConnectivityService::instance().setSecureStore(&store);
        HostedBackend::instance().reset();
    }
    void TearDown() override
    {
        orvo::AutoSyncService::instance().stopPeriodicSyncTimer();
        orvo::AppDatabase::closeDatabase();
        orvo::PostgresService::instance().logout();
        orvo::ConnectivityService::instance().resetForTesting();
        HostedBackend::instance().reset();
    }
    bool login(orvo::AuthProvider& auth)
    {
        std::optional<orvo::LoginResult> result;
        QObject context;
        auth.login(QStringLiteral("nadia"), QStringLiteral("secret7"), &context,
                   [&result](const orvo::LoginResult& r) { result = r; }, {});
        return QTest::qWaitFor([&result] { return result.has_value(); }, 60000) && result->success;
    }
    [[nodiscard]] QString savedBackendSession() const
    {
        return store.contents().value(QString::fromLatin1(BackendSession::kStoreKey));
    }

    orvo::test::TempPreferences prefs;
    orvo::test::LogCapture log;
    orvo::test::RemoteTestEnv env;
    QTemporaryDir storeDir;
    orvo::test::FileSecureStore store{storeDir.filePath(QStringLiteral("secrets.json"))};
    QString accountDb;
};

TEST_F(AuthProviderHostedBackendTest, WithTheBackendDownTheSignInCompletesAndLogsTheFailedStep)
{
    env.useSettings(QStringLiteral("SUPABASE_URL=http://127.0.0.1:%1\nSUPABASE_ANON_KEY=k\nAUTH_EMAIL_DOMAIN=orvo.test\n")
                        .arg(orvo::test::unreachablePort()));
    orvo::AuthProvider auth;
    ASSERT_TRUE(login(auth));
    EXPECT_TRUE(auth.isAuthenticated());
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.text().contains(QStringLiteral("Supabase auth failed")); }, 30000))
        << log.text().toStdString();
    EXPECT_TRUE(savedBackendSession().isEmpty());
}

TEST_F(AuthProviderHostedBackendTest, WithTheBackendUpItsTokensAreOnlyInTheCredentialStore)
{
    orvo::test::StandinProcess server;
    QString error;
    if (!server.start({}, &error)) GTEST_SKIP() << error.toStdString();
    const orvo::test::HttpAnswer created = server.sendJson(
        "POST", QStringLiteral("/auth/v1/admin/users"),
        QJsonDocument(QJsonObject{{QStringLiteral("email"), QStringLiteral("nadia@shop.test")},
                                  {QStringLiteral("password"), QStringLiteral("secret7")},
                                  {QStringLiteral("email_confirm"), true}}),
        server.serviceKey());
    ASSERT_EQ(created.status / 100, 2) << created.body.toStdString();
    env.useSettings(QStringLiteral("SUPABASE_URL=%1\nSUPABASE_ANON_KEY=%2\nAUTH_EMAIL_DOMAIN=shop.test\n")
                        .arg(server.url(), QString::fromUtf8(server.anonKey())));

    orvo::AuthProvider auth;
    ASSERT_TRUE(login(auth));
    const QString signedIn = QStringLiteral("Supabase auth successful: ") + created.json().object().value(QStringLiteral("id")).toString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.text().contains(signedIn); }, 30000)) << log.text().toStdString();
    const QByteArray token = HostedBackend::instance().session()->accessToken();
    ASSERT_FALSE(token.isEmpty());
    EXPECT_TRUE(savedBackendSession().contains(QString::fromUtf8(token)));

    // Neither the preferences nor the program's local folder (logs, the user's file) holds it.
    orvo::AppDatabase::closeDatabase();
    for (const QString& folder : {prefs.path(), qEnvironmentVariable("LOCALAPPDATA")}) {
        QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            EXPECT_FALSE(file.readAll().contains(token)) << file.fileName().toStdString();
        }
    }

    auth.logout();
    EXPECT_TRUE(QTest::qWaitFor([&] { return savedBackendSession().isEmpty(); }, 30000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.text().contains(QStringLiteral("Supabase session cleared on logout")); }));
}

}  // namespace
