// The whole road on the test cluster: an account that requires a newer
// program version ends the sign-in, and the root view's session wrapper shows
// the version-mismatch screen with that requirement; its Cancel signs out.
#include "app/pages/auth_wrapper.h"
#include "app/pages/version_mismatch_screen.h"
#include "tests/pages/session_on_cluster_test.h"

#include <QLabel>
#include <QPushButton>

namespace {

using orvo::AuthProvider;
using orvo::AuthWrapper;
using VersionMismatchRouteTest = orvo::test::SessionOnClusterTest;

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
