// Time for the status services: the current time and one-shot timers on the
// owning thread's event loop, behind one small interface so that table tests
// can drive them by hand. `StatusTimings` holds every wait of those services;
// integration tests shorten it.
#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

class QObject;

namespace orvo::chat {

struct StatusTimings {
    int managerDebounceMs = 100;      // waiting change of one message
    int managerLockWaitMs = 50;       // realtime and forced changes wait once
    int ackBatchMs = 50;              // gathering acknowledgements
    int ackRetryBaseMs = 50;          // back-off: 2^failures times this
    int ackMaxBatchFailures = 5;
    int ackMaxBatchSize = 100;
    int ackProcessedCap = 2000;
    qint64 retryFirstDelayMs = 5000;  // retry queue entry's first run
    qint64 retryBaseDelayMs = 5000;   // then 5 s × 2^k, capped
    qint64 retryMaxDelayMs = 600000;
    int retryMaxAttempts = 5;
    qint64 retryMaxAgeMs = 86400000;
    qint64 retryTimerSlackMs = 100;
};

// A started timer; dropping or cancelling it stops it.
class StatusTimer {
public:
    virtual ~StatusTimer() = default;
    virtual void cancel() = 0;
};

class StatusClock {
public:
    virtual ~StatusClock() = default;
    // Milliseconds since the Unix epoch.
    [[nodiscard]] virtual qint64 nowMs() const = 0;
    // Calls `fire` once after `delayMs` on `context`'s thread, unless the
    // timer or the context is gone first.
    [[nodiscard]] virtual std::unique_ptr<StatusTimer> start(qint64 delayMs, QObject* context,
                                                             std::function<void()> fire) = 0;

    // The wall clock and QTimer.
    [[nodiscard]] static StatusClock& system();
};

}  // namespace orvo::chat
