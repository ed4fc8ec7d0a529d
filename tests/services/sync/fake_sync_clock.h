// A clock the test moves by hand: timers fire, in deadline order, only inside
// advance(). UI thread.
#pragma once

#include "app/services/sync/sync_clock.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace orvo::test {

// Keeps simulated time as a plain number that moves only in advance(), so code waiting on timers
// can be tested without real waiting. The caller owns each timer it is given, while the clock
// keeps a raw pointer that the timer removes when destroyed. The clock's destructor cuts the link
// from the other side, so either may go first.
class FakeSyncClock : public SyncClock {
public:
    std::unique_ptr<SyncTimer> makeTimer() override
    {
        auto timer = std::make_unique<Timer>(*this);
        timers_.push_back(timer.get());
        return timer;
    }
    ~FakeSyncClock() override
    {
        for (Timer* timer : timers_) timer->clock_ = nullptr;
    }

    [[nodiscard]] long long now() const { return now_; }
    // Moves time on by `ms`, firing every timer that falls due on the way.
    void advance(long long ms)
    {
        const long long end = now_ + ms;
        for (;;) {
            Timer* next = nullptr;
            // Searched afresh on each pass, since a callback may start, stop, make or destroy
            // timers. On a tie the strict comparison keeps the timer made first.
            for (Timer* timer : timers_)
                if (timer->active_ && timer->due_ <= end && (!next || timer->due_ < next->due_)) next = timer;
            if (!next) break;
            now_ = next->due_;
            // Settled before the callback runs, so a stop() or start() inside it has the last
            // word. From 0, a 40 ms repeat under advance(100) fires at 40 and 80 and is left due
            // at 120.
            if (next->repeating_)
                next->due_ += next->interval_;
            else
                next->active_ = false;
            // A copy, because the callback may restart or destroy its own timer and so replace the
            // function while it runs.
            auto fire = next->fire_;
            fire();
        }
        now_ = end;
    }

private:
    class Timer : public SyncTimer {
    public:
        explicit Timer(FakeSyncClock& clock) : clock_(&clock) {}
        ~Timer() override
        {
            if (clock_) std::erase(clock_->timers_, this);
        }
        void start(int ms, bool repeating, std::function<void()> fire) override
        {
            interval_ = ms;
            repeating_ = repeating;
            fire_ = std::move(fire);
            due_ = clock_->now_ + ms;
            active_ = true;
        }
        void stop() override { active_ = false; }
        [[nodiscard]] bool isActive() const override { return active_; }

        FakeSyncClock* clock_;
        long long due_ = 0;
        int interval_ = 0;
        bool repeating_ = false;
        bool active_ = false;
        std::function<void()> fire_;
    };

    long long now_ = 0;
    std::vector<Timer*> timers_;
};

}  // namespace orvo::test
