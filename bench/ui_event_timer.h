// Times the UI thread's events one by one, as its event loop delivers them:
// each top-level event's wall time, the thread's processor time over it, and
// how long the thread went without its own 4 kHz heartbeat inside it.
//
// Telling the program from the machine: time the thread was kept off its
// core shows as wall time without processor time. A pause of the whole
// virtual processor by its host does not: the guest counts it as the
// thread's own processor time. But no interrupt reaches the thread then
// either, so its heartbeat falls silent. Silence not explained by time off
// the core is the host's pause; what is left is the program's work.
#pragma once

#include "bench/monotonic_clock.h"
#include "bench/ui_turn_timer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <functional>

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace orvo::bench {

// A timer signal to one thread every 250 us; the silence beyond 1 ms
// between two beats is summed.
class Heartbeat {
public:
    static constexpr qint64 beatNs = 250'000;
    static constexpr qint64 quietNs = 1'000'000;

    // Beats on the calling thread until destroyed.
    Heartbeat()
    {
        last_.store(monotonicNs());
        struct sigaction action {};
        action.sa_handler = &Heartbeat::beat;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(SIGRTMIN, &action, &previous_);
        sigevent to{};
        to.sigev_notify = SIGEV_THREAD_ID;
        to.sigev_signo = SIGRTMIN;
        to._sigev_un._tid = pid_t(syscall(SYS_gettid));
        if (timer_create(CLOCK_MONOTONIC, &to, &timer_) != 0) return;
        itimerspec every{{0, beatNs}, {0, beatNs}};
        timer_settime(timer_, 0, &every, nullptr);
        armed_ = true;
    }
    ~Heartbeat()
    {
        if (armed_) timer_delete(timer_);
        sigaction(SIGRTMIN, &previous_, nullptr);
    }
    Heartbeat(const Heartbeat&) = delete;
    Heartbeat& operator=(const Heartbeat&) = delete;

    [[nodiscard]] bool armed() const { return armed_; }
    // Silent milliseconds so far, the silence still going on included.
    [[nodiscard]] static double silentMs()
    {
        const qint64 open = monotonicNs() - last_.load() - quietNs;
        return double(silent_.load() + std::max<qint64>(0, open)) / 1e6;
    }

private:
    static void beat(int)
    {
        const qint64 now = monotonicNs();
        const qint64 gap = now - last_.exchange(now);
        if (gap > quietNs) silent_.fetch_add(gap - quietNs);
    }

    static inline std::atomic<qint64> last_{0};
    static inline std::atomic<qint64> silent_{0};
    timer_t timer_{};
    struct sigaction previous_ {};
    bool armed_ = false;
};

// One stretch of UI-thread time in three figures.
struct Span {
    double wallMs = 0;
    double cpuMs = 0;
    double silentMs = 0;
    // Host pause: heartbeat silence the scheduler does not explain (time
    // off the core); the program's work is the processor time without it.
    [[nodiscard]] double hostPauseMs() const { return std::clamp(silentMs - (wallMs - cpuMs), 0.0, cpuMs); }
    [[nodiscard]] double workMs() const { return cpuMs - hostPauseMs(); }
};

class SpanTimer {
public:
    SpanTimer() { restart(); }
    void restart()
    {
        turn_.restart();
        silent_ = Heartbeat::silentMs();
    }
    [[nodiscard]] Span span() const { return {turn_.wallMs(), turn_.cpuMs(), Heartbeat::silentMs() - silent_}; }

private:
    UiTurnTimer turn_;
    double silent_ = 0;
};

// Hands each top-level event the UI thread handles, while `onEvent` is set,
// to it with its receiver's class and its span.
class EventTimingApplication final : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        // Workers' event loops come through here too.
        if (!onEvent || depth_ > 0 || QThread::currentThread() != thread()) return QApplication::notify(receiver, event);
        // The event and its receiver may be gone after.
        const QEvent::Type type = event->type();
        const char* receiverClass = receiver->metaObject()->className();
        SpanTimer took;
        ++depth_;
        const bool done = QApplication::notify(receiver, event);
        --depth_;
        onEvent(type, receiverClass, took.span());
        return done;
    }

    std::function<void(QEvent::Type, const char* receiverClass, const Span&)> onEvent;

private:
    int depth_ = 0;
};

}  // namespace orvo::bench
