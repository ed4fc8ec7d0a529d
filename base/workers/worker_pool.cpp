#include "base/workers/worker_pool.h"

namespace orvo {

QThreadPool* workerPool()
{
    // Sized as the global pool is; its exit waits for the work in hand, as
    // the global pool's does.
    static QThreadPool pool;
    return &pool;
}

}  // namespace orvo
