// The real program dying of a fatal signal leaves its cause behind: the
// signal and a backtrace in its log file and on its console.
#include "tests/services/remote/unreachable_port.h"
#include "tests/startup/orvo_process.h"

#include <QRegularExpression>

#include <csignal>

#include <gtest/gtest.h>

namespace {

using orvo::test::OrvoInstallation;
using orvo::test::OrvoRun;

// How many frame lines ("module(symbol+offset) [address]") follow the report's head.
qsizetype framesAfter(const QString& text, const QString& head)
{
    const qsizetype start = text.indexOf(head);
    if (start < 0) return 0;
    const qsizetype end = text.indexOf(QStringLiteral("[FATAL] End of backtrace"), start);
    if (end < 0) return 0;
    static const QRegularExpression frame(QStringLiteral("\\n[^\\n]*\\[0x[0-9a-f]+\\]"));
    return text.mid(start, end - start).count(frame);
}

TEST(CrashReport, AFatalSignalWritesTheSignalAndABacktraceToTheLogAndTheConsole)
{
    struct Case {
        int signal;
        const char* head;
    };
    // SIGSEGV passes on to the sanitizer's own report in the test build; SIGABRT takes the default action.
    const Case cases[] = {{SIGSEGV, "Fatal signal 11 (SIGSEGV)"}, {SIGABRT, "Fatal signal 6 (SIGABRT)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head);
        OrvoInstallation installation;
        installation.writeDataFile(QStringLiteral(".env"),
                                   "DB_HOST=127.0.0.1\nDB_PORT=" +
                                       QByteArray::number(orvo::test::unreachablePort()) + "\nDB_NAME=orvo\n");
        OrvoRun run(installation);
        ASSERT_TRUE(run.waitForLine(QStringLiteral("Showing login page"))) << run.output().toStdString();
        ASSERT_EQ(::kill(pid_t(run.processId()), c.signal), 0);
        EXPECT_NE(run.waitForExit(60000), 0) << "the process went on or ended as if nothing happened";

        const QString head = QStringLiteral("[FATAL] ") + QLatin1String(c.head);
        const QString log = installation.logFiles();
        EXPECT_GE(framesAfter(log, head), 3) << log.right(4000).toStdString();
        EXPECT_GE(framesAfter(run.output(), head), 3) << run.output().right(4000).toStdString();
        // The log's own lines went on being written up to the end.
        EXPECT_TRUE(log.contains(QStringLiteral("Showing login page")));
    }
}

}  // namespace
