// The real `orvo` through the desktop's accessibility bus (AT-SPI, Qt's own
// bridge), driven by the keyboard alone on a virtual X display: every
// control the keyboard reaches is read back from the bus with its name, and
// what a person checks on screen (values, choices, the receipt, the stock
// left) is read from the bus too. A private D-Bus session and AT-SPI bus
// (its socket in a folder of the test's own) are started for the test.
#include "app/services/remote/password_hasher.h"
#include "tests/services/remote/remote_test_env.h"
#include "tests/startup/journey_steps.h"
#include "tests/startup/orvo_process.h"
#include "tests/startup/x_display.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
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
        // The bus's socket in a folder of the test's own: under the shared
        // home another launcher's exit would remove it.
        QProcessEnvironment launcherEnv = environmentFor(QProcessEnvironment::systemEnvironment());
        launcherEnv.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        launcher_.setProcessEnvironment(launcherEnv);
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

    // Every showing object of orvo with its states, text and description,
    // a line each: "depth role<TAB>name<TAB>states<TAB>text<TAB>description".
    [[nodiscard]] QString states() const
    {
        QProcess reader;
        reader.setProcessEnvironment(environmentFor(QProcessEnvironment::systemEnvironment()));
        reader.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(ORVO_ATSPI_READER), QStringLiteral("states"), QStringLiteral("orvo")});
        reader.waitForFinished(60000);
        return QString::fromUtf8(reader.readAllStandardOutput());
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
    QTemporaryDir runtime_;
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

// A stop `tabTo` kept ("role: name", an unnamed one with its place after it) that has no name.
bool unnamed(const QString& stop)
{
    return stop.section(QLatin1Char('['), 0, 0).trimmed().endsWith(QLatin1Char(':'));
}

// The focused object's line on the bus and the three before it (its place).
QString focusedContext(const AccessibilityBus& bus)
{
    const QStringList lines = bus.states().split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].contains(QStringLiteral("\tfocused")))
            return QStringLiteral("[") + lines.mid(std::max<qsizetype>(0, i - 3), 4).join(QStringLiteral(" / ")) + QLatin1Char(']');
    return {};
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
        // An unnamed stop: where it sits, from the lines before it on the bus.
        if (at->second.isEmpty()) seen.last() += QStringLiteral(" ") + focusedContext(bus);
        if (at->second == name) return true;
    }
    return false;
}

// The first line the bus shows that holds every one of `parts`, once one
// does; empty when none did within the guard time.
QString waitForObject(OrvoRun& run, const AccessibilityBus& bus, const QStringList& parts, int guardMs = 30000)
{
    QString found;
    orvo::test::waitOnProgram(run, [&] {
        for (const QString& line : bus.states().split(QLatin1Char('\n')))
            if (std::all_of(parts.begin(), parts.end(), [&](const QString& part) { return line.contains(part); })) {
                found = line;
                return true;
            }
        return false;
    }, guardMs);
    return found;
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
    for (const QString& stop : home) EXPECT_FALSE(unnamed(stop)) << "unnamed stop: " << stop.toStdString();
    // The search (Ctrl+K) takes the focus, read by its name.
    ASSERT_TRUE(orvo::test::pressKey(x, QStringLiteral("ctrl+k")));
    const auto search = nextFocused(run, bus, std::pair{QStringLiteral("push button"), QStringLiteral("Inventory")});
    ASSERT_TRUE(search.has_value());
    EXPECT_FALSE(search->second.isEmpty()) << search->first.toStdString();
}

