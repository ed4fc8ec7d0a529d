// Lets one backfill run at a time in the process. A second request while a
// run is young waits for that run's answer (at most `waitMs`); a run older
// than `staleMs` is taken for dead and forgotten. A run that outlives
// `taskTimeoutMs` answers false to its callers while it may still go on.
// The preferences "sync_in_progress" and "sync_started_at" mirror the state
// for the dormant push handler; they are written on a thread of their own,
// in order (`flushFlags` waits for them). Used on one thread at a time (the message
// service's); `isSyncing` may be asked from any thread.
#pragma once

#include "chat/services/status_clock.h"

#include <QFuture>
#include <QMetaObject>
#include <QMutex>
#include <QPromise>

#include <functional>
#include <memory>

class QObject;

namespace orvo::chat {

struct SyncCoordinatorTimings {
    qint64 waitMs = 55000;
    qint64 staleMs = 120000;
    qint64 taskTimeoutMs = 55000;
};

class SyncCoordinator {
public:
    using Task = std::function<QFuture<bool>()>;

    static SyncCoordinator& instance();

    // The task's result, or false (time-out, or a run already waited for that failed);
    // a failure of the task itself reaches the caller. Timers and continuations run on `context`.
    [[nodiscard]] QFuture<bool> requestSync(Task task, QObject* context);
    [[nodiscard]] bool isSyncing() const;
    // Waits until the flags written so far are in the preferences.
    static void flushFlags();
    // Completes the running run with false and forgets it.
    void _forceReset();

    // Tests: a hand-driven clock and shorter waits; none: the system clock.
    void setClock(StatusClock* clock, SyncCoordinatorTimings timings = {});

private:
    struct Run {
        std::shared_ptr<QPromise<bool>> result = std::make_shared<QPromise<bool>>();
        qint64 startedMs = 0;
        bool completed = false;
        std::unique_ptr<StatusTimer> timeout;
        QMetaObject::Connection ownerGone;
    };
    using RunPtr = std::shared_ptr<Run>;

    QFuture<bool> waitFor(const RunPtr& run, QObject* context);
    // The task's end heard, and the run completed, on the run's thread.
    void hearEnd(const RunPtr& run, QFuture<bool> work, QObject* context);
    void complete(const RunPtr& run, bool value, std::exception_ptr failure = nullptr);
    void finish(const RunPtr& run);
    StatusClock& clock() const;

    mutable QMutex mutex_;
    RunPtr run_;
    StatusClock* clock_ = nullptr;
    SyncCoordinatorTimings timings_;
};

}  // namespace orvo::chat
