// The pool the program's own background work runs on (reads, writes, prints,
// probes): `QtConcurrent::run(orvo::workerPool(), ...)`.
//
// Not Qt's global pool: Qt's raster painter splits a large fill into tasks on
// the global pool and waits for them on the UI thread. With the program's
// reads there too, a paint on a two-core machine waited behind a read for a
// free thread (25-30 ms on the stock page's first paint).
#pragma once

#include <QThreadPool>

namespace orvo {

// How long the program's end waits for the pool's work before it goes on.
inline constexpr int kWorkerPoolEndWaitMs = 2500;

[[nodiscard]] QThreadPool* workerPool();

}  // namespace orvo
