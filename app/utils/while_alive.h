// Continues a future on a context object's thread only while the context
// lives: `whileAlive(this, load()).then([this](Rows rows) {...})`.
//
// The returned future carries the same outcome as `future` (its results, its
// failure, its cancellation), finished on the context's thread; when the
// context is destroyed first it is cancelled instead, so what is chained
// after it (`.then`, `.onFailed`, without a context of their own) never runs
// for a dead page. Qt's own `then(context, ...)` asserts when the context is
// destroyed while the future still runs, and a page deleted during its worker
// load is an ordinary thing. A watcher, a child of the context, hears the
// finish once, on the context's thread, and goes with the context. A future
// already finished goes on at once. Call it on the context's thread.
// Chain `.then` before `.onFailed` on a value future: this Qt's failure
// handler reads the result of a cancelled one (there is none) and crashes.
#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QFutureInterface>
#include <QThread>

#include <exception>
#include <memory>
#include <type_traits>

namespace orvo {

namespace while_alive_detail {

// The relayed future's producer. Not a QPromise: a continuation that takes
// the result (`takeResult`) resets the shared state, and a QPromise going
// afterwards would take it for unfinished and run the continuation again.
// One never finished (its context went first) ends cancelled.
template <typename T>
class Relay {
public:
    Relay() { interface_.reportStarted(); }
    ~Relay()
    {
        if (finished_) return;
        interface_.reportCanceled();
        interface_.reportFinished();
    }
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    [[nodiscard]] QFuture<T> future() { return interface_.future(); }

    void finishLike(QFuture<T> from)
    {
        finished_ = true;
        try {
            if (from.isCanceled()) {
                // Rethrows the failure a cancelled future may carry.
                from.waitForFinished();
                interface_.reportCanceled();
            } else if constexpr (std::is_void_v<T>) {
                from.waitForFinished();
            } else if constexpr (std::is_copy_constructible_v<T>) {
                for (const T& value : from.results()) interface_.reportResult(value);
            } else {
                interface_.reportAndMoveResult(from.takeResult());
            }
        } catch (...) {
            interface_.reportException(std::current_exception());
        }
        interface_.reportFinished();
    }

private:
    QFutureInterface<T> interface_;
    bool finished_ = false;
};

}  // namespace while_alive_detail

template <typename T>
[[nodiscard]] QFuture<T> whileAlive(QObject* context, QFuture<T> future)
{
    Q_ASSERT(context);
    Q_ASSERT(QThread::currentThread() == context->thread());
    // Held by the watcher's slot: destroying the context destroys the slot,
    // and the relay, never finished, cancels the relayed future.
    auto relay = std::make_shared<while_alive_detail::Relay<T>>();
    QFuture<T> relayed = relay->future();
    if (future.isFinished()) {
        // As Qt's own continuation does: a finished future goes on at once.
        relay->finishLike(future);
        return relayed;
    }
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, relay] {
        watcher->deleteLater();
        relay->finishLike(watcher->future());
    });
    watcher->setFuture(future);
    return relayed;
}

}  // namespace orvo
