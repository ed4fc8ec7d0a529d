// Lets at most `cap` media sends prepare (recipient, file encryption, upload
// enqueue) at once; the others wait in arrival order. A finished stage hands
// its slot straight to the oldest waiter, so a newcomer never takes it first.
// One process-wide instance for the media sends; tests make their own. Lives
// on the thread of its callers (the UI thread); not thread-safe.
#pragma once

#include <QFuture>
#include <QPromise>

#include <deque>
#include <exception>
#include <functional>
#include <memory>

namespace orvo::chat {

class SendLimiter {
public:
    static constexpr int kMediaCap = 3;

    explicit SendLimiter(int cap = kMediaCap) : cap_(cap) {}
    SendLimiter(const SendLimiter&) = delete;
    SendLimiter& operator=(const SendLimiter&) = delete;

    [[nodiscard]] static SendLimiter& instance();

    // Runs `stage` once a slot is held; the stage's result, or its failure
    // after the slot went on.
    template <class T>
    [[nodiscard]] QFuture<T> run(std::function<QFuture<T>()> stage)
    {
        auto promise = std::make_shared<QPromise<T>>();
        promise->start();
        QFuture<T> result = promise->future();
        acquire([this, stage = std::move(stage), promise] {
            QFuture<T> running;
            try {
                running = stage();
            } catch (...) {
                release();
                promise->setException(std::current_exception());
                promise->finish();
                return;
            }
            running.then(QtFuture::Launch::Sync, [this, promise](QFuture<T> done) {
                release();
                try {
                    if constexpr (std::is_void_v<T>) done.waitForFinished();
                    else promise->addResult(done.result());
                } catch (...) {
                    promise->setException(std::current_exception());
                }
                promise->finish();
            });
        });
        return result;
    }

    [[nodiscard]] int activeCount() const { return active_; }
    [[nodiscard]] int waiting() const { return int(waiters_.size()); }

private:
    void acquire(std::function<void()> start);
    void release();

    int cap_;
    int active_ = 0;
    std::deque<std::function<void()>> waiters_;
};

}  // namespace orvo::chat
