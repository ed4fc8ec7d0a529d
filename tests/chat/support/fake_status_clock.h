// A hand-driven clock for the status services: time moves only in advance(),
// which fires the due timers in order of their due time.
#pragma once

#include "chat/services/status_clock.h"

#include <QObject>
#include <QPointer>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace orvo::test {

class FakeStatusClock final : public chat::StatusClock {
public:
    // A realistic epoch time, so that stored millisecond texts keep 13 digits.
    explicit FakeStatusClock(qint64 startMs = 1'766'000'000'000LL) : now_(startMs) {}

    qint64 nowMs() const override { return now_; }
    std::unique_ptr<chat::StatusTimer> start(qint64 delayMs, QObject* context, std::function<void()> fire) override
    {
        auto slot = std::make_shared<Slot>(Slot{now_ + std::max<qint64>(delayMs, 0), next_++, std::move(fire), context});
        slots_.push_back(slot);
        return std::make_unique<Handle>(slot);
    }

    // Moves time on by `ms`, firing every timer that falls due on the way.
    void advance(qint64 ms)
    {
        const qint64 target = now_ + ms;
        while (auto slot = earliest(target)) {
            now_ = slot->due;
            slot->alive = false;
            if (slot->context) slot->fire();
        }
        now_ = target;
    }
    // The due time of the earliest live timer.
    [[nodiscard]] std::optional<qint64> nextDue()
    {
        auto slot = earliest(std::numeric_limits<qint64>::max());
        return slot ? std::optional(slot->due) : std::nullopt;
    }
    [[nodiscard]] int liveTimers()
    {
        prune();
        return int(slots_.size());
    }

private:
    struct Slot {
        qint64 due;
        int order;
        std::function<void()> fire;
        QPointer<QObject> context;
        bool alive = true;
    };
    class Handle final : public chat::StatusTimer {
    public:
        explicit Handle(std::weak_ptr<Slot> slot) : slot_(std::move(slot)) {}
        ~Handle() override { cancel(); }
        void cancel() override
        {
            if (auto slot = slot_.lock()) slot->alive = false;
        }

    private:
        std::weak_ptr<Slot> slot_;
    };

    void prune()
    {
        slots_.erase(std::remove_if(slots_.begin(), slots_.end(),
                                    [](const auto& s) { return !s->alive || !s->context; }),
                     slots_.end());
    }
    std::shared_ptr<Slot> earliest(qint64 limit)
    {
        prune();
        std::shared_ptr<Slot> best;
        for (const auto& slot : slots_) {
            if (slot->due > limit) continue;
            if (!best || slot->due < best->due || (slot->due == best->due && slot->order < best->order)) best = slot;
        }
        return best;
    }

    qint64 now_;
    int next_ = 0;
    std::vector<std::shared_ptr<Slot>> slots_;
};

}  // namespace orvo::test
