// Times a stretch of UI-thread work twice: on the wall clock, and in the
// thread's own processor time, which leaves out the time a loaded machine
// gave the core to other programs. A slow wall figure with a fast processor
// figure is the machine, not the page.
#pragma once

#include <QElapsedTimer>

#include <time.h>

namespace orvo::bench {

[[nodiscard]] inline double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

class UiTurnTimer {
public:
    UiTurnTimer() { restart(); }
    void restart()
    {
        wall_.start();
        cpu_ = threadCpuMs();
    }
    [[nodiscard]] double wallMs() const { return double(wall_.nsecsElapsed()) / 1e6; }
    [[nodiscard]] double cpuMs() const { return threadCpuMs() - cpu_; }

private:
    QElapsedTimer wall_;
    double cpu_ = 0;
};

}  // namespace orvo::bench
