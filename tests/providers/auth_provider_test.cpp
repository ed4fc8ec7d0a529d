#include "app/core/preferences.h"
#include "app/data/app_database.h"
#include "app/providers/auth_provider.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/connectivity/offline_auth.h"
#include "app/services/connectivity/session_clock.h"
#include "app/services/remote/password_hasher.h"
#include "app/services/remote/postgres_service.h"
#include "app/services/sync/auto_sync_service.h"
#include "tests/services/credentials/file_secure_store.h"
#include "tests/services/remote/remote_test_env.h"
#include "tests/support/temp_preferences.h"

#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using orvo::AuthProvider;
using orvo::ConnectivityService;
using orvo::LoginResult;
using orvo::Preferences;

constexpr qint64 kHour = 3600 * 1000;

quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// One machine: preferences, local data and log in temporary folders, the
// credential store as a file, a main database with one account.
class AuthProviderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(env.ready());
        accountDb = env.newDatabaseName(QStringLiteral("acct"));
        env.addUser(QStringLiteral("real_amira"), orvo::PasswordHasher::hash(QStringLiteral("secret1")), accountDb);
        connectivity.resetForTesting();
        connectivity.setSecureStore(&store);
        orvo::SessionClock::setForTesting([this] { return now; });
    }
    void TearDown() override
    {
        orvo::AutoSyncService::instance().stopPeriodicSyncTimer();
        orvo::AppDatabase::closeDatabase();
        orvo::PostgresService::instance().logout();
        connectivity.resetForTesting();
        orvo::SessionClock::setForTesting({});
    }

    LoginResult login(AuthProvider& auth, const QString& user, const QString& password,
                      QStringList* statuses = nullptr)
    {
        std::optional<LoginResult> result;
        QObject context;
        auth.login(user, password, &context, [&result](const LoginResult& r) { result = r; },
                   [statuses](const std::optional<QString>& s) {
                       if (statuses) *statuses << s.value_or(QStringLiteral("<none>"));
                   });
        EXPECT_TRUE(QTest::qWaitFor([&result] { return result.has_value(); }, 60000));
        QTest::qWait(50);  // the credential store answers later
        return result.value_or(LoginResult::failure(QStringLiteral("no answer")));
    }

    // A fresh start of the program: a new holder checks the stored session.
    std::unique_ptr<AuthProvider> restart()
    {
        connectivity.resetForTesting();
        connectivity.setSecureStore(&store);
        orvo::AppDatabase::closeDatabase();
        auto auth = std::make_unique<AuthProvider>();
        bool finished = false;
        QObject::connect(auth.get(), &AuthProvider::sessionCheckFinished, [&finished] { finished = true; });
        auth->checkAuthStatus();
        EXPECT_TRUE(QTest::qWaitFor([&finished] { return finished; }, 60000));
        return auth;
    }

    void stopServer() { env.useSettings(QStringLiteral("DB_PORT=%1\n").arg(closedPort())); }

    orvo::test::TempPreferences prefs;
    orvo::test::LogCapture log;  // also the local-data folder of the user files
    orvo::test::RemoteTestEnv env;
    QTemporaryDir storeDir;
    orvo::test::FileSecureStore store{storeDir.filePath(QStringLiteral("secrets.json"))};
    ConnectivityService& connectivity = ConnectivityService::instance();
    QString accountDb;
    qint64 now = 1'700'000'000'000;
};

