// The kitchen display never outlives the program that opened it: its parent
// killed outright (no chance to close anything), the real `orvo` kitchen
// display process ends as well.
#include "app/services/kitchen/kitchen_display_launcher.h"
#include "tests/startup/orvo_process.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdio>

#include <gtest/gtest.h>

namespace {

const char kParentVariable[] = "ORVO_TEST_KITCHEN_PARENT_PROGRAM";
const QString kPidLine = QStringLiteral("kitchen display pid ");

// Alive and not a zombie (a reaper may be slow to collect it).
bool processRuns(qint64 pid)
{
    if (::kill(pid_t(pid), 0) != 0) return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || text.mid(close + 2, 1) != "Z";
}

// The parent's part, run in a process of its own by the test below: opens the
// kitchen display of the program it is given, says its pid, then waits to be killed.
TEST(KitchenDisplayParent, OpensTheKitchenDisplayAndWaits)
{
    const QString program = qEnvironmentVariable(kParentVariable);
    if (program.isEmpty()) GTEST_SKIP() << "only as the parent process of KitchenDisplayLifetime";
    ASSERT_TRUE(orvo::KitchenDisplayLauncher::tryCreateKitchenDisplayWindow(program));
    const auto pid = orvo::KitchenDisplayLauncher::runningProcessId(QString());
    ASSERT_TRUE(pid.has_value());
    std::printf("%s%lld\n", kPidLine.toUtf8().constData(), static_cast<long long>(*pid));
    std::fflush(stdout);
    // Killed long before this; the guard keeps a forgotten parent from lingering.
    QEventLoop loop;
    QTimer::singleShot(180000, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST(KitchenDisplayLifetime, EndsWithinTwoSecondsOfItsParentBeingKilled)
{
    orvo::test::OrvoInstallation installation;
    QProcessEnvironment env = installation.environment();
    env.insert(QLatin1String(kParentVariable), installation.program());
    QProcess parent;
    parent.setProcessEnvironment(env);
    parent.setProcessChannelMode(QProcess::MergedChannels);
    parent.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=KitchenDisplayParent.OpensTheKitchenDisplayAndWaits")});
    ASSERT_TRUE(parent.waitForStarted(30000));

    // Until the display's own process has started its window (its runner's first line).
    QByteArray seen;
    qint64 child = 0;
    QDeadlineTimer guard(120000);
    while (!guard.hasExpired() && parent.state() == QProcess::Running) {
        parent.waitForReadyRead(200);
        seen += parent.readAll();
        const qsizetype at = seen.indexOf(kPidLine.toUtf8());
        if (at >= 0 && child == 0) {
            const qsizetype end = seen.indexOf('\n', at);
            if (end > at) child = seen.mid(at + kPidLine.size(), end - at - kPidLine.size()).toLongLong();
        }
        if (child > 0 && seen.contains("Kitchen display process starting")) break;
    }
    ASSERT_GT(child, 0) << seen.toStdString();
    ASSERT_TRUE(seen.contains("Kitchen display process starting")) << seen.toStdString();
    ASSERT_TRUE(processRuns(child));

    ASSERT_EQ(::kill(pid_t(parent.processId()), SIGKILL), 0);
    ASSERT_TRUE(parent.waitForFinished(30000));
    QDeadlineTimer twoSeconds(2000);
    while (processRuns(child) && !twoSeconds.hasExpired()) QTest::qWait(20);
    const bool gone = !processRuns(child);
    if (!gone) ::kill(pid_t(child), SIGKILL);
    EXPECT_TRUE(gone) << "the kitchen display outlived its parent by more than 2 seconds";
}

}  // namespace
