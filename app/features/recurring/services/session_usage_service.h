// Sessions a subscriber used in the current billing period against the
// subscription's limit (its override, else its plan's), with a traffic-light
// status; the attendance screens ask it before a check-in. Every answer reads
// the current rows; a failure is logged and reads as "no limit reached", so a
// check-in is never blocked by a failed check. Synchronous over the database
// it is given.
#pragma once

#include "app/features/recurring/models/subscription.h"

#include <QDateTime>

#include <optional>

namespace orvo {

class AppDatabase;

enum class SessionStatus { green, yellow, red };

struct SessionUsageInfo {
    qint64 usedSessions = 0;
    qint64 sessionLimit = 0;
    qint64 remainingSessions = 0;
    double usagePercent = 0.0;  // 0 to 100
    SessionStatus status = SessionStatus::green;
};

struct SessionCheckResult {
    bool limitReached = false;
    std::optional<SessionUsageInfo> usage;  // none: no limit applies, inactive, or the check failed
};

// Start inclusive, end exclusive; local midnights.
struct BillingPeriod {
    QDateTime start;
    QDateTime end;
    // The invoice that opened the period: a session checked in before it on
    // the period's first day belongs to the period before (a renewal made
    // when the limit was reached left that day's sessions counted).
    std::optional<QDateTime> invoicedAt;
};

class SessionUsageService {
public:
    explicit SessionUsageService(AppDatabase& db) : db_(db) {}

    [[nodiscard]] SessionCheckResult canCheckIn(qint64 subscriptionId) const;
    // None when missing, not active, paused, unlimited or without a valid period.
    [[nodiscard]] std::optional<SessionUsageInfo> getSessionUsage(qint64 subscriptionId) const;
    // Above 0, or none: unlimited. An override of 0 or below falls back to the plan.
    [[nodiscard]] std::optional<qint64> getEffectiveSessionLimit(qint64 subscriptionId) const;
    // "present" records, not bonus, not deleted, of the live subjects standing for the subscription.
    // With `invoicedAt`, a record whose check-in time is known and earlier is left out.
    [[nodiscard]] qint64 countSessionsInBillingPeriod(qint64 subscriptionId, const QDateTime& start,
                                                      const QDateTime& end,
                                                      const std::optional<QDateTime>& invoicedAt = std::nullopt) const;
    [[nodiscard]] static std::optional<BillingPeriod> calculateBillingPeriod(const Subscription& subscription);
    [[nodiscard]] static SessionUsageInfo usageOf(qint64 used, qint64 limit);

private:
    [[nodiscard]] std::optional<Subscription> subscription(qint64 subscriptionId) const;
    [[nodiscard]] std::optional<qint64> effectiveLimit(const Subscription& subscription) const;

    AppDatabase& db_;
};

}  // namespace orvo
