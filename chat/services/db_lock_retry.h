// Runs a local database action again when SQLite answered busy or locked:
// three attempts, 500 ms before the second and 1,000 ms before the third.
// Decided by SQLite's codes, never by the error's text; any other failure,
// and the third lock, is passed on unchanged.
#pragma once

#include "chat/services/outgoing_text.h"
#include "chat/services/status_continuation.h"
#include "chat/utils/logger.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QTimer>

#include <functional>
#include <memory>

namespace orvo::chat {

struct DbLockRetry {
    static constexpr int kAttempts = 3;
    static constexpr int kStepMs = 500;
    // Waits `ms`, then calls `then`; tests record the waits.
    using Wait = std::function<void(int ms, QObject* context, std::function<void()> then)>;

    static void timerWait(int ms, QObject* context, std::function<void()> then)
    {
        QTimer::singleShot(ms, context, std::move(then));
    }

    // The action's result; its answer comes back on `context`'s thread.
    template <class T>
    [[nodiscard]] static QFuture<T> run(QObject* context, std::function<QFuture<T>()> action, Wait wait = timerWait)
    {
        auto promise = std::make_shared<QPromise<T>>();
        promise->start();
        QFuture<T> future = promise->future();
        attempt<T>(context, std::move(action), std::move(wait), promise, 1);
        return future;
    }

private:
    template <class T>
    static void attempt(QObject* context, std::function<QFuture<T>()> action, Wait wait,
                        std::shared_ptr<QPromise<T>> promise, int n)
    {
        QFuture<T> started;
        try {
            started = action();
        } catch (...) {
            promise->setException(std::current_exception());
            promise->finish();
            return;
        }
        whenDone(started, context, [context, action, wait, promise, n](QFuture<T> done) {
            try {
                done.waitForFinished();
                // Cancelled: no result to pass on; the caller's future ends without one.
                if constexpr (!std::is_void_v<T>) {
                    if (done.resultCount() > 0) promise->addResult(done.result());
                }
            } catch (const std::exception& error) {
                if (n < kAttempts && OutgoingText::isDatabaseLocked(error)) {
                    const int ms = n * kStepMs;
                    Logger::warning(QStringLiteral("DB locked on attempt %1/%2 — retrying in %3ms...")
                                        .arg(n).arg(kAttempts).arg(ms));
                    wait(ms, context, [context, action, wait, promise, n] {
                        attempt<T>(context, action, wait, promise, n + 1);
                    });
                    return;
                }
                promise->setException(std::current_exception());
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
    }
};

}  // namespace orvo::chat
