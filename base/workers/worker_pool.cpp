#include "base/workers/worker_pool.h"

#include <QCoreApplication>

namespace orvo {

QThreadPool* workerPool()
{
    // Sized as the global pool is. Its work ends before the application
    // object goes, as the global pool's does (Qt waits for that one in the
    // application's destructor): a task still loading plug-ins or posting
    // answers would otherwise run on into a destroyed application.
    //
    // The wait is bounded: a task held by the network (a connect or a
    // statement a pooler keeps waiting while its server is down) would hold
    // the closed program for as long as the network takes. Such a task is
    // left to end with the process, so the pool is never destroyed (its
    // destructor waits without a limit). Local writes end well inside the
    // bound; one cut by the end of the process rolls back whole.
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool;
        qAddPostRoutine([] {
            if (!pool->waitForDone(kWorkerPoolEndWaitMs))
                qWarning("Background work still waiting on the network is left to end with the program");
        });
        return made;
    }();
    return pool;
}

}  // namespace orvo
