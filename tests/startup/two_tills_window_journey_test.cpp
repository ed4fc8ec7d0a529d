// One shop on two tills of the real `orvo`: two installations (each its own
// home and file, as two computers), two users of one business on the test
// cluster, each program on a virtual X display and accessibility bus of its
// own, driven by clicks and keys where a cashier makes them and read back
// from the bus, the consoles and the tills' files.
// An order for tomorrow is on both tills' Scheduled panels. Till B's
// cashier opens its completion; till A completes it meanwhile and it goes
// up. Once B has pulled that, B's confirmation is refused naming the
// document's number. After both programs restart, it reads completed on
// both, and the server holds one document under that number.
// On each till a cash sale refunded from its page of Sales is in that
// till's drawer close. Then a stocktake on both tills with their server out
// of reach (30 on A, 27 on B): once both are back, A first, the later count
// is the figure on both Stock pages and the server, and A's Stock page tells
// of its own count that was replaced.
// Apart, on two programs of their own: an order marked for the kitchen,
// taken on A for a little later, is on B's order display at its time.
// The cases run in sequence on the two programs, started once and
// restarted where a case needs it: two real windows are costly to start.
#include "app/services/remote/password_hasher.h"
#include "tests/services/remote/remote_test_env.h"
#include "tests/startup/accessibility_bus.h"
#include "tests/startup/journey_log_lines.h"
#include "tests/startup/journey_steps.h"
#include "tests/startup/orvo_process.h"
#include "tests/startup/x_display.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRect>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <memory>
#include <optional>

