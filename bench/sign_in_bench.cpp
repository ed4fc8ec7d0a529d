// From pressing Enter on the login page to the main window, for an account
// whose local file is already there (a second sign-in on this machine): the
// real `orvo` on an X server of its own (Xvfb), the name and password typed
// with xdotool, one account on a PostgreSQL cluster, signed out through the
// profile menu between rounds. The time runs from the
// key press to the log line the session wrapper writes when it shows the main
// window (the frame paints in the next event-loop turn); the counters give
// the share of that time the UI thread spent on the processor.
//
// Needs the test cluster: tests/support/pg_cluster.sh start DIR, then run with
// the ORVO_TEST_PG_* lines of DIR/env in the environment.
#include "app/services/remote/password_hasher.h"
#include "tests/services/remote/remote_test_env.h"
#include "tests/startup/home_screen.h"
#include "tests/startup/orvo_process.h"
#include "tests/startup/x_display.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>

#include <unistd.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

using orvo::test::OrvoInstallation;
using orvo::test::OrvoRun;
using orvo::test::XDisplay;

const QString kUser = QStringLiteral("bench_user");
const QString kPassword = QStringLiteral("bench-pass-1");

// User and system time of one thread, in seconds.
double threadCpuSeconds(qint64 pid, qint64 tid)
{
    QFile stat(QStringLiteral("/proc/%1/task/%2/stat").arg(pid).arg(tid));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QString text = QString::fromLatin1(stat.readAll());
    // Fields after the command name, which ends with the last ')'.
    const QStringList fields = text.mid(text.lastIndexOf(QLatin1Char(')')) + 2).split(QLatin1Char(' '));
    if (fields.size() < 13) return -1;
    return double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) / double(::sysconf(_SC_CLK_TCK));
}

// The time of the last log line starting with `message`.
std::optional<QDateTime> lastLineTime(OrvoRun& run, const QString& message)
{
    static const QRegularExpression stamp(QStringLiteral("^\\[([0-9T:.\\-]+)\\]\\[[A-Z]+\\] (.*)$"));
    std::optional<QDateTime> found;
    for (const QString& line : run.output().split(QLatin1Char('\n'))) {
        const auto match = stamp.match(line.trimmed());
        if (match.hasMatch() && match.captured(2).startsWith(message))
            found = QDateTime::fromString(match.captured(1).left(23), Qt::ISODateWithMs);  // to the millisecond
    }
    return found;
}

bool signIn(const XDisplay& x)
{
    for (const QStringList& step : {QStringList{QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), kUser},
                                    QStringList{QStringLiteral("key"), QStringLiteral("Return")},
                                    QStringList{QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), kPassword}})
        if (!x.xdotool(step)) return false;
    return true;
}

void BM_EnterToMainWindowWithLocalFile(benchmark::State& state)
{
    orvo::test::RemoteTestEnv cluster;
    if (!cluster.ready()) return state.SkipWithError("no test cluster: see the comment at the top");
    cluster.addUser(QStringLiteral("real_") + kUser, orvo::PasswordHasher::hash(kPassword),
                    cluster.newDatabaseName(QStringLiteral("bench")));
    XDisplay x;
    if (x.name().isEmpty()) return state.SkipWithError("Xvfb did not start");
    OrvoInstallation installation;
    installation.writeDataFile(QStringLiteral(".env"), cluster.envText().toUtf8());
    OrvoRun run(installation, {}, x.environmentFor(installation.environment()));
    const QString shown = QStringLiteral("Showing main window");
    const QString loginShown = QStringLiteral("Login page shown");
    if (!run.waitForLine(loginShown, QStringLiteral("Showing start-up progress")))
        return state.SkipWithError("the login page did not come");
    const auto window = x.findWindow(QStringLiteral("orvo"));
    const auto frame = window ? x.windowGeometry(*window) : std::nullopt;
    if (!frame) return state.SkipWithError("no window");

    double cpuShareSum = 0;
    qsizetype homes = 0;
    // The first sign-in makes the account's local file and is not counted;
    // each round then signs out and in again by keyboard.
    const auto signInOnce = [&](std::optional<double>& seconds, double& cpuShare) -> QString {
        if (!x.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), *window}) || !signIn(x))
            return QStringLiteral("xdotool could not type");
        const qint64 pid = run.processId();
        const double cpuBefore = threadCpuSeconds(pid, pid);
        const QDateTime pressed = QDateTime::currentDateTime();
        x.xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        if (!run.waitForLineCount(shown, ++homes, 120000)) return QStringLiteral("no main window");
        const double cpuAfter = threadCpuSeconds(pid, pid);
        const auto reached = lastLineTime(run, shown);
        if (!reached) return QStringLiteral("no time on the main window's line");
        seconds = double(pressed.msecsTo(*reached)) / 1000.0;
        cpuShare = *seconds > 0 ? (cpuAfter - cpuBefore) / *seconds : 0;
        return {};
    };
    const auto signOut = [&]() -> QString {
        std::optional<orvo::test::SideColumn> side;
        QDeadlineTimer deadline(60000);
        while (!(side = orvo::test::sideColumn(x, *frame)) || side->icons < orvo::test::kFewestPages) {
            if (deadline.hasExpired()) return QStringLiteral("the main window was not painted");
            run.pump(100);
        }
        const QString failed = orvo::test::signOutThroughProfileMenu(x, *frame, *side, [&] { run.pump(100); });
        if (!failed.isEmpty()) return failed;
        return run.waitForLineCount(loginShown, homes + 2, 60000) ? QString() : QStringLiteral("no login page");
    };

    std::optional<double> seconds;
    double share = 0;
    std::vector<double> times;
    if (const QString failed = signInOnce(seconds, share); !failed.isEmpty())
        return state.SkipWithError(failed.toStdString().c_str());
    for (auto _ : state) {
        if (const QString failed = signOut(); !failed.isEmpty()) return state.SkipWithError(failed.toStdString().c_str());
        if (const QString failed = signInOnce(seconds, share); !failed.isEmpty())
            return state.SkipWithError(failed.toStdString().c_str());
        state.SetIterationTime(*seconds);
        times.push_back(*seconds * 1000.0);
        cpuShareSum += share;
    }
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        state.counters["median_ms"] = times[times.size() / 2];
        state.counters["max_ms"] = times.back();
    }
    state.counters["ui_thread_cpu_share"] = benchmark::Counter(cpuShareSum, benchmark::Counter::kAvgIterations);
}

// One process, signed out and in again per iteration.
BENCHMARK(BM_EnterToMainWindowWithLocalFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