TEST_F(AuthProviderTest, SignInStoresTheSessionOpensTheUserFileAndKeepsTheSecretInTheStore)
{
    AuthProvider auth;
    QStringList statuses;
    const LoginResult result = login(auth, QStringLiteral("amira"), QStringLiteral("secret1"), &statuses);
    ASSERT_TRUE(result.success) << result.message.value_or(QString()).toStdString();
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("migration"), QStringLiteral("<none>")}));
    EXPECT_TRUE(auth.isAuthenticated());
    EXPECT_EQ(auth.username(), QStringLiteral("amira")) << "the typed name, not the stored real_ form";
    EXPECT_TRUE(auth.user()->contains(QStringLiteral("created_at")));

    EXPECT_EQ(Preferences::getString(QStringLiteral("auth.stored_username")), QStringLiteral("amira"));
    EXPECT_EQ(Preferences::getString(QStringLiteral("auth.stored_user_db")), accountDb);
    EXPECT_EQ(Preferences::getString(QStringLiteral("auth.stored_build_mode")), QStringLiteral("release"));
    EXPECT_EQ(store.contents().value(QLatin1String(ConnectivityService::kLastAuthenticatedPasswordKey)),
              QStringLiteral("secret1"));
    EXPECT_TRUE(orvo::OfflineAuth::hasRecentSession());
    EXPECT_EQ(orvo::AppDatabase::currentUsername(), QStringLiteral("amira"));
    EXPECT_FALSE(log.text().contains(QStringLiteral("secret1"))) << "the password never reaches the log";
}

TEST_F(AuthProviderTest, FailedSignInsPassTheServerMessageOn)
{
    AuthProvider auth;
    for (const auto& [user, password, message] :
         {std::tuple{"amira", "wrong-pass", "Password incorrect"}, std::tuple{"nobody", "secret1", "Username not found"},
          std::tuple{" amira", "secret1", "Username not found"} /* sent as typed */}) {
        const LoginResult result = login(auth, QString::fromUtf8(user), QString::fromUtf8(password));
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.message, QString::fromUtf8(message)) << user;
        EXPECT_FALSE(auth.isAuthenticated());
        EXPECT_FALSE(auth.user().has_value());
    }
    EXPECT_FALSE(Preferences::getString(QStringLiteral("auth.stored_username")).has_value());
    EXPECT_TRUE(store.contents().isEmpty());
}

TEST_F(AuthProviderTest, StartRestoresOnlineWhileTheServerAcceptsTheStoredSignIn)
{
    {
        AuthProvider auth;
        ASSERT_TRUE(login(auth, QStringLiteral("amira"), QStringLiteral("secret1")).success);
    }
    now += 72 * kHour;  // the offline window is long gone; the server decides
    auto auth = restart();
    EXPECT_TRUE(auth->isAuthenticated());
    EXPECT_FALSE(auth->isLoading());
    EXPECT_EQ(auth->username(), QStringLiteral("amira"));
    EXPECT_TRUE(log.text().contains(QStringLiteral("Online session restored successfully")));
    EXPECT_EQ(orvo::AppDatabase::currentUsername(), QStringLiteral("amira"));
}

TEST_F(AuthProviderTest, WithTheServerDownTheStoredSessionRestoresOfflineWithinFortyEightHours)
{
    const qint64 signedInAt = now;
    {
        AuthProvider auth;
        ASSERT_TRUE(login(auth, QStringLiteral("amira"), QStringLiteral("secret1")).success);
    }
    stopServer();
    for (const auto& [elapsed, restored] : {std::pair{47 * kHour, true}, std::pair{48 * kHour, true},
                                            std::pair{48 * kHour + 1000, false}, std::pair{49 * kHour, false}}) {
        now = signedInAt + elapsed;
        auto auth = restart();
        EXPECT_EQ(auth->isAuthenticated(), restored) << elapsed / kHour << " h";
        if (!restored) continue;
        EXPECT_EQ(auth->username(), QStringLiteral("amira"));
        EXPECT_FALSE(auth->user()->contains(QStringLiteral("created_at"))) << "restored from the stored keys";
        EXPECT_EQ(orvo::AppDatabase::currentUsername(), QStringLiteral("amira"));
    }
    EXPECT_FALSE(connectivity.isPostgresConnected());
    EXPECT_TRUE(log.text().contains(QStringLiteral("Offline session restored successfully")));
}

