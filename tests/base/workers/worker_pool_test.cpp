#include "base/workers/worker_pool.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QSemaphore>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Every thread of the program's pool busy until let go (or a bound, so a
// fault ends the test instead of hanging it).
class BusyWorkers {
public:
    BusyWorkers()
    {
        QThreadPool* pool = orvo::workerPool();
        for (int i = 0; i < pool->maxThreadCount(); ++i) {
            pool->start([this] {
                started_.release();
                if (!gate_.tryAcquire(1, 20000)) timedOut_ = true;
            });
        }
        holding_ = started_.tryAcquire(pool->maxThreadCount(), 20000);
    }
    ~BusyWorkers()
    {
        gate_.release(orvo::workerPool()->maxThreadCount());
        orvo::workerPool()->waitForDone();
    }
    [[nodiscard]] bool holding() const { return holding_ && !timedOut_; }

private:
    QSemaphore started_;
    QSemaphore gate_;
    std::atomic<bool> timedOut_ = false;
    bool holding_ = false;
};

// The raster painter hands the bands of a large blended fill to Qt's global
// pool and waits for them: with the program's work on that pool, a paint
// waited for the program's reads to end.
TEST(WorkerPool, APaintWhileEveryWorkerIsBusyDoesNotWaitForThem)
{
    ASSERT_NE(orvo::workerPool(), QThreadPool::globalInstance());
    BusyWorkers busy;
    ASSERT_TRUE(busy.holding());
    QImage frame(1200, 2000, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::white);
    {
        QPainter painter(&frame);
        painter.fillRect(frame.rect(), QColor(0, 0, 0, 128));
    }
    EXPECT_TRUE(busy.holding()) << "the paint waited for the workers";
    EXPECT_NE(frame.pixelColor(600, 1999), QColor(Qt::white));
}

}  // namespace