namespace {

using orvo::test::kAnswered;
using orvo::test::kHomeShown;
using orvo::test::kLoginShown;
using orvo::test::kOverlayActive;
using orvo::test::kProgress;
using orvo::test::kSynced;
using orvo::test::AccessibilityBus;
using orvo::test::OrvoInstallation;
using orvo::test::OrvoRun;
using orvo::test::XDisplay;

const QString kCroissant = QStringLiteral("c0000000-0000-4000-8000-0000000000c1");
const QString kRana = QStringLiteral("c0000000-0000-4000-8000-0000000000c2");

// One till: its screen, the installation, its accessibility bus, the program.
struct Till {
    const char* user;
    XDisplay x;
    OrvoInstallation installation;
    AccessibilityBus bus;
    std::unique_ptr<OrvoRun> run;
    QString file;  // the business file its first sign-in made
};

class TwoTillsWindowJourney : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock_.start();
        if (!QFileInfo::exists(QStringLiteral("/usr/libexec/at-spi-bus-launcher")))
            GTEST_SKIP() << "at-spi2-core is not installed";
        ASSERT_TRUE(cluster_.ready());
        for (Till* till : {&a_, &b_}) {
            ASSERT_FALSE(till->x.name().isEmpty()) << till->x.error().toStdString();
            ASSERT_TRUE(till->bus.ready()) << till->bus.error().toStdString();
        }
        db_ = cluster_.newDatabaseName(QStringLiteral("twotills"));
        const auto owner = cluster_.provisionAccount(db_);
        cluster_.maintainAsOwner(db_, owner);
        orvo::test::execute(*cluster_.connect(db_),
            "INSERT INTO public.schema_features (feature_name, is_enabled, enabled_at) VALUES ('pos', true, now()) "
            "ON CONFLICT (feature_name) DO UPDATE SET is_enabled = true, enabled_at = now();");
        env_ = cluster_.envTextAs(cluster_.newLoginRole());
        const QString& env = env_;
        for (Till* till : {&a_, &b_}) {
            cluster_.addUser(QStringLiteral("real_") + QString::fromLatin1(till->user),
                             orvo::PasswordHasher::hash(password(*till)), db_);
            till->installation.writeDataFile(QStringLiteral(".env"), env.toUtf8());
        }
    }

    static QString password(const Till& till) { return QString::fromLatin1(till.user) + QStringLiteral("-till-5"); }
    QString remote(const std::string& sql) const { return orvo::test::queryText(*cluster_.connect(db_), sql); }
    static QString local(const Till& till, const QString& sql) { return orvo::test::sqliteAnswer(till.file, sql); }
    // Till A's file, A stopped: the shop's croissant, its customer Rana and
    // her order of two croissants due at `due` (an SQL expression) with its
    // `details`, and `more` besides; answers how many orders the file holds.
    QString seedRanasOrder(const QString& due, const QString& details, const QString& more = {}) const
    {
        return local(a_, QStringLiteral(
            "INSERT INTO products (id, barcode, name, price, cost, stock_qty, display_stock_qty, updated_at, is_pushed) "
            "VALUES ('%1', 'CR-1', 'Croissant', 1.5, 0.5, 20, 20, CAST(strftime('%s', 'now') AS INTEGER), 0);"
            "INSERT INTO contacts (id, name, is_customer, updated_at, is_pushed) "
            "VALUES ('%2', 'Rana', 1, CAST(strftime('%s', 'now') AS INTEGER), 0);"
            "%5"
            "INSERT INTO order_events (title, event_date_time, total, customer_id, customer_name, items, details, "
            "created_at, updated_at, is_pushed) VALUES ('Rana', %3, 3.0, '%2', 'Rana', '[{\"productId\":\"%1\","
            "\"productName\":\"Croissant\",\"productBarcode\":\"CR-1\",\"quantity\":2,\"unitPrice\":1.5}]', %4, "
            "CAST(strftime('%s', 'now') AS INTEGER), CAST(strftime('%s', 'now') AS INTEGER), 0);"
            "SELECT COUNT(*) FROM order_events;").arg(kCroissant, kRana, due, details, more));
    }
    void phase(const QString& what) const
    {
        std::cerr << "[" << clock_.elapsed() << " ms] " << what.toStdString() << std::endl;
    }

    // Both consoles read while `done` is awaited: a program whose console pipe fills up stops.
    template <class Check>
    bool waitOnBoth(Check done, int guardMs = 60000)
    {
        QDeadlineTimer deadline(guardMs);
        while (!done()) {
            if (deadline.hasExpired()) return false;
            pumpBoth(50);
        }
        return true;
    }
    void pumpBoth(int ms)
    {
        for (Till* till : {&a_, &b_})
            if (till->run) till->run->pump(ms);
    }
    std::function<void()> pumping()
    {
        return [this] { pumpBoth(0); };
    }

    // The window of `till` titled `title`, focused; false when none shows.
    // The main windows of the two programs share a title: told apart by process.
    bool focus(Till& till, const QString& title)
    {
        QStringList search{QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible")};
        if (title == QLatin1String("orvo")) search << QStringLiteral("--pid") << QString::number(till.run->processId());
        search << QStringLiteral("--name") << QLatin1Char('^') + XDisplay::literalPattern(title) + QLatin1Char('$');
        return waitOnBoth([&] {
            const auto found = till.x.xdotool(search, 5000);
            const QString window = found ? found->section(QLatin1Char('\n'), 0, 0).trimmed() : QString();
            return !window.isEmpty() &&
                   till.x.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}, 5000).has_value();
        }, 30000);
    }
    // The focused control on the bus of `till` as "role: name", empty when none.
    QString focusedControl(Till& till)
    {
        const auto focused = till.bus.focused(pumping());
        return focused ? focused->first + QStringLiteral(": ") + focused->second : QString();
    }
    // Where the object named (or described) `text` shows on the screen of
    // `till`, once it shows; nothing within the guard time.
    std::optional<QRect> placeOf(Till& till, const QString& text, const QString& role, int guardMs = 60000)
    {
        std::optional<QRect> at;
        waitOnBoth([&] {
            at = till.bus.place(text, role, pumping());
            return at && at->width() > 0 && at->height() > 0;
        }, guardMs);
        return at && at->width() > 0 ? at : std::nullopt;
    }
    // A click where the object named `text` shows, once it does; false when it never showed.
    bool clickOn(Till& till, const QString& text, const QString& role = {}, QPoint within = {-1, -1})
    {
        const auto at = placeOf(till, text, role);
        if (!at) return false;
        const QPoint point = within.x() < 0 ? at->center() : at->topLeft() + within;
        return till.x
            .xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                      QStringLiteral("click"), QStringLiteral("1")})
            .has_value();
    }
    // Clicks on `text` until the window titled `title` shows (a click that
    // lands while a loaded machine lays the page out again is lost); focuses it.
    bool clickOpening(Till& till, const QString& text, const QString& role, const QString& title, QPoint within = {-1, -1})
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!clickOn(till, text, role, within)) return false;
            if (waitOnBoth([&] { return till.x.findWindow(title, 200).has_value(); }, 15000)) return focus(till, title);
        }
        return false;
    }

    // Clicks on `text` until the window titled `title` is gone (a click that
    // lands while a loaded machine still draws the dialog is lost).
    bool clickClosing(Till& till, const QString& text, const QString& role, const QString& title)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!clickOn(till, text, role)) return false;
            if (waitOnBoth([&] { return !till.x.findWindow(title, 200).has_value(); }, 15000)) return true;
        }
        return false;
    }

    // Starts the program of `till`; signs its user in by keys when the login
    // page shows (a restart may open the home at once). False with the console.
    ::testing::AssertionResult start(Till& till)
    {
        phase(QStringLiteral("start till ") + QString::fromLatin1(till.user));
        till.run = std::make_unique<OrvoRun>(till.installation, QStringList{},
                                             till.bus.environmentFor(till.x.environmentFor(till.installation.environment())));
        const bool shown = waitOnBoth([&] {
            const QString out = till.run->output();
            const qsizetype progress = out.lastIndexOf(kProgress);
            return out.contains(kHomeShown) || (progress >= 0 && out.indexOf(kLoginShown, progress) >= 0);
        }, 120000);
        if (!shown) return ::testing::AssertionFailure() << "no login page: " << till.run->output().right(4000).toStdString();
        if (!till.run->output().contains(kHomeShown)) {
            // The keys wait until the name field has the focus: before that they are lost.
            if (!waitOnBoth([&] {
                    return focus(till, QStringLiteral("orvo")) && focusedControl(till).startsWith(QLatin1String("text: "));
                }))
                return ::testing::AssertionFailure() << "no field focused on the login page";
            if (!orvo::test::typeSignIn(till.x, QString::fromLatin1(till.user), password(till)))
                return ::testing::AssertionFailure() << "no keys typed";
            if (!waitOnBoth([&] { return till.run->output().contains(kHomeShown); }, 120000))
                return ::testing::AssertionFailure() << "no home: " << till.run->output().right(4000).toStdString();
        }
        if (till.file.isEmpty()) till.file = orvo::test::signedInBusinessFile(till.installation);
        if (till.file.isEmpty()) return ::testing::AssertionFailure() << "no business file";
        return ::testing::AssertionSuccess();
    }
    void stop(Till& till)
    {
        if (!till.run) return;
        till.run->kill();
        till.run.reset();
    }

    // Ctrl+K, "Go to POS" typed, the assistant's answer taken: the till shows.
    ::testing::AssertionResult showTill(Till& till)
    {
        if (!focus(till, QStringLiteral("orvo"))) return ::testing::AssertionFailure() << "no main window";
        OrvoRun& run = *till.run;
        const qsizetype active = run.output().count(kOverlayActive);
        const qsizetype opened = run.output().count(QStringLiteral("Assistant opened page pos"));
        if (!orvo::test::pressKey(till.x, QStringLiteral("ctrl+k"))) return ::testing::AssertionFailure() << "no key";
        if (!waitOnBoth([&] { return run.output().count(kOverlayActive) > active; }))
            return ::testing::AssertionFailure() << "Ctrl+K opened no overlay";
        const qsizetype answers = run.output().count(kAnswered);
        if (!orvo::test::typeKeys(till.x, QStringLiteral("Go to POS"), 5)) return ::testing::AssertionFailure() << "no keys";
        if (!waitOnBoth([&] { return run.output().count(kAnswered) > answers; }))
            return ::testing::AssertionFailure() << "no answer shown";
        if (!orvo::test::pressKey(till.x, QStringLiteral("Return"))) return ::testing::AssertionFailure() << "no key";
        if (!waitOnBoth([&] { return run.output().count(QStringLiteral("Assistant opened page pos")) > opened; }))
            return ::testing::AssertionFailure() << "the till never opened: " << run.output().right(3000).toStdString();
        return ::testing::AssertionSuccess();
    }

    // On the till of `till`: the Scheduled panel opened from its badge, the
    // order's card (titled with its customer) opened, its ✓ clicked and
    // cash chosen: the completion's question is showing.
    ::testing::AssertionResult openCompletion(Till& till)
    {
        if (!clickOn(till, QStringLiteral("Scheduled orders"), QStringLiteral("push button")))
            return ::testing::AssertionFailure() << "no Scheduled badge:\n" << till.bus.tree().toStdString();
        // The card opens on a click on its title; its ✓ shows once it is open.
        const bool opened = waitOnBoth([&] {
            if (till.bus.place(QStringLiteral("Complete"), QStringLiteral("push button"), pumping())) return true;
            clickOn(till, QStringLiteral("Rana"), QStringLiteral("label"));
            return till.bus.place(QStringLiteral("Complete"), QStringLiteral("push button"), pumping()).has_value();
        }, 60000);
        if (!opened) return ::testing::AssertionFailure() << "the card never opened:\n" << till.bus.tree().toStdString();
        if (!clickOpening(till, QStringLiteral("Complete"), QStringLiteral("push button"),
                          QStringLiteral("Select Payment Method")))
            return ::testing::AssertionFailure() << "no payment method asked";
        // Cash, the first method, is chosen as the dialog opens.
        if (!clickOpening(till, QStringLiteral("Select"), QStringLiteral("push button"),
                          QStringLiteral("Complete Scheduled Order")))
            return ::testing::AssertionFailure() << "no completion asked";
        return ::testing::AssertionSuccess();
    }

    // The first line the bus of `till` shows holding every one of `parts`
    // (the marks that keep a name's direction taken out); empty when none did.
    QString waitForLine(Till& till, const QStringList& parts, int guardMs = 60000)
    {
        QString found;
        waitOnBoth([&] {
            QString shown = till.bus.states(pumping());
            shown.remove(QChar(0x2068));
            shown.remove(QChar(0x2069));
            for (const QString& line : shown.split(QLatin1Char('\n')))
                if (std::all_of(parts.begin(), parts.end(), [&](const QString& part) { return line.contains(part); })) {
                    found = line;
                    return true;
                }
            return false;
        }, guardMs);
        return found;
    }
    // The label the bus shows after the label `name` in the window (a row's value beside its name).
    QString valueBeside(Till& till, const QString& name)
    {
        const QStringList lines = till.bus.states(pumping()).split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (!lines[i].contains(QStringLiteral("label\t") + name + QLatin1Char('\t'))) continue;
            for (qsizetype j = i + 1; j < lines.size(); ++j)
                if (lines[j].contains(QStringLiteral(" label\t"))) return lines[j].section(QLatin1Char('\t'), 1, 1);
        }
        return {};
    }
    // Assistant's keys: Ctrl+K, `text` typed, its answer awaited, Return;
    // then until the program logs `opened` once more.
    ::testing::AssertionResult ask(Till& till, const QString& text, const QString& opened)
    {
        if (!focus(till, QStringLiteral("orvo"))) return ::testing::AssertionFailure() << "no main window";
        OrvoRun& run = *till.run;
        const qsizetype active = run.output().count(kOverlayActive);
        const qsizetype before = run.output().count(opened);
        // Pressed again while no overlay shows: keys that land while a
        // restarted window still lays its home out are lost.
        bool shown = false;
        for (int attempt = 0; attempt < 4 && !shown; ++attempt) {
            if (!orvo::test::pressKey(till.x, QStringLiteral("ctrl+k"))) return ::testing::AssertionFailure() << "no key";
            shown = waitOnBoth([&] { return run.output().count(kOverlayActive) > active; }, 15000);
        }
        if (!shown) {
            orvo::test::keepScreen(till.x, QStringLiteral("two_tills_no_overlay_") + QString::fromLatin1(till.user));
            return ::testing::AssertionFailure() << "Ctrl+K opened no overlay: " << run.output().right(3000).toStdString();
        }
        const qsizetype answers = run.output().count(kAnswered);
        if (!orvo::test::typeKeys(till.x, text, 5)) return ::testing::AssertionFailure() << "no keys";
        if (!waitOnBoth([&] { return run.output().count(kAnswered) > answers; }))
            return ::testing::AssertionFailure() << "no answer shown";
        if (!orvo::test::pressKey(till.x, QStringLiteral("Return"))) return ::testing::AssertionFailure() << "no key";
        if (!waitOnBoth([&] { return run.output().count(opened) > before; })) {
            QStringList said;
            for (const QString& line : run.lines())
                if (line.contains(QLatin1String("Assistant"))) said << line;
            return ::testing::AssertionFailure() << "\"" << text.toStdString() << "\" opened nothing: "
                                                 << said.mid(said.size() - 4).join(QLatin1Char('\n')).toStdString();
        }
        return ::testing::AssertionSuccess();
    }

    // On the till of `till`: the drawer opened with 50, a croissant sold for
    // cash, the sale found by its number and one croissant refunded in cash
    // from its page of Sales; the drawer's close counts that refund.
    void refundFromSalesIsInTheClose(Till& till)
    {
        ASSERT_TRUE(ask(till, QStringLiteral("Go to POS"), QStringLiteral("Assistant opened page pos")));
        const auto chip = placeOf(till, QStringLiteral("Start Session"), QStringLiteral("push button"));
        ASSERT_TRUE(chip) << "no Start Session on the till:\n" << till.bus.tree().toStdString();
        ASSERT_TRUE(clickOpening(till, QStringLiteral("Start Session"), QStringLiteral("push button"),
                                 QStringLiteral("Start Session")));
        ASSERT_TRUE(orvo::test::typeKeys(till.x, QStringLiteral("50")) && orvo::test::pressKey(till.x, QStringLiteral("Return")));
        const QString openSession = QStringLiteral("SELECT id FROM pos_sessions WHERE closed_at IS NULL");
        ASSERT_TRUE(waitOnBoth([&] { return !local(till, openSession).isEmpty(); })) << "no drawer opened";
        const QString session = local(till, openSession);

        // One croissant from the grid, checked out and paid in cash.
        const QString sales = QStringLiteral("SELECT COUNT(*) FROM invoices WHERE order_type = 'posOrder' AND pos_session_id = '%1'").arg(session);
        ASSERT_TRUE(focus(till, QStringLiteral("orvo")));
        ASSERT_TRUE(clickOn(till, QStringLiteral("Croissant"), QStringLiteral("list item")));
        ASSERT_TRUE(waitOnBoth([&] { return !till.bus.place(QStringLiteral("Cart is empty"), QStringLiteral("label"), pumping()); }))
            << "the croissant never reached the cart";
        ASSERT_TRUE(orvo::test::pressKey(till.x, QStringLiteral("F12")));
        ASSERT_TRUE(focus(till, QStringLiteral("Order Checkout"))) << "no checkout";
        // Return completes without a receipt (this computer has no printer).
        ASSERT_TRUE(orvo::test::pressKey(till.x, QStringLiteral("Return")));
        ASSERT_TRUE(focus(till, QStringLiteral("Payment"))) << "no payment step";
        ASSERT_TRUE(orvo::test::typeKeys(till.x, QStringLiteral("10")) && orvo::test::pressKey(till.x, QStringLiteral("Return")));
        ASSERT_TRUE(waitOnBoth([&] { return local(till, sales) == QLatin1String("1"); }))
            << "no sale stored: " << till.run->output().right(3000).toStdString();
        const QString number = local(till, QStringLiteral("SELECT order_number FROM invoices WHERE pos_session_id = '%1'").arg(session));

        // Its page of Sales, found by its number; one croissant back in cash.
        ASSERT_TRUE(ask(till, number, QStringLiteral("Assistant opened /invoice_details")));
        ASSERT_TRUE(clickOpening(till, QStringLiteral("Return / Refund"), QStringLiteral("push button"),
                                 QStringLiteral("Return / Refund")));
        // The dialog opens on the return type's other choice; Tab on to the line's +.
        ASSERT_TRUE(orvo::test::pressKey(till.x, QStringLiteral("Tab")) && orvo::test::pressKey(till.x, QStringLiteral("space")));
        ASSERT_TRUE(orvo::test::pressKey(till.x, QStringLiteral("Return")));
        const QString refunds = QStringLiteral("SELECT printf('%d -$%.2f', COUNT(*), SUM(total)) FROM invoices "
                                               "WHERE order_type = 'salesReturn' AND pos_session_id = '%1'").arg(session);
        ASSERT_TRUE(waitOnBoth([&] { return local(till, refunds).startsWith(QLatin1String("1 ")); }))
            << "no refund in the drawer: "
            << local(till, QStringLiteral("SELECT printf('%s %s', order_type, pos_session_id) FROM invoices")).toStdString();
        const QString refunded = local(till, refunds).section(QLatin1Char(' '), 1);

        // Back from the sale's page (Escape), the close from the drawer's chip: its cash refunds are the refund.
        ASSERT_TRUE(focus(till, QStringLiteral("orvo")));
        ASSERT_TRUE(waitOnBoth([&] {
            if (till.bus.place(QStringLiteral("Start Session"), QStringLiteral("push button"), pumping()) ||
                !till.bus.place(QStringLiteral("Return / Refund"), QStringLiteral("push button"), pumping()))
                return true;
            orvo::test::pressKey(till.x, QStringLiteral("Escape"));
            return false;
        })) << "the sale's page never went";
        ASSERT_TRUE(ask(till, QStringLiteral("Go to POS"), QStringLiteral("Assistant opened page pos")));
        // Clicked again while no menu shows: a click that lands while the till is laid out again is lost.
        const QString menuShown = QStringLiteral("Session menu shown");
        const qsizetype menus = till.run->output().count(menuShown);
        bool menu = false;
        for (int attempt = 0; attempt < 3 && !menu; ++attempt) {
            ASSERT_TRUE(till.x.xdotool({QStringLiteral("mousemove"), QString::number(chip->center().x()),
                                        QString::number(chip->center().y()), QStringLiteral("click"), QStringLiteral("1")}));
            menu = waitOnBoth([&] { return till.run->output().count(menuShown) > menus; }, 10000);
        }
        ASSERT_TRUE(menu) << "the drawer's chip opened no menu";
        // The menu's last entry, Close Session, by keys: Up from none is the last.
        ASSERT_TRUE(orvo::test::pressKey(till.x, QStringLiteral("Up")) && orvo::test::pressKey(till.x, QStringLiteral("Return")));
        ASSERT_TRUE(focus(till, QStringLiteral("Close Session"))) << "no close from the chip's menu";
        QString shown;
        EXPECT_TRUE(waitOnBoth([&] { return (shown = valueBeside(till, QStringLiteral("Cash refunds"))) == refunded; }, 30000))
            << "the close shows cash refunds " << shown.toStdString() << ", the drawer paid " << refunded.toStdString();
        ASSERT_TRUE(orvo::test::pressKey(till.x, QStringLiteral("Escape")));
    }

    // The program of `till` restarted with its server out of reach (or back).
    void restartOffline(Till& till, bool offline)
    {
        stop(till);
        QString env = env_;
        if (offline) env.replace(QRegularExpression(QStringLiteral("DB_PORT=[0-9]+")), QStringLiteral("DB_PORT=1"));
        till.installation.writeDataFile(QStringLiteral(".env"), env.toUtf8());
        ASSERT_TRUE(start(till));
    }
    // What the Stock page of `till` says of the croissant ("Stock: N"), read
    // on its bus; Inventory's own card reads its price first.
    QString shelfShown(Till& till)
    {
        for (const QString& line : till.bus.states(pumping()).split(QLatin1Char('\n'))) {
            const QString description = line.section(QLatin1Char('\t'), 4, 4);
            if (line.contains(QStringLiteral("list item\tCroissant\t")) && description.startsWith(QLatin1String("Stock: ")))
                return description;
        }
        return {};
    }
    // Inventory by the assistant's keys, then its Stock tab: the croissant's card shows.
    void openStockPage(Till& till)
    {
        ASSERT_TRUE(ask(till, QStringLiteral("Go to Inventory"), QStringLiteral("Assistant opened page inventory")));
        ASSERT_TRUE(waitOnBoth([&] {
            if (!shelfShown(till).isEmpty()) return true;
            clickOn(till, QStringLiteral("Stock"), QStringLiteral("push button"));
            return !shelfShown(till).isEmpty();
        }, 60000)) << "no Stock page with the croissant:\n" << till.bus.tree().toStdString();
    }
    // On the Stock page of `till`: the croissant's adjustment opened from its
    // card, New Total, `counted` typed, a reason, Update Qty.
    void countOnTheStockPage(Till& till, int counted)
    {
        ASSERT_NO_FATAL_FAILURE(openStockPage(till));
        seenBy_[&till] = shelfShown(till).section(QLatin1Char(' '), 1);
        const auto card = placeOf(till, QStringLiteral("Croissant"), QStringLiteral("list item"));
        ASSERT_TRUE(card) << "no croissant on the Stock page:\n" << till.bus.tree().toStdString();
        // The card's last button, its adjustment, sits 12 px in from its end,
        // halfway down the card (the row's last 8 px are the gap below it).
        const QPoint adjust(card->right() - 12 - 16, card->top() + (card->height() - 8) / 2);
        const QString title = QStringLiteral("Stock Adjustment: Croissant");
        bool opened = false;
        for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
            ASSERT_TRUE(till.x.xdotool({QStringLiteral("mousemove"), QString::number(adjust.x()), QString::number(adjust.y()),
                                        QStringLiteral("click"), QStringLiteral("1")}));
            opened = waitOnBoth([&] { return till.x.findWindow(title, 200).has_value(); }, 10000);
        }
        if (!opened) orvo::test::keepScreen(till.x, QStringLiteral("two_tills_no_adjustment"));
        ASSERT_TRUE(opened && focus(till, title)) << "the card's adjustment at " << adjust.x() << "," << adjust.y()
                                                  << " opened no dialog; the card is at " << card->x() << "," << card->y()
                                                  << " " << card->width() << "x" << card->height();
        ASSERT_TRUE(clickOn(till, QStringLiteral("New Total"), QStringLiteral("push button")));
        // From New Total: past Adjustment to the count, then the reason.
        ASSERT_TRUE(waitOnBoth([&] { return focusedControl(till) == QLatin1String("push button: New Total"); }, 30000))
            << focusedControl(till).toStdString();
        for (const char* k : {"Tab", "Tab"}) ASSERT_TRUE(orvo::test::pressKey(till.x, QString::fromLatin1(k)));
        ASSERT_TRUE(orvo::test::typeKeys(till.x, QString::number(counted)));
        ASSERT_TRUE(orvo::test::pressKey(till.x, QStringLiteral("Tab")) && orvo::test::typeKeys(till.x, QStringLiteral("Stocktake")));
        const QString counts = QStringLiteral("SELECT COUNT(*) FROM stock_counts");
        const QString before = local(till, counts);
        ASSERT_TRUE(clickOn(till, QStringLiteral("Update Qty"), QStringLiteral("push button")));
        ASSERT_TRUE(waitOnBoth([&] { return local(till, counts) != before; }))
            << "no count stored: " << till.run->output().right(3000).toStdString();
        ASSERT_TRUE(waitOnBoth([&] { return shelfShown(till) == QStringLiteral("Stock: %1").arg(counted); }))
            << "the Stock page shows " << shelfShown(till).toStdString();
    }

    orvo::test::RemoteTestEnv cluster_;
    QString db_;
    QString env_;  // the installations' environment file: the server's address and sign-in
    std::map<const Till*, QString> seenBy_;  // the croissants each till's Stock page showed before its count
    QElapsedTimer clock_;
    Till a_{"tilla", {}, {}, {}, {}, {}};
    Till b_{"tillb", {}, {}, {}, {}, {}};
};

