// A newcomer's first day, the way a person meets it: a fresh installation
// and data folder, one account on the test cluster, the real `orvo` on a
// real (virtual) X display, the name and password typed on the keyboard.
#include "app/services/remote/password_hasher.h"
#include "tests/services/remote/remote_test_env.h"
#include "tests/startup/journey_log_lines.h"
#include "tests/startup/orvo_process.h"
#include "tests/startup/home_screen.h"
#include "tests/startup/journey_steps.h"
#include "tests/startup/x_display.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QRect>

#include <optional>

#include <gtest/gtest.h>

namespace {

using orvo::test::kHomeShown;
using orvo::test::kLoginShown;
using orvo::test::kProgress;
using orvo::test::OrvoInstallation;
using orvo::test::OrvoRun;
using orvo::test::SideColumn;
using orvo::test::XDisplay;

using orvo::test::keepScreen;
using orvo::test::typeSignIn;
using orvo::test::waitOnProgram;

TEST(NewcomerJourney, SignsInByKeyboardReachesTheHomeFrameAndSignsOut)
{
    orvo::test::RemoteTestEnv cluster;
    ASSERT_TRUE(cluster.ready());
    // Provisioned as a deployment is: the installation holds only the login
    // role, and the account's database belongs to its own role.
    const QString accountDb = cluster.newDatabaseName(QStringLiteral("acct"));
    const auto accountRole = cluster.provisionAccount(accountDb);
    cluster.addUser(QStringLiteral("real_newcomer"), orvo::PasswordHasher::hash(QStringLiteral("first-day-1")), accountDb);

    XDisplay x;
    ASSERT_FALSE(x.name().isEmpty()) << x.error().toStdString();
    OrvoInstallation installation;
    installation.writeDataFile(QStringLiteral(".env"), cluster.envTextAs(cluster.newLoginRole()).toUtf8());
    OrvoRun run(installation, {}, x.environmentFor(installation.environment()));

    // The login page painted after the stored sign-in was looked for (the one
    // painted before it is replaced, and what is typed there is lost).
    const bool loginShown = run.waitForLine(kLoginShown, kProgress);
    if (!loginShown) keepScreen(x, QStringLiteral("journey_no_login"));
    ASSERT_TRUE(loginShown) << run.output().toStdString();
    const auto window = x.findWindow(QStringLiteral("orvo"));
    ASSERT_TRUE(window.has_value()) << "no window titled orvo on " << x.name().toStdString();
    // No window manager runs: the keyboard focus is given to the window directly.
    ASSERT_TRUE(x.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), *window}));
    keepScreen(x, QStringLiteral("journey_login"));

    // The name field has the focus; Enter moves on to the password.
    ASSERT_TRUE(typeSignIn(x, QStringLiteral("newcomer"), QStringLiteral("first-day-1")));

    ASSERT_TRUE(run.waitForLine(kHomeShown, kLoginShown, 120000)) << run.output().toStdString();
    // The sign-in made the account's schema as the account's own role.
    {
        auto account = cluster.connect(accountDb);
        EXPECT_EQ(orvo::test::queryText(*account, "SELECT tableowner FROM pg_tables WHERE tablename = 'schema_version'"),
                  accountRole.name);
    }
    const auto frame = x.windowGeometry(*window);
    ASSERT_TRUE(frame.has_value());
    // The frame painted with the account's pages: a column of page icons down
    // the side navigation, under the user's avatar.
    std::optional<SideColumn> side;
    const bool painted = waitOnProgram(run, [&] {
        side = orvo::test::sideColumn(x, *frame);
        return side && side->icons >= orvo::test::kFewestPages;
    });
    if (!painted) keepScreen(x, QStringLiteral("journey_no_home"));
    ASSERT_TRUE(painted) << "icons seen: " << (side ? side->icons : -1);
    keepScreen(x, QStringLiteral("journey_home"));

    // Sign out: the avatar opens the profile menu, its last entry is Logout,
    // and the question that follows is answered with Enter.
    const QString notSignedOut = orvo::test::signOutThroughProfileMenu(
        x, *frame, *side, [&] { run.pump(100); }, [&] { keepScreen(x, QStringLiteral("journey_profile_menu")); });
    ASSERT_TRUE(notSignedOut.isEmpty()) << notSignedOut.toStdString();

    ASSERT_TRUE(run.waitForLine(kLoginShown, kHomeShown, 60000)) << run.output().toStdString();
    keepScreen(x, QStringLiteral("journey_signed_out"));

    // The login page found again takes the keyboard the same way. The closed
    // question took the X focus with it; a window manager would hand it back.
    ASSERT_TRUE(x.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), *window}));
    ASSERT_TRUE(typeSignIn(x, QStringLiteral("newcomer"), QStringLiteral("first-day-1")));
    EXPECT_TRUE(run.waitForLineCount(kHomeShown, 2, 120000)) << run.output().toStdString();

    const QString everything = run.output() + installation.logFiles();
    EXPECT_FALSE(everything.contains(QStringLiteral("first-day-1"))) << "the typed password reached a log";
}

}  // namespace
