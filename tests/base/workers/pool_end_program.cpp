// A program whose work on the worker pool never ends, as a connect or a
// statement a pooler holds does while its server is down: it returns from
// main once its application object is gone. Prints "ending" first.
#include "base/workers/worker_pool.h"

#include <QCoreApplication>
#include <QSemaphore>

#include <cstdio>

int main(int argc, char** argv)
{
    // Never destroyed: the task still waits on it while the process ends.
    static auto* const never = new QSemaphore;
    QSemaphore started;
    {
        QCoreApplication application(argc, argv);
        orvo::workerPool()->start([&started] {
            started.release();
            never->acquire();
        });
        started.acquire();
        std::printf("ending\n");
        std::fflush(stdout);
    }
    return 0;
}