TEST_F(TwoTillsWindowJourney, AnOrderCompletedOnOneTillIsRefusedOnTheOtherWithItsNumberAndStaysCompletedOnBoth)
{
    // Till A's first sign-in makes its file; the shop's croissant, its
    // customer Rana, and Rana's order of two croissants for tomorrow at ten,
    // taken there, go up with its next start.
    ASSERT_TRUE(start(a_));
    stop(a_);
    const QString seeded = seedRanasOrder(
        QStringLiteral("CAST(strftime('%s', date('now', '+1 day')) AS INTEGER) + 36000"), QStringLiteral("NULL"),
        QStringLiteral("INSERT OR IGNORE INTO settings (id) VALUES (1);"
                       "UPDATE settings SET company_name = 'Two Tills Cafe', require_pos_session_before_selling = 0, "
                       "payment_methods = '[\"Cash\",\"Card\"]', updated_at = CAST(strftime('%s', 'now') AS INTEGER), "
                       "is_pushed = 0;"));
    ASSERT_EQ(seeded, QStringLiteral("1")) << seeded.toStdString();
    ASSERT_TRUE(start(a_));
    ASSERT_TRUE(waitOnBoth([&] { return remote("SELECT count(*)::text FROM public.order_events") == QLatin1String("1"); },
                           180000))
        << "the order never went up: " << a_.run->output().right(4000).toStdString();

    // Till B signs in: its first sync brings the order, pending.
    ASSERT_TRUE(start(b_));
    ASSERT_TRUE(waitOnBoth([&] {
        return local(b_, QStringLiteral("SELECT is_completed FROM order_events")) == QLatin1String("0");
    }, 180000)) << "till B never got the order";
    ASSERT_TRUE(showTill(b_));
    ASSERT_TRUE(showTill(a_));

    // B's cashier is asked to confirm the completion; A completes it.
    ASSERT_TRUE(openCompletion(b_));
    phase(QStringLiteral("B asks to complete"));
    ASSERT_TRUE(openCompletion(a_));
    ASSERT_TRUE(clickClosing(a_, QStringLiteral("Complete Order"), QStringLiteral("push button"),
                             QStringLiteral("Complete Scheduled Order")));
    ASSERT_TRUE(waitOnBoth([&] {
        return local(a_, QStringLiteral("SELECT is_completed FROM order_events")) == QLatin1String("1");
    })) << "A never completed it: " << a_.run->output().right(4000).toStdString();
    const QString number = local(a_, QStringLiteral("SELECT order_number FROM invoices"));
    ASSERT_FALSE(number.isEmpty() || number.startsWith(QLatin1Char('<'))) << number.toStdString();
    EXPECT_EQ(local(a_, QStringLiteral("SELECT order_number FROM order_events")), number);
    phase(QStringLiteral("A completed ") + number);
    ASSERT_TRUE(waitOnBoth([&] { return remote("SELECT is_completed::text FROM public.order_events") == QLatin1String("true"); },
                           180000))
        << "A's completion never went up: " << a_.run->output().right(4000).toStdString();

    // B pulls it while its question shows; confirmed then, it is refused with the number.
    ASSERT_TRUE(waitOnBoth([&] {
        return local(b_, QStringLiteral("SELECT is_completed FROM order_events")) == QLatin1String("1");
    }, 240000)) << "B never pulled the completion: " << b_.run->output().right(4000).toStdString();
    const QString refusal = QStringLiteral("This scheduled order was already completed as ") + number;
    ASSERT_TRUE(focus(b_, QStringLiteral("Complete Scheduled Order")));
    // Refused as the program says it: the line it logs with the notice it shows
    // (a watch on the bus for that notice of a few seconds missed it on two busy cores).
    ASSERT_TRUE(clickClosing(b_, QStringLiteral("Complete Order"), QStringLiteral("push button"),
                             QStringLiteral("Complete Scheduled Order")));
    EXPECT_TRUE(waitOnBoth([&] {
        return b_.run->output().contains(QStringLiteral("Failed to complete scheduled order")) &&
               b_.run->output().contains(refusal);
    })) << "no refusal naming " << number.toStdString() << ":\n" << b_.run->output().right(4000).toStdString();
    EXPECT_EQ(local(b_, QStringLiteral("SELECT COUNT(*) || ' ' || SUM(is_pushed = 0) FROM invoices")), QStringLiteral("1 0"))
        << "B holds A's document, pulled, and none of its own";

    // Both restarted: completed on both, one document of that number on the server.
    stop(a_);
    stop(b_);
    for (Till* till : {&a_, &b_}) {
        ASSERT_TRUE(start(*till));
        ASSERT_TRUE(waitOnBoth([&] { return till->run->output().contains(kSynced); },
                               180000))
            << "no sync after the restart of " << till->user;
        EXPECT_EQ(local(*till, QStringLiteral("SELECT is_completed || ' ' || order_number FROM order_events")),
                  QStringLiteral("1 ") + number)
            << till->user;
    }
    EXPECT_EQ(remote("SELECT count(*)::text FROM public.invoices WHERE order_number = '" + number.toStdString() + "'"),
              QStringLiteral("1"));
    EXPECT_EQ(remote("SELECT is_completed::text || ' ' || order_number FROM public.order_events"),
              QStringLiteral("true ") + number);
    EXPECT_EQ(local(b_, QStringLiteral("SELECT COUNT(*) FROM invoices")), QStringLiteral("1"));

    // The day goes on: on each till, a refund paid from a sale's page of Sales is in that till's drawer.
    for (Till* till : {&a_, &b_}) {
        phase(QStringLiteral("refund on ") + QString::fromLatin1(till->user));
        ASSERT_NO_FATAL_FAILURE(refundFromSalesIsInTheClose(*till)) << till->user;
    }

    // A stocktake on both tills while their server is out of reach: A counts
    // 30 croissants, B 27. A comes back first, then B: the later count to
    // reach the server, 27, is the figure on both tills and the server, and
    // A's Stock page tells of its count of 30 that was replaced.
    // Both refunds are sent first; whether A pulled B's before going offline
    // is left to the tills' own syncs: a refund made before a count is in
    // what was counted, pulled or not.
    const std::string serverShelf = "SELECT stock_qty::text FROM public.products WHERE id = '" + kCroissant.toStdString() + "'";
    const QString unsent = QStringLiteral("SELECT COUNT(*) FROM invoices WHERE is_pushed = 0");
    ASSERT_TRUE(waitOnBoth([&] { return local(a_, unsent) == QLatin1String("0") && local(b_, unsent) == QLatin1String("0"); },
                           180000))
        << "unsent on A " << local(a_, unsent).toStdString() << ", on B " << local(b_, unsent).toStdString();
    for (const auto& [till, counted] : {std::pair{&a_, 30}, std::pair{&b_, 27}}) {
        phase(QStringLiteral("offline count on ") + QString::fromLatin1(till->user));
        ASSERT_NO_FATAL_FAILURE(restartOffline(*till, true));
        ASSERT_NO_FATAL_FAILURE(countOnTheStockPage(*till, counted)) << till->user;
    }
    ASSERT_NO_FATAL_FAILURE(restartOffline(a_, false));
    ASSERT_TRUE(waitOnBoth([&] { return remote(serverShelf) == QLatin1String("30"); }, 180000))
        << "A's count never went up: the server holds " << remote(serverShelf).toStdString();
    ASSERT_NO_FATAL_FAILURE(restartOffline(b_, false));
    ASSERT_TRUE(waitOnBoth([&] { return remote(serverShelf) == QLatin1String("27"); }, 180000))
        << "the server holds " << remote(serverShelf).toStdString();
    // A restarted: its start's sync brings the figure and the record.
    ASSERT_NO_FATAL_FAILURE(restartOffline(a_, false));
    for (Till* till : {&a_, &b_}) {
        ASSERT_NO_FATAL_FAILURE(openStockPage(*till));
        EXPECT_TRUE(waitOnBoth([&] { return shelfShown(*till) == QLatin1String("Stock: 27"); }, 180000))
            << till->user << "'s Stock page shows " << shelfShown(*till).toStdString();
    }
    // Both counted from one figure when A had pulled B's refund; else the record names no common figure.
    QStringList said{QStringLiteral("Croissant: 27 counted on"), QStringLiteral("the count of 30")};
    if (seenBy_[&a_] == seenBy_[&b_]) said << QStringLiteral("Both counted from ") + seenBy_[&a_];
    const QString record = waitForLine(a_, said);
    if (seenBy_[&a_] != seenBy_[&b_]) EXPECT_FALSE(record.contains(QLatin1String("Both counted from"))) << record.toStdString();
    EXPECT_FALSE(record.isEmpty()) << "no record of the replaced count on A's Stock page:\n" << a_.bus.states(pumping()).toStdString();
}

