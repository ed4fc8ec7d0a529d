// The benchmarks' one clock for moments taken on different threads or
// processes: CLOCK_MONOTONIC, which the stand-in's timing log also uses.
#pragma once

#include <QtGlobal>

#include <time.h>

namespace orvo::bench {

[[nodiscard]] inline qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

}  // namespace orvo::bench
