// The root view's session wrapper on the test cluster: a password change runs
// while the main window stays, so the page that asked learns the result.
#include "app/data/app_database.h"
#include "app/pages/auth_wrapper.h"
#include "app/providers/auth_provider.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/remote/password_hasher.h"
#include "app/services/remote/postgres_service.h"
#include "app/services/sync/auto_sync_service.h"
#include "tests/services/credentials/file_secure_store.h"
#include "tests/services/remote/remote_test_env.h"
#include "tests/support/temp_preferences.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using orvo::AuthProvider;
using orvo::AuthWrapper;

class AuthWrapperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(env.ready());
        accountDb = env.newDatabaseName(QStringLiteral("acct"));
        env.addUser(QStringLiteral("real_amira"), orvo::PasswordHasher::hash(QStringLiteral("secret1")), accountDb);
        orvo::ConnectivityService::instance().resetForTesting();
        orvo::ConnectivityService::instance().setSecureStore(&store);
    }
    void TearDown() override
    {
        orvo::AutoSyncService::instance().stopPeriodicSyncTimer();
        orvo::AppDatabase::closeDatabase();
        orvo::PostgresService::instance().logout();
        orvo::ConnectivityService::instance().resetForTesting();
    }

    orvo::test::TempPreferences prefs;
    orvo::test::LogCapture log;
    orvo::test::RemoteTestEnv env;
    QTemporaryDir storeDir;
    orvo::test::FileSecureStore store{storeDir.filePath(QStringLiteral("secrets.json"))};
    QString accountDb;
};

TEST_F(AuthWrapperTest, APasswordChangeKeepsTheMainWindowAndTheAskingPageLearnsTheResult)
{
    AuthProvider auth;
    AuthWrapper wrapper(&auth);
    std::optional<bool> signedIn;
    auth.login(QStringLiteral("amira"), QStringLiteral("secret1"), &wrapper,
               [&signedIn](const orvo::LoginResult& result) { signedIn = result.success; });
    ASSERT_TRUE(QTest::qWaitFor([&signedIn] { return signedIn.has_value(); }, 60000));
    ASSERT_TRUE(*signedIn);
    ASSERT_EQ(wrapper.currentScreen(), AuthWrapper::Screen::home);

    // The page that asks lives inside the main window, as the account settings do.
    QPointer<QWidget> home = wrapper.currentWidget();
    auto* asking = new QWidget(home);
    QList<AuthWrapper::Screen> screens;
    QObject::connect(&auth, &AuthProvider::changed, &wrapper,
                     [&screens, &wrapper] { screens << wrapper.currentScreen(); });
    for (const auto& [current, expected] :
         {std::pair{"wrong-pass", false}, std::pair{"secret1", true} /* then the real change */}) {
        std::optional<orvo::LoginResult> result;
        auth.changePassword(QString::fromLatin1(current), QStringLiteral("secret2"), asking,
                            [&result](const orvo::LoginResult& r) { result = r; });
        ASSERT_TRUE(QTest::qWaitFor([&result] { return result.has_value(); }, 30000)) << "the answer was dropped";
        EXPECT_EQ(result->success, expected) << current;
    }
    EXPECT_FALSE(screens.contains(AuthWrapper::Screen::progress));
    EXPECT_EQ(wrapper.currentScreen(), AuthWrapper::Screen::home);
    EXPECT_EQ(wrapper.currentWidget(), home.data());
}

}  // namespace
