// A working day in the real program of the test build (AddressSanitizer and
// UndefinedBehaviorSanitizer), driven on a real X display as a person drives
// it: sign in by typing, every entry of the side navigation clicked in turn
// (the rail and the drawer), the first sync of the account running meanwhile,
// sign out and in again, a restart that finds the session again. Any
// sanitizer report, fatal signal or exit fails it, and so does a main window
// that stops answering (a watchdog: a second start must be handed over to the
// running one, which only its event loop can do). ORVO_SOAK_ROUNDS sets how
// many rounds run (scripts/soak runs many before a release; one here), and
// ORVO_SOAK_IDLE=1 leaves the program alone after each new sign-in until its
// periodic sync has run again.
#include "app/services/remote/password_hasher.h"
#include "tests/services/remote/remote_test_env.h"
#include "tests/startup/home_screen.h"
#include "tests/startup/journey_steps.h"
#include "tests/startup/orvo_process.h"
#include "tests/startup/x_display.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

namespace {

using orvo::test::OrvoInstallation;
using orvo::test::OrvoRun;
using orvo::test::XDisplay;

const QString kLoginShown = QStringLiteral("Login page shown");
const QString kHomeShown = QStringLiteral("Showing main window");
const QString kHandedOver = QStringLiteral("Another start handed over its arguments");
const QString kSyncDone = QStringLiteral("Finished processing sync queue");
const QString kPeriodicSync = QStringLiteral("Periodic sync timer triggered");
const QString kPassword = QStringLiteral("soak-day-1");

const QString kPageMade = QStringLiteral("Main window page made: ");

// What ends a soak: a sanitizer's report, our own crash report, a widget
// deleted inside its own signal (the test build also asserts), or an entry
// that opened "Coming Soon" instead of its page.
const QStringList kReports = {QStringLiteral("ERROR: AddressSanitizer"), QStringLiteral("runtime error:"),
                              QStringLiteral("ERROR: LeakSanitizer"), QStringLiteral("[FATAL] Fatal signal"),
                              QStringLiteral("Widget deleted while delivering its own signal"),
                              QStringLiteral("Coming Soon shown")};

// The middles of the separate marks down the side navigation's middle column
// (window coordinates), top to bottom: the avatar first, then the entries.
QList<QPoint> sideMarks(const XDisplay& x, const QRect& frame)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("screen.png"));
    if (!x.grab(path)) return {};
    const QImage window = QImage(path).copy(frame);
    if (window.isNull()) return {};
    const QRgb background = window.pixel(window.width() / 2, window.height() - 4);
    const int column = 28;
    QList<QPoint> marks;
    int start = -1;
    int last = -10;
    for (int y = 0; y < window.height(); ++y) {
        bool ink = false;
        for (int dx = -6; dx <= 6 && !ink; ++dx)
            ink = std::abs(qGray(window.pixel(column + dx, y)) - qGray(background)) > 60;
        if (!ink) continue;
        if (y > last + 2) {
            if (start >= 0) marks << QPoint(column, (start + last) / 2);
            start = y;
        }
        last = y;
    }
    if (start >= 0) marks << QPoint(column, (start + last) / 2);
    return marks;
}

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

    // Starts the program with `style` as the stored navigation style.
    void start(const QString& style)
    {
        installation_.storePreference(QStringLiteral("sidebar_style"), style);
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
        return what + QLatin1Char('\n') + (report.isEmpty() ? run_->output().right(6000) : report);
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
        while ((marks = sideMarks(x_, *frame)).size() <= orvo::test::kFewestPages) {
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
            marks = sideMarks(x_, *frame);
        }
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
    void keepScreen(const QString& name) const
    {
        QString file = name;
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
    int clicks_ = 0;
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
    const QStringList styles = {QStringLiteral("drawer"), QStringLiteral("rail")};
    const char* restoredText = "";
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        // The first start asks for the name and password; every later one is a
        // restart that finds the session again.
        day.start(styles.at(round % styles.size()));
        if (round == 0) {
            // The login page painted after the stored sign-in was looked for
            // (what is typed into the one painted before it is lost).
            ASSERT_TRUE(day.run().waitForLine(kLoginShown, QStringLiteral("Showing start-up progress"), 120000)) << day.failure(QStringLiteral("no login page")).toStdString();
            const QString failed = day.signInByTyping(0);
            ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
        } else {
            // Without a desktop keyring the stored sign-in may not be kept: then the name is typed again.
            QDeadlineTimer guard(120000);
            while (!day.run().waitForLine(kHomeShown, {}, 200) &&
                   !day.run().waitForLine(kLoginShown, QStringLiteral("Showing start-up progress"), 200))
                ASSERT_FALSE(guard.hasExpired()) << day.failure(QStringLiteral("the restart showed nothing")).toStdString();
            const bool restored = day.count(kHomeShown) > 0;
            restoredText = restored ? "restored by the restart" : "typed again after the restart";
            const QString failed = restored ? day.attach() : day.signInByTyping(0);
            ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
        }
        for (const char* step : {"first pass", "second pass"}) {
            SCOPED_TRACE(step);
            const QString failed = day.clickEveryEntry();
            ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
        }
        // Each entry opened a page of its own (never Coming Soon: that is a report above).
        const QStringList made = day.pagesMade();
        EXPECT_GE(made.size(), orvo::test::kFewestPages) << made.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(day.run().waitForLine(kSyncDone, {}, 120000)) << day.failure(QStringLiteral("no sync ran")).toStdString();

        // Out and in again, then through the pages once more after the new sign-in's sync.
        const QString notOut = day.signOut();
        ASSERT_TRUE(notOut.isEmpty()) << notOut.toStdString();
        const qsizetype homes = day.count(kHomeShown);
        const QString notIn = day.signInByTyping(homes);
        ASSERT_TRUE(notIn.isEmpty()) << notIn.toStdString();
        const QString failed = day.clickEveryEntry();
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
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
        std::printf("soak round %d of %d passed: %s, %d entries clicked so far, %lld syncs, session %s\n", round + 1,
                    rounds, qPrintable(styles.at(round % styles.size())), day.clicks(),
                    static_cast<long long>(day.count(kSyncDone)), round == 0 ? "signed in by typing" : restoredText);
        std::fflush(stdout);
        // The restart of the next round comes after an unannounced end, as a power cut would.
        day.run().kill();
    }
}

}  // namespace
