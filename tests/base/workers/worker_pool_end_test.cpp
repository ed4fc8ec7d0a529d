// The program's end does not wait without a limit for its pool: a task that
// never ends (held by the network) is left to end with the process.
#include "base/workers/worker_pool.h"

#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

TEST(WorkerPoolEnd, ATaskThatNeverEndsDoesNotHoldTheProgramsEnd)
{
    QProcess program;
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(POOL_END_PROGRAM));
    ASSERT_TRUE(program.waitForStarted(30000));
    QElapsedTimer ending;
    QByteArray out;
    while (!out.contains("ending")) {
        ASSERT_TRUE(program.waitForReadyRead(30000)) << "it never got going: " << out.toStdString();
        out += program.readAll();
    }
    ending.start();
    // The bound and slack for a loaded machine; without a bound it never ends.
    const bool ended = program.waitForFinished(orvo::kWorkerPoolEndWaitMs + 15000);
    if (!ended) program.kill();
    ASSERT_TRUE(ended) << "still running " << ending.elapsed() << " ms after its application went";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAll().toStdString();
    EXPECT_GE(ending.elapsed(), orvo::kWorkerPoolEndWaitMs - 500) << "the pool's work was not waited for at all";
}

}  // namespace
