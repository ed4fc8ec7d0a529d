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
#include <utility>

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
            auto slot = std::make_shared<Slot>(*this);
            QFuture<T> running;
            try {
                running = stage();
            } catch (...) {
                slot->giveBack();
                promise->setException(std::current_exception());
                promise->finish();
                return;
            }
            // A stage whose promise is dropped unfinished ends cancelled: its
            // continuation never runs, and the slot goes back as it is discarded
            // (the caller's future then ends cancelled too).
            running.then(QtFuture::Launch::Sync, [slot, promise](QFuture<T> done) {
                slot->giveBack();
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
    // The slot one stage holds, given back once: when the stage ends, or
    // when whatever holds it is discarded without the stage having ended.
    class Slot {
    public:
        explicit Slot(SendLimiter& limiter) : limiter_(&limiter) {}
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;
        ~Slot() { giveBack(); }
        void giveBack()
        {
            if (SendLimiter* held = std::exchange(limiter_, nullptr)) held->release();
        }

    private:
        SendLimiter* limiter_;
    };

    void acquire(std::function<void()> start);
    void release();

    int cap_;
    int active_ = 0;
    std::deque<std::function<void()>> waiters_;
};

}  // namespace orvo::chat