// A product added with an opening stock of 10, a setting changed, the
// product sold once at the till, all by keyboard; every control reached is
// read back from the bus with its name, and so are the form's values, the
// chosen setting, the receipt and the stock left (9) on the till's tile, in
// Inventory and on the Stock page (the figure read from the business file too).
TEST(AccessibilityJourney, AddsAProductChangesASettingAndSellsItByKeyboardWithEveryStopNamed)
{
    if (!QFileInfo::exists(QStringLiteral("/usr/libexec/at-spi-bus-launcher")))
        GTEST_SKIP() << "at-spi2-core is not installed";
    const QString barcode = QStringLiteral("7701234500011");
    orvo::test::RemoteTestEnv cluster;
    ASSERT_TRUE(cluster.ready());
    const QString accountDb = cluster.newDatabaseName(QStringLiteral("acct"));
    static_cast<void>(cluster.provisionAccount(accountDb));
    cluster.addUser(QStringLiteral("real_stocker"), orvo::PasswordHasher::hash(QStringLiteral("read-stock-1")), accountDb);

    XDisplay x;
    ASSERT_FALSE(x.name().isEmpty()) << x.error().toStdString();
    AccessibilityBus bus;
    ASSERT_TRUE(bus.ready()) << bus.error().toStdString();
    OrvoInstallation installation;
    installation.writeDataFile(QStringLiteral(".env"), cluster.envTextAs(cluster.newLoginRole()).toUtf8());
    OrvoRun run(installation, {}, bus.environmentFor(x.environmentFor(installation.environment())));
    ASSERT_TRUE(run.waitForLine(kLoginShown, kProgress)) << run.output().toStdString();
    ASSERT_TRUE(orvo::test::focusWindow(x, QStringLiteral("orvo")));
    ASSERT_TRUE(orvo::test::typeSignIn(x, QStringLiteral("stocker"), QStringLiteral("read-stock-1")));
    ASSERT_TRUE(run.waitForLine(kHomeShown, kLoginShown, 120000)) << run.output().toStdString();
    const QString file = orvo::test::signedInBusinessFile(installation);
    ASSERT_FALSE(file.isEmpty());

    QStringList seen;
    const auto trail = [&] { return seen.join(QLatin1Char('\n')).toStdString(); };
    const auto reach = [&](const QString& name, int limit) {
        const bool reached = tabTo(run, x, bus, name, seen, limit);
        if (!reached) orvo::test::keepScreen(x, QStringLiteral("accessibility_journey_lost"));
        return reached;
    };
    const auto press = [&](const QString& key = QStringLiteral("space")) { return orvo::test::pressKey(x, key); };
    const auto focusAfter = [&](const QString& role, const QString& name) {
        return nextFocused(run, bus, std::pair{role, name});
    };
    const auto stockIs = [&](const QString& figure) {
        return orvo::test::waitOnProgram(run, [&] {
            return orvo::test::sqliteAnswer(file, QStringLiteral("SELECT stock_qty FROM products WHERE barcode = '%1'").arg(barcode)) == figure;
        });
    };

    // Inventory from the rail.
    ASSERT_TRUE(reach(QStringLiteral("Inventory"), 80)) << trail();
    ASSERT_TRUE(press());
    ASSERT_FALSE(waitForObject(run, bus, {QStringLiteral("push button\tAdd Product\t")}).isEmpty()) << bus.states().toStdString();
    std::optional<std::pair<QString, QString>> at;
    // Add Product opens the form on its name; each field is reached by its label.
    ASSERT_TRUE(reach(QStringLiteral("Add Product"), 20)) << trail();
    ASSERT_TRUE(press());
    at = focusAfter(QStringLiteral("push button"), QStringLiteral("Add Product"));
    ASSERT_TRUE(at.has_value());
    EXPECT_EQ(*at, (std::pair{QStringLiteral("text"), QStringLiteral("Product Name")}));
    ASSERT_TRUE(orvo::test::typeKeys(x, QStringLiteral("Keyboard Tea")));
    ASSERT_TRUE(reach(QStringLiteral("Barcode"), 10)) << trail();
    ASSERT_TRUE(orvo::test::typeKeys(x, barcode));
    for (const auto& [field, value] : {std::pair{QStringLiteral("Price"), QStringLiteral("4.50")},
                                      std::pair{QStringLiteral("Opening Stock"), QStringLiteral("10")}}) {
        ASSERT_TRUE(reach(field, 12)) << trail();
        ASSERT_TRUE(press(QStringLiteral("ctrl+a")) && orvo::test::typeKeys(x, value));
        EXPECT_FALSE(waitForObject(run, bus, {QStringLiteral("text\t") + field + QStringLiteral("\t"), QStringLiteral("\t") + value}).isEmpty())
            << field.toStdString() << " does not read " << value.toStdString();
    }
    ASSERT_TRUE(reach(QStringLiteral("Save"), 30)) << trail();
    ASSERT_TRUE(press());
    ASSERT_TRUE(stockIs(QStringLiteral("10"))) << "the product was not saved with its opening stock";

    // A setting: the theme, its tiles read as the one selected among them.
    ASSERT_TRUE(reach(QStringLiteral("Settings"), 80)) << trail();
    ASSERT_TRUE(press());
    ASSERT_TRUE(reach(QStringLiteral("Dark"), 20)) << trail();
    ASSERT_TRUE(press());
    EXPECT_FALSE(waitForObject(run, bus, {QStringLiteral("push button\tDark\tselected")}).isEmpty()) << bus.states().toStdString();
    EXPECT_TRUE(waitForObject(run, bus, {QStringLiteral("push button\tLight\tselected")}, 100).isEmpty());
    // The apps' switches read as check boxes with their position.
    ASSERT_TRUE(reach(QStringLiteral("Apps"), 80)) << trail();
    ASSERT_TRUE(press());
    EXPECT_FALSE(waitForObject(run, bus, {QStringLiteral("check box\t"), QStringLiteral("\tchecked")}).isEmpty())
        << bus.states().toStdString();

    // The till: a session opened, the product scanned in, its tile and cart read.
    ASSERT_TRUE(reach(QStringLiteral("POS"), 80)) << trail();
    ASSERT_TRUE(press());
    ASSERT_TRUE(reach(QStringLiteral("Start Session"), 60)) << trail();
    ASSERT_TRUE(press());
    at = focusAfter(QStringLiteral("push button"), QStringLiteral("Start Session"));
    ASSERT_TRUE(at.has_value());
    EXPECT_EQ(*at, (std::pair{QStringLiteral("text"), QStringLiteral("Opening balance")}));
    ASSERT_TRUE(orvo::test::typeKeys(x, QStringLiteral("50")) && press(QStringLiteral("Return")));
    ASSERT_TRUE(orvo::test::focusWindow(x, QStringLiteral("orvo")));
    EXPECT_FALSE(waitForObject(run, bus, {QStringLiteral("list item\tKeyboard Tea"), QStringLiteral("Stock: 10")}).isEmpty())
        << "the till's tile\n" << bus.states().toStdString();
    ASSERT_TRUE(orvo::test::typeKeys(x, barcode, 5) && press(QStringLiteral("Return")));
    // The cart's line and its + and - read on the bus.
    for (const QString& part : {QStringLiteral("\tKeyboard Tea, quantity 1\t"), QStringLiteral("push button\tAdd one Keyboard Tea\t"),
                                QStringLiteral("push button\tRemove one Keyboard Tea\t")})
        EXPECT_FALSE(waitForObject(run, bus, {part}).isEmpty()) << part.toStdString() << "\n" << bus.states().toStdString();
    ASSERT_TRUE(reach(QStringLiteral("Place order"), 60)) << trail();
    // The checkout: the receipt's text read, Complete focused, the payment taken.
    ASSERT_TRUE(press(QStringLiteral("Return")));
    ASSERT_TRUE(orvo::test::focusWindow(x, QStringLiteral("Order Checkout")));
    EXPECT_FALSE(waitForObject(run, bus, {QStringLiteral("\tReceipt\t"), QStringLiteral("Keyboard Tea"), QStringLiteral("4.95")}).isEmpty())
        << bus.states().toStdString();
    at = nextFocused(run, bus, std::nullopt);
    ASSERT_TRUE(at.has_value());
    EXPECT_EQ(at->second, QStringLiteral("Complete"));
    ASSERT_TRUE(press());
    ASSERT_TRUE(orvo::test::focusWindow(x, QStringLiteral("Payment")));
    at = nextFocused(run, bus, std::nullopt);
    ASSERT_TRUE(at.has_value());
    EXPECT_EQ(at->second, QStringLiteral("Amount received"));
    ASSERT_TRUE(press(QStringLiteral("Return")));
    ASSERT_TRUE(stockIs(QStringLiteral("9"))) << "the sale left the stock at "
        << orvo::test::sqliteAnswer(file, QStringLiteral("SELECT stock_qty FROM products")).toStdString();

    // 9 read on the bus: the till's tile, Inventory's card, the Stock page's row.
    ASSERT_TRUE(orvo::test::focusWindow(x, QStringLiteral("orvo")));
    EXPECT_FALSE(waitForObject(run, bus, {QStringLiteral("list item\tKeyboard Tea"), QStringLiteral("Stock: 9")}).isEmpty())
        << "the till's tile\n" << bus.states().toStdString();
    ASSERT_TRUE(reach(QStringLiteral("Inventory"), 80)) << trail();
    ASSERT_TRUE(press());
    EXPECT_FALSE(waitForObject(run, bus, {QStringLiteral("list item\tKeyboard Tea"), QStringLiteral("Stock: 9")}).isEmpty())
        << "Inventory\n" << bus.states().toStdString();
    ASSERT_TRUE(reach(QStringLiteral("Stock"), 20)) << trail();
    ASSERT_TRUE(press());
    EXPECT_FALSE(waitForObject(run, bus, {QStringLiteral("list item\tKeyboard Tea"), QStringLiteral("Stock: 9")}).isEmpty())
        << "the Stock page\n" << bus.states().toStdString();
    EXPECT_EQ(orvo::test::sqliteAnswer(file, QStringLiteral("SELECT SUM(display_stock_quantity) FROM warehouse_stock")),
              QStringLiteral("9"));

    for (qsizetype i = 0; i < seen.size(); ++i)
        EXPECT_FALSE(unnamed(seen[i])) << "unnamed stop " << seen[i].toStdString() << " after "
                                                             << seen.value(i - 1).toStdString() << ", before "
                                                             << seen.value(i + 1).toStdString();
}

}  // namespace
