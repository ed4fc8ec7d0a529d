// Waits in the event loop until `done` holds, looking after each event the
// main thread delivers and sleeping while there is none, at most `timeoutMs`.
// A wait that spins keeps its thread hot and never pays a wake-up, which
// favours work done on the waiting thread over work done on one that sleeps
// between events; with this wait every thread sleeps alike. What another
// thread finishes (a future) is seen at the next event, or by a check every
// `recheckMs`, slow enough not to keep the thread awake.
#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <functional>
#include <utility>

namespace orvo::bench {

class EventWaitApplication : public QCoreApplication {
public:
    using QCoreApplication::QCoreApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        const bool handled = QCoreApplication::notify(receiver, event);
        // Events of other threads come here too: only the main thread looks
        // (the wait and `done`'s state are its own).
        if (QThread::currentThread() == thread() && wait_ && wait_->done()) wait_->loop.quit();
        return handled;
    }

    static bool waitFor(const std::function<bool()>& done, int timeoutMs, int recheckMs = 5)
    {
        if (done()) return true;
        auto* app = static_cast<EventWaitApplication*>(instance());
        Wait wait(done);
        Wait* outer = std::exchange(app->wait_, &wait);
        QTimer::singleShot(timeoutMs, &wait.loop, &QEventLoop::quit);
        QTimer recheck;
        recheck.start(recheckMs);  // its timeout is an event: notify looks
        wait.loop.exec();
        app->wait_ = outer;
        return done();
    }

private:
    struct Wait {
        explicit Wait(const std::function<bool()>& d) : done(d) {}
        const std::function<bool()>& done;
        QEventLoop loop;
    };
    Wait* wait_ = nullptr;
};

}  // namespace orvo::bench
