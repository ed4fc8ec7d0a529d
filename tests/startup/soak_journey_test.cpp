// A working day in the real program of the test build (AddressSanitizer and
// UndefinedBehaviorSanitizer), driven on a real X display as a person drives
// it: sign in by typing; every entry of the drawer, the rail and the grid
// menu opened in turn, the navigation style changed on the settings page in
// between; the first sync of the account running meanwhile; sign out and in
// again, a sale at the till (a product scanned, checked out and paid), the
// kitchen display opened and closed, and a restart that finds the session
// again in the style the settings page chose. Any sanitizer report, fatal
// signal, widget deleted inside its own signal or exit fails it, and so does
// a main window that stops answering (a watchdog: a second start must be
// handed over to the running one, which only its event loop can do).
// ORVO_SOAK_ROUNDS sets how many rounds run (scripts/soak runs many before a
// release; one here), each starting in the side navigation the round before
// chose, and ORVO_SOAK_IDLE=1 leaves the program alone after each new
// sign-in until its periodic sync has run again.
#include "app/services/remote/password_hasher.h"
#include "tests/services/remote/remote_test_env.h"
#include "tests/startup/home_screen.h"
#include "tests/startup/journey_log_lines.h"
#include "tests/startup/journey_steps.h"
#include "tests/startup/orvo_process.h"
#include "tests/startup/soak_screen.h"
#include "tests/startup/x_display.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

namespace {

using orvo::test::kHomeShown;
using orvo::test::kLoginShown;
using orvo::test::kProgress;
using orvo::test::kSynced;
using orvo::test::OrvoInstallation;
using orvo::test::OrvoRun;
using orvo::test::XDisplay;

const QString kHandedOver = QStringLiteral("Another start handed over its arguments");
const QString kSyncDone = kSynced;
const QString kPeriodicSync = QStringLiteral("Periodic sync timer triggered");
const QString kPassword = QStringLiteral("soak-day-1");

const QString kPageMade = QStringLiteral("Main window page made: ");
const QString kSoakBarcode = QStringLiteral("4006381333948");
const QString kOrderCompleted = QStringLiteral("Order completed: POS Order #");
const QString kBoardUp = QStringLiteral("Kitchen display installed");
const QString kNavigation = QStringLiteral("Main window navigation: ");
const QString kGridOpened = QStringLiteral("Grid menu opened: ");
const QString kSettingsMade = QStringLiteral("Main window page made: settings (");
// The navigation styles in the order of the settings page's tiles.
const QStringList kStyles = {QStringLiteral("rail"), QStringLiteral("drawer"), QStringLiteral("grid")};

// What ends a soak: a sanitizer's report, our own crash report, a widget
// deleted inside its own signal (the test build also asserts), or an entry
// that opened "Coming Soon" instead of its page.
const QStringList kReports = {QStringLiteral("ERROR: AddressSanitizer"), QStringLiteral("runtime error:"),
                              QStringLiteral("ERROR: LeakSanitizer"), QStringLiteral("[FATAL] Fatal signal"),
                              QStringLiteral("Widget deleted while delivering its own signal"),
                              QStringLiteral("Coming Soon shown")};

class SoakDay {
public:
    explicit SoakDay(const orvo::test::RemoteTestEnv& cluster) : cluster_(cluster) {}

    [[nodiscard]] QString setUp()
    {
        if (x_.name().isEmpty()) return x_.error();
        installation_.writeDataFile(QStringLiteral(".env"), cluster_.envText().toUtf8());
        environment_ = x_.environmentFor(installation_.environment());
        return {};
    }

    // Starts the program, with `style` stored as the navigation style when given.
    void start(const QString& style = {})
    {
        if (!style.isEmpty()) installation_.storePreference(QStringLiteral("sidebar_style"), style);
        pings_ = 0;
        run_ = std::make_unique<OrvoRun>(installation_, QStringList{}, environment_);
    }

    // Empty while all is well, else what went wrong (with the tail of the output).
    [[nodiscard]] QString trouble()
    {
        const QString all = run_->output();
        for (const QString& report : kReports)
            if (all.contains(report)) return QStringLiteral("a report: ") + report + QLatin1Char('\n') + all.right(12000);
        return {};
    }
    [[nodiscard]] QString failure(const QString& what)
    {
        keepScreen(what);
        const QString report = trouble();
        const QString ended = run_->endState();
        return what + (ended.isEmpty() ? QString() : QStringLiteral(" (the program ended: ") + ended + QLatin1Char(')')) +
               QLatin1Char('\n') + (report.isEmpty() ? run_->output().right(6000) : report);
    }