// The business's kitchen display is on. An order for a customer, marked for
// the kitchen and due a minute and a half ahead, is taken on till A and goes
// up; till B pulls it, and B's order display, started as B's till starts it
// (B's installation, screen and bus, the launcher's arguments), shows it
// once its time has come and not before.
TEST_F(TwoTillsWindowJourney, AKitchenOrderTakenForLaterOnOneTillIsOnTheOtherTillsDisplayAtItsTime)
{
    orvo::test::execute(*cluster_.connect(db_),
        "INSERT INTO public.schema_features (feature_name, is_enabled, enabled_at) VALUES ('kitchen_display', true, now()) "
        "ON CONFLICT (feature_name) DO UPDATE SET is_enabled = true, enabled_at = now();");
    ASSERT_TRUE(start(a_));
    stop(a_);
    const QDateTime due = QDateTime::currentDateTime().addSecs(90);
    const QString seeded =
        seedRanasOrder(QString::number(due.toSecsSinceEpoch()), QStringLiteral("'{\"kitchen\":1}'"));
    ASSERT_EQ(seeded, QStringLiteral("1")) << seeded.toStdString();
    ASSERT_TRUE(start(a_));
    ASSERT_TRUE(waitOnBoth([&] { return remote("SELECT count(*)::text FROM public.order_events") == QLatin1String("1"); },
                           180000))
        << "the order never went up: " << a_.run->output().right(4000).toStdString();

    // B's display runs beside B's till from its start, its board empty.
    ASSERT_TRUE(start(b_));
    const QString user = QFileInfo(b_.file).completeBaseName().mid(4);
    OrvoRun display(b_.installation, {QStringLiteral("0"), QStringLiteral("kitchen_display"), user},
                    b_.bus.environmentFor(b_.x.environmentFor(b_.installation.environment())));
    const auto watching = [&](auto done) { return waitOnBoth([&] { display.pump(0); return done(); }, 240000); };
    ASSERT_TRUE(watching([&] { return display.output().contains(QStringLiteral("Kitchen display installed")); }))
        << display.output().right(4000).toStdString();
    ASSERT_TRUE(watching([&] {
        return local(b_, QStringLiteral("SELECT json_extract(details, '$.kitchen') FROM order_events")) == QLatin1String("1");
    })) << "till B never got the order: " << b_.run->output().right(4000).toStdString();
    // On the board by the negated id of B's row, as new.
    const QString onBoard = QStringLiteral("-%1:new").arg(local(b_, QStringLiteral("SELECT id FROM order_events")));
    const auto shown = [&] {
        for (const QString& line : display.lines())
            if (line.contains(QLatin1String("Kitchen display installed")) && line.contains(onBoard)) return true;
        return false;
    };
    std::optional<QDateTime> early;
    ASSERT_TRUE(watching([&] {
        if (!shown()) return false;
        if (QDateTime::currentDateTime() < due.addSecs(-1)) early = QDateTime::currentDateTime();
        return true;
    })) << "the display never showed the order: " << display.output().right(4000).toStdString();
    phase(QStringLiteral("on B's display: ") + onBoard);
    EXPECT_FALSE(early) << "on the display " << early->secsTo(due) << " s before its time";
    EXPECT_FALSE(display.output().contains(QStringLiteral("ERROR: AddressSanitizer")));
}

}  // namespace
