#include "chat/services/sync_coordinator.h"

#include "chat/services/preference_marks.h"
#include "chat/services/status_continuation.h"
#include "chat/utils/logger.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QCoreApplication>
#include <QSettings>
#include <QThread>

namespace orvo::chat {

namespace {

QString seconds(qint64 ms) { return QString::number(ms / 1000); }

std::shared_ptr<QPromise<bool>> started()
{
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    return promise;
}

void answer(const std::shared_ptr<QPromise<bool>>& promise, bool value)
{
    promise->addResult(value);
    promise->finish();
}

// Each write of the preferences file syncs it to the disk, milliseconds that
// held the message service's thread right when a rebuilt channel's first
// frames came in. Nothing a crash must keep is in the flags (after a crash no
// run goes on, and a flag left set is taken for stale), so the marks' writer
// takes them, in order, and the application's end waits for it.
void storeFlags(QSettings& preferences, bool running, qint64 nowMs)
{
    if (running) {
        preferences.setValue(QStringLiteral("sync_in_progress"), true);
        preferences.setValue(QStringLiteral("sync_started_at"), nowMs);
        return;
    }
    preferences.setValue(QStringLiteral("sync_in_progress"), false);
    preferences.remove(QStringLiteral("sync_started_at"));
    // The push handler, another process, sets the trigger: a new reader of the
    // file sees it, where the writer's object may have read the file before.
    if (QSettings().contains(QStringLiteral("pending_notification_trigger"))) {
        preferences.remove(QStringLiteral("pending_notification_trigger"));
        Logger::info(QStringLiteral("SYNC COORDINATOR: Cleared pending wake signal — messages already synced"));
    }
}

void writeFlags(bool running, qint64 nowMs)
{
    PreferenceMarks::post([running, nowMs](QSettings& preferences) { storeFlags(preferences, running, nowMs); });
}

}  // namespace

SyncCoordinator& SyncCoordinator::instance()
{
    static SyncCoordinator coordinator;
    return coordinator;
}

void SyncCoordinator::setClock(StatusClock* clock, SyncCoordinatorTimings timings)
{
    QMutexLocker lock(&mutex_);
    clock_ = clock;
    timings_ = timings;
}

void SyncCoordinator::flushFlags() { PreferenceMarks::flush(); }

StatusClock& SyncCoordinator::clock() const { return clock_ ? *clock_ : StatusClock::system(); }

bool SyncCoordinator::isSyncing() const
{
    QMutexLocker lock(&mutex_);
    return run_ && !run_->completed;
}

QFuture<bool> SyncCoordinator::requestSync(Task task, QObject* context)
{
    const qint64 now = clock().nowMs();
    RunPtr running;
    {
        QMutexLocker lock(&mutex_);
        running = run_;
    }
    if (running) {
        const qint64 elapsed = now - running->startedMs;
        if (elapsed < timings_.staleMs) {
            Logger::info(QStringLiteral("SYNC COORDINATOR: Already running (%1s) — waiting for result").arg(seconds(elapsed)));
            return waitFor(running, context);
        }
        Logger::warning(QStringLiteral("SYNC COORDINATOR: Stale sync detected (%1s) — force resetting").arg(seconds(elapsed)));
        _forceReset();
    }
    auto run = std::make_shared<Run>();
    run->result->start();
    run->startedMs = now;
    {
        QMutexLocker lock(&mutex_);
        run_ = run;
    }
    run->timeout = clock().start(timings_.taskTimeoutMs, context, [this, run] {
        Logger::warning(QStringLiteral("SYNC COORDINATOR: Timed out after %1s").arg(seconds(timings_.taskTimeoutMs)));
        complete(run, false);
        finish(run);
    });
    QFuture<bool> work;
    try {
        work = task();
    } catch (...) {
        work = QtFuture::makeExceptionalFuture<bool>(std::current_exception());
    }
    // Written while the task's first request is out; its end is always heard later.
    writeFlags(true, QDateTime::currentMSecsSinceEpoch());
    Logger::info(QStringLiteral("SYNC COORDINATOR: Sync started — background handler will defer"));
    // A run whose owner is gone never answers: it must not hold every later run back.
    // The owner itself is the connection's context (its `destroyed` still reaches
    // it); the coordinator lives for the process. Cut once the run has answered,
    // so a long-lived owner does not collect one connection per run.
    run->ownerGone = QObject::connect(context, &QObject::destroyed, context, [this, run] {
        complete(run, false);
        finish(run);
    });
    // After the cut is made: a task that answered already is heard at once.
    hearEnd(run, work, context);
    // The caller hears the run's result: the task's, false after a time-out or reset, or its failure.
    return run->result->future();
}

void SyncCoordinator::hearEnd(const RunPtr& run, QFuture<bool> work, QObject* context)
{
    const auto ended = [this, run](QFuture<bool> done) {
        bool value = false;
        std::exception_ptr failure;
        try {
            value = done.result();
        } catch (...) {
            failure = std::current_exception();
        }
        complete(run, value, failure);
        finish(run);
    };
    if (QThread::currentThread() == context->thread()) {
        // Heard as the task ends, on this thread, where the task answers: a
        // watcher's event would wait behind all that the run's end queued here
        // (its rows' notifications), and the caller behind the announcements
        // queued meanwhile on the caller's thread.
        const QPointer<QObject> owner(context);
        work.then([ended, owner](QFuture<bool> done) {
                if (!owner || QThread::currentThread() == owner->thread()) return ended(done);
                QMetaObject::invokeMethod(owner.data(), [ended, done] { ended(done); }, Qt::QueuedConnection);
            })
            .onCanceled([this, run] {
                complete(run, false);
                finish(run);
            });
    } else {
        whenDone(work, context, ended);
    }
}

QFuture<bool> SyncCoordinator::waitFor(const RunPtr& run, QObject* context)
{
    const auto caller = started();
    auto timer = std::make_shared<std::unique_ptr<StatusTimer>>();
    const auto giveUp = [caller] {
        if (caller->future().isFinished()) return;
        Logger::warning(QStringLiteral("SYNC COORDINATOR: Timed out waiting for existing sync"));
        answer(caller, false);
    };
    *timer = clock().start(timings_.waitMs, context, giveUp);
    whenDone(run->result->future(), context, [caller, timer, giveUp](QFuture<bool> done) {
        timer->reset();
        bool value = false;
        try {
            value = done.result();
        } catch (...) {
            return giveUp();
        }
        if (!value) return giveUp();
        if (!caller->future().isFinished()) answer(caller, true);
    });
    return caller->future();
}

void SyncCoordinator::complete(const RunPtr& run, bool value, std::exception_ptr failure)
{
    {
        QMutexLocker lock(&mutex_);
        if (run->completed) return;
        run->completed = true;
    }
    run->timeout.reset();
    QObject::disconnect(run->ownerGone);
    if (failure) run->result->setException(failure);
    else run->result->addResult(value);
    run->result->finish();
}

void SyncCoordinator::finish(const RunPtr& run)
{
    {
        QMutexLocker lock(&mutex_);
        // A run reset and replaced meanwhile leaves the newer one alone.
        if (run_ != run) return;
        run_.reset();
    }
    writeFlags(false, 0);
    Logger::info(QStringLiteral("SYNC COORDINATOR: Sync finished — flags cleared"));
}

void SyncCoordinator::_forceReset()
{
    RunPtr run;
    {
        QMutexLocker lock(&mutex_);
        run = run_;
    }
    if (!run) return;
    complete(run, false);
    finish(run);
}

}  // namespace orvo::chat