    // The watchdog: a second start of the program is handed over to the
    // running one and logged by it, through its event loop.
    [[nodiscard]] bool answers()
    {
        QProcess second;
        second.setProcessEnvironment(environment_);
        second.start(installation_.program(), {});
        if (!second.waitForFinished(60000)) return false;
        ++pings_;
        return run_->waitForLineCount(kHandedOver, pings_, 60000);
    }

    // Finds the main window and gives it the keyboard (no window manager runs).
    [[nodiscard]] QString attach()
    {
        const auto window = x_.findWindow(QStringLiteral("orvo"));
        if (!window) return failure(QStringLiteral("no window titled orvo"));
        window_ = *window;
        if (!x_.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window_})) return failure(QStringLiteral("no focus"));
        return {};
    }

    [[nodiscard]] QString signInByTyping(qsizetype homesBefore)
    {
        if (const QString failed = attach(); !failed.isEmpty()) return failed;
        if (!orvo::test::typeSignIn(x_, QStringLiteral("soaker"), kPassword)) return failure(QStringLiteral("typing failed"));
        if (!run_->waitForLineCount(kHomeShown, homesBefore + 1, 120000)) return failure(QStringLiteral("no main window after signing in"));
        return {};
    }

    // Clicks every entry of the side navigation once, top to bottom, looking
    // again after each click (a click may change the list: the Menu entry,
    // the drawer's toggle), and checks the window still answers.
    [[nodiscard]] QString clickEveryEntry()
    {
        const auto frame = x_.windowGeometry(window_);
        if (!frame) return failure(QStringLiteral("no window geometry"));
        QDeadlineTimer painted(60000);
        QList<QPoint> marks;
        while ((marks = orvo::test::sideMarks(picture(*frame))).size() <= orvo::test::kFewestPages) {
            if (painted.hasExpired()) return failure(QStringLiteral("the side navigation never painted"));
            run_->pump(200);
        }
        // The avatar opens a menu of its own; the last marks are the version and status.
        for (int i = 1; i + 1 < marks.size(); ++i) {
            const QPoint at = frame->topLeft() + marks.at(i);
            if (!x_.xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                             QStringLiteral("click"), QStringLiteral("1")}))
                return failure(QStringLiteral("a click failed"));
            ++clicks_;
            if (!answers()) return failure(QStringLiteral("the window stopped answering after entry %1").arg(i));
            if (const QString report = trouble(); !report.isEmpty()) return report;
            keepScreen(QStringLiteral("entry %1 of %2").arg(i).arg(clicks_));
            marks = orvo::test::sideMarks(picture(*frame));
        }
        return {};
    }

    // Every entry of the grid menu, top to bottom, each opened from the menu
    // over the page the one before opened: the header's menu button, the
    // panel painted with as many entries as the program listed, the entry
    // clicked; the page it names is made (the current one only closes the
    // panel) and the window still answers.
    [[nodiscard]] QString openEveryGridEntry()
    {
        const auto frame = x_.windowGeometry(window_);
        if (!frame) return failure(QStringLiteral("no window geometry"));
        for (int i = 0;; ++i) {
            QStringList keys;
            QList<QPoint> entries;
            if (const QString failed = openGridMenu(*frame, keys, entries); !failed.isEmpty()) return failed;
            if (i == keys.size()) return closeGridMenu(*frame);
            const QString key = keys.at(i);
            const bool current = key == currentPage();
            const qsizetype made = count(kPageMade + key + QStringLiteral(" ("));
            if (!click(frame->topLeft() + entries.at(i))) return failure(QStringLiteral("a click failed"));
            ++clicks_;
            if (!current && !run_->waitForLineCount(kPageMade + key + QStringLiteral(" ("), made + 1, 60000))
                return failure(QStringLiteral("the grid menu's entry %1 (%2) opened no page of its own").arg(i + 1).arg(key));
            if (!orvo::test::waitOnProgram(*run_, [&] { return orvo::test::gridMenuEntries(picture(*frame)).isEmpty(); }))
                return failure(QStringLiteral("the grid menu stayed open after its entry %1 (%2)").arg(i + 1).arg(key));
            if (!answers()) return failure(QStringLiteral("the window stopped answering after grid entry %1 (%2)").arg(i + 1).arg(key));
            if (const QString report = trouble(); !report.isEmpty()) return report;
            keepScreen(QStringLiteral("grid %1 %2 of %3").arg(key).arg(i + 1).arg(clicks_));
        }
    }

    // On the settings page, as a person changes it: the page opened (the grid
    // menu's Settings entry, else the profile menu's All Settings), the
    // navigation style's tile for `style` clicked; the main window rebuilds
    // its navigation in that style.
    [[nodiscard]] QString chooseStyleInSettings(const QString& style)
    {
        const qsizetype index = kStyles.indexOf(style);
        const auto frame = x_.windowGeometry(window_);
        if (!frame || index < 0) return failure(QStringLiteral("no window geometry"));
        if (const QString failed = openSettings(*frame); !failed.isEmpty()) return failed;
        QList<QPoint> tiles;
        if (!orvo::test::waitOnProgram(*run_, [&] { return (tiles = orvo::test::navigationStyleTiles(picture(*frame))).size() == 3; }))
            return failure(QStringLiteral("the settings page showed no navigation style tiles"));
        keepScreen(QStringLiteral("settings before ") + style);
        const QString line = kNavigation + style;
        const qsizetype rebuilt = count(line);
        if (!click(frame->topLeft() + tiles.at(index))) return failure(QStringLiteral("a click failed"));
        if (!run_->waitForLineCount(line, rebuilt + 1, 60000))
            return failure(QStringLiteral("the main window did not take the navigation style ") + style);
        if (navigation() != style) return failure(QStringLiteral("the main window's navigation is ") + navigation());
        if (!answers()) return failure(QStringLiteral("the window stopped answering after choosing ") + style);
        if (const QString report = trouble(); !report.isEmpty()) return report;
        keepScreen(QStringLiteral("settings after ") + style);
        ++styleChanges_;
        return {};
    }

    // The navigation style the main window last built, from its log.
    [[nodiscard]] QString navigation()
    {
        const QStringList built = run_->lines().filter(kNavigation);
        return built.isEmpty() ? QString() : built.last().mid(built.last().indexOf(kNavigation) + kNavigation.size()).trimmed();
    }

    // While signed out: the shop's product in the business file the first
    // sign-in made, and a till that sells without a cash session.
    [[nodiscard]] QString stockTheShop()
    {
        if (file_.isEmpty()) file_ = orvo::test::signedInBusinessFile(installation_);
        if (file_.isEmpty()) return QStringLiteral("no business file under ") + installation_.localAppData();
        const QString stocked = orvo::test::sqliteAnswer(file_, QStringLiteral(
            "INSERT OR IGNORE INTO products (id, barcode, name, price, cost, stock_qty, display_stock_qty) "
            "VALUES ('p-soak', '%1', 'Soak Coffee', 3.5, 1.0, 1000, 1000);"
            "INSERT OR IGNORE INTO settings (id) VALUES (1);"
            "UPDATE settings SET require_pos_session_before_selling = 0;"
            "SELECT COUNT(*) FROM products WHERE id = 'p-soak';").arg(kSoakBarcode));
        if (stocked != QLatin1String("1")) return QStringLiteral("the product was not stored: ") + stocked;
        return {};
    }

    // On the till the sign-in opened: the product scanned, the order button,
    // the checkout completed with Enter and the payment step confirmed; one
    // more document is stored.
    [[nodiscard]] QString sellAtTheTill()
    {
        const auto frame = x_.windowGeometry(window_);
        if (!frame) return failure(QStringLiteral("no window geometry"));
        if (!run_->waitForLine(QStringLiteral("[DraftCart] Successfully restored"), kHomeShown, 60000))
            return failure(QStringLiteral("the till never restored its carts"));
        const QString sold = orvo::test::sqliteAnswer(file_, QStringLiteral("SELECT COUNT(*) FROM invoices"));
        // The till painted and settled: two looks in a row see the same picture.
        QImage empty = picture(*frame);
        if (!orvo::test::waitOnProgram(*run_, [&] {
                const QImage again = picture(*frame);
                const bool same = !again.isNull() && again == empty;
                empty = again;
                return same;
            }))
            return failure(QStringLiteral("the till never settled"));
        if (!focus(window_)) return failure(QStringLiteral("no focus for the scan"));
        // A scanner types fast and ends with Enter.
        if (!orvo::test::typeKeys(x_, kSoakBarcode, 5) || !orvo::test::pressKey(x_, QStringLiteral("Return")))
            return failure(QStringLiteral("the scan could not be typed"));
        // The button as a settled picture shows it: one found while the page
        // still moved (the cart growing, a progress line) took a click
        // elsewhere. Found again and clicked once more when nothing opened.
        const qsizetype asked = count(QStringLiteral("Checkout asked for"));
        bool opened = false;
        for (int attempt = 0; attempt < 2 && !opened; ++attempt) {
            std::optional<QPoint> button;
            QImage shown = picture(*frame);
            if (!orvo::test::waitOnProgram(*run_, [&] {
                    const QImage again = picture(*frame);
                    const bool same = !again.isNull() && again == shown;
                    shown = again;
                    return same && (button = orvo::test::cartOrderButton(empty, shown)).has_value();
                }))
                return failure(QStringLiteral("the scan lit no order button"));
            if (!click(frame->topLeft() + *button)) return failure(QStringLiteral("a click failed"));
            opened = run_->waitForLineCount(QStringLiteral("Checkout asked for"), asked + 1, 30000);
        }
        if (!opened) return failure(QStringLiteral("the order button opened no checkout"));
        const qsizetype completed = count(kOrderCompleted);
        for (const QString& dialog : {QStringLiteral("Order Checkout"), QStringLiteral("Payment")}) {
            const auto shown = waitForWindow(dialog);
            if (!shown || !focus(*shown)) return failure(QStringLiteral("no ") + dialog + QStringLiteral(" window"));
            keepScreen(QStringLiteral("sale ") + dialog);
            if (!orvo::test::pressKey(x_, QStringLiteral("Return"))) return failure(QStringLiteral("Enter could not be pressed"));
        }
        if (!run_->waitForLineCount(kOrderCompleted, completed + 1, 60000)) return failure(QStringLiteral("the sale did not complete"));
        const QString now = orvo::test::sqliteAnswer(file_, QStringLiteral("SELECT COUNT(*) FROM invoices"));
        if (now.toInt() != sold.toInt() + 1) return failure(QStringLiteral("documents stored: %1 before, %2 after").arg(sold, now));
        ++sales_;
        if (!focus(window_)) return failure(QStringLiteral("no focus back on the main window"));
        return {};
    }

    // The signed-in user's kitchen display, started as the program starts it,
    // its board up, then told to close as the program tells it (SIGTERM).
    [[nodiscard]] QString openAndCloseKitchenDisplay()
    {
        const QString user = QFileInfo(file_).completeBaseName().mid(4);
        OrvoRun kitchen(installation_, {QStringLiteral("0"), QStringLiteral("kitchen_display"), user}, environment_);
        const bool up = kitchen.waitForLine(kBoardUp, {}, 120000);
        const QString seen = kitchen.output();
        for (const QString& report : kReports)
            if (seen.contains(report)) return QStringLiteral("the kitchen display reported: ") + report + QLatin1Char('\n') + seen.right(8000);
        if (!up) return QStringLiteral("the kitchen display showed no board\n") + seen.right(6000);
        ::kill(pid_t(kitchen.processId()), SIGTERM);
        if (kitchen.waitForExit(30000) == -1 && kitchen.processId() > 0)
            return QStringLiteral("the kitchen display did not close\n") + kitchen.output().right(6000);
        for (const QString& report : kReports)
            if (kitchen.output().contains(report)) return QStringLiteral("the kitchen display reported on closing: ") + report;
        ++kitchens_;
        return {};
    }

    [[nodiscard]] QString signOut()
    {
        const auto frame = x_.windowGeometry(window_);
        const auto side = frame ? orvo::test::sideColumn(x_, *frame) : std::nullopt;
        if (!side) return failure(QStringLiteral("no side column to sign out from"));
        const qsizetype logins = run_->lines().count(kLoginShown);
        const QString notDone = orvo::test::signOutThroughProfileMenu(x_, *frame, *side, [&] { run_->pump(100); });
        if (!notDone.isEmpty()) return failure(notDone);
        if (!run_->waitForLineCount(kLoginShown, logins + 1, 60000)) return failure(QStringLiteral("no login page after signing out"));
        return {};
    }

    [[nodiscard]] OrvoRun& run() { return *run_; }
    [[nodiscard]] int clicks() const { return clicks_; }
    [[nodiscard]] int sales() const { return sales_; }
    [[nodiscard]] int kitchens() const { return kitchens_; }
    [[nodiscard]] int styleChanges() const { return styleChanges_; }
    [[nodiscard]] qsizetype count(const QString& line) { return run_->lines().filter(line).size(); }
    // The pages the entries opened, by key and class, as the program logged them.
    [[nodiscard]] QStringList pagesMade()
    {
        QStringList made;
        for (const QString& line : run_->lines().filter(kPageMade)) made << line.mid(line.indexOf(kPageMade) + kPageMade.size()).trimmed();
        made.removeDuplicates();
        return made;
    }

