// The real `orvo` through the desktop's accessibility bus (AT-SPI, Qt's own
// bridge), driven by the keyboard alone on a virtual X display: every
// control the keyboard reaches is read back from the bus with its name.
// A private D-Bus session and AT-SPI bus are started for the test.
#include "app/services/remote/password_hasher.h"
#include "tests/services/remote/remote_test_env.h"
#include "tests/startup/accessibility_bus.h"
#include "tests/startup/journey_steps.h"
#include "tests/startup/orvo_process.h"
#include "tests/startup/x_display.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <optional>

namespace {

using orvo::test::AccessibilityBus;
using orvo::test::OrvoInstallation;
using orvo::test::OrvoRun;
using orvo::test::XDisplay;
using orvo::test::nextFocused;
using orvo::test::tabTo;

const QString kLoginShown = QStringLiteral("Login page shown");
const QString kProgress = QStringLiteral("Start-up check ended");
const QString kHomeShown = QStringLiteral("Showing main window");

TEST(AccessibilityJourney, SignsInAndWalksTheHomeFrameByKeyboardWithEveryControlNamedOnTheBus)
{
    if (!QFileInfo::exists(QStringLiteral("/usr/libexec/at-spi-bus-launcher")))
        GTEST_SKIP() << "at-spi2-core is not installed";
    orvo::test::RemoteTestEnv cluster;
    ASSERT_TRUE(cluster.ready());
    const QString accountDb = cluster.newDatabaseName(QStringLiteral("acct"));
    static_cast<void>(cluster.provisionAccount(accountDb));
    cluster.addUser(QStringLiteral("real_reader"), orvo::PasswordHasher::hash(QStringLiteral("read-aloud-1")), accountDb);

    XDisplay x;
    ASSERT_FALSE(x.name().isEmpty()) << x.error().toStdString();
    AccessibilityBus bus;
    ASSERT_TRUE(bus.ready()) << bus.error().toStdString();
    OrvoInstallation installation;
    installation.writeDataFile(QStringLiteral(".env"), cluster.envTextAs(cluster.newLoginRole()).toUtf8());
    OrvoRun run(installation, {}, bus.environmentFor(x.environmentFor(installation.environment())));
    ASSERT_TRUE(run.waitForLine(kLoginShown, kProgress)) << run.output().toStdString();
    ASSERT_TRUE(orvo::test::focusWindow(x, QStringLiteral("orvo")));

    // The login page: the name field has the focus, read by its label.
    const auto first = nextFocused(run, bus, std::nullopt);
    ASSERT_TRUE(first.has_value()) << "the bus reports no focused control in orvo";
    EXPECT_EQ(first->second, QStringLiteral("Username")) << first->first.toStdString();
    ASSERT_TRUE(orvo::test::typeKeys(x, QStringLiteral("reader")));
    // Tab reaches the password, then the eye that shows it.
    QStringList login;
    ASSERT_TRUE(tabTo(run, x, bus, QStringLiteral("Show password"), login, 3)) << login.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(login.contains(QStringLiteral("password text: Password"))) << login.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(orvo::test::pressKey(x, QStringLiteral("shift+Tab")));
    ASSERT_TRUE(orvo::test::typeKeys(x, QStringLiteral("read-aloud-1")));
    ASSERT_TRUE(orvo::test::pressKey(x, QStringLiteral("Return")));
    ASSERT_TRUE(run.waitForLine(kHomeShown, kLoginShown, 120000)) << run.output().toStdString();

    // The home frame: Tab through the rail to Inventory, every stop on the way named.
    QStringList home;
    const bool reached = tabTo(run, x, bus, QStringLiteral("Inventory"), home);
    if (!reached) orvo::test::keepScreen(x, QStringLiteral("accessibility_journey_home"));
    ASSERT_TRUE(reached) << home.join(QLatin1Char('\n')).toStdString() << bus.tree().toStdString();
    for (const QString& stop : home) EXPECT_FALSE(stop.endsWith(QStringLiteral(": "))) << "unnamed stop: " << stop.toStdString();
    // The search (Ctrl+K) takes the focus, read by its name.
    ASSERT_TRUE(orvo::test::pressKey(x, QStringLiteral("ctrl+k")));
    const auto search = nextFocused(run, bus, std::pair{QStringLiteral("push button"), QStringLiteral("Inventory")});
    ASSERT_TRUE(search.has_value());
    EXPECT_FALSE(search->second.isEmpty()) << search->first.toStdString();
}

}  // namespace
