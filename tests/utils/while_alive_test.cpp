// Continuations guarded by their context: a page deleted while its worker
// load still runs hears nothing, and the outcome of a live one arrives whole
// (value, failure, cancellation) on its thread.
#include "app/utils/while_alive.h"
#include "tests/support/try_wait.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QtConcurrent>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

// A worker that holds its result (or its failure) until the test lets it go.
struct HeldWork {
    std::shared_ptr<QSemaphore> gate = std::make_shared<QSemaphore>();
    QFuture<int> start(int value, bool fail = false)
    {
        auto promise = std::make_shared<QPromise<int>>();
        promise->start();
        QFuture<int> future = promise->future();
        (void)QtConcurrent::run([gate = gate, promise, value, fail] {
            gate->acquire();
            if (fail) promise->setException(std::make_exception_ptr(std::runtime_error("load failed")));
            else promise->addResult(value);
            promise->finish();
        });
        return future;
    }
    void release() { gate->release(); }
};

TEST(WhileAliveTest, ALiveContextHearsTheValueOnItsThread)
{
    QObject page;
    HeldWork work;
    int heard = 0;
    QThread* heardOn = nullptr;
    QFuture<void> done = orvo::whileAlive(&page, work.start(7)).then([&](int value) {
        heard = value;
        heardOn = QThread::currentThread();
    });
    work.release();
    ORVO_TRY_VERIFY_WITH_TIMEOUT(done.isFinished(), 10000);
    EXPECT_EQ(heard, 7);
    EXPECT_EQ(heardOn, page.thread());
    EXPECT_FALSE(done.isCanceled());
}

// Taking the result resets the future's shared state: the relay going
// afterwards must not take that for unfinished and run the step again.
TEST(WhileAliveTest, AContinuationThatTakesTheResultRunsOnce)
{
    QObject page;
    HeldWork work;
    int runs = 0;
    int taken = 0;
    QFuture<void> done = orvo::whileAlive(&page, work.start(5)).then([&](QFuture<int> load) {
        ++runs;
        taken = load.takeResult();
    });
    work.release();
    ORVO_TRY_VERIFY_WITH_TIMEOUT(done.isFinished(), 10000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(taken, 5);
    EXPECT_EQ(runs, 1);
}

TEST(WhileAliveTest, AContextDeletedDuringTheLoadHearsNothingAndTheChainIsCancelled)
{
    auto page = std::make_unique<QObject>();
    HeldWork work;
    QFuture<int> load = work.start(7);
    bool ran = false;
    bool failed = false;
    QFuture<void> next = orvo::whileAlive(page.get(), load).then([&](int) { ran = true; });
    next.onFailed([&] { failed = true; });
    page.reset();
    EXPECT_TRUE(next.isCanceled());
    work.release();
    load.waitForFinished();
    // The watcher's queued report, had it survived, would arrive now.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(failed);
}

TEST(WhileAliveTest, AFailureReachesTheFailureHandler)
{
    QObject page;
    HeldWork work;
    QString message;
    QFuture<void> done = orvo::whileAlive(&page, work.start(7, true))
                             .then([](int) {})
                             .onFailed([&](const std::exception& error) { message = QString::fromUtf8(error.what()); });
    work.release();
    ORVO_TRY_VERIFY_WITH_TIMEOUT(done.isFinished(), 10000);
    EXPECT_EQ(message, QStringLiteral("load failed"));
}

TEST(WhileAliveTest, ACancelledFutureStaysCancelledAndAFinishedOneStillArrives)
{
    QObject page;
    QPromise<QString> source;
    source.start();
    QFuture<QString> relayed = orvo::whileAlive(&page, source.future());
    bool ran = false;
    QFuture<void> next = relayed.then([&](const QString&) { ran = true; });
    source.future().cancel();
    source.finish();
    ORVO_TRY_VERIFY_WITH_TIMEOUT(next.isFinished(), 10000);
    EXPECT_TRUE(relayed.isCanceled());
    EXPECT_TRUE(next.isCanceled());
    EXPECT_FALSE(ran);
    // The watcher goes once back in the event loop, and with it nothing runs twice.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Already finished when attached: the value goes on at once, as with Qt's own continuation.
    QString heard;
    orvo::whileAlive(&page, QtFuture::makeReadyFuture(QStringLiteral("ready"))).then([&](const QString& value) {
        heard = value;
    });
    EXPECT_EQ(heard, QStringLiteral("ready"));
}

}  // namespace
