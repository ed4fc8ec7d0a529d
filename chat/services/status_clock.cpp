/*
 * Backs the status clock with the system time and Qt single-shot timers, each held by a handle
 * that cancels it when destroyed.
 */
#include "chat/services/status_clock.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace orvo::chat {

namespace {

class QtStatusTimer final : public StatusTimer {
public:
    QtStatusTimer(qint64 delayMs, QObject* context, std::function<void()> fire) : timer_(new QTimer(context))
    {
        timer_->setSingleShot(true);
        // deleteLater() because the timer is still emitting; the callback it holds stays alive
        // while fire() runs, even if fire() destroys the handle.
        QObject::connect(timer_, &QTimer::timeout, context, [fire = std::move(fire), timer = timer_]() {
            timer->deleteLater();
            fire();
        });
        // QTimer takes an int here: a negative delay becomes 0, and one beyond INT_MAX is cut to
        // about 24.8 days.
        timer_->start(int(std::clamp<qint64>(delayMs, 0, INT_MAX)));
    }
    ~QtStatusTimer() override { cancel(); }
    void cancel() override
    {
        if (!timer_) return;
        timer_->stop();
        timer_->deleteLater();
        timer_.clear();
    }

private:
    // Becomes null when the context deletes the timer first, so cancel() then does nothing.
    QPointer<QTimer> timer_;
};

class SystemStatusClock final : public StatusClock {
public:
    qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }
    std::unique_ptr<StatusTimer> start(qint64 delayMs, QObject* context, std::function<void()> fire) override
    {
        return std::make_unique<QtStatusTimer>(delayMs, context, std::move(fire));
    }
};

}  // namespace

StatusClock& StatusClock::system()
{
    static SystemStatusClock clock;
    return clock;
}

}  // namespace orvo::chat
