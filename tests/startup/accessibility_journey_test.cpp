// The real `orvo` through the desktop's accessibility bus (AT-SPI, Qt's own
// bridge), driven by the keyboard alone on a virtual X display: every
// control the keyboard reaches is read back from the bus with its name, and
// what a person checks on screen (values, choices, the receipt, the stock
// left) is read from the bus too. A private D-Bus session and AT-SPI bus
// (its socket in a folder of the test's own) are started for the test.
#include "app/services/remote/password_hasher.h"
#include "tests/services/remote/remote_test_env.h"
#include "tests/startup/accessibility_bus.h"
#include "tests/startup/journey_log_lines.h"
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

using orvo::test::kCompleted;
using orvo::test::kHomeShown;
using orvo::test::kLoginShown;
using orvo::test::kOverlayActive;
using orvo::test::kProgress;
using orvo::test::AccessibilityBus;
using orvo::test::OrvoInstallation;
using orvo::test::OrvoRun;
using orvo::test::XDisplay;
using orvo::test::nextFocused;
using orvo::test::tabTo;
using orvo::test::unnamed;
using orvo::test::waitForObject;

namespace {

// Every stop the keys passed is named; a nameless one is told with its
// neighbours and what the bus showed then.
void expectEveryStopNamed(const QStringList& seen, const AccessibilityBus& bus)
{
    for (qsizetype i = 0; i < seen.size(); ++i)
        EXPECT_FALSE(unnamed(seen[i])) << "unnamed stop " << seen[i].toStdString() << " after "
                                       << seen.value(i - 1).toStdString() << ", before "
                                       << seen.value(i + 1).toStdString() << "\n" << bus.states().toStdString();
}

}  // namespace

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
    // The keys rest on the home frame (a scanner's Return presses no button),
    // read as the page it shows, not as an unnamed root.
    const auto rest = nextFocused(run, bus, std::pair{QStringLiteral("password text"), QStringLiteral("Password")});
    ASSERT_TRUE(rest.has_value());
    EXPECT_FALSE(rest->second.isEmpty()) << rest->first.toStdString() << bus.states().toStdString();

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
// Inventory and on the Stock page (the figure read from the business file too);
// then the search (Ctrl+K) finds the product by its name and opens its details.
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
    // The save asks for a sync within seconds, whose pull redraws the open
    // page and the rail while the walk goes on: the keys stay where they were.

    // A setting: the theme, its tiles read as the one selected among them.
    ASSERT_TRUE(reach(QStringLiteral("Settings"), 80)) << trail();
    ASSERT_TRUE(press());
    ASSERT_TRUE(reach(QStringLiteral("Dark"), 20)) << trail();
    ASSERT_TRUE(press());
    EXPECT_FALSE(waitForObject(run, bus, {QStringLiteral("push button\tDark\tselected")}).isEmpty()) << bus.states().toStdString();
    // The whole window restyled, the keys stay on the tile that chose the theme.
    EXPECT_FALSE(waitForObject(run, bus, {QStringLiteral("push button\tDark\tselected,focused")}).isEmpty())
        << bus.states().toStdString();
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
    for (const QString& part : {QStringLiteral("\tKeyboard Tea, quantity 1, price $"), QStringLiteral("push button\tAdd one Keyboard Tea\t"),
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
    // The sale asks for its own sync, which redraws the till while the walk
    // goes on to read the figures.

    // 9 read on the bus: the till's tile, Inventory's card, the Stock page's row.
    ASSERT_TRUE(orvo::test::focusWindow(x, QStringLiteral("orvo")));
    EXPECT_FALSE(waitForObject(run, bus, {QStringLiteral("list item\tKeyboard Tea"), QStringLiteral("Stock: 9")}).isEmpty())
        << "the till's tile\n" << bus.states().toStdString();
    ASSERT_TRUE(reach(QStringLiteral("Inventory"), 80)) << trail();
    ASSERT_TRUE(press());
    EXPECT_FALSE(waitForObject(run, bus, {QStringLiteral("list item\tKeyboard Tea"), QStringLiteral("Stock: 9")}).isEmpty())
        << "Inventory\n" << bus.states().toStdString();
    // Chosen on the rail, Inventory starts on its search: the cards are Tabs away.
    ASSERT_TRUE(reach(QStringLiteral("Stock"), 80)) << trail();
    ASSERT_TRUE(press());
    EXPECT_FALSE(waitForObject(run, bus, {QStringLiteral("list item\tKeyboard Tea"), QStringLiteral("Stock: 9")}).isEmpty())
        << "the Stock page\n" << bus.states().toStdString();
    EXPECT_EQ(orvo::test::sqliteAnswer(file, QStringLiteral("SELECT SUM(display_stock_quantity) FROM warehouse_stock")),
              QStringLiteral("9"));

    // The search (Ctrl+K): the product's name typed, its answer read on the bus
    // as the one Enter takes, Enter opens that product's details.
    const qsizetype overlays = run.output().count(kOverlayActive);
    ASSERT_TRUE(press(QStringLiteral("ctrl+k")));
    ASSERT_TRUE(run.waitForLineCount(kOverlayActive, overlays + 1)) << run.output().right(4000).toStdString();
    at = nextFocused(run, bus, std::pair{QStringLiteral("push button"), QStringLiteral("Stock")});
    ASSERT_TRUE(at.has_value());
    EXPECT_EQ(at->first, QStringLiteral("text")) << at->second.toStdString();
    EXPECT_FALSE(at->second.isEmpty());
    ASSERT_TRUE(orvo::test::typeKeys(x, QStringLiteral("Keyboard Tea"), 5));
    const QString answer = waitForObject(run, bus, {QStringLiteral("list item\tKeyboard Tea\t"), QStringLiteral("selected")});
    ASSERT_FALSE(answer.isEmpty()) << "no answer named Keyboard Tea read as the chosen one\n" << bus.states().toStdString();
    const QString productId = orvo::test::sqliteAnswer(file, QStringLiteral("SELECT id FROM products WHERE barcode = '%1'").arg(barcode));
    ASSERT_TRUE(press(QStringLiteral("Return")));
    EXPECT_TRUE(run.waitForLine(QStringLiteral("Assistant opened /product_details (productId=%1)").arg(productId), kOverlayActive))
        << run.output().right(4000).toStdString();
    // The details read on the bus: the product's name on its row, which opens its edit.
    ASSERT_TRUE(orvo::test::focusWindow(x, QStringLiteral("orvo")));
    EXPECT_FALSE(waitForObject(run, bus, {QStringLiteral("push button\tProduct Name Keyboard Tea\t")}).isEmpty())
        << bus.states().toStdString();

    expectEveryStopNamed(seen, bus);
}

// Tab until the bus reports a focused `role` whose name starts with one of
// `names` (at most `limit` stops); the stops passed are kept in `seen`.
std::optional<std::pair<QString, QString>> tabToRole(OrvoRun& run, const XDisplay& x, const AccessibilityBus& bus,
                                                     const QString& role, const QStringList& names, QStringList& seen,
                                                     int limit = 40)
{
    std::optional<std::pair<QString, QString>> at = bus.focused([&run] { run.pump(0); });
    for (int i = 0; i < limit; ++i) {
        if (!orvo::test::pressKey(x, QStringLiteral("Tab"))) return std::nullopt;
        at = nextFocused(run, bus, at);
        if (!at) return std::nullopt;
        seen << at->first + QStringLiteral(": ") + at->second;
        if (at->first == role && std::any_of(names.begin(), names.end(), [&](const QString& n) { return at->second.startsWith(n); }))
            return at;
    }
    return std::nullopt;
}

// A shop of two teas, sold without a cash session, its till the home page.
void seedTwoTeas(pqxx::connection& server)
{
    const std::string warehouse = "00000000-0000-4000-8000-0000000000bb";
    pqxx::work tx(server);
    tx.exec0("SET LOCAL session_replication_role = replica");
    tx.exec0("INSERT INTO public.schema_features (feature_name, is_enabled, enabled_at) VALUES ('pos', true, now())");
    tx.exec0("INSERT INTO public.warehouses (id, name, code, is_default) VALUES ('" + warehouse + "', 'Main', 'MAIN', true)");
    tx.exec0("INSERT INTO public.settings (company_name, default_warehouse_id, require_pos_session_before_selling) "
             "VALUES ('Key Shop', '" + warehouse + "', false)");
    tx.exec0("INSERT INTO public.products (id, name, barcode, price, cost, category, stock_qty) VALUES "
             "('00000000-0000-4000-8000-0000000000c1', 'Alpha Tea', '7700000000011', 4, 2, 'Tea', 20), "
             "('00000000-0000-4000-8000-0000000000c2', 'Beta Tea', '7700000000028', 3, 1, 'Tea', 20)");
    tx.exec0("INSERT INTO public.warehouse_stock (warehouse_id, product_id, stock_quantity) "
             "SELECT '" + warehouse + "', id, 20 FROM public.products");
    tx.commit();
}

// A cashier at a till on a bare X display (no window manager): two products
// chosen from the tiles by the arrows and Return and sold, the checkout and
// payment taking the keys as they show; once the payment closes the keys
// are back on the tiles (the program activated its own window), the next
// cart's quantity is typed; then an order opened from Sales and a product
// from Inventory by Return. Everything read through the accessibility bus.
TEST(AccessibilityJourney, SellsFromTheTilesAndOpensAnOrderAndAProductByKeysWithNoWindowManager)
{
    if (!QFileInfo::exists(QStringLiteral("/usr/libexec/at-spi-bus-launcher")))
        GTEST_SKIP() << "at-spi2-core is not installed";
    orvo::test::RemoteTestEnv cluster;
    ASSERT_TRUE(cluster.ready());
    const QString accountDb = cluster.newDatabaseName(QStringLiteral("keys"));
    const auto account = cluster.provisionAccount(accountDb);
    cluster.maintainAsOwner(accountDb, account);
    cluster.addUser(QStringLiteral("real_keyshop"), orvo::PasswordHasher::hash(QStringLiteral("key-shop-1")), accountDb);
    seedTwoTeas(*cluster.connect(accountDb));

    XDisplay x;
    ASSERT_FALSE(x.name().isEmpty()) << x.error().toStdString();
    AccessibilityBus bus;
    ASSERT_TRUE(bus.ready()) << bus.error().toStdString();
    OrvoInstallation installation;
    installation.writeDataFile(QStringLiteral(".env"), cluster.envTextAs(cluster.newLoginRole()).toUtf8());
    OrvoRun run(installation, {}, bus.environmentFor(x.environmentFor(installation.environment())));
    ASSERT_TRUE(run.waitForLine(kLoginShown, kProgress)) << run.output().toStdString();
    // The only window given the keys by hand: the first one, on a display nothing manages.
    ASSERT_TRUE(orvo::test::focusWindow(x, QStringLiteral("orvo")));
    ASSERT_TRUE(orvo::test::typeSignIn(x, QStringLiteral("keyshop"), QStringLiteral("key-shop-1")));
    ASSERT_TRUE(run.waitForLine(kHomeShown, kLoginShown, 120000)) << run.output().toStdString();
    const QString file = orvo::test::signedInBusinessFile(installation);
    ASSERT_FALSE(file.isEmpty());
    const auto press = [&](const QString& key) { return orvo::test::pressKey(x, key); };
    QStringList seen;
    const auto trail = [&] { return seen.join(QLatin1Char('\n')).toStdString(); };
    const QStringList teas{QStringLiteral("Alpha Tea"), QStringLiteral("Beta Tea")};

    // The tiles: Tab reaches the grid on a tile, Return adds it, Right moves on.
    ASSERT_FALSE(waitForObject(run, bus, {QStringLiteral("list item\tBeta Tea")}, 120000).isEmpty()) << bus.states().toStdString();
    auto at = tabToRole(run, x, bus, QStringLiteral("list item"), teas, seen, 60);
    if (!at) orvo::test::keepScreen(x, QStringLiteral("accessibility_journey_tiles"));
    ASSERT_TRUE(at.has_value()) << trail();
    ASSERT_TRUE(press(QStringLiteral("Return")));
    ASSERT_TRUE(press(QStringLiteral("Right")));
    at = nextFocused(run, bus, at);
    ASSERT_TRUE(at.has_value() && at->first == QStringLiteral("list item")) << "Right left the tiles";
    ASSERT_TRUE(press(QStringLiteral("Return")));
    for (const QString& tea : teas)
        EXPECT_FALSE(waitForObject(run, bus, {QStringLiteral("list item\t") + tea + QStringLiteral(", quantity 1, price $")}).isEmpty())
            << tea.toStdString() << " is not in the cart\n" << bus.states().toStdString();

    // F12: the checkout takes the keys by itself; Return completes; Return pays.
    ASSERT_TRUE(press(QStringLiteral("F12")));
    at = nextFocused(run, bus, at);
    ASSERT_TRUE(at.has_value()) << "the checkout took no keys";
    EXPECT_EQ(at->second, QStringLiteral("Complete"));
    ASSERT_TRUE(press(QStringLiteral("Return")));
    at = nextFocused(run, bus, at);
    ASSERT_TRUE(at.has_value()) << "the payment took no keys";
    EXPECT_EQ(at->second, QStringLiteral("Amount received"));
    ASSERT_TRUE(press(QStringLiteral("Return")));
    ASSERT_TRUE(run.waitForLine(kCompleted, kHomeShown)) << run.output().right(4000).toStdString();
    // The payment gone: the keys are on the tiles again, with nothing done by hand.
    at = nextFocused(run, bus, at);
    ASSERT_TRUE(at.has_value()) << "no control has the keys after the payment";
    EXPECT_EQ(at->first, QStringLiteral("list item")) << at->second.toStdString();
    ASSERT_TRUE(press(QStringLiteral("Return")));
    ASSERT_TRUE(press(QStringLiteral("q")) && orvo::test::typeKeys(x, QStringLiteral("3")) && press(QStringLiteral("Escape")));
    EXPECT_FALSE(waitForObject(run, bus, {QStringLiteral("list item\t"), QStringLiteral(", quantity 3, price $")}).isEmpty())
        << "the quantity typed after the payment did not reach the cart\n" << bus.states().toStdString();

    // Sales: the order just sold, opened by Return.
    ASSERT_TRUE(tabTo(run, x, bus, QStringLiteral("Sales"), seen, 120)) << trail();
    ASSERT_TRUE(press(QStringLiteral("space")));
    // The page shown before the keys go on: on a busy machine the till's tiles,
    // named as the products are, would take them otherwise.
    ASSERT_FALSE(waitForObject(run, bus, {QStringLiteral("label\tSales\t")}).isEmpty()) << bus.states().toStdString();
    at = tabToRole(run, x, bus, QStringLiteral("list item"), {QString()}, seen, 60);
    if (!at) orvo::test::keepScreen(x, QStringLiteral("accessibility_journey_sales"));
    ASSERT_TRUE(at.has_value()) << trail();
    ASSERT_TRUE(press(QStringLiteral("Return")));
    EXPECT_FALSE(waitForObject(run, bus, {QStringLiteral("push button\tReturn / Refund\t")}).isEmpty())
        << "Return opened no order\n" << bus.states().toStdString();
    // The stops so far are named; the order's details page has a check of its own.
    expectEveryStopNamed(seen, bus);
    seen.clear();

    // Inventory: a product, opened by Return.
    ASSERT_TRUE(tabTo(run, x, bus, QStringLiteral("Inventory"), seen, 120)) << trail();
    ASSERT_TRUE(press(QStringLiteral("space")));
    ASSERT_FALSE(waitForObject(run, bus, {QStringLiteral("label\tInventory\t")}).isEmpty()) << bus.states().toStdString();
    at = tabToRole(run, x, bus, QStringLiteral("list item"), teas, seen, 60);
    if (!at) orvo::test::keepScreen(x, QStringLiteral("accessibility_journey_inventory"));
    ASSERT_TRUE(at.has_value()) << trail();
    const QString opened = at->second.section(QLatin1Char(','), 0, 0);
    ASSERT_TRUE(press(QStringLiteral("Return")));
    EXPECT_FALSE(waitForObject(run, bus, {QStringLiteral("push button\tProduct Name ")}).isEmpty())
        << "Return opened no product (" << opened.toStdString() << ")\n" << bus.states().toStdString();
}

}  // namespace