private:
    // The page the main window made last, by key.
    [[nodiscard]] QString currentPage()
    {
        const QStringList made = run_->lines().filter(kPageMade);
        if (made.isEmpty()) return {};
        const QString line = made.last().mid(made.last().indexOf(kPageMade) + kPageMade.size());
        return line.left(line.indexOf(QStringLiteral(" (")));
    }

    // Opens the grid menu by its header button: `keys` as the program listed
    // them, `entries` where they are painted.
    [[nodiscard]] QString openGridMenu(const QRect& frame, QStringList& keys, QList<QPoint>& entries)
    {
        const QList<QPoint> marks = orvo::test::sideMarks(picture(frame));
        if (marks.isEmpty() || marks.first().y() > 40) return failure(QStringLiteral("no grid menu button in the header"));
        const qsizetype opened = count(kGridOpened);
        if (!click(frame.topLeft() + marks.first())) return failure(QStringLiteral("a click failed"));
        if (!run_->waitForLineCount(kGridOpened, opened + 1, 60000)) return failure(QStringLiteral("the grid menu did not open"));
        const QString listed = run_->lines().filter(kGridOpened).last();
        keys = listed.mid(listed.indexOf(kGridOpened) + kGridOpened.size()).trimmed().split(QStringLiteral(", "));
        if (keys.size() < orvo::test::kFewestPages) return failure(QStringLiteral("the grid menu listed ") + keys.join(QLatin1Char(' ')));
        // Painted: as many entries as listed (the panel fits the window).
        if (!orvo::test::waitOnProgram(*run_, [&] { return (entries = orvo::test::gridMenuEntries(picture(frame))).size() == keys.size(); }))
            return failure(QStringLiteral("the grid menu painted %1 of its %2 entries").arg(entries.size()).arg(keys.size()));
        return {};
    }

    // A click on the backdrop, right of the panel, closes it without a choice.
    [[nodiscard]] QString closeGridMenu(const QRect& frame)
    {
        const qsizetype made = count(kPageMade);
        if (!click(frame.topLeft() + QPoint(frame.width() - 200, frame.height() - 200))) return failure(QStringLiteral("a click failed"));
        if (!orvo::test::waitOnProgram(*run_, [&] { return orvo::test::gridMenuEntries(picture(frame)).isEmpty(); }))
            return failure(QStringLiteral("the grid menu's backdrop did not close it"));
        if (count(kPageMade) != made) return failure(QStringLiteral("the grid menu's backdrop opened a page"));
        return {};
    }

    [[nodiscard]] QString openSettings(const QRect& frame)
    {
        if (currentPage() == QLatin1String("settings")) return {};
        const qsizetype made = count(kSettingsMade);
        if (navigation() == QLatin1String("grid")) {
            QStringList keys;
            QList<QPoint> entries;
            if (const QString failed = openGridMenu(frame, keys, entries); !failed.isEmpty()) return failed;
            const qsizetype at = keys.indexOf(QStringLiteral("settings"));
            if (at < 0) return failure(QStringLiteral("no Settings in the grid menu"));
            if (!click(frame.topLeft() + entries.at(at))) return failure(QStringLiteral("a click failed"));
        } else {
            const auto side = orvo::test::sideColumn(x_, frame);
            if (!side || !click(frame.topLeft() + side->avatar)) return failure(QStringLiteral("no avatar to click"));
            if (!orvo::test::waitOnProgram(*run_, [&] { return x_.visibleWindows(QStringLiteral("orvo")) >= 2; }))
                return failure(QStringLiteral("no profile menu"));
            // From the end: Logout, Check for Update, All Settings.
            for (const char* key : {"Up", "Up", "Up", "Return"})
                if (!orvo::test::pressKey(x_, QString::fromLatin1(key))) return failure(QStringLiteral("the menu did not take the keys"));
        }
        if (!run_->waitForLineCount(kSettingsMade, made + 1, 60000)) return failure(QStringLiteral("the settings page did not open"));
        return {};
    }

    [[nodiscard]] bool click(const QPoint& at) const
    {
        return x_.xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                           QStringLiteral("click"), QStringLiteral("1")})
            .has_value();
    }
    [[nodiscard]] bool focus(const QString& window) const
    {
        return x_.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}).has_value();
    }
    [[nodiscard]] std::optional<QString> waitForWindow(const QString& title)
    {
        std::optional<QString> found;
        (void)orvo::test::waitOnProgram(*run_, [&] { return (found = x_.findWindow(title, 1000)).has_value(); });
        return found;
    }
    [[nodiscard]] QImage picture(const QRect& frame) const
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("screen.png"));
        if (!x_.grab(path)) return {};
        return QImage(path).copy(frame).convertToFormat(QImage::Format_RGB32);
    }

    void keepScreen(const QString& name) const
    {
        QString file = name.toLower();
        file.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("_"));
        orvo::test::keepScreen(x_, QStringLiteral("soak_") + file);
    }

    const orvo::test::RemoteTestEnv& cluster_;
    XDisplay x_;
    OrvoInstallation installation_;
    QProcessEnvironment environment_;
    std::unique_ptr<OrvoRun> run_;
    QString window_;
    qsizetype pings_ = 0;
    QString file_;
    int clicks_ = 0;
    int sales_ = 0;
    int kitchens_ = 0;
    int styleChanges_ = 0;
};

