// Defers view-state changes that arrive from change feeds by one 16 ms tick
// and runs them per key in the order queued, so a burst is applied together
// after the current frame. One per process, made on first use, on the UI
// thread; tests make their own over a hand-driven clock.
#pragma once

#include "chat/services/status_clock.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace orvo::chat {

class StateSynchronizationUtils : public QObject {
public:
    static constexpr qint64 tickMs = 16;

    explicit StateSynchronizationUtils(StatusClock& clock = StatusClock::system(), QObject* parent = nullptr);
    ~StateSynchronizationUtils() override;

    [[nodiscard]] static StateSynchronizationUtils& instance();

    void queueUpdate(const QString& key, std::function<void()> update);
    [[nodiscard]] bool isScheduled(const QString& key) const { return timers_.contains(key); }

private:
    void processUpdateQueue(const QString& key);

    StatusClock& clock_;
    QHash<QString, std::vector<std::function<void()>>> queued_;
    QHash<QString, std::shared_ptr<StatusTimer>> timers_;  // the scheduled keys
};

// For notifiers: queues through the one shared instance, taken at construction.
class StateSynchronizationMixin {
protected:
    StateSynchronizationMixin() : sync_(StateSynchronizationUtils::instance()) {}
    void queueStateUpdate(const QString& key, std::function<void()> update)
    {
        sync_.queueUpdate(key, std::move(update));
    }

private:
    StateSynchronizationUtils& sync_;
};

}  // namespace orvo::chat