TEST_F(AuthProviderTest, WithoutACredentialStoreTheOfflineRestoreStillWorks)
{
    store.setAvailable(false);
    {
        AuthProvider auth;
        ASSERT_TRUE(login(auth, QStringLiteral("amira"), QStringLiteral("secret1")).success);
    }
    EXPECT_TRUE(store.contents().isEmpty());
    EXPECT_TRUE(log.text().contains(QStringLiteral("No credential store answers")));
    now += 24 * kHour;
    auto auth = restart();  // server up, but nothing to re-validate with
    EXPECT_TRUE(auth->isAuthenticated());
    EXPECT_TRUE(log.text().contains(QStringLiteral("Valid offline session found - allowing offline access")));
}

TEST_F(AuthProviderTest, AStoredSessionOfAnotherBuildIsDropped)
{
    for (const std::optional<QString>& mode : {std::optional<QString>(QStringLiteral("debug")), std::optional<QString>()}) {
        {
            AuthProvider auth;
            ASSERT_TRUE(login(auth, QStringLiteral("amira"), QStringLiteral("secret1")).success);
        }
        if (mode) Preferences::setString(QStringLiteral("auth.stored_build_mode"), *mode);
        else Preferences::remove(QStringLiteral("auth.stored_build_mode"));
        stopServer();
        auto auth = restart();
        EXPECT_FALSE(auth->isAuthenticated());
        EXPECT_FALSE(Preferences::getString(QStringLiteral("auth.stored_username")).has_value());
        env.useSettings();
    }
}

TEST_F(AuthProviderTest, SignOutClearsTheSessionTheSecretAndTheOfflineWindow)
{
    AuthProvider auth;
    ASSERT_TRUE(login(auth, QStringLiteral("amira"), QStringLiteral("secret1")).success);
    bool signedOut = false;
    QObject::connect(&auth, &AuthProvider::signedOut, [&signedOut] { signedOut = true; });
    auth.logout();
    QTest::qWait(50);
    EXPECT_TRUE(signedOut);
    EXPECT_FALSE(auth.isAuthenticated());
    EXPECT_FALSE(auth.isLoading());
    EXPECT_FALSE(orvo::AppDatabase::hasInstance());
    EXPECT_FALSE(orvo::PostgresService::instance().dbname().has_value());
    EXPECT_FALSE(Preferences::getString(QStringLiteral("auth.stored_username")).has_value());
    EXPECT_FALSE(orvo::OfflineAuth::hasRecentSession());
    EXPECT_TRUE(store.contents().isEmpty());
    auto restarted = restart();
    EXPECT_FALSE(restarted->isAuthenticated());
}

TEST_F(AuthProviderTest, PasswordChangeReplacesTheStoredSecret)
{
    AuthProvider auth;
    std::optional<LoginResult> result;
    QObject context;
    auth.changePassword(QStringLiteral("secret1"), QStringLiteral("secret2"), &context,
                        [&result](const LoginResult& r) { result = r; });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->message, QStringLiteral("No user is currently logged in"));
    EXPECT_FALSE(auth.isLoading());

    ASSERT_TRUE(login(auth, QStringLiteral("amira"), QStringLiteral("secret1")).success);
    result.reset();
    auth.changePassword(QStringLiteral("wrong-pass"), QStringLiteral("secret2"), &context,
                        [&result](const LoginResult& r) { result = r; });
    ASSERT_TRUE(QTest::qWaitFor([&result] { return result.has_value(); }, 30000));
    EXPECT_EQ(result->message, QStringLiteral("Current password is incorrect"));
    result.reset();
    auth.changePassword(QStringLiteral("secret1"), QStringLiteral("secret2"), &context,
                        [&result](const LoginResult& r) { result = r; });
    ASSERT_TRUE(QTest::qWaitFor([&result] { return result.has_value(); }, 30000));
    EXPECT_TRUE(result->success);
    QTest::qWait(50);
    EXPECT_EQ(store.contents().value(QLatin1String(ConnectivityService::kLastAuthenticatedPasswordKey)),
              QStringLiteral("secret2"));
}

}  // namespace
