#include "tools/backend-standin/sign_in_throttle.h"

#include <algorithm>

namespace orvo::standin {

qint64 SignInThrottle::wait(const QString& name) const
{
    const auto found = entries_.constFind(name);
    if (found == entries_.cend()) return 0;
    const qint64 now = clock_();
    if (found->lockedUntil > now) return found->lockedUntil - now;
    if (found->lockedUntil > 0 || found->failures < rules_.freeFailures) return 0;
    const int doublings = std::min(found->failures - rules_.freeFailures, 20);
    const qint64 ready = found->last + std::min<qint64>(kMaxWaitSeconds, qint64(1) << doublings);
    return std::max<qint64>(0, ready - now);
}

bool SignInThrottle::locked(const QString& name) const
{
    const auto found = entries_.constFind(name);
    return found != entries_.cend() && found->lockedUntil > clock_();
}

void SignInThrottle::failed(const QString& name)
{
    if (!entries_.contains(name) && entries_.size() >= kMaxNames) forgetQuiet();
    const qint64 now = clock_();
    Entry& entry = entries_[name];
    if (entry.lockedUntil > 0 && entry.lockedUntil <= now) entry = Entry{};  // a lock served starts afresh
    ++entry.failures;
    entry.last = now;
    if (entry.failures >= rules_.lockAfter && entry.lockedUntil == 0) entry.lockedUntil = now + kLockSeconds;
}

void SignInThrottle::forgetQuiet()
{
    const qint64 now = clock_();
    for (auto it = entries_.begin(); it != entries_.end();) {
        const bool quiet = it->lockedUntil <= now && now - it->last > kMaxWaitSeconds;
        it = quiet ? entries_.erase(it) : std::next(it);
    }
    // Still full: the guesser of many names is held by none of them, so drop the oldest half.
    if (entries_.size() < kMaxNames) return;
    QList<qint64> times;
    for (const Entry& entry : std::as_const(entries_)) times << entry.last;
    std::sort(times.begin(), times.end());
    const qint64 cut = times.at(times.size() / 2);
    for (auto it = entries_.begin(); it != entries_.end();) it = it->last < cut && it->lockedUntil <= now ? entries_.erase(it) : std::next(it);
}

}  // namespace orvo::standin
