// whenDone: each step runs once, on its context's thread, also for futures
// that finish on a worker while the step is being attached; none after its
// context is gone.
#include "chat/services/status_continuation.h"

#include <QCoreApplication>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <atomic>

namespace orvo::chat {
namespace {

TEST(StatusContinuationTest, EachStepRunsOnceOnItsContextsThreadForFuturesFinishingWhileAttached)
{
    QObject context;
    constexpr int kRounds = 40;
    constexpr int kPerRound = 500;
    std::atomic<int> ran{0};
    std::atomic<int> elsewhere{0};
    int expected = 0;
    for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < kPerRound; ++i) {
            // Finishes on a pool thread, often right while the step is attached here.
            QFuture<int> future = QtConcurrent::run([i] { return i; });
            whenDone(future, &context, [&ran, &elsewhere, &context](QFuture<int> done) {
                if (QThread::currentThread() != context.thread()) ++elsewhere;
                (void)done.result();
                ++ran;
            });
        }
        expected += kPerRound;
        ASSERT_TRUE(QTest::qWaitFor([&] { return ran.load() >= expected; }, 20000)) << ran.load();
    }
    QTest::qWait(20);  // a second run of any step would land here
    EXPECT_EQ(ran.load(), kRounds * kPerRound);
    EXPECT_EQ(elsewhere.load(), 0);
}

TEST(StatusContinuationTest, NoStepRunsOnceItsContextIsGone)
{
    QPromise<int> promise;
    promise.start();
    bool ran = false;
    {
        QObject context;
        whenDone(promise.future(), &context, [&ran](QFuture<int>) { ran = true; });
    }
    promise.addResult(1);
    promise.finish();
    QTest::qWait(20);
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace orvo::chat
