// Failed password grants per e-mail or per client address, as the account
// database's sign-in counts them: a few free failures, then each try waits
// twice as long as the one before (1 s up to 15 min), and at the lock
// threshold the key is locked for an hour; a success clears it. The clock
// (milliseconds) is handed in, so tests move it: a failure's time is kept to
// the millisecond, so a wait said as "1 s" lasts a whole second, not only to
// the next second's tick. Lives on the server's thread.
#pragma once

#include <QHash>
#include <QString>

#include <functional>

namespace orvo::standin {

class SignInThrottle {
public:
    using Clock = std::function<qint64()>;
    static constexpr int kFreeFailures = 5;
    static constexpr int kLockAfter = 20;
    // An address tries for many names: more free failures, a later lock.
    static constexpr int kAddressFreeFailures = 50;
    static constexpr int kAddressLockAfter = 200;
    struct Rules {
        int freeFailures;
        int lockAfter;
    };
    static constexpr Rules kNameRules{kFreeFailures, kLockAfter};
    static constexpr Rules kAddressRules{kAddressFreeFailures, kAddressLockAfter};
    static constexpr qint64 kMaxWaitSeconds = 15 * 60;
    static constexpr qint64 kLockSeconds = 3600;
    // Names kept at most; the oldest quiet ones go first.
    static constexpr qsizetype kMaxNames = 10000;

    explicit SignInThrottle(Clock clock, Rules rules = kNameRules) : clock_(std::move(clock)), rules_(rules) {}

    // Seconds the name must still wait before its next try, rounded up; 0: it may try now.
    [[nodiscard]] qint64 wait(const QString& name) const;
    [[nodiscard]] bool locked(const QString& name) const;
    void failed(const QString& name);
    void succeeded(const QString& name) { entries_.remove(name); }
    [[nodiscard]] qsizetype names() const { return entries_.size(); }

private:
    struct Entry {
        int failures = 0;
        qint64 lastMs = 0;
        qint64 lockedUntilMs = 0;
    };
    [[nodiscard]] qint64 waitMs(const QString& name) const;
    void forgetQuiet();

    Clock clock_;
    Rules rules_;
    QHash<QString, Entry> entries_;
};

}  // namespace orvo::standin
