// The whole road on the test cluster: an account that requires a newer
// program version ends the sign-in, and the root view's session wrapper shows
// the version-mismatch screen with that requirement; its Cancel signs out.
#include "app/core/app_version.h"
#include "app/data/app_database.h"
#include "app/pages/auth_wrapper.h"
#include "app/pages/version_mismatch_screen.h"
#include "app/providers/auth_provider.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/remote/password_hasher.h"
#include "app/services/remote/postgres_service.h"
#include "app/services/sync/auto_sync_service.h"
#include "tests/services/credentials/file_secure_store.h"
#include "tests/services/remote/remote_test_env.h"
#include "tests/support/temp_preferences.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using orvo::AuthProvider;
using orvo::AuthWrapper;

class VersionMismatchRouteTest : public ::testing::Test {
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

    bool login(AuthProvider& auth)
    {
        std::optional<bool> ok;
        QObject context;
        auth.login(QStringLiteral("amira"), QStringLiteral("secret1"), &context,
                   [&ok](const orvo::LoginResult& result) { ok = result.success; });
        EXPECT_TRUE(QTest::qWaitFor([&ok] { return ok.has_value(); }, 60000));
        // A sign-in stores the password; the credential store answers later.
        if (ok.value_or(false)) {
            EXPECT_TRUE(QTest::qWaitFor(
                [this] {
                    return store.contents().contains(
                        QLatin1String(orvo::ConnectivityService::kLastAuthenticatedPasswordKey));
                },
                30000));
        }
        return ok.value_or(false);
    }

    orvo::test::TempPreferences prefs;
    orvo::test::LogCapture log;
    orvo::test::RemoteTestEnv env;
    QTemporaryDir storeDir;
    orvo::test::FileSecureStore store{storeDir.filePath(QStringLiteral("secrets.json"))};
    QString accountDb;
};

TEST_F(VersionMismatchRouteTest, ANewerRequiredVersionShowsTheMismatchScreen)
{
    AuthProvider auth;
    AuthWrapper wrapper(&auth);
    wrapper.resize(900, 700);

    // The first sign-in records the running version; then the account asks for a newer one.
    ASSERT_TRUE(login(auth));
    auth.logout();
    ASSERT_TRUE(QTest::qWaitFor([&auth] { return !auth.isAuthenticated(); }, 30000));
    {
        auto connection = env.connect(accountDb);
        pqxx::work work(*connection);
        work.exec("UPDATE public.settings SET app_version = '9.9.9'");
        work.commit();
    }

    EXPECT_FALSE(login(auth));
    ASSERT_TRUE(auth.versionMismatch().has_value());
    ASSERT_TRUE(QTest::qWaitFor(
        [&wrapper] { return wrapper.currentScreen() == AuthWrapper::Screen::versionMismatch; }, 30000));
    auto* screen = qobject_cast<orvo::VersionMismatchScreen*>(wrapper.currentWidget());
    ASSERT_NE(screen, nullptr);
    const QString running = auth.versionMismatch()->currentVersion();
    EXPECT_EQ(auth.versionMismatch()->requiredVersion(), QStringLiteral("9.9.9"));
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("mismatchMessage"))->text(),
              QStringLiteral("A newer version (9.9.9) is required. Your current version is %1. "
                             "Please download and install the latest version.")
                  .arg(running));
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("mismatchTitle"))->text(), QStringLiteral("Update Required"));

    // Cancel (offered once an installer is ready; no update site here) signs out.
    screen->findChild<QPushButton*>(QStringLiteral("signOutButton"))->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&wrapper] { return wrapper.currentScreen() == AuthWrapper::Screen::login; }, 30000));
    EXPECT_FALSE(auth.isAuthenticated());
}

}  // namespace
