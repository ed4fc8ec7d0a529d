/*
 * Keeps one entry per name with its failure count, last failure and lock end, and derives the
 * remaining wait from these at each question, so no timer runs. failed() is the only place that
 * adds entries or sets a lock; wait() and locked() just read.
 */
#include "tools/backend-standin/sign_in_throttle.h"

#include <algorithm>

namespace orvo::standin {

namespace {
constexpr qint64 kMsPerSecond = 1000;
}

qint64 SignInThrottle::waitMs(const QString& name) const
{
    const auto found = entries_.constFind(name);
    if (found == entries_.cend()) return 0;
    const qint64 now = clock_();
    if (found->lockedUntilMs > now) return found->lockedUntilMs - now;
    if (found->lockedUntilMs > 0 || found->failures < rules_.freeFailures) return 0;
    // With 5 free failures, the 5th gives 1 s, the 6th 2 s and the 15th 1024 s, cut to 900 s. The
    // cap of 20 keeps the shift within 64 bits however many failures pile up.
    const int doublings = std::min(found->failures - rules_.freeFailures, 20);
    const qint64 ready = found->lastMs + std::min<qint64>(kMaxWaitSeconds, qint64(1) << doublings) * kMsPerSecond;
    return std::max<qint64>(0, ready - now);
}

qint64 SignInThrottle::wait(const QString& name) const
{
    // Rounds up, so 1 ms left reads as 1 s and 0 means no wait at all.
    return (waitMs(name) + kMsPerSecond - 1) / kMsPerSecond;
}

bool SignInThrottle::locked(const QString& name) const
{
    const auto found = entries_.constFind(name);
    return found != entries_.cend() && found->lockedUntilMs > clock_();
}

void SignInThrottle::failed(const QString& name)
{
    // Makes room before the reference below is taken, since erasing from the hash could invalidate
    // it.
    if (!entries_.contains(name) && entries_.size() >= kMaxNames) forgetQuiet();
    const qint64 now = clock_();
    Entry& entry = entries_[name];
    if (entry.lockedUntilMs > 0 && entry.lockedUntilMs <= now) entry = Entry{};  // a lock served starts afresh
    ++entry.failures;
    entry.lastMs = now;
    // A failure during a running lock does not extend it.
    if (entry.failures >= rules_.lockAfter && entry.lockedUntilMs == 0) entry.lockedUntilMs = now + kLockSeconds * kMsPerSecond;
}

void SignInThrottle::forgetQuiet()
{
    const qint64 now = clock_();
    for (auto it = entries_.begin(); it != entries_.end();) {
        const bool quiet = it->lockedUntilMs <= now && now - it->lastMs > kMaxWaitSeconds * kMsPerSecond;
        it = quiet ? entries_.erase(it) : std::next(it);
    }
    // Still full: the guesser of many names is held by none of them, so drop the oldest half.
    if (entries_.size() < kMaxNames) return;
    QList<qint64> times;
    for (const Entry& entry : std::as_const(entries_)) times << entry.lastMs;
    std::sort(times.begin(), times.end());
    const qint64 cut = times.at(times.size() / 2);
    for (auto it = entries_.begin(); it != entries_.end();) it = it->lastMs < cut && it->lockedUntilMs <= now ? entries_.erase(it) : std::next(it);
}

}  // namespace orvo::standin
