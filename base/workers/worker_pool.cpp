#include "base/workers/worker_pool.h"

#include <QCoreApplication>

namespace orvo {

QThreadPool* workerPool()
{
    // Sized as the global pool is. Its work ends before the application
    // object goes, as the global pool's does (Qt waits for that one in the
    // application's destructor): a task still loading plug-ins or posting
    // answers would otherwise run on into a destroyed application.
    static QThreadPool pool;
    static const bool drained = [] {
        qAddPostRoutine([] { pool.waitForDone(); });
        return true;
    }();
    (void)drained;
    return &pool;
}

}  // namespace orvo
