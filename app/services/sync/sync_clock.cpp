/*
 * Supplies the real timers behind the clock interface, each a QTimer with one stored callback
 * connection.
 */
#include "app/services/sync/sync_clock.h"

#include <QTimer>

namespace orvo {

namespace {

class QtSyncTimer : public SyncTimer {
public:
    void start(int ms, bool repeating, std::function<void()> fire) override
    {
        timer_.stop();
        // Drops the previous callback before connecting the new one; otherwise a restarted timer
        // would run both on its next timeout.
        QObject::disconnect(connection_);
        timer_.setSingleShot(!repeating);
        connection_ = QObject::connect(&timer_, &QTimer::timeout, &timer_, std::move(fire));
        timer_.start(ms);
    }
    void stop() override
    {
        timer_.stop();
        // Also releases the stored callback and whatever it captured.
        QObject::disconnect(connection_);
    }
    [[nodiscard]] bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
    QMetaObject::Connection connection_;
};

class SystemClock : public SyncClock {
public:
    std::unique_ptr<SyncTimer> makeTimer() override { return std::make_unique<QtSyncTimer>(); }
};

}  // namespace

SyncClock& SyncClock::system()
{
    static SystemClock clock;
    return clock;
}

}  // namespace orvo