TEST(SoakJourney, AWorkingDayEndsNeitherInAReportNorAnExitNorAHang)
{
    orvo::test::RemoteTestEnv cluster;
    ASSERT_TRUE(cluster.ready());
    cluster.addUser(QStringLiteral("real_soaker"), orvo::PasswordHasher::hash(kPassword),
                    cluster.newDatabaseName(QStringLiteral("soak")));
    SoakDay day(cluster);
    const QString notReady = day.setUp();
    ASSERT_TRUE(notReady.isEmpty()) << notReady.toStdString();

    const int rounds = std::max(1, qEnvironmentVariableIntValue("ORVO_SOAK_ROUNDS"));
    // The long soak also leaves the program alone after each new sign-in until its periodic sync ran again.
    const bool idle = qEnvironmentVariableIntValue("ORVO_SOAK_IDLE") > 0;
    // A round starts in one side navigation and changes it on the settings
    // page: to the other side navigation, to the grid menu, and back to that
    // other one, where the next round starts (the sign-out goes through the
    // side column's avatar).
    const QStringList sides = {QStringLiteral("drawer"), QStringLiteral("rail")};
    const char* restoredText = "";
    // Finds the session again after a restart, in the navigation style the
    // settings page stored; without a desktop keyring the stored sign-in may
    // not be kept: then the name is typed again.
    const auto restart = [&](const QString& style) -> QString {
        day.start();
        QDeadlineTimer guard(120000);
        while (!day.run().waitForLine(kHomeShown, {}, 200) &&
               !day.run().waitForLine(kLoginShown, kProgress, 200))
            if (guard.hasExpired()) return day.failure(QStringLiteral("the restart showed nothing"));
        const bool restored = day.count(kHomeShown) > 0;
        restoredText = restored ? "restored by the restart" : "typed again after the restart";
        const QString failed = restored ? day.attach() : day.signInByTyping(0);
        if (failed.isEmpty() && day.navigation() != style)
            return day.failure(QStringLiteral("the restart's navigation is '%1', not the %2 chosen in the settings").arg(day.navigation(), style));
        return failed;
    };
    const auto step = [&](const char* name, const std::function<QString()>& run) {
        SCOPED_TRACE(name);
        const QString failed = run();
        EXPECT_TRUE(failed.isEmpty()) << failed.toStdString();
        return failed.isEmpty();
    };
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        const QString style = sides.at(round % sides.size());
        const QString other = sides.at((round + 1) % sides.size());
        // The first start asks for the name and password; every later one is a
        // restart that finds the session again.
        if (round == 0) {
            day.start(style);
            // The login page painted after the stored sign-in was looked for
            // (what is typed into the one painted before it is lost).
            ASSERT_TRUE(day.run().waitForLine(kLoginShown, kProgress, 120000)) << day.failure(QStringLiteral("no login page")).toStdString();
            const QString failed = day.signInByTyping(0);
            ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
        } else {
            const QString failed = restart(style);
            ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
        }
        // Every page from each other in the three navigations, the style
        // changed on the settings page in between.
        if (!step("first side pass", [&] { return day.clickEveryEntry(); })) return;
        if (!step("settings: the other side navigation", [&] { return day.chooseStyleInSettings(other); })) return;
        if (!step("second side pass", [&] { return day.clickEveryEntry(); })) return;
        if (!step("settings: the grid menu", [&] { return day.chooseStyleInSettings(QStringLiteral("grid")); })) return;
        if (!step("grid menu pass", [&] { return day.openEveryGridEntry(); })) return;
        if (!step("settings: back to a side navigation", [&] { return day.chooseStyleInSettings(other); })) return;
        // Each entry opened a page of its own (never Coming Soon: that is a report above).
        const QStringList made = day.pagesMade();
        EXPECT_GE(made.size(), orvo::test::kFewestPages) << made.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(day.run().waitForLine(kSyncDone, {}, 120000)) << day.failure(QStringLiteral("no sync ran")).toStdString();

        // Out and in again (the shop stocked meanwhile), a sale at the till the
        // sign-in opens, the kitchen display opened and closed, then through
        // the pages once more after the new sign-in's sync.
        if (!step("sign-out", [&] { return day.signOut(); })) return;
        if (!step("stocking", [&] { return day.stockTheShop(); })) return;
        const qsizetype homes = day.count(kHomeShown);
        if (!step("sign-in", [&] { return day.signInByTyping(homes); })) return;
        if (!step("sale", [&] { return day.sellAtTheTill(); })) return;
        if (!step("kitchen display", [&] { return day.openAndCloseKitchenDisplay(); })) return;
        if (!step("side pass after the sign-in", [&] { return day.clickEveryEntry(); })) return;
        if (idle) {
            // Left alone until the periodic sync has run once more after the new sign-in.
            const qsizetype ticks = day.count(kPeriodicSync);
            ASSERT_TRUE(day.run().waitForLineCount(kPeriodicSync, ticks + 1, 180000))
                << day.failure(QStringLiteral("no periodic sync while left alone")).toStdString();
            ASSERT_TRUE(day.run().waitForLineCount(kSyncDone, day.count(kSyncDone) + 1, 180000))
                << day.failure(QStringLiteral("the periodic sync did not finish")).toStdString();
        }
        ASSERT_TRUE(day.answers()) << day.failure(QStringLiteral("the window stopped answering")).toStdString();
        const QString report = day.trouble();
        ASSERT_TRUE(report.isEmpty()) << report.toStdString();
        std::printf("soak round %d of %d passed: %s, %s, grid and %s, %d entries clicked so far, %d style changes, "
                    "%d sales, %d kitchen displays, %lld syncs, session %s\n",
                    round + 1, rounds, qPrintable(style), qPrintable(other), qPrintable(other), day.clicks(),
                    day.styleChanges(), day.sales(), day.kitchens(), static_cast<long long>(day.count(kSyncDone)),
                    round == 0 ? "signed in by typing" : restoredText);
        std::fflush(stdout);
        // The restart of the next round comes after an unannounced end, as a power cut would.
        day.run().kill();
    }
    // Last, a restart after that end: the session found again in the style
    // the settings page chose last, and every entry once more.
    const QString notRestarted = restart(sides.at(rounds % sides.size()));
    ASSERT_TRUE(notRestarted.isEmpty()) << notRestarted.toStdString();
    const QString failed = day.clickEveryEntry();
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    ASSERT_TRUE(day.answers()) << day.failure(QStringLiteral("the window stopped answering")).toStdString();
    const QString report = day.trouble();
    ASSERT_TRUE(report.isEmpty()) << report.toStdString();
    std::printf("soak restart passed: %d entries clicked in all, session %s\n", day.clicks(), restoredText);
    std::fflush(stdout);
    day.run().kill();
}

}  // namespace
