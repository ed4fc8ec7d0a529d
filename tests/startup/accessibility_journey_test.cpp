// The real `orvo` through the desktop's accessibility bus (AT-SPI, Qt's own
// bridge), driven by the keyboard alone on a virtual X display: every
// control the keyboard reaches is read back from the bus with its name.
// A private D-Bus session and AT-SPI bus are started for the test.
#include "app/services/remote/password_hasher.h"
#include "tests/services/remote/remote_test_env.h"
#include "tests/startup/journey_steps.h"
#include "tests/startup/orvo_process.h"
#include "tests/startup/x_display.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <optional>

namespace {

using orvo::test::OrvoInstallation;
using orvo::test::OrvoRun;
using orvo::test::XDisplay;

const QString kLoginShown = QStringLiteral("Login page shown");
const QString kProgress = QStringLiteral("Start-up check ended");
const QString kHomeShown = QStringLiteral("Showing main window");

// A D-Bus session of the test's own with the AT-SPI bus launched on it.
class AccessibilityBus {
public:
    AccessibilityBus()
    {
        daemon_.setProgram(QStringLiteral("dbus-daemon"));
        daemon_.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        daemon_.start();
        if (!daemon_.waitForStarted(10000) || !daemon_.waitForReadyRead(10000)) {
            error_ = QStringLiteral("dbus-daemon did not start: ") + daemon_.errorString();
            return;
        }
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        launcher_.setProcessEnvironment(environmentFor(QProcessEnvironment::systemEnvironment()));
        launcher_.setProgram(QStringLiteral("/usr/libexec/at-spi-bus-launcher"));
        launcher_.setArguments({QStringLiteral("--launch-immediately")});
        launcher_.start();
        if (!launcher_.waitForStarted(10000)) error_ = QStringLiteral("at-spi-bus-launcher did not start");
    }
    ~AccessibilityBus()
    {
        for (QProcess* p : {&launcher_, &daemon_}) {
            p->terminate();
            if (!p->waitForFinished(5000)) p->kill();
            p->waitForFinished(5000);
        }
    }
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;

    [[nodiscard]] bool ready() const { return error_.isEmpty() && !address_.isEmpty(); }
    [[nodiscard]] const QString& error() const { return error_; }

    // `base` with this session bus, and Qt's bridge switched on.
    [[nodiscard]] QProcessEnvironment environmentFor(QProcessEnvironment base) const
    {
        base.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
        base.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        return base;
    }

    // What the bus says has the focus in orvo: {role, name}, or nothing.
    [[nodiscard]] std::optional<std::pair<QString, QString>> focused() const
    {
        QProcess reader;
        reader.setProcessEnvironment(environmentFor(QProcessEnvironment::systemEnvironment()));
        reader.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(ORVO_ATSPI_READER), QStringLiteral("focused"), QStringLiteral("orvo")});
        if (!reader.waitForFinished(30000) || reader.exitCode() != 0) return std::nullopt;
        const QStringList parts = QString::fromUtf8(reader.readAllStandardOutput()).trimmed().split(QLatin1Char('\t'));
        return std::pair{parts.value(0), parts.value(1)};
    }

    // Every showing object of orvo, a line each (for what a failure shows).
    [[nodiscard]] QString tree() const
    {
        QProcess reader;
        reader.setProcessEnvironment(environmentFor(QProcessEnvironment::systemEnvironment()));
        reader.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(ORVO_ATSPI_READER), QStringLiteral("tree"), QStringLiteral("orvo")});
        reader.waitForFinished(60000);
        return QString::fromUtf8(reader.readAllStandardOutput());
    }

private:
    QProcess daemon_;
    QProcess launcher_;
    QString address_;
    QString error_;
};

// The focused control once the bus reports one that differs from `before`.
std::optional<std::pair<QString, QString>> nextFocused(OrvoRun& run, const AccessibilityBus& bus,
                                                       const std::optional<std::pair<QString, QString>>& before)
{
    std::optional<std::pair<QString, QString>> now;
    orvo::test::waitOnProgram(run, [&] {
        now = bus.focused();
        return now && now != before;
    }, 15000);
    return now;
}

// Tab until the bus reports a control named `name` (at most `limit` stops);
// every stop passed is kept in `seen` as "role: name".
bool tabTo(OrvoRun& run, const XDisplay& x, const AccessibilityBus& bus, const QString& name, QStringList& seen,
           int limit = 80)
{
    std::optional<std::pair<QString, QString>> at = bus.focused();
    for (int i = 0; i < limit; ++i) {
        if (!orvo::test::pressKey(x, QStringLiteral("Tab"))) return false;
        at = nextFocused(run, bus, at);
        if (!at) return false;
        seen << at->first + QStringLiteral(": ") + at->second;
        if (at->second == name) return true;
    }
    return false;
}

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
