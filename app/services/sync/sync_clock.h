// The timers of the sync orchestrator (the shared debounce and the periodic
// tick) come from a clock, so tests can drive time by hand. The system clock
// makes QTimers of the calling thread. UI thread.
#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

namespace orvo {

class SyncTimer {
public:
    virtual ~SyncTimer() = default;
    // (Re)starts the timer; `fire` runs after `ms`, again every `ms` when repeating.
    virtual void start(int ms, bool repeating, std::function<void()> fire) = 0;
    virtual void stop() = 0;
    [[nodiscard]] virtual bool isActive() const = 0;
};

class SyncClock {
public:
    virtual ~SyncClock() = default;
    [[nodiscard]] virtual std::unique_ptr<SyncTimer> makeTimer() = 0;
    [[nodiscard]] static SyncClock& system();
};

}  // namespace orvo
